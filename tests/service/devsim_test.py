#!/usr/bin/python3
"""quillon-devsim refuses what it must not touch or cannot play: --link over a file,
a folder or someone else's link leaves it as it was; --file takes regular files
only. A link of its own is made, replaced and removed as before.

Usage: devsim_test.py --devsim PATH/quillon-devsim [unittest options]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

DEVSIM = None
WAIT = 20  # seconds: the bound on any run


def text(path):
    with open(path) as f:
        return f.read()


def run(*args):
    return subprocess.run([DEVSIM] + [str(a) for a in args], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=WAIT)


class Devsim(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.log = self.path("boot.log")
        with open(self.log, "w") as f:
            f.write("iBoot\n")

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_link_leaves_alone_what_it_did_not_make(self):
        other = self.path("other.txt")
        with open(other, "w") as f:
            f.write("someone's")

        def file(p):
            with open(p, "w") as f:
                f.write("precious")

        cases = [
            # name, how the path is taken, how to tell it is untouched
            ("regular_file", file, lambda p: text(p) == "precious"),
            ("folder", os.mkdir, os.path.isdir),
            ("link_to_a_file", lambda p: os.symlink(other, p),
             lambda p: os.readlink(p) == other),
            ("link_to_another_device", lambda p: os.symlink("/dev/null", p),
             lambda p: os.readlink(p) == "/dev/null"),
            ("link_to_dev_itself", lambda p: os.symlink("/dev", p),
             lambda p: os.readlink(p) == "/dev"),
        ]
        for name, make, untouched in cases:
            with self.subTest(name):
                link = self.path(name)
                make(link)
                done = run("--link", link, "--file", self.log, "--delay", 0, "--hold", 0)
                self.assertEqual(done.returncode, 2)
                self.assertIn(b"will not replace " + link.encode(), done.stderr)
                self.assertEqual(done.stdout, b"")
                self.assertTrue(untouched(link))
        self.assertEqual(text(other), "someone's")

    def test_file_must_be_a_regular_file(self):
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        for name, path in [("folder", self.dir.name), ("endless_device", "/dev/zero"),
                           ("named_pipe", fifo)]:
            with self.subTest(name):
                done = run("--file", path, "--delay", 0)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr,
                                 b"quillon-devsim: not a regular file: " + path.encode() + b"\n")
                self.assertEqual(done.stdout, b"")
        missing = run("--file", self.path("missing"))
        self.assertEqual(missing.returncode, 1)
        self.assertIn(b"cannot read", missing.stderr)

    def test_a_link_of_its_own_is_made_or_replaced_and_removed_at_the_end(self):
        cases = [
            ("fresh_path", None),
            ("left_by_an_earlier_run", "/dev/pts/4095"),
        ]
        for name, before in cases:
            with self.subTest(name):
                link = self.path(name)
                if before:
                    os.symlink(before, link)
                device = subprocess.Popen(
                    [DEVSIM, "--link", link, "--file", self.log, "--delay", "0", "--rate", "0",
                     "--hold", "0"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE)
                try:
                    terminal = device.stdout.readline().decode().strip()
                    self.assertTrue(terminal.startswith("/dev/pts/"), terminal)
                    self.assertEqual(os.readlink(link), terminal)
                    # Read it through the link, as the program would.
                    fd = os.open(link, os.O_RDONLY | os.O_NOCTTY)
                    try:
                        self.assertEqual(os.read(fd, 64), b"iBoot\r\n")
                    finally:
                        os.close(fd)
                    device.wait(WAIT)
                finally:
                    if device.poll() is None:
                        device.kill()
                        device.wait(WAIT)
                    device.stdout.close()
                    device.stderr.close()
                self.assertEqual(device.returncode, 0)
                self.assertFalse(os.path.lexists(link))

    def test_a_link_another_run_took_over_is_not_removed(self):
        link = self.path("adapter")
        device = subprocess.Popen(
            [DEVSIM, "--link", link, "--delay", "60000"], stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            terminal = device.stdout.readline().decode().strip()
            self.assertEqual(os.readlink(link), terminal)
            os.remove(link)
            os.symlink("/dev/pts/4095", link)
        finally:
            device.terminate()
            device.wait(WAIT)
            device.stdout.close()
        self.assertEqual(os.readlink(link), "/dev/pts/4095")


def main():
    global DEVSIM
    parser = argparse.ArgumentParser()
    parser.add_argument("--devsim", required=True)
    args, rest = parser.parse_known_args()
    DEVSIM = os.path.abspath(args.devsim)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
