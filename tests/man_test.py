#!/usr/bin/env python3
"""Tests of the manual pages: test_sum_check(1)'s synopsis, options and exit
statuses are the tool's --help, and README's usage block is its synopsis;
test_sum(1)'s diagnostics are the program's own messages; each page renders
without a warning.

Run as `man_test.py Help|Program|Render`, with TEST_SUM_CHECK (the built
tool) and TEST_SUM_MAN (the directory of the configured pages) in the
environment."""

import os
import re
import shutil
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def page(name):
    with open(os.path.join(os.environ["TEST_SUM_MAN"], name), encoding="utf-8") as f:
        return f.read()


def plain(troff):
    """A line of the page's source as it reads: fonts dropped, escapes made
    the characters they print."""
    text = re.sub(r"\\f[BIRP]", "", troff)
    return text.replace("\\-", "-").replace("\\(em", "--").replace("\\e", "\\")


def sections(source):
    """{section name: [its source lines]}, comments left out."""
    found, current = {}, None
    for line in source.splitlines():
        if line.startswith('.\\"'):
            continue
        m = re.match(r'^\.SH\s+"?(.*?)"?\s*$', line)
        if m:
            current = found.setdefault(m.group(1), [])
        elif current is not None:
            current.append(line)
    return found


def tagged(lines):
    """[(tag, description)] of a section's .TP paragraphs, each as it reads,
    blanks collapsed."""
    items, k = [], 0
    while k < len(lines):
        if lines[k].strip() == ".TP" and k + 1 < len(lines):
            tag, body, k = plain(lines[k + 1]), [], k + 2
            while k < len(lines) and not lines[k].startswith("."):
                body.append(plain(lines[k]))
                k += 1
            items.append((tag, " ".join(" ".join(body).split())))
        else:
            k += 1
    return items


def synopsis(lines):
    return [plain(l) for l in lines if not l.startswith(".")]


def help_text():
    run = subprocess.run([os.environ["TEST_SUM_CHECK"], "--help"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, universal_newlines=True, timeout=30)
    assert run.returncode == 0, run.stderr
    return run.stdout


def help_parts(text):
    """(synopsis lines, [(option, description)], {status: what it means})
    of the tool's --help."""
    usage, options, statuses = [], [], {}
    for line in text.splitlines():
        m = re.match(r"^(usage:| {6}) (test_sum_check\b.*)$", line)
        if m:
            usage.append(m.group(2))
            continue
        m = re.match(r"^  (\S.*?)  +(\S.*)$", line)
        if m:
            options.append([m.group(1), m.group(2)])
            continue
        m = re.match(r"^ {10,}(\S.*)$", line)
        if m and options:
            options[-1][1] += " " + m.group(1)
            continue
        m = re.match(r"^Exit status: (.*)\.$", line)
        if m:
            for status in m.group(1).split(", "):
                n, meaning = status.split(" ", 1)
                statuses[n] = meaning.split(" (")[0]
    return usage, [(o, " ".join(d.replace("`", "").split())) for o, d in options], statuses


class Help(unittest.TestCase):
    """test_sum_check(1) says what --help says."""

    def setUp(self):
        self.usage, self.options, self.statuses = help_parts(help_text())
        self.man = sections(page("test_sum_check.1"))
        self.assertGreater(len(self.usage), 1)
        self.assertGreater(len(self.options), 5)

    def test_synopsis(self):
        self.assertEqual(synopsis(self.man["SYNOPSIS"]), self.usage)

    def test_options(self):
        self.assertEqual(tagged(self.man["OPTIONS"]), self.options)

    def test_exit_statuses(self):
        man = {tag: text.split(":")[0].split(",")[0] for tag, text in tagged(self.man["EXIT STATUS"])}
        self.assertEqual(man, self.statuses)

    def test_readme_usage_is_the_synopsis(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            blocks = re.findall(r"^```\n(.*?)^```", f.read(), flags=re.M | re.S)
        usage = [b for b in blocks if b.startswith("test_sum_check [")]
        self.assertEqual(len(usage), 1, "README has no usage block of test_sum_check")
        lines = [re.sub(r"\s+#.*$", "", l).rstrip() for l in usage[0].splitlines()]
        self.assertEqual(lines, self.usage)


class Program(unittest.TestCase):
    """test_sum(1) lists every message the program can print, and no other."""

    def test_diagnostics_are_the_programs_messages(self):
        with open(os.path.join(ROOT, "test_sum.cpp"), encoding="utf-8") as f:
            source = f.read()
        messages = []
        for m in re.finditer(r'(fputs|perror)\("(test_sum: [^"\\]*)(\\n)?"', source):
            messages.append(m.group(2) + (": reason" if m.group(1) == "perror" else ""))
        self.assertGreater(len(messages), 2, "no messages found in test_sum.cpp")
        man = [tag for tag, _ in tagged(sections(page("test_sum.1"))["DIAGNOSTICS"])]
        self.assertEqual(sorted(man), sorted(messages))


class Render(unittest.TestCase):
    """Each page is well-formed troff: groff renders it without a warning."""

    def test_pages_render(self):
        groff = shutil.which("groff")
        if not groff:
            self.skipTest("groff is not installed, so the pages cannot be rendered here")
        for name in ("test_sum.1", "test_sum_check.1"):
            with self.subTest(name):
                path = os.path.join(os.environ["TEST_SUM_MAN"], name)
                run = subprocess.run([groff, "-man", "-Tutf8", "-ww", "-z", path], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, universal_newlines=True, timeout=30)
                self.assertEqual((run.returncode, run.stderr), (0, ""))
                self.assertNotIn("@", page(name), "a placeholder left unconfigured")


if __name__ == "__main__":
    unittest.main(verbosity=2)
