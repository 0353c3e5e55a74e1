#!/usr/bin/env python3
"""Tests of the test command's tier and cache choices (tiers.sh), run through bash."""

import os
import subprocess
import unittest

TIERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tiers.sh")


def run(call, env=None):
    """Runs one call of tiers.sh in bash; gives (exit status, output)."""
    environment = {k: v for k, v in os.environ.items() if k != "VELMIO_DEEP"}
    environment.update(env or {})
    done = subprocess.run(["/bin/bash", "-c", 'source "$0"; ' + call, TIERS], env=environment,
                          capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout.strip()


class TiersTest(unittest.TestCase):
    def test_the_deep_tier_follows_the_processors_and_the_overrides(self):
        # (usable processors, --deep given, VELMIO_DEEP or None, deep tier runs)
        cases = [
            (1, 0, None, "0"), (2, 0, None, "0"), (7, 0, None, "0"), (8, 0, None, "1"),
            (15, 0, None, "1"),
            (2, 1, None, "1"), (2, 0, "1", "1"), (16, 0, "0", "0"), (2, 0, "0", "0"),
            # --deep on the command line is the most explicit request.
            (2, 1, "0", "1"),
        ]
        for cpus, forced, env, expected in cases:
            with self.subTest(cpus=cpus, forced=forced, env=env):
                status, out = run("velmio_deep %d %d" % (cpus, forced),
                                  {"VELMIO_DEEP": env} if env is not None else None)
                self.assertEqual((status, out), (0, expected))

    def test_an_unknown_override_is_refused(self):
        status, _ = run("velmio_deep 16 0", {"VELMIO_DEEP": "yes"})
        self.assertEqual(status, 2)

    def test_a_skipped_stage_is_named_with_its_command(self):
        status, out = run('velmio_skipped_line "2 usable processors, fewer than 8" '
                          '"the window tests under the sanitizers" "valgrind memcheck"')
        self.assertEqual(status, 0)
        self.assertEqual(len(out.splitlines()), 1)
        for part in ("2 usable processors", "the window tests under the sanitizers",
                     "valgrind memcheck", "./scripts/test.sh --deep"):
            self.assertIn(part, out)
        self.assertEqual(run('velmio_skipped_line "reason"'), (0, ""))

    def test_the_cache_state_follows_its_files(self):
        for files, expected in [(0, "cold"), (399, "cold"), (400, "warm"), (50000, "warm")]:
            with self.subTest(files=files):
                self.assertEqual(run("velmio_cache_state %d" % files), (0, expected))

    def test_a_missing_cache_counts_no_files(self):
        status, out = run("velmio_cache_files", {"PATH": "/nonexistent"})
        self.assertEqual((status, out), (0, "0"))


if __name__ == "__main__":
    unittest.main()
