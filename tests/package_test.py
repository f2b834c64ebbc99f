#!/usr/bin/env python3
"""The Debian package, as a user on Debian gets it: `cpack -G DEB` of the
build, unpacked with `dpkg-deb -x` into a directory of its own, names the
package, its version, architecture and computed dependencies, holds the
files of the install and no others, and its tool judges the build's own
program sound, witnessed.

Run with TEST_SUM_BUILD (the build directory), TEST_SUM_CPACK, TEST_SUM_VERSION,
TEST_SUM_PROGRAM (the build's test_sum) and TEST_SUM_SANITIZED (1 for a
sanitizer build, whose program the tool declines to judge) in the environment."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import readme_test

EXPECTED_FILES = {
    "usr/bin/test_sum",
    "usr/bin/test_sum_check",
    "usr/lib/test_sum/libtest_sum_witness.so",
    "usr/libexec/test_sum/test_sum_oracle",
    "usr/share/man/man1/test_sum.1",
    "usr/share/man/man1/test_sum_check.1",
    "usr/share/doc/test_sum/README.md",
    "usr/share/doc/test_sum/LICENSE",
    "usr/share/doc/test_sum/check/README.md",
    "usr/share/doc/test_sum/docs/arithmetic.md",
    "usr/share/doc/test_sum/examples/test_sum.cpp",
}
# Present once a run of the benchmark is published.
RESULTS = {"usr/share/doc/test_sum/bench/results/latest.md", "usr/share/doc/test_sum/bench/results/sweep.svg"}


def run(argv, **kw):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True,
                          timeout=kw.pop("timeout", 120), **kw)


class Package(unittest.TestCase):
    """The package made from this build, read and used."""

    @classmethod
    def setUpClass(cls):
        cls.dpkg_deb = shutil.which("dpkg-deb")
        if not cls.dpkg_deb:
            raise unittest.SkipTest("dpkg-deb is not installed (Debian's dpkg), so the package cannot be read")
        cls.scratch = tempfile.mkdtemp(prefix="package_test.")
        build = os.environ["TEST_SUM_BUILD"]
        made = run([os.environ["TEST_SUM_CPACK"], "-G", "DEB", "-B", os.path.join(cls.scratch, "out"),
                    "--config", os.path.join(build, "CPackConfig.cmake")], timeout=240)
        cls.cpack = made
        debs = glob.glob(os.path.join(cls.scratch, "out", "*.deb"))
        cls.deb = debs[0] if len(debs) == 1 else None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def setUp(self):
        self.assertEqual(self.cpack.returncode, 0, self.cpack.stdout + self.cpack.stderr)
        self.assertIsNotNone(self.deb, "cpack made no single .deb:\n" + self.cpack.stdout)

    def field(self, name):
        got = run([self.dpkg_deb, "-f", self.deb, name])
        self.assertEqual(got.returncode, 0, got.stderr)
        return got.stdout.strip()

    def test_name_and_control_fields(self):
        version = os.environ["TEST_SUM_VERSION"]
        self.assertEqual(os.path.basename(self.deb), "test-sum_%s_amd64.deb" % version)
        self.assertEqual(self.field("Package"), "test-sum")
        self.assertEqual(self.field("Version"), version)
        self.assertEqual(self.field("Architecture"), "amd64")
        self.assertNotEqual(self.field("Maintainer"), "")
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        for needed in ("libc6", "libstdc++6", "libzydis4.0"):
            self.assertIn(needed, depends)

    def test_files_are_the_install(self):
        listed = run([self.dpkg_deb, "-c", self.deb])
        self.assertEqual(listed.returncode, 0, listed.stderr)
        files = {line.split()[5][2:] for line in listed.stdout.splitlines() if not line.startswith("d")}
        self.assertEqual(files - RESULTS, EXPECTED_FILES)

    def test_unpacked_anywhere_it_judges_the_build(self):
        root = os.path.join(self.scratch, "unpacked here: with a blank")
        got = run([self.dpkg_deb, "-x", self.deb, root])
        self.assertEqual(got.returncode, 0, got.stderr)
        program = os.environ["TEST_SUM_PROGRAM"]
        judged = run([os.path.join(root, "usr", "bin", "test_sum_check"), program])
        last = (judged.stderr if judged.returncode == 2 else judged.stdout).rstrip("\n").split("\n")[-1]
        if os.environ.get("TEST_SUM_SANITIZED") == "1":
            self.assertEqual(judged.returncode, 2, judged.stdout + judged.stderr)
            self.assertIn("cannot judge: built with a sanitizer", last)
        else:
            self.assertEqual(judged.returncode, 0, judged.stdout + judged.stderr)
            self.assertIn(": sound, witnessed: Result 1.000067", last)
        # Its own program, too: the unpacked test_sum runs and prints its line.
        ran = run([os.path.join(root, "usr", "bin", "test_sum")])
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertRegex(ran.stdout, r"^Result: 1\.000067 \| time : \d+ miliseconds \n$")
        if os.environ.get("TEST_SUM_SANITIZED") != "1":
            self.installed_readme_runs(root)
        self.manual_pages_open(root)

    def manual_pages_open(self, root):
        """The packaged pages are the ones the manual tests hold to --help,
        and man opens them."""
        build = os.environ["TEST_SUM_BUILD"]
        man = shutil.which("man")
        for name in ("test_sum.1", "test_sum_check.1"):
            with self.subTest(name):
                packaged = os.path.join(root, "usr", "share", "man", "man1", name)
                with open(packaged, encoding="utf-8") as a, open(os.path.join(build, "man", name), encoding="utf-8") as b:
                    self.assertEqual(a.read(), b.read())
                if not man:
                    continue
                env = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80")
                got = run([man, "-l", packaged], env=env)
                self.assertEqual(got.returncode, 0, got.stderr)
                self.assertIn("SYNOPSIS", got.stdout)
                self.assertIn(name[:-2], got.stdout)

    def installed_readme_runs(self, root):
        """The installed README's examples, with the unpacked commands first
        on PATH: each exits with the status its shown verdict means (0 where
        it shows none) and prints the shown last line, the unpacked directory
        standing for /usr."""
        with open(os.path.join(root, "usr", "share", "doc", "test_sum", "README.md"), encoding="utf-8") as f:
            cases = readme_test.examples(f.read())
        self.assertGreater(len(cases), 1, "the installed README shows no `$ ` examples")
        # PATH cannot hold the unpacked directory's colon: a link without one.
        usr = os.path.join(self.scratch, "usr")
        os.symlink(os.path.join(root, "usr"), usr)
        env = dict(os.environ, PATH=os.path.join(usr, "bin") + os.pathsep + os.environ.get("PATH", ""))
        for command, shown in cases:
            with self.subTest(command):
                verdict = re.search(r": (sound|rejected|cannot judge)\b", shown)
                status = readme_test.STATUS[verdict.group(1)] if verdict else 0
                # The installed README's own text, as a user pastes it into a
                # shell, in a directory of its own.
                here = tempfile.mkdtemp(dir=self.scratch)
                got = run(["bash", "-c", command.replace("/usr/", usr + "/")], cwd=here, env=env)
                self.assertEqual(got.returncode, status, got.stdout + got.stderr)
                last = (got.stderr if status == 2 else got.stdout).rstrip("\n").split("\n")[-1].rstrip()
                self.assertRegex(last, readme_test.pattern(shown.replace("/usr/", usr + "/")))


class Uninstall(unittest.TestCase):
    """`cmake --install` then the uninstall target's script leave no file or
    directory the install made, and keep what was there before; another
    prefix's install is not its business."""

    def test_leaves_what_was_there_before(self):
        build = os.environ["TEST_SUM_BUILD"]
        cmake = os.environ["TEST_SUM_CMAKE"]
        cases = [
            # (name, what the prefix holds before: directories, then files)
            ("a fresh prefix", None, []),
            ("a prefix in use", ["share/man", "bin"], ["bin/mine"]),
        ]
        for name, dirs, files in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as scratch:
                prefix = os.path.join(scratch, "pre fix:%d" % len(files))
                for d in dirs or []:
                    os.makedirs(os.path.join(prefix, d))
                for f in files:
                    with open(os.path.join(prefix, f), "w") as out:
                        out.write("the user's own\n")
                before = sorted(os.path.relpath(os.path.join(d, n), prefix)
                                for d, ds, fs in os.walk(prefix) for n in ds + fs) if dirs else None
                # One component after the other, as a user may install them.
                for component in ("Unspecified", "doc"):
                    got = run([cmake, "--install", build, "--prefix", prefix, "--component", component])
                    self.assertEqual(got.returncode, 0, got.stdout + got.stderr)
                self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "man", "man1", "test_sum_check.1")))
                self.assertTrue(os.path.isfile(os.path.join(prefix, "bin", "test_sum_check")))
                # The uninstall target's script, given this prefix.
                got = run([cmake, "-DPREFIX=" + prefix, "-P", os.path.join(build, "uninstall.cmake")])
                self.assertEqual(got.returncode, 0, got.stdout + got.stderr)
                if before is None:
                    self.assertFalse(os.path.exists(prefix), os.listdir(prefix) if os.path.isdir(prefix) else "")
                else:
                    after = sorted(os.path.relpath(os.path.join(d, n), prefix)
                                   for d, ds, fs in os.walk(prefix) for n in ds + fs)
                    self.assertEqual(after, before)


    def test_another_prefix_is_left_alone(self):
        build = os.environ["TEST_SUM_BUILD"]
        cmake = os.environ["TEST_SUM_CMAKE"]
        with tempfile.TemporaryDirectory() as scratch:
            mine, other = os.path.join(scratch, "mine"), os.path.join(scratch, "other")
            for prefix in (mine, other):
                got = run([cmake, "--install", build, "--prefix", prefix])
                self.assertEqual(got.returncode, 0, got.stdout + got.stderr)
            installed = sorted(os.path.relpath(os.path.join(d, n), other)
                               for d, ds, fs in os.walk(other) for n in ds + fs)
            got = run([cmake, "-DPREFIX=" + mine, "-P", os.path.join(build, "uninstall.cmake")])
            self.assertEqual(got.returncode, 0, got.stdout + got.stderr)
            self.assertFalse(os.path.exists(mine))
            self.assertEqual(sorted(os.path.relpath(os.path.join(d, n), other)
                                    for d, ds, fs in os.walk(other) for n in ds + fs), installed)
            # Once more, or where nothing was installed: said, and nothing removed.
            got = run([cmake, "-DPREFIX=" + mine, "-P", os.path.join(build, "uninstall.cmake")])
            self.assertNotEqual(got.returncode, 0)
            self.assertIn("nothing installed under " + mine + " from this build directory", got.stderr)
            got = run([cmake, "-DPREFIX=" + other, "-P", os.path.join(build, "uninstall.cmake")])
            self.assertEqual(got.returncode, 0, got.stdout + got.stderr)
            self.assertFalse(os.path.exists(other))


if __name__ == "__main__":
    unittest.main(verbosity=2)
