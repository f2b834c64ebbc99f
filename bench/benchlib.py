"""What bench/summary, bench/plot and bench/compilers share: the median with
its confidence interval, the machine as /proc/cpuinfo names it, the warnings
of a disturbed run, output files written whole or not at all, and the one
line a script ends with when its input or its output is wrong."""

import math
import os
import subprocess
import sys
import tempfile

# Status 2: the usage or the input is wrong; status 1: a run or a write failed.
BAD_INPUT = 2
FAILED = 1


class Refused(Exception):
    """Bad usage or bad input: the message names the file and what is wrong."""
    status = BAD_INPUT


class Failed(Exception):
    """A run, a build or a write that failed."""
    status = FAILED


def main_guard(prog, main):
    """Runs main() so that whatever goes wrong ends in one line and a status,
    never a traceback."""
    try:
        status = main()
    except (Refused, Failed) as e:
        print("%s: %s" % (prog, e), file=sys.stderr)
        status = e.status
    except KeyboardInterrupt:
        status = 130
    except BrokenPipeError:
        # The reader has gone: nothing more can be said on that pipe, and
        # the interpreter's last flush must not say it either.
        try:
            os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        except OSError:
            pass
        status = FAILED
    except OSError as e:
        print("%s: %s%s" % (prog, e.strerror or e, ": %s" % e.filename if e.filename else ""), file=sys.stderr)
        status = FAILED
    except Exception as e:  # a fault of the script itself, said in one line
        print("%s: internal error: %s: %s" % (prog, type(e).__name__, e), file=sys.stderr)
        status = FAILED
    sys.exit(status or 0)


# ---- numbers ----------------------------------------------------------------

def finite_positive(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value) and value > 0


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def median_interval(values, confidence=0.95):
    """(low, high, coverage) of the median from the order statistics: the
    widest pair x(k), x(n+1-k) whose chance of holding the true median, from
    the binomial distribution with p = 1/2, is at least `confidence`. Below
    six values no pair reaches 95 %: then min and max, with the coverage they
    have (93.8 % for five)."""
    v = sorted(values)
    n = len(v)
    if n == 0:
        raise ValueError("no values")
    if n == 1:
        return v[0], v[0], 0.0
    # P(X < k) for X ~ Binomial(n, 1/2); the interval [x(k), x(n+1-k)] misses
    # the median with probability 2 P(X < k).
    below, k, best = 0.0, 1, 1
    while k <= n // 2:
        below += math.comb(n, k - 1) / 2 ** n
        if 1 - 2 * below >= confidence:
            best = k
            k += 1
        else:
            break
    coverage = 1 - 2 * sum(math.comb(n, j) for j in range(best)) / 2 ** n
    return v[best - 1], v[n - best], coverage


def figure(values, confidence=0.95):
    """A figure as the summaries give it: median, interval, min and max."""
    lo, hi, coverage = median_interval(values, confidence)
    return {"median": median(values), "ci_low": lo, "ci_high": hi, "ci_coverage": round(coverage, 6),
            "min": min(values), "max": max(values), "n": len(values), "cv": cv(values)}


def cv(values):
    """The coefficient of variation: the sample standard deviation over the
    mean (0 for fewer than two values)."""
    import statistics
    v = list(values)
    if len(v) < 2:
        return 0.0
    mean = statistics.fmean(v)
    return statistics.stdev(v) / mean if mean else 0.0


def coverage_text(c):
    """The exact coverage of an interval, as every script names it: 96.5 %,
    99.93 %."""
    return "%.1f %%" % (c * 100) if c < 0.999 else "%.2f %%" % (c * 100)


# ---- the machine --------------------------------------------------------------

def machine(cpuinfo="/proc/cpuinfo", loadavg="/proc/loadavg"):
    """The processor as /proc/cpuinfo names it, its frequency and whether it
    runs under a hypervisor, the number of processors and the load average."""
    fields = {}
    try:
        # Bytes that are not UTF-8 in a model name must not stop a run.
        with open(cpuinfo, encoding="utf-8", errors="replace") as f:
            for line in f:
                if not line.strip():
                    break  # the first processor is enough
                key, _, value = line.partition(":")
                fields.setdefault(key.strip(), value.strip())
    except OSError:
        pass
    m = {
        "vendor": fields.get("vendor_id", "unknown"),
        "model_name": fields.get("model name", "unknown"),
        "family": fields.get("cpu family", "?"),
        "model": fields.get("model", "?"),
        "stepping": fields.get("stepping", "?"),
        "processors": os.cpu_count() or 0,
        "hypervisor": "hypervisor" in fields.get("flags", "").split(),
    }
    try:
        m["mhz"] = float(fields["cpu MHz"])
    except (KeyError, ValueError):
        m["mhz"] = None
    if m["mhz"] is not None and not finite_positive(m["mhz"]):
        m["mhz"] = None
    m["hypervisor_vendor"] = hypervisor_vendor() if m["hypervisor"] else None
    m["load_average"] = load_average(loadavg)
    return m


def check_machine(m, path):
    """Refuses a machine description read from a file whose values are not
    of the kinds machine() gives: the summary and the picture compute with
    them."""
    def number(key, value, zero=False):
        if not (finite_positive(value) or (zero and value == 0 and not isinstance(value, bool))):
            raise Refused("%s: machine.%s is %r, not a finite %s number" % (
                path, key, value, "non-negative" if zero else "positive"))
    if not isinstance(m, dict):
        raise Refused("%s: machine is a JSON %s, not an object" % (path, type(m).__name__))
    for key in ("vendor", "model_name", "family", "model", "stepping", "hypervisor_vendor"):
        if key in m and m[key] is not None and not isinstance(m[key], (str, int)):
            raise Refused("%s: machine.%s is %r, not a name or a number" % (path, key, m[key]))
    if m.get("mhz") is not None:
        number("mhz", m["mhz"])
    if "processors" in m and not (isinstance(m["processors"], int) and not isinstance(m["processors"], bool)
                                  and m["processors"] >= 0):
        raise Refused("%s: machine.processors is %r, not a count" % (path, m["processors"]))
    if "hypervisor" in m and not isinstance(m["hypervisor"], bool):
        raise Refused("%s: machine.hypervisor is %r, not true or false" % (path, m["hypervisor"]))
    for key in ("load_average", "load_average_start", "load_average_end"):
        loads = m.get(key)
        if loads is None:
            continue
        if not isinstance(loads, list):
            raise Refused("%s: machine.%s is %r, not a list of numbers" % (path, key, loads))
        for load in loads:
            number(key, load, zero=True)
    others = m.get("others_busy")
    if others is not None:
        if not isinstance(others, dict):
            raise Refused("%s: machine.others_busy is %r, not an object" % (path, others))
        for key in ("busy", "processors"):
            number("others_busy." + key, others.get(key), zero=True)


def hypervisor_vendor():
    """/proc/cpuinfo says only that there is one; lscpu reads its name."""
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True, timeout=10).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    for line in out.splitlines():
        if line.startswith("Hypervisor vendor:"):
            return line.split(":", 1)[1].strip()
    return None


def load_average(path="/proc/loadavg"):
    try:
        with open(path) as f:
            return [float(x) for x in f.read().split()[:3]]
    except (OSError, ValueError):
        return None


def machine_text(m):
    """One line: "AMD EPYC (AuthenticAMD family 26, model 2, stepping 1),
    2596 MHz as reported, 15 processors, under KVM"."""
    text = "%s (%s family %s, model %s, stepping %s)" % (
        m.get("model_name"), m.get("vendor"), m.get("family"), m.get("model"), m.get("stepping"))
    if m.get("mhz"):
        text += ", %.0f MHz as reported" % m["mhz"]
    text += ", %s processors" % m.get("processors", "?")
    if m.get("hypervisor"):
        text += ", under a hypervisor" + (" (%s)" % m["hypervisor_vendor"] if m.get("hypervisor_vendor") else "")
    return text


def add_cycles(floor_ns, m):
    """The add latency in cycles that the floor implies at the reported
    frequency, or None where the frequency is not known."""
    mhz = m.get("mhz") if m else None
    if not mhz or not floor_ns:
        return None
    return floor_ns * mhz / 1000.0


def cycles_text(floor_ns, m):
    c = add_cycles(floor_ns, m)
    if c is None:
        return "add latency: the frequency is not known, so no cycles"
    text = "add latency the floor implies: %.2f cycles at the reported %.0f MHz" % (c, m["mhz"])
    if m.get("hypervisor"):
        text += " (under a hypervisor the reported frequency may be the nominal one, not the running one)"
    return text


# ---- a disturbed run ----------------------------------------------------------

FLOOR_SPREAD = 0.05   # the floor's quartiles apart, over its median, above which its speed changed
IN_CACHE_LOW = 0.99   # in-cache rounds below this: the floor was slowed, not the kernel sped up
OTHERS_BUSY = 0.5     # the share of the other processors busy during the run above which it was shared


def quartiles(values):
    """The lower and upper quartiles, interpolated between order statistics."""
    import statistics
    v = sorted(values)
    if len(v) < 2:
        return v[0], v[0]
    q = statistics.quantiles(v, n=4, method="inclusive")
    return q[0], q[2]


def cpu_times(path="/proc/stat"):
    """{processor: (busy, total)} in clock ticks, from /proc/stat, or {} where
    it cannot be read. Stolen time counts as busy: under a hypervisor it is
    another guest on the same core."""
    times = {}
    try:
        with open(path) as f:
            for line in f:
                fields = line.split()
                if not fields or not fields[0].startswith("cpu") or not fields[0][3:].isdigit():
                    continue
                ticks = [int(x) for x in fields[1:9]] + [0] * (8 - len(fields[1:9]))
                user, nice, system, idle, iowait, irq, softirq, steal = ticks
                busy = user + nice + system + irq + softirq + steal
                times[int(fields[0][3:])] = (busy, busy + idle + iowait)
    except (OSError, ValueError):
        return {}
    return times


def others_busy(before, after, pinned):
    """(busy, count): how many of the processors other than the pinned one
    were busy on average between two cpu_times() readings, and how many
    there are; None where the readings do not allow it."""
    try:
        pinned = int(pinned)
    except (TypeError, ValueError):
        pinned = None
    busy, count = 0.0, 0
    for cpu, (b1, t1) in after.items():
        if cpu == pinned or cpu not in before:
            continue
        b0, t0 = before[cpu]
        if t1 <= t0:
            continue
        busy += min(1.0, max(0.0, (b1 - b0) / (t1 - t0)))
        count += 1
    return (busy, count) if count else None


def floor_moved(floor):
    """(first, last, apart): the median floor of the first and of the last
    quarter of the rounds, in the order run, and whether the two quarters'
    intervals of their medians are apart (neither holds the other's
    median's range); None for fewer than 8 rounds."""
    n = len(floor)
    if n < 8:
        return None
    q = n // 4
    a, b = median_interval(floor[:q]), median_interval(floor[-q:])
    return median(floor[:q]), median(floor[-q:]), a[1] < b[0] or b[1] < a[0]


def warnings(floor, cache_ratios, loads, processors, others=None, ordered_floor=None):
    """The warnings of a disturbed run, as (key, text, value). floor: the floor of
    every round; cache_ratios: the kernel/floor in cache of every round;
    loads: the 1-minute load averages seen; processors: how many there are;
    others: others_busy() over the run, or None.

    The floor and the in-cache ratio are judged by their quartiles, not by
    their extremes: the range of n rounds widens as n grows, so that a rule
    on the min or the max fires on a steady machine once the run is long
    enough, and one slowed round moves neither the medians nor their
    intervals. What is warned of is a change that held for a quarter of the
    rounds or more.

    ordered_floor: the floors in the order they were measured (default
    floor); a run whose floor moved between its first and last quarter of
    rounds beyond the interval of either quarter's median was measured on
    a machine that changed under it."""
    found = []
    moved = floor_moved(ordered_floor if ordered_floor is not None else floor)
    if moved and moved[2]:
        first, last, _ = moved
        found.append(("floor_moved", "the floor moved from %.4g in the first quarter of the rounds to %.4g in the "
                      "last (%+.1f %%), beyond the interval of either: the machine changed during the run"
                      % (first, last, 100 * (last - first) / first), (last - first) / first))
    if floor:
        low, high = quartiles(floor)
        spread = (high - low) / median(floor)
        if spread > FLOOR_SPREAD:
            found.append(("floor_spread", "the middle half of the rounds' floors spread %.1f %% (above %.0f %%): the "
                          "processor's speed changed during the run" % (spread * 100, FLOOR_SPREAD * 100), spread))
    if cache_ratios:
        low = quartiles(cache_ratios)[0]
        if low < IN_CACHE_LOW:
            found.append(("in_cache_below", "a quarter of the rounds or more put the kernel in cache below %.2f of "
                          "the floor (lower quartile %.3f, lowest %.3f): no strictly ordered pass beats the floor, "
                          "so those rounds' floors were slowed" % (IN_CACHE_LOW, low, min(cache_ratios)), low))
    # This run keeps one processor busy; more runnable work than the others
    # can hold means it shared its own.
    busy = [l for l in loads if l is not None]
    if busy and processors and max(busy) > processors - 1:
        found.append(("load_average", "the load average reached %.2f on %d processors (above %d, the share of the "
                      "others): the pinned processor was likely shared" % (max(busy), processors, processors - 1), max(busy)))
    # The load average trails the run by a minute; what the other processors
    # did while it ran is read from their own counters. Busy neighbours share
    # the caches, the memory bus and the power budget with the pinned one.
    if others and others[1] and others[0] / others[1] > OTHERS_BUSY:
        found.append(("others_busy", "the other processors were busy %.0f %% of the run (%.1f of %d on average; above "
                      "%.0f %%): the caches, memory and clock it measured were shared"
                      % (100 * others[0] / others[1], others[0], others[1], OTHERS_BUSY * 100), others[0] / others[1]))
    return found


def likely_cause(found, others_measured=True):
    """The most likely cause of a disturbed run among what it measured, as
    one line, or None where nothing was warned of. found: warnings();
    others_measured: whether the other processors' busy time was read."""
    keys = {k: v for k, _, v in found}
    if not keys:
        return None
    if "others_busy" in keys:
        cause = "the other processors were busy %.0f %% of the run: contention for the shared caches, memory and " \
                "power budget" % (100 * keys["others_busy"])
    elif "load_average" in keys:
        cause = "a load average of %.2f: the pinned processor was likely shared" % keys["load_average"]
    elif "floor_moved" in keys or "floor_spread" in keys:
        cause = "the processor's own speed changed (its clock, or a neighbour on the same core), " + (
            "with the other processors not busy beyond their share" if others_measured else
            "with the load average within its share (the other processors' busy time was not measured)")
    else:
        return None
    return "most likely cause measured: " + cause


# ---- files ----------------------------------------------------------------------

def check_output(path, what, extensions=None):
    """Refuses, before anything is built or run, an output that cannot be
    written: a directory, a missing or unwritable directory, or an extension
    the script cannot write."""
    if os.path.isdir(path):
        raise Refused("%s %s is a directory; name a file" % (what, path))
    if extensions is not None:
        ext = os.path.splitext(path)[1].lower()
        if ext not in extensions:
            raise Refused("%s %s: %s; use %s" % (what, path, "unknown extension '%s'" % ext if ext else "no extension",
                                                 " or ".join(extensions)))
    parent = os.path.dirname(os.path.abspath(path))
    if not os.path.isdir(parent):
        raise Refused("%s %s: no directory %s" % (what, path, parent))
    if not os.access(parent, os.W_OK | os.X_OK):
        raise Refused("%s %s: the directory %s is not writable" % (what, path, parent))
    if os.path.exists(path) and not os.access(path, os.W_OK):
        raise Refused("%s %s is not writable" % (what, path))


def write_whole(path, write, binary=False):
    """Writes through write(file) into a temporary file beside path, renamed
    over path only once complete: a full disk or a failure leaves the old
    file as it was and no partial one."""
    parent = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", suffix=os.path.splitext(path)[1],
                               dir=parent)
    try:
        with os.fdopen(fd, "wb" if binary else "w") as f:
            write(f)
            f.flush()
            os.fsync(f.fileno())
        if os.path.exists(path):
            os.chmod(tmp, os.stat(path).st_mode & 0o7777)
        else:
            umask = os.umask(0)
            os.umask(umask)
            os.chmod(tmp, 0o666 & ~umask)
        os.replace(tmp, path)
    except OSError as e:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise Failed("cannot write %s: %s" % (path, e.strerror or e))
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def write_text(path, text):
    write_whole(path, lambda f: f.write(text))


def read_json(path):
    """The parsed JSON of path, or Refused naming the file and the fault."""
    import json
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise Refused("%s: cannot read: %s" % (path, e.strerror or e))
    except UnicodeDecodeError:
        raise Refused("%s: not text (not UTF-8)" % path)
    if not text.strip():
        raise Refused("%s: empty, not JSON" % path)

    def constant(name):
        raise ValueError("%s is not a number" % name)
    try:
        return json.loads(text, parse_constant=constant)
    except ValueError as e:
        raise Refused("%s: not valid JSON: %s" % (path, e))


def source_version(root):
    """The project's version as the top CMakeLists.txt declares it, or None."""
    import re
    try:
        with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
            m = re.search(r"^project\(\s*\S+\s+VERSION\s+([0-9.]+)", f.read(), flags=re.M)
    except OSError:
        return None
    return m.group(1) if m else None


def project_version(root, build="build"):
    """The project's version as the build configured it (CMakeCache.txt's
    CMAKE_PROJECT_VERSION), or None."""
    try:
        with open(os.path.join(root, build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_PROJECT_VERSION:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return None


# ---- the results page -------------------------------------------------------------

PAGE_HEAD = """# Benchmark results

<!-- Written by bench/run --publish and bench/compilers --publish, each its
own section: change the scripts, not this page. -->

Measured by the project's benchmark scripts on the machine named in each
section: every figure here belongs to that machine and to nothing else. A
ratio to the floor carries over between machines better than a time, but
only a run on your machine says what holds there. How to read the figures:
[Comparing builds and running the benchmark](../../README.md#comparing-builds-and-running-the-benchmark).
"""


def publish_section(page, key, text):
    """Replaces (or adds) the section `key` of the results page, keeping the
    other one as the last publish wrote it."""
    begin, end = "<!-- %s: begin -->" % key, "<!-- %s: end -->" % key
    sections = {}
    try:
        with open(page, encoding="utf-8") as f:
            old = f.read()
    except FileNotFoundError:
        old = ""
    except (OSError, UnicodeDecodeError) as e:
        raise Failed("cannot read %s: %s" % (page, getattr(e, "strerror", None) or e))
    for k in ("run", "compilers"):
        b, e = "<!-- %s: begin -->" % k, "<!-- %s: end -->" % k
        if b in old and e in old:
            sections[k] = old[old.index(b):old.index(e) + len(e)]
    sections[key] = begin + "\n" + text.rstrip("\n") + "\n" + end
    body = PAGE_HEAD + "".join("\n" + sections[k] + "\n" for k in ("run", "compilers") if k in sections)
    write_text(page, body)
