#!/usr/bin/python3
"""The browser bench's arithmetic, without a browser: which frames count for which view, and
the table's verdicts."""

import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_bench  # noqa: E402


def demo_frames(marks, slow_after):
    """Frames every 10 ms over 40 s, with a frame of 500 ms just after each mark named in
    slow_after (the demo keeping a picture of the view)."""
    stamps, t = [], 0.0
    slow = sorted(marks[name] for name in slow_after)
    while t < 40000.0:
        stamps.append(t)
        t += 500.0 if slow and t >= slow[0] else 10.0
        if slow and stamps[-1] >= slow[0]:
            slow.pop(0)
    return stamps


MARKS = {
    "vantrel-menu-shown": 1000.0,
    "vantrel-demo-menu": 2500.0,
    "vantrel-demo-placement": 6000.0,
    "vantrel-demo-battle": 20000.0,
    "vantrel-demo-game-over": 35000.0,
}


class ViewWindows(unittest.TestCase):
    def test_each_view_gets_its_window_and_never_the_picture_frame_after_its_mark(self):
        stamps = demo_frames(MARKS, ["vantrel-demo-menu", "vantrel-demo-placement",
                                     "vantrel-demo-battle", "vantrel-demo-game-over"])
        found = web_bench.view_intervals(MARKS, stamps)
        # (view, frames expected): placement from 0.5 s after "Start New Game" to its mark,
        # battle the 3 s before its mark, game over the 2.2 s before its mark, 10 ms apart.
        for view, count in (("placement", 300), ("battle", 300), ("game over", 220)):
            with self.subTest(view=view):
                self.assertEqual(len(found[view]), count)
                self.assertEqual(max(found[view]), 10.0)

    def test_a_view_whose_mark_never_came_has_no_frames(self):
        marks = {k: v for k, v in MARKS.items() if k != "vantrel-demo-battle"}
        found = web_bench.view_intervals(marks, demo_frames(marks, []))
        self.assertEqual(found["battle"], [])
        self.assertEqual(len(found["placement"]), 300)

    def test_intervals_join_only_frames_inside_the_window(self):
        self.assertEqual(web_bench.intervals([0.0, 16.0, 33.0, 50.0, 300.0], 10.0, 60.0),
                         [17.0, 17.0])


class Rows(unittest.TestCase):
    def test_verdicts_against_the_budget(self):
        # (ratio, budget, verdict): a run without a figure (nan) is no success.
        for ratio, budget, expected in ((1.05, 1.05, "ok"), (1.0501, 1.05, "MISSED"),
                                        (0.5, 2.0, "ok"), (2.01, 2.0, "MISSED"),
                                        (math.nan, 2.0, "MISSED")):
            with self.subTest(ratio=ratio, budget=budget):
                self.assertEqual(web_bench.verdict(ratio, budget), expected)

    def test_median_and_nearest_rank_p90(self):
        # (values, median, p90)
        for values, med, p in (([5.0], 5.0, 5.0), ([3.0, 1.0, 2.0], 2.0, 3.0),
                               ([float(n) for n in range(20, 0, -1)], 10.5, 18.0)):
            with self.subTest(values=values):
                self.assertEqual(web_bench.median(values), med)
                self.assertEqual(web_bench.p90(values), p)
        self.assertTrue(math.isnan(web_bench.p90([])))

    def test_start_up_row_gives_medians_ratio_and_verdict(self):
        row = web_bench.startup_row("1280x720", "warm", [900.0, 400.0, 500.0], [200.0, 300.0])
        self.assertIn("| 1280x720 | 500 ms | 250 ms | 2.00 | 2 | ok |", row)
        row = web_bench.startup_row("1280x720", "warm", [600.0], [250.0])
        self.assertTrue(row.endswith("| 2.40 | 2 | MISSED |"), row)

    def test_rows_without_figures_say_missed(self):
        self.assertTrue(web_bench.startup_row("1280x720", "cold", [], [250.0])
                        .endswith("| nan | 2 | MISSED |"))
        self.assertTrue(web_bench.frame_row("1280x720", "battle", [], [16.7])
                        .endswith("| nan | 1.05 | MISSED |"))

    def test_frame_row_gives_medians_p90_ratio_and_verdict(self):
        row = web_bench.frame_row("1920x1080", "menu", [16.7, 16.7, 33.4], [16.6, 16.7])
        self.assertIn("| 16.70 / 33.40 ms | 16.65 / 16.70 ms | 1.00 | 1.05 | ok |", row)
        row = web_bench.frame_row("1920x1080", "battle", [33.4, 33.4, 16.7], [16.7, 16.7])
        self.assertTrue(row.endswith("| 2.00 | 1.05 | MISSED |"), row)


if __name__ == "__main__":
    unittest.main()
