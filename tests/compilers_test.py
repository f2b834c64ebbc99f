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


class CheckVerdicts(unittest.TestCase):
    BIN = "/tmp/x y/test_sum"

    def test_only_what_the_contract_says_is_taken(self):
        sound = "test_sum_check: %s: sound\n" % self.BIN
        cases = [
            # (status, stdout, stderr, verdict, kinds)
            (0, "readings\nloop\n" + sound, "", "sound", []),
            (1, "problem at 0x1234\ntest_sum_check: %s: rejected: VectorLanes, SecondAccumulator\n" % self.BIN, "",
             "rejected", ["VectorLanes", "SecondAccumulator"]),
            (2, "", "test_sum_check: %s: cannot judge: needs symbols\n" % self.BIN, "cannot judge", ["needs symbols"]),
        ]
        for status, out, err, verdict, kinds in cases:
            with self.subTest(out=out, err=err):
                self.assertEqual(compilers.parse_check(self.BIN, status, out, err), (verdict, kinds))

    def test_anything_else_is_not_sound(self):
        sound = "test_sum_check: %s: sound\n" % self.BIN
        cases = [
            ("sound line, failing status", 1, sound, ""),
            ("sound line not the last", 0, sound + "one more\n", ""),
            ("sound line of another binary", 0, "test_sum_check: /other/test_sum: sound\n", ""),
            ("rejected line, status 0", 0, "test_sum_check: %s: rejected: SumInMemory\n" % self.BIN, ""),
            ("rejected with no kind", 1, "test_sum_check: %s: rejected: \n" % self.BIN, ""),
            ("a hang", "timeout", sound, ""),
            ("no output", 0, "", ""),
            ("a crash", -11, "", ""),
        ]
        for what, status, out, err in cases:
            with self.subTest(what):
                self.assertEqual(compilers.parse_check(self.BIN, status, out, err)[0], "check failed")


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
            r["memory"] = {"median": memory}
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
    """Each build against the fastest, round by round."""

    def rounds(self, ratios):
        return [{"round": i, "kernel_memory_ratio": x, "kernel_cache_ratio": 1.0, "floor": 1e-9}
                for i, x in enumerate(ratios)]

    def test_against_the_fastest_in_the_same_rounds(self):
        # The machine's state moves every build alike from round to round:
        # paired, b is 2 % slower in every round, though its spread overlaps
        # a's; c moves with a, within a fraction of a percent either way.
        a = [1.00, 1.10, 1.02, 1.20, 1.05, 1.01, 1.15]
        rows = [{"index": 0, "compiler": "a", "flags": "", "rounds": self.rounds(a)},
                {"index": 1, "compiler": "b", "flags": "", "rounds": self.rounds([x * 1.02 for x in a])},
                {"index": 2, "compiler": "c", "flags": "",
                 "rounds": self.rounds([x * (0.997 if i % 2 else 1.003) for i, x in enumerate(a)])},
                # 0.04 % slower in every round: printed as 1.000, so no difference.
                {"index": 3, "compiler": "d", "flags": "", "rounds": self.rounds([x * 1.0004 for x in a])}]
        compilers.figures(rows)
        fastest, slower, same, printed_as_one = rows
        self.assertTrue(printed_as_one["vs_fastest"]["no_difference"])
        self.assertEqual(compilers.rank_text(printed_as_one), "no difference (1.000-1.000)")
        self.assertEqual(compilers.rank_text(fastest), "fastest")
        self.assertAlmostEqual(slower["vs_fastest"]["figure"]["median"], 1.02)
        self.assertFalse(slower["vs_fastest"]["no_difference"])
        self.assertEqual(compilers.rank_text(slower), "1.020 (1.020-1.020)")
        self.assertTrue(same["vs_fastest"]["no_difference"])
        self.assertTrue(compilers.rank_text(same).startswith("no difference ("))

    def test_a_table_of_many_builds_calls_no_difference_by_chance(self):
        # Every build against the fastest is one comparison of many: each
        # interval is at 1 - 5 %/comparisons, so that a table of identical
        # builds seldom calls one different, and rounds too few to reach
        # that call nothing. Each case: builds, rounds, how much slower the
        # last build is in every round, and whether that is called.
        cases = [
            ("two builds, 6 rounds, 1 % slower", 2, 6, 1.01, True),
            ("two builds, 5 rounds: too few for 95 %", 2, 5, 1.20, False),
            ("24 builds, 15 rounds, 2 % slower", 24, 15, 1.02, True),
            ("24 builds, 9 rounds: too few for 99.8 %", 24, 9, 1.20, False),
            ("24 builds, 10 rounds", 24, 10, 1.20, True),
        ]
        for what, builds, runs, slower, called in cases:
            with self.subTest(what):
                rng = random.Random(what)
                machine = [1 + 0.05 * rng.random() for _ in range(runs)]
                rows = [{"index": b, "compiler": "b%d" % b, "flags": "", "rounds": self.rounds(
                    [m * (slower if b == builds - 1 else 1) * (1 + 0.002 * rng.random()) for m in machine])}
                    for b in range(builds)]
                compilers.figures(rows)
                last = rows[-1]["vs_fastest"]
                self.assertEqual(not last["no_difference"], called, last)
                self.assertEqual(compilers.rank_text(rows[-1]).startswith("not shown: too few rounds"),
                                 not called)
        # 24 identical builds, the machine and each build's noise as on a
        # shared machine: at 95 % each, about half of such tables would call
        # one build different; here one in twenty or fewer may.
        rng = random.Random(24)
        false_calls = 0
        for _ in range(60):
            machine = [rng.gauss(1, 0.03) for _ in range(15)]
            rows = [{"index": b, "compiler": "b%d" % b, "flags": "",
                     "rounds": self.rounds([m * rng.gauss(1, 0.01) for m in machine])} for b in range(24)]
            compilers.figures(rows)
            false_calls += any(not r["vs_fastest"].get("fastest") and not r["vs_fastest"]["no_difference"]
                               for r in rows)
        self.assertLessEqual(false_calls, 6)

    def test_only_rounds_both_ran_are_paired(self):
        fast = {"index": 0, "compiler": "a", "flags": "", "rounds": self.rounds([1.0, 1.0, 1.0, 1.0])}
        # Rounds 0 and 1 lost: only 2 and 3 count, both 1.5 times the fastest.
        other = {"index": 1, "compiler": "b", "flags": "",
                 "rounds": [{"round": i, "kernel_memory_ratio": 1.5, "kernel_cache_ratio": 1.0, "floor": 1e-9}
                            for i in (2, 3, 7)]}
        compilers.figures([fast, other])
        self.assertEqual(other["vs_fastest"]["figure"]["n"], 2)
        self.assertEqual(other["vs_fastest"]["figure"]["median"], 1.5)

    def test_a_round_that_is_not_one_clean_round(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "round.json")
            good = {"run_name": "paired_round/iterations:3", "floor": 6e-10, "kernel_memory": 6.3e-10,
                    "kernel_cache": 6e-10, "kernel_memory_ratio": 1.05, "kernel_cache_ratio": 1.0}
            cases = [
                ("one round", {"benchmarks": [good]}, None),
                ("two rounds", {"benchmarks": [good, good]}, "2 paired rounds, not one"),
                ("none", {"benchmarks": []}, "0 paired rounds"),
                ("a zero floor", {"benchmarks": [dict(good, floor=0)]}, "floor is 0"),
                ("a missing ratio", {"benchmarks": [{k: v for k, v in good.items() if k != "kernel_cache_ratio"}]},
                 "kernel_cache_ratio is None"),
                ("not JSON", "{", "not valid JSON"),
                ("NaN", '{"benchmarks": [{"run_name": "paired_round", "floor": NaN}]}', "NaN is not a number"),
            ]
            for what, content, error in cases:
                with self.subTest(what):
                    with open(path, "w") as f:
                        f.write(content if isinstance(content, str) else json.dumps(content))
                    got, why = compilers.parse_round(path)
                    if error is None:
                        self.assertEqual((got["kernel_memory_ratio"], why), (1.05, None))
                    else:
                        self.assertIsNone(got)
                        self.assertIn(error, why)


class Arguments(unittest.TestCase):
    def test_flag_sets_that_start_with_a_dash(self):
        a = compilers.parse_args(["--flags", "-O3 -march=native", "--flags", "-Os", "--runs", "3"])
        self.assertEqual(a.flags, ["-O3 -march=native", "-Os"])
        self.assertEqual(a.runs, 3)

    def test_bad_arguments_exit_with_status_2(self):
        for argv in (["--runs", "0"], ["--runs", "x"], ["--flags"], ["--bogus"], ["--flags", '-O2 -DX="a']):
            with self.subTest(argv=argv):
                p = subprocess.run([sys.executable, SCRIPT] + argv, capture_output=True, text=True, timeout=60)
                self.assertEqual(p.returncode, 2)
                self.assertIn("usage: bench/compilers", p.stderr)

    def test_a_check_that_is_not_there(self):
        p = subprocess.run([sys.executable, SCRIPT, "--check", "/nonexistent/test_sum_check", "--cxx", "g++"],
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
# the source's first #error line. Given bench_sum.cpp, -DR=X makes a
# benchmark whose paired round puts the kernel at X times the floor, moved
# by a machine state shared by every build of one round (the round's number,
# from the programs' runs so far and the $BUILDS builds of a round) and by a
# noise of its own of up to 0.4 %, and
# -DCACHE=Y puts it at Y in cache. Both carry a loop for the stand-in
# check's --loop: the same one, unless -DBENCH_LOOP=Z gives the
# benchmark's another.
[ "$1" = --version ] && { echo "fake c++ 9.8.7"; exit 0; }
t=1 r=1.05 cache=1.001 out= src= reject= refuse= prev= loop=same
for a; do
  case $prev in -o) out=$a ;; esac
  case $a in
    -DT=*) t=${a#-DT=} ;;
    -DR=*) r=${a#-DR=} ;;
    -DCACHE=*) cache=${a#-DCACHE=} ;;
    -DREJECT) reject=yes ;;
    -DREFUSE) refuse=yes ;;
    -DBENCH_LOOP=*) loop=${a#-DBENCH_LOOP=} ;;
    *.cpp) src=$a ;;
  esac
  prev=$a
done
if [ -n "$refuse" ]; then
  echo "$src:$(grep -n '^#error' "$src" | head -1 | cut -d: -f1):2: error: refused" >&2
  exit 1
fi
case $src in
  */bench_sum.cpp)
    { echo '#!/bin/sh'; echo "# LOOP $loop"
      echo 'for a; do case $a in --benchmark_out=*) out=${a#--benchmark_out=} ;; esac; done'
      echo 'k=$(( ($(wc -l < "$RUN_LOG") - 1) / $BUILDS ))'
      echo 'j=$(wc -l < "$RUN_LOG")'
      echo "m=\$(awk -v k=\$k -v j=\$j 'BEGIN { printf \"%.4f\", (1 + (k % 3) * 0.05) * (1 + ((j * 7) % 5 - 2) * 0.002) }')"
      echo "awk -v m=\$m 'BEGIN { printf \"{\\\"benchmarks\\\": [{\\\"run_name\\\": \\\"paired_round/iterations:3\\\", \\\"floor\\\": 6e-10, \\\"kernel_memory\\\": 6.3e-10, \\\"kernel_cache\\\": 6e-10, \\\"kernel_memory_ratio\\\": %.6f, \\\"kernel_cache_ratio\\\": $cache}]}\", $r * m }' > \"\$out\""
    } > "$out"
    chmod +x "$out"
    exit 0 ;;
esac
{ echo '#!/bin/sh'; echo '# LOOP same'; [ -z "$reject" ] || echo '# REJECT'
  echo "echo $t >> '$RUN_LOG'"
  echo "printf 'Result: 1.000067 | time : %d miliseconds \n' $t"; } > "$out"
chmod +x "$out"
"""

FAKE_CHECK = r"""#!/bin/sh
if [ "$1" = --loop ]; then
  case $3 in --function) [ "$4" = _Z10sum2_wholemPKd ] || exit 2 ;; esac
  sed -n 's/^# LOOP //p' "$2"; exit 0
fi
echo "readings"
if grep -q REJECT "$1"; then echo "test_sum_check: $1: rejected: VectorLanes, SumInMemory"; exit 1; fi
echo "test_sum_check: $1: sound"
"""


class Pipeline(unittest.TestCase):
    """The whole run with a stand-in compiler and check: which builds are run
    in which order, how the rows are sorted, and what each row says."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        d = self.dir.name
        self.cxx, self.check = os.path.join(d, "fake++"), os.path.join(d, "check")
        for path, text in ((self.cxx, FAKE_COMPILER), (self.check, FAKE_CHECK)):
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.log = os.path.join(d, "runs.log")

    def tearDown(self):
        self.dir.cleanup()

    def compare(self, flags, *more, runs=3):
        out, md = os.path.join(self.dir.name, "rows.json"), os.path.join(self.dir.name, "rows.md")
        argv = [sys.executable, SCRIPT, "--cxx", self.cxx, "--runs", str(runs), "--check", self.check,
                "--cpu", CPU, "--json", out, "--markdown", md] + list(more)
        for f in flags:
            argv += ["--flags", f]
        p = subprocess.run(argv, capture_output=True, text=True, timeout=120,
                           env=dict(os.environ, RUN_LOG=self.log, BUILDS="3"))
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(out) as f:
            doc = json.load(f)
        with open(md) as f:
            markdown = f.read()
        return p, doc, markdown

    def test_builds_run_in_turned_order_and_rows_sorted_by_time(self):
        p, doc, markdown = self.compare(["-DT=7", "-DREFUSE", "-DT=5", "-DT=6 -DREJECT"], "--no-bench")
        with open(self.log) as f:
            runs = f.read().split()
        rows = doc["rows"]
        # Each round runs every build once, starting one build later each round.
        self.assertEqual(runs, ["7", "5", "6", "5", "6", "7", "6", "7", "5"])
        self.assertEqual([r["flags"] for r in rows], ["-DT=5", "-DT=6 -DREJECT", "-DT=7", "-DREFUSE"])
        fast, rejected, slow, refused = rows
        self.assertEqual((fast["verdict"], fast["times"], fast["median"], fast["version"]),
                         ("sound", [5, 5, 5], 5, "9.8.7"))
        self.assertEqual((rejected["verdict"], rejected["kinds"]), ("rejected", ["VectorLanes", "SumInMemory"]))
        self.assertEqual(slow["median"], 7)
        with open(os.path.join(ROOT, "test_sum.cpp")) as f:
            first_error = next(l for l in f if l.startswith("#error"))
        self.assertEqual(refused["build"], "refused")
        self.assertIn(refused["reason"], first_error)
        self.assertNotIn("times", refused)
        self.assertIn("| %s | 9.8.7 | -DT=6 -DREJECT |  |  |  | 6 (6-6) | rejected: VectorLanes, SumInMemory | built |"
                      % self.cxx, markdown)
        # The table on standard output: a header, then the rows in that order.
        table = [l for l in p.stdout.splitlines() if l.startswith(self.cxx)]
        self.assertEqual([l.split()[2] for l in table], ["-DT=5", "-DT=6", "-DT=7", "-DREFUSE"])

    def test_paired_rounds_rank_the_builds(self):
        # The machine state changes the ratio by up to 10 % from round to
        # round, for every build alike: paired, 1.20 is slower than 1.00 in
        # every round and 1.001 no different from it; the printed times say
        # nothing, and a round below the floor in cache is warned of.
        # Seven rounds: the fewest whose interval reaches 97.5 %, what each
        # of two comparisons needs.
        _, doc, markdown = self.compare(["-DT=7 -DR=1.20", "-DT=5 -DR=1.001", "-DT=6 -DR=1.00 -DCACHE=0.97"], runs=7)
        rows = {r["flags"]: r for r in doc["rows"]}
        self.assertEqual([r["flags"] for r in doc["rows"]], ["-DT=6 -DR=1.00 -DCACHE=0.97", "-DT=5 -DR=1.001",
                                                            "-DT=7 -DR=1.20"])
        fastest, same, slower = (rows[f] for f in ("-DT=6 -DR=1.00 -DCACHE=0.97", "-DT=5 -DR=1.001", "-DT=7 -DR=1.20"))
        self.assertEqual(fastest["vs_fastest"], {"fastest": True})
        self.assertTrue(same["vs_fastest"]["no_difference"])
        self.assertFalse(slower["vs_fastest"]["no_difference"])
        self.assertAlmostEqual(slower["vs_fastest"]["figure"]["median"], 1.2, delta=0.012)
        self.assertEqual([len(r["rounds"]) for r in doc["rows"]], [7, 7, 7])
        # Unpaired, the machine's 10 % would hide the difference.
        self.assertGreater(slower["memory"]["ci_high"] / fastest["memory"]["ci_low"], 1.2)
        self.assertEqual([(w["key"], w["build"]) for w in doc["warnings"] if w["key"] == "in_cache_below"],
                         [("in_cache_below", "%s -DT=6 -DR=1.00 -DCACHE=0.97" % self.cxx)])
        self.assertIn("| fastest |", markdown)
        self.assertIn("| no difference (", markdown)
        # How busy the other processors were over the rounds, the pinned
        # one left out, for the warning the load average gives too late.
        others, now = doc["machine"]["others_busy"], compilers.benchlib.cpu_times()
        self.assertEqual(others["processors"], len(now) - (int(CPU) in now))
        self.assertTrue(0 <= others["busy"] <= others["processors"])


    def test_a_benchmark_whose_loop_is_not_the_programs_gives_no_ratio(self):
        _, doc, markdown = self.compare(["-DR=1.00", "-DR=1.001 -DBENCH_LOOP=other"])
        same, other = ({r["flags"]: r for r in doc["rows"]}[f] for f in ("-DR=1.00", "-DR=1.001 -DBENCH_LOOP=other"))
        self.assertIs(same["same_code"], True)
        self.assertEqual(len(same["rounds"]), 3)
        self.assertIs(other["same_code"], False)
        self.assertEqual(other["loops"], {"program": ["same"], "benchmark": ["other"]})
        # No ratio, no rank, no rounds: the benchmark measured other code.
        self.assertFalse({"memory", "vs_fastest", "rounds"} & set(other))
        self.assertEqual(same["vs_fastest"], {"fastest": True})
        self.assertIn("| -DR=1.001 -DBENCH_LOOP=other | not the same code", markdown)


class EndToEnd(unittest.TestCase):
    """Three real builds with the configured compiler: the optimized build is
    sound, the unoptimized one rejected, and -ffast-math refused with the
    program's reason."""

    def test_three_builds(self):
        cxx, check = os.environ.get("TEST_SUM_CXX"), os.environ.get("TEST_SUM_CHECK")
        self.assertTrue(cxx and check, "TEST_SUM_CXX and TEST_SUM_CHECK must name a compiler and test_sum_check")
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "rows.json")
            p = subprocess.run([sys.executable, SCRIPT, "--cxx", cxx, "--flags", "-O2", "--flags", "-O0",
                                "--flags", "-O2 -ffast-math", "--runs", "2", "--no-bench", "--check", check,
                                "--cpu", CPU, "--json", out], capture_output=True, text=True, timeout=600)
            self.assertEqual(p.returncode, 0, p.stderr)
            with open(out) as f:
                rows = {r["flags"]: r for r in json.load(f)["rows"]}
        self.assertEqual(set(rows), {"-O2", "-O0", "-O2 -ffast-math"})
        optimized, unoptimized, fast = rows["-O2"], rows["-O0"], rows["-O2 -ffast-math"]
        self.assertEqual((optimized["build"], optimized["verdict"]), ("built", "sound"))
        self.assertEqual(len(optimized["times"]), 2)
        self.assertEqual(set(optimized["results"]), {"1.000067"})
        # Which kinds an unoptimized build gives is the check's business.
        self.assertEqual((unoptimized["build"], unoptimized["verdict"]), ("built", "rejected"))
        self.assertTrue(unoptimized["kinds"])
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
