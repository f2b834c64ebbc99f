#!/usr/bin/env python3
"""Tests of bench/compilers: how it reads the compilers' refusals, the
check's verdicts and the program's line, which compilers it finds, a whole
run with a stand-in compiler and check, and, run as `compilers_test.py
EndToEnd`, one real comparison of three builds."""

import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import types
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(ROOT, "bench", "compilers")
# A processor this process may run on, for the runs that pin one: the
# script's default, processor 1, is not there on every machine.
CPU = str(min(os.sched_getaffinity(0)))


def load_script():
    # bench/compilers has no .py suffix, so it is run as the body of a module.
    module = types.ModuleType("compilers")
    module.__file__ = SCRIPT
    with open(SCRIPT, encoding="utf-8") as f:
        exec(compile(f.read(), SCRIPT, "exec"), module.__dict__)
    return module


compilers = load_script()


def verdict(binary, code, **fields):
    """test_sum_check --json's object for `binary` with exit status `code`,
    as one line; `fields` replace or add to it."""
    v = {"schema": "test_sum_check/1", "input": binary, "status": code,
         "verdict": ["sound", "rejected", "cannot judge"][code], "line": "test_sum_check: %s: ..." % binary,
         "reason": None, "kinds": [], "machine_code": None, "run": None}
    v.update(fields)
    return json.dumps(v) + "\n"


class CheckVerdicts(unittest.TestCase):
    BIN = "/tmp/x y/test_sum"

    def test_only_what_the_schema_says_is_taken(self):
        cases = [
            # (status, stdout, stderr, verdict, kinds)
            (0, verdict(self.BIN, 0), "", "sound", []),
            (1, verdict(self.BIN, 1, kinds=["VectorLanes", "SecondAccumulator"]), "",
             "rejected", ["VectorLanes", "SecondAccumulator"]),
            (2, verdict(self.BIN, 2, reason="needs symbols"), "", "cannot judge", ["needs symbols"]),
            # A field the schema's version adds later changes nothing.
            (0, verdict(self.BIN, 0, added={"x": 1}), "", "sound", []),
        ]
        for status, out, err, want, kinds in cases:
            with self.subTest(out=out, err=err):
                self.assertEqual(compilers.parse_check(self.BIN, status, out, err), (want, kinds))

    def test_anything_else_is_not_sound(self):
        sound = verdict(self.BIN, 0)
        cases = [
            ("sound object, failing status", 1, sound, ""),
            ("the text's sound line", 0, "test_sum_check: %s: sound\n" % self.BIN, ""),
            ("sound object and more", 0, sound + "one more\n", ""),
            ("sound object of another binary", 0, verdict("/other/test_sum", 0), ""),
            ("another schema", 0, verdict(self.BIN, 0, schema="test_sum_check/2"), ""),
            ("status in the object not the exit status", 0, verdict(self.BIN, 0, status=1), ""),
            ("rejected object, status 0", 0, verdict(self.BIN, 1, kinds=["SumInMemory"], status=0), ""),
            ("rejected with no kind", 1, verdict(self.BIN, 1), ""),
            ("a status that is a boolean", 1, verdict(self.BIN, 1, kinds=["VectorLanes"], status=True), ""),
            ("rejected with a kind that is no name", 1, verdict(self.BIN, 1, kinds=[""]), ""),
            ("cannot judge with no reason", 2, verdict(self.BIN, 2), ""),
            ("not an object", 0, "[]\n", ""),
            ("a hang", "timeout", sound, ""),
            ("no output", 0, "", ""),
            ("a crash", -11, "", ""),
        ]
        for what, status, out, err in cases:
            with self.subTest(what):
                self.assertEqual(compilers.parse_check(self.BIN, status, out, err)[0], "check failed")

    def test_a_failed_check_says_its_last_words(self):
        self.assertEqual(compilers.parse_check(self.BIN, 2, "", "test_sum_check: unknown option --json\nusage: ...\n"),
                         ("check failed", ["status 2: usage: ..."]))


class FindCheck(unittest.TestCase):
    """The tool is built where build/ already stands, whatever its generator."""

    def built_with(self, configured):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        os.makedirs(os.path.join(root, "build", "check"))
        if configured:
            open(os.path.join(root, "build", "CMakeCache.txt"), "w").close()
        ran = []

        def run(cmd, **kw):
            ran.append(cmd)
            if cmd[:2] == ["cmake", "--build"]:
                tool = os.path.join(root, "build", "check", "test_sum_check")
                with open(tool, "w") as f:
                    f.write("#!/bin/sh\n")
                os.chmod(tool, 0o755)
            return subprocess.CompletedProcess(cmd, 0, "", "")

        saved = (compilers.ROOT, compilers.subprocess.run, compilers.say)
        compilers.ROOT, compilers.subprocess.run, compilers.say = root, run, lambda *a: None
        try:
            path = compilers.find_check(None)
        finally:
            compilers.ROOT, compilers.subprocess.run, compilers.say = saved
        self.assertEqual(path, os.path.join(root, "build", "check", "test_sum_check"))
        return ran

    def test_a_configured_build_is_built_as_it_is(self):
        ran = self.built_with(True)
        self.assertEqual(len(ran), 1)
        self.assertEqual(ran[0][:2], ["cmake", "--build"])
        self.assertNotIn("--preset", ran[0])

    def test_a_new_one_is_made_with_the_preset(self):
        ran = self.built_with(False)
        self.assertEqual([c[:3] for c in ran], [["cmake", "--preset", "default"], ["cmake", "--build", "--preset"]])


class Refusals(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.source = os.path.join(self.dir.name, "test_sum.cpp")
        with open(self.source, "w") as f:
            f.write('#include <cstdio>\n#ifdef __FAST_MATH__\n#error "no reordering here"\n#endif\nint main() {}\n')

    def tearDown(self):
        self.dir.cleanup()

    def test_reason_of_a_failed_build(self):
        s = self.source
        cases = [
            ("g++ quotes the directive", '%s:3:2: error: #error "no reordering here"\n' % s,
             (True, "no reordering here")),
            ("clang++ gives only its text", 'In file included\n%s:3:2: error: "no reordering here"\n' % s,
             (True, "no reordering here")),
            ("an error on another line", "%s:5:1: error: expected ';'\n" % s,
             (False, "test_sum.cpp:5:1: error: expected ';'")),
            ("an error in a header", "/usr/include/c++/12/cstdio:41:10: fatal error: bits/c++config.h: missing\n",
             (False, "/usr/include/c++/12/cstdio:41:10: fatal error: bits/c++config.h: missing")),
            ("a driver error", "g++: error: unrecognized command-line option '-mbogus'\n",
             (False, "g++: error: unrecognized command-line option '-mbogus'")),
            ("no message", "", (False, "the compiler failed without a message")),
        ]
        for what, diagnostics, expected in cases:
            with self.subTest(what):
                self.assertEqual(compilers.refusal(diagnostics, s), expected)


class ProgramLine(unittest.TestCase):
    def test_only_the_exact_line_gives_a_time(self):
        cases = [
            ("Result: 1.000067 | time : 9 miliseconds \n", ("1.000067", 9)),
            ("Result: 1.000067 | time : 9 miliseconds\n", None),
            ("Result: 1.000067 | time : 9 milliseconds \n", None),
            ("Result: 1.000067 | time : 9 miliseconds \nmore\n", None),
            ("Result: 1.000067 | time : 9 miliseconds ", None),
            ("", None),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(compilers.parse_line(line), expected)


class FindCompilers(unittest.TestCase):
    def test_one_name_for_each_binary_first_on_path_wins(self):
        with tempfile.TemporaryDirectory() as d:
            first, second = os.path.join(d, "a"), os.path.join(d, "b")
            os.makedirs(first)
            os.makedirs(second)

            def tool(directory, name, mode=0o755):
                path = os.path.join(directory, name)
                with open(path, "w") as f:
                    f.write("#!/bin/sh\n")
                os.chmod(path, mode)
                return path

            tool(first, "g++-12")
            os.symlink("g++-12", os.path.join(first, "g++"))       # the same binary
            tool(first, "clang++")
            os.symlink("clang++", os.path.join(first, "clang++-14"))
            tool(first, "g++-10", 0o644)                             # not executable
            tool(first, "clang-14")                                  # a C compiler
            tool(first, "g++-12.bak")
            os.makedirs(os.path.join(first, "clang++-15"))           # a directory
            tool(second, "g++-12")                                   # shadowed by the first
            tool(second, "g++-11")
            found = compilers.find_compilers(os.pathsep.join([first, "", os.path.join(d, "none"), second]))
            self.assertEqual(found, ["g++-11", "g++-12", "clang++-14"])


class Table(unittest.TestCase):
    def row(self, index, compiler, times=None, build="built", memory=None):
        r = {"index": index, "compiler": compiler, "version": "1", "flags": "-O2", "build": build,
             "verdict": "sound", "kinds": []}
        if build != "built":
            r["reason"] = "why"
        if times:
            r["times"], r["median"] = times, sorted(times)[len(times) // 2]
        if memory:
            r["pass"] = {"median": memory}
        return r

    def test_sorted_by_kernel_over_floor_then_time_and_untimed_last(self):
        rows = [self.row(0, "g++-12", build="refused"),
                self.row(1, "clang++-19", [10, 10, 11]),
                self.row(2, "g++-11", [10, 10, 12]),
                self.row(3, "clang++-14", [9, 10, 10]),
                self.row(4, "g++-12", [8, 9, 13]),
                self.row(5, "g++-12", build="failed"),
                # A ratio ranks before any time, and a slower print does not
                # move a build with a lower ratio down.
                self.row(6, "clang++-22", [11, 11, 11], memory=1.02),
                self.row(7, "g++-11", [6, 6, 6], memory=1.05)]
        order = [r["index"] for r in sorted(rows, key=compilers.sort_key)]
        self.assertEqual(order, [6, 7, 4, 3, 1, 2, 0, 5])

    def test_markdown_keeps_one_cell_per_column(self):
        r = self.row(0, "g++-12", build="failed")
        r["reason"] = "error: a | b"
        lines = compilers.markdown_table([r]).splitlines()
        columns = len(compilers.HEADERS)
        for line in lines:
            cells = line.replace("\\|", "").strip("|").split("|")
            self.assertEqual(len(cells), columns, line)


class Ranking(unittest.TestCase):
    """Each sound build against the fastest, round by round."""

    def rounds(self, ratios):
        return [{"round": i, "ratio": x, "pass_ns": x * 1e7, "floor_ns": 1e7} for i, x in enumerate(ratios)]

    def row(self, index, ratios, verdict="sound"):
        return {"index": index, "compiler": "b%d" % index, "flags": "", "verdict": verdict,
                "rounds": self.rounds(ratios)}

    def test_against_the_fastest_in_the_same_rounds(self):
        # The machine's state moves every build alike from round to round:
        # paired, b is 2 % slower in every round, though its spread overlaps
        # a's; c moves with a, within a fraction of a percent either way.
        a = [1.00, 1.10, 1.02, 1.20, 1.05, 1.01, 1.15]
        rows = [self.row(0, a), self.row(1, [x * 1.02 for x in a]),
                self.row(2, [x * (0.997 if i % 2 else 1.003) for i, x in enumerate(a)]),
                # 0.04 % slower in every round: printed as 1.000, so no difference.
                self.row(3, [x * 1.0004 for x in a])]
        compilers.figures(rows)
        fastest, slower, same, printed_as_one = rows
        self.assertEqual(printed_as_one["vs_fastest"]["state"], "no difference")
        self.assertEqual(compilers.rank_text(printed_as_one), "no difference (1.000-1.000)")
        self.assertEqual(fastest["vs_fastest"], {"state": "fastest"})
        self.assertEqual(compilers.rank_text(fastest), "fastest")
        self.assertAlmostEqual(slower["vs_fastest"]["figure"]["median"], 1.02)
        self.assertEqual(slower["vs_fastest"]["state"], "differs")
        self.assertEqual(compilers.rank_text(slower), "1.020 (1.020-1.020)")
        self.assertEqual(same["vs_fastest"]["state"], "no difference")
        self.assertTrue(compilers.rank_text(same).startswith("no difference ("))
        # The figures beside: the median's coefficient of variation.
        self.assertAlmostEqual(fastest["pass"]["cv"], compilers.statistics.stdev(a) / compilers.statistics.mean(a))

    def test_only_sound_builds_are_ranked_and_counted(self):
        # A rejected build that is fastest of all is no figure and no
        # comparison: the two sound builds make one, at 95 %.
        rows = [self.row(0, [1.0] * 6), self.row(1, [1.5] * 6), self.row(2, [0.5] * 6, verdict="rejected"),
                self.row(3, [0.4] * 6, verdict="cannot judge")]
        compilers.figures(rows)
        self.assertFalse({"pass", "vs_fastest"} & (set(rows[2]) | set(rows[3])))
        self.assertEqual(rows[0]["vs_fastest"]["state"], "fastest")
        self.assertEqual(rows[1]["vs_fastest"]["confidence"], 0.95)
        self.assertEqual(rows[1]["vs_fastest"]["state"], "differs")

    def test_a_table_of_many_builds_calls_no_difference_by_chance(self):
        # Every build against the fastest is one comparison of many: each
        # interval is at 1 - 5 %/comparisons, so that a table of identical
        # builds seldom calls one different. Each case: builds, rounds, how
        # much slower the last build is in every round, and whether that is
        # called.
        cases = [
            ("two builds, 6 rounds, 1 % slower", 2, 6, 1.01, True),
            ("24 builds, 15 rounds, 2 % slower", 24, 15, 1.02, True),
            ("24 builds, 10 rounds", 24, 10, 1.20, True),
        ]
        for what, builds, runs, slower, called in cases:
            with self.subTest(what):
                rng = random.Random(what)
                machine = [1 + 0.05 * rng.random() for _ in range(runs)]
                rows = [self.row(b, [m * (slower if b == builds - 1 else 1) * (1 + 0.002 * rng.random())
                                     for m in machine]) for b in range(builds)]
                compilers.figures(rows)
                self.assertEqual(rows[-1]["vs_fastest"]["state"], "differs" if called else "no difference")
        # 24 identical builds, the machine and each build's noise as on a
        # shared machine: at 95 % each, about half of such tables would call
        # one build different; here one in twenty or fewer may.
        rng = random.Random(24)
        false_calls = 0
        for _ in range(60):
            machine = [rng.gauss(1, 0.03) for _ in range(15)]
            rows = [self.row(b, [m * rng.gauss(1, 0.01) for m in machine]) for b in range(24)]
            compilers.figures(rows)
            false_calls += any(r["vs_fastest"]["state"] == "differs" for r in rows)
        self.assertLessEqual(false_calls, 6)

    def test_rounds_lost_are_not_shown_never_no_difference(self):
        # Only rounds both ran are paired; where too few are left for the
        # interval the comparison needs, the state says so, with no
        # difference claimed either way.
        cases = [
            # (rounds the other build kept, state, pairs)
            ("all six", range(6), "differs", 6),
            ("five of six: min to max holds the median with 93.8 %", range(1, 6), "not shown", 5),
            ("two", [3, 4], "not shown", 2),
            ("none in common", [7, 8], "not shown", 0),
        ]
        for what, kept, state, pairs in cases:
            with self.subTest(what):
                fast = self.row(0, [1.0] * 6)
                other = {"index": 1, "compiler": "b", "flags": "", "verdict": "sound",
                         "rounds": [{"round": i, "ratio": 1.5, "pass_ns": 1.5e7, "floor_ns": 1e7} for i in kept]}
                compilers.figures([fast, other])
                v = other["vs_fastest"]
                self.assertEqual((v["state"], v["figure"]["n"]), (state, pairs))
                self.assertNotIn("no_difference", v)
                if state == "not shown":
                    self.assertTrue(compilers.rank_text(other).startswith(
                        "not shown: %d paired rounds, too few for 95.0 %%" % pairs), compilers.rank_text(other))
                    json.dumps(v, allow_nan=False)

    def test_rounds_the_comparisons_need(self):
        # min to max holds the median with 1 - 2/2^n: 95 % for one row needs
        # 6, 1 - 5 %/23 for 24 builds needs 10.
        for comparisons, runs in ((0, 6), (1, 6), (2, 7), (5, 8), (23, 10), (100, 12)):
            with self.subTest(comparisons=comparisons):
                self.assertEqual(compilers.needed_runs(comparisons), runs)


class ClockRecord(unittest.TestCase):
    def test_only_two_readings_in_order_time_a_pass(self):
        cases = [
            ("two readings", "clock 100\nclock 10000100\nend 2\n", (10000000, None)),
            ("one", "clock 100\nend 1\n", "read the clock 1 times, not twice"),
            ("three", "clock 1\nclock 2\nclock 3\nend 3\n", "3 times"),
            ("more than it keeps", "clock 1\nclock 2\nend 40\n", "incomplete"),
            ("no end: the program died", "clock 100\nclock 200\n", "incomplete"),
            ("backwards", "clock 200\nclock 100\nend 2\n", "impossible"),
            ("a failed reading", "clock -1\nclock 100\nend 2\n", "impossible"),
            ("something else", "clock 1\nhello\nclock 2\nend 2\n", "holds 'hello'"),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                got = compilers.parse_record(text)
                if isinstance(expected, tuple):
                    self.assertEqual(got, expected)
                else:
                    self.assertIsNone(got[0])
                    self.assertIn(expected, got[1])


class Arguments(unittest.TestCase):
    def test_flag_sets_that_start_with_a_dash(self):
        a = compilers.parse_args(["--flags", "-O3 -march=native", "--flags", "-Os", "--runs", "7", "--warmup", "0"])
        self.assertEqual(a.flags, ["-O3 -march=native", "-Os"])
        self.assertEqual((a.runs, a.warmup), (7, 0))

    def test_bad_arguments_exit_with_status_2(self):
        cases = [
            (["--runs", "0"], "--runs 0: an interval of the median needs at least 6 rounds"),
            # One round gives no interval at all, five none at 95 %.
            (["--runs", "1"], "use --runs 6 or more"),
            (["--runs", "5"], "use --runs 6 or more"),
            (["--runs", "x"], "invalid int value"),
            (["--warmup", "-1"], "--warmup -1"),
            (["--flags"], "expected one argument"),
            (["--bogus"], "unrecognized arguments"),
            (["--flags", '-O2 -DX="a'], "no closing quotation"),
        ]
        for argv, message in cases:
            with self.subTest(argv=argv):
                p = subprocess.run([sys.executable, SCRIPT] + argv, capture_output=True, text=True, timeout=60)
                self.assertEqual(p.returncode, 2)
                self.assertIn("usage: bench/compilers", p.stderr)
                self.assertIn(message, p.stderr)
                self.assertEqual(p.stdout, "")

    def test_version(self):
        p = subprocess.run([sys.executable, SCRIPT, "--version"], capture_output=True, text=True, timeout=60)
        self.assertEqual((p.returncode, p.stdout), (0, "bench/compilers (test_sum %s)\n"
                                                    % compilers.benchlib.source_version(ROOT)))

    def test_a_check_that_is_not_there(self):
        # On a processor this process may use, wherever CI pinned it.
        cpu = str(min(os.sched_getaffinity(0)))
        p = subprocess.run([sys.executable, SCRIPT, "--cpu", cpu, "--check", "/nonexistent/test_sum_check", "--cxx", "g++"],
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 2)
        self.assertIn("no test_sum_check at /nonexistent/test_sum_check", p.stderr)

    def test_a_processor_that_cannot_be_used(self):
        for cpu in ("99999", "1,2", "-1", "x", "1\n", ""):
            with self.subTest(cpu=cpu):
                p = subprocess.run([sys.executable, SCRIPT, "--cpu", cpu, "--check", sys.executable],
                                   capture_output=True, text=True, timeout=60)
                self.assertEqual(p.returncode, 2)
                self.assertIn("cannot run on processor '%s'" % cpu, p.stderr)


FAKE_COMPILER = r"""#!/bin/sh
# Stands in for a compiler: -DT=N makes a program that prints N ms and logs
# its runs, -DREJECT one the stand-in check rejects, -DREFUSE a refusal at
# the source's first #error line, -DFAIL a compiler error, -DCRASH a program
# that fails on its third run, -DREADS=K one that reads the clock K times.
# -DR=X puts the program's pass at X times the stand-in floor (10 ms), moved
# by a machine state shared by every build of one round (the round's number,
# from the programs' runs so far and the $BUILDS builds of a round) that the
# floor does not see, and by a noise of its own of up to 0.4 %; the program
# writes its clock record itself, as the clock library would.
[ "$1" = --version ] && { echo "fake c++ 9.8.7"; exit 0; }
t=1 r=1.05 out= src= reject= refuse= fail= crash= reads=2 prev=
for a; do
  case $prev in -o) out=$a ;; esac
  case $a in
    -DT=*) t=${a#-DT=} ;;
    -DR=*) r=${a#-DR=} ;;
    -DREJECT) reject=yes ;;
    -DREFUSE) refuse=yes ;;
    -DFAIL) fail=yes ;;
    -DCRASH) crash=yes ;;
    -DREADS=*) reads=${a#-DREADS=} ;;
    *.cpp) src=$a ;;
  esac
  prev=$a
done
if [ -n "$refuse" ]; then
  echo "$src:$(grep -n '^#error' "$src" | head -1 | cut -d: -f1):2: error: refused" >&2
  exit 1
fi
if [ -n "$fail" ]; then
  echo "$src:1:1: error: this compiler is broken" >&2
  exit 1
fi
{ echo '#!/bin/sh'; [ -z "$reject" ] || echo '# REJECT'
  echo "echo $t >> \"\$RUN_LOG\""
  [ -z "$crash" ] || echo '[ $(wc -l < "$RUN_LOG") -lt 3 ] || exit 3'
  echo 'k=$(( ($(wc -l < "$RUN_LOG") - 1) / $BUILDS ))'
  echo 'j=$(wc -l < "$RUN_LOG")'
  echo "ns=\$(awk -v k=\$k -v j=\$j 'BEGIN { printf \"%d\", 1e7 * $r * (1 + (k % 3) * 0.05) * (1 + ((j * 7) % 5 - 2) * 0.002) }')"
  echo "if [ -n \"\$TEST_SUM_PASS_RECORD\" ]; then"
  echo "  { i=0; while [ \$i -lt $reads ]; do echo \"clock \$((1000 + i * ns))\"; i=\$((i + 1)); done; echo \"end $reads\"; } > \"\$TEST_SUM_PASS_RECORD\""
  echo "fi"
  echo "printf 'Result: 1.000067 | time : %d miliseconds \n' $t"; } > "$out"
chmod +x "$out"
"""

# The stand-in floor: 10 ms, or from the round FLOOR_STEP_AT on (counted in
# FLOOR_LOG) 10 % slower, as on a machine that changed during the run.
FAKE_FLOOR = r"""#!/bin/sh
n=0
if [ -n "$FLOOR_LOG" ]; then echo x >> "$FLOOR_LOG"; n=$(wc -l < "$FLOOR_LOG"); fi
if [ -n "$FLOOR_STEP_AT" ] && [ "$n" -ge "$FLOOR_STEP_AT" ]; then echo 11000000; else echo 10000000; fi
"""

# The stand-in check answers --json only, as the script asks it.
FAKE_CHECK = r"""#!/bin/sh
[ "$1" = --json ] || { echo "test_sum_check: no --json" >&2; exit 2; }
v='{"schema": "test_sum_check/1", "input": "%s", "status": %d, "verdict": "%s", "kinds": [%s], "reason": null}\n'
if grep -q REJECT "$2"; then printf "$v" "$2" 1 rejected '"VectorLanes", "SumInMemory"'; exit 1; fi
printf "$v" "$2" 0 sound ""
"""


def stand_ins(directory):
    """(compiler, check, floor) stand-ins written into directory."""
    paths = [os.path.join(directory, n) for n in ("fake++", "check", "floor")]
    for path, text in zip(paths, (FAKE_COMPILER, FAKE_CHECK, FAKE_FLOOR)):
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)
    return paths


class Pipeline(unittest.TestCase):
    """The whole run with a stand-in compiler, check and floor: which builds
    are run in which order, how the rows are sorted, what each row says, and
    how the run ends."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        d = self.dir.name
        self.cxx, self.check, self.floor = stand_ins(d)
        self.log = os.path.join(d, "runs.log")

    def tearDown(self):
        self.dir.cleanup()

    def compare(self, flags, *more, runs=6, status=0, builds=3, env=None, cxx=None):
        out, md, csv = (os.path.join(self.dir.name, n) for n in ("rows.json", "rows.md", "rows.csv"))
        for path in (out, md, csv, self.log):
            if os.path.exists(path):
                os.unlink(path)
        argv = [sys.executable, SCRIPT, "--cxx", cxx or self.cxx, "--runs", str(runs), "--warmup", "0",
                "--check", self.check, "--floor-program", self.floor, "--clock-library", "", "--cpu", CPU,
                "--json", out, "--markdown", md, "--csv", csv] + list(more)
        for f in flags:
            argv += ["--flags", f]
        p = subprocess.run(argv, capture_output=True, text=True, timeout=120,
                           env=dict(os.environ, RUN_LOG=self.log, BUILDS=str(builds), **(env or {})))
        self.assertEqual(p.returncode, status, p.stderr)
        if not os.path.exists(out):
            return p, None, None
        with open(out) as f:
            doc = json.load(f)
        with open(md) as f:
            markdown = f.read()
        return p, doc, markdown

    def runs(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().split()

    def test_builds_run_in_turned_order_and_rows_sorted(self):
        p, doc, markdown = self.compare(["-DT=7 -DR=1.10", "-DREFUSE", "-DT=5 -DR=1.00", "-DT=6 -DREJECT"],
                                        status=1)
        rows = doc["rows"]
        # Each round runs every build once, starting one build later each round.
        self.assertEqual(self.runs(), ["7", "5", "6", "5", "6", "7", "6", "7", "5"] * 2)
        # Sound builds by their pass/floor, then the others by their time.
        self.assertEqual([r["flags"] for r in rows], ["-DT=5 -DR=1.00", "-DT=7 -DR=1.10", "-DT=6 -DREJECT",
                                                     "-DREFUSE"])
        fast, slow, rejected, refused = rows
        self.assertEqual((fast["verdict"], fast["times"], fast["median"], fast["version"]),
                         ("sound", [5] * 6, 5, "9.8.7"))
        self.assertEqual([x["floor_ns"] for x in fast["rounds"]], [10000000] * 6)
        self.assertAlmostEqual(fast["pass"]["median"], 1.05, delta=0.06)
        # The rejected build is timed by its print alone: no ratio, and no
        # comparison, so the one left is at 95 %.
        self.assertEqual((rejected["verdict"], rejected["kinds"]), ("rejected", ["VectorLanes", "SumInMemory"]))
        self.assertFalse({"pass", "vs_fastest", "rounds"} & set(rejected))
        self.assertEqual(rejected["times"], [6] * 6)
        self.assertEqual(slow["vs_fastest"]["confidence"], 0.95)
        self.assertEqual(slow["vs_fastest"]["state"], "differs")
        with open(os.path.join(ROOT, "test_sum.cpp")) as f:
            first_error = next(l for l in f if l.startswith("#error"))
        self.assertEqual(refused["build"], "refused")
        self.assertIn(refused["reason"], first_error)
        self.assertNotIn("times", refused)
        self.assertIn("| %s | 9.8.7 | -DT=6 -DREJECT | not timed: not sound |  |  |  | 6 (6-6) | "
                      "rejected: VectorLanes, SumInMemory | built |" % self.cxx, markdown)
        # The table on standard output: a header naming the intervals'
        # coverage, then the rows in that order; after it, what failed.
        lines = p.stdout.splitlines()
        self.assertIn("pass/floor (96.9 % interval)", lines[0])
        self.assertIn("against the fastest (96.9 %)", lines[0])
        table = [l for l in lines if l.startswith(self.cxx)]
        self.assertEqual([l.split()[2] for l in table], ["-DT=5", "-DT=7", "-DT=6", "-DREFUSE"])
        self.assertIn("intervals of 96.9 %", p.stdout)
        self.assertEqual([l for l in lines if l.startswith("failed: ")], ["failed: --flags '-DREFUSE' gave no build"])
        self.assertEqual(doc["failed"], ["--flags '-DREFUSE' gave no build"])
        with open(os.path.join(self.dir.name, "rows.csv")) as f:
            csv_rows = list(compilers_csv(f))
        self.assertEqual([(c["flags"], c["vs_fastest"], c["rounds"]) for c in csv_rows],
                         [("-DT=5 -DR=1.00", "fastest", "6"), ("-DT=7 -DR=1.10", "differs", "6"),
                          ("-DT=6 -DREJECT", "", "0"), ("-DREFUSE", "", "0")])
        self.assertEqual(float(csv_rows[0]["pass_median"]), fast["pass"]["median"])

    def test_paired_rounds_rank_the_builds(self):
        # The machine state changes the pass by up to 10 % from round to
        # round, for every build alike, and the floor does not see it:
        # paired, 1.20 is slower than 1.00 in every round and 1.001 no
        # different from it; the printed times say nothing. Seven rounds:
        # the fewest whose interval reaches 97.5 %, what each of two
        # comparisons needs.
        _, doc, markdown = self.compare(["-DT=7 -DR=1.20", "-DT=5 -DR=1.001", "-DT=6 -DR=1.00"], runs=7)
        rows = {r["flags"]: r for r in doc["rows"]}
        self.assertEqual([r["flags"] for r in doc["rows"]], ["-DT=6 -DR=1.00", "-DT=5 -DR=1.001", "-DT=7 -DR=1.20"])
        fastest, same, slower = (rows[f] for f in ("-DT=6 -DR=1.00", "-DT=5 -DR=1.001", "-DT=7 -DR=1.20"))
        self.assertEqual(fastest["vs_fastest"], {"state": "fastest"})
        self.assertEqual(same["vs_fastest"]["state"], "no difference")
        self.assertEqual(slower["vs_fastest"]["state"], "differs")
        self.assertEqual(slower["vs_fastest"]["confidence"], 0.975)
        self.assertAlmostEqual(slower["vs_fastest"]["figure"]["median"], 1.2, delta=0.012)
        self.assertEqual([len(r["rounds"]) for r in doc["rows"]], [7, 7, 7])
        # Unpaired, the machine's 10 % would hide the difference.
        self.assertGreater(slower["pass"]["ci_high"] / fastest["pass"]["ci_low"], 1.2)
        self.assertIn("| fastest |", markdown)
        self.assertIn("| no difference (", markdown)
        self.assertEqual((doc["runs"], doc["interval_coverage"], doc["failed"]), (7, 0.984375, []))
        # How busy the other processors were over the rounds, the pinned
        # one left out, for the warning the load average gives too late.
        others, now = doc["machine"]["others_busy"], compilers.benchlib.cpu_times()
        self.assertEqual(others["processors"], len(now) - (int(CPU) in now))
        self.assertTrue(0 <= others["busy"] <= others["processors"])

    def test_warmup_rounds_run_but_do_not_count(self):
        _, doc, _ = self.compare(["-DT=5 -DR=1.00", "-DT=6 -DR=1.10"], "--warmup", "2", builds=2)
        self.assertEqual(len(self.runs()), 2 * 8)
        self.assertEqual([len(r["rounds"]) for r in doc["rows"]], [6, 6])
        self.assertEqual([r["round"] for r in doc["rows"][0]["rounds"]], list(range(6)))
        self.assertEqual(doc["warmup"], 2)

    def test_a_floor_that_moved_is_said_with_its_likely_cause(self):
        floors = os.path.join(self.dir.name, "floors.log")
        # Twelve floors (two builds, six rounds), the last five 10 % slower.
        p, doc, _ = self.compare(["-DR=1.00", "-DR=1.10"], builds=2,
                                 env={"FLOOR_LOG": floors, "FLOOR_STEP_AT": "8"})
        moved = [w for w in doc["warnings"] if w["key"] == "floor_moved"]
        self.assertEqual(len(moved), 1, doc["warnings"])
        self.assertAlmostEqual(moved[0]["value"], 0.10)
        self.assertIn("warning: the floor moved from 1e+07 in the first quarter of the rounds to 1.1e+07", p.stdout)
        self.assertIn("warning: most likely cause measured: ", p.stdout)
        # A steady floor says nothing of the kind.
        p, doc, _ = self.compare(["-DR=1.00", "-DR=1.10"], builds=2)
        self.assertNotIn("floor_moved", [w["key"] for w in doc["warnings"]])

    def test_too_few_rounds_for_the_comparisons_are_refused_before_any_round(self):
        cases = [
            # (flag sets, --runs, status, what stderr says)
            ("three sound builds need 7", ["-DR=1", "-DR=1.1", "-DR=1.2"], 6, 2,
             "--runs 6: 3 sound builds make 2 comparisons against the fastest, whose intervals at 1 - 5 %/2 need 7 "
             "rounds; use --runs 7 or more"),
            ("and get them", ["-DR=1", "-DR=1.1", "-DR=1.2"], 7, 0, None),
            # A rejected build is no comparison.
            ("two sound and a rejected one", ["-DR=1", "-DR=1.1", "-DREJECT"], 6, 0, None),
        ]
        for what, flags, runs, status, message in cases:
            with self.subTest(what):
                p, _, _ = self.compare(flags, runs=runs, status=status)
                if message:
                    self.assertEqual(p.stderr.splitlines()[-1], "bench/compilers: " + message)
                    self.assertEqual((self.runs(), p.stdout), ([], ""))
                else:
                    self.assertEqual(len(self.runs()), 3 * runs)

    def test_failures_end_the_run_after_the_table_or_before_any_round(self):
        missing = os.path.join(self.dir.name, "nonexistent++")
        cases = [
            # (what, compilers, flag sets, status, lines that say why)
            ("no such compiler: no build at all", missing, ["-O2"], 2,
             ["%s -O2: build failed: no such compiler" % missing, "--cxx %s gave no build" % missing,
              "--flags '-O2' gave no build", "no build to measure"]),
            ("only refusals: no build at all", None, ["-DREFUSE"], 2, ["no build to measure"]),
            ("one compiler of two missing", "%s,%s" % (self.cxx, missing), ["-DR=1"], 1,
             ["%s -DR=1: build failed: no such compiler" % missing, "--cxx %s gave no build" % missing]),
            ("a build that fails", None, ["-DR=1", "-DFAIL"], 1,
             ["%s -DFAIL: build failed: test_sum.cpp:1:1: error: this compiler is broken" % self.cxx,
              "--flags '-DFAIL' gave no build"]),
            ("a run that fails", None, ["-DR=1", "-DR=1.1 -DCRASH"], 1,
             ["%s -DR=1.1 -DCRASH: run failed: status 3" % self.cxx]),
            ("a program that reads the clock three times", None, ["-DR=1", "-DREADS=3"], 1,
             ["%s -DREADS=3: the program read the clock 3 times, not twice" % self.cxx]),
        ]
        for what, cxx, flags, status, lines in cases:
            with self.subTest(what):
                p, doc, _ = self.compare(flags, status=status, builds=len(flags), cxx=cxx)
                if status == 2:
                    # Before any round: nothing ran, no table, no file.
                    self.assertEqual((self.runs(), p.stdout, doc), ([], "", None))
                    said = [l[len("bench/compilers: "):] for l in p.stderr.splitlines()]
                    for line in lines:
                        self.assertIn(line, said)
                    self.assertEqual(said[-1], lines[-1])
                else:
                    self.assertEqual([l[len("failed: "):] for l in p.stdout.splitlines() if l.startswith("failed: ")],
                                     lines)
                    self.assertEqual(doc["failed"], lines)
                    # The build that worked is still measured and ranked.
                    self.assertEqual(doc["rows"][0]["vs_fastest"], {"state": "fastest"})


def compilers_csv(f):
    import csv
    return csv.DictReader(f)


class EndToEnd(unittest.TestCase):
    """Three real builds with the configured compiler, timed through the
    real clock library and floor: the optimized build is sound and its own
    pass timed, the unoptimized one rejected and untimed, and -ffast-math
    refused with the program's reason, a flag set that gives no build."""

    def test_three_builds(self):
        cxx, check = os.environ.get("TEST_SUM_CXX"), os.environ.get("TEST_SUM_CHECK")
        self.assertTrue(cxx and check, "TEST_SUM_CXX and TEST_SUM_CHECK must name a compiler and test_sum_check")
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "rows.json")
            p = subprocess.run([sys.executable, SCRIPT, "--cxx", cxx, "--flags", "-O2", "--flags", "-O0",
                                "--flags", "-O2 -ffast-math", "--runs", "6", "--warmup", "0", "--check", check,
                                "--cpu", CPU, "--json", out], capture_output=True, text=True, timeout=600)
            self.assertEqual(p.returncode, 1, p.stderr)
            with open(out) as f:
                doc = json.load(f)
            rows = {r["flags"]: r for r in doc["rows"]}
        self.assertEqual(set(rows), {"-O2", "-O0", "-O2 -ffast-math"})
        self.assertEqual(doc["failed"], ["--flags '-O2 -ffast-math' gave no build"])
        optimized, unoptimized, fast = rows["-O2"], rows["-O0"], rows["-O2 -ffast-math"]
        self.assertEqual((optimized["build"], optimized["verdict"]), ("built", "sound"))
        self.assertEqual(len(optimized["times"]), 6)
        self.assertEqual(set(optimized["results"]), {"1.000067"})
        # The pass timed in nanoseconds is the pass the program timed itself:
        # its printed whole milliseconds, truncated, are those nanoseconds
        # to within the C library's clock step.
        self.assertEqual(len(optimized["rounds"]), 6)
        for ms, r in zip(optimized["times"], optimized["rounds"]):
            self.assertLessEqual(abs(r["pass_ns"] / 1e6 - (ms + 0.5)), 0.6, (ms, r))
            self.assertGreater(r["floor_ns"], 0)
        self.assertEqual(optimized["vs_fastest"], {"state": "fastest"})
        # Which kinds an unoptimized build gives is the check's business.
        self.assertEqual((unoptimized["build"], unoptimized["verdict"]), ("built", "rejected"))
        self.assertTrue(unoptimized["kinds"])
        self.assertFalse({"pass", "rounds", "vs_fastest"} & set(unoptimized))
        self.assertEqual(fast["build"], "refused")
        self.assertIn("-ffast-math", fast["reason"])
        self.assertNotIn("times", fast)
        # The table on standard output has one row for each build.
        self.assertEqual(sum(1 for line in p.stdout.splitlines() if line.startswith(cxx + " ")), 3)


if __name__ == "__main__":
    # The end-to-end comparison builds and runs real programs: only when named.
    fast = [name for name, value in list(globals().items())
            if isinstance(value, type) and issubclass(value, unittest.TestCase) and value is not EndToEnd]
    unittest.main(defaultTest=fast)
