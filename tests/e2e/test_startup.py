#!/usr/bin/env python3
"""Start-up of the program under Wine, read from outside like a person would see it:
configuration folder and database, main window, status bar, rule lists, the failure
message of a broken database, the hidden start, the single instance and the fallback
folder of a machine without D: to G:."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (  # noqa: E402
    BOX_CAPTION, ID_ACTIVITY_LOG, ID_POPUP_LIST, ID_PROCESS_LIST, ID_RESIDUAL_LIST, IDOK, MAIN_CLASS, MAIN_TITLE,
    REPO, BedTestCase, sql, wait_until, work_dir)

# The monitors' state words after a first start: without a settings file every setting is
# on, so pop-up interception runs ("拦截中") and so does process monitoring ("监控中").
POPUP_STATE_AFTER_FIRST_START = "拦截中"
PROCESS_STATE_AFTER_FIRST_START = "监控中"


def status_after_start(popup_rules: int = 0, process_rules: int = 0, residual: int = 0) -> list[str]:
    return [
        "弹窗拦截：" + POPUP_STATE_AFTER_FIRST_START,
        f"弹窗规则：{popup_rules}",
        "拦截数量：0",
        "进程监控：" + PROCESS_STATE_AFTER_FIRST_START,
        f"程序列表：{process_rules}",
        f"残留进程：{residual}",
        "关闭次数：0",
    ]


# Each column's title and its set width at 96 DPI: columns up to 100 px keep theirs, the
# wider ones share what the list's width leaves, in proportion (src/platform/column_fit.h).
POPUP_COLUMNS = [("序列", 50), ("窗口标题", 165), ("窗口类名", 165), ("窗口大小", 165),
                 ("拦截方式", 165), ("文件描述", 165), ("弹窗来源", 165), ("编号序列", 0),
                 ("匹配方式", 120), ("命中次数", 80), ("最近命中", 150), ("启用", 60)]
NARROW_COLUMN = 100
PROCESS_COLUMNS = [("序列", 50), ("主程序名", 200), ("进程名称", 200), ("规则文本", 200),
                   ("文件路径", 380), ("编号序列", 0), ("命中次数", 80), ("最近命中", 150),
                   ("启用", 60)]
RESIDUAL_COLUMNS = [("序列", 50), ("驻留程序", 200), ("子进程名", 200), ("主程序名", 200),
                    ("文件路径", 380), ("限定路径", 300)]
TAB_CAPTIONS = ["弹窗拦截", "程序列表", "残留进程", "监控记录", "设置中心", "使用教程", "更新日志"]

MAIN_SIZE = (1070, 570)


class StartupTest(BedTestCase):

    # -- helpers

    def start_and_wait(self, *args: str, visible: bool | None = True) -> tuple[object, dict]:
        program = self.bed.start_program(*args)
        window = self.bed.wait_main_window(timeout=30, visible=visible, program=program)
        self.bed.sync(window["hwnd"])
        return program, window

    def assert_tables(self, database: Path):
        self.assertTrue(database.is_file(), f"no database at {database}")
        self.assertEqual(database.read_bytes()[:16], b"SQLite format 3\x00", f"{database} is not SQLite")
        self.assertEqual(sql(database, "PRAGMA integrity_check", readonly=True), [{"integrity_check": "ok"}])
        tables = {r["name"] for r in sql(database, "SELECT name FROM sqlite_master WHERE type='table'",
                                         readonly=True)}
        self.assertLessEqual({"弹窗拦截", "进程列表"}, tables, f"tables of {database}: {sorted(tables)}")

    def assert_status(self, hwnd: str, expected: list[str]):
        # The panes are written at the end of start-up; poll briefly in case of a late refresh.
        last = []
        def matches():
            nonlocal last
            last = self.bed.status_panes(hwnd)
            return last == expected
        try:
            wait_until(matches, 5, what="status bar")
        except AssertionError:
            self.assertEqual(last, expected, "status bar panes")

    def assert_columns(self, hwnd: str, control_id: int, expected: list[tuple[str, int]]):
        view = self.bed.list_view(hwnd, control_id)
        got = [(c["title"], c["width"]) for c in view["columns"]]
        self.assertEqual([t for t, _ in got], [t for t, _ in expected], f"column titles of list {control_id}")
        for (title, width), (_, set_width) in zip(got, expected):
            if set_width <= NARROW_COLUMN:
                self.assertEqual(width, set_width, f"narrow column {title} of list {control_id} keeps its width")
        wide = [(width, set_width) for (_, width), (_, set_width) in zip(got, expected) if set_width > NARROW_COLUMN]
        shares = [width / set_width for width, set_width in wide]
        self.assertLess(max(shares) - min(shares), 0.02,
                        f"the wide columns of list {control_id} share in proportion: {got}")
        left, _, right, _ = self.bed.control(hwnd, control_id)["rect"]
        self.assertLessEqual(sum(width for _, width in got), right - left,
                             f"the columns of list {control_id} fit its width: {got}")
        self.assertTrue(view["ownerdata"], f"list {control_id} should be a virtual list view")
        return view

    def assert_no_message_box(self):
        self.assertEqual(self.bed.message_boxes(None), [], "unexpected message box")

    # -- tests

    def test_first_start_creates_database_and_shows_main_window(self):
        started = time.monotonic()
        _, window = self.start_and_wait()
        print(f"main window visible after {time.monotonic() - started:.2f} s", file=sys.stderr)
        self.assertEqual((window["class"], window["title"]), (MAIN_CLASS, MAIN_TITLE))
        left, top, right, bottom = window["rect"]
        self.assertEqual((right - left, bottom - top), MAIN_SIZE, "main window size at 96 DPI")
        self.assert_no_message_box()

        config = self.bed.config_dir()
        self.assertTrue(config.is_dir(), f"{config} not created")
        self.assert_tables(self.bed.database_path())
        self.assertFalse(self.bed.config_dir(fallback=True).exists(),
                         "the fallback folder must not be used while D: exists")

        hwnd = window["hwnd"]
        self.assert_status(hwnd, status_after_start())
        self.assertEqual(self.assert_columns(hwnd, ID_POPUP_LIST, POPUP_COLUMNS)["rows"], [])
        self.assertEqual(self.assert_columns(hwnd, ID_PROCESS_LIST, PROCESS_COLUMNS)["rows"], [])
        self.assert_columns(hwnd, ID_RESIDUAL_LIST, RESIDUAL_COLUMNS)
        self.assertEqual([t["text"] for t in self.bed.tabs(hwnd)["tabs"]], TAB_CAPTIONS)

    def test_rules_in_database_fill_the_lists(self):
        program, _ = self.start_and_wait()
        program.kill()
        database = self.bed.database_path()
        self.assert_tables(database)
        missing = r"C:\Program Files\Demo\不存在.exe"
        sql(database, f"""
            INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源)
              VALUES ('first', 'A', '1*1', '关闭窗口', '{missing}');
            INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源)
              VALUES ('广告 ''热点''', 'Chrome_WidgetWin_1', '400*300', '关闭窗口', '{missing}');
            INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源)
              VALUES ('', '#32770', '', '隐藏窗口', '');
            DELETE FROM 弹窗拦截 WHERE 编号序列 = 1;
            INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径)
              VALUES ('demo.exe', 'helper.exe', 'demo.exe：helper.exe', 'C:\\Demo\\demo.exe');
            INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径)
              VALUES ('演示.exe', '更新.exe', '演示.exe：更新.exe', 'D:\\演示\\演示.exe');
        """)

        _, window = self.start_and_wait()
        hwnd = window["hwnd"]
        self.assert_no_message_box()
        popups = self.bed.list_view(hwnd, ID_POPUP_LIST)["rows"]
        self.assertEqual(popups, [
            ["1", "广告 '热点'", "Chrome_WidgetWin_1", "400*300", "关闭窗口", "", missing, "2", "精确", "0", "", "是"],
            ["2", "", "#32770", "", "隐藏窗口", "", "", "3", "精确", "0", "", "是"],
        ])
        processes = self.bed.list_view(hwnd, ID_PROCESS_LIST)["rows"]
        self.assertEqual(processes, [
            ["1", "demo.exe", "helper.exe", "demo.exe：helper.exe", r"C:\Demo\demo.exe", "1", "0", "", "是"],
            ["2", "演示.exe", "更新.exe", "演示.exe：更新.exe", r"D:\演示\演示.exe", "2", "0", "", "是"],
        ])
        residual = self.bed.list_view(hwnd, ID_RESIDUAL_LIST)["count"]
        self.assert_status(hwnd, status_after_start(popup_rules=2, process_rules=2, residual=residual))

    def test_garbage_database_reports_connection_failure_and_is_left_alone(self):
        config = self.bed.config_dir()
        config.mkdir(parents=True)
        database = self.bed.database_path()
        garbage = bytes((i * 37 + 11) % 256 for i in range(8192))
        database.write_bytes(garbage)
        before = database.stat()

        program = self.bed.start_program()
        box = self.bed.wait_message_box(BOX_CAPTION, timeout=30)
        self.assertEqual(box["caption"], BOX_CAPTION)
        self.assertEqual(box["text"], "数据库连接失败")
        self.assertEqual(box["owner"], "0x0", "message boxes have no owner window")
        self.assertEqual([b["id"] for b in box["buttons"]], [IDOK])
        self.bed.answer(box, "IDOK")

        window = self.bed.wait_main_window(timeout=30)
        self.bed.sync(window["hwnd"])
        hwnd = window["hwnd"]
        self.assertEqual(self.bed.list_view(hwnd, ID_POPUP_LIST)["rows"], [])
        self.assertEqual(self.bed.list_view(hwnd, ID_PROCESS_LIST)["rows"], [])
        self.assert_status(hwnd, status_after_start())
        self.assert_no_message_box()
        self.assertTrue(program.running)

        program.kill()
        self.assertEqual(database.read_bytes(), garbage, "the broken database file was changed")
        self.assertEqual(database.stat().st_mtime_ns, before.st_mtime_ns)
        self.assertEqual(sorted(p.name for p in config.iterdir()), [database.name],
                         "start-up left other files beside the database")

    def test_jet_file_without_our_tables_is_left_alone(self):
        fixture = REPO / "tests" / "data" / "jet4" / "testUnicodeCompV2003.mdb"
        self.assertTrue(fixture.is_file(), f"Jet 4 fixture missing: {fixture}")
        config = self.bed.config_dir()
        config.mkdir(parents=True)
        database = self.bed.database_path()
        original = fixture.read_bytes()
        database.write_bytes(original)

        self.bed.start_program()
        box = self.bed.wait_message_box(BOX_CAPTION, timeout=30)
        self.assertEqual(box["text"], "数据库连接失败")
        self.bed.answer(box, "IDOK")
        window = self.bed.wait_main_window(timeout=30)
        self.bed.sync(window["hwnd"])
        self.assertEqual(self.bed.list_view(window["hwnd"], ID_POPUP_LIST)["rows"], [])
        self.assertNotIn("接管", self.bed.text(window["hwnd"], ID_ACTIVITY_LOG))
        self.bed.stop_programs()
        self.assertEqual(database.read_bytes(), original, "the earlier version's file was changed")
        self.assertEqual(sorted(p.name for p in config.iterdir()), [database.name],
                         "a half-built database or a renamed copy was left beside it")

    def test_start_with_argument_stays_hidden(self):
        program, window = self.start_and_wait("-kqx", visible=None)
        self.assertFalse(window["visible"], "main window shown despite -kqx")
        self.assert_no_message_box()
        # Start-up has finished (the window's thread handles messages); nothing of this
        # process may show up afterwards either.
        pid = window["pid"]
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            shown = [w for w in self.bed.windows(pid=pid) if w["visible"]]
            self.assertEqual(shown, [], "a window of the hidden start became visible")
        self.assertTrue(program.running)
        self.assertTrue(self.bed.database_path().is_file())

    def test_second_start_ends_by_itself(self):
        first, window = self.start_and_wait()
        second = self.bed.start_program()
        started = time.monotonic()
        most_visible = 0
        while second.running:
            visible = [w for w in self.bed.main_windows() if w["visible"]]
            most_visible = max(most_visible, len(visible))
            self.assertLess(time.monotonic() - started, 10, "the second instance still runs after 10 s")
        took = time.monotonic() - started
        print(f"second instance ended after {took:.2f} s (exit code {second.returncode})", file=sys.stderr)
        self.assertLessEqual(most_visible, 1, "a second main window was shown")
        self.assertTrue(first.running, "the first instance ended")
        mains = self.bed.main_windows()
        self.assertEqual([w["hwnd"] for w in mains], [window["hwnd"]])
        self.assert_no_message_box()
        # The same start without a running instance stays: the end above came from the
        # first instance, not from a failing start.
        first.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the first instance's window to go")
        third = self.bed.start_program()
        self.bed.wait_main_window(timeout=30)
        self.assertTrue(third.running, "a lone start ended")

    def test_a_second_start_without_arguments_brings_the_running_window_forward(self):
        first, window = self.start_and_wait("-kqx", visible=None)
        hwnd = window["hwnd"]
        self.assertFalse(window["visible"])
        # With an argument, as from autostart: it ends and leaves the hidden window hidden.
        quiet = self.bed.start_program("-kqx")
        quiet.wait_exit(30)
        time.sleep(0.5)
        self.assertFalse(self.bed.info(hwnd)["visible"], "a start with an argument showed the window")

        # As from the shortcut: the hidden window comes up in front.
        second = self.bed.start_program()
        second.wait_exit(30)
        wait_until(lambda: self.bed.info(hwnd)["visible"] and self.bed.info(hwnd)["foreground"], 10,
                   what="the running window shown in front")
        self.assertTrue(first.running)
        self.assertEqual([w["hwnd"] for w in self.bed.main_windows()], [hwnd], "one main window")

        # Shown but behind another program's window: it comes to the front again.
        self.bed.start_popup("--class", "VOtherApp", "--title", "Other", "--size", "500x400", "--pos", "100,100")
        other = self.bed.wait_window(cls="VOtherApp", visible=True, timeout=20)
        self.bed.click_until(other["hwnd"], lambda: self.bed.info(other["hwnd"])["foreground"],
                             "the other window in front")
        third = self.bed.start_program()
        third.wait_exit(30)
        wait_until(lambda: self.bed.info(hwnd)["foreground"], 10, what="the running window in front again")
        self.assertTrue(self.bed.info(hwnd)["visible"])
        self.assert_no_message_box()

    def test_without_drives_d_to_g_files_go_to_local_app_data(self):
        self.bed.remove_drive_d()
        self.assertEqual(self.bed.prefix.extra_drive_links(), [],
                         "the prefix maps E:, F: or G:, which would be chosen instead")
        _, window = self.start_and_wait()
        self.assert_no_message_box()
        fallback = self.bed.config_dir(fallback=True)
        self.assertTrue(fallback.is_dir(), f"{fallback} not created")
        self.assert_tables(self.bed.database_path(fallback=True))
        self.assertEqual(list(self.bed.prefix.drive_d.iterdir()), [], "files written to the unmapped D: folder")
        self.assert_status(window["hwnd"], status_after_start())

    def test_main_window_screenshot(self):
        """The picture for the README; saved under the work folder and, when asked for
        with VANTREL_UPDATE_SCREENSHOT=1, as docs/main-window.png."""
        program, _ = self.start_and_wait()
        program.kill()
        sql(self.bed.database_path(), """
            INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源)
              VALUES ('每日热点新闻', 'NewsPopupWnd', '420 x 280', '关闭', 'C:\\Program Files\\News\\news.exe');
            INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源)
              VALUES ('', 'AdFloatWindow', '300 x 200', '隐藏', 'C:\\Program Files\\Tools\\tool.exe');
        """)
        _, window = self.start_and_wait()
        self.assertEqual(len(self.bed.list_view(window["hwnd"], ID_POPUP_LIST)["rows"]), 2)
        self.bed.wait_drawn(window["hwnd"])
        shot = work_dir() / "artifacts" / f"main-window-{self.bed.lang.split('.')[0]}.png"
        self.bed.screenshot(shot, window["rect"])
        left, top, right, bottom = window["rect"]
        size = subprocess.run(["identify", "-format", "%w %h %k", str(shot)], capture_output=True,
                              text=True, check=True).stdout.split()
        self.assertEqual([int(size[0]), int(size[1])], [right - left, bottom - top])
        self.assertGreater(int(size[2]), 16, "the screenshot is nearly one colour: nothing drawn")
        print(f"screenshot: {shot}", file=sys.stderr)
        if os.environ.get("VANTREL_UPDATE_SCREENSHOT") == "1":
            target = REPO / "docs" / "main-window.png"
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(shot, target)
            print(f"saved {target}", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
