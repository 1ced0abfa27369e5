#!/usr/bin/env python3
"""Faults under Wine, each ending in the operation's message or a sound fallback with the
program still running and nothing lost: the database file deleted while the program
runs, the file held locked by the sqlite3 shell in an exclusive transaction during a
save, a settings file of binary garbage, and window titles longer than a column holds.
And the rule saver of the crash-consistency run, built for Windows, killed with SIGKILL
under Wine again and again: every save it reported is in the file."""

from __future__ import annotations

import functools
import os
import random
import re
import sqlite3
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (  # noqa: E402
    ID_POPUP_BOX, ID_POPUP_LIST, ID_PROCESS_BOX, ID_STRONG_BOX, ID_TRAY_BOX, ID_FORCE_CLOSE_BOX, ID_HOLD_BACK_BOX,
    BedTestCase, sql, wait_until)
from perf import add_rules, first_start, latency, timed_start, vstat, windows_pid  # noqa: E402
from harness.bed import win64_dir, work_dir  # noqa: E402

EDITOR_CAPTION = " 弹窗信息 1.0.4"
ID_CAPTURE_ICON = 2113
ID_TITLE_FIELD = 2002
WM_CLOSE = 0x0010
ADD_QUESTION = "已获取到广告窗口数据，是否添加并拦截此广告？"
CRASH_KILLS = int(os.environ.get("VANTREL_WINE_CRASH_KILLS", "100"))


@functools.lru_cache(maxsize=None)
def saver_popup_values(sequence: int) -> list[bytes]:
    """A pop-up rule of the saver as stored: its action is one the program holds ("隐藏"
    for every fourth number, else "关闭"), its match kind and source limit the defaults."""
    values = [saver_value(sequence, f) for f in range(5)]
    values[3] = ("隐藏" if sequence % 4 == 0 else "关闭").encode()
    return values + [b"", b""]


def saver_process_values(sequence: int) -> list[bytes]:
    """A process rule of the saver as stored: two children limited to paths in a folder of
    its own, except every third rule, which limits none."""
    folder = f"C:\\应用{sequence}'--;\\".encode()
    paths = b"" if sequence % 3 == 0 else (
        b"a.exe|" + folder + b"a.exe*b.exe|" + folder + saver_value(sequence, 5) + b"\\b.exe")
    return [saver_value(sequence, f) for f in range(4)] + [paths]


def saver_value(sequence: int, field: int) -> bytes:
    """The value tests/crash/crash_rules.h gives a field of the rule with this number: the
    letter at offset i of the padding is 'a' + (sequence + i) % 26. Cached: every kill
    checks every stored rule again."""
    value = f"规则{sequence}'--;\\{field}".encode()
    length = (sequence * 37 + field * 61) % 240
    return value + bytes(ord("a") + (sequence + i) % 26 for i in range(len(value), length))


class FaultTest(BedTestCase):

    # -- helpers

    def start_main(self) -> str:
        self.bed.start_program()
        window = self.bed.wait_main_window(timeout=30)
        self.bed.sync(window["hwnd"])
        return window["hwnd"]

    def popup(self, cls: str, title: str) -> dict:
        self.bed.start_popup("--class", cls, "--title", title, "--size", "400x300", "--pos", "700,420")
        return self.bed.wait_window(cls=cls, timeout=20)

    def centre(self, hwnd: str, control_id: int | None = None) -> tuple[int, int]:
        rect = (self.bed.control(hwnd, control_id) if control_id else self.bed.info(hwnd))["rect"]
        return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2

    def capture_with_editor(self, main: str, target: dict) -> str:
        """Opens the pop-up rule editor from the list's menu and drags its capture icon onto
        the target; the editor's handle."""
        left, top, _, _ = self.bed.control(main, ID_POPUP_LIST)["rect"]
        self.bed.choose_from_menu(left + 120, top + 120, 0)  # 添加规则
        editor = self.bed.wait_window(title=EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        self.bed.sync(editor)
        self.bed.drag(self.centre(editor, ID_CAPTURE_ICON), self.centre(target["hwnd"]), steps=8, pause=0.06,
                      hold=0.4)
        wait_until(lambda: self.bed.text(editor, ID_TITLE_FIELD) != "", 5, what="the capture")
        return editor

    def save_from_editor(self, editor: str):
        """Closes the editor and answers Yes to the question before the save."""
        self.bed.post(editor, WM_CLOSE)
        box = self.bed.wait_message_box(timeout=15, text=ADD_QUESTION)
        self.bed.answer(box, "IDYES")

    def expect_message(self, text: str, cause: str, timeout: float = 15) -> float:
        """Waits for the program's message box: the fixed text, then the cause on its second
        line. Answers it; the seconds it took."""
        started = time.monotonic()
        box = self.bed.wait_message_box(timeout=timeout)
        waited = time.monotonic() - started
        self.assertEqual(box["text"].replace("\r\n", "\n").split("\n"), [text, cause])
        self.bed.answer(box, "IDOK")
        return waited

    def give_up_reopened_editor(self, title: str):
        """A failed save opens the editor again with what it held; closed with No, it is given up."""
        editor = self.bed.wait_window(title=EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        self.bed.sync(editor)
        self.assertEqual(self.bed.text(editor, ID_TITLE_FIELD), title, "the capture kept")
        self.bed.post(editor, WM_CLOSE)
        self.bed.answer(self.bed.wait_message_box(timeout=15, text=ADD_QUESTION), "IDNO")
        wait_until(lambda: not self.bed.windows(title=EDITOR_CAPTION), 10, what="the editor to go")

    def still_running(self, main: str):
        self.bed.sync(main, timeout=10)
        self.assertEqual(len(self.bed.main_windows()), 1)

    def titles(self) -> list[str]:
        return [r["窗口标题"] for r in sql(self.bed.database_path(), "SELECT 窗口标题 FROM 弹窗拦截", readonly=True)]

    # -- tests

    def test_save_after_the_database_was_deleted_fails_with_its_message(self):
        main = self.start_main()
        target = self.popup("VFaultAd", "deleted file ad")
        editor = self.capture_with_editor(main, target)
        database = self.bed.database_path()
        self.assertTrue(database.exists())
        database.unlink()  # a Linux program may delete it even while Wine has it open

        self.save_from_editor(editor)
        self.expect_message("添加数据失败", "原因：数据库文件不存在（已被删除或移走），请重新启动本软件")
        self.give_up_reopened_editor("deleted file ad")
        self.still_running(main)
        self.assertFalse(database.exists(), "nothing pretends to have stored the rule")
        self.assertEqual(self.bed.list_view(main, ID_POPUP_LIST)["rows"], [])

    def test_save_while_the_sqlite3_shell_holds_the_file_locked_fails_and_loses_nothing(self):
        main = self.start_main()
        database = self.bed.database_path()
        sql(database, "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) "
                      "VALUES ('kept', 'KeptClass', '0 x 0', '关闭', '')")
        target = self.popup("VFaultAd", "locked file ad")
        editor = self.capture_with_editor(main, target)

        shell = subprocess.Popen(["sqlite3", str(database)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
        try:
            shell.stdin.write("begin exclusive;\nselect 'locked';\n")
            shell.stdin.flush()
            self.assertEqual(shell.stdout.readline().strip(), "locked")

            self.save_from_editor(editor)
            waited = self.expect_message("添加数据失败", "原因：数据库文件被其他程序锁定，请关闭该程序后再试",
                                         timeout=30)
            print(f"\nthe save gave up on the held lock after {waited:.1f} s", file=sys.stderr)
            self.give_up_reopened_editor("locked file ad")
            self.still_running(main)
        finally:
            shell.communicate("commit;\n.quit\n", timeout=10)
        self.assertEqual(self.titles(), ["kept"])

        # With the lock gone the same save works.
        target = self.bed.wait_window(cls="VFaultAd", timeout=5)
        editor = self.capture_with_editor(main, target)
        self.save_from_editor(editor)
        wait_until(lambda: self.titles() == ["kept", "locked file ad"], 10, what="the second save")

    def test_a_settings_file_of_binary_garbage_reads_as_every_setting_on(self):
        main = self.start_main()  # makes the folder
        self.bed.stop_programs()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        garbage = random.Random(9).randbytes(4096)
        self.bed.settings_path().write_bytes(garbage)

        main = self.start_main()
        for box in (ID_TRAY_BOX, ID_POPUP_BOX, ID_PROCESS_BOX, ID_STRONG_BOX, ID_FORCE_CLOSE_BOX):
            self.assertEqual(self.bed.checked(main, box), 1, f"box {box}")
        # ...but the hook inside other programs, which only a "真" turns on.
        self.assertEqual(self.bed.checked(main, ID_HOLD_BACK_BOX), 0)
        self.still_running(main)

    def test_titles_longer_than_a_column_fail_to_save_and_a_huge_one_is_still_intercepted(self):
        main = self.start_main()
        target = self.popup("VLongTitle", "长" * 300)
        editor = self.capture_with_editor(main, target)
        captured = self.bed.text(editor, ID_TITLE_FIELD)
        self.save_from_editor(editor)
        self.expect_message("添加数据失败", "原因：有一项内容超过 255 个字符")
        self.give_up_reopened_editor(captured)
        self.still_running(main)
        self.assertEqual(self.titles(), [])

        # A rule by class closes a window whose title is 10,000 characters long.
        self.bed.stop_programs()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        sql(self.bed.database_path(), "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) "
                                      "VALUES ('', 'VHugeTitle', '0 x 0', '关闭', '')")
        self.popup("VHugeTitle", "巨" * 10000)  # there before the first pass
        main = self.start_main()
        wait_until(lambda: not self.bed.windows(cls="VHugeTitle"), 10, what="the pass to close the window")
        self.still_running(main)
        wait_until(lambda: "拦截数量：1" in self.bed.status_panes(main), 5, what="the count")

    def test_the_rule_saver_killed_under_wine_never_loses_a_reported_save(self):
        if not self.bed.lang.startswith("zh"):
            self.skipTest("storage does not depend on the locale: run once, under zh_CN")
        saver = win64_dir() / "tests" / "crash" / "rule_saver.exe"
        folder = work_dir() / "crash"
        folder.mkdir(parents=True, exist_ok=True)
        database = folder / "rules.mdb"
        for leftover in folder.iterdir():
            leftover.unlink()
        rng = random.Random(int(os.environ.get("VANTREL_WINE_CRASH_SEED", str(random.randrange(1 << 30)))))
        saved: set[int] = set()
        next_sequence, reported, kept_in_flight = 1, 0, 0
        started = time.monotonic()
        for kill in range(CRASH_KILLS):
            if kill % 15 == 0:  # start over now and then: some kills land in the file's creation
                database.unlink(missing_ok=True)
                Path(str(database) + "-journal").unlink(missing_ok=True)
                saved.clear()
            program = self.bed.start(saver, "Z:" + str(database).replace("/", "\\"), str(next_sequence))
            if kill % 2:
                # Among the saves: on a loaded machine Wine's start-up alone can outlast any
                # fixed delay, and a run of kills that all land before the first save tests
                # only the file's creation.
                wait_until(lambda: not program.running or any(
                    line.isdigit() for line in program.log.read_text(errors="replace").splitlines()),
                    30, what="the saver's first save")
                self.assertTrue(program.running, f"the saver ended by itself: {program.log.read_text(errors='replace')}")
                time.sleep(rng.uniform(0, 0.3))
            else:
                time.sleep(rng.uniform(0.05, 0.8))  # start-up under Wine takes a good part of this
            program.kill()
            self.assertNotEqual(program.returncode, 0, "the saver ended by itself")
            printed = [int(line) for line in program.log.read_text(errors="replace").splitlines()
                       if line.isdigit()]
            reported += len(printed)
            saved.update(printed)
            in_flight = printed[-1] + 1 if printed else next_sequence
            next_sequence = in_flight + 1
            if not database.exists():
                self.assertEqual(saved, set(), "the file is gone after saves")
                continue
            found = self.stored_sequences(database)
            self.assertLessEqual(saved, found, f"a reported save is missing after kill {kill + 1}")
            self.assertLessEqual(found - saved, {in_flight}, "a rule that was never saved")
            kept_in_flight += in_flight in found
            saved = found
        print(f"\nunder Wine: {CRASH_KILLS} kills in {time.monotonic() - started:.0f} s, {reported} saves "
              f"reported, {kept_in_flight} unreported saves found committed", file=sys.stderr)
        self.assertGreater(reported, 0, "no kill came after a save")

    def stored_sequences(self, database: Path) -> set[int]:
        """Opens the file as the next start would (rolling back what a kill left), checks
        both tables' columns, and that every row is a rule of the saver, value for value."""
        connection = sqlite3.connect(database)
        connection.text_factory = bytes
        try:
            columns = {table: [row[1].decode() for row in connection.execute(f"PRAGMA table_info({table})")]
                       for table in ("弹窗拦截", "进程列表")}
            self.assertEqual(columns["弹窗拦截"], ["编号序列", "窗口标题", "窗口类名", "窗口大小", "拦截方式", "弹窗来源",
                                               "匹配方式", "限定来源", "命中次数", "最近命中", "启用"])
            self.assertEqual(columns["进程列表"], ["编号序列", "主程序名", "进程名称", "规则文本", "文件路径",
                                               "子进程路径", "命中次数", "最近命中", "启用"])
            found = set()
            for table, odd in (("弹窗拦截", False), ("进程列表", True)):
                for row in connection.execute(f"SELECT * FROM {table}"):
                    match = re.match(rb"\xe8\xa7\x84\xe5\x88\x99(\d+)'", row[1])
                    self.assertIsNotNone(match, row[1][:40])
                    sequence = int(match.group(1))
                    self.assertEqual(sequence % 2 == 1, odd)
                    expected = saver_popup_values(sequence) if not odd else saver_process_values(sequence)
                    self.assertEqual(list(row[1:-3]), expected)
                    self.assertEqual(list(row[-3:-1]), [0, b""], "a save never writes a rule's hits")
                    self.assertEqual(row[-1], 1, "a saved rule acts")
                    self.assertNotIn(sequence, found)
                    found.add(sequence)
            return found
        finally:
            connection.close()


WM_KEYDOWN, VK_DOWN, VK_RETURN = 0x0100, 0x28, 0x0D
WM_NULL = 0x0000
LVM_GETITEMCOUNT = 0x1004
MANY_RULES = 10_000
SETTINGS_TAB = 4


class FaultFolderAndLoadTest(BedTestCase):

    def start_main(self) -> str:
        self.bed.start_program()
        window = self.bed.wait_main_window(timeout=60)
        self.bed.sync(window["hwnd"], timeout=60)
        return window["hwnd"]

    def list_menu(self, main: str, index: int):
        """Right-clicks the pop-up list's first row and picks the item at this keyboard
        position (posted to the menu, which reads them whichever window has the focus)."""
        left, top, _, _ = self.bed.control(main, ID_POPUP_LIST)["rect"]
        self.bed.click(left + 60, top + 30)
        menu = self.bed.context_menu(left + 60, top + 30)["hwnd"]
        for _ in range(index):
            self.bed.post(menu, WM_KEYDOWN, VK_DOWN)
        self.bed.post(menu, WM_KEYDOWN, VK_RETURN)

    def test_a_delete_after_the_database_was_deleted_fails_with_its_message(self):
        first_start(self.bed)
        add_rules(self.bed.database_path(), popups=1, tag="del")
        main = self.start_main()
        self.assertEqual(len(self.bed.list_view(main, ID_POPUP_LIST)["rows"]), 1)
        self.bed.database_path().unlink()

        self.list_menu(main, 3)  # 删除规则
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"].replace("\r\n", "\n"),
                         "删除数据失败\n原因：数据库文件不存在（已被删除或移走），请重新启动本软件")
        self.bed.answer(box, "IDOK")
        self.bed.sync(main, timeout=10)
        self.assertEqual(len(self.bed.list_view(main, ID_POPUP_LIST)["rows"]), 1, "the list still shows the rule")
        self.assertFalse(self.bed.database_path().exists(), "no empty database made in its place")

    def test_clearing_the_list_under_the_sqlite3_shells_lock_keeps_every_rule_and_says_so(self):
        first_start(self.bed)
        database = self.bed.database_path()
        add_rules(database, popups=3, tag="clr")
        main = self.start_main()
        self.assertEqual(len(self.bed.list_view(main, ID_POPUP_LIST)["rows"]), 3)

        def clear():
            self.list_menu(main, 4)  # 清空规则
            self.bed.answer(self.bed.wait_message_box(timeout=15, text="是否删除全部数据，请确认当前操作"), "IDYES")

        def stored() -> int:
            return len(sql(database, "SELECT 窗口标题 FROM 弹窗拦截", readonly=True))

        shell = subprocess.Popen(["sqlite3", str(database)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
        try:
            shell.stdin.write("begin exclusive;\nselect 'locked';\n")
            shell.stdin.flush()
            self.assertEqual(shell.stdout.readline().strip(), "locked")
            clear()
            box = self.bed.wait_message_box(timeout=30)
            self.assertEqual(box["text"].replace("\r\n", "\n"),
                             "删除数据失败\n原因：数据库文件被其他程序锁定，请关闭该程序后再试")
            self.bed.answer(box, "IDOK")
        finally:
            shell.communicate("commit;\n.quit\n", timeout=10)
        self.bed.sync(main, timeout=10)
        self.assertEqual(stored(), 3, "not one rule deleted")
        self.assertEqual(len(self.bed.list_view(main, ID_POPUP_LIST)["rows"]), 3)

        clear()  # the lock gone: the whole list goes
        wait_until(lambda: stored() == 0, 10, what="the list to be cleared")
        wait_until(lambda: not self.bed.list_view(main, ID_POPUP_LIST)["rows"], 10, what="the list view to empty")
        self.assertEqual(self.bed.message_boxes(), [], "no message after a clear that worked")

    def test_settings_clicks_work_in_memory_when_the_folder_cannot_be_written(self):
        first_start(self.bed)
        self.bed.settings_path().write_bytes(b"\xff\xfe" + "[kqx]\r\n弹窗拦截=真\r\n".encode("utf-16-le"))
        main = self.start_main()
        folder = self.bed.config_dir()
        settings = self.bed.settings_path()
        before = settings.read_bytes()
        database = self.bed.database_path().read_bytes()
        # Wine refuses to write a file or folder without write permission bits, even to root.
        modes = {p: p.stat().st_mode for p in (folder, settings, self.bed.database_path())}
        for path in modes:
            path.chmod(0o555 if path.is_dir() else 0o444)
        self.addCleanup(lambda: [p.chmod(m) for p, m in modes.items()])

        self.bed.open_tab(main, SETTINGS_TAB)
        box = self.bed.control(main, ID_POPUP_BOX)["hwnd"]
        self.assertEqual(self.bed.checked(main, ID_POPUP_BOX), 1)
        self.bed.click_in(box, dx=8)
        wait_until(lambda: self.bed.checked(main, ID_POPUP_BOX) == 0, 5, what="the box to clear")
        self.bed.click_in(box, dx=8)
        wait_until(lambda: self.bed.checked(main, ID_POPUP_BOX) == 1, 5, what="the box to be ticked again")
        self.bed.sync(main, timeout=10)
        self.assertEqual(len(self.bed.main_windows()), 1, "still running")
        self.assertEqual(settings.read_bytes(), before, "the file was left as it was")
        self.assertEqual(self.bed.database_path().read_bytes(), database)

    def test_ten_thousand_rules_of_each_kind_start_intercept_and_stay_responsive(self):
        first_start(self.bed)
        add_rules(self.bed.database_path(), popups=MANY_RULES, processes=MANY_RULES, tag="many")
        program, window, took, poll = timed_start(self.bed, timeout=120)
        main = window["hwnd"]
        self.bed.sync(main, timeout=120)
        loaded = time.monotonic() - program.started
        stat = vstat(self.bed, windows_pid(self.bed, program))
        # The row count only: reading 10,000 rows across processes takes longer than the test.
        self.assertEqual(self.bed.probe("send", f"{main}#{ID_POPUP_LIST}", str(LVM_GETITEMCOUNT))["result"], MANY_RULES)

        # The last rule's window: the pass reaches it after every other rule.
        last = MANY_RULES - 1
        result = latency(self.bed, f"VmanyAd{last}", f"many ad {last}", 5, pause="500,1500", timeout_ms=15000)
        self.assertEqual(result["missed"], 0, f"windows left open: {result}")

        # Messages are answered while the passes run (vprobe's send gives up after 5 s).
        answers = []
        for _ in range(10):
            started = time.monotonic()
            self.assertNotEqual(self.bed.probe("send", main, str(WM_NULL))["result"], -1, "no answer within 5 s")
            answers.append(time.monotonic() - started)
            time.sleep(0.3)
        rows = sql(self.bed.database_path(), "SELECT (SELECT count(*) FROM 弹窗拦截) AS p, "
                                             "(SELECT count(*) FROM 进程列表) AS q", readonly=True)[0]
        self.assertEqual((rows["p"], rows["q"]), (MANY_RULES, MANY_RULES), "nothing lost")
        self.assertTrue(program.running)
        print(f"\n{MANY_RULES:,} rules of each kind: main window shown after {took:.2f} s (polled every {poll:.2f} s), "
              f"answering after {loaded:.2f} s; private bytes {stat['private_bytes'] / 1048576:.1f} MiB; "
              f"last rule's window gone after median {result['median_ms']:.0f} ms (max {result['max_ms']:.0f}); "
              f"a message answered in at most {max(answers):.2f} s (probe start included)", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
