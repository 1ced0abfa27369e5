#!/usr/bin/env python3
"""Rule files under Wine: both lists' menus export through the standard save dialog (the
path typed with the keyboard) and import through the open dialog; a file exported on one
Wine prefix is imported on another with no rules of its own, the rules are listed and a
matching pop-up is closed. A bad file is refused with its reason and changes nothing;
files dropped on the main window are imported the same way.

Dropping: Wine turns an XDND drop from another X client into WM_DROPFILES, but nothing on
this bed can start an XDND drag from outside (xdotool cannot), so tools/vdrop.exe hands
the window the same WM_DROPFILES the shell would, with the files in the target process."""

from __future__ import annotations

import json
import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (  # noqa: E402
    ID_ACTIVITY_LOG, ID_POPUP_LIST, ID_PROCESS_LIST, IDCANCEL, IDYES, MAIN_CLASS, Bed, BedTestCase, quote, Prefix, sql,
    wait_until)
from harness.bed import work_dir  # noqa: E402

DIALOG_CLASS = "#32770"
FILE_NAME_ID = 1148  # the file name box of the open and save dialogs
PROCESS_TAB = 1
# Text items of the two menus in order (separators are skipped by the arrow keys).
POPUP_MENU = ["添加规则", "修改规则", "删除规则", "清空规则", "定位文件", "开始拦截", "停止拦截", "恢复此规则隐藏的窗口",
              "导出规则…", "导入规则…"]
PROCESS_MENU = ["添加数据", "修改信息", "删除选中", "清空列表", "结束进程", "打开路径", "开始监控", "停止监控",
                "导出规则…", "导入规则…"]

POPUP_COLUMNS = "窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源"
PROCESS_COLUMNS = "主程序名, 进程名称, 规则文本, 文件路径"

# What one person caught: a pop-up the other will meet, and values that break naive
# quoting or encoding on the way.
POPUP_RULES = [
    ("Shared ad", "VSharedAd", "0 x 0", "关闭", ""),
    ("it's \"free\" -- 100%; 每日热点 🎉", "Chrome_WidgetWin_1", "800 x 600", "隐藏", "C:\\Ads\\广告.exe"),
    ("标" * 255, "Ad'Class", "0 x 0", "关闭", ""),
]
PROCESS_RULES = [
    ("播放器", "player.exe", "更新程序：update.exe*托盘：tray.exe", "C:\\Player\\player.exe"),
    ("it's -- ; 🎮", "game.exe", "助手：helper.exe", "未知路径"),
]


class RulePackTest(BedTestCase):
    """The class's bed is the one that exports; `other` is a second prefix, another
    person's machine, whose program starts with no rules."""

    other: Bed | None = None

    @classmethod
    def tearDownClass(cls):
        if cls.other is not None:
            cls.other.close()
            cls.other = None
        super().tearDownClass()

    def other_bed(self) -> Bed:
        cls = type(self)
        if cls.other is None:
            lane = self.bed.lane
            prefix = Prefix(self.bed.lang, work_dir() / f"prefix-{lane}-other", work_dir() / f"drive-d-{lane}-other",
                            cached=True)
            bed = Bed(prefix=prefix)
            try:
                bed.open()
            except Exception:
                bed.close()
                raise
            cls.other = bed
        cls.other.stop_programs()
        cls.other.reset_files()
        self.addCleanup(cls.other.stop_programs)
        return cls.other

    # -- helpers

    def prepare(self, bed: Bed, popups=(), processes=()):
        """The program's files with these rules in the database."""
        program = bed.start_program()
        bed.sync(bed.wait_main_window(timeout=30, program=program)["hwnd"])
        program.kill()
        wait_until(lambda: not bed.main_windows(), 10, what="the program to end")
        for rule in popups:
            sql(bed.database_path(), f"INSERT INTO 弹窗拦截 ({POPUP_COLUMNS}) VALUES ({', '.join(map(quote, rule))})")
        for rule in processes:
            sql(bed.database_path(), f"INSERT INTO 进程列表 ({PROCESS_COLUMNS}) VALUES ({', '.join(map(quote, rule))})")

    def start(self, bed: Bed) -> str:
        program = bed.start_program()
        window = bed.wait_main_window(timeout=30, program=program)
        bed.sync(window["hwnd"])
        return window["hwnd"]

    def log(self, bed: Bed, hwnd: str) -> str:
        return bed.text(hwnd, ID_ACTIVITY_LOG)

    def choose(self, bed: Bed, hwnd: str, control_id: int, items: list[str], item: str):
        """Right-clicks the list on its first row and picks the item with the keys."""
        bed.choose_list_item(hwnd, control_id, items.index(item))

    def type_into_file_dialog(self, bed: Bed, title: str, path: str, confirm_replace: bool = False):
        """Types the path into the dialog's file name box, as a person would, and presses
        Enter (and Yes to replacing the file); returns once the dialog has gone."""
        dialog = bed.wait_window(cls=DIALOG_CLASS, title=title, visible=True, timeout=30)
        edits = [c for c in bed.children(dialog["hwnd"]) if c["class"] == "Edit" and c["id"] == FILE_NAME_ID]
        self.assertTrue(edits, "the dialog has a file name box")
        bed.click_in(edits[0]["hwnd"])
        bed.key("ctrl+a")
        bed.xdotool("type", "--delay", "30", path)
        wait_until(lambda: bed.text(edits[0]["hwnd"]) == path, 10, what="the typed path in the dialog")
        bed.key("Return")
        if confirm_replace:
            # The dialog's own question carries its caption; the dialog has no Yes button.
            box = wait_until(lambda: next((b for b in bed.message_boxes(title) if b["visible"] and
                                           any(k["id"] == IDYES for k in b["buttons"])), None),
                             20, what="the question whether to replace the file")
            bed.answer(box, "IDYES")
        wait_until(lambda: not [w for w in bed.windows(cls=DIALOG_CLASS, title=title) if w["visible"]], 20,
                   what=f"the dialog {title} to close")

    def answer_export(self, bed: Bed, text: str):
        """The message that says how many rules went to which file, answered."""
        box = bed.wait_message_box(timeout=20)
        self.assertEqual(box["text"].replace("\r\n", "\n"), text)
        self.assertEqual(self.box_icon(bed, box), "information")
        bed.answer(box)

    def box_icon(self, bed: Bed, box: dict) -> str:
        """The icon of a message box as a person tells them apart: the warning's yellow
        triangle or the information's blue circle."""
        # The text is the static of id 0xFFFF; the icon, when there is one, the other one.
        icons = [c for c in bed.children(box["hwnd"]) if c["class"] == "Static" and c["id"] != 0xFFFF
                 and c["visible"]]
        self.assertEqual(len(icons), 1, f"one icon in the box: {bed.children(box['hwnd'])}")

        def seen():
            width, height, rgb = bed.pixels(icons[0]["rect"])
            pixels = [rgb[i:i + 3] for i in range(0, len(rgb), 3)]
            yellow = sum(1 for r, g, b in pixels if r > 180 and g > 140 and b < 100)
            blue = sum(1 for r, g, b in pixels if b > 150 and r < 100)
            if yellow > 20 and yellow > 2 * blue:
                return "warning"
            if blue > 20 and blue > 2 * yellow:
                return "information"
            return None
        return wait_until(seen, 5, what="the box's icon drawn")

    def test_process_rules_imported_from_the_pop_up_tab_show_the_process_tab(self):
        self.prepare(self.bed)
        (self.bed.prefix.drive_d / "process-rules.json").write_text(json.dumps(
            {"format": "vantrel-rules", "version": 1, "kind": "process",
             "rules": [{"title": t, "program": p, "ruleText": r, "path": f} for t, p, r, f in PROCESS_RULES]},
            ensure_ascii=False), encoding="utf-8")
        hwnd = self.start(self.bed)
        self.assertEqual(self.bed.tabs(hwnd)["current"], 0, "the pop-up tab in view")
        self.choose(self.bed, hwnd, ID_POPUP_LIST, POPUP_MENU, "导入规则…")
        self.type_into_file_dialog(self.bed, "导入规则", "D:\\process-rules.json")
        box = self.bed.wait_message_box(timeout=20)
        self.assertEqual(box["text"], "导入规则 2 条，跳过重复 0 条")
        # Under the message the process tab is in view, showing the rules it reports.
        self.assertEqual(self.bed.tabs(hwnd)["current"], PROCESS_TAB)
        processes = self.bed.control(hwnd, ID_PROCESS_LIST)
        self.assertTrue(processes["visible"], "the process list is shown")
        self.assertFalse(self.bed.control(hwnd, ID_POPUP_LIST)["visible"], "the pop-up list is hidden")
        rows = self.bed.list_view(hwnd, ID_PROCESS_LIST)["rows"]
        self.assertEqual([tuple(r[1:5]) for r in rows], PROCESS_RULES)
        self.bed.answer(box)
        self.assertEqual(self.bed.list_view(hwnd, ID_POPUP_LIST)["count"], 0)

    def dialog_folder(self, bed: Bed, title: str) -> tuple[str, str]:
        """The open or save dialog of this title, and the folder it shows."""
        dialog = bed.wait_window(cls=DIALOG_CLASS, title=title, visible=True, timeout=30)["hwnd"]
        folder = wait_until(lambda: bed.probe("dialog-folder", dialog)["folder"], 10, what=f"the folder of {title}")
        return dialog, folder

    def test_the_first_file_dialog_opens_in_documents_and_the_next_where_the_last_file_was(self):
        self.prepare(self.bed, popups=[POPUP_RULES[0]])
        (self.bed.prefix.drive_d / "shared").mkdir()
        hwnd = self.start(self.bed)
        self.choose(self.bed, hwnd, ID_POPUP_LIST, POPUP_MENU, "导出规则…")
        _, folder = self.dialog_folder(self.bed, "导出规则")
        documents = f"C:\\users\\{self.bed.prefix.user_dir.name}\\Documents"
        self.assertEqual(folder.lower(), documents.lower(), "not the program's own folder")
        self.type_into_file_dialog(self.bed, "导出规则", "D:\\shared\\rules.json")
        self.answer_export(self.bed, "导出规则 1 条，已保存到：\nD:\\shared\\rules.json")

        # The next dialog, the other kind from the other list, opens where that file went.
        self.bed.open_tab(hwnd, PROCESS_TAB)
        self.choose(self.bed, hwnd, ID_PROCESS_LIST, PROCESS_MENU, "导入规则…")
        dialog, folder = self.dialog_folder(self.bed, "导入规则")
        self.assertEqual(folder.lower().rstrip("\\"), "d:\\shared")
        self.bed.post(dialog, 0x0111, IDCANCEL)  # WM_COMMAND: cancelled, nothing imported
        wait_until(lambda: not self.bed.windows(cls=DIALOG_CLASS, title="导入规则"), 10, what="the dialog to close")
        self.assertEqual(self.bed.message_boxes(), [])

    def stored(self, bed: Bed, table: str, columns: str) -> list[tuple]:
        rows = sql(bed.database_path(), f"SELECT {columns} FROM {table} ORDER BY 编号序列", readonly=True)
        return [tuple(r[c.strip()] for c in columns.split(",")) for r in rows]

    # -- export and import

    def test_pop_up_rules_exported_on_one_prefix_close_the_pop_up_on_another(self):
        self.prepare(self.bed, popups=POPUP_RULES)
        hwnd = self.start(self.bed)
        self.choose(self.bed, hwnd, ID_POPUP_LIST, POPUP_MENU, "导出规则…")
        self.type_into_file_dialog(self.bed, "导出规则", "D:\\popup-rules.json")
        exported = self.bed.prefix.drive_d / "popup-rules.json"
        self.answer_export(self.bed, "导出规则 3 条，已保存到：\nD:\\popup-rules.json")
        wait_until(lambda: "     导出规则 3 条 D:\\popup-rules.json" in self.log(self.bed, hwnd), 10,
                   what="the export's log line")
        pack = json.loads(exported.read_text(encoding="utf-8"))
        self.assertEqual((pack["format"], pack["version"], pack["kind"]), ("vantrel-rules", 1, "popup"))
        self.assertEqual([tuple(r[k] for k in ("title", "class", "size", "action", "source")) for r in pack["rules"]],
                         POPUP_RULES)

        # Another machine: its own prefix, no rules yet; the file travels there.
        other = self.other_bed()
        shutil.copyfile(exported, other.prefix.drive_d / "shared.json")
        other_hwnd = self.start(other)
        self.assertEqual(other.list_view(other_hwnd, ID_POPUP_LIST)["count"], 0)
        self.choose(other, other_hwnd, ID_POPUP_LIST, POPUP_MENU, "导入规则…")
        self.type_into_file_dialog(other, "导入规则", "D:\\shared.json")
        box = other.wait_message_box(timeout=20)
        self.assertEqual(box["text"], "导入规则 3 条，跳过重复 0 条")
        # The list is refilled before the message is shown.
        rows = other.list_view(other_hwnd, ID_POPUP_LIST)["rows"]
        self.assertEqual([tuple(r[c] for c in (1, 2, 3, 4, 6)) for r in rows], POPUP_RULES)
        other.answer(box)
        self.assertEqual(self.stored(other, "弹窗拦截", POPUP_COLUMNS), POPUP_RULES)
        self.assertEqual(other.status_panes(other_hwnd)[1], "弹窗规则：3")
        self.assertIn("     导入规则 3 条，跳过重复 0 条 D:\\shared.json", self.log(other, other_hwnd))

        other.start_popup("--class", "VSharedAd", "--title", "Shared ad", "--size", "400x300")
        wait_until(lambda: "     拦截弹窗 Shared ad" in self.log(other, other_hwnd), 40, what="the pop-up intercepted")
        wait_until(lambda: not other.windows(cls="VSharedAd"), 10, what="the pop-up to be closed")

        # The same file once more: every rule is there already.
        self.choose(other, other_hwnd, ID_POPUP_LIST, POPUP_MENU, "导入规则…")
        self.type_into_file_dialog(other, "导入规则", "D:\\shared.json")
        box = other.wait_message_box(timeout=20)
        self.assertEqual(box["text"], "导入规则 0 条，跳过重复 3 条")
        other.answer(box)
        self.assertEqual(self.stored(other, "弹窗拦截", POPUP_COLUMNS), POPUP_RULES)

    def test_process_rules_through_the_process_menu_and_a_bad_file_changes_nothing(self):
        self.prepare(self.bed, processes=PROCESS_RULES)
        hwnd = self.start(self.bed)
        self.bed.open_tab(hwnd, PROCESS_TAB)
        self.choose(self.bed, hwnd, ID_PROCESS_LIST, PROCESS_MENU, "导出规则…")
        self.type_into_file_dialog(self.bed, "导出规则", "D:\\process-rules.json")
        self.answer_export(self.bed, "导出规则 2 条，已保存到：\nD:\\process-rules.json")
        wait_until(lambda: "     导出规则 2 条 D:\\process-rules.json" in self.log(self.bed, hwnd), 10,
                   what="the export's log line")
        exported = self.bed.prefix.drive_d / "process-rules.json"
        self.assertEqual(json.loads(exported.read_text(encoding="utf-8"))["kind"], "process")

        # Once more onto the same file: the dialog asks before replacing it, and the file
        # is replaced whole.
        exported.write_text("x" * 100000, encoding="utf-8")
        self.choose(self.bed, hwnd, ID_PROCESS_LIST, PROCESS_MENU, "导出规则…")
        self.type_into_file_dialog(self.bed, "导出规则", "D:\\process-rules.json", confirm_replace=True)
        self.answer_export(self.bed, "导出规则 2 条，已保存到：\nD:\\process-rules.json")
        wait_until(lambda: self.log(self.bed, hwnd).count("     导出规则 2 条 D:\\process-rules.json") == 2, 10,
                   what="the second export's log line")
        pack = json.loads(exported.read_text(encoding="utf-8"))
        self.assertEqual([tuple(r[k] for k in ("title", "program", "ruleText", "path")) for r in pack["rules"]],
                         PROCESS_RULES)
        self.assertEqual([p.name for p in self.bed.prefix.drive_d.iterdir() if p.suffix == ".part"], [])

        other = self.other_bed()
        shutil.copyfile(exported, other.prefix.drive_d / "process-rules.json")
        # A file whose second rule lacks a field: refused whole, with its reason.
        bad = json.loads(exported.read_text(encoding="utf-8"))
        del bad["rules"][1]["program"]
        (other.prefix.drive_d / "bad.json").write_text(json.dumps(bad, ensure_ascii=False), encoding="utf-8")
        other_hwnd = self.start(other)
        database = other.database_path().read_bytes()
        other.open_tab(other_hwnd, PROCESS_TAB)
        self.choose(other, other_hwnd, ID_PROCESS_LIST, PROCESS_MENU, "导入规则…")
        self.type_into_file_dialog(other, "导入规则", "D:\\bad.json")
        box = other.wait_message_box(timeout=20)
        self.assertEqual(box["text"], "导入规则失败：第 2 条规则缺少字段“进程名称”")
        self.assertEqual(self.box_icon(other, box), "warning")
        other.answer(box)
        self.assertEqual(other.database_path().read_bytes(), database, "the database is byte for byte as it was")
        self.assertEqual(other.list_view(other_hwnd, ID_PROCESS_LIST)["count"], 0)

        self.choose(other, other_hwnd, ID_PROCESS_LIST, PROCESS_MENU, "导入规则…")
        self.type_into_file_dialog(other, "导入规则", "D:\\process-rules.json")
        box = other.wait_message_box(timeout=20)
        self.assertEqual(box["text"], "导入规则 2 条，跳过重复 0 条")
        other.answer(box)
        rows = other.list_view(other_hwnd, ID_PROCESS_LIST)["rows"]
        self.assertEqual([tuple(r[1:5]) for r in rows], PROCESS_RULES)
        self.assertEqual(self.stored(other, "进程列表", PROCESS_COLUMNS), PROCESS_RULES)
        self.assertEqual(other.status_panes(other_hwnd)[4], "程序列表：2")

    def test_files_dropped_on_the_main_window_are_imported(self):
        self.prepare(self.bed, popups=[POPUP_RULES[0]])
        rules = self.bed.prefix.drive_d / "dropped.json"
        rules.write_text(json.dumps({"format": "vantrel-rules", "version": 1, "kind": "popup", "rules": [
            {"title": t, "class": c, "size": s, "action": a, "source": p} for t, c, s, a, p in POPUP_RULES]},
            ensure_ascii=False), encoding="utf-8")
        hwnd = self.start(self.bed)
        r = self.bed.prefix.run(["wine", str(self.bed.tools / "vdrop.exe"), str(int(hwnd, 16)), "D:\\dropped.json"],
                                timeout=30)
        self.assertIn(b'"posted":true', r.stdout)
        box = self.bed.wait_message_box(timeout=20)
        self.assertEqual(box["text"], "导入规则 2 条，跳过重复 1 条")
        self.bed.answer(box)
        self.assertEqual(self.stored(self.bed, "弹窗拦截", POPUP_COLUMNS), POPUP_RULES)
        self.assertEqual(self.bed.list_view(hwnd, ID_POPUP_LIST)["count"], 3)
        self.assertEqual([w["hwnd"] for w in self.bed.windows(cls=MAIN_CLASS)], [hwnd], "the program still runs")


if __name__ == "__main__":
    unittest.main()
