#!/usr/bin/env python3
"""What a user reads from the program under Wine: the pop-up list says how each rule
matches (匹配方式, 任意标题); a pattern rule whose "仅限此大小" was cleared catches the same
program's window of another size, and its log line names that window; "否" to the question
about several programs goes back to the editor with the capture; a rule opened and closed
unchanged asks nothing; the tray icon shows a paused monitor; an empty list fits its window at 96 and 144 DPI with a grey hint. The
pictures of the empty list are saved under the work folder and, with
VANTREL_UPDATE_SCREENSHOT=1, into docs/."""

from __future__ import annotations

import os
import shutil
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import test_popup_editor as pe  # noqa: E402  (its helpers; its tests stay in its own module)
from harness import ID_ACTIVITY_LOG, ID_POPUP_LIST, BedTestCase, sql, wait_until  # noqa: E402
from harness.bed import work_dir  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
ID_SIZE_ONLY = 2124
ID_SOURCE_ONLY = 2122
WS_HSCROLL = 0x00100000
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
POPUP_MENU = ["添加规则", "修改规则", "删除规则", "清空规则", "定位文件", "开始拦截", "停止拦截", "恢复此规则隐藏的窗口",
              "导出规则…", "导入规则…"]  # its text items, in order


def quote(text: str) -> str:
    return "'" + text.replace("'", "''") + "'"


class RulesExplainedTest(BedTestCase):

    start_main = pe.PopupEditorTest.start_main
    open_editor = pe.PopupEditorTest.open_editor
    choose_menu_item = pe.PopupEditorTest.choose_menu_item
    field = pe.PopupEditorTest.field
    centre = pe.PopupEditorTest.centre
    drag_capture_onto = pe.PopupEditorTest.drag_capture_onto
    assert_fields = pe.PopupEditorTest.assert_fields
    close_editor_answering = pe.PopupEditorTest.close_editor_answering

    # -- helpers

    def store_rules(self, rules: list[tuple]):
        """Pop-up rules (title, class, size, action, source, match, limit) in a database made
        by a first start."""
        program = self.bed.start_program()
        self.bed.sync(self.bed.wait_main_window(timeout=30, program=program)["hwnd"])
        program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        for rule in rules:
            sql(self.bed.database_path(),
                "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源, 匹配方式, 限定来源) VALUES ("
                + ", ".join(quote(v) for v in rule) + ")")

    def column(self, main: str, title: str) -> list[str]:
        listing = self.bed.list_view(main, ID_POPUP_LIST)
        at = [c["title"] for c in listing["columns"]].index(title)
        return [row[at] for row in listing["rows"]]

    def choose_kind(self, editor: str, downs: int, kind: str):
        self.bed.click(*self.centre(editor, pe.ID_MATCH_CHOICE))
        time.sleep(0.5)
        self.bed.key(*["Down"] * downs, "Return")
        wait_until(lambda: self.bed.text(editor, pe.ID_MATCH_CHOICE).startswith(kind), 5, what=f"the kind {kind}")

    def checked(self, editor: str, control_id: int) -> bool:
        return self.bed.checked(editor, control_id)

    def saved_rows(self) -> list[dict]:
        return sql(self.bed.database_path(), "SELECT * FROM 弹窗拦截", readonly=True)

    # -- tests

    def test_a_pattern_rule_without_its_size_catches_another_size_and_the_log_names_the_window(self):
        main = self.start_main()
        editor = self.open_editor(main)
        self.bed.start_popup("--class", "VOfferAd", "--title", "限时特惠 第1场", "--size", "360x160", "--pos", "700,420")
        target = self.bed.wait_window(cls="VOfferAd", timeout=20)
        self.drag_capture_onto(editor, self.centre(target["hwnd"]))
        self.assert_fields(editor, {"标题": "限时特惠 第1场", "类名": "VOfferAd", "大小": "360 x 160"})
        self.assertTrue(self.checked(editor, ID_SIZE_ONLY), "an exact rule is for the captured size")

        self.choose_kind(editor, 1, "标题通配")
        wait_until(lambda: not self.checked(editor, ID_SIZE_ONLY), 5, what="the size box cleared by the pattern kind")
        self.assertEqual(self.field(editor, "大小"), "0 x 0")
        self.bed.click(*self.centre(editor, pe.FIELD["标题"]))
        self.bed.key("End", "BackSpace", "BackSpace", "BackSpace")
        self.bed.xdotool("type", "--delay", "40", "*")
        wait_until(lambda: self.field(editor, "标题") == "限时特惠 *", 5, what="the pattern typed")

        self.assertEqual(self.close_editor_answering(editor, "IDYES"), "已获取到广告窗口数据，是否添加并拦截此广告？")
        wait_until(lambda: self.saved_rows() != [], 10, what="the rule to be saved")
        row = self.saved_rows()[0]
        self.assertEqual((row["窗口标题"], row["窗口大小"], row["匹配方式"]), ("限时特惠 *", "0 x 0", "标题通配"))
        wait_until(lambda: not self.bed.windows(cls="VOfferAd"), 10, what="the captured pop-up to be closed")

        # The same program's next pop-up, larger: caught by the same rule.
        self.bed.start_popup("--class", "VOfferAd", "--title", "限时特惠 第2场", "--size", "500x300", "--pos", "60,420")
        wait_until(lambda: "     拦截弹窗 限时特惠 *（窗口：限时特惠 第2场）" in self.bed.text(main, ID_ACTIVITY_LOG), 20,
                   what="the line naming the larger window")
        wait_until(lambda: not self.bed.windows(cls="VOfferAd"), 10, what="the larger pop-up to be closed")
        self.assertEqual(self.column(main, "匹配方式"), ["标题通配"])

    def test_the_list_says_how_each_rule_matches(self):
        source = r"C:\Ads\news.exe"
        self.store_rules([
            ("每日弹窗", "VDaily", "400 x 300", "关闭", source, "", ""),
            ("今日热点 *", "VNews", "0 x 0", "隐藏", source, "标题通配", ""),
            ("资讯 第1期", "VShared", "0 x 0", "关闭", source, "来源程序", "是"),
            ("资讯 第2期", "VShared", "0 x 0", "关闭", source, "", "是"),
        ])
        main = self.start_main()
        columns = [c["title"] for c in self.bed.list_view(main, ID_POPUP_LIST)["columns"]]
        self.assertEqual(columns[:9], ["序列", "窗口标题", "窗口类名", "窗口大小", "拦截方式", "文件描述", "弹窗来源", "编号序列",
                                       "匹配方式"], "after the columns it always had")
        self.assertEqual(self.column(main, "匹配方式"), ["精确", "标题通配", "来源程序 + 仅限来源程序", "精确 + 仅限来源程序"])
        self.assertEqual(self.column(main, "窗口标题"), ["每日弹窗", "今日热点 *", "任意标题", "资讯 第2期"])

    def test_no_to_the_question_about_several_programs_goes_back_to_the_editor_with_the_capture(self):
        main = self.start_main()
        editor = self.open_editor(main)
        # Two programs share the class, as every Chromium-based program does.
        self.bed.start_popup("--class", "VSharedWidget", "--title", "资讯 第1期", "--size", "400x300", "--pos", "560,420")
        target = self.bed.wait_window(cls="VSharedWidget", title="资讯 第1期", timeout=20)
        self.bed.start(self.bed.tools / "vpopup.exe", "--class", "VSharedWidget", "--title", "资讯 第2期",
                       "--size", "400x300", "--pos", "60,420", name="editor.exe")
        self.bed.wait_window(cls="VSharedWidget", title="资讯 第2期", timeout=20)
        self.drag_capture_onto(editor, self.centre(target["hwnd"]))
        self.assert_fields(editor, {"标题": "资讯 第1期", "类名": "VSharedWidget"})
        self.choose_kind(editor, 1, "标题通配")
        self.bed.click(*self.centre(editor, pe.FIELD["标题"]))
        self.bed.key("End", "BackSpace", "BackSpace", "BackSpace")
        self.bed.xdotool("type", "--delay", "40", "*")
        wait_until(lambda: self.bed.text(editor, pe.ID_MATCH_COUNT) == "当前匹配 2 个窗口", 5, what="both programs counted")

        question = self.close_editor_answering(editor, "IDNO")
        self.assertTrue(question.startswith("此规则当前会作用于以下多个程序的窗口："), question)
        again = self.bed.wait_window(title=pe.EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        self.bed.sync(again)
        self.assertEqual((self.field(again, "标题"), self.field(again, "类名")), ("资讯 *", "VSharedWidget"),
                         "the capture is kept")
        self.assertTrue(self.bed.text(again, pe.ID_MATCH_CHOICE).startswith("标题通配"))
        self.assertEqual(self.saved_rows(), [])

        # Narrowed to the program that opened it, the rule is stored with the usual question.
        self.bed.click(*self.centre(again, ID_SOURCE_ONLY))
        wait_until(lambda: self.checked(again, ID_SOURCE_ONLY), 5, what="the source box ticked")
        wait_until(lambda: self.bed.text(again, pe.ID_MATCH_COUNT) == "当前匹配 1 个窗口", 5, what="one program counted")
        self.assertEqual(self.close_editor_answering(again, "IDYES"), "已获取到广告窗口数据，是否添加并拦截此广告？")
        wait_until(lambda: self.saved_rows() != [], 10, what="the rule to be saved")
        self.assertEqual(self.saved_rows()[0]["限定来源"], "是")
        self.assertTrue(self.bed.windows(cls="VSharedWidget", title="资讯 第2期"), "the other program's window stays")

    def test_a_rule_opened_and_closed_unchanged_asks_nothing(self):
        source = r"C:\Ads\news.exe"
        self.store_rules([("今日热点 *", "VNews", "0 x 0", "关闭", source, "标题通配", "是")])
        main = self.start_main()
        self.bed.choose_list_item(main, ID_POPUP_LIST, POPUP_MENU.index("修改规则"), select_first_row=True)
        editor = self.bed.wait_window(title=pe.EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        self.bed.sync(editor)
        self.assertEqual(self.field(editor, "标题"), "今日热点 *")
        self.assertTrue(self.checked(editor, ID_SOURCE_ONLY))
        self.assertFalse(self.checked(editor, ID_SIZE_ONLY))
        time.sleep(1.5)  # a recount of the matching windows passes
        self.close_editor_answering(editor, None)
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")
        time.sleep(1)
        self.assertEqual(self.bed.message_boxes(), [], "nothing changed: nothing asked")
        self.assertEqual(len(self.saved_rows()), 1)

    def test_the_tray_icon_is_greyed_while_a_monitor_is_paused(self):
        main = self.start_main()
        icon = wait_until(lambda: self.bed.tray_icons() and self.bed.tray_icons()[0], 10, what="the tray icon")
        rect = icon["rect"]
        running = self.bed.pixels(rect)
        self.bed.click(*self.centre(main))  # nothing to do with the icon: its picture stays
        self.assertEqual(self.bed.pixels(rect), running)
        menu = self.bed.context_menu((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)
        self.bed.click(*pe_tray_item_point(menu, "暂停拦截-弹窗"))
        wait_until(lambda: self.bed.pixels(rect) != running, 5, what="the icon to change when paused")
        paused = self.bed.pixels(rect)
        self.assertTrue(red_mark(paused), "the red pause mark shows")
        self.assertFalse(red_mark(running))
        menu = self.bed.context_menu((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)
        self.bed.click(*pe_tray_item_point(menu, "继续拦截-弹窗"))
        wait_until(lambda: not red_mark(self.bed.pixels(rect)), 5, what="the icon without its pause mark again")

    def test_an_empty_list_fits_its_window_and_says_how_to_add_a_rule_at_96_and_144_dpi(self):
        self.bed.prefix.wine("reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f", check=False)
        for dpi in (96, 144):
            with self.subTest(dpi=dpi):
                if dpi != 96:
                    self.bed.prefix.wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                                         str(dpi), "/f")
                    self.addCleanup(self.bed.prefix.wine, "reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f",
                                    check=False)
                try:
                    main = self.start_main()
                    if self.bed.info(main)["rect"][0] < 0:
                        self.bed.probe("move", main, "0", "0")
                        wait_until(lambda: self.bed.info(main)["rect"][:2] == [0, 0], 5, what="the window moved")
                    self.bed.xdotool("mousemove", "--sync", 1279, 799)
                    self.bed.wait_drawn(main)
                    window = self.bed.info(main)["rect"]
                    listing = self.bed.control(main, ID_POPUP_LIST)
                    self.assertFalse(self.bed.info(listing["hwnd"])["style"] & WS_HSCROLL,
                                     f"{dpi} DPI: a horizontal scroll bar on an empty list")
                    status = self.bed.control(main, 1002)["rect"]
                    self.assertLessEqual(listing["rect"][3], status[1], f"{dpi} DPI: the list reaches under the status bar")
                    self.assertLessEqual(listing["rect"][2], window[2], f"{dpi} DPI: the list reaches past the window")
                    widths = sum(c["width"] for c in self.bed.list_view(main, ID_POPUP_LIST)["columns"])
                    self.assertLess(widths, listing["rect"][2] - listing["rect"][0], f"{dpi} DPI: the columns fit")
                    # The hint: grey ink a line below the header, where an empty list is blank.
                    left, top, right, bottom = listing["rect"]
                    width, height, rgb = self.bed.pixels([left + 4, top + 2, right - 4, min(bottom, top + 100)])
                    greys = sum(1 for i in range(0, len(rgb), 3)
                                if 60 < rgb[i] < 200 and abs(rgb[i] - rgb[i + 1]) < 12 and abs(rgb[i] - rgb[i + 2]) < 12)
                    self.assertGreater(greys, 50, f"{dpi} DPI: no grey hint in the empty list")
                    self.save_picture(f"empty-list-{dpi}dpi", [max(window[0], 0), max(window[1], 0),
                                                               min(window[2], 1280), min(window[3], 800)])
                finally:
                    self.bed.stop_programs()

    def save_picture(self, name: str, rect: list[int]):
        shot = self.bed.screenshot(work_dir() / "artifacts" / f"{name}-{self.bed.lang.split('.')[0]}.png", rect)
        print(f"screenshot: {shot}", file=sys.stderr)
        if os.environ.get("VANTREL_UPDATE_SCREENSHOT") == "1":
            shutil.copyfile(shot, REPO / "docs" / f"{name}.png")


def red_mark(pixels: tuple[int, int, bytes]) -> bool:
    """Whether the picture holds the pause mark's red."""
    rgb = pixels[2]
    return any(rgb[i] > 150 and rgb[i + 1] < 80 and rgb[i + 2] < 80 for i in range(0, len(rgb), 3))


def pe_tray_item_point(menu: dict, item: str) -> tuple[int, int]:
    from harness import TRAY_MENU, tray_item_point
    return tray_item_point(menu["rect"], TRAY_MENU.index(item))


if __name__ == "__main__":
    unittest.main()
