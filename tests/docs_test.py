#!/usr/bin/env python3
"""Tests of the documentation: every relative link of the installed
documentation resolves there, to a file and to a heading, its examples run
only what is installed, and docs/ci.md's table is what .ci/run runs.

Run as `docs_test.py Links` or `docs_test.py CiTable`, with TEST_SUM_BUILD
(the build directory, for the install), TEST_SUM_CONFIG and TEST_SUM_CMAKE
(the cmake that configured it) in the environment; `docs_test.py Checker`
tests the link checker itself, `docs_test.py Commands` the command checker."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Pages that the benchmark's publish step writes; a checkout may have none yet.
RESULTS = os.path.join("bench", "results")


def slug(heading):
    """The anchor a Markdown renderer gives a heading, as GitHub makes it:
    lower case, punctuation dropped, blanks turned into hyphens."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def without_blocks(text):
    """The text with fenced blocks blanked out, line breaks kept."""
    return re.sub(r"^ *(```|~~~).*?^ *\1[^\n]*$", lambda m: "\n" * m.group(0).count("\n"),
                  text, flags=re.M | re.S)


def without_code(text):
    """The text with fenced blocks and inline code blanked out, so that a
    link-like piece of an example is not taken for a link."""
    return re.sub(r"`[^`\n]*`", "", without_blocks(text))


def anchors(path):
    with open(path, encoding="utf-8") as f:
        text = without_blocks(f.read())
    seen = {}
    result = set()
    for m in re.finditer(r"^#{1,6}\s+(.*?)\s*#*\s*$", text, flags=re.M):
        base = slug(m.group(1).replace("`", ""))
        n = seen.get(base, 0)
        seen[base] = n + 1
        result.add(base if n == 0 else "%s-%d" % (base, n))
    return result


def links(path):
    """(line, target) of every inline or reference link and image."""
    with open(path, encoding="utf-8") as f:
        text = without_code(f.read())
    found = []
    for m in re.finditer(r"\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)", text):
        found.append((text.count("\n", 0, m.start()) + 1, m.group(1)))
    for m in re.finditer(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)", text, flags=re.M):
        found.append((text.count("\n", 0, m.start()) + 1, m.group(1)))
    return found


def pages(tree):
    """The Markdown files under `tree`, each folder's in name order."""
    for dirpath, _, files in os.walk(tree):
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(dirpath, name)


def broken_links(tree):
    """(file, line, target, why, where it leads) for each relative link in
    the Markdown files under `tree` that does not resolve inside it."""
    problems = []
    for page in pages(tree):
        dirpath = os.path.dirname(page)
        for line, target in links(page):
            if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", target):
                continue  # a URL: not this tree's business
            file_part, _, anchor = target.partition("#")
            dest = os.path.normpath(os.path.join(dirpath, file_part)) if file_part else page
            rel, leads = os.path.relpath(page, tree), os.path.relpath(dest, tree)
            if not os.path.realpath(dest).startswith(os.path.realpath(tree) + os.sep):
                problems.append((rel, line, target, "points outside the documentation", leads))
            elif not os.path.exists(dest):
                problems.append((rel, line, target, "no such file", leads))
            elif anchor and (not dest.endswith(".md") or anchor not in anchors(dest)):
                problems.append((rel, line, target, "no such heading", leads))
    return problems


# What a user of the installed documentation has: its own commands, the
# manual, and the tools of the system that build and read programs.
INSTALLED_COMMANDS = {"test_sum", "test_sum_check", "man", "g++", "clang++", "objdump"}


def foreign_commands(tree):
    """(file, line, command, why) for each `$ ` example in the Markdown files
    under `tree` that runs anything the installed layout does not have: a
    program of the source tree, or a path into it."""
    problems = []
    for page in pages(tree):
        with open(page, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for n, line in enumerate(lines, 1):
            m = re.match(r"^\s*\$ (.*)$", line)
            if not m:
                continue
            for part in re.split(r"&&|\|\||;|\|", m.group(1)):
                words = part.split()
                if not words:
                    continue
                rel = os.path.relpath(page, tree)
                if words[0] not in INSTALLED_COMMANDS:
                    problems.append((rel, n, words[0], "not an installed command"))
                for w in words[1:]:
                    if re.match(r"^\.?/?(build|bench|tests|check|\.ci)/", w):
                        problems.append((rel, n, w, "a path into the source tree"))
    return problems


def report(problems):
    return "\n".join("%s:%d: %s: %s" % p[:4] for p in problems)


class Checker(unittest.TestCase):
    """The checker finds what a reader would find broken, and only that."""

    def test_each_kind_of_link(self):
        cases = [
            # (name, page text, broken targets expected)
            ("file", "[a](other.md) [b](missing.md)", ["missing.md"]),
            ("heading", "[a](other.md#a-heading) [b](other.md#no-heading)", ["other.md#no-heading"]),
            ("own heading", "# Top `code`, and more\n[a](#top-code-and-more) [b](#top)", ["#top"]),
            ("repeated heading", "# X\n# X\n[a](#x-1) [b](#x-2)", ["#x-2"]),
            ("subdirectory", "[a](sub/page.md) [b](sub/gone.png)", ["sub/gone.png"]),
            ("outside", "[a](../outside.md)", ["../outside.md"]),
            ("image", "![a picture\nover two lines](missing.svg)", ["missing.svg"]),
            ("reference", "[a][r]\n\n[r]: missing.md", ["missing.md"]),
            ("code is not a link", "`[a](missing.md)`\n```\n[b](missing.md)\n```", []),
            ("url", "[a](https://example.org/missing.md)", []),
        ]
        for name, text, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tree:
                os.makedirs(os.path.join(tree, "sub"))
                with open(os.path.join(tree, "other.md"), "w", encoding="utf-8") as f:
                    f.write("# A heading\n")
                with open(os.path.join(tree, "sub", "page.md"), "w", encoding="utf-8") as f:
                    f.write("[back](../other.md#a-heading)\n")
                with open(os.path.join(tree, "page.md"), "w", encoding="utf-8") as f:
                    f.write(text + "\n")
                found = [p[2] for p in broken_links(tree)]
                self.assertEqual(found, expected, report(broken_links(tree)))


class Commands(unittest.TestCase):
    """The check for commands the installed layout lacks finds them, and
    only them."""

    def test_each_kind_of_command(self):
        cases = [
            ("installed", "$ test_sum_check \"$(command -v test_sum)\"", []),
            ("source tree program", "$ bench/run --cpu 2", ["bench/run"]),
            ("build path", "$ test_sum_check build/test_sum", ["build/test_sum"]),
            ("after &&", "$ g++ -O0 test_sum.cpp -o t && cmake --build build", ["cmake"]),
            ("output is no command", "```\nResult: 1.000067 | time : N miliseconds\n```", []),
        ]
        for name, text, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tree:
                with open(os.path.join(tree, "page.md"), "w", encoding="utf-8") as f:
                    f.write(text + "\n")
                self.assertEqual([p[2] for p in foreign_commands(tree)], expected)


class Links(unittest.TestCase):
    """The documentation as installed: each page it links is installed too."""

    def test_installed_documentation(self):
        build = os.environ["TEST_SUM_BUILD"]
        with tempfile.TemporaryDirectory() as prefix:
            cmake = os.environ.get("TEST_SUM_CMAKE", "cmake")
            cmd = [cmake, "--install", build, "--prefix", prefix, "--component", "doc"]
            if os.environ.get("TEST_SUM_CONFIG"):
                cmd += ["--config", os.environ["TEST_SUM_CONFIG"]]
            run = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 universal_newlines=True, timeout=60)
            self.assertEqual(run.returncode, 0, run.stdout)
            docs = os.path.join(prefix, "share", "doc", "test_sum")
            self.assertTrue(os.path.isfile(os.path.join(docs, "README.md")), run.stdout)
            problems = broken_links(docs)
            commands = foreign_commands(docs)
        self.assertEqual(commands, [], "installed pages show commands that are not there: " + report(commands))
        unpublished = [p for p in problems if p[4].startswith(RESULTS + os.sep)]
        self.assertEqual([p for p in problems if p not in unpublished], [], report(problems))
        if unpublished and not os.path.isdir(os.path.join(ROOT, RESULTS)):
            self.skipTest("no results are published in this checkout (%s), so the links to them "
                          "are not checked; every other link resolves:\n%s" % (RESULTS, report(unpublished)))
        self.assertEqual(unpublished, [], report(unpublished))


class CiTable(unittest.TestCase):
    """docs/ci.md's table is the list of suites .ci/run runs."""

    def test_table_is_what_ci_runs(self):
        run = subprocess.run(["bash", os.path.join(ROOT, ".ci", "run"), "--list"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             universal_newlines=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        listed = [line for line in run.stdout.splitlines() if line.startswith("|")]
        self.assertGreater(len(listed), 2, run.stdout)
        with open(os.path.join(ROOT, "docs", "ci.md"), encoding="utf-8") as f:
            documented = [line.rstrip("\n") for line in f if line.startswith("|")]
        self.assertEqual(documented, listed,
                         "docs/ci.md's table differs from what .ci/run runs: regenerate it with "
                         "`bash .ci/run --list`")


if __name__ == "__main__":
    unittest.main(verbosity=2)
