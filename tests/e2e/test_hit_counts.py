#!/usr/bin/env python3
"""Hit counts under Wine: a pop-up rule that acts twice shows 命中次数 2 and the time of its
last hit in the list (and has them stored), and a click on the 命中次数 header puts the
rule that never hit first, a second click last."""

from __future__ import annotations

import re
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import BedTestCase, quote, wait_until  # noqa: E402
from harness.bed import ID_POPUP_LIST, ID_PROCESS_LIST, sql  # noqa: E402

LVM_SCROLL = 0x1014
DOUBLE_CLICK_TIME = 0.5  # Windows' default: two clicks closer than this are one double click
TIME = re.compile(r"^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$")


def rule(title: str, cls: str) -> str:
    return ("INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES "
            f"({quote(title)}, {quote(cls)}, '0 x 0', '关闭', '')")


class HitCountsTest(BedTestCase):

    def listing(self, hwnd: str) -> dict:
        return self.bed.list_view(hwnd, ID_POPUP_LIST)

    def column(self, listing: dict, title: str) -> int:
        return [c["title"] for c in listing["columns"]].index(title)

    def click_header(self, hwnd: str, title: str):
        """Scrolls the list to its right end, as the user would to reach the last columns,
        and clicks the header of the column."""
        self.bed.probe("send", f"{hwnd}#{ID_POPUP_LIST}", str(LVM_SCROLL), "4000", "0")
        view = self.bed.control(hwnd, ID_POPUP_LIST)
        header = [c for c in self.bed.children(view["hwnd"]) if c["class"].lower() == "sysheader32"][0]
        columns = self.listing(hwnd)["columns"]
        at = [c["title"] for c in columns].index(title)
        # The header moves left with the scrolled list: its left edge is the first column's.
        left, top, _, bottom = header["rect"]
        x = left + sum(c["width"] for c in columns[:at]) + columns[at]["width"] // 2
        self.assertLess(x, view["rect"][2], "the header is in view")
        self.bed.click(x, (top + bottom) // 2)

    def titles(self, hwnd: str) -> list[str]:
        return [row[1] for row in self.listing(hwnd)["rows"]]

    def test_hit_counts_shown_and_sorted(self):
        self.prepare([rule("Hit ad", "VHitAd"), rule("Never seen", "VNeverAd")])
        hwnd = self.start()
        first = self.listing(hwnd)
        hits, last = self.column(first, "命中次数"), self.column(first, "最近命中")
        self.assertEqual([(r[1], r[hits], r[last]) for r in first["rows"]],
                         [("Hit ad", "0", ""), ("Never seen", "0", "")])

        for n in (1, 2):
            self.bed.start_popup("--class", "VHitAd", "--title", "Hit ad", "--size", "400x300")
            wait_until(lambda: self.log(hwnd).count("     拦截弹窗 Hit ad") == n, 20, what=f"pop-up {n} caught")
            wait_until(lambda: not self.bed.windows(cls="VHitAd"), 10, what=f"pop-up {n} gone")

        rows = wait_until(lambda: [r for r in self.listing(hwnd)["rows"] if r[hits] == "2"], 10,
                          what="the list to show two hits")
        self.assertEqual(rows[0][1], "Hit ad")
        self.assertRegex(rows[0][last], TIME)
        never = [r for r in self.listing(hwnd)["rows"] if r[1] == "Never seen"][0]
        self.assertEqual((never[hits], never[last]), ("0", ""))
        stored = sql(self.bed.database_path(), "SELECT 窗口标题, 命中次数, 最近命中 FROM 弹窗拦截 ORDER BY 编号序列",
                     readonly=True)
        self.assertEqual([(s["窗口标题"], s["命中次数"]) for s in stored], [("Hit ad", 2), ("Never seen", 0)])
        self.assertEqual(stored[0]["最近命中"], rows[0][last])

        self.click_header(hwnd, "命中次数")
        wait_until(lambda: self.titles(hwnd) == ["Never seen", "Hit ad"], 10,
                   what="the rule that never hit to come first")
        # A person's second click comes later than a double click would.
        time.sleep(2 * DOUBLE_CLICK_TIME)
        self.click_header(hwnd, "命中次数")
        wait_until(lambda: self.titles(hwnd) == ["Hit ad", "Never seen"], 10,
                   what="a second click to reverse the order")
        # 序列 stays with its rule: it still says where the rule was in the list as loaded.
        self.assertEqual([(r[0], r[1]) for r in self.listing(hwnd)["rows"]], [("1", "Hit ad"), ("2", "Never seen")])

    def test_hits_not_yet_written_are_written_when_the_program_exits(self):
        self.prepare([rule("Hit ad", "VHitAd")])
        hwnd = self.start()
        self.bed.start_popup("--class", "VHitAd", "--title", "Hit ad", "--size", "400x300")
        wait_until(lambda: "     拦截弹窗 Hit ad" in self.log(hwnd), 20, what="the pop-up caught")
        # At once, most often before the hits' next write: "退出Vantrel", the tray menu's last item.
        icon = wait_until(lambda: self.bed.tray_icons() and self.bed.tray_icons()[0], 10, what="the tray icon")
        left, top, right, bottom = icon["rect"]
        menu = self.bed.context_menu((left + right) // 2, (top + bottom) // 2)
        left, top, right, bottom = menu["rect"]
        self.bed.click((left + right) // 2, bottom - 12)
        self.program.wait_exit(10)
        stored = sql(self.bed.database_path(), "SELECT 命中次数 FROM 弹窗拦截", readonly=True)
        self.assertEqual([s["命中次数"] for s in stored], [1], "the hit is kept by a normal exit")

    def test_ending_a_leftover_child_is_a_hit_of_its_rule(self):
        self.prepare([
            "INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径) VALUES "
            "('播放器', 'vhitmain.exe', '更新：vhitchild.exe', 'C:\\Apps\\vhitmain.exe')",
            "INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径) VALUES "
            "('编辑器', 'vidlemain.exe', '助手：vidlechild.exe', 'C:\\Apps\\vidlemain.exe')",
        ])
        hwnd = self.start()
        child = self.bed.start_waiter("vhitchild.exe")  # its main program does not run
        child.wait_exit(20)
        wait_until(lambda: "     终结进程 更新" in self.log(hwnd), 10, what="the log line")
        listing = self.bed.list_view(hwnd, ID_PROCESS_LIST)
        hits, last = self.column(listing, "命中次数"), self.column(listing, "最近命中")
        rows = wait_until(lambda: [r for r in self.bed.list_view(hwnd, ID_PROCESS_LIST)["rows"] if r[hits] != "0"],
                          10, what="the rule's hit shown")
        self.assertEqual([(r[1], r[hits]) for r in rows], [("播放器", "1")])
        self.assertRegex(rows[0][last], TIME)
        stored = sql(self.bed.database_path(), "SELECT 主程序名, 命中次数 FROM 进程列表 ORDER BY 编号序列",
                     readonly=True)
        self.assertEqual([(s["主程序名"], s["命中次数"]) for s in stored], [("播放器", 1), ("编辑器", 0)])


if __name__ == "__main__":
    unittest.main()
