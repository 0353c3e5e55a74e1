#!/usr/bin/env python3
"""Tests of bench_summary.py: goals on a benchmark's counters (latency percentiles) beside the
ratio and time goals, from a results file written as the benchmark executables write it."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_select  # noqa: E402
import bench_summary  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench_summary.py")


class CounterGoal(unittest.TestCase):
    def test_forms(self):
        cases = [
            ("p99_ms<=10ms", ("p99_ms", 1e-3, 0.01)),
            ("us_p99<=500us", ("us_p99", 1e-6, 5e-4)),
            ("update_us_p50<=2ms", ("update_us_p50", 1e-6, 2e-3)),
            ("view_p99_ms<=0.5s", ("view_p99_ms", 1e-3, 0.5)),
            # A bound from below is on a plain number: a same-run ratio the benchmark pairs.
            ("vs_engine>=0.91", ("vs_engine", 1.0, 0.91)),
            # The other goal forms are not on counters.
            ("time<=10us", None),
            (">=1.0", None),
            ("rate>=3GB/s", None),
        ]
        for goal, want in cases:
            got = bench_summary.counter_goal(goal)
            if want is None:
                self.assertIsNone(got, goal)
            else:
                self.assertEqual(got[0], want[0], goal)
                self.assertAlmostEqual(got[1], want[1], msg=goal)
                self.assertAlmostEqual(got[2], want[2], msg=goal)

    def test_a_counter_without_one_unit_is_refused(self):
        for goal in ("p99<=10ms", "p99_ms_us<=10ms", "timed<=3"):
            with self.assertRaises(ValueError, msg=goal):
                bench_summary.counter_goal(goal)


class Summary(unittest.TestCase):
    def run_summary(self, goals, results, areas=None):
        with tempfile.TemporaryDirectory() as d:
            g, r = os.path.join(d, "goals.tsv"), os.path.join(d, "results")
            with open(g, "w") as f:
                f.write("# header\n" + "".join("\t".join(row) + "\n" for row in goals))
            with open(r, "w") as f:
                f.write("".join("\t".join(str(c) for c in row) + "\n" for row in results))
            extra = []
            if areas is not None:
                extra = [os.path.join(d, "areas")]
                with open(extra[0], "w") as f:
                    f.write("".join("%s\t%s\n" % a for a in areas))
            out = subprocess.run([sys.executable, SCRIPT, g, r, "load 0.1"] + extra, check=True,
                                 capture_output=True, text=True).stdout
        return {line.split("  ")[0]: line for line in out.splitlines()}, out

    def test_percentile_rows_take_the_median_of_the_rounds(self):
        lat = "BM_Lat/10/iterations:3/real_time"
        results = [
            # Three rounds: time lines and counter lines as the executables write them.
            (lat, "-", 0.5, 0, 0, 0), (lat, "@p99_ms", 12.0, 0, 0, 0), (lat, "@p50_ms", 1.0, 0, 0, 0),
            (lat, "-", 0.5, 0, 0, 0), (lat, "@p99_ms", 7.0, 0, 0, 0), (lat, "@p50_ms", 3.0, 0, 0, 0),
            (lat, "-", 0.5, 0, 0, 0), (lat, "@p99_ms", 8.0, 0, 0, 0), (lat, "@p50_ms", 2.5, 0, 0, 0),
            ("BM_A", "BM_B", 0.1, 0.2, 2.0, 0),
            # A paired ratio as a counter: rounds 0.95, 0.89, 0.93 (median 0.93).
            ("BM_H", "@vs_engine", 0.95, 0, 0, 0), ("BM_H", "@vs_engine", 0.89, 0, 0, 0),
            ("BM_H", "@vs_engine", 0.93, 0, 0, 0),
        ]
        goals = [
            ("p99 met", lat, "-", "p99_ms<=10ms", "1"),      # median 8 ms (one round was 12)
            ("p50 missed", lat, "-", "p50_ms<=2ms", "1"),    # median 2.5 ms
            ("not reported", lat, "-", "p90_ms<=1s", "1"),
            ("no unit", lat, "-", "p99<=10ms", "1"),
            ("ratio", "BM_A", "BM_B", ">=1.5", "1"),
            ("paired met", "BM_H", "-", "vs_engine>=0.92", "1"),
            ("paired missed", "BM_H", "-", "vs_engine>=0.94", "1"),
        ]
        rows, out = self.run_summary(goals, results)
        self.assertIn("8 ms p99_ms", rows["p99 met"])
        self.assertTrue(rows["p99 met"].rstrip().endswith("yes"))
        self.assertIn("2.5 ms p50_ms", rows["p50 missed"])
        self.assertTrue(rows["p50 missed"].rstrip().endswith("no"))
        self.assertTrue(rows["not reported"].rstrip().endswith("not run"))
        self.assertIn("names no single unit", rows["no unit"])
        self.assertTrue(rows["ratio"].rstrip().endswith("yes"))
        self.assertIn("0.930 vs_engine", rows["paired met"])
        self.assertTrue(rows["paired met"].rstrip().endswith("yes"))
        self.assertTrue(rows["paired missed"].rstrip().endswith("no"))
        self.assertIn("3 of 5 goals met", out)

    def test_a_pair_never_registered_is_taken_from_the_same_runs_single_times(self):
        results = [
            # Two rounds; the pair was never registered, only the single medians were written.
            ("BM_Ours", "-", 0.2, 0, 0, 0), ("BM_Peer", "-", 0.5, 0, 0, 0),
            ("BM_Ours", "-", 0.4, 0, 0, 0), ("BM_Peer", "-", 0.6, 0, 0, 0),
            # With rates on both sides the rates are compared.
            ("BM_Rated", "-", 1.0, 0, 0, 300.0), ("BM_RatedPeer", "-", 1.0, 0, 0, 100.0),
        ]
        goals = [
            ("by time", "BM_Ours", "BM_Peer", ">=2.0", "1"),  # rounds 2.5x and 1.5x: median 2.0x
            ("by rate", "BM_Rated", "BM_RatedPeer", ">=3.0", "1"),
            ("peer missing", "BM_Ours", "BM_Nobody", ">=1.0", "1"),
        ]
        rows, out = self.run_summary(goals, results)
        self.assertIn("2.00x", rows["by time"])
        self.assertTrue(rows["by time"].rstrip().endswith("yes"))
        self.assertIn("3.00x", rows["by rate"])
        self.assertTrue(rows["peer missing"].rstrip().endswith("not run"))
        self.assertIn("2 of 2 goals met", out)

    def test_areas_count_their_rows_and_unmet_rows_show_their_range(self):
        results = [
            # Three rounds of one pair: 0.5x, 0.9x, 0.7x (median 0.7x, short of 1.0x).
            ("BM_Dab", "BM_Peer", 1, 1, 0.5, 0), ("BM_Dab", "BM_Peer", 1, 1, 0.9, 0),
            ("BM_Dab", "BM_Peer", 1, 1, 0.7, 0),
            ("BM_Blt", "-", 2e-6, 0, 0, 0), ("BM_Blt", "-", 4e-6, 0, 0, 0),
        ]
        goals = [
            ("dab", "BM_Dab", "BM_Peer", ">=1.0", "1"),
            ("blt", "BM_Blt", "-", "time<=10us", "1"),
            ("left out", "BM_Other", "-", "time<=10us", "1"),
        ]
        rows, out = self.run_summary(goals, results,
                                     areas=[("BM_Dab", "dizov_brush"), ("BM_Blt", "kelm_pixel")])
        self.assertIn("0.50x..0.90x", rows["dab"])
        self.assertIn("2 us..4 us", rows["blt"])
        # A row outside the run's areas is not listed.
        self.assertNotIn("left out", rows)
        self.assertIn("dizov_brush    0 of 1 met", out)
        self.assertIn("kelm_pixel     1 of 1 met", out)
        self.assertIn("[dizov_brush] dab: 0.70x (0.50x..0.90x), goal >=1.0", out)
        self.assertIn("1 of 2 goals met", out)


class Select(unittest.TestCase):
    ROWS = [("BM_A/1", "BM_Ref"), ("BM_B", None), ("BM_Elsewhere", None)]
    LISTED = ["BM_A/1", "BM_A/2", "BM_Ref", "BM_B", "BM_NoGoal"]

    def test_only_goal_benchmarks_and_their_references_run(self):
        run, owned = bench_select.select(self.ROWS, self.LISTED, "dizov_brush", None)
        self.assertEqual(run, ["BM_A/1", "BM_Ref", "BM_B"])
        self.assertEqual(owned, ["BM_A/1", "BM_B"])

    def test_an_area_picks_its_executables_by_name_or_last_word(self):
        cases = [("brush", True), ("dizov_brush", True), ("rush", False), ("pixel", False), (None, True)]
        for wanted, runs in cases:
            run, _ = bench_select.select(self.ROWS, self.LISTED, "dizov_brush", wanted)
            self.assertEqual(bool(run), runs, wanted)

    def test_the_filter_matches_whole_names_only(self):
        with tempfile.TemporaryDirectory() as d:
            goals, listed, areas = (os.path.join(d, n) for n in ("goals.tsv", "list", "areas"))
            with open(goals, "w") as f:
                f.write("# header\nrow\tBM_A/1\tBM_Ref\t>=1.0\t1\nneg\tBM_N/-1.5\t-\ttime<=1s\t1\n")
            with open(listed, "w") as f:
                f.write("\n".join(self.LISTED + ["BM_N/-1.5", "BM_N/-1x5"]) + "\n")
            out = subprocess.run([sys.executable, os.path.join(os.path.dirname(SCRIPT), "bench_select.py"),
                                  goals, "bench_dizov_brush", listed, areas],
                                 check=True, capture_output=True, text=True).stdout.strip()
            import re
            pattern = re.compile(out)
            self.assertEqual([n for n in self.LISTED + ["BM_N/-1.5", "BM_N/-1x5"] if pattern.search(n)],
                             ["BM_A/1", "BM_Ref", "BM_N/-1.5"])
            # Only the characters special in a POSIX pattern are escaped: Google Benchmark
            # refuses "\-".
            self.assertIn("BM_N/-1\\.5", out)
            with open(areas) as f:
                self.assertEqual(f.read(), "BM_A/1\tdizov_brush\nBM_N/-1.5\tdizov_brush\n")


if __name__ == "__main__":
    unittest.main()
