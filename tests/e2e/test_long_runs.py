#!/usr/bin/env python3
"""Long runs under Wine: many interception passes and many capture ticks, with the
program's GDI objects, windows, kernel handles and private bytes read from outside
(tools/vstat.exe) before and after; none of them may grow beyond a small settling margin.

The suite runs a short version. VANTREL_LONG_RUNS=1 (scripts/long_runs.sh) runs 10,000
passes and 10,000 capture ticks (the ticks alone take 1,000 s at 100 ms each)."""

from __future__ import annotations

import os
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import ID_POPUP_LIST, BedTestCase, wait_until  # noqa: E402
from perf import add_rules, first_start, latency, vstat, windows_pid  # noqa: E402

LONG = os.environ.get("VANTREL_LONG_RUNS") == "1"
EDITOR_CAPTION = " 弹窗信息 1.0.4"
ID_CAPTURE_ICON = 2113
TICK_MS = 100
RULES = 200           # each pass looks for every one of them
EVENT_WINDOWS = 10_000 if LONG else 100
CAPTURE_TICKS = 10_000 if LONG else 300
# Settling margins: caches and the log may take a little more once; a leak per pass or
# per tick would be far past these.
GDI_MARGIN, HANDLE_MARGIN, WINDOW_MARGIN = 8, 8, 2
PRIVATE_MARGIN = 4 * 1048576


class LongRunTest(BedTestCase):

    def start_main(self):
        program = self.bed.start_program()
        main = self.bed.wait_main_window(timeout=60, program=program)["hwnd"]
        self.bed.sync(main, timeout=60)
        return program, main

    def assert_no_growth(self, before: dict, after: dict, what: str):
        print(f"\n{what}: before {self.summary(before)}; after {self.summary(after)}", file=sys.stderr)
        self.assertLessEqual(after["gdi"], before["gdi"] + GDI_MARGIN, f"GDI objects after {what}")
        self.assertLessEqual(after["handles"], before["handles"] + HANDLE_MARGIN, f"kernel handles after {what}")
        self.assertLessEqual(after["windows"], before["windows"] + WINDOW_MARGIN, f"windows after {what}")
        self.assertLessEqual(after["private_bytes"], before["private_bytes"] + PRIVATE_MARGIN,
                             f"private bytes after {what}")

    @staticmethod
    def summary(s: dict) -> str:
        return (f"GDI {s['gdi']} ({s['gdi_source']}), handles {s['handles']} ({s['handles_source']}), "
                f"windows {s['windows']}, private {s['private_bytes'] / 1048576:.1f} MiB, cpu {s['cpu_ms']:.0f} ms")

    def test_interception_passes_leave_no_objects_behind(self):
        # Every window needs at least one pass that finds it, so N windows mean N passes or
        # more. Without force-close a pass does not wait a second after each close.
        first_start(self.bed)
        add_rules(self.bed.database_path(), popups=RULES, processes=RULES, tag="long")
        self.bed.settings_path().write_bytes(b"\xff\xfe" + "[kqx]\r\n强制关闭=假\r\n".encode("utf-16-le"))
        program, main = self.start_main()
        pid = windows_pid(self.bed, program)
        latency(self.bed, "VlongAd0", "long ad 0", 10, pause="50,150")  # settle
        before = vstat(self.bed, pid)
        started = time.monotonic()
        result = latency(self.bed, f"VlongAd{RULES - 1}", f"long ad {RULES - 1}", EVENT_WINDOWS, pause="0,50")
        took = time.monotonic() - started
        after = vstat(self.bed, pid)
        self.assertEqual(result["missed"], 0, "every window was caught")
        print(f"\n{EVENT_WINDOWS} windows caught in {took:.0f} s, so at least {EVENT_WINDOWS} passes over {RULES} "
              f"pop-up rules; median {result['median_ms']:.0f} ms from shown to gone", file=sys.stderr)
        self.assert_no_growth(before, after, f"{EVENT_WINDOWS} intercepted windows")
        self.bed.sync(main)

    def test_capture_ticks_leave_no_objects_behind(self):
        program, main = self.start_main()
        self.bed.start_popup("--class", "VLongTarget", "--title", "long target", "--size", "400x300",
                             "--pos", "700,420")
        target = self.bed.wait_window(cls="VLongTarget", timeout=20)
        left, top, _, _ = self.bed.control(main, ID_POPUP_LIST)["rect"]
        self.bed.choose_from_menu(left + 120, top + 120, 0)  # 添加规则
        editor = self.bed.wait_window(title=EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        self.bed.sync(editor)
        pid = windows_pid(self.bed, program)
        icon = self.bed.control(editor, ID_CAPTURE_ICON)["rect"]
        start = ((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2)
        t = target["rect"]
        end = ((t[0] + t[2]) // 2, (t[1] + t[3]) // 2)

        def drag(ticks: int):
            """Holds the capture icon down, moving between the target and the editor so
            the ticks see a new window now and then."""
            self.bed.xdotool(*self.bed.move_args(*start), "mousedown", 1)
            until = time.monotonic() + ticks * TICK_MS / 1000
            step = 0
            while time.monotonic() < until:
                step += 1
                x, y = end if step % 4 else start
                self.bed.xdotool("mousemove", x + step % 3, y)
                time.sleep(0.5)
            self.bed.move(*end)
            time.sleep(0.3)
            self.bed.xdotool("mouseup", 1)

        drag(20)  # the first drag loads the cursor and pictures
        wait_until(lambda: self.bed.text(editor, 2002) != "", 5, what="the capture")
        before = vstat(self.bed, pid)
        drag(CAPTURE_TICKS)
        time.sleep(1)
        after = vstat(self.bed, pid)
        self.assert_no_growth(before, after, f"a drag of {CAPTURE_TICKS} capture ticks")
        self.bed.sync(editor)
        self.assertTrue(program.running)


if __name__ == "__main__":
    unittest.main()
