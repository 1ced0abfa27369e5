#!/usr/bin/env python3
"""启用 under Wine: a click on a pop-up rule's 启用 cell in 弹窗拦截列表 switches the rule off
(its pop-up is left alone, the cell says 已停用, the database keeps 0) and a second click
switches it on again (the pop-up is closed), at 96 and at 144 DPI."""

from __future__ import annotations

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import ID_ACTIVITY_LOG, ID_POPUP_LIST, BedTestCase, quote, sql, wait_until  # noqa: E402

DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
ENABLED_TITLE = "启用"
PERIOD = 2.0  # the interception timer's period after start-up


class RuleSwitchTest(BedTestCase):

    def set_dpi(self, dpi: int):
        self.bed.prefix.wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")

    def reset_dpi(self):
        self.bed.prefix.wine("reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f", check=False)

    def prepare(self, title: str, cls: str):
        """A database holding one close rule for the window."""
        program = self.bed.start_program()
        self.bed.sync(self.bed.wait_main_window(timeout=30)["hwnd"])
        program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        sql(self.bed.database_path(),
            "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES "
            f"({quote(title)}, {quote(cls)}, '0 x 0', '关闭', '')")

    def start(self) -> str:
        self.program = self.bed.start_program()
        window = self.bed.wait_main_window(timeout=30)
        self.bed.wait_drawn(window["hwnd"])
        return window["hwnd"]

    def enabled_cell(self, hwnd: str) -> str:
        view = self.bed.list_view(hwnd, ID_POPUP_LIST)
        column = [c["title"] for c in view["columns"]].index(ENABLED_TITLE)
        return view["rows"][0][column]

    def enabled_cell_point(self, hwnd: str) -> tuple[int, int]:
        """The middle of the first row's 启用 cell, from the columns' widths as the list has
        them now (fitted to the list at the window's DPI)."""
        view = self.bed.list_view(hwnd, ID_POPUP_LIST)
        widths = [c["width"] for c in view["columns"]]
        column = [c["title"] for c in view["columns"]].index(ENABLED_TITLE)
        self.assertGreater(widths[column], 0, "the 启用 column shows")
        left = self.bed.control(hwnd, ID_POPUP_LIST)["rect"][0]
        _, y = self.bed.first_row_point(hwnd, ID_POPUP_LIST)
        x = left + sum(widths[:column]) + widths[column] // 2
        return x, y

    def stored_enabled(self) -> int:
        return sql(self.bed.database_path(), "SELECT 启用 FROM 弹窗拦截", readonly=True)[0]["启用"]

    def switch_and_check(self, dpi: int):
        title, cls = f"开关测试 {dpi}", f"VSwitch{dpi}"
        self.prepare(title, cls)
        hwnd = self.start()
        self.assertEqual(self.enabled_cell(hwnd), "是")

        self.bed.click(*self.enabled_cell_point(hwnd))
        wait_until(lambda: self.enabled_cell(hwnd) == "已停用", 10, what="the cell to say the rule is off")
        self.assertEqual(self.stored_enabled(), 0)
        self.bed.start_popup("--class", cls, "--title", title, "--size", "400x300")
        self.bed.wait_window(cls=cls, timeout=20)
        time.sleep(3 * PERIOD)  # passes that would have closed it had the rule been on
        self.assertTrue(self.bed.windows(cls=cls), "a switched-off rule leaves its pop-up alone")
        self.assertNotIn("     拦截弹窗 " + title, self.bed.text(hwnd, ID_ACTIVITY_LOG))

        # Away from the cell and back, so the second click is not taken for a double click.
        x, y = self.enabled_cell_point(hwnd)
        self.bed.move(x - 40, y + 1)
        time.sleep(1)
        self.bed.click(x, y)
        wait_until(lambda: self.enabled_cell(hwnd) == "是", 10, what="the cell to say the rule is on")
        wait_until(lambda: not self.bed.windows(cls=cls), 20, what="the pop-up to be closed")
        self.assertEqual(self.stored_enabled(), 1)

    def test_a_click_on_the_cell_switches_a_rule_off_and_on(self):
        self.reset_dpi()
        self.switch_and_check(96)

    def test_the_cell_switches_at_144_dpi(self):
        self.set_dpi(144)
        self.addCleanup(self.reset_dpi)
        self.switch_and_check(144)


if __name__ == "__main__":
    unittest.main()
