#!/usr/bin/env python3
"""Pop-up rules that could switch off the desktop or the program itself, under Wine: a rule
file with a rule of neither title nor class is refused whole; rules aimed at the taskbar,
the desktop and the program's own window are named by the import's review and, taken
anyway, never act; such rules found in the database are listed, told once and never act.
A pop-up whose program stops answering right after showing it is never forced (forcing
would wait on it for ever): the program keeps answering and goes on closing other pop-ups."""

from __future__ import annotations

import json
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import ID_POPUP_LIST, BedTestCase, sql, wait_until  # noqa: E402
from harness.bed import MAIN_CLASS  # noqa: E402

PASS_PERIOD = 2.0  # the pop-up pass's period after start-up
PROTECTED = "     受保护窗口，未拦截 "
TARGETLESS = "     规则未指定窗口标题或类名，不会拦截：2 条"
INSERT_POPUP = ("INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) "
                "VALUES ('{}', '{}', '0 x 0', '{}', '')")


def popup_file(rules: list[tuple[str, str, str]]) -> str:
    return json.dumps({"format": "vantrel-rules", "version": 1, "kind": "popup", "rules": [
        {"title": t, "class": c, "size": "0 x 0", "action": a, "source": ""} for t, c, a in rules]},
        ensure_ascii=False)


class WindowSafetyTest(BedTestCase):

    def drop(self, hwnd: str, name: str, content: str):
        (self.bed.prefix.drive_d / name).write_text(content, encoding="utf-8")
        r = self.bed.prefix.run(["wine", str(self.bed.tools / "vdrop.exe"), str(int(hwnd, 16)), "D:\\" + name],
                                timeout=30)
        self.assertIn(b'"posted":true', r.stdout)

    def answers(self, hwnd: str) -> bool:
        return self.bed.probe("send", hwnd, "0")["result"] != -1

    def desktop_state(self) -> list[tuple[str, bool]]:
        """The shell's windows and whether each is shown."""
        return sorted((w["class"], w["visible"]) for w in self.bed.windows()
                      if w["class"] in ("Shell_TrayWnd", "Progman", "#32769", "Wine System Tray"))

    def wait_passes(self, passes: int):
        time.sleep(PASS_PERIOD * passes + 0.5)

    def test_a_rule_file_aimed_at_the_desktop_is_refused_or_spared_and_the_program_stays(self):
        self.prepare([])
        bystander = self.bed.start_popup("--class", "Bystander", "--title", "")
        self.bed.wait_window(cls="Bystander")
        desktop = self.desktop_state()
        self.assertIn("Shell_TrayWnd", [c for c, _ in desktop], "Wine's taskbar window is there to be spared")
        hwnd = self.start()

        # Neither title nor class: the whole file is refused, naming the rule.
        self.drop(hwnd, "anything.json", popup_file([("广告", "AdClass", "关闭"), ("", "", "关闭")]))
        box = self.bed.wait_message_box(timeout=20)
        self.assertEqual(box["text"], "导入规则失败：第 2 条规则既没有窗口标题也没有窗口类名，会作用于任意窗口")
        self.bed.answer(box)
        self.assertEqual(sql(self.bed.database_path(), "SELECT COUNT(*) AS n FROM 弹窗拦截"), [{"n": 0}])

        # The taskbar, the shell's desktop and the program's own window by class: the review
        # names them; answered Yes, they are stored and never act.
        title = self.bed.info(hwnd)["title"]
        self.drop(hwnd, "shell.json", popup_file([
            ("", "Shell_TrayWnd", "隐藏"), ("", "Progman", "关闭"), ("", MAIN_CLASS, "关闭"), (title, "", "隐藏")]))
        box = self.bed.wait_message_box(timeout=20)
        self.assertIn("窗口类名属于系统桌面或任务栏，受保护，不会拦截：Shell_TrayWnd", box["text"])
        self.assertIn("窗口类名属于 Vantrel 自己的窗口，受保护，不会拦截：" + MAIN_CLASS, box["text"])
        self.bed.answer(box, "IDYES")
        box = self.bed.wait_message_box(timeout=20)
        self.assertTrue(box["text"].startswith("导入规则 4 条"), box["text"])
        self.bed.answer(box)

        self.wait_passes(4)
        self.assertEqual(self.desktop_state(), desktop, "the taskbar and the desktop are as they were")
        self.assertEqual([w["hwnd"] for w in self.bed.windows(cls=MAIN_CLASS)], [hwnd])
        self.assertTrue(self.bed.info(hwnd)["visible"], "the main window is not hidden")
        self.assertTrue(self.answers(hwnd))
        self.assertTrue(bystander.running and self.bed.windows(cls="Bystander"), "an unrelated window stays open")
        log = self.log(hwnd)
        self.assertEqual(log.count(PROTECTED + "Shell_TrayWnd"), 1, log)
        self.assertEqual(log.count(PROTECTED + MAIN_CLASS), 2, "one line for each rule that met it")
        self.assertNotIn("拦截弹窗", log)
        self.assertNotIn("隐藏弹窗", log)

    def test_rules_of_neither_title_nor_class_in_the_database_are_listed_and_never_act(self):
        self.prepare([INSERT_POPUP.format("", "", "关闭"), INSERT_POPUP.format("未知窗口", "", "隐藏")])
        bystander = self.bed.start_popup("--class", "Bystander", "--title", "")
        self.bed.wait_window(cls="Bystander")
        desktop = self.desktop_state()
        hwnd = self.start()
        self.assertEqual(self.bed.list_view(hwnd, ID_POPUP_LIST)["count"], 2, "both listed, to be fixed or deleted")
        self.wait_passes(4)
        self.assertEqual(self.desktop_state(), desktop)
        self.assertTrue(self.bed.info(hwnd)["visible"])
        self.assertTrue(self.answers(hwnd))
        self.assertTrue(bystander.running and self.bed.windows(cls="Bystander"), "the untitled window stays open")
        log = self.log(hwnd)
        self.assertEqual(log.count(TARGETLESS), 1, log)
        self.assertNotIn("拦截弹窗", log)

    def test_a_popup_whose_program_hangs_never_hangs_the_program(self):
        self.prepare([INSERT_POPUP.format("Hung ad", "HungAd", "关闭"),
                      INSERT_POPUP.format("Next ad", "NextAd", "关闭")])
        hwnd = self.start()
        hung = self.bed.start_popup("--class", "HungAd", "--title", "Hung ad", "--ignore-close", "--hang-after-show", "0")
        wait_until(lambda: "拦截弹窗 Hung ad" in self.log(hwnd), 20, what="the hung pop-up to be closed")
        # Its second is up, and up again: force-close would now re-parent it and wait.
        time.sleep(3)
        self.assertTrue(self.answers(hwnd), "the main window still answers")
        self.assertTrue(self.bed.windows(cls="HungAd"), "a hung window is not forced")
        self.assertTrue(hung.running)

        nxt = self.bed.start_popup("--class", "NextAd", "--title", "Next ad", "--ignore-close")
        self.bed.wait_window(cls="NextAd")
        wait_until(lambda: not self.bed.windows(cls="NextAd"), 20,
                   what="the next pop-up, which ignores WM_CLOSE, to be forced away")
        self.assertTrue(self.answers(hwnd))
        log = self.log(hwnd)
        self.assertEqual(log.count("拦截弹窗 Hung ad"), 1, "closed once, then left to its program: " + log)
        self.assertIn("拦截弹窗 Next ad", log)
        nxt.kill()


if __name__ == "__main__":
    unittest.main()
