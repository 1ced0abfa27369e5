#!/usr/bin/env python3
"""Pop-up interception under Wine: rules put into the database before start-up act on
real windows of the helper program; the settings check boxes, clicked with the mouse,
write the settings file and the autostart value, and a restart honours them."""

from __future__ import annotations

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (  # noqa: E402
    ID_ACTIVITY_LOG, ID_AUTOSTART_BOX, ID_FORCE_CLOSE_BOX, ID_POPUP_BOX, BedTestCase, quote, sql,
    wait_until)

RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
RUN_KEY_USER = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
SETTINGS_TAB = 4
PERIOD = 2.0  # the interception timer's period after start-up


class PopupInterceptionTest(BedTestCase):

    # -- helpers

    def prepare(self, rules: list[tuple[str, str, str, str]], settings: dict[str, str] | None = None):
        """A database with these rules (title, class, size, action) and a settings file."""
        program = self.bed.start_program()
        self.bed.sync(self.bed.wait_main_window(timeout=30)["hwnd"])
        program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        for title, cls, size, action in rules:
            sql(self.bed.database_path(),
                "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES "
                f"({quote(title)}, {quote(cls)}, {quote(size)}, {quote(action)}, '')")
        if settings is not None:
            lines = "[kqx]\r\n" + "".join(f"{k}={v}\r\n" for k, v in settings.items())
            self.bed.settings_path().write_bytes(b"\xff\xfe" + lines.encode("utf-16-le"))

    def start(self) -> str:
        self.program = self.bed.start_program()
        window = self.bed.wait_main_window(timeout=30)
        self.bed.sync(window["hwnd"])
        return window["hwnd"]

    def log(self, hwnd: str) -> str:
        return self.bed.text(hwnd, ID_ACTIVITY_LOG)

    def log_count(self, hwnd: str, message: str) -> int:
        return self.log(hwnd).count(message)

    def popup(self, cls: str, title: str, *extra: str, wait: bool = True):
        """Opens a pop-up; one that a rule closes may be gone before it could be seen, so
        `wait` is for windows that stay."""
        self.bed.start_popup("--class", cls, "--title", title, "--size", "400x300", *extra)
        return self.bed.wait_window(cls=cls, timeout=20) if wait else None

    def windows_of(self, cls: str) -> list[dict]:
        return self.bed.windows(cls=cls)

    def click_control(self, hwnd: str, control_id: int):
        self.bed.click_in(self.bed.control(hwnd, control_id)["hwnd"], dx=8)

    def settings_text(self) -> str:
        data = self.bed.settings_path().read_bytes()
        self.assertTrue(data.startswith(b"\xff\xfe"), "a new settings file starts with a UTF-16LE mark")
        return data[2:].decode("utf-16-le")

    # -- interception

    def test_close_rule_closes_its_window_and_counts(self):
        title = "每日热点 🎉 Deal"
        self.prepare([(title, "VAdWindow", "0 x 0", "关闭")], {"强制关闭": "假"})
        hwnd = self.start()
        self.popup("VAdWindow", title, wait=False)
        wait_until(lambda: self.log_count(hwnd, "     拦截弹窗 " + title) == 1, 20, what="the log line")
        wait_until(lambda: not self.windows_of("VAdWindow"), 5, what="the pop-up to be closed")
        self.assertEqual(self.bed.status_panes(hwnd)[2], "拦截数量：1")
        self.assertEqual(self.bed.status_panes(hwnd)[0], "弹窗拦截：拦截中")

    def test_a_new_matching_window_goes_at_once_and_counts_once(self):
        self.prepare([("Instant ad", "VInstant", "0 x 0", "关闭")], {"强制关闭": "假"})
        hwnd = self.start()
        latencies = []
        for round_ in range(3):
            started = time.monotonic()
            self.bed.start_popup("--class", "VInstant", "--title", "Instant ad", "--size", "300x200")
            # Polled tightly: the window may be gone before a slower look would find it. The
            # time allowed includes starting the helper, which takes seconds on a loaded Wine.
            wait_until(lambda: self.log_count(hwnd, "     拦截弹窗 Instant ad") == round_ + 1, PERIOD * 3 + 10,
                       interval=0.02, what="the pop-up to be intercepted")
            latencies.append(time.monotonic() - started)
            # The line is written as WM_CLOSE goes out; the window ends when its owner reads it.
            wait_until(lambda: self.windows_of("VInstant") == [], 5, what="the intercepted pop-up to close")
        time.sleep(PERIOD * 1.2)  # a timer pass later: nothing more to do
        self.assertEqual(self.log_count(hwnd, "     拦截弹窗 Instant ad"), 3, "logged once per window")
        self.assertEqual(self.bed.status_panes(hwnd)[2], "拦截数量：3", "counted once per window")
        print("start-to-intercepted (includes starting the helper under Wine): "
              + ", ".join(f"{t * 1000:.0f} ms" for t in latencies), file=sys.stderr)

    def test_rule_for_an_untitled_window_logs_unknown(self):
        self.prepare([("未知窗口", "VAdWindow", "400 x 300", "")], {"强制关闭": "假"})
        hwnd = self.start()
        self.popup("VAdWindow", "has a title")
        self.popup("VAdWindow", "", wait=False)
        wait_until(lambda: "     拦截弹窗 未知窗口" in self.log(hwnd), 20, what="the untitled pop-up's line")
        wait_until(lambda: len(self.windows_of("VAdWindow")) == 1, 5, what="the untitled pop-up to close")
        self.assertEqual([w["title"] for w in self.windows_of("VAdWindow")], ["has a title"])
        self.assertIn("     拦截弹窗 未知窗口", self.log(hwnd))

    def test_letter_case_is_ignored_as_the_system_folds_it(self):
        # The system's folding, not a stand-in: Latin-1, Cyrillic and full-width letters
        # fold, and ß does not become SS.
        self.prepare([("ÄRGER ПРИВЕТ ＡＤ", "VCASEWINDOW", "0 x 0", "关闭"),
                      ("STRASSE", "VStreet", "0 x 0", "关闭")], {"强制关闭": "假"})
        hwnd = self.start()
        self.popup("VStreet", "straße")
        self.popup("VCaseWindow", "ärger привет ａｄ", wait=False)
        wait_until(lambda: self.log_count(hwnd, "     拦截弹窗 ÄRGER ПРИВЕТ ＡＤ") == 1, 20, what="the log line")
        wait_until(lambda: not self.windows_of("VCaseWindow"), 5, what="the pop-up to be closed")
        # The pass that closed it looked at every rule, with the other window already there.
        self.assertEqual([w["title"] for w in self.windows_of("VStreet")], ["straße"])
        self.assertNotIn("     拦截弹窗 STRASSE", self.log(hwnd))

    def test_hide_rule_hides_a_visible_window_once(self):
        self.prepare([("Floating ad", "VFloat", "400 x 300", "隐藏")])
        hwnd = self.start()
        self.popup("VFloat", "Floating ad")
        wait_until(lambda: self.windows_of("VFloat") and not self.windows_of("VFloat")[0]["visible"], PERIOD * 3,
                   what="the pop-up to be hidden")
        time.sleep(PERIOD * 1.5)  # a further pass finds it hidden: no second line
        self.assertEqual(self.log_count(hwnd, "     隐藏弹窗 Floating ad"), 1)
        self.assertEqual(self.bed.status_panes(hwnd)[2], "拦截数量：1")

    def test_wrong_size_is_left_alone(self):
        self.prepare([("Sized", "VSized", "401 x 300", "关闭")])
        hwnd = self.start()
        self.popup("VSized", "Sized")
        time.sleep(PERIOD * 2.5)
        self.assertEqual(len(self.windows_of("VSized")), 1)
        self.assertNotIn("拦截弹窗", self.log(hwnd))

    def test_stubborn_window_is_logged_and_counted_once_without_force_close(self):
        self.prepare([("Stubborn", "VStubborn", "0 x 0", "关闭")], {"强制关闭": "假"})
        hwnd = self.start()
        self.popup("VStubborn", "Stubborn", "--ignore-close")
        wait_until(lambda: self.log_count(hwnd, "     拦截弹窗 Stubborn") == 1, PERIOD * 4,
                   what="a pass acting on the stubborn window")
        time.sleep(PERIOD * 3)  # more passes find it still there
        self.assertEqual(self.log_count(hwnd, "     拦截弹窗 Stubborn"), 1, "logged once, not once a pass")
        self.assertEqual(self.bed.status_panes(hwnd)[2], "拦截数量：1")
        self.assertEqual(len(self.windows_of("VStubborn")), 1, "closed although it ignores WM_CLOSE")

    def test_stubborn_window_is_force_closed_when_asked(self):
        self.prepare([("Stubborn", "VStubborn", "0 x 0", "关闭")], {"强制关闭": "真"})
        hwnd = self.start()
        self.popup("VStubborn", "Stubborn", "--ignore-close")
        wait_until(lambda: not self.windows_of("VStubborn"), PERIOD * 3 + 1, what="the force-close")
        self.assertEqual(self.log_count(hwnd, "     拦截弹窗 Stubborn"), 1)

    # -- settings and autostart

    def test_check_boxes_write_the_settings_file_and_a_restart_honours_them(self):
        self.prepare([("Ad", "VAdWindow", "0 x 0", "关闭")])
        self.assertFalse(self.bed.settings_path().exists())
        hwnd = self.start()
        self.assertIn("     弹窗拦截 开启", self.log(hwnd))
        self.bed.open_tab(hwnd, SETTINGS_TAB)
        self.assertEqual(self.bed.checked(hwnd, ID_POPUP_BOX), 1)
        self.click_control(hwnd, ID_POPUP_BOX)
        wait_until(lambda: self.bed.settings_path().exists(), 5, what="the settings file")
        self.assertEqual(self.bed.checked(hwnd, ID_POPUP_BOX), 0)
        self.click_control(hwnd, ID_FORCE_CLOSE_BOX)
        wait_until(lambda: "强制关闭=假" in self.settings_text(), 5, what="the force-close flag")
        text = self.settings_text()
        self.assertIn("[kqx]", text)
        self.assertIn("弹窗拦截=假", text)

        self.program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        hwnd = self.start()
        self.assertIn("     弹窗拦截 关闭", self.log(hwnd))
        self.assertNotIn("     弹窗拦截 开启", self.log(hwnd))
        self.assertEqual(self.bed.status_panes(hwnd)[0], "弹窗拦截：未开启")
        self.assertEqual(self.bed.checked(hwnd, ID_POPUP_BOX), 0)
        self.assertEqual(self.bed.checked(hwnd, ID_FORCE_CLOSE_BOX), 0)
        self.popup("VAdWindow", "Ad")
        time.sleep(PERIOD * 2)
        self.assertEqual(len(self.windows_of("VAdWindow")), 1, "interception off, yet the pop-up was closed")

    def test_settings_file_of_an_earlier_version_in_gbk_is_read_on_a_chinese_system(self):
        if not self.bed.lang.startswith("zh_CN"):
            self.skipTest("a GBK file is read in the system code page, which is 936 only on a Chinese system")
        self.prepare([])
        self.bed.settings_path().write_bytes("[kqx]\r\n弹窗拦截=假\r\n强制关闭=假\r\n".encode("gbk"))
        hwnd = self.start()
        self.assertIn("     弹窗拦截 关闭", self.log(hwnd))
        self.assertEqual(self.bed.checked(hwnd, ID_POPUP_BOX), 0)
        self.assertEqual(self.bed.checked(hwnd, ID_FORCE_CLOSE_BOX), 0)

    def test_autostart_on_and_off_write_and_remove_the_run_value(self):
        # The program runs from the build folder, which its user can change (Wine lets every
        # user change every folder): its autostart value is that user's alone, never the
        # machine's, though Wine runs it with administrator rights.
        for key in (RUN_KEY, RUN_KEY_USER):
            self.bed.prefix.wine("reg", "delete", key, "/v", "Vantrel", "/f", check=False)
        hwnd = self.start()
        self.bed.open_tab(hwnd, SETTINGS_TAB)
        self.assertEqual(self.bed.checked(hwnd, ID_AUTOSTART_BOX), 0)

        self.click_control(hwnd, ID_AUTOSTART_BOX)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], "设置开机自启成功，下次开机时，软件将在后台自动运行")
        self.bed.answer(box)
        data = self.bed.prefix.reg_query(RUN_KEY_USER, "Vantrel")
        exe = self.bed.wine_path(self.program.exe)
        self.assertEqual(data, f'"{exe}"-kqx')
        self.assertIsNone(self.bed.prefix.reg_query(RUN_KEY, "Vantrel"), "the machine's Run key was written")
        wait_until(lambda: "     设置软件自启 成功" in self.log(hwnd), 5, what="the log line")
        self.assertEqual(self.bed.checked(hwnd, ID_AUTOSTART_BOX), 1)

        self.click_control(hwnd, ID_AUTOSTART_BOX)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], "取消开机自启成功")
        self.bed.answer(box)
        self.assertIsNone(self.bed.prefix.reg_query(RUN_KEY_USER, "Vantrel"))
        wait_until(lambda: "     取消软件自启 成功" in self.log(hwnd), 5, what="the log line")
        self.assertEqual(self.bed.checked(hwnd, ID_AUTOSTART_BOX), 0)


if __name__ == "__main__":
    unittest.main()
