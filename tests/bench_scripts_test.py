#!/usr/bin/env python3
"""Tests of the bench scripts' shared parts (the median's interval, the
warnings of a disturbed run, files written whole) and, for bench/summary,
bench/plot and bench/compilers, one table each of bad inputs and outputs:
each must end with its status and one line naming the cause, and leave the
output file that was there as it was, with nothing half-written beside it."""

import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, "bench")
sys.path.insert(0, BENCH)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402

SUMMARY = os.path.join(BENCH, "summary")
PLOT = os.path.join(BENCH, "plot")
COMPILERS = os.path.join(BENCH, "compilers")
GOOD = os.path.join(BENCH, "testdata", "summary_results.json")
CONDITIONS = ["--date", "D", "--pinned-cpu", "3", "--compiler", "C", "--compiler-path", "P", "--build-type",
              "Release", "--flags=-O3", "--commit", "abc", "--printed-ms", "10", "9", "11"]
OLD = "what the last good run wrote\n"
CPU = str(min(os.sched_getaffinity(0)))


def have_matplotlib():
    return subprocess.run(["/usr/bin/python3", "-c", "import matplotlib"], capture_output=True).returncode == 0 \
        if os.path.exists("/usr/bin/python3") else False


def small_tmpfs_works():
    """A full disk is a tmpfs of a few pages in a mount namespace of our own,
    where user namespaces let us have one; it vanishes with the process."""
    if shutil.which("unshare") is None:
        return False
    with tempfile.TemporaryDirectory() as d:
        return subprocess.run(["unshare", "-rm", "sh", "-c", 'mount -t tmpfs -o size=16k none "$1"', "sh", d],
                              capture_output=True, timeout=30).returncode == 0


FULL_DISK = small_tmpfs_works()


class MedianInterval(unittest.TestCase):
    def test_order_statistics_of_the_median(self):
        cases = [
            # (n, expected ranks of the interval (1-based), coverage)
            (2, (1, 2), 0.5),
            (5, (1, 5), 0.9375),   # no pair reaches 95 %: min and max, said with their coverage
            (6, (1, 6), 0.96875),
            (8, (1, 8), 0.9922),
            (9, (2, 8), 0.9609),
            (15, (4, 12), 0.9648),
            (16, (4, 13), 0.9787),  # 1 - 2 (1 + 16 + 120 + 560) / 2^16
            (30, (10, 21), 0.9572),
        ]
        for n, (lo, hi), coverage in cases:
            with self.subTest(n=n):
                # Shuffled, so that sorting is part of what is tested.
                values = [float((k * 7) % n) for k in range(n)]
                got = benchlib.median_interval(values)
                self.assertEqual(got[:2], (float(lo - 1), float(hi - 1)))
                self.assertAlmostEqual(got[2], coverage, places=4)
                self.assertGreaterEqual(got[2], 0.95 if n >= 6 else 0)

    def test_coverage_it_names_is_the_coverage_it_has(self):
        # Rounds drawn from a skewed distribution whose median is known: the
        # share of intervals that hold it is the coverage each one names.
        rng = random.Random(5)
        true_median = math.log(2)
        for n in (5, 15, 16):
            with self.subTest(n=n):
                trials, held = 4000, 0
                for _ in range(trials):
                    low, high, coverage = benchlib.median_interval([rng.expovariate(1.0) for _ in range(n)])
                    held += low <= true_median <= high
                self.assertAlmostEqual(held / trials, coverage, delta=0.015)

    def test_median_of_even_and_odd_counts(self):
        self.assertEqual(benchlib.median([3, 1, 2]), 2)
        self.assertEqual(benchlib.median([4, 1, 3, 2]), 2.5)


class Warnings(unittest.TestCase):
    def test_what_makes_a_run_disturbed(self):
        steady = [1.00, 1.01, 0.99, 1.02]
        # Fifteen rounds of a steady machine but for one slowed round: the
        # medians and their intervals do not move, and the range of more
        # rounds is wider by chance alone, so this is not a disturbed run.
        one_slow = [1.00, 1.01, 0.99, 1.00, 1.01, 1.00, 0.99, 1.02, 1.00, 1.01, 1.00, 0.99, 1.00, 1.01, 1.12]
        one_low = [1.00, 1.001, 0.999, 1.002, 1.0, 1.003, 0.998, 1.0, 1.001, 0.97, 1.0, 1.002, 0.999, 1.0, 1.001]
        # Half the rounds at one speed, half at another 8 % apart.
        two_speeds = [1.00, 1.08] * 7 + [1.00]
        low_quarter = [0.985, 0.986, 0.987, 0.988] + [1.0] * 8
        cases = [
            # (what, floors, in-cache ratios, loads, processors, others busy, keys)
            ("quiet", steady, [1.0, 1.001], [0.5], 15, (3.0, 14), []),
            ("one slowed floor among fifteen", one_slow, [1.0], [0.5], 15, None, []),
            ("one round below the floor among fifteen", steady, one_low, [0.5], 15, None, []),
            ("the floor at two speeds", two_speeds, [1.0], [0.5], 15, None, ["floor_spread"]),
            ("floor quartiles 6 % apart", [1.00, 1.00, 1.06, 1.06], [1.0], [0.5], 15, None, ["floor_spread"]),
            ("floor quartiles 4 % apart", [1.00, 1.00, 1.04, 1.04], [1.0], [0.5], 15, None, []),
            ("a quarter of the rounds in cache below 0.99", steady, low_quarter, [0.5], 15, None, ["in_cache_below"]),
            ("0.99 itself", steady, [0.99], [0.5], 15, None, []),
            ("load above the others' share", steady, [1.0], [0.5, 14.5], 15, None, ["load_average"]),
            ("load at the others' share", steady, [1.0], [14.0], 15, None, []),
            ("load unknown", steady, [1.0], [None], 15, None, []),
            # The load average a minute behind, the others' counters not.
            ("the others busy while the load average lags", steady, [1.0], [5.0, 10.6], 15, (13.6, 14),
             ["others_busy"]),
            ("the others half busy", steady, [1.0], [0.5], 15, (7.0, 14), []),
            # The floor of the last quarter of the rounds apart from the
            # first's, beyond the interval of either: the machine changed.
            ("the floor stepped up a quarter in", [1.0] * 4 + [1.1] * 8, [1.0], [0.5], 15, None,
             ["floor_moved", "floor_spread"]),
            ("the floor back where it started", [1.0] * 3 + [1.1] * 6 + [1.0] * 3, [1.0], [0.5], 15, None,
             ["floor_spread"]),
            ("a step in seven rounds: too few quarters", [1.0] * 3 + [1.1] * 4, [1.0], [0.5], 15, None,
             ["floor_spread"]),
            ("all", [1.0, 1.2], [0.9], [3.0], 2, (1.0, 1), ["floor_spread", "in_cache_below", "load_average",
                                                            "others_busy"]),
        ]
        for what, floor, cache, loads, processors, others, keys in cases:
            with self.subTest(what):
                self.assertEqual([w[0] for w in benchlib.warnings(floor, cache, loads, processors, others)], keys)

    def test_the_most_likely_cause_is_what_was_measured(self):
        cases = [
            ("nothing warned of", [], True, None),
            ("busy others before the load", [("floor_moved", "", 0.1), ("load_average", "", 20.0),
                                             ("others_busy", "", 0.8)], True, "the other processors were busy 80 %"),
            ("the load", [("floor_moved", "", 0.1), ("load_average", "", 20.0)], True, "a load average of 20.00"),
            ("the floor alone", [("floor_moved", "", 0.1)], True, "not busy beyond their share"),
            ("the floor, the others not read", [("floor_spread", "", 0.1)], False, "was not measured"),
            ("below the floor in cache alone", [("in_cache_below", "", 0.98)], True, None),
        ]
        for what, found, others, text in cases:
            with self.subTest(what):
                cause = benchlib.likely_cause(found, others)
                if text is None:
                    self.assertIsNone(cause)
                else:
                    self.assertTrue(cause.startswith("most likely cause measured: "), cause)
                    self.assertIn(text, cause)

    def test_how_busy_the_other_processors_were(self):
        # /proc/stat's processor lines: user nice system idle iowait irq
        # softirq steal; the first line is the sum, and other lines follow.
        before = ("cpu  400 0 0 400 0 0 0 0 0 0\n"
                  "cpu0 100 0 0 100 0 0 0 0 0 0\ncpu1 100 0 0 100 0 0 0 0 0 0\n"
                  "cpu2 100 0 0 100 0 0 0 0 0 0\ncpu3 100 0 0 100 0 0 0 0 0 0\nintr 1 2 3\nctxt 9\n")
        after = ("cpu  0 0 0 0 0 0 0 0 0 0\n"
                 # the pinned one, all busy: not counted
                 "cpu0 200 0 0 100 0 0 0 0 0 0\n"
                 # niced work, system time and stolen time are busy; iowait is idle
                 "cpu1 100 60 20 110 0 0 0 10 0 0\n"
                 "cpu2 100 0 0 150 50 0 0 0 0 0\n"
                 # a processor gone offline since: nothing to compare
                 "intr 1 2 3\n")
        with tempfile.TemporaryDirectory() as d:
            paths = []
            for name, text in (("before", before), ("after", after)):
                paths.append(os.path.join(d, name))
                with open(paths[-1], "w") as f:
                    f.write(text)
            b, a = benchlib.cpu_times(paths[0]), benchlib.cpu_times(paths[1])
            self.assertEqual(sorted(b), [0, 1, 2, 3])
            busy, count = benchlib.others_busy(b, a, "0")
            self.assertEqual(count, 2)
            self.assertAlmostEqual(busy, 0.9 + 0.0)
            self.assertEqual(benchlib.cpu_times(os.path.join(d, "none")), {})
            self.assertIsNone(benchlib.others_busy({}, a, 0))


class Machine(unittest.TestCase):
    def test_the_processor_from_cpuinfo(self):
        amd = ("processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 26\nmodel\t\t: 2\n"
               "model name\t: AMD EPYC\nstepping\t: 1\ncpu MHz\t\t: 2596.000\nflags\t\t: fpu sse2 avx\n\n"
               "processor\t: 1\nvendor_id\t: Other\nmodel name\t: the second\n")
        intel = ("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
                 "model name\t: Intel(R) Xeon(R) Gold 6148 CPU @ 2.40GHz\nstepping\t: 4\n"
                 "cpu MHz\t\t: 3700.112\nflags\t\t: fpu sse2 avx2\n")
        cases = [
            # (what, cpuinfo bytes (None: no file), loadavg, expected fields)
            ("AMD, the first processor only", amd.encode(), "0.50 0.40 0.30 1/100 7\n",
             {"vendor": "AuthenticAMD", "family": "26", "model": "2", "stepping": "1", "model_name": "AMD EPYC",
              "mhz": 2596.0, "hypervisor": False, "load_average": [0.5, 0.4, 0.3]}),
            ("Intel: a colon and an at sign in the name", intel.encode(), "1 2 3\n",
             {"vendor": "GenuineIntel", "family": "6", "model": "85", "stepping": "4", "mhz": 3700.112,
              "model_name": "Intel(R) Xeon(R) Gold 6148 CPU @ 2.40GHz"}),
            ("no frequency, no model, no stepping", b"vendor_id\t: HygonGenuine\ncpu family\t: 24\n", "x",
             {"vendor": "HygonGenuine", "family": "24", "model": "?", "stepping": "?", "model_name": "unknown",
              "mhz": None, "hypervisor": False, "load_average": None}),
            ("a frequency of zero", b"vendor_id: V\ncpu MHz: 0.000\n", "", {"mhz": None}),
            ("a name that is not UTF-8", b"vendor_id: V\nmodel name: caf\xe9\n", "", {"model_name": "caf\ufffd"}),
            ("no cpuinfo at all", None, "",
             {"vendor": "unknown", "model_name": "unknown", "family": "?", "mhz": None, "hypervisor": False}),
        ]
        for what, cpuinfo, loadavg, expected in cases:
            with self.subTest(what):
                with tempfile.TemporaryDirectory() as d:
                    info, load = os.path.join(d, "cpuinfo"), os.path.join(d, "loadavg")
                    if cpuinfo is not None:
                        with open(info, "wb") as f:
                            f.write(cpuinfo)
                    with open(load, "w") as f:
                        f.write(loadavg)
                    m = benchlib.machine(info, load)
                self.assertEqual({k: m[k] for k in expected}, expected)
                # Whatever is missing, the one line naming the machine is made.
                self.assertIn("processors", benchlib.machine_text(m))
                benchlib.check_machine(m, "this machine")


class WrittenWhole(unittest.TestCase):
    def test_a_failed_write_leaves_the_old_file_and_no_other(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "out.json")
            with open(path, "w") as f:
                f.write(OLD)

            def half(f):
                f.write("{\"half\": ")
                raise OSError(28, "No space left on device")
            with self.assertRaises(benchlib.Failed) as e:
                benchlib.write_whole(path, half)
            self.assertIn("cannot write %s: No space left on device" % path, str(e.exception))
            self.assertEqual(os.listdir(d), ["out.json"])
            with open(path) as f:
                self.assertEqual(f.read(), OLD)
            benchlib.write_text(path, "new\n")
            with open(path) as f:
                self.assertEqual(f.read(), "new\n")
            self.assertEqual(os.listdir(d), ["out.json"])

    def test_the_page_keeps_the_other_section(self):
        with tempfile.TemporaryDirectory() as d:
            page = os.path.join(d, "latest.md")
            benchlib.publish_section(page, "compilers", "compilers one")
            benchlib.publish_section(page, "run", "run one")
            benchlib.publish_section(page, "compilers", "compilers two")
            with open(page) as f:
                text = f.read()
        self.assertIn("run one", text)
        self.assertIn("compilers two", text)
        self.assertNotIn("compilers one", text)
        self.assertLess(text.index("run one"), text.index("compilers two"))


def rounds_json(**change):
    with open(GOOD) as f:
        data = json.load(f)
    data["benchmarks"][0].update(change)
    return json.dumps(data)


def with_machine(text, **machine):
    """A results JSON with a machine description of its own."""
    data = json.loads(text)
    data["machine"] = dict({"vendor": "GenuineIntel", "model_name": "m", "family": "6", "model": "85",
                            "stepping": "4", "mhz": 2000.0, "processors": 4, "hypervisor": False,
                            "load_average": [0.5, 0.5, 0.5]}, **machine)
    return json.dumps(data)


def sweep_json(**change):
    rows = [{"name": "add_chain_floor", "run_name": "add_chain_floor", "run_type": "iteration", "per_element": 6e-10}]
    for family in ("sum2_kernel", "four_sums"):
        for size in (4096, 262144, 80000000):
            rows.append({"name": "%s/bytes:%d" % (family, size), "run_name": "%s/bytes:%d" % (family, size),
                         "run_type": "iteration", "per_element": 6.2e-10})
    rows = [dict(r) for r in rows for _ in range(2)]
    rows[0].update(change)
    return json.dumps({"context": {}, "benchmarks": rows})


class SummaryWarnings(unittest.TestCase):
    def summarise(self, text, *more):
        with tempfile.TemporaryDirectory() as d:
            source, out = os.path.join(d, "in.json"), os.path.join(d, "out.json")
            with open(source, "w") as f:
                f.write(text)
            p = subprocess.run([sys.executable, SUMMARY, source, "--json", out] + CONDITIONS + list(more),
                               capture_output=True, text=True, timeout=60)
            self.assertEqual(p.returncode, 0, p.stderr)
            with open(out) as f:
                return p.stdout, json.load(f)

    def test_the_figures_as_csv(self):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "figures.csv")
            self.summarise(rounds_json(), "--csv", out)
            with open(out) as f:
                import csv
                rows = list(csv.DictReader(f))
        _, doc = self.summarise(rounds_json())
        self.assertEqual([r["figure"] for r in rows], ["floor_ns", "kernel_memory_ratio", "kernel_cache_ratio",
                                                      "four_memory_ratio", "four_cache_ratio"])
        for r in rows:
            f = doc["paired"]["figures"][r["figure"]]
            self.assertEqual([float(r[k]) for k in ("median", "ci_low", "ci_high", "ci_coverage", "cv")],
                             [f[k] for k in ("median", "ci_low", "ci_high", "ci_coverage", "cv")])
            self.assertEqual(int(r["n"]), f["n"])

    def test_the_others_busy_during_the_run(self):
        # Kept from the file read: the machine it was measured on.
        out, doc = self.summarise(with_machine(rounds_json(), others_busy={"busy": 13.0, "processors": 14}))
        self.assertIn("the other processors busy 13.0 of 14 on average during the run", out)
        self.assertIn("warning: the other processors were busy 93 % of the run", out)
        self.assertEqual([w["key"] for w in doc["warnings"] if w["key"] == "others_busy"], ["others_busy"])
        out, _ = self.summarise(with_machine(rounds_json(), others_busy={"busy": 3.0, "processors": 14}))
        self.assertNotIn("others_busy", out)
        self.assertNotIn("were busy", out)

    def test_read_from_the_counters_since_the_start(self):
        # A reading of /proc/stat from the start of the run: every processor
        # but the pinned one (3) is compared with the one at the summary.
        with tempfile.TemporaryDirectory() as d:
            start = os.path.join(d, "stat")
            shutil.copy("/proc/stat", start)
            _, doc = self.summarise(rounds_json(), "--cpu-times", start)
        others = doc["machine"]["others_busy"]
        now = benchlib.cpu_times()
        self.assertEqual(others["processors"], len(now) - (3 in now))
        self.assertTrue(0 <= others["busy"] <= others["processors"])


class BadInputs(unittest.TestCase):
    """Each case: a script, its input, where its output goes, and what it must
    say. Every output already holds OLD, which must stay as it was."""

    def run_case(self, argv, status, message, out_dir, out_name, namespace=None):
        out = os.path.join(out_dir, out_name)
        if namespace:
            # Inside the namespace: the tmpfs over out_dir, the old output,
            # then a filler taking the rest (a full disk) or the file system
            # made read-only (unwritable even for root), the script, and
            # what was left.
            spoil = ('dd if=/dev/zero of="$1/.filler" bs=4096 2>/dev/null' if namespace == "full disk"
                     else 'mount -o remount,ro "$1" || exit 99')
            script = ('mount -t tmpfs -o size=64k none "$1" || exit 99; printf "%s" "$2" > "$1/$3"; '
                      + spoil + '; shift 3; "$@"; s=$?; '
                      'echo "@@status $s"; echo "@@files $(ls -A "$OUT_DIR" | grep -vx .filler | tr "\\n" " ")"; '
                      'echo "@@old $(cat "$OUT_DIR/$OUT_NAME")"')
            p = subprocess.run(["unshare", "-rm", "sh", "-c", script, "sh", out_dir, OLD, out_name] + argv,
                               capture_output=True, text=True, timeout=120,
                               env=dict(os.environ, OUT_DIR=out_dir, OUT_NAME=out_name))
            tail = {l.split(" ", 1)[0]: l.split(" ", 1)[1] if " " in l else "" for l in p.stdout.splitlines()
                    if l.startswith("@@")}
            self.assertEqual(tail.get("@@status"), str(status), p.stdout + p.stderr)
            self.assertEqual(tail.get("@@files", "").split(), [out_name])
            self.assertEqual(tail.get("@@old"), OLD.strip())
        else:
            p = subprocess.run(argv, capture_output=True, text=True, timeout=120)
            self.assertEqual(p.returncode, status, p.stdout + p.stderr)
            if os.path.isdir(out_dir):
                self.assertEqual(sorted(os.listdir(out_dir)), sorted([out_name, "in.json"]) if
                                 os.path.exists(os.path.join(out_dir, "in.json")) else [out_name])
                if os.path.isfile(out):
                    with open(out) as f:
                        self.assertEqual(f.read(), OLD)
        lines = p.stderr.rstrip("\n").splitlines()
        self.assertNotIn("Traceback", p.stderr)
        self.assertTrue(lines, "no message")
        self.assertRegex(lines[-1], message)

    def table(self, prog, cases, build_argv):
        for what, content, out_name, status, message, kind in cases:
            with self.subTest(what):
                # As root, an unwritable directory is a read-only mount.
                namespace = kind if kind == "full disk" or (kind == "unwritable" and os.geteuid() == 0) else None
                if namespace and not FULL_DISK:
                    self.skipTest("no mount namespace for a small tmpfs here (unshare -rm and mount refused)")
                with tempfile.TemporaryDirectory() as d:
                    out_dir = os.path.join(d, "out")
                    os.makedirs(out_dir)
                    source = os.path.join(d, "in.json")
                    if content is not None:
                        with open(source, "w") as f:
                            f.write(content)
                    else:
                        source = GOOD
                    if out_name:
                        with open(os.path.join(out_dir, out_name), "w") as f:
                            f.write(OLD)
                    target = {"missing dir": os.path.join(d, "none", "x" + os.path.splitext(out_name)[1]),
                              "directory": out_dir}.get(kind, os.path.join(out_dir, out_name))
                    if kind == "unwritable":
                        os.chmod(out_dir, 0o555)
                    try:
                        self.run_case(build_argv(source, target), status, message.replace("FILE", source),
                                      out_dir, out_name, namespace=namespace)
                    finally:
                        os.chmod(out_dir, 0o755)

    def test_summary(self):
        cases = [
            # (what, input (None: a good one), output name, status, last line, kind)
            ("corrupt", '{"benchmarks": [', "r.json", 2, r"^bench/summary: FILE: not valid JSON", ""),
            ("empty", "", "r.json", 2, r"^bench/summary: FILE: empty, not JSON$", ""),
            ("a list", "[1, 2]", "r.json", 2, r"FILE: not the benchmark's results: a JSON list, not an object$", ""),
            ("unrelated JSON", '{"name": "x"}', "r.json", 2, r"FILE: not the benchmark's results: no list", ""),
            ("NaN", rounds_json().replace("1.04,", "NaN,", 1), "r.json", 2, r"FILE: not valid JSON: NaN is not a number", ""),
            ("a zero floor", rounds_json(floor=0), "r.json", 2, r"FILE: round 1 of paired_round: floor is 0, not a finite", ""),
            ("a negative ratio", rounds_json(kernel_cache_ratio=-1.0), "r.json", 2, r"kernel_cache_ratio is -1\.0", ""),
            ("a text for a number", rounds_json(floor="fast"), "r.json", 2, r"floor is 'fast'", ""),
            ("a missing part", rounds_json(kernel_memory=None).replace('"kernel_memory": null,', ""), "r.json", 2,
             r"FILE: round 1 of paired_round has no kernel_memory$", ""),
            # The machine of a file read back: the figures are computed with it.
            ("a frequency that is text", with_machine(rounds_json(), mhz="fast"), "r.json", 2,
             r"FILE: machine\.mhz is 'fast', not a finite positive number$", ""),
            ("a count of processors that is text", with_machine(rounds_json(), processors="x"), "r.json", 2,
             r"FILE: machine\.processors is 'x', not a count$", ""),
            ("a load that is text", with_machine(rounds_json(), load_average=["high"]), "r.json", 2,
             r"FILE: machine\.load_average is 'high', not a finite non-negative number$", ""),
            ("a machine that is a list", rounds_json().replace('"context"', '"machine": [1], "context"', 1), "r.json",
             2, r"FILE: machine is a JSON list, not an object$", ""),
            ("the library's load that is text", json.dumps(dict(json.loads(rounds_json()), context={"load_avg": "x"})),
             "r.json", 2, r"FILE: context\.load_avg is 'x', not a list of load averages$", ""),
            ("output in a missing directory", None, "r.json", 2, r"^bench/summary: --json .*/none/x\.json: no directory",
             "missing dir"),
            ("output a directory", None, "r.json", 2, r"--json .*/out is a directory; name a file$", "directory"),
            ("unwritable output", None, "r.json", 2, r"the directory .* is not writable$", "unwritable"),
            ("full disk", None, "r.json", 1, r"^bench/summary: cannot write .*/r\.json: No space left on device$",
             "full disk"),
        ]

        self.table("summary", cases, lambda source, target: [sys.executable, SUMMARY, source, "--json", target]
                   + CONDITIONS)
        with self.subTest("no such input"):
            p = subprocess.run([sys.executable, SUMMARY, "/nonexistent/no-such.json"] + CONDITIONS,
                               capture_output=True, text=True, timeout=60)
            self.assertEqual(p.returncode, 2)
            self.assertEqual(p.stderr, "bench/summary: /nonexistent/no-such.json: cannot read: No such file or directory\n")
        with self.subTest("bad usage"):
            p = subprocess.run([sys.executable, SUMMARY, GOOD, "--printed-ms", "x"], capture_output=True, text=True,
                               timeout=60)
            self.assertEqual(p.returncode, 2)
            self.assertRegex(p.stderr.splitlines()[-1], r"^bench/summary: argument --printed-ms: invalid int value")

    @unittest.skipUnless(have_matplotlib(), "bench/plot needs Debian's python3-matplotlib, which is not installed")
    def test_plot(self):
        cases = [
            ("corrupt", '{"benchmarks": [', "p.svg", 2, r"^bench/plot: FILE: not valid JSON", ""),
            ("empty", "", "p.svg", 2, r"^bench/plot: FILE: empty, not JSON$", ""),
            ("a list", "[]", "p.svg", 2, r"FILE: not the benchmark's results: no list of benchmarks$", ""),
            ("NaN", sweep_json().replace("6e-10", "NaN", 1), "p.svg", 2, r"NaN is not a number", ""),
            ("a zero cost", sweep_json(per_element=0), "p.svg", 2,
             r"FILE: add_chain_floor: per_element is 0, not a finite positive number$", ""),
            ("a working set of no bytes", sweep_json(run_name="sum2_kernel/bytes:0"), "p.svg", 2,
             r"sum2_kernel/bytes:0: the working set is not a positive number of bytes$", ""),
            ("a family missing", json.dumps({"benchmarks": json.loads(sweep_json())["benchmarks"][:2]}), "p.svg", 2,
             r"FILE has no results for sum2_kernel, four_sums$", ""),
            ("a frequency that is text", with_machine(sweep_json(), mhz="fast"), "p.svg", 2,
             r"FILE: machine\.mhz is 'fast', not a finite positive number$", ""),
            ("no extension", sweep_json(), "noext", 2, r"--out .*/noext: no extension; use \.svg or \.png or \.pdf$", ""),
            ("an unknown extension", sweep_json(), "p.txt", 2, r"--out .*/p\.txt: unknown extension '\.txt'", ""),
            ("output a directory", sweep_json(), "p.svg", 2, r"--out .*/out is a directory; name a file$", "directory"),
            ("output in a missing directory", sweep_json(), "p.svg", 2, r"--out .*/none/x\.svg: no directory",
             "missing dir"),
            ("unwritable output", sweep_json(), "p.svg", 2, r"the directory .* is not writable$", "unwritable"),
            ("full disk", sweep_json(), "p.svg", 1, r"^bench/plot: cannot write .*/p\.svg: No space left on device$",
             "full disk"),
        ]
        self.table("plot", cases, lambda source, target: ["/usr/bin/python3", PLOT, "--from", source, "--out", target])
        with self.subTest("a processor it may not use"):
            with tempfile.TemporaryDirectory() as d:
                p = subprocess.run(["/usr/bin/python3", PLOT, "--cpu", "99999", "--out", os.path.join(d, "p.svg")],
                                   capture_output=True, text=True, timeout=60)
            self.assertEqual(p.returncode, 2)
            self.assertNotIn("Traceback", p.stderr)
            self.assertRegex(p.stderr.splitlines()[-1], r"^bench/run: cannot run on processor '99999'")

    def test_compilers(self):
        import compilers_test
        with tempfile.TemporaryDirectory() as tools:
            cxx, check, floor = compilers_test.stand_ins(tools)
            cases = [
                ("json in a missing directory", None, "c.json", 2, r"^bench/compilers: --json .*/none/x\.json: no "
                 "directory", "missing dir"),
                ("json a directory", None, "c.json", 2, r"--json .*/out is a directory; name a file$", "directory"),
                ("unwritable json", None, "c.json", 2, r"the directory .* is not writable$", "unwritable"),
                ("full disk", None, "c.json", 1, r"^bench/compilers: cannot write .*/c\.json: No space left on device$",
                 "full disk"),
            ]
            os.environ["RUN_LOG"] = os.path.join(tools, "runs.log")
            os.environ["BUILDS"] = "1"
            self.table("compilers", cases, lambda source, target: [
                sys.executable, COMPILERS, "--cxx", cxx, "--flags", "-DT=6", "--runs", "6", "--warmup", "0",
                "--check", check, "--floor-program", floor, "--clock-library", "", "--cpu", CPU, "--json", target])


COMPARE = os.path.join(BENCH, "compare")


def compilers_run(builds, runs=15, seed=0):
    """A bench/compilers JSON: builds maps "compiler flags" to the median
    pass/floor (a build with None is rejected), each round moved by a noise
    of up to 1 %."""
    import random
    rng = random.Random(seed)
    rows = []
    for name, ratio in builds.items():
        compiler, _, flags = name.partition(" ")
        row = {"compiler": compiler, "version": "1", "flags": flags, "build": "built"}
        if ratio is None:
            row.update(verdict="rejected", kinds=["SumInMemory"])
        else:
            rounds = [{"round": i, "pass_ns": 1, "floor_ns": 1, "ratio": ratio * (1 + 0.01 * (rng.random() - 0.5))}
                      for i in range(runs)]
            row.update(verdict="sound", kinds=[], rounds=rounds, **{"pass": benchlib.figure([r["ratio"] for r in rounds])})
        rows.append(row)
    return {"tool": "bench/compilers", "date": "D", "machine": {"model_name": "m", "family": "6", "model": "85"},
            "commit": "abc", "rows": rows}


def run_run(kernel=1.05, runs=15, seed=0):
    """A bench/run JSON: its paired rounds, the kernel from memory at kernel
    times the floor."""
    import random
    rng = random.Random(seed)
    rounds = [{"floor": 1e-9 * (1 + 0.01 * rng.random()), "kernel_memory_ratio": kernel * (1 + 0.01 * rng.random()),
               "kernel_cache_ratio": 1.0 + 0.001 * rng.random(), "four_memory_ratio": 0.6 + 0.001 * rng.random(),
               "four_cache_ratio": 0.34 + 0.001 * rng.random()} for _ in range(runs)]
    return {"context": {"run_date": "D", "commit": "abc"}, "benchmarks": [], "paired": {"rounds": rounds}}


class Compare(unittest.TestCase):
    """bench/compare: two runs, the ratio of each figure or build between
    them, and a status a regression gate can use."""

    def compare(self, a, b):
        with tempfile.TemporaryDirectory() as d:
            paths = []
            for name, doc in (("a.json", a), ("b.json", b)):
                path = os.path.join(d, name)
                with open(path, "w") as f:
                    f.write(doc if isinstance(doc, str) else json.dumps(doc))
                paths.append(path)
            return subprocess.run([sys.executable, COMPARE] + paths, capture_output=True, text=True, timeout=60)

    def verdicts(self, p):
        return {l.split("  ")[0]: l.split("  ")[-1].strip() for l in p.stdout.splitlines()[3:]
                if "  " in l and not l.startswith("(")}

    def test_runs_of_bench_compilers(self):
        same = {"g++ -O2": 1.05, "g++ -O3": 1.04, "clang++ -O2": 1.10, "clang++ -O0": None}
        cases = [
            # (what, second run, status, build, what it says)
            ("the same builds again", compilers_run(same, seed=1), 0, "g++ -O2", "no difference ("),
            ("one build 20 % slower", compilers_run(dict(same, **{"g++ -O3": 1.25}), seed=1), 1, "g++ -O3",
             "differs: 1.19"),
            ("one build 0.2 % slower: within the noise", compilers_run(dict(same, **{"g++ -O3": 1.042}), seed=1), 0,
             "g++ -O3", "no difference ("),
            # A sound build that an -O0 build replaced: rejected, no figure.
            ("a build now rejected", compilers_run(dict(same, **{"g++ -O2": None}), seed=1), 1, "g++ -O2",
             "a figure in A only; in B: rejected"),
            ("a build gone", compilers_run({k: v for k, v in same.items() if k != "clang++ -O2"}, seed=1), 1,
             "clang++ -O2", "in A only"),
            ("rejected in both", compilers_run(same, seed=1), 0, "clang++ -O0", "no figure in either: rejected"),
            # Six rounds reach 96.9 % each, not the square root of 98.3 %.
            ("too few rounds", compilers_run(same, runs=6, seed=1), 0, "g++ -O2",
             "not shown: 15 and 6 rounds are too few for 98.3 %"),
        ]
        for what, b, status, build, says in cases:
            with self.subTest(what):
                p = self.compare(compilers_run(same), b)
                self.assertEqual(p.returncode, status, p.stdout + p.stderr)
                self.assertTrue(self.verdicts(p)[build].startswith(says), p.stdout)
                self.assertEqual(p.stdout.splitlines()[-1].startswith("differs: "), status == 1)

    def test_runs_of_bench_run(self):
        p = self.compare(run_run(), run_run(seed=1))
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        self.assertEqual(set(self.verdicts(p)), {"floor, ns per addition", "kernel / floor from memory (80 MB)",
                                                 "kernel / floor in cache (256 KB)",
                                                 "four sums / floor from memory (80 MB)",
                                                 "four sums / floor in cache (256 KB)"})
        self.assertIn("B / A (99.0 % interval)", p.stdout)
        p = self.compare(run_run(), run_run(kernel=1.10, seed=1))
        self.assertEqual(p.returncode, 1, p.stdout + p.stderr)
        self.assertTrue(self.verdicts(p)["kernel / floor from memory (80 MB)"].startswith("differs: 1.04"), p.stdout)
        self.assertEqual(p.stdout.splitlines()[-1], "differs: kernel / floor from memory (80 MB)")

    def test_bad_inputs(self):
        good = compilers_run({"g++ -O2": 1.0})
        nan = json.dumps(good).replace('"ratio": 1.0', '"ratio": NaN', 1)
        negative = compilers_run({"g++ -O2": -1.0})
        cases = [
            ("not JSON", good, "{", r"b\.json: not valid JSON"),
            ("a run of each script", good, run_run(), r"is a run of bench/compilers and .* of bench/run"),
            ("of neither", good, {"benchmarks": []}, r"neither a run of bench/run .* nor of bench/compilers"),
            ("a negative ratio", good, negative, r"holds -1\.0\d*, not a finite positive number"),
            ("nothing in common", compilers_run({"g++ -O2": None}), compilers_run({"g++ -O2": None}),
             r"no figure in common"),
        ]
        if '"ratio": NaN' in nan:
            cases.append(("NaN", good, nan, r"NaN is not a number"))
        for what, a, b, message in cases:
            with self.subTest(what):
                p = self.compare(a, b)
                self.assertEqual(p.returncode, 2, p.stdout + p.stderr)
                self.assertNotIn("Traceback", p.stderr)
                self.assertRegex(p.stderr.splitlines()[-1], r"^bench/compare: .*" + message)
        for argv in ([], ["a.json"], ["a.json", "b.json", "c.json"], ["--bogus", "a.json"]):
            with self.subTest(argv=argv):
                p = subprocess.run([sys.executable, COMPARE] + argv, capture_output=True, text=True, timeout=60)
                self.assertEqual(p.returncode, 2)
                self.assertIn("usage: bench/compare", p.stderr)


class Versions(unittest.TestCase):
    def test_every_script_says_its_version(self):
        version = benchlib.source_version(ROOT)
        self.assertRegex(version, r"^\d+\.\d+")
        for script in ("run", "summary", "plot", "compilers", "compare"):
            with self.subTest(script):
                p = subprocess.run([os.path.join(BENCH, script), "--version"], capture_output=True, text=True,
                                   timeout=60)
                self.assertEqual((p.returncode, p.stdout), (0, "bench/%s (test_sum %s)\n" % (script, version)))


if __name__ == "__main__":
    unittest.main()
