#!/usr/bin/env python3
"""Rules that could harm the system, under Wine: a process rule naming the shell as a child
whose main program is absent leaves Wine's explorer.exe running over ten passes and says so
once in the log; a pop-up rule whose source is a UNC path is listed without opening it (a
file really waits behind that path: Wine maps \\\\host\\share to the prefix's dosdevices/unc
folder, so a read would show its description) and locating it asks first.

Autostart for a standard user is tested natively over the ports: Wine's registry has no
access control, so its machine key cannot be made unwritable here."""

from __future__ import annotations

import shutil
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (  # noqa: E402
    ID_POPUP_LIST, ID_RESIDUAL_LIST, BedTestCase, quote, wait_until)
from harness.bed import program_path  # noqa: E402

PERIOD = 3.0  # the process monitor's period after start-up
NOT_RUNNING = "程序未运行或已被关闭"
SPARED = "     受保护进程，未终结 "
POPUP_MENU = ["添加规则", "修改规则", "删除规则", "清空规则", "定位文件", "开始拦截", "停止拦截"]
UNC_SOURCE = "\\\\somehost\\share\\ad.exe"
PASSES = 10


class SafetyTest(BedTestCase):

    def shell_pid(self) -> int:
        trays = self.bed.windows(cls="Shell_TrayWnd")
        self.assertTrue(trays, "Wine's shell has its taskbar window")
        return trays[0]["pid"]

    # -- protected processes

    def test_a_rule_naming_explorer_as_a_child_never_ends_wines_shell(self):
        self.prepare([
            "INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径) VALUES "
            "('窗口', 'absent.exe', '桌面：explorer.exe', 'C:\\Apps\\absent.exe')",
            # A second rule whose child is started again each time a pass has ended it:
            # each ending is one more pass seen.
            "INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径) VALUES "
            "('窗口', 'gone.exe', '节拍：vtick.exe', 'C:\\Apps\\gone.exe')",
        ])
        shell = self.shell_pid()
        hwnd = self.start()
        for n in range(PASSES):
            tick = self.bed.start_waiter("vtick.exe")
            tick.wait_exit(PERIOD * 3 + 10)
        wait_until(lambda: self.log(hwnd).count("     终结进程 节拍") >= PASSES, 10, what="one ending per pass")

        self.assertEqual(self.shell_pid(), shell, "the same explorer.exe still runs")
        log = self.log(hwnd)
        self.assertEqual(log.count(SPARED + "explorer.exe"), 1, "told once, not at every pass")
        self.assertNotIn("终结进程 桌面", log)
        rows = self.bed.list_view(hwnd, ID_RESIDUAL_LIST)["rows"]
        shell_row = [r for r in rows if r[2] == "explorer.exe"]
        self.assertEqual(len(shell_row), 1, rows)
        self.assertNotEqual(shell_row[0][4], NOT_RUNNING, "listed as running")
        self.assertTrue(shell_row[0][4].lower().startswith("c:\\windows\\"), shell_row[0][4])

    # -- network paths

    def test_a_unc_source_path_is_listed_without_being_opened_and_locating_it_asks(self):
        # The same executable, with its version resource, behind a local path and behind
        # the UNC path.
        share = self.bed.prefix.path / "dosdevices" / "unc" / "somehost" / "share"
        share.mkdir(parents=True, exist_ok=True)
        self.addCleanup(shutil.rmtree, self.bed.prefix.path / "dosdevices" / "unc", True)
        shutil.copyfile(program_path(), share / "ad.exe")
        local = self.bed.prefix.drive_d / "apps"
        local.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(program_path(), local / "ad.exe")
        reachable = self.bed.prefix.wine("cmd", "/c", f"if exist {UNC_SOURCE} echo reachable", check=False)
        self.assertIn("reachable", reachable.stdout.decode(errors="replace"), "Wine finds the file behind the UNC path")

        rule = ("INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES "
                "('广告', 'AdClass', '0 x 0', '关闭', {})")
        self.prepare([rule.format(quote(UNC_SOURCE)), rule.format(quote("D:\\apps\\ad.exe"))])
        started = time.monotonic()
        hwnd = self.start()
        rows = self.bed.list_view(hwnd, ID_POPUP_LIST)["rows"]
        print(f"main window with its lists after {time.monotonic() - started:.2f} s", file=sys.stderr)
        self.assertEqual([(r[5], r[6]) for r in rows],
                         [("", UNC_SOURCE), ("Vantrel", "D:\\apps\\ad.exe")],
                         "the local copy's description is read, the one behind the share is not")

        # 定位文件 on the UNC rule: a question, answered No, and no Explorer window.
        self.bed.choose_list_item(hwnd, ID_POPUP_LIST, POPUP_MENU.index("定位文件"), select_first_row=True)
        box = self.bed.wait_message_box(timeout=20)
        self.assertEqual(box["text"], f"该文件位于网络位置 {UNC_SOURCE}，是否打开？")
        self.bed.answer(box, "IDNO")
        wait_until(lambda: "弹窗拦截定位文件 " + UNC_SOURCE in self.log(hwnd), 10, what="the log line")
        self.assertEqual([w for w in self.bed.windows(cls="ExplorerWClass") if w["visible"]], [])


if __name__ == "__main__":
    unittest.main()
