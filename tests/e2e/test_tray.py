#!/usr/bin/env python3
"""The program in the notification area under Wine: its icon after a start (a hidden one
too), a click that brings the window back to the centre, the tray menu's exit, the close
button as configured, and the tutorial buttons."""

from __future__ import annotations

import os
import shutil
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (ID_BUTTON1, ID_BUTTON2, ID_STATUS_BAR, MENU_CLASS, REPO, TRAY_MENU,  # noqa: E402
                     BedTestCase, tray_item_point, wait_until)
from harness.bed import work_dir  # noqa: E402

WM_CLOSE = 0x0010
WM_SYSCOMMAND = 0x0112
SC_MINIMIZE = 0xF020
SCREEN = (1280, 800)  # the harness's Xvfb screen


class TrayTest(BedTestCase):

    def start(self, *args: str, visible: bool | None = True) -> tuple[object, dict]:
        program = self.bed.start_program(*args)
        window = self.bed.wait_main_window(timeout=30, visible=visible)
        self.bed.sync(window["hwnd"])
        return program, window

    def icon(self) -> dict:
        return wait_until(lambda: self.bed.tray_icons() and self.bed.tray_icons()[0], 10, what="the tray icon")

    def click_icon(self, button: int = 1):
        left, top, right, bottom = self.icon()["rect"]
        self.bed.click((left + right) // 2, (top + bottom) // 2, button=button)

    def open_icon_menu(self) -> dict:
        left, top, right, bottom = self.icon()["rect"]
        return self.bed.context_menu((left + right) // 2, (top + bottom) // 2)

    def write_settings(self, text: str):
        self.bed.settings_path().parent.mkdir(parents=True, exist_ok=True)
        self.bed.settings_path().write_bytes(b"\xff\xfe" + ("[kqx]\r\n" + text).encode("utf-16-le"))

    def test_icon_after_a_hidden_start_and_a_click_shows_the_window_centred(self):
        _, window = self.start("-kqx", visible=None)
        self.assertFalse(window["visible"])
        # The icon goes in during start-up; the notification area shows it a moment later.
        wait_until(lambda: self.bed.tray_icons(), 5, what="the tray icon")
        self.assertEqual(len(self.bed.tray_icons()), 1, "one tray icon")
        self.click_icon()
        hwnd = window["hwnd"]
        wait_until(lambda: self.bed.info(hwnd)["visible"], 5, what="the main window to show")
        left, top, right, bottom = self.bed.info(hwnd)["rect"]
        self.assertEqual((left, top), ((SCREEN[0] - (right - left)) // 2, (SCREEN[1] - (bottom - top)) // 2))

    def test_a_minimised_window_comes_back_restored_and_centred(self):
        _, window = self.start()
        hwnd = window["hwnd"]
        self.bed.post(hwnd, WM_SYSCOMMAND, SC_MINIMIZE)
        wait_until(lambda: self.bed.info(hwnd)["iconic"], 5, what="the window to minimise")
        self.click_icon()
        wait_until(lambda: not self.bed.info(hwnd)["iconic"], 5, what="the window to be restored")
        left, top, right, bottom = self.bed.info(hwnd)["rect"]
        self.assertEqual((right - left, bottom - top), (1070, 570))
        self.assertEqual((left, top), ((SCREEN[0] - 1070) // 2, (SCREEN[1] - 570) // 2))

    def test_the_tray_menu_exits_although_close_hides(self):
        program, _ = self.start("-kqx", visible=None)
        menu = self.open_icon_menu()
        left, top, right, bottom = menu["rect"]
        self.bed.click((left + right) // 2, bottom - 12)  # the last item, "退出Vantrel"
        program.wait_exit(10)
        wait_until(lambda: not self.bed.tray_icons(), 5, what="the icon to go")

    def test_a_new_taskbar_gets_the_icon_back_at_once(self):
        # Under Wine the shell cannot be restarted without taking every program with it, so
        # the test does what a restart does to us: the icon is dropped and the new
        # taskbar announces itself.
        _, window = self.start("-kqx", visible=None)
        self.icon()
        self.assertTrue(self.bed.probe("drop-tray-icon", window["hwnd"], "100")["dropped"])
        wait_until(lambda: not self.bed.tray_icons(), 5, what="the icon to be dropped")
        time.sleep(1.5)  # the once-a-second check alone does not bring it back: same shell
        self.assertEqual(self.bed.tray_icons(), [])
        self.bed.probe("broadcast", "TaskbarCreated")
        self.icon()

    def test_adding_a_pop_up_rule_from_the_tray_keeps_a_hidden_window_hidden(self):
        _, window = self.start("-kqx", visible=None)
        menu = self.open_icon_menu()
        self.bed.click(*tray_item_point(menu["rect"], TRAY_MENU.index("拦截弹窗-添加")))
        editor = self.bed.wait_window(title=" 弹窗信息 1.0.4", visible=True, timeout=15)
        self.bed.sync(editor["hwnd"])
        self.bed.post(editor["hwnd"], WM_CLOSE)
        wait_until(lambda: not self.bed.windows(title=" 弹窗信息 1.0.4"), 10, what="the editor to close")
        time.sleep(0.5)
        self.assertFalse(self.bed.info(window["hwnd"])["visible"], "the hidden main window was shown")
        self.assertEqual(self.bed.message_boxes(), [], "nothing captured: nothing asked")

    def menu_states(self, menu: dict) -> dict:
        """Each text item of the open tray menu and whether it is enabled, once it is drawn
        (the first and last items are always enabled)."""
        def drawn():
            states = self.bed.tray_items_enabled(menu)
            return states if states[0] and states[-1] else None
        return dict(zip(TRAY_MENU, wait_until(drawn, 10, what="the tray menu drawn")))

    def save_picture(self, name: str, rect: list[int]):
        """A picture for the README: under the work folder, and with VANTREL_UPDATE_SCREENSHOT=1
        in docs/."""
        shot = self.bed.screenshot(work_dir() / "artifacts" / f"{name}-{self.bed.lang.split('.')[0]}.png", rect)
        print(f"screenshot: {shot}", file=sys.stderr)
        if os.environ.get("VANTREL_UPDATE_SCREENSHOT") == "1":
            shutil.copyfile(shot, REPO / "docs" / f"{name}.png")

    def choose(self, menu: dict, item: str):
        self.bed.click(*tray_item_point(menu["rect"], TRAY_MENU.index(item)))
        wait_until(lambda: not self.bed.windows(cls=MENU_CLASS, visible=True), 10, what="the menu to close")

    def test_pause_and_resume_from_the_tray_show_in_the_status_bar_and_the_menu(self):
        # No settings file: both monitors run from the start.
        _, window = self.start()
        hwnd = window["hwnd"]
        panes = lambda: self.bed.status_panes(hwnd, ID_STATUS_BAR)  # noqa: E731
        self.assertEqual(panes()[0], "弹窗拦截：拦截中")
        self.assertEqual(panes()[3], "进程监控：监控中")
        steps = [
            # chosen, status pane, its text afterwards, the items greyed in the next menu, the icon's tip
            ("暂停拦截-弹窗", 0, "弹窗拦截：未开启", {"暂停拦截-弹窗", "继续监控-进程"}, "未开启，进程监控：监控中"),
            ("继续拦截-弹窗", 0, "弹窗拦截：拦截中", {"继续拦截-弹窗", "继续监控-进程"}, "拦截中，进程监控：监控中"),
            ("暂停监控-进程", 3, "进程监控：未监控", {"继续拦截-弹窗", "暂停监控-进程"}, "拦截中，进程监控：未监控"),
            ("继续监控-进程", 3, "进程监控：监控中", {"继续拦截-弹窗", "继续监控-进程"}, "拦截中，进程监控：监控中"),
        ]
        tip = lambda: self.bed.probe("tooltips", self.icon()["hwnd"])["tips"]  # noqa: E731
        self.assertEqual(tip(), ["Vantrel – 弹窗拦截：拦截中，进程监控：监控中"])
        menu = self.open_icon_menu()
        greyed = {item for item, enabled in self.menu_states(menu).items() if not enabled}
        self.assertEqual(greyed, {"继续拦截-弹窗", "继续监控-进程"}, "running: the resume items are greyed")
        self.save_picture("tray-menu", menu["rect"])
        for chosen, pane, text, greyed_after, tip_after in steps:
            self.choose(menu, chosen)
            wait_until(lambda: panes()[pane] == text, 5, what=f"the status bar to read {text} after {chosen}")
            wait_until(lambda: tip() == ["Vantrel – 弹窗拦截：" + tip_after], 5, what=f"the tip after {chosen}")
            menu = self.open_icon_menu()
            greyed = {item for item, enabled in self.menu_states(menu).items() if not enabled}
            self.assertEqual(greyed, greyed_after, f"after {chosen}")
        self.bed.key("Escape")
        self.assertIn("     弹窗拦截 关闭", self.bed.text(hwnd, 1201))

    def test_close_button_hides_when_the_flag_is_missing(self):
        program, window = self.start()
        self.bed.post(window["hwnd"], WM_CLOSE)
        wait_until(lambda: not self.bed.info(window["hwnd"])["visible"], 5, what="the window to hide")
        time.sleep(0.5)
        self.assertTrue(program.running)
        self.assertEqual(len(self.bed.tray_icons()), 1)

    def test_close_button_ends_the_program_when_the_flag_is_false(self):
        self.bed.config_dir().mkdir(parents=True, exist_ok=True)
        self.write_settings("托盘事件=假\r\n")
        program, window = self.start()
        # The caption's close button, clicked like a person would.
        left, top, right, _ = window["rect"]
        client = self.bed.info(window["hwnd"])["client"]
        self.bed.click(right - 10, top + (client[1] - top) // 2)
        program.wait_exit(10)
        wait_until(lambda: not self.bed.tray_icons(), 5, what="the icon to go")

    def test_tutorial_buttons_open_our_pages(self):
        # Pages open with the shell's "open" verb; here .html opens in Notepad, whose
        # title names the file that was asked for.
        for key, value in ((r"HKCR\.html", "vantrel.testpage"),
                           (r"HKCR\vantrel.testpage\shell\open\command", 'notepad.exe "%1"')):
            self.bed.prefix.wine("reg", "add", key, "/ve", "/d", value, "/f")
        _, window = self.start()
        self.bed.open_tab(window["hwnd"], 5)
        for control, page in ((ID_BUTTON1, "拦截弹窗教程"), (ID_BUTTON2, "残留进程教程")):
            self.bed.click_in(self.bed.control(window["hwnd"], control)["hwnd"])
            notepad = wait_until(lambda: [w for w in self.bed.windows(visible=True) if page in w["title"]], 20,
                                 what=f"a window on {page}.html")
            self.assertIn(page, notepad[0]["title"])


if __name__ == "__main__":
    unittest.main()
