#!/usr/bin/env python3
"""The pop-up rule editor with the real mouse under Wine: the list's menu opens it, the
capture icon is dragged onto a helper's pop-up in both capture modes, the beetle tests the
action, and closing the editor with Yes stores a rule that the next pass enforces."""

from __future__ import annotations

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import ID_ACTIVITY_LOG, ID_POPUP_LIST, BedError, BedTestCase, sql, wait_until  # noqa: E402

EDITOR_CAPTION = " 弹窗信息 1.0.4"
# Editor controls (src/platform/control_ids.h).
FIELD = {name: 2001 + i for i, name in enumerate(
    ["句柄", "标题", "类名", "大小", "路径", "测试结果", "捕获方式", "关闭隐藏"])}
ID_MODE_POINTED = 2101   # 鼠标捕获图片: visible in the initial mode, switches to the window itself
ID_SWITCH_TO_HIDE = 2104  # 隐藏窗口_图片
ID_TEST_BUTTON = 2112
ID_CAPTURE_ICON = 2113
ID_MATCH_CHOICE = 2121
ID_MATCH_COUNT = 2123
WM_CLOSE = 0x0010


class PopupEditorTest(BedTestCase):

    # -- helpers

    def start_main(self) -> str:
        self.bed.start_program()
        window = self.bed.wait_main_window(timeout=30)
        self.bed.sync(window["hwnd"])
        return window["hwnd"]

    def popup(self, cls: str, title: str, *extra: str) -> dict:
        self.bed.start_popup("--class", cls, "--title", title, "--size", "400x300", "--pos", "700,420", *extra)
        return self.bed.wait_window(cls=cls, timeout=20)

    def choose_menu_item(self, main: str, index: int):
        """Right-clicks the pop-up rule list and picks the text item `index` with the keys
        (the arrow keys skip separators)."""
        left, top, right, bottom = self.bed.control(main, ID_POPUP_LIST)["rect"]
        self.bed.choose_from_menu(left + 120, top + 120, index)

    def open_editor(self, main: str) -> str:
        self.choose_menu_item(main, 0)  # 添加规则
        editor = self.bed.wait_window(title=EDITOR_CAPTION, timeout=15, visible=True)
        self.bed.sync(editor["hwnd"])
        wait_until(lambda: not self.bed.info(main)["visible"], 5, what="the main window to hide")
        return editor["hwnd"]

    def field(self, editor: str, name: str) -> str:
        return self.bed.text(editor, FIELD[name])

    def centre(self, hwnd: str, control_id: int | None = None) -> tuple[int, int]:
        rect = (self.bed.control(hwnd, control_id) if control_id else self.bed.info(hwnd))["rect"]
        return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2

    def drag_capture_onto(self, editor: str, point: tuple[int, int]):
        self.bed.drag(self.centre(editor, ID_CAPTURE_ICON), point, steps=8, pause=0.06, hold=0.4, window=editor)

    def assert_fields(self, editor: str, expected: dict[str, str]):
        """The fields a capture fills, once the editor's last look under the pointer has
        finished: on a loaded machine it can still be filling them when the button comes
        up (the title after asking the window for it, the path after the process)."""
        def actual():
            return {name: self.field(editor, name) for name in expected}
        try:
            wait_until(lambda: actual() == expected, 5, what="the captured fields")
        except BedError:
            pass
        captured = self.field(editor, "句柄")
        state = self.bed.probe("info", hex(int(captured)), check=False) if captured.isdigit() else {}
        self.assertEqual(actual(), expected, f"the captured window now: {state}")

    def close_editor_answering(self, editor: str, button: str | None) -> str | None:
        self.bed.post(editor, WM_CLOSE)
        if button is None:
            return None
        box = self.bed.wait_message_box(timeout=15)
        self.bed.answer(box, button)
        return box["text"]

    # -- tests

    def test_capture_save_and_the_next_pass_closes_the_popup(self):
        main = self.start_main()
        target = self.popup("VAdWindow", "限时优惠 Ad", "--child", "Button:101:OK")
        editor = self.open_editor(main)
        self.assertEqual(self.field(editor, "测试结果"), "未测试")
        self.assertEqual(self.field(editor, "捕获方式"), "祖句柄")

        # Onto the pop-up's button: the top ancestor, the pop-up itself, is captured.
        button = self.bed.control(target["hwnd"], 101)
        self.drag_capture_onto(editor, self.centre(button["hwnd"]))
        self.assert_fields(editor, {"句柄": str(int(target["hwnd"], 16)), "标题": "限时优惠 Ad", "类名": "VAdWindow",
                                    "大小": "400 x 300"})
        self.assertTrue(self.field(editor, "路径").lower().endswith("vpopup.exe"), self.field(editor, "路径"))

        text = self.close_editor_answering(editor, "IDYES")
        self.assertEqual(text, "已获取到广告窗口数据，是否添加并拦截此广告？")
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")

        def saved():
            rows = sql(self.bed.database_path(), "SELECT * FROM 弹窗拦截", readonly=True)
            return [(r["窗口标题"], r["窗口类名"], r["窗口大小"], r["拦截方式"]) for r in rows]
        # The window comes back as the box closes; the rule is written right after.
        wait_until(lambda: saved() != [], 10, what="the rule to be saved")
        self.assertEqual(saved(), [("限时优惠 Ad", "VAdWindow", "400 x 300", "关闭")])
        self.assertEqual(self.bed.list_view(main, ID_POPUP_LIST)["rows"][0][1:5],
                         ["限时优惠 Ad", "VAdWindow", "400 x 300", "关闭"])
        wait_until(lambda: not self.bed.windows(cls="VAdWindow"), 6, what="the next pass to close the pop-up")
        # The line follows the force-close wait of a second.
        wait_until(lambda: "     拦截弹窗 限时优惠 Ad" in self.bed.text(main, ID_ACTIVITY_LOG), 5, what="the log line")

    def test_pointed_mode_captures_the_control_itself(self):
        main = self.start_main()
        target = self.popup("VAdWindow", "Host", "--child", "Button:101:Skip ad")
        editor = self.open_editor(main)
        self.bed.click(*self.centre(editor, ID_MODE_POINTED))
        wait_until(lambda: self.field(editor, "捕获方式") == "鼠标捕获", 5, what="the mode switch")
        button = self.bed.control(target["hwnd"], 101)
        self.drag_capture_onto(editor, self.centre(button["hwnd"]))
        self.assert_fields(editor, {"句柄": str(int(button["hwnd"], 16)), "类名": "Button", "标题": "Skip ad"})
        self.close_editor_answering(editor, "IDNO")
        time.sleep(0.5)
        self.assertEqual(sql(self.bed.database_path(), "SELECT * FROM 弹窗拦截", readonly=True), [])

    def test_a_busy_popup_is_captured_with_its_title(self):
        # A pop-up that answers for its title only after a second, as one still loading its
        # page does: taken for an untitled window ("未知窗口"), its rule would match every
        # untitled window of its class.
        main = self.start_main()
        target = self.popup("VBusyAd", "Busy ad", "--slow-text", "1000")
        editor = self.open_editor(main)
        self.drag_capture_onto(editor, self.centre(target["hwnd"]))
        self.assert_fields(editor, {"句柄": str(int(target["hwnd"], 16)), "标题": "Busy ad", "类名": "VBusyAd"})
        self.close_editor_answering(editor, "IDNO")

    def test_closing_without_a_capture_asks_nothing(self):
        main = self.start_main()
        editor = self.open_editor(main)
        self.close_editor_answering(editor, None)
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")
        self.assertEqual(self.bed.message_boxes(), [])
        self.assertEqual(sql(self.bed.database_path(), "SELECT * FROM 弹窗拦截", readonly=True), [])

    def beetle_test(self, force_close: str) -> list[str]:
        self.bed.settings_path().parent.mkdir(parents=True, exist_ok=True)
        self.bed.settings_path().write_bytes(b"\xff\xfe" + f"[kqx]\r\n强制关闭={force_close}\r\n".encode("utf-16-le"))
        main = self.start_main()
        target = self.popup("VStubborn", "Stubborn", "--ignore-close")
        editor = self.open_editor(main)
        self.drag_capture_onto(editor, self.centre(target["hwnd"]))
        self.assert_fields(editor, {"类名": "VStubborn"})
        self.bed.click(*self.centre(editor, ID_TEST_BUTTON))
        seen = []
        def finished():
            result = self.field(editor, "测试结果")
            if not seen or seen[-1] != result:
                seen.append(result)
            return result in ("拦截成功", "拦截失败")
        wait_until(finished, 10, interval=0.05, what="the test result")
        self.close_editor_answering(editor, "IDNO")
        return seen

    def test_beetle_on_a_stubborn_window_fails_without_force_close(self):
        seen = self.beetle_test("假")
        self.assertEqual(seen[-1], "拦截失败")
        self.assertNotIn("强制关闭", seen)
        self.assertEqual(len(self.bed.windows(cls="VStubborn")), 1)

    def test_beetle_force_closes_a_stubborn_window_when_asked(self):
        seen = self.beetle_test("真")
        self.assertEqual(seen[-1], "拦截成功")
        self.assertEqual(self.bed.windows(cls="VStubborn"), [])

    def test_a_pattern_typed_after_a_capture_is_counted_as_typed_and_catches_every_new_title(self):
        main = self.start_main()
        # Opened first: the pop-ups then stay clear of the list's menu, and below the editor.
        editor = self.open_editor(main)
        for title, pos in (("今日热点 12月13日", "560,420"), ("今日热点 12月14日", "60,420"), ("设置中心", "1000,420")):
            self.bed.start_popup("--class", "VNewsAd", "--title", title, "--size", "400x300", "--pos", pos)
            self.bed.wait_window(cls="VNewsAd", title=title, timeout=20)
        # The same title in another class is never the rule's.
        self.bed.start_popup("--class", "VOtherWindow", "--title", "今日热点 12月15日", "--size", "300x200",
                             "--pos", "1000,760")
        self.bed.wait_window(cls="VOtherWindow", timeout=20)
        target = self.bed.wait_window(cls="VNewsAd", title="今日热点 12月13日")
        self.drag_capture_onto(editor, self.centre(target["hwnd"]))
        self.assert_fields(editor, {"标题": "今日热点 12月13日", "类名": "VNewsAd"})

        def count_reads(text: str, what: str):
            wait_until(lambda: self.bed.text(editor, ID_MATCH_COUNT) == text, 5, what=what)
        count_reads("当前匹配 1 个窗口", "the exact rule to count the captured window")

        # The kind from its drop-down list, with the mouse and the keys a person uses.
        self.bed.click(*self.centre(editor, ID_MATCH_CHOICE))
        time.sleep(0.5)
        self.bed.key("Down", "Return")
        wait_until(lambda: self.bed.text(editor, ID_MATCH_CHOICE).startswith("标题通配"), 5, what="the pattern kind")

        # The date goes, and the count follows each key.
        self.bed.click(*self.centre(editor, FIELD["标题"]))
        self.bed.key("End", "BackSpace", "BackSpace", "BackSpace")
        wait_until(lambda: self.field(editor, "标题") == "今日热点 12月", 5, what="the day typed away")
        count_reads("当前匹配 0 个窗口", "no window titled just so")
        self.bed.xdotool("type", "--delay", "40", "*")
        wait_until(lambda: self.field(editor, "标题") == "今日热点 12月*", 5, what="the star typed")
        count_reads("当前匹配 2 个窗口", "both headlines, not the settings window nor the other class")
        self.assertTrue(self.bed.hover_tip(self.centre(editor, ID_MATCH_COUNT)).lower().endswith("vpopup.exe"),
                        "the count's tip names the windows' program")

        # Both windows are the one helper program's: no question but the usual one.
        self.assertEqual(self.close_editor_answering(editor, "IDYES"), "已获取到广告窗口数据，是否添加并拦截此广告？")
        wait_until(lambda: sql(self.bed.database_path(), "SELECT * FROM 弹窗拦截", readonly=True) != [], 10,
                   what="the rule to be saved")
        row = sql(self.bed.database_path(), "SELECT * FROM 弹窗拦截", readonly=True)[0]
        self.assertEqual((row["窗口标题"], row["窗口类名"], row["匹配方式"]), ("今日热点 12月*", "VNewsAd", "标题通配"))

        wait_until(lambda: [w["title"] for w in self.bed.windows(cls="VNewsAd")] == ["设置中心"], 10,
                   what="the next pass to close both headlines")
        self.bed.start_popup("--class", "VNewsAd", "--title", "今日热点 12月16日 晚间版", "--size", "400x300")
        wait_until(lambda: self.bed.text(main, ID_ACTIVITY_LOG).count("     拦截弹窗 今日热点 12月*") == 3, 20,
                   what="tomorrow's headline to be caught by the same rule")
        wait_until(lambda: [w["title"] for w in self.bed.windows(cls="VNewsAd")] == ["设置中心"], 10,
                   what="tomorrow's headline to be gone")
        self.assertTrue(self.bed.windows(cls="VOtherWindow"), "another class is never touched")

    def test_a_program_rule_chosen_after_a_capture_closes_each_new_title_of_its_program_only(self):
        main = self.start_main()
        editor = self.open_editor(main)
        # Two programs share the class, as every Chromium-based program does.
        self.bed.start_popup("--class", "VSharedWidget", "--title", "资讯 第1期", "--size", "400x300",
                             "--pos", "560,420")
        target = self.bed.wait_window(cls="VSharedWidget", title="资讯 第1期", timeout=20)
        self.bed.start(self.bed.tools / "vpopup.exe", "--class", "VSharedWidget", "--title", "我的文档 - 编辑器",
                       "--size", "400x300", "--pos", "60,420", name="editor.exe")
        self.bed.wait_window(cls="VSharedWidget", title="我的文档 - 编辑器", timeout=20)
        self.drag_capture_onto(editor, self.centre(target["hwnd"]))
        self.assert_fields(editor, {"标题": "资讯 第1期", "类名": "VSharedWidget"})
        wait_until(lambda: self.field(editor, "路径").lower().endswith("vpopup.exe"), 5, what="the source program")

        self.bed.click(*self.centre(editor, ID_MATCH_CHOICE))
        time.sleep(0.5)
        self.bed.key("Down", "Down", "Return")
        wait_until(lambda: self.bed.text(editor, ID_MATCH_CHOICE).startswith("来源程序"), 5, what="the program kind")
        # The class alone would take both programs' windows; the program keeps it to its own.
        counts: list[str] = []
        try:
            wait_until(lambda: counts.append(self.bed.text(editor, ID_MATCH_COUNT)) or counts[-1] == "当前匹配 1 个窗口",
                       5, what="the count of the program's own windows")
        except BedError:
            self.fail(f"the count read {counts[-1]!r}; the source {self.field(editor, '路径')!r}; "
                      f"windows {self.bed.windows(cls='VSharedWidget')}")

        self.assertEqual(self.close_editor_answering(editor, "IDYES"), "已获取到广告窗口数据，是否添加并拦截此广告？")
        wait_until(lambda: sql(self.bed.database_path(), "SELECT * FROM 弹窗拦截", readonly=True) != [], 10,
                   what="the rule to be saved")
        self.assertEqual(sql(self.bed.database_path(), "SELECT * FROM 弹窗拦截", readonly=True)[0]["匹配方式"], "来源程序")
        for issue in ("第2期", "第3期 号外"):
            self.bed.start_popup("--class", "VSharedWidget", "--title", "资讯 " + issue, "--size", "400x300")
            wait_until(lambda: [w["title"] for w in self.bed.windows(cls="VSharedWidget")] == ["我的文档 - 编辑器"],
                       20, what=f"issue {issue} to be closed while the other program's window stays")
        # Each is logged with the rule's captured title; a line may follow its window's close.
        wait_until(lambda: self.bed.text(main, ID_ACTIVITY_LOG).count("     拦截弹窗 资讯 第1期") == 3, 10,
                   what="three lines of the one rule")


if __name__ == "__main__":
    unittest.main()
