#!/usr/bin/env python3
"""The pop-up pass's one walk of the desktop against FindWindowExW under Wine: windows
whose classes and titles differ in letter case in many scripts (Latin-1, Greek, Cyrillic,
full-width, Kelvin sign, long s, dotted and dotless i, title-case digraphs, letters
outside the BMP, untitled and 未知窗口), and every pair of class and title a rule may
hold; bench/popup_pass_wine.exe --check prints each rule whose window differs."""

from __future__ import annotations

import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import BedTestCase, win64_dir  # noqa: E402


class WindowMatchingTest(BedTestCase):

    def test_the_index_finds_the_window_findwindowexw_finds_for_every_rule(self):
        exe = win64_dir() / "bench" / "popup_pass_wine.exe"
        self.assertTrue(exe.is_file(), f"{exe} is missing: build the win64 preset")
        r = self.bed.prefix.run(["wine", str(exe), "--check"], check=False, timeout=300)
        out = r.stdout.decode("utf-8", errors="replace")
        summary = re.search(r"rules compared (\d+), finding a window (\d+), different (\d+)", out)
        self.assertIsNotNone(summary, f"no summary ({r.returncode}): {out[-2000:]} {r.stderr.decode(errors='replace')[-500:]}")
        compared, found, different = map(int, summary.groups())
        self.assertEqual(different, 0, out[-4000:])
        self.assertGreater(compared, 500)
        self.assertGreater(found, 100, "most pairs must find a window, or the comparison proves little")
        self.assertEqual(r.returncode, 0, out[-2000:])


if __name__ == "__main__":
    unittest.main()
