#!/usr/bin/env python3
"""Pop-up rules that match by title pattern or by program, under Wine: a program that
opens its advertisement with a new title each time is caught by one pattern rule, and a
class that two programs share is closed only for the program the rule names."""

from __future__ import annotations

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import BedTestCase, quote, wait_until  # noqa: E402
from harness.bed import work_dir  # noqa: E402

PASS_PERIOD = 2.0  # the interception timer's period after start-up


def rule(title: str, cls: str, source: str = "", kind: str = "", limit: str = "") -> str:
    return ("INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源, 匹配方式, 限定来源) VALUES "
            f"({quote(title)}, {quote(cls)}, '0 x 0', '关闭', {quote(source)}, {quote(kind)}, {quote(limit)})")


class MatchKindsTest(BedTestCase):

    def popup(self, cls: str, title: str, name: str | None = None):
        self.bed.start(self.bed.tools / "vpopup.exe", "--class", cls, "--title", title, "--size", "400x300",
                       name=name)

    def copy_path(self, name: str) -> str:
        """The Windows path of a tool copied under `name` (Bed.start puts copies there)."""
        return "Z:" + str(work_dir() / f"lane-{self.bed.lane}" / "copies" / name).replace("/", "\\")

    def test_a_pattern_rule_closes_every_new_title_of_its_class_and_nothing_else(self):
        self.prepare([rule("今日热点 *", "VNewsAd", kind="标题通配")])
        hwnd = self.start()
        for n, day in enumerate(("12月13日", "12月14日", "12月15日 晚间版"), start=1):
            self.popup("VNewsAd", "今日热点 " + day)
            # Each is logged with the rule that caught it.
            wait_until(lambda: self.log(hwnd).count("     拦截弹窗 今日热点 *") == n, 20,
                       what=f"the pop-up of {day} to be caught")
            wait_until(lambda: not self.bed.windows(cls="VNewsAd"), 10, what=f"the pop-up of {day} to be gone")
        # The same title in another class, and the class with another title, are left alone.
        self.popup("VOtherWindow", "今日热点 12月16日")
        self.popup("VNewsAd", "每日新闻")
        self.bed.wait_window(cls="VOtherWindow", timeout=20)
        self.bed.wait_window(cls="VNewsAd", timeout=20)
        time.sleep(3 * PASS_PERIOD)
        self.assertTrue(self.bed.windows(cls="VOtherWindow"), "another class is never tested")
        self.assertTrue(self.bed.windows(cls="VNewsAd"), "a title the pattern does not take stays")
        self.assertEqual(self.bed.status_panes(hwnd)[2], "拦截数量：3")

    def test_a_program_rule_closes_only_its_programs_window_of_a_shared_class(self):
        # The copies exist once started; the rule is written with the path they will have.
        self.prepare([rule("", "VSharedWidget", self.copy_path("newsfeed.exe"), kind="来源程序")])
        hwnd = self.start()
        self.popup("VSharedWidget", "我的文档 - 编辑器", name="editor.exe")
        self.bed.wait_window(cls="VSharedWidget", timeout=20)
        self.popup("VSharedWidget", "今日推荐", name="newsfeed.exe")
        wait_until(lambda: self.log(hwnd).count("     拦截弹窗 未知窗口") == 1, 20,
                   what="the news program's window to be closed")
        time.sleep(3 * PASS_PERIOD)
        left = self.bed.windows(cls="VSharedWidget")
        self.assertEqual([w["title"] for w in left], ["我的文档 - 编辑器"],
                         "the editor's window of the same class is never touched")
        self.assertEqual(self.log(hwnd).count("     拦截弹窗 "), 1)


if __name__ == "__main__":
    unittest.main()
