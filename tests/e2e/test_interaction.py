#!/usr/bin/env python3
"""Interception that nothing holds up, editors that keep their own rule, and a database
file that is not ours, under Wine: a menu left open while a stubborn window waits for its
force-close, a change through an editor while another editor came and went from the tray,
and start-up on a 0-byte database file or another program's SQLite file."""

from __future__ import annotations

import json
import sqlite3
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (  # noqa: E402
    BOX_CAPTION, ID_ACTIVITY_LOG, ID_POPUP_LIST, ID_PROCESS_LIST, TRAY_MENU, BedError, BedTestCase, quote, sql,
    tray_item_point, wait_until)

MENU_CLASS = "#32768"
POPUP_EDITOR = " 弹窗信息 1.0.4"
PROCESS_EDITOR = " 进程信息 1.0.2"
ID_SIZE_BUTTON = 2111  # the pop-up editor's "any size" picture
ID_SIZE_FIELD = 2004
WM_CLOSE = 0x0010
WM_KEYDOWN, VK_ESCAPE = 0x0100, 0x1B
IDOK = 1
CHANGE_QUESTION = "弹窗广告数据已被改动，是否修改并保存？"


class InteractionTest(BedTestCase):

    # -- helpers

    def prepare(self, popups: list[tuple[str, str, str, str]], settings: dict[str, str] | None = None):
        """A database with these pop-up rules (title, class, size, action) and a settings file."""
        program = self.bed.start_program()
        self.bed.sync(self.bed.wait_main_window(timeout=30, program=program)["hwnd"])
        program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        for title, cls, size, action in popups:
            sql(self.bed.database_path(),
                "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES "
                f"({quote(title)}, {quote(cls)}, {quote(size)}, {quote(action)}, '')")
        if settings is not None:
            lines = "[kqx]\r\n" + "".join(f"{k}={v}\r\n" for k, v in settings.items())
            self.bed.settings_path().write_bytes(b"\xff\xfe" + lines.encode("utf-16-le"))

    def start(self, *args: str) -> str:
        self.program = self.bed.start_program(*args)
        window = self.bed.wait_main_window(timeout=30, visible=None if args else True, program=self.program)
        self.bed.sync(window["hwnd"])
        return window["hwnd"]

    def log(self, main: str) -> str:
        return self.bed.text(main, ID_ACTIVITY_LOG)

    def open_tray_menu(self) -> dict:
        """Right-clicks our tray icon: the newest one, since the icon of a program killed
        before may linger until the pointer passes over it."""
        icon = wait_until(lambda: self.bed.tray_icons() and self.bed.tray_icons()[-1], 10, what="the tray icon")
        left, top, right, bottom = icon["rect"]
        return self.bed.context_menu((left + right) // 2, (top + bottom) // 2)

    def click_tray_item(self, menu: dict, index: int):
        """Clicks a text item of the tray menu (the menu of a disabled or hidden window does
        not get the keyboard under Wine)."""
        self.bed.click(*tray_item_point(menu["rect"], index))

    def choose_tray_item(self, index: int, opened, what: str):
        """Opens the tray menu and clicks its item ``index`` until ``opened`` gives what the
        item opens. Wine now and then ends a menu just shown, on a focus change its
        program read late; the click then lands on what lies below it (an editor's caption
        icon opens its system menu), so that menu is closed and the tray menu opened again,
        as a person would."""
        for attempt in range(3):
            self.click_tray_item(self.open_tray_menu(), index)
            try:
                return wait_until(opened, 8 if attempt < 2 else 15, what=what)
            except BedError:
                if attempt == 2:
                    raise
            for menu in self.bed.windows(cls=MENU_CLASS, visible=True):
                self.bed.post(menu["hwnd"], WM_KEYDOWN, VK_ESCAPE)
            wait_until(lambda: not self.bed.windows(cls=MENU_CLASS, visible=True), 5, what="stray menus to close")

    def popup_rules(self) -> list[dict]:
        return sql(self.bed.database_path(), "SELECT 窗口标题, 窗口类名, 窗口大小, 拦截方式 FROM 弹窗拦截",
                   readonly=True)

    # -- force-close in the background

    def burst(self, title: str, *args: str) -> list[dict]:
        """Runs vburst.exe: its per-window lines, then its summary."""
        r = self.bed.prefix.run(["wine", str(self.bed.tools / "vburst.exe"), "--class", "VBurstAd", "--title", title,
                                 *args], check=False, timeout=120)
        lines = [json.loads(line) for line in r.stdout.decode("utf-8", errors="replace").splitlines()
                 if line.strip().startswith("{")]
        self.assertTrue(lines and lines[-1].get("summary"),
                        f"vburst gave no summary ({r.returncode}): {r.stderr.decode(errors='replace')[-300:]}")
        return lines

    def test_a_menu_open_while_a_stubborn_window_waits_holds_up_no_other_popup(self):
        self.prepare([("Burst ad 1", "VBurstAd", "0 x 0", "关闭"), ("Burst ad 2", "VBurstAd", "0 x 0", "关闭")],
                     {"强制关闭": "真"})
        main = self.start()
        menu = self.open_tray_menu()
        # Both at once, the stubborn one's rule first: a pass that waited for it inside the
        # menu's loop would reach the second pop-up only after forcing the first. Without
        # the foreground: Windows gives none to another program while a menu is open, while
        # Wine would, and its focus change ends the menu.
        *windows, summary = self.burst("Burst ad", "--count", "2", "--span", "0", "--stubborn", "1",
                                       "--no-activate")
        self.assertEqual(summary["gone"], 2, windows)
        stubborn, second = windows
        self.assertTrue(stubborn["stubborn"])
        self.assertGreaterEqual(stubborn["close_ms"], 0, "the stubborn pop-up was sent WM_CLOSE")
        self.assertLess(second["destroy_ms"], stubborn["destroy_ms"],
                        f"the second pop-up went while the stubborn one still had its second: {windows}")
        self.assertGreater(summary["stubborn_forced_after_close_ms"], 500,
                           "the stubborn one got its time to close by itself")
        self.assertTrue(self.bed.windows(cls=MENU_CLASS, visible=True), "all of it while the menu stayed open")
        self.bed.post(menu["hwnd"], WM_KEYDOWN, VK_ESCAPE)
        wait_until(lambda: not self.bed.windows(cls=MENU_CLASS, visible=True), 10, what="the menu to close")
        log = self.log(main)
        self.assertEqual(log.count("     拦截弹窗 Burst ad 1"), 1, "one line per interception")
        self.assertEqual(log.count("     拦截弹窗 Burst ad 2"), 1)
        wait_until(lambda: self.bed.status_panes(main)[2] == "拦截数量：2", 5, what="the count")
        print(f"menu open: second pop-up gone after {second['destroy_ms']:.0f} ms, the stubborn one forced "
              f"{summary['stubborn_forced_after_close_ms']:.0f} ms after its WM_CLOSE", file=sys.stderr)

    def test_a_burst_does_not_queue_behind_a_stubborn_popup(self):
        # Eight pop-ups within 200 ms, the first ignoring WM_CLOSE: a pass that waited for it
        # would hold every later one until it was forced. With a rule for each pop-up, and
        # with one rule for all eight (a rule acts on one window per pass).
        for rules, extra in ((8, ()), (1, ("--same-title",))):
            with self.subTest(rules=rules):
                self.bed.stop_programs()
                self.bed.reset_files()
                titles = [f"Burst ad {i + 1}" for i in range(8)] if rules == 8 else ["Burst ad"]
                self.prepare([(t, "VBurstAd", "0 x 0", "关闭") for t in titles], {"强制关闭": "真"})
                main = self.start()
                *windows, summary = self.burst("Burst ad", "--count", "8", "--span", "200", "--stubborn", "1",
                                               *extra)
                self.assertEqual(summary["gone"], 8, windows)
                stubborn, ordinary = windows[0], windows[1:]
                self.assertTrue(stubborn["stubborn"])
                late = [w for w in ordinary if w["destroy_ms"] < 0 or w["destroy_ms"] >= stubborn["destroy_ms"]]
                self.assertEqual(late, [], f"pop-ups still there when the stubborn one was forced: {windows}")
                self.assertGreater(summary["stubborn_forced_after_close_ms"], 500,
                                   "the stubborn one got its time to close by itself")
                wait_until(lambda: self.bed.status_panes(main)[2] == "拦截数量：8", 10,
                           what="eight interceptions counted, one each")
                self.assertEqual(self.log(main).count("     拦截弹窗 Burst ad"), 8)
                print(f"{rules} rule(s): ordinary pop-ups gone after "
                      + ", ".join(f"{w['destroy_ms']:.0f}" for w in ordinary)
                      + f" ms; the stubborn one forced {summary['stubborn_forced_after_close_ms']:.0f} ms "
                        "after its WM_CLOSE", file=sys.stderr)

    # -- editors keep their own rule

    def test_a_change_is_saved_to_its_rule_after_an_add_editor_came_and_went_from_the_tray(self):
        self.prepare([("Kept ad", "VKeptAd", "400 x 300", "关闭")])
        main = self.start()
        self.bed.double_click(*self.bed.first_row_point(main, ID_POPUP_LIST))
        editor = self.bed.wait_window(title=POPUP_EDITOR, visible=True, timeout=15)["hwnd"]
        self.bed.sync(editor)
        self.assertEqual(self.bed.text(editor, ID_SIZE_FIELD), "400 x 300")

        # The tray's "残留进程-添加" while the editor is open, closed again without a capture.
        other = self.choose_tray_item(TRAY_MENU.index("残留进程-添加"), lambda: self.bed.windows(title=PROCESS_EDITOR, visible=True),
                                      what="the tray's process editor")[0]["hwnd"]
        self.bed.sync(other)
        self.bed.post(other, WM_CLOSE)
        wait_until(lambda: not self.bed.windows(title=PROCESS_EDITOR), 10, what="the tray's editor to close")
        self.assertEqual(self.bed.message_boxes(), [], "nothing captured there: nothing asked")

        self.bed.click_until(self.bed.control(editor, ID_SIZE_BUTTON)["hwnd"],
                             lambda: self.bed.text(editor, ID_SIZE_FIELD) == "0 x 0", what="size set to any")
        self.bed.post(editor, WM_CLOSE)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], CHANGE_QUESTION, "still the change, not an addition")
        self.bed.answer(box, "IDYES")
        wait_until(lambda: self.bed.info(main)["visible"], 10, what="the main window to come back")
        # The window comes back as the box closes; the rule is written right after.
        changed = [{"窗口标题": "Kept ad", "窗口类名": "VKeptAd", "窗口大小": "0 x 0", "拦截方式": "关闭"}]
        try:
            wait_until(lambda: self.popup_rules() == changed, 10, what="the change saved")
        except BedError:
            pass
        self.assertEqual(self.popup_rules(), changed)
        wait_until(lambda: self.bed.list_view(main, ID_POPUP_LIST)["count"] == 1, 5, what="one row in the list")

    # -- a database file that is not ours

    def start_on_foreign_database(self, content: bytes | None, schema: str | None = None):
        config = self.bed.config_dir()
        config.mkdir(parents=True)
        database = self.bed.database_path()
        database.write_bytes(content or b"")
        if schema:
            with sqlite3.connect(database) as db:
                db.executescript(schema)
            db.close()
        original = database.read_bytes()
        stamp = database.stat().st_mtime_ns

        self.program = self.bed.start_program()
        box = self.bed.wait_message_box(BOX_CAPTION, timeout=30)
        self.assertEqual(box["text"], "数据库连接失败")
        self.bed.answer(box, "IDOK")
        window = self.bed.wait_main_window(timeout=30, program=self.program)
        self.bed.sync(window["hwnd"])
        self.assertEqual(self.bed.list_view(window["hwnd"], ID_POPUP_LIST)["rows"], [])
        self.assertEqual(self.bed.list_view(window["hwnd"], ID_PROCESS_LIST)["rows"], [])
        self.assertEqual(self.bed.message_boxes(), [])
        self.assertTrue(self.program.running)
        self.bed.stop_programs()
        self.assertEqual(database.read_bytes(), original, "the file was changed")
        self.assertEqual(database.stat().st_mtime_ns, stamp)
        self.assertEqual(sorted(p.name for p in config.iterdir()), [database.name],
                         "start-up left other files beside the database")

    def test_a_zero_byte_database_file_is_reported_and_left_as_it_was(self):
        self.start_on_foreign_database(b"")

    def test_a_sqlite_file_without_our_tables_is_reported_and_left_as_it_was(self):
        # Another program's database, and one of ours that lost a column.
        self.start_on_foreign_database(None, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me');")
        self.bed.reset_files()
        self.start_on_foreign_database(
            None, "CREATE TABLE 弹窗拦截 (编号序列 INTEGER PRIMARY KEY AUTOINCREMENT, 窗口标题 TEXT, 窗口类名 TEXT, "
                  "窗口大小 TEXT, 拦截方式 TEXT, 弹窗来源 TEXT);"
                  "CREATE TABLE 进程列表 (编号序列 INTEGER PRIMARY KEY AUTOINCREMENT, 主程序名 TEXT, 进程名称 TEXT, "
                  "规则文本 TEXT);")


if __name__ == "__main__":
    unittest.main()
