#!/usr/bin/env python3
"""The 32-bit release build (build/win32/Vantrel.exe) under Wine's 32-bit loader, in a
WoW64 prefix of its own lane, next to 64-bit programs: it starts and creates its database;
a captured pop-up of a 64-bit helper fills the editor's path and icon and its rule closes
the window, also with the hook setting on (the 32-bit hook library cannot enter a 64-bit
program, which must come to no harm); a leftover rule ends a 64-bit child; and the description of a program in
C:\\windows\\system32 comes from that 64-bit file, not from the 32-bit one of the same name
in SysWOW64. This kernel runs 32-bit programs only under emulation (qemu-i386), many
times slower: the waits are long, and nothing here is timed.

Skipped only where scripts/setup.sh found that the machine refuses the emulator's
registration (its note in the cache folder) and Wine's 32-bit loader indeed cannot run, or
where VANTREL_SKIP_X86=1 asks to leave the 32-bit lane out."""

from __future__ import annotations

import json
import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness.bed as bed_module  # noqa: E402
import test_popup_editor as popup_editor  # noqa: E402  (a module: its tests do not run here)
import test_startup as startup  # noqa: E402
from harness import (  # noqa: E402
    ID_ACTIVITY_LOG, ID_POPUP_LIST, WINE32, X86_RESERVED_VA, Bed, BedError, BedTestCase, Prefix, cache_dir,
    program_path, sql, wait_until, x86_program_path)

# Everything 32-bit runs emulated: every wait of the harness and the borrowed helpers is
# this many times longer than in the 64-bit lanes.
TIME_SCALE = 12
ID_EXECUTABLE_ICON = 2110  # the pop-up editor's 弹窗拦截图标 (src/platform/control_ids.h)
SYSTEM_PROGRAM = "vx86desc.exe"


def refusal() -> str | None:
    """Why this machine cannot run 32-bit programs, when setup noted that it refused the
    registration and Wine's 32-bit loader indeed does not start; otherwise None, and any
    trouble from there on is a failure."""
    note = cache_dir() / "x86-refused"
    if not note.is_file():
        return None
    try:
        subprocess.run([WINE32, "--version"], env=dict(os.environ, QEMU_RESERVED_VA=X86_RESERVED_VA),
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    except OSError:  # missing (setup did not install it) or refused by the kernel
        return note.read_text().strip()
    return None


def file_description(exe: Path) -> str | None:
    """The FileDescription string of a PE file's version resource, read from its bytes."""
    data = exe.read_bytes()
    key = "FileDescription\0".encode("utf-16-le")
    at = data.find(key)
    while at >= 0:
        # A String entry: its length, its value's length in characters, type 1 (text), key.
        start = at - 6
        length, value_length, kind = (int.from_bytes(data[start + i:start + i + 2], "little") for i in (0, 2, 4))
        if kind == 1 and value_length and start % 4 == 0:
            value = at + len(key)
            value += -(value - start) % 4  # the value starts on a 32-bit boundary of the entry
            return data[value:value + 2 * value_length].decode("utf-16-le").rstrip("\0")
        at = data.find(key, at + 1)
    return None


def distinct_colours(png: Path) -> int:
    r = subprocess.run(["convert", str(png), "-format", "%k", "info:"], capture_output=True, text=True,
                       timeout=60, check=True)
    return int(r.stdout.strip())


class X86SmokeTest(BedTestCase):

    @classmethod
    def make_bed(cls) -> Bed:
        return Bed(prefix=Prefix.for_x86())

    @classmethod
    def setUpClass(cls):
        if os.environ.get("VANTREL_SKIP_X86") == "1":
            # Asked for on a machine that is to stay without wine32 and the emulator
            # (scripts/setup.sh then installs neither); CI never sets it.
            raise unittest.SkipTest("VANTREL_SKIP_X86=1: the 32-bit lane is left out on this machine")
        reason = refusal()
        if reason:
            raise unittest.SkipTest(f"this machine refuses 32-bit programs: {reason}")
        if not x86_program_path().is_file():
            raise BedError(f"{x86_program_path()} does not exist: build the win32 preset first "
                           "(cmake --preset win32 && cmake --build --preset win32 --target Vantrel)")
        bed_module.time_scale = TIME_SCALE
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        bed_module.time_scale = 1.0

    # The pop-up editor's helpers, driving the 32-bit program's editor.
    choose_menu_item = popup_editor.PopupEditorTest.choose_menu_item
    open_editor = popup_editor.PopupEditorTest.open_editor
    field = popup_editor.PopupEditorTest.field
    centre = popup_editor.PopupEditorTest.centre
    close_editor_answering = popup_editor.PopupEditorTest.close_editor_answering
    assert_tables = startup.StartupTest.assert_tables

    def start_main(self, limited: bool = False) -> str:
        """``limited``: not elevated, as a standard start under UAC runs it (Wine runs it
        elevated, and an elevated copy in a folder the user can change never sets the hook)."""
        self.program = self.bed.start_program_limited() if limited else self.bed.start_program()
        window = self.bed.wait_main_window(timeout=30, program=self.program)
        self.bed.sync(window["hwnd"])
        return window["hwnd"]

    def icon_shot(self, editor: str, name: str) -> Path:
        rect = self.bed.control(editor, ID_EXECUTABLE_ICON)["rect"]
        return self.bed.screenshot(self.bed.artifacts / f"x86-{name}.png", rect)

    def test_first_start_creates_the_database_and_a_captured_64_bit_popup_is_closed(self):
        main = self.start_main()
        self.assert_tables(self.bed.database_path())
        self.assertEqual(self.program.returncode, None)

        target = self.bed.start_popup("--class", "VX86Ad", "--title", "32 位广告", "--size", "400x300",
                                      "--pos", "700,420")
        target_window = self.bed.wait_window(cls="VX86Ad", timeout=20)
        editor = self.open_editor(main)
        blank = self.icon_shot(editor, "icon-before")
        # A slow hand: each capture tick of the emulated editor takes a while.
        self.bed.drag(self.centre(editor, popup_editor.ID_CAPTURE_ICON), self.centre(target_window["hwnd"]),
                      steps=8, pause=0.5, hold=4)
        wait_until(lambda: self.field(editor, "类名") == "VX86Ad", 10, what="the capture's class")
        self.assertEqual(self.field(editor, "句柄"), str(int(target_window["hwnd"], 16)))
        self.assertEqual(self.field(editor, "标题"), "32 位广告")
        self.assertEqual(self.field(editor, "大小"), "400 x 300")
        # The 64-bit helper's whole image path, read by the 32-bit program.
        self.assertEqual(self.field(editor, "路径").lower(), self.bed.wine_path(target.exe).lower())
        icon = wait_until(lambda: (lambda shot: shot.read_bytes() != blank.read_bytes() and shot)(
            self.icon_shot(editor, "icon-after")), 10, what="the executable's icon to show")
        self.assertGreater(distinct_colours(icon), 4, f"the icon shows as a near-blank picture: {icon}")

        text = self.close_editor_answering(editor, "IDYES")
        self.assertEqual(text, "已获取到广告窗口数据，是否添加并拦截此广告？")
        rows = wait_until(lambda: sql(self.bed.database_path(), "SELECT * FROM 弹窗拦截", readonly=True), 10,
                          what="the rule saved")
        self.assertEqual([(r["窗口标题"], r["窗口类名"], r["窗口大小"], r["拦截方式"]) for r in rows],
                         [("32 位广告", "VX86Ad", "400 x 300", "关闭")])
        wait_until(lambda: not self.bed.windows(cls="VX86Ad"), 10, what="a pass to close the 64-bit pop-up")
        target.wait_exit(10)
        wait_until(lambda: "     拦截弹窗 32 位广告" in self.bed.text(main, ID_ACTIVITY_LOG), 5,
                   what="the log line")

    def test_with_the_hook_on_a_64_bit_program_comes_to_no_harm(self):
        # The database, made by the 64-bit build in the same prefix (at native speed).
        first = self.bed.start(program_path())
        self.bed.sync(self.bed.wait_main_window(timeout=30, program=first)["hwnd"])
        first.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the 64-bit program to end")
        sql(self.bed.database_path(), "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES "
                                      "('32 位钩子', 'VX86Held', '0 x 0', '关闭', '')")
        self.bed.settings_path().write_bytes(b"\xff\xfe" + "[kqx]\r\n预先拦截=真\r\n".encode("utf-16-le"))
        main = self.start_main(limited=True)  # elevated, a copy the user can change would not set the hook
        r = self.bed.prefix.run(["wine", str(self.bed.tools / "vlatency.exe"), "--class", "VX86Held", "--title",
                                 "32 位钩子", "--count", "3", "--pause", "100,200", "--timeout", "120000",
                                 "--visible-at-create"], check=False, timeout=900)
        lines = [json.loads(line) for line in r.stdout.decode("utf-8", errors="replace").splitlines()
                 if line.startswith("{")]
        self.assertTrue(lines and lines[-1].get("summary"), f"vlatency ended without its summary ({r.returncode})")
        windows, summary = lines[:-1], lines[-1]
        self.assertEqual(summary["gone"], 3, windows)
        # Closed by the program's events, not held back: the library is 32-bit.
        self.assertTrue(all(w["by"] == "close" for w in windows), windows)
        self.bed.sync(main)
        self.assertEqual(self.program.returncode, None)
        self.assertNotIn("     预先拦截 ", self.bed.text(main, ID_ACTIVITY_LOG), "the hook was set")

    def test_a_32_bit_program_under_the_64_bit_hook_comes_to_no_harm(self):
        # The 64-bit build with the hook on; the pop-ups come from a 32-bit program, which the
        # 64-bit library cannot enter: the system calls the hook in the thread that set it,
        # where it leaves another process's window alone, and the events close the pop-ups.
        tool = bed_module.win32_dir() / "tests" / "e2e" / "tools" / "vlatency.exe"
        self.assertTrue(tool.is_file(), f"{tool}: build it with cmake --build --preset win32 --target vlatency")
        sql_rule = ("INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES "
                    "('64 位钩子', 'VX64Held', '0 x 0', '关闭', '')")
        first = self.bed.start(program_path())
        self.bed.sync(self.bed.wait_main_window(timeout=30, program=first)["hwnd"])
        first.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the 64-bit program to end")
        sql(self.bed.database_path(), sql_rule)
        self.bed.settings_path().write_bytes(b"\xff\xfe" + "[kqx]\r\n预先拦截=真\r\n".encode("utf-16-le"))
        # Not elevated, so that the hook is set (see start_main).
        program = self.bed.start(self.bed.tools / "vlimited.exe", self.bed.wine_path(program_path()))
        main = self.bed.wait_main_window(timeout=30, program=program)["hwnd"]
        self.bed.sync(main)
        r = self.bed.prefix.run(["wine", str(tool), "--class", "VX64Held", "--title", "64 位钩子", "--count", "3",
                                 "--pause", "100,200", "--timeout", "120000", "--visible-at-create"],
                                check=False, timeout=900)
        lines = [json.loads(line) for line in r.stdout.decode("utf-8", errors="replace").splitlines()
                 if line.startswith("{")]
        self.assertTrue(lines and lines[-1].get("summary"), f"the 32-bit program ended without its summary "
                                                            f"({r.returncode}): {r.stderr.decode(errors='replace')[-400:]}")
        windows, summary = lines[:-1], lines[-1]
        self.assertEqual((r.returncode, summary["gone"]), (0, 3), windows)
        self.assertTrue(all(w["by"] == "close" for w in windows), f"closed by the events, not held back: {windows}")
        self.bed.sync(main)
        self.assertEqual(program.returncode, None)
        wait_until(lambda: self.bed.text(main, ID_ACTIVITY_LOG).count("     拦截弹窗 64 位钩子") == 3, 60,
                   what="three log lines")
        self.assertNotIn("     预先拦截 ", self.bed.text(main, ID_ACTIVITY_LOG), "the hook was set")

    def test_rules_end_a_64_bit_child_and_read_a_system32_description_from_the_64_bit_file(self):
        # A program of the same name in both system folders: the 64-bit one describes
        # itself, the 32-bit one (what a redirected read would find) does not.
        windows = self.bed.prefix.path / "drive_c" / "windows"
        native, redirected = windows / "system32" / SYSTEM_PROGRAM, windows / "syswow64" / SYSTEM_PROGRAM
        shutil.copyfile(program_path(), native)
        shutil.copyfile(self.bed.tools / "vwait.exe", redirected)
        self.addCleanup(native.unlink, missing_ok=True)
        self.addCleanup(redirected.unlink, missing_ok=True)
        expected = file_description(native)
        self.assertTrue(expected, f"{program_path()} has no FileDescription")
        self.assertNotEqual(file_description(redirected), expected)

        # The database, made by the 64-bit build in the same prefix (at native speed).
        first = self.bed.start(program_path())
        self.bed.sync(self.bed.wait_main_window(timeout=30, program=first)["hwnd"])
        first.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the 64-bit program to end")
        database = self.bed.database_path()
        sql(database, "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES "
                      f"('系统程序', 'VX86Absent', '0 x 0', '关闭', 'C:\\windows\\system32\\{SYSTEM_PROGRAM}')")
        sql(database, "INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径) VALUES "
                      "('窗口', 'vx86main.exe', '助手：vx86child.exe', 'C:\\Apps\\vx86main.exe')")

        child = self.bed.start_waiter("vx86child.exe")
        main = self.start_main()
        child.wait_exit(10)
        wait_until(lambda: "     终结进程 助手" in self.bed.text(main, ID_ACTIVITY_LOG), 5, what="the log line")

        listing = self.bed.list_view(main, ID_POPUP_LIST)
        column = [c["title"] for c in listing["columns"]].index("文件描述")
        self.assertEqual(len(listing["rows"]), 1, listing)
        self.assertEqual(listing["rows"][0][column], expected)


if __name__ == "__main__":
    unittest.main()
