#!/usr/bin/env python3
"""Tests of test_sum_check --json: the object, read by Python's json module,
holds every field check/README.md documents and no other, of the documented
types, for a sound build, a rejected one and inputs it cannot judge; its
status and last line are the text verdict's.

Run with TEST_SUM_CHECK (the built tool), TEST_SUM_PROGRAM (the build's own
program) and TEST_SUM_UNOPTIMIZED (an -O0 build) in the environment."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.environ.get("TEST_SUM_CHECK", "")
PROGRAM = os.environ.get("TEST_SUM_PROGRAM", "")
UNOPTIMIZED = os.environ.get("TEST_SUM_UNOPTIMIZED", "")
OBJDUMP = os.environ.get("TEST_SUM_OBJDUMP", "")

def documented_fields():
    """The field names of check/README.md's table of the JSON object."""
    with open(os.path.join(ROOT, "check", "README.md"), encoding="utf-8") as f:
        text = f.read()
    section = text.split("## The verdict as JSON (`--json`)", 1)[1].split("\n## ", 1)[0]
    fields = set()
    for row in re.findall(r"^\| (`[^|]*`) \|", section, flags=re.M):
        fields.update(re.findall(r"`([a-z_.]+)`", row))
    return fields


def kind_names():
    """The kinds of check/README.md's table of them."""
    with open(os.path.join(ROOT, "check", "README.md"), encoding="utf-8") as f:
        text = f.read()
    section = text.split("## What it rejects", 1)[1].split("\n## ", 1)[0]
    return set(re.findall(r"^\| `(\w+)` \|", section, flags=re.M))


def run(args, given=None):
    p = subprocess.run([TOOL] + args, input=given, stdin=None if given is not None else subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return p.returncode, p.stdout, p.stderr


def last_text_line(out, err, status):
    text = (err if status == 2 else out).decode("utf-8", "replace")
    return text.rstrip("\n").split("\n")[-1]


class Verdicts(unittest.TestCase):
    FIELDS = documented_fields()
    KINDS = kind_names()

    def judged(self, args, given=None):
        """The object --json prints, checked against the documented schema."""
        status, out, err = run(["--json"] + args, given)
        self.assertEqual(err, b"", "--json writes nothing on standard error")
        self.assertTrue(out.endswith(b"\n") and out.count(b"\n") == 1, "one line: %r" % out[:300])
        v = json.loads(out.decode("utf-8"))
        self.assertEqual(v["status"], status)
        self.check_schema(v)
        return v

    def check_schema(self, v):
        seen = set(v)
        for part in ("machine_code", "run"):
            if v[part] is not None:
                seen.update(part + "." + k for k in v[part])
        self.assertEqual(seen - self.FIELDS, set(), "fields the documentation does not list")
        self.assertEqual(v["schema"], "test_sum_check/1")
        self.assertIsInstance(v["input"], str)
        self.assertEqual(v["verdict"], ["sound", "rejected", "cannot judge"][v["status"]])
        self.assertTrue(v["line"].startswith("test_sum_check: %s: %s" % (v["input"], v["verdict"])), v["line"])
        self.assertEqual(v["reason"] is not None, v["status"] == 2)
        self.assertEqual(v["kinds"] != [], v["status"] == 1)
        self.assertEqual(len(set(v["kinds"])), len(v["kinds"]), "a kind named twice")
        self.assertLessEqual(set(v["kinds"]), self.KINDS)
        if v["status"] == 1:
            self.assertEqual(v["line"], "test_sum_check: %s: rejected: %s" % (v["input"], ", ".join(v["kinds"])))
        m = v["machine_code"]
        if m is not None:
            self.assertEqual(set(m), {f[len("machine_code."):] for f in self.FIELDS if f.startswith("machine_code.")})
            self.assertIsInstance(m["sound"], bool)
            self.assertEqual(m["sound"], m["problems"] == [])
            for p in m["problems"]:
                self.assertEqual(set(p), {"kind", "reason"})
                self.assertIn(p["kind"], self.KINDS)
            self.assertTrue(all(isinstance(f, str) for f in m["facts"]) and m["facts"])
        r = v["run"]
        if r is not None:
            self.assertEqual(set(r), {f[len("run."):] for f in self.FIELDS if f.startswith("run.")})
            self.assertIn(r["state"], ("witnessed", "not witnessed", "cannot witness"))
            self.assertEqual(r["reason"] is None, r["state"] == "witnessed")
            for p in r["problems"]:
                self.assertIn(p["kind"], self.KINDS)
            if r["state"] == "witnessed":
                self.assertIsInstance(r["stdout"]["bytes"], int)
                self.assertRegex(r["expected"]["bits"], r"^0x[0-9a-f]{16}$")
                for reading in r["readings"]:
                    self.assertIsInstance(reading["clock"], int)
                    self.assertIsInstance(reading["cpu_ns"], int)
                    self.assertEqual(len(reading["interval_timers"]), 3)

    def skip_if_instrumented(self, v):
        if v["status"] == 2 and "sanitizer" in v["reason"]:
            self.skipTest("the build is instrumented: %s" % v["reason"])

    def test_sound_and_witnessed(self):
        v = self.judged([PROGRAM])
        self.skip_if_instrumented(v)
        self.assertEqual(v["status"], 0, v["line"])
        r = v["run"]
        self.assertEqual(r["state"], "witnessed")
        self.assertEqual(len(r["readings"]), 2)
        self.assertEqual(r["readings"][0]["rand"], 10000000)
        # The report the witness saw is the mean the oracle computed, and
        # the line the program printed carries it.
        self.assertEqual(r["report"]["bits"], r["expected"]["bits"])
        self.assertEqual(r["report"]["reports"], 1)
        self.assertEqual(r["stdout"]["text"], "Result: %f | time : %d miliseconds \n" % (r["report"]["mean"],
                                                                                        r["report"]["ms"]))
        self.assertEqual(r["report"]["ms"], (r["readings"][1]["clock"] - r["readings"][0]["clock"]) // 1000)
        floor = r["floor"]
        self.assertGreater(floor["pass_ms"], 0)
        self.assertAlmostEqual(floor["ratio"], floor["pass_ms"] / floor["floor_ms"], places=9)
        self.assertIn("%.2f times this core's floor" % floor["ratio"], v["line"])
        self.assertTrue(v["machine_code"]["sound"])

    def test_status_and_last_line_are_the_texts(self):
        # Without a run, so that no figure differs between the two.
        cases = [("sound", [PROGRAM]), ("rejected", [UNOPTIMIZED]), ("not ELF", [os.path.abspath(__file__)]),
                 ("missing", [os.path.join(ROOT, "no such file")])]
        for what, args in cases:
            with self.subTest(what):
                v = self.judged(["--no-run"] + args)
                status, out, err = run(["--no-run"] + args)
                self.assertEqual(v["status"], status)
                self.assertEqual(v["line"], last_text_line(out, err, status))

    def test_rejected_with_the_kinds_and_their_reasons(self):
        v = self.judged([UNOPTIMIZED])
        self.skip_if_instrumented(v)
        self.assertEqual(v["status"], 1, v["line"])
        self.assertIn("SumInMemory", v["kinds"])
        problems = v["machine_code"]["problems"]
        self.assertLessEqual({p["kind"] for p in problems}, set(v["kinds"]))
        self.assertTrue(all(p["reason"] for p in problems))
        self.assertFalse(v["machine_code"]["sound"])
        self.assertEqual(v["run"]["state"], "witnessed")

    def test_cannot_judge_has_only_the_reason(self):
        v = self.judged([os.path.abspath(__file__)])
        self.assertEqual((v["status"], v["reason"]), (2, "not an ELF file"))
        self.assertEqual((v["machine_code"], v["run"], v["kinds"]), (None, None, []))

    def test_a_disassembly_shows_its_proof_and_is_not_sound(self):
        if not OBJDUMP:
            self.skipTest("no objdump was found when the build was configured")
        text = subprocess.run([OBJDUMP, "-d", "-w", PROGRAM], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60, check=True).stdout
        v = self.judged(["--disassembly", "-"], text)
        self.skip_if_instrumented(v)
        self.assertEqual((v["status"], v["input"], v["run"]), (2, "standard input", None))
        self.assertIn("judge the build itself", v["reason"])
        m = v["machine_code"]
        self.assertTrue(m["sound"])
        self.assertIn("data sections", m["from_text"])
        self.assertIn("all 10,000,000 elements in order", m["facts"][0])

    def test_what_is_no_verdict_stays_text(self):
        cases = [
            ("--loop prints lines", ["--json", "--loop", PROGRAM], 2,
             b"", b"test_sum_check: --loop prints lines, not a verdict: no --json\nusage: test_sum_check "),
            ("a command line that is not one", ["--json", "--bogus"], 2,
             b"", b"test_sum_check: unknown option --bogus\nusage: test_sum_check "),
            ("--help", ["--json", "--help"], 0, b"usage: test_sum_check ", b""),
        ]
        for what, args, status, out_starts, err_starts in cases:
            with self.subTest(what):
                got, out, err = run(args)
                self.assertEqual(got, status)
                self.assertTrue(out.startswith(out_starts) and err.startswith(err_starts), (out[:200], err[:200]))
                self.assertEqual(out == b"", out_starts == b"")
                self.assertEqual(err == b"", err_starts == b"")

    def test_a_name_that_is_not_text_is_still_json(self):
        d = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, d)
        name = os.path.join(d.encode(), b'a"\\\x1b[2J\xff\tb')
        with open(name, "wb") as f:
            f.write(b"not a program\n")
        v = self.judged([os.fsdecode(name)])
        self.assertEqual(v["input"], d + '/a"\\\x1b[2J\ufffd\tb')
        self.assertEqual(v["reason"], "not an ELF file")


if __name__ == "__main__":
    unittest.main(verbosity=2)
