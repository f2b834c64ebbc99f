#!/usr/bin/env python3
"""README's examples, run as written after its quick start: each `$ ` line
of a fenced block runs in a scratch copy of the checkout whose build/ holds
this build's program and tool, ends with the status its shown verdict
means, and prints the shown last line (N, R, T and F standing for the
machine's figures); none leaves a file outside build/. The quick start
itself is CI's to run.

Run with TEST_SUM_PROGRAM and TEST_SUM_CHECK (the build's) in the environment."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STATUS = {"sound": 0, "rejected": 1, "cannot judge": 2}


def examples(text):
    """[(command, last line shown)] of README's fenced blocks."""
    found = []
    for block in re.findall(r"^ *```\n(.*?)^ *```", text, flags=re.M | re.S):
        lines = [l.strip() for l in block.splitlines()]
        for k, line in enumerate(lines):
            if line.startswith("$ "):
                shown = []
                for l in lines[k + 1:]:
                    if l.startswith("$ "):
                        break
                    shown.append(l)
                found.append((line[2:], shown[-1] if shown else ""))
    return found


def pattern(shown):
    text = re.escape(shown)
    for figure in "NRTF":
        text = re.sub(r"(?<![A-Za-z\\])%s(?![A-Za-z])" % figure, r"[0-9]+(\\.[0-9]+)?", text)
    return "^" + text + "$"


class Examples(unittest.TestCase):
    def test_readme_examples_run_as_written(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            cases = examples(f.read())
        self.assertGreater(len(cases), 2, "README shows no `$ ` examples")
        with tempfile.TemporaryDirectory(prefix="readme_test.") as scratch:
            checkout = os.path.join(scratch, "checkout")
            shutil.copytree(ROOT, checkout, ignore=shutil.ignore_patterns("build", "build-*", ".git"))
            os.makedirs(os.path.join(checkout, "build", "check"))
            os.symlink(os.environ["TEST_SUM_PROGRAM"], os.path.join(checkout, "build", "test_sum"))
            os.symlink(os.environ["TEST_SUM_CHECK"], os.path.join(checkout, "build", "check", "test_sum_check"))
            before = self.tree(checkout)
            for command, shown in cases:
                with self.subTest(command):
                    verdict = re.search(r": (sound|rejected|cannot judge)\b", shown)
                    self.assertIsNotNone(verdict, "the example shows no verdict: " + shown)
                    # README's own text, as a user pastes it into a shell.
                    run = subprocess.run(["bash", "-c", command], cwd=checkout, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, universal_newlines=True, timeout=120)
                    status = STATUS[verdict.group(1)]
                    out = run.stderr if status == 2 else run.stdout
                    last = out.rstrip("\n").split("\n")[-1]
                    self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                    self.assertRegex(last, pattern(shown))
            left = sorted(p for p in self.tree(checkout) - before if not p.startswith("build" + os.sep))
            self.assertEqual(left, [], "README's examples leave files in the checkout")

    @staticmethod
    def tree(top):
        return {os.path.relpath(os.path.join(d, n), top) for d, _, fs in os.walk(top) for n in fs}


if __name__ == "__main__":
    unittest.main(verbosity=2)
