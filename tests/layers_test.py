#!/usr/bin/env python3
"""The check's stages depend one way: each folder of check/ includes only the
folders below it in LAYERS, and the files every stage shares at the top of
check/ (result.h, the one error convention; kinds.h, the one list of what a
verdict can find), so that the reader of a binary never depends on the
model, nor the model on the command line. A header of another stage reached
by a bare name, or a folder missing from the list, is a fault too: it would
hide an arrow."""

import os
import re
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECK = os.path.join(ROOT, "check")
# Lowest first: what a stage may include is what comes before it.
LAYERS = ["elf", "decode", "model", "run", "verdict", "cli"]
# What every stage shares: the error convention and the names of the kinds.
SHARED = {"result.h", "kinds.h", "kinds.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def includes(text):
    return INCLUDE.findall(text)


def arrows(folder, names, headers_of):
    """(included, why) for every include of `folder`'s files that breaks the layering."""
    bad = []
    allowed = set(LAYERS[:LAYERS.index(folder)]) if folder in LAYERS else set()
    for name in names:
        stage = name.split("/", 1)[0] if "/" in name else None
        if stage is None:
            owner = [f for f, hs in headers_of.items() if name in hs]
            if owner and owner != [folder]:
                bad.append((name, "another stage's header by a bare name"))
        elif stage in headers_of and stage != folder and stage not in allowed:
            bad.append((name, "%s may not depend on %s" % (folder, stage)))
    return bad


def tree():
    headers_of = {}
    for d in sorted(os.listdir(CHECK)):
        if os.path.isdir(os.path.join(CHECK, d)):
            headers_of[d] = {f for f in os.listdir(os.path.join(CHECK, d)) if f.endswith(".h")}
    return headers_of


class Layers(unittest.TestCase):
    def test_every_stage_is_placed(self):
        self.assertEqual(sorted(tree()), sorted(LAYERS))

    def test_no_flat_sources_left(self):
        flat = [f for f in os.listdir(CHECK) if f.endswith((".cpp", ".h")) and f not in SHARED]
        self.assertEqual(flat, [])

    def test_includes_point_down(self):
        headers_of = tree()
        for folder in headers_of:
            for f in sorted(os.listdir(os.path.join(CHECK, folder))):
                with open(os.path.join(CHECK, folder, f), encoding="utf-8") as src:
                    bad = arrows(folder, includes(src.read()), headers_of)
                self.assertEqual(bad, [], "check/%s/%s" % (folder, f))

    def test_the_rule_catches_upward_and_hidden_arrows(self):
        headers_of = {"elf": {"elf_file.h"}, "model": {"machine.h"}, "cli": {"tool.h"}}
        cases = [
            ("model", ["elf/elf_file.h"], 0),          # down: allowed
            ("elf", ["model/machine.h"], 1),           # up
            ("model", ["cli/tool.h"], 1),              # up two
            ("model", ["machine.h"], 0),               # its own, bare
            ("cli", ["machine.h"], 1),                 # another stage's, bare
            ("model", ["witness_paths.h", "result.h"], 0),  # generated or shared
        ]
        for folder, names, expected in cases:
            with self.subTest(folder=folder, names=names):
                self.assertEqual(len(arrows(folder, names, headers_of)), expected)


if __name__ == "__main__":
    unittest.main()
