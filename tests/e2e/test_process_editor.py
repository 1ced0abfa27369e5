#!/usr/bin/env python3
"""The process rule editor with the real mouse and keyboard under Wine: the process list's
menu opens it, the capture icon is dragged onto a helper "main program", the rule text is
typed, and closing with Yes stores a rule whose child the monitor ends once the main
program is gone. A capture over a control inside a window leaves the name empty, and such
an editor closes without a word."""

from __future__ import annotations

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (ID_ACTIVITY_LOG, ID_PROCESS_LIST, TRAY_MENU, BedTestCase, quote, sql, tray_item_point,  # noqa: E402
                     wait_until)

EDITOR_CAPTION = " 进程信息 1.0.2"
# Editor controls (src/platform/control_ids.h).
FIELD = {name: 2201 + i for i, name in enumerate(["句柄", "标题", "名称", "路径", "规则文本"])}
ID_CAPTURE_ICON = 2211
WM_CLOSE = 0x0010
PROCESS_TAB = 1
PROCESS_MENU = ["添加数据", "修改信息", "删除选中", "清空列表", "结束进程", "打开路径", "开始监控", "停止监控"]
PERIOD = 3.0  # the process monitor's period after start-up
ADD_QUESTION = "已获取到进程数据，是否添加并监控此程序的残留进程？"
CHANGE_QUESTION = "进程数据已被改动，是否修改并保存？"
GIVE_UP_QUESTION = "已获取到进程数据，但规则文本为空，关闭后不会保存。\n是否放弃本次获取的数据？选“否”返回填写规则文本。"


class ProcessEditorTest(BedTestCase):

    # -- helpers

    def start_main(self) -> str:
        self.program = self.bed.start_program()
        window = self.bed.wait_main_window(timeout=30, program=self.program)
        self.bed.sync(window["hwnd"])
        return window["hwnd"]

    def start_target(self, name: str, cls: str, title: str, *extra: str) -> dict:
        """A helper program with one window, run under the executable name `name`."""
        # Below the editor, which reaches down to y 490 at 96 DPI.
        self.bed.start(self.bed.tools / "vpopup.exe", "--class", cls, "--title", title, "--size", "400x300",
                       "--pos", "700,500", *extra, name=name)
        return self.bed.wait_window(cls=cls, timeout=20, visible=True)

    def choose(self, main: str, item: str):
        """Right-clicks the process list and picks the item with the arrow keys."""
        self.bed.choose_list_item(main, ID_PROCESS_LIST, PROCESS_MENU.index(item))

    def wait_editor(self, main: str) -> str:
        editor = self.bed.wait_window(title=EDITOR_CAPTION, timeout=15, visible=True)
        self.bed.sync(editor["hwnd"])
        wait_until(lambda: not self.bed.info(main)["visible"], 5, what="the main window to hide")
        return editor["hwnd"]

    def open_editor(self, main: str, item: str = "添加数据") -> str:
        self.bed.open_tab(main, PROCESS_TAB)
        self.choose(main, item)
        return self.wait_editor(main)

    def field(self, editor: str, name: str) -> str:
        return self.bed.text(editor, FIELD[name])

    def centre(self, hwnd: str, control_id: int | None = None) -> tuple[int, int]:
        rect = (self.bed.control(hwnd, control_id) if control_id else self.bed.info(hwnd))["rect"]
        return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2

    def title_bar(self, hwnd: str) -> tuple[int, int]:
        left, top, right, _ = self.bed.info(hwnd)["rect"]
        return (left + right) // 2, top + 10

    def drag_capture_onto(self, editor: str, point: tuple[int, int]):
        self.bed.drag(self.centre(editor, ID_CAPTURE_ICON), point, steps=8, pause=0.06, hold=0.4, window=editor)

    def type_into(self, editor: str, name: str, text: str):
        """Clicks into the field, selects what it holds and types over it, one character
        at a time. xdotool types a character missing from the keyboard map by remapping a
        spare key, and Wine now and then reads such a key before it has seen the new map:
        the character is lost. A lost character is typed again, as a person would."""
        before = self.field(editor, name)

        def select_all():
            self.bed.click(*self.centre(editor, FIELD[name]))
            self.bed.key("End", "shift+Home")
        select_all()
        for i, char in enumerate(text):
            prefix = text[:i + 1]
            for attempt in range(3):
                self.bed.xdotool("type", "--delay", "40", char)
                try:
                    wait_until(lambda: self.field(editor, name) == prefix, 2, interval=0.05,
                               what=f"{prefix!r} in {name}")
                    break
                except AssertionError:
                    held = self.field(editor, name)
                    if i == 0 and held == before and before != "" and attempt < 2:
                        # The click came before the editor took the keyboard: nothing was
                        # replaced. Click and select again, as a person would.
                        select_all()
                        continue
                    if held != text[:i] or attempt == 2:
                        raise AssertionError(f"typing {text!r} into {name}: the field holds {held!r}") from None

    def close_editor(self, editor: str):
        self.bed.post(editor, WM_CLOSE)

    def rules(self) -> list[dict]:
        return sql(self.bed.database_path(), "SELECT 主程序名, 进程名称, 规则文本, 文件路径 FROM 进程列表",
                   readonly=True)

    def log(self, main: str) -> str:
        return self.bed.text(main, ID_ACTIVITY_LOG)

    # -- tests

    def test_capture_a_main_program_type_the_rule_and_its_child_is_ended_after_it(self):
        target = self.start_target("vmain.exe", "VMainApp", "主程序 Main")
        target_program = self.bed.programs[-1]
        child = self.bed.start_waiter("vchild.exe")
        main = self.start_main()
        editor = self.open_editor(main)
        for name in FIELD:
            self.assertEqual(self.field(editor, name), "", name)

        self.drag_capture_onto(editor, self.title_bar(target["hwnd"]))
        self.assertEqual(self.field(editor, "句柄"), str(int(target["hwnd"], 16)))
        self.assertEqual(self.field(editor, "标题"), "主程序 Main")
        self.assertEqual(self.field(editor, "名称").lower(), "vmain.exe")
        path = self.field(editor, "路径")
        self.assertEqual(path.lower(), self.bed.wine_path(target_program.exe).lower())

        rule_text = "助手：vchild.exe*更新：updater.exe"
        self.type_into(editor, "规则文本", rule_text)
        self.close_editor(editor)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], ADD_QUESTION)
        self.bed.answer(box, "IDYES")
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")
        # The window comes back as the box closes; the rule is written right after.
        wait_until(lambda: self.rules() != [], 10, what="the rule to be saved")
        self.assertEqual(self.rules(), [{"主程序名": "主程序 Main", "进程名称": self.field_name_seen(path),
                                         "规则文本": rule_text, "文件路径": path}])
        wait_until(lambda: self.bed.list_view(main, ID_PROCESS_LIST)["count"] == 1, 5, what="the list refilled")
        row = self.bed.list_view(main, ID_PROCESS_LIST)["rows"][0]
        self.assertEqual(row[1:5], ["主程序 Main", self.field_name_seen(path), rule_text, path])

        time.sleep(PERIOD * 1.2)  # a pass while the main program runs leaves the child alone
        self.assertTrue(child.running, "the child was ended while its main program ran")
        target_program.kill()
        child.wait_exit(PERIOD + 5)
        wait_until(lambda: "     终结进程 助手" in self.log(main), 5, what="the log line")

    def field_name_seen(self, path: str) -> str:
        """The executable name as the snapshot reports it: the file name of the path."""
        return path.rsplit("\\", 1)[-1]

    def test_a_capture_over_a_control_leaves_the_name_empty_and_saves_nothing(self):
        target = self.start_target("vhost.exe", "VHostApp", "Host", "--child", "Button:101:Skip")
        main = self.start_main()
        editor = self.open_editor(main)
        button = self.bed.control(target["hwnd"], 101)
        self.drag_capture_onto(editor, self.centre(button["hwnd"]))
        self.assertEqual(self.field(editor, "句柄"), str(int(button["hwnd"], 16)))
        self.assertEqual(self.field(editor, "标题"), "Skip")
        self.assertTrue(self.field(editor, "路径").lower().endswith("vhost.exe"), self.field(editor, "路径"))
        self.assertEqual(self.field(editor, "名称"), "")
        self.type_into(editor, "规则文本", "助手：vchild.exe")
        self.close_editor(editor)
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")
        wait_until(lambda: not self.bed.windows(title=EDITOR_CAPTION), 5, what="the editor to go")
        time.sleep(1.0)  # a question would have come with the main window
        self.assertEqual(self.bed.message_boxes(), [])
        self.assertEqual(self.rules(), [])

    def test_closing_with_a_capture_and_no_rule_text_asks_and_no_goes_back_to_the_capture(self):
        target = self.start_target("vmain.exe", "VMainApp", "主程序 Main")
        main = self.start_main()
        editor = self.open_editor(main)
        self.drag_capture_onto(editor, self.title_bar(target["hwnd"]))
        captured = {name: self.field(editor, name) for name in ("标题", "名称", "路径")}
        self.assertEqual(captured["名称"].lower(), "vmain.exe")
        self.close_editor(editor)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"].replace("\r\n", "\n"), GIVE_UP_QUESTION)
        self.bed.answer(box, "IDNO")
        # No: the editor opens again holding what was captured, the text still to type.
        again = self.bed.wait_window(title=EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        self.bed.sync(again)
        for name, value in captured.items():
            self.assertEqual(self.field(again, name), value, name)
        self.assertEqual(self.field(again, "规则文本"), "")
        self.type_into(again, "规则文本", "助手：vchild.exe")
        self.close_editor(again)
        box = self.bed.wait_message_box(timeout=15, text=ADD_QUESTION)
        self.bed.answer(box, "IDYES")
        wait_until(lambda: self.rules() != [], 10, what="the rule to be saved")
        self.assertEqual(self.rules()[0]["规则文本"], "助手：vchild.exe")
        self.assertEqual(self.rules()[0]["主程序名"], "主程序 Main")

        # Captured again and closed empty: Yes gives the capture up, nothing more is stored.
        editor = self.open_editor(main)
        self.drag_capture_onto(editor, self.title_bar(target["hwnd"]))
        self.assertEqual(self.field(editor, "名称").lower(), "vmain.exe")
        self.close_editor(editor)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"].replace("\r\n", "\n"), GIVE_UP_QUESTION)
        self.bed.answer(box, "IDYES")
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")
        wait_until(lambda: not self.bed.windows(title=EDITOR_CAPTION), 5, what="the editor to go")
        time.sleep(1.0)  # a reopened editor or another question would come now
        self.assertEqual(self.bed.windows(title=EDITOR_CAPTION), [])
        self.assertEqual(self.bed.message_boxes(), [])
        self.assertEqual(len(self.rules()), 1)

    def test_a_double_click_opens_the_rule_and_an_edited_rule_text_is_saved(self):
        program = self.bed.start_program()
        self.bed.sync(self.bed.wait_main_window(timeout=30, program=program)["hwnd"])
        program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        values = ", ".join(map(quote, ["主窗口", "vmain.exe", "助手：vchild.exe", "C:\\Apps\\vmain.exe"]))
        sql(self.bed.database_path(),
            f"INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径) VALUES ({values})")
        main = self.start_main()
        self.bed.open_tab(main, PROCESS_TAB)
        x, y = self.bed.first_row_point(main, ID_PROCESS_LIST)
        self.bed.double_click(x, y)
        editor = self.wait_editor(main)
        self.assertEqual([self.field(editor, n) for n in FIELD],
                         ["", "主窗口", "vmain.exe", "C:\\Apps\\vmain.exe", "助手：vchild.exe"])
        self.type_into(editor, "规则文本", "助手：vchild.exe*更新：vupdate.exe")
        self.close_editor(editor)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], CHANGE_QUESTION)
        self.bed.answer(box, "IDYES")
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")
        # The window comes back as the box closes; the rule is written right after.
        wait_until(lambda: self.rules()[0]["规则文本"] != "助手：vchild.exe", 10, what="the rule to be saved")
        self.assertEqual(self.rules(), [{"主程序名": "主窗口", "进程名称": "vmain.exe",
                                         "规则文本": "助手：vchild.exe*更新：vupdate.exe",
                                         "文件路径": "C:\\Apps\\vmain.exe"}])
        wait_until(lambda: self.bed.list_view(main, ID_PROCESS_LIST)["rows"][0][3]
                   == "助手：vchild.exe*更新：vupdate.exe", 5, what="the list refilled")

    def test_from_the_tray_a_hidden_main_window_stays_hidden(self):
        target = self.start_target("vmain.exe", "VMainApp", "Main")
        self.program = self.bed.start_program("-kqx")
        main = self.bed.wait_main_window(timeout=30, visible=None)["hwnd"]
        self.bed.sync(main)
        self.assertFalse(self.bed.info(main)["visible"])
        icon = wait_until(lambda: self.bed.tray_icons() and self.bed.tray_icons()[0], 10, what="the tray icon")
        left, top, right, bottom = icon["rect"]
        menu = self.bed.context_menu((left + right) // 2, (top + bottom) // 2)
        # The menu of a hidden window does not get the keyboard under Wine: click the item.
        self.bed.click(*tray_item_point(menu["rect"], TRAY_MENU.index("残留进程-添加")))
        editor = self.bed.wait_window(title=EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        self.bed.sync(editor)
        self.drag_capture_onto(editor, self.title_bar(target["hwnd"]))
        self.assertEqual(self.field(editor, "名称").lower(), "vmain.exe")
        self.type_into(editor, "规则文本", "助手：vchild.exe")
        self.close_editor(editor)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], ADD_QUESTION)
        self.bed.answer(box, "IDYES")
        wait_until(lambda: len(self.rules()) == 1, 5, what="the rule stored")
        wait_until(lambda: not self.bed.windows(title=EDITOR_CAPTION), 5, what="the editor to go")
        time.sleep(1.0)  # the main window would have been shown with the editor's close
        self.assertFalse(self.bed.info(main)["visible"])
        self.assertEqual(self.bed.list_view(main, ID_PROCESS_LIST)["count"], 1)


if __name__ == "__main__":
    unittest.main()
