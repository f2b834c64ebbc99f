#!/usr/bin/env python3
"""No path or argument passes through a shell: every child of the check, the
tests and the benchmark scripts is started with an argument vector. A shell
may still run a script written out in full (`sh -c 'literal text'`, with what
varies passed as its own arguments), never text put together from paths or
arguments, where a quote or a blank in a path would become shell syntax."""

import os
import re
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PARTS = ("check", "tests", "bench")

CPP = re.compile(r"\.(c|cc|cpp|h|hpp)$")
# A C or C++ call that hands its text to /bin/sh.
CPP_SHELL = re.compile(r"(?<![\w.>])(?:std::)?(popen|system)\s*\(|\bexecl p?\s*\(\s*\"(/bin/)?(ba)?sh\"".replace(" ", ""))
# Python's routes to a shell.
PY_SHELL = re.compile(r"shell\s*=\s*True|\bos\.(system|popen)\s*\(|\bsubprocess\.(getoutput|getstatusoutput)\s*\(|"
                      r"\bcommands\.")
# A shell's -c text built from pieces: an f-string, a concatenation, a format
# or, in C++, a std::string put together or its c_str().
ASSEMBLED = re.compile(r"""["']-c["']\s*,\s*(f["']|[^,\]\}\)]*(\+|%|\.format\(|\.c_str\(\)|std::string\())""")
# Shell scripts: eval, and sh -c or bash -c given an expansion.
SCRIPT_SHELL = re.compile(r"^\s*eval\b|\b(ba)?sh\s+-c\s+\"?\$")


def sources():
    for part in PARTS:
        for top, dirs, files in os.walk(os.path.join(ROOT, part)):
            dirs[:] = [d for d in dirs if d not in ("__pycache__",)]
            for name in files:
                path = os.path.join(top, name)
                if os.path.abspath(path) == os.path.abspath(__file__):
                    continue  # its own cases show the faults on purpose
                with open(path, "rb") as f:
                    head = f.read(200)
                if b"\0" in head:
                    continue
                if CPP.search(name):
                    kind = "cpp"
                elif name.endswith(".py") or head.startswith(b"#!/usr/bin/env python3"):
                    kind = "py"
                elif head.startswith(b"#!") and b"sh" in head.split(b"\n", 1)[0]:
                    kind = "sh"
                else:
                    continue
                yield kind, os.path.relpath(path, ROOT)


def findings(kind, text):
    """(line number, line) for each place that hands a shell assembled text."""
    found = []
    for n, line in enumerate(text.splitlines(), 1):
        code = line.split("//", 1)[0] if kind == "cpp" else line.split("#", 1)[0] if kind != "py" else line
        if kind == "py" and code.lstrip().startswith("#"):
            continue
        if (kind == "cpp" and (CPP_SHELL.search(code) or ASSEMBLED.search(code))) or \
           (kind == "py" and (PY_SHELL.search(code) or ASSEMBLED.search(code))) or \
           (kind == "sh" and SCRIPT_SHELL.search(code)):
            found.append((n, line.strip()))
    return found


class Detector(unittest.TestCase):
    """The patterns find what they are for and leave alone what is safe."""

    CASES = [
        ("cpp", 'std::FILE *p = popen(cmd.c_str(), "r");', True),
        ("cpp", 'int s = system(("objdump " + path).c_str());', True),
        ("cpp", 'std::system("true");', True),
        ("cpp", 'execl("/bin/sh", "sh", "-c", text, nullptr);', True),
        ("cpp", 'Command c = command({"/bin/sh", "-c", std::string("cat ") + path});', True),
        ("cpp", 'Command c = command({"/bin/sh", "-c", line.c_str()});', True),
        ("cpp", 'Command c = command({"/bin/sh", "-c", script});', False),
        ("cpp", 'c.argv = {OBJDUMP, "-d", "-w", path};', False),
        ("cpp", 'file_system(x); my.system(y); // popen( in a comment', False),
        ("py", 'subprocess.run(cmd, shell=True)', True),
        ("py", 'os.system("ls " + d)', True),
        ("py", 'subprocess.run(["sh", "-c", f"cat {path}"])', True),
        ("py", 'subprocess.run(["sh", "-c", "cat " + path])', True),
        ("py", 'subprocess.run(["sh", "-c", "cat %s" % path])', True),
        ("py", '''subprocess.run(["sh", "-c", 'mount none "$1"', "sh", d])''', False),
        ("py", 'subprocess.run(["unshare", "-rm", "sh", "-c", script, "sh", out_dir])', False),
        ("sh", 'eval "$cmd"', True),
        ("sh", 'bash -c "$line"', True),
        ("sh", 'sh -c "$1"', True),
        ("sh", 'clang++-19 -O1 "$here/judge_fuzz.cpp" -o "$work/judge_fuzz"', False),
    ]

    def test_cases(self):
        for kind, line, bad in self.CASES:
            with self.subTest(line=line):
                self.assertEqual(bool(findings(kind, line)), bad)


class NoShell(unittest.TestCase):
    def test_no_child_gets_assembled_shell_text(self):
        seen = {"cpp": 0, "py": 0, "sh": 0}
        bad = []
        for kind, rel in sources():
            seen[kind] += 1
            with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
                bad += ["%s:%d: %s" % (rel, n, line) for n, line in findings(kind, f.read())]
        # The walk must have found the sources it is meant to read.
        self.assertTrue(all(seen.values()), seen)
        self.assertEqual(bad, [], "a shell is handed text put together from paths or arguments; "
                                  "start the child with an argument vector (run_command in check/run/child.h, "
                                  "subprocess.run with a list)")


if __name__ == "__main__":
    unittest.main(verbosity=2)
