#!/usr/bin/env python3
"""What a user sees, under Wine: a rule typed with ASCII colons ends its child; the settings
tab draws its check boxes on the page's own background, level with their labels, at 96 and
144 DPI; a save that fails warns with its cause and opens the editor again with what was
captured; the main window comes to the front when an editor closes. The screenshots of the
settings tab and both editors at both DPIs are saved under the work folder and, with
VANTREL_UPDATE_SCREENSHOT=1, into docs/."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import test_process_editor as pe  # noqa: E402  (its helpers; its tests stay in its own module)
from harness import (ID_AUTOSTART_BOX, ID_FORCE_CLOSE_BOX, ID_POPUP_BOX, ID_POPUP_LIST,  # noqa: E402
                     ID_HOLD_BACK_BOX, ID_PROCESS_BOX, ID_RESIDUAL_LIST, ID_STRONG_BOX, ID_TRAY_BOX, Bed, BedTestCase, sql,
                     wait_until)
from harness.bed import work_dir  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
SETTINGS_TAB = 4
POPUP_EDITOR_CAPTION = " 弹窗信息 1.0.4"
POPUP_SOURCE_FIELD = 2005
# Each label of the settings tab and the check box on its line.
LABEL_ROWS = {"开机自启：": ID_AUTOSTART_BOX, "关闭按钮：": ID_TRAY_BOX, "拦截设置：": ID_POPUP_BOX,
              "软件增强：": ID_FORCE_CLOSE_BOX, "预先拦截：": ID_HOLD_BACK_BOX}
CHECK_BOXES = [ID_AUTOSTART_BOX, ID_TRAY_BOX, ID_POPUP_BOX, ID_PROCESS_BOX, ID_FORCE_CLOSE_BOX, ID_STRONG_BOX,
               ID_HOLD_BACK_BOX]
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
WM_SYSCOMMAND = 0x0112


class Shot:
    """A screenshot's pixels, read through ImageMagick as raw RGB."""

    def __init__(self, path: Path, origin: tuple[int, int]):
        self.path = path
        size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True, text=True,
                              check=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.rgb = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True,
                                  check=True).stdout
        self.left, self.top = origin  # screen point of the shot's top-left pixel

    def at(self, x: int, y: int) -> tuple[int, int, int]:
        """The pixel at a screen point."""
        i = ((y - self.top) * self.width + (x - self.left)) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def ink_rows(self, rect: list[int], background: tuple[int, int, int]) -> list[int]:
        """Screen rows of `rect` holding a pixel well apart from the background: the text."""
        left, top, right, bottom = rect
        rows = []
        for y in range(max(top, self.top), min(bottom, self.top + self.height)):
            for x in range(max(left, self.left), min(right, self.left + self.width)):
                if distance(self.at(x, y), background) > 120:
                    rows.append(y)
                    break
        return rows


def distance(a: tuple[int, int, int], b: tuple[int, int, int]) -> int:
    return sum(abs(p - q) for p, q in zip(a, b))


class UxTest(BedTestCase):

    # The process editor's helpers, borrowed as they are.
    start_main = pe.ProcessEditorTest.start_main
    start_target = pe.ProcessEditorTest.start_target
    choose = pe.ProcessEditorTest.choose
    wait_editor = pe.ProcessEditorTest.wait_editor
    open_editor = pe.ProcessEditorTest.open_editor
    field = pe.ProcessEditorTest.field
    centre = pe.ProcessEditorTest.centre
    title_bar = pe.ProcessEditorTest.title_bar
    drag_capture_onto = pe.ProcessEditorTest.drag_capture_onto
    type_into = pe.ProcessEditorTest.type_into
    close_editor = pe.ProcessEditorTest.close_editor
    rules = pe.ProcessEditorTest.rules
    log = pe.ProcessEditorTest.log

    # -- helpers

    def set_dpi(self, dpi: int):
        """The system DPI Wine gives every program started from now on."""
        self.bed.prefix.wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")

    def reset_dpi(self):
        self.bed.prefix.wine("reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f", check=False)

    def shoot(self, name: str, rect: list[int]) -> Shot:
        left, top, right, bottom = rect
        left, top = max(left, 0), max(top, 0)
        shot = work_dir() / "artifacts" / f"{name}-{self.bed.lang.split('.')[0]}.png"
        self.bed.screenshot(shot, [left, top, min(right, 1280), min(bottom, 800)])
        print(f"screenshot: {shot}", file=sys.stderr)
        if os.environ.get("VANTREL_UPDATE_SCREENSHOT") == "1":
            target = REPO / "docs" / f"{name}.png"
            shutil.copyfile(shot, target)
            print(f"saved {target}", file=sys.stderr)
        return Shot(shot, (left, top))

    def start_main_in_view(self) -> str:
        main = self.start_main()
        if self.bed.info(main)["rect"][0] < 0:
            # Larger than the test screen at a high DPI: its left part is brought into view.
            self.bed.probe("move", main, "0", "0")
            wait_until(lambda: self.bed.info(main)["rect"][:2] == [0, 0], 5, what="the window moved")
        return main

    def open_settings(self, dpi: int) -> tuple[str, Shot]:
        main = self.start_main_in_view()
        self.bed.open_tab(main, SETTINGS_TAB)
        wait_until(lambda: self.bed.control(main, ID_STRONG_BOX)["visible"], 5, what="the settings page")
        self.bed.xdotool("mousemove", "--sync", 1279, 799)  # no hover highlight in the picture
        self.bed.sync(main)
        return main, self.shoot(f"settings-tab-{dpi}dpi", self.bed.info(main)["rect"])

    # -- tests

    def test_a_rule_typed_with_ascii_colons_ends_its_child(self):
        target = self.start_target("vmain.exe", "VMainApp", "主程序 Main")
        target_program = self.bed.programs[-1]
        child = self.bed.start_waiter("vchild.exe")
        main = self.start_main()
        editor = self.open_editor(main)
        self.drag_capture_onto(editor, self.title_bar(target["hwnd"]))
        self.assertEqual(self.field(editor, "名称").lower(), "vmain.exe")
        self.type_into(editor, "规则文本", "helper:vchild.exe*updater:vupdate.exe")
        self.close_editor(editor)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], pe.ADD_QUESTION, "both entries name a process: no rule-text question")
        self.bed.answer(box, "IDYES")
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")
        wait_until(lambda: self.bed.info(main)["foreground"], 10, what="the main window in front")
        # The window comes back as the box closes; the rule is written right after.
        wait_until(lambda: self.rules() != [], 10, what="the rule to be saved")
        self.assertEqual(len(self.rules()), 1)

        target_program.kill()
        child.wait_exit(pe.PERIOD + 10)
        wait_until(lambda: "     终结进程 helper" in self.log(main), 5, what="the log line")
        rows = self.bed.list_view(main, ID_RESIDUAL_LIST)["rows"]
        self.assertEqual([row[1:3] for row in rows], [["helper", "vchild.exe"], ["updater", "vupdate.exe"]])
        wait_until(lambda: self.bed.status_panes(main)[6] == "关闭次数：1", 10,
                   what="the status bar counting the ended child")
        self.assertEqual(self.bed.status_panes(main)[5], "残留进程：2")

    def test_a_failed_save_warns_with_its_cause_and_reopens_the_editor_with_the_capture(self):
        target = self.start_target("vmain.exe", "VMainApp", "主程序 Main")
        main = self.start_main()
        editor = self.open_editor(main)
        self.drag_capture_onto(editor, self.title_bar(target["hwnd"]))
        captured = {name: self.field(editor, name) for name in ("标题", "名称", "路径")}
        self.type_into(editor, "规则文本", "助手：vchild.exe")
        self.bed.database_path().unlink()  # gone while the program runs
        self.close_editor(editor)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], pe.ADD_QUESTION)
        self.bed.answer(box, "IDYES")
        box = self.bed.wait_message_box(timeout=15)
        first, _, cause = box["text"].replace("\r\n", "\n").partition("\n")
        self.assertEqual(first, "添加数据失败", "the fixed text comes first")
        self.assertIn("数据库文件不存在", cause)
        self.bed.answer(box, "IDOK")

        reopened = self.bed.wait_window(title=pe.EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        self.bed.sync(reopened)
        self.assertEqual({name: self.field(reopened, name) for name in captured}, captured)
        self.assertEqual(self.field(reopened, "规则文本"), "助手：vchild.exe")
        self.assertFalse(self.bed.info(main)["visible"], "the main window hides behind the editor again")
        self.close_editor(reopened)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], pe.ADD_QUESTION)
        self.bed.answer(box, "IDNO")  # given up
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")
        wait_until(lambda: not self.bed.windows(title=pe.EDITOR_CAPTION), 5, what="the editor to go")

    def test_an_entry_without_a_process_is_named_and_the_user_may_go_back_to_fix_it(self):
        target = self.start_target("vmain.exe", "VMainApp", "主程序 Main")
        main = self.start_main()
        editor = self.open_editor(main)
        self.drag_capture_onto(editor, self.title_bar(target["hwnd"]))
        self.type_into(editor, "规则文本", "vchild.exe")
        self.close_editor(editor)
        box = self.bed.wait_message_box(timeout=15)
        self.assertIn("“vchild.exe”", box["text"])
        self.assertIn("标签：进程名*标签：进程名", box["text"])
        self.bed.answer(box, "IDNO")  # back to fix it
        reopened = self.bed.wait_window(title=pe.EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        self.bed.sync(reopened)
        self.assertEqual(self.field(reopened, "规则文本"), "vchild.exe")
        self.type_into(reopened, "规则文本", "助手:vchild.exe")
        self.close_editor(reopened)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], pe.ADD_QUESTION)
        self.bed.answer(box, "IDYES")
        wait_until(lambda: len(self.rules()) == 1, 10, what="the rule stored")
        self.assertEqual(self.rules()[0]["规则文本"], "助手:vchild.exe")

    def check_settings_page(self, main: str, shot: Shot, dpi: int):
        scale = dpi / 96
        tab = self.bed.control(main, 1001)["rect"]
        boxes = {box: self.bed.control(main, box)["rect"] for box in CHECK_BOXES}
        # The page's background: blank points of the page, left of the labels and below the last row.
        lowest = max(rect[3] for rect in boxes.values())
        blanks = [(max(tab[0], 0) + int(12 * scale), lowest + int(dy * scale)) for dy in (30, 60, 90)]
        page = shot.at(*blanks[0])
        for point in blanks[1:]:
            self.assertLess(distance(shot.at(*point), page), 12, f"the page is one colour at {point}")
        # A box reaching past the window (shrunk to the screen at 144 DPI) is checked where it shows.
        shown_right = min(self.bed.info(main)["client"][2], 1280)
        for box, (left, top, right, bottom) in boxes.items():
            if right > shown_right:
                right = shown_right
            # The margins above and below the text, and the end of the box after its text.
            for x, y in [((left + right) // 2, top + 1), ((left + right) // 2, bottom - 2), (right - 2, top + 2)]:
                self.assertLess(distance(shot.at(x, y), page), 12,
                                f"{dpi} DPI: check box {box} at {(x, y)} is {shot.at(x, y)}, the page {page}")
        labels = [c for c in self.bed.children(main) if c["class"].lower() == "static" and c["visible"]
                  and c["text"] in LABEL_ROWS]
        self.assertEqual(len(labels), len(LABEL_ROWS), labels)
        for label in labels:
            name = label["text"]
            box = boxes[LABEL_ROWS[name]]
            label_ink = shot.ink_rows(label["rect"], page)
            # The box's text: right of the square it draws (13 px at 96 DPI plus its gap).
            box_ink = shot.ink_rows([box[0] + int(20 * scale), box[1], min(box[2], shown_right), box[3]], page)
            self.assertTrue(label_ink and box_ink, f"{name}: no text found")
            label_mid = (label_ink[0] + label_ink[-1]) / 2
            box_mid = (box_ink[0] + box_ink[-1]) / 2
            self.assertLessEqual(abs(label_mid - box_mid), 1.5 * scale,
                                 f"{dpi} DPI: {name} centred at {label_mid}, its check box's text at {box_mid}")

    def test_settings_tab_draws_on_the_page_background_level_with_the_labels(self):
        self.reset_dpi()
        for dpi in (96, 144):
            with self.subTest(dpi=dpi):
                if dpi != 96:
                    self.set_dpi(dpi)
                    self.addCleanup(self.reset_dpi)
                try:
                    main, shot = self.open_settings(dpi)
                    top, bottom = self.bed.control(main, ID_AUTOSTART_BOX)["rect"][1::2]
                    self.assertEqual(bottom - top, round(25 * dpi / 96), "the page laid out for the DPI")
                    self.check_settings_page(main, shot, dpi)
                finally:
                    self.bed.stop_programs()  # the next DPI needs a first instance of its own

    def test_editor_icons_explain_themselves_and_a_long_path_shows_whole_in_its_tooltip(self):
        target = self.start_target("vmain.exe", "VMainApp", "主程序 Main")
        main = self.start_main()
        editor = self.open_editor(main)
        self.assertEqual(self.bed.hover_tip(self.centre(editor, pe.ID_CAPTURE_ICON)),
                         "获取信息：鼠标左键单击不放，拖拽至主程序的窗口处，获取进程信息")
        self.drag_capture_onto(editor, self.title_bar(target["hwnd"]))
        path = self.field(editor, "路径")
        self.assertTrue(path.lower().endswith("vmain.exe"), path)
        self.assertEqual(self.bed.hover_tip(self.centre(editor, pe.FIELD["路径"])), path)
        self.close_editor(editor)  # a capture without a rule text: given up
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"].replace("\r\n", "\n"), pe.GIVE_UP_QUESTION)
        self.bed.answer(box, "IDYES")
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")
        wait_until(lambda: self.bed.info(main)["foreground"], 10,
                   what=lambda: f"the main window in front, not {self.bed.probe('foreground')}")

        self.bed.open_tab(main, 0)
        left, top, _, _ = self.bed.control(main, ID_POPUP_LIST)["rect"]
        self.bed.choose_from_menu(left + 120, top + 120, 0)  # 添加规则
        popup_editor = self.bed.wait_window(title=POPUP_EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        self.bed.sync(popup_editor)
        tips = {2113: "获取信息：鼠标左键单击不放，拖拽至需要拦截的窗口处，获取相关信息",
                2112: "拦截测试：建议在获取窗口信息后，点击此按钮 进行 拦截测试 ",
                2111: "任意大小：清除“仅限此大小”，规则不再看窗口的大小",
                2101: "修改捕获句柄的方式，当前方式：取当前捕获到的窗口的祖句柄"}
        for control_id, text in tips.items():
            self.assertEqual(self.bed.hover_tip(self.centre(popup_editor, control_id)), text, control_id)

    def start_player_with_children(self) -> dict:
        """A main program of ours that started two children and a grandchild, with its window."""
        base = work_dir() / f"lane-{self.bed.lane}" / f"ux-children-{os.getpid()}"
        shutil.rmtree(base, ignore_errors=True)
        self.addCleanup(shutil.rmtree, base, True)
        base.mkdir(parents=True)
        paths = {}
        for name in ("player.exe", "updater.exe", "crashpad.exe", "tray.exe"):
            paths[name] = base / name
            shutil.copyfile(self.bed.tools / "vwait.exe", paths[name])
        w = {name: self.bed.wine_path(path) for name, path in paths.items()}
        self.addCleanup(lambda: [self.bed.prefix.wine("taskkill", "/F", "/IM", n, check=False)
                                 for n in ("updater.exe", "crashpad.exe", "tray.exe")])
        player = self.bed.start(paths["player.exe"], "--window", "播放器",
                                "--spawn", f"{w['updater.exe']} --spawn {w['crashpad.exe']}", "--spawn", w["tray.exe"])
        window = self.bed.wait_window(cls="VWaitWindow", visible=True, timeout=20, program=player)
        # Below where the editor opens at 144 DPI, its title bar still on the screen.
        self.bed.probe("move", window["hwnd"], "200", "745")
        return self.bed.wait_window(cls="VWaitWindow", visible=True, timeout=20, program=player)

    def test_editor_screenshots_at_96_and_144_dpi(self):
        """The pictures of both editors for the README: the pop-up editor with a rule whose
        long source path shows with an ellipsis, the process editor with a captured main
        program, its process tree listed and one child ticked; the list lies inside the
        window."""
        self.reset_dpi()
        for dpi in (96, 144):
            with self.subTest(dpi=dpi):
                if dpi != 96:
                    self.set_dpi(dpi)
                    self.addCleanup(self.reset_dpi)
                try:
                    path = r"C:\Program Files\Vendor Software\Updater Service\bin\x64\vendor-updater-service.exe"
                    values = ", ".join(pe.quote(v) for v in ["每日热点 *", "NewsPopupWnd", "420 x 280", "关闭", path,
                                                              "标题通配"])
                    program = self.bed.start_program()
                    self.bed.sync(self.bed.wait_main_window(timeout=30, program=program)["hwnd"])
                    program.kill()
                    wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
                    sql(self.bed.database_path(), "DELETE FROM 弹窗拦截")
                    sql(self.bed.database_path(),
                        f"INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源, 匹配方式) VALUES ({values})")
                    main = self.start_main_in_view()
                    left, top, _, _ = self.bed.control(main, ID_POPUP_LIST)["rect"]
                    self.bed.double_click(left + 120, top + 30)
                    editor = self.bed.wait_window(title=POPUP_EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
                    self.bed.sync(editor)
                    self.assertEqual(self.bed.text(editor, POPUP_SOURCE_FIELD), path, "the field keeps the whole path")
                    # The row of match kinds sits whole inside the window, above the status bar.
                    self.assertTrue(self.bed.text(editor, 2121).startswith("标题通配"))
                    self.assertEqual(self.bed.text(editor, 2123), "当前匹配 0 个窗口")
                    _, _, right, _ = self.bed.info(editor)["rect"]
                    status_top = self.bed.control(editor, 2120)["rect"][1]
                    for control_id in (2121, 2122, 2123):
                        c_left, c_top, c_right, c_bottom = self.bed.control(editor, control_id)["rect"]
                        self.assertLessEqual(c_right, right, f"{dpi} DPI: {control_id} inside the window")
                        self.assertLessEqual(c_top + round(24 * dpi / 96), status_top + 2,
                                             f"{dpi} DPI: {control_id} above the status bar")
                    self.bed.xdotool("mousemove", "--sync", 1279, 799)
                    self.bed.sync(editor)
                    time.sleep(1)  # its last controls painted: the picture shows the whole window
                    self.shoot(f"popup-editor-{dpi}dpi", self.bed.info(editor)["rect"])
                    self.bed.post(editor, pe.WM_CLOSE)
                    wait_until(lambda: not self.bed.windows(title=POPUP_EDITOR_CAPTION), 10, what="the editor to go")

                    player = self.start_player_with_children()
                    editor = self.open_editor(main)
                    self.drag_capture_onto(editor, self.title_bar(player["hwnd"]))
                    wait_until(lambda: self.bed.list_view(editor, 2212)["count"] == 3, 10, what="the process tree")
                    x, y = self.bed.first_row_point(editor, 2212)
                    self.bed.click(x, y)
                    self.bed.key("space")
                    wait_until(lambda: self.field(editor, "规则文本").lower() == "updater.exe：updater.exe", 5,
                               what="the ticked child's entry")
                    left, top, right, bottom = self.bed.info(editor)["rect"]
                    for control_id in (2212, 2213):
                        c_left, c_top, c_right, c_bottom = self.bed.control(editor, control_id)["rect"]
                        self.assertTrue(left <= c_left < c_right <= right and top <= c_top < c_bottom <= bottom,
                                        f"{dpi} DPI: {control_id} inside the window")
                    self.bed.xdotool("mousemove", "--sync", 1279, 799)
                    self.bed.sync(editor)
                    time.sleep(1)  # the list painted: the picture shows the whole window
                    self.shoot(f"process-editor-{dpi}dpi", self.bed.info(editor)["rect"])
                finally:
                    self.bed.stop_programs()



WS_MAXIMIZEBOX, WS_MAXIMIZE = 0x00010000, 0x01000000
SC_MAXIMIZE, SC_RESTORE = 0xF030, 0xF120
ID_STATUS_BAR = 1002


class HighDpiSmallScreenTest(BedTestCase):
    """At 144 DPI the main window's layout is 1605 x 855 pixels: on a 1280 x 1024 screen it
    opens inside the screen, shrunk to its width with the lists whole, and can be
    maximised; the editors lie inside the screen too."""

    SCREEN = (1280, 1024)

    @classmethod
    def make_bed(cls) -> Bed:
        return Bed(os.environ.get("VANTREL_E2E_LANG"), screen=f"{cls.SCREEN[0]}x{cls.SCREEN[1]}")

    start_main = pe.ProcessEditorTest.start_main
    choose = pe.ProcessEditorTest.choose
    wait_editor = pe.ProcessEditorTest.wait_editor
    open_editor = pe.ProcessEditorTest.open_editor

    def setUp(self):
        super().setUp()
        self.bed.prefix.wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144", "/f")
        self.addCleanup(self.bed.prefix.wine, "reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f", check=False)

    def assert_inside_screen(self, rect: list[int], what: str):
        left, top, right, bottom = rect
        width, height = self.SCREEN
        self.assertTrue(0 <= left < right <= width and 0 <= top < bottom <= height,
                        f"{what} at {rect} reaches past the {width} x {height} screen")

    def test_the_main_window_lies_within_the_screen_and_can_be_maximised(self):
        main = self.start_main()
        info = self.bed.info(main)
        self.assert_inside_screen(info["rect"], "the main window")
        left, top, right, bottom = info["rect"]
        self.assertEqual(right - left, self.SCREEN[0], "shrunk to the screen's width")
        self.assertGreater(bottom - top, 800, "as high as 144 DPI makes it")
        self.assertTrue(info["style"] & WS_MAXIMIZEBOX, "it has a maximise button")
        # The lists and the status bar are seen whole inside it, with their scroll bars.
        client = info["client"]
        for control_id in (ID_POPUP_LIST, ID_STATUS_BAR):
            rect = self.bed.control(main, control_id)["rect"]
            self.assertLessEqual(rect[2], client[2], f"control {control_id} at {rect} is cut off by {client}")
            self.assertLessEqual(rect[3], client[3], f"control {control_id} at {rect} is cut off by {client}")

        gap = client[3] - self.bed.control(main, ID_STATUS_BAR)["rect"][3]  # below the status bar
        self.bed.post(main, WM_SYSCOMMAND, SC_MAXIMIZE)
        wait_until(lambda: self.bed.info(main)["style"] & WS_MAXIMIZE, 10, what="the window maximised")
        client = self.bed.info(main)["client"]
        self.assertGreater(client[3] - client[1], bottom - top, "higher than before")
        self.assertGreaterEqual(client[2] - client[0], self.SCREEN[0] - 8, "as wide as the screen")
        # The status bar follows the window's bottom, the list its size.
        wait_until(lambda: client[3] - self.bed.control(main, ID_STATUS_BAR)["rect"][3] == gap, 5,
                   what="the status bar at the maximised window's bottom")
        popup_list = self.bed.control(main, ID_POPUP_LIST)["rect"]
        self.assertLessEqual(popup_list[2], client[2])
        self.assertGreater(popup_list[3] - popup_list[1], 750, "the list takes the room it gained")

        self.bed.post(main, WM_SYSCOMMAND, SC_RESTORE)
        wait_until(lambda: not self.bed.info(main)["style"] & WS_MAXIMIZE, 10, what="the window restored")
        # Wine clears the style before it moves the window back: the rectangle may still be
        # the maximised one for a moment, so the check waits for the move, then asserts.
        width, height = self.SCREEN

        def inside() -> bool:
            left, top, right, bottom = self.bed.info(main)["rect"]
            return 0 <= left < right <= width and 0 <= top < bottom <= height

        try:
            wait_until(inside, 5, what="the restored window back inside the screen")
        except Exception:
            pass  # the assertion below says where it is
        self.assert_inside_screen(self.bed.info(main)["rect"], "the restored main window")

    def test_the_process_editor_lies_within_the_screen(self):
        main = self.start_main()
        editor = self.open_editor(main)
        self.assert_inside_screen(self.bed.info(editor)["rect"], "the process editor")


if __name__ == "__main__":
    unittest.main()
