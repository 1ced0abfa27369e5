#!/usr/bin/env python3
"""Hidden windows come back under Wine: a hide rule hides a helper window; the tray menu's
"恢复隐藏窗口" shows it again and its rule leaves it visible pass after pass, while it still
hides the next window of its kind; the list menu's "恢复此规则隐藏的窗口" gives that one back.
A window hidden before "退出Vantrel" stays hidden, and the next start's tray gives it back,
for good: a start after that does not hide it again."""

from __future__ import annotations

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (  # noqa: E402
    ID_ACTIVITY_LOG, ID_POPUP_LIST, MENU_CLASS, TRAY_MENU, BedTestCase, quote, sql, wait_until)

PERIOD = 2.0  # the interception timer's period after start-up
WM_KEYDOWN = 0x100
VK_RETURN, VK_END, VK_HOME, VK_RIGHT, VK_DOWN = 0x0D, 0x23, 0x24, 0x27, 0x28
POPUP_MENU = ["添加规则", "修改规则", "删除规则", "清空规则", "定位文件", "开始拦截", "停止拦截", "恢复此规则隐藏的窗口",
              "导出规则…", "导入规则…"]
AD_CLASS, AD_TITLE = "VHiddenAd", "隐藏的广告 Ad"


class RestoreHiddenTest(BedTestCase):

    def start_with_hide_rule(self) -> str:
        """The program with one hide rule in its database, its main window shown."""
        program = self.bed.start_program()
        self.bed.sync(self.bed.wait_main_window(timeout=30)["hwnd"])
        program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        sql(self.bed.database_path(),
            "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES "
            f"({quote(AD_TITLE)}, {quote(AD_CLASS)}, '0 x 0', '隐藏', '')")
        self.program = self.bed.start_program()
        window = self.bed.wait_main_window(timeout=30)
        self.bed.sync(window["hwnd"])
        return window["hwnd"]

    def hidden_ad(self, known: set[str]) -> str:
        """Opens a window the rule hides; its handle once it is hidden. Low on the screen:
        shown again, it must not cover the rule list the test clicks next."""
        self.bed.start_popup("--class", AD_CLASS, "--title", AD_TITLE, "--size", "400x200", "--pos", "10,590")

        def new_and_hidden():
            fresh = [w for w in self.bed.windows(cls=AD_CLASS) if w["hwnd"] not in known]
            return fresh[0]["hwnd"] if fresh and not fresh[0]["visible"] else None
        return wait_until(new_and_hidden, PERIOD * 3 + 20, what="the pop-up to be hidden by its rule")

    def visible(self, hwnd: str) -> bool:
        return bool(self.bed.info(hwnd)["visible"])

    def log(self, hwnd: str) -> str:
        return self.bed.text(hwnd, ID_ACTIVITY_LOG)

    def open_icon_menu(self) -> dict:
        icon = wait_until(lambda: self.bed.tray_icons() and self.bed.tray_icons()[0], 10, what="the tray icon")
        left, top, right, bottom = icon["rect"]
        return self.bed.context_menu((left + right) // 2, (top + bottom) // 2)

    def choose_hidden_window_entry(self, last: bool = False):
        """Tray menu, "恢复隐藏窗口", then its first entry (the newest hidden window) or its
        last ("全部恢复"), with the keys a person would press: the menu's loop reads them
        whichever of its windows they are posted to."""
        menu = self.open_icon_menu()
        keys = [VK_HOME] + [VK_DOWN] * TRAY_MENU.index("恢复隐藏窗口") + [VK_RIGHT]
        for key in keys:
            self.bed.post(menu["hwnd"], WM_KEYDOWN, key)
        wait_until(lambda: len(self.bed.windows(cls=MENU_CLASS, visible=True)) >= 2, 10, what="the submenu to open")
        if last:
            self.bed.post(menu["hwnd"], WM_KEYDOWN, VK_END)
        self.bed.post(menu["hwnd"], WM_KEYDOWN, VK_RETURN)
        wait_until(lambda: not self.bed.windows(cls=MENU_CLASS, visible=True), 10, what="the menu to close")

    def exit_from_tray(self):
        """"退出Vantrel", the tray menu's last item, as a person clicks it."""
        menu = self.open_icon_menu()
        left, top, right, bottom = menu["rect"]
        self.bed.click((left + right) // 2, bottom - 12)
        self.program.wait_exit(10)
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")

    def start_again(self) -> str:
        self.program = self.bed.start_program()
        window = self.bed.wait_main_window(timeout=30)
        self.bed.sync(window["hwnd"])
        return window["hwnd"]

    def stored_hidden_windows(self) -> list[dict]:
        return sql(self.bed.database_path(), "SELECT 窗口句柄, 已恢复 FROM 隐藏窗口 ORDER BY 编号序列", readonly=True)

    def stays_visible(self, hwnd: str, passes: int):
        """Watches the window for `passes` periods of the timer: it must never be hidden."""
        end = time.monotonic() + PERIOD * passes
        while time.monotonic() < end:
            self.assertTrue(self.visible(hwnd), "the rule hid the window it gave back")
            time.sleep(0.2)

    def test_a_hide_rule_then_the_tray_restores_the_window_and_it_stays_visible(self):
        main = self.start_with_hide_rule()
        ad = self.hidden_ad(set())
        self.choose_hidden_window_entry()
        wait_until(lambda: self.visible(ad), 10, what="the hidden window to be shown again")
        wait_until(lambda: "     恢复弹窗 " + AD_TITLE in self.log(main), 5, what="the restore's log line")
        self.stays_visible(ad, passes=4)
        # The rule still works: the next window of its kind is hidden, the restored one stays.
        second = self.hidden_ad({ad})
        self.assertTrue(self.visible(ad))
        self.assertEqual(self.log(main).count("     隐藏弹窗 " + AD_TITLE), 2)
        # The list menu's item gives back what the selected rule hid.
        self.bed.choose_list_item(main, ID_POPUP_LIST, POPUP_MENU.index("恢复此规则隐藏的窗口"), select_first_row=True)
        wait_until(lambda: self.visible(second), 10, what="the rule's hidden window to be shown again")
        self.stays_visible(second, passes=3)
        self.assertTrue(self.visible(ad))
        self.assertEqual(self.log(main).count("     恢复弹窗 " + AD_TITLE), 2)

    def test_restore_all_from_the_tray_gives_back_every_hidden_window(self):
        main = self.start_with_hide_rule()
        first = self.hidden_ad(set())
        second = self.hidden_ad({first})
        self.choose_hidden_window_entry(last=True)
        wait_until(lambda: self.visible(first) and self.visible(second), 10, what="both windows to be shown again")
        self.stays_visible(first, passes=3)
        self.assertTrue(self.visible(second))
        self.assertEqual(self.log(main).count("     恢复弹窗 " + AD_TITLE), 2)

    def test_a_window_hidden_before_an_exit_comes_back_from_the_next_starts_tray(self):
        self.start_with_hide_rule()
        ad = self.hidden_ad(set())
        self.exit_from_tray()
        self.assertFalse(self.visible(ad), "the exit showed the window the user wanted hidden")
        self.assertEqual(self.stored_hidden_windows(), [{"窗口句柄": int(ad, 16), "已恢复": 0}])
        main = self.start_again()
        self.assertFalse(self.visible(ad))
        self.choose_hidden_window_entry()
        wait_until(lambda: self.visible(ad), 10, what="the window hidden before the exit to be shown again")
        wait_until(lambda: "     恢复弹窗 " + AD_TITLE in self.log(main), 5, what="the restore's log line")
        self.stays_visible(ad, passes=4)
        self.assertEqual(self.stored_hidden_windows(), [{"窗口句柄": int(ad, 16), "已恢复": 1}])
        # Given back for as long as the window lives: the start after the next leaves it too.
        self.exit_from_tray()
        self.assertTrue(self.visible(ad))
        self.start_again()
        self.stays_visible(ad, passes=3)


if __name__ == "__main__":
    unittest.main()
