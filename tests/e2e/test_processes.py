#!/usr/bin/env python3
"""Leftover processes under Wine: rules put into the database before start-up name helper
processes (copies of vwait.exe under chosen executable names) as a main program and its
children. Children survive while their main program runs and are ended within a period
after it exits, with the log line, the residual tab and the count; the right-click menus
of both lists work with the mouse and keyboard; a second start activates the first."""

from __future__ import annotations

import sqlite3
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (  # noqa: E402
    ID_ACTIVITY_LOG, ID_PROCESS_LIST, ID_RESIDUAL_LIST, MAIN_CLASS, BedTestCase, quote, sql, wait_until)

PERIOD = 3.0  # the process monitor's period after start-up
NOT_RUNNING = "程序未运行或已被关闭"
PROCESS_TAB, RESIDUAL_TAB = 1, 2
# Text items of the two menus in order (separators are skipped by the arrow keys).
PROCESS_MENU = ["添加数据", "修改信息", "删除选中", "清空列表", "结束进程", "打开路径", "开始监控", "停止监控"]
RESIDUAL_MENU = ["打开监控", "关闭监控", "文件定位"]


class LeftoverProcessTest(BedTestCase):

    # -- helpers

    def prepare(self, rules: list[tuple[str, str]], settings: dict[str, str] | None = None):
        """A database with these process rules (main program name, rule text)."""
        program = self.bed.start_program()
        self.bed.sync(self.bed.wait_main_window(timeout=30, program=program)["hwnd"])
        program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        for main, text in rules:
            path = "C:\\Apps\\" + main
            sql(self.bed.database_path(),
                "INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径) VALUES "
                f"('窗口', {quote(main)}, {quote(text)}, {quote(path)})")
        if settings is not None:
            lines = "[kqx]\r\n" + "".join(f"{k}={v}\r\n" for k, v in settings.items())
            self.bed.settings_path().write_bytes(b"\xff\xfe" + lines.encode("utf-16-le"))

    def start(self) -> str:
        self.program = self.bed.start_program()
        window = self.bed.wait_main_window(timeout=30, program=self.program)
        self.bed.sync(window["hwnd"])
        return window["hwnd"]

    def waiter(self, name: str):
        return self.bed.start_waiter(name)

    def log(self, hwnd: str) -> str:
        return self.bed.text(hwnd, ID_ACTIVITY_LOG)

    def residual(self, hwnd: str) -> list[list[str]]:
        return self.bed.list_view(hwnd, ID_RESIDUAL_LIST)["rows"]

    def wait_residual(self, hwnd: str, condition, what: str, timeout: float = PERIOD * 3) -> list[list[str]]:
        last = []
        def check():
            nonlocal last
            last = self.residual(hwnd)
            return condition(last)
        try:
            wait_until(check, timeout, what=what)
        except AssertionError as e:
            raise AssertionError(f"{e}; residual rows: {last}") from None
        return last

    def choose(self, hwnd: str, control_id: int, items: list[str], item: str, select_first_row: bool = True):
        """Right-clicks the list (on its first row, selected first) and picks the item."""
        self.bed.choose_list_item(hwnd, control_id, items.index(item), select_first_row)

    # -- the monitor

    def test_children_survive_their_main_program_and_end_within_a_period_after_it(self):
        self.prepare([("vmain.exe", "助手：VChild.exe*不在：absent.exe"), ("other.exe", "")])
        main = self.waiter("vmain.exe")
        child = self.waiter("vchild.exe")
        hwnd = self.start()
        child_path = self.bed.wine_path(child.exe)
        rows = self.wait_residual(hwnd, lambda r: r and r[0][4] != NOT_RUNNING, "the child's path")
        self.assertEqual([r[:4] for r in rows], [["1", "助手", "VChild.exe", "vmain.exe"],
                                                 ["2", "不在", "absent.exe", "vmain.exe"]])
        self.assertEqual(rows[0][4].lower(), child_path.lower())
        self.assertEqual(rows[1][4], NOT_RUNNING)

        time.sleep(PERIOD * 1.5)  # at least one timer pass while the main program runs
        self.assertTrue(child.running, "the child was ended while its main program ran")
        self.assertNotIn("终结进程", self.log(hwnd))

        main.kill()
        ended_at = time.monotonic()
        child.wait_exit(PERIOD + 5)
        took = time.monotonic() - ended_at
        print(f"child ended {took:.2f} s after its main program", file=sys.stderr)
        self.assertLess(took, PERIOD + 5)
        wait_until(lambda: self.log(hwnd).count("     终结进程 助手") == 1, 5, what="the log line")
        self.wait_residual(hwnd, lambda r: len(r) == 2 and r[0][4] == NOT_RUNNING, "the child's row to say it is gone")
        time.sleep(PERIOD * 1.2)
        self.assertEqual(self.log(hwnd).count("     终结进程 助手"), 1, "ended once, logged once")
        # The pass that ended the child refreshed the status bar: it counts the end at once.
        self.assertEqual(self.bed.status_panes(hwnd)[6], "关闭次数：1")
        self.bed.open_tab(hwnd, PROCESS_TAB)
        self.choose(hwnd, ID_PROCESS_LIST, PROCESS_MENU, "删除选中")
        wait_until(lambda: self.bed.list_view(hwnd, ID_PROCESS_LIST)["count"] == 1, 5, what="the rule deleted")
        panes = self.bed.status_panes(hwnd)
        self.assertEqual(panes[6], "关闭次数：1")
        self.assertEqual(panes[3], "进程监控：监控中")
        self.assertEqual(panes[4], "程序列表：1")
        self.assertEqual(sql(self.bed.database_path(), "SELECT 进程名称 FROM 进程列表", readonly=True),
                         [{"进程名称": "other.exe"}])

    def test_rules_of_nothing_but_stars_in_the_database_make_no_rows_and_a_real_rule_still_works(self):
        # What a shared rule file of 2,000 rules of 255 "*" left in the database before the
        # import refused such texts: half a million rows a pass. Now no row, and the one real
        # rule after them lists and ends its child as ever.
        self.prepare([("vmain.exe", "助手：vleft.exe")])
        with sqlite3.connect(self.bed.database_path()) as db:
            db.executemany("INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径) VALUES ('窗口', ?, ?, '')",
                           [(f"main{i}.exe", "*" * 255) for i in range(2000)])
        child = self.waiter("vleft.exe")
        hwnd = self.start()
        self.assertEqual(self.bed.list_view(hwnd, ID_PROCESS_LIST, max_rows=0)["count"], 2001)
        child.wait_exit(PERIOD + 5)
        wait_until(lambda: self.log(hwnd).count("     终结进程 助手") == 1, 5, what="the log line")
        rows = self.wait_residual(hwnd, lambda r: r and r[0][4] == NOT_RUNNING, "the child's row to say it is gone")
        self.assertEqual([r[:4] for r in rows], [["1", "助手", "vleft.exe", "vmain.exe"]])
        self.bed.sync(hwnd, timeout=10)
        wait_until(lambda: self.bed.status_panes(hwnd)[5] == "残留进程：1", 5, what="the residual count")

    def test_with_the_setting_off_children_are_listed_but_left_alone(self):
        self.prepare([("vmain.exe", "助手：vchild.exe")], {"进程终结": "假"})
        child = self.waiter("vchild.exe")
        hwnd = self.start()
        rows = self.residual(hwnd)  # the start-up pass listed it already
        self.assertEqual(len(rows), 1)
        self.assertEqual(rows[0][4].lower(), self.bed.wine_path(child.exe).lower())
        time.sleep(PERIOD * 1.5)
        self.assertTrue(child.running)
        self.assertEqual(self.bed.status_panes(hwnd)[3], "进程监控：未监控")
        self.assertIn("     监控进程 关闭", self.log(hwnd))
        self.assertNotIn("终结进程", self.log(hwnd))

    # -- the menus

    def test_end_process_item_ends_the_main_program(self):
        self.prepare([("vmain.exe", "助手：vchild.exe")], {"进程终结": "假"})
        main = self.waiter("vmain.exe")
        hwnd = self.start()
        self.bed.open_tab(hwnd, PROCESS_TAB)
        self.choose(hwnd, ID_PROCESS_LIST, PROCESS_MENU, "结束进程")
        main.wait_exit(10)
        wait_until(lambda: "     主动结束进程 vmain.exe" in self.log(hwnd), 5, what="the log line")
        self.assertTrue(self.program.running)

    def test_residual_menu_switches_monitoring(self):
        self.prepare([("vmain.exe", "助手：vchild.exe")], {"进程终结": "假"})
        child = self.waiter("vchild.exe")
        hwnd = self.start()
        self.bed.open_tab(hwnd, RESIDUAL_TAB)
        # The stopped timer stays stopped until a start; "打开监控" starts it at one second.
        self.choose(hwnd, ID_RESIDUAL_LIST, RESIDUAL_MENU, "打开监控", select_first_row=False)
        opened = time.monotonic()
        child.wait_exit(1.0 + 5)
        print(f"child ended {time.monotonic() - opened:.2f} s after 打开监控", file=sys.stderr)
        wait_until(lambda: "     终结进程 助手" in self.log(hwnd), 5, what="the log line")
        self.assertIn("     监控进程 开启", self.log(hwnd))

        self.choose(hwnd, ID_RESIDUAL_LIST, RESIDUAL_MENU, "关闭监控", select_first_row=False)
        wait_until(lambda: self.log(hwnd).count("     监控进程 关闭") == 2, 5, what="the log line")
        second = self.waiter("vchild.exe")
        self.wait_residual(hwnd, lambda r: r and r[0][4] != NOT_RUNNING, "the new child listed", timeout=5)
        time.sleep(1.5)
        self.assertTrue(second.running, "ended while monitoring was closed")

    def explorer_windows(self, title: str) -> list[dict]:
        return [w for w in self.bed.windows(cls="ExplorerWClass", title=title) if w["visible"]]

    def close_explorers(self, title: str):
        for w in self.bed.windows(cls="ExplorerWClass", title=title):
            self.bed.post(w["hwnd"], 0x0010)  # WM_CLOSE

    def test_locate_items_show_the_file_in_explorer(self):
        self.prepare([("vmain.exe", "助手：vchild.exe*不在：absent.exe")], {"进程终结": "假"})
        self.addCleanup(self.close_explorers, "copies")
        child = self.waiter("vchild.exe")
        hwnd = self.start()
        self.assertEqual(self.explorer_windows("copies"), [])

        # The rule's path does not exist: nothing opens, the line is written all the same.
        self.bed.open_tab(hwnd, PROCESS_TAB)
        self.choose(hwnd, ID_PROCESS_LIST, PROCESS_MENU, "打开路径")
        wait_until(lambda: "     进程监控定位文件 C:\\Apps\\vmain.exe" in self.log(hwnd), 5, what="the log line")
        time.sleep(2)  # Explorer starts in a process of its own: give it time to show up wrongly
        self.assertEqual([w for w in self.bed.windows(cls="ExplorerWClass") if w["visible"]], [])

        # The running child's row: Explorer on its folder (the copies' folder).
        self.bed.open_tab(hwnd, RESIDUAL_TAB)
        self.choose(hwnd, ID_RESIDUAL_LIST, RESIDUAL_MENU, "文件定位")
        path = self.residual(hwnd)[0][4]
        self.assertEqual(path.lower(), self.bed.wine_path(child.exe).lower())
        # Wine's shell now and then drops a request to the running Explorer (a few of our runs,
        # the log line written all the same): one more choice of the item, noted, before failing.
        try:
            wait_until(lambda: self.explorer_windows("copies"), 30, what="an Explorer window on the folder")
        except AssertionError:
            print("no Explorer window after the first 文件定位; choosing it again", file=sys.stderr)
            self.choose(hwnd, ID_RESIDUAL_LIST, RESIDUAL_MENU, "文件定位")
            wait_until(lambda: self.explorer_windows("copies"), 40, what="an Explorer window on the folder")
        wait_until(lambda: "     进程监控定位文件 " + path in self.log(hwnd), 5, what="the log line")
        self.assertTrue(child.running)

    # -- single instance

    def test_second_start_activates_the_first_instance(self):
        first_hwnd = self.start()
        first = self.program
        self.bed.start_popup("--class", "VCover", "--title", "cover", "--size", "600x400", "--pos", "100,100")
        cover = self.bed.wait_window(cls="VCover", visible=True, timeout=20)
        wait_until(lambda: self.bed.info(cover["hwnd"])["foreground"], 10, what="the cover in front")
        self.assertFalse(self.bed.info(first_hwnd)["foreground"])

        second = self.bed.start_program()
        second.wait_exit(15)
        wait_until(lambda: self.bed.info(first_hwnd)["foreground"], 5, what="the first instance in front")
        self.assertTrue(first.running)
        self.assertEqual([w["hwnd"] for w in self.bed.windows(cls=MAIN_CLASS)], [first_hwnd])


if __name__ == "__main__":
    unittest.main()
