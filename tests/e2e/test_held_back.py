#!/usr/bin/env python3
"""The hook inside other programs (setting 预先拦截=真), under Wine: a matching pop-up
created visible is hidden before it is ever drawn and then closed or hidden by the program,
logged and counted once; a window no rule names is left alone; and the programs the hook
runs in come to no harm: a flood of windows, a program that ends in the middle of a show
or of the hook's own hide, a program being debugged. A window the hook held back and the
user took back comes back in front and stays; and a rule block another program made first
is never used: the program says so and closes the pop-ups by their events instead.

Wine starts every program with the full administrator token, and the build's folder is one
the user can change: such a copy never loads the hook's library (it says it needs the
installation for all users and closes the pop-ups by their events). The other tests start
the program as a standard start under UAC runs it, not elevated (``vlimited``), where the
hook runs. A window the hook hid whose decision never came is shown again when the program
exits; and a program that kept the library while the setting was cleared and ticked again,
and while the program ended and started again, holds back by the rules of the program now
running."""

from __future__ import annotations

import json
import os
import select
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (  # noqa: E402
    ID_ACTIVITY_LOG, ID_HOLD_BACK_BOX, MENU_CLASS, TRAY_MENU, BedError, BedTestCase, quote, sql, wait_until,
    wine_argv)

CLOSE_CLASS, HIDE_CLASS = "VHeldClose", "VHeldHide"
CLOSE_TITLE, HIDE_TITLE = "held close", "held hide"
SETTINGS_TAB = 4
PERIOD = 2.0  # the interception timer's period after start-up
WM_KEYDOWN = 0x100
VK_RETURN, VK_HOME, VK_RIGHT, VK_DOWN = 0x0D, 0x24, 0x27, 0x28
BLOCK_NAME = "Local\\VantrelHeldBackRules"
NEEDS_ALL_USERS_LINE = "     预先拦截 需要为所有用户安装，弹窗仍在显示后拦截"
NEEDS_ALL_USERS_MESSAGE = ("预先拦截需要为所有用户安装的 Vantrel：此副本所在的文件夹普通用户也能修改，"
                           "以管理员权限运行时不能将其中的文件载入其他程序。弹窗仍在显示后拦截")


class HeldBackBed(BedTestCase):
    """What the tests below do around the program; no test of its own."""

    def prepare(self, hook: str | None = "真"):
        """Two rules, a close and a hide rule, and the hook setting."""
        program = self.bed.start_program()
        self.bed.sync(self.bed.wait_main_window(timeout=30, program=program)["hwnd"])
        program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        for title, cls, action in ((CLOSE_TITLE, CLOSE_CLASS, "关闭"), (HIDE_TITLE, HIDE_CLASS, "隐藏")):
            sql(self.bed.database_path(),
                "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES "
                f"({quote(title)}, {quote(cls)}, '0 x 0', {quote(action)}, '')")
        lines = "[kqx]\r\n" + (f"预先拦截={hook}\r\n" if hook is not None else "")
        self.bed.settings_path().write_bytes(b"\xff\xfe" + lines.encode("utf-16-le"))

    def start(self, elevated: bool = False) -> str:
        """Not elevated unless asked: Wine would run it elevated, from a folder the user can change."""
        program = self.bed.start_program() if elevated else self.bed.start_program_limited()
        self.program = program
        main = self.bed.wait_main_window(timeout=30, program=program)["hwnd"]
        self.bed.sync(main)  # start-up done and the message loop running: the hook is set
        return main

    def run_tool(self, name: str, *args: str, timeout: float = 300) -> tuple[int, list[dict]]:
        r = self.bed.prefix.run(["wine", str(self.bed.tools / name), *args], check=False, timeout=timeout)
        lines = [json.loads(line) for line in r.stdout.decode("utf-8", errors="replace").splitlines()
                 if line.strip().startswith("{")]
        return r.returncode, lines

    def popups(self, cls: str, title: str, count: int, *extra: str) -> dict:
        """vlatency's windows, created visible: its summary, the per-window lines under "windows".
        The windows are kept a while after they went, as a pop-up program keeps them: one
        destroyed the moment the hook hid it would leave the program nothing to act on."""
        _, lines = self.run_tool("vlatency.exe", "--class", cls, "--title", title, "--count", str(count),
                                 "--pause", "20,80", "--visible-at-create", "--keep", "5000", *extra)
        self.assertTrue(lines and lines[-1].get("summary"), f"vlatency gave no summary: {lines}")
        summary = lines[-1]
        summary["windows"] = lines[:-1]
        return summary

    def count_pane(self, main: str) -> str:
        return self.bed.status_panes(main)[2]

    def settings_text(self) -> str:
        return self.bed.settings_path().read_bytes()[2:].decode("utf-16-le", errors="replace")

    def exit_by_tray(self):
        """"退出Vantrel", the tray menu's last item."""
        icon = wait_until(lambda: self.bed.tray_icons() and self.bed.tray_icons()[0], 10, what="the tray icon")
        left, top, right, bottom = icon["rect"]
        menu = self.bed.context_menu((left + right) // 2, (top + bottom) // 2)
        left, top, right, bottom = menu["rect"]
        self.bed.click((left + right) // 2, bottom - 12)
        self.program.wait_exit(20)


class HeldBackTest(HeldBackBed):

    # -- the hook at work

    def test_matching_popups_are_never_drawn_and_are_logged_and_counted_once(self):
        self.prepare()
        main = self.start()
        for cls, title in ((CLOSE_CLASS, CLOSE_TITLE), (HIDE_CLASS, HIDE_TITLE)):
            s = self.popups(cls, title, 8)
            self.assertEqual(s["gone"], 8, s)
            self.assertEqual(s["painted"], 0, f"{cls}: drawn before it went: {s['windows']}")
            # Hidden inside CreateWindowExW, before the creating program got its window back.
            self.assertTrue(all(w["by"] == "hide" and w["ms"] <= 0 for w in s["windows"]), s["windows"])
        wait_until(lambda: self.count_pane(main) == "拦截数量：16", 20,
                   what=lambda: f"16 interceptions counted, not {self.count_pane(main)}")
        log = self.bed.text(main, ID_ACTIVITY_LOG)
        self.assertEqual(log.count("     拦截弹窗 " + CLOSE_TITLE), 8, log)
        self.assertEqual(log.count("     隐藏弹窗 " + HIDE_TITLE), 8, log)
        self.assertEqual(self.count_pane(main), "拦截数量：16", "each window counted once")

    def test_a_window_no_rule_names_is_left_alone(self):
        self.prepare()
        self.start()
        s = self.popups("VHeldOther", CLOSE_TITLE, 3, "--timeout", "1500")
        self.assertEqual(s["gone"], 0, s)
        self.assertEqual(s["painted"], 3, "shown and drawn as usual")

    def test_without_the_setting_nothing_is_held_back(self):
        self.prepare(hook=None)
        main = self.start()
        s = self.popups(CLOSE_CLASS, CLOSE_TITLE, 3)
        self.assertEqual(s["gone"], 3, s)
        # Closed by the events' path once CreateWindowExW had returned, not hidden inside it.
        self.assertTrue(all(w["by"] == "close" and w["ms"] > 0 for w in s["windows"]), s["windows"])
        wait_until(lambda: self.count_pane(main) == "拦截数量：3", 20, what="3 interceptions counted")

    def test_the_box_sets_and_takes_down_the_hook_at_once(self):
        self.prepare(hook=None)
        main = self.start()
        self.bed.open_tab(main, SETTINGS_TAB)
        self.assertEqual(self.bed.checked(main, ID_HOLD_BACK_BOX), 0, "off when the file does not say 真")
        box = self.bed.control(main, ID_HOLD_BACK_BOX)["hwnd"]

        self.bed.click_in(box, dx=8)
        wait_until(lambda: "预先拦截=真" in self.settings_text(), 5, what="the setting written")
        s = self.popups(CLOSE_CLASS, CLOSE_TITLE, 3)
        self.assertEqual((s["gone"], s["painted"]), (3, 0), s)
        self.assertTrue(all(w["by"] == "hide" and w["ms"] <= 0 for w in s["windows"]),
                        f"held back inside CreateWindowExW, with no restart: {s['windows']}")

        self.bed.click_in(box, dx=8)
        wait_until(lambda: "预先拦截=假" in self.settings_text(), 5, what="the setting cleared")
        s = self.popups(CLOSE_CLASS, CLOSE_TITLE, 3)
        self.assertEqual(s["gone"], 3, s)
        self.assertTrue(all(w["by"] == "close" and w["ms"] > 0 for w in s["windows"]),
                        f"closed by the events once the hook is down: {s['windows']}")

        # On again while the programs that had the library still hold its rules open.
        self.bed.click_in(box, dx=8)
        wait_until(lambda: "预先拦截=真" in self.settings_text(), 5, what="the setting written again")
        s = self.popups(CLOSE_CLASS, CLOSE_TITLE, 3)
        self.assertEqual((s["gone"], s["painted"]), (3, 0), s)
        self.assertTrue(all(w["by"] == "hide" and w["ms"] <= 0 for w in s["windows"]), s["windows"])
        wait_until(lambda: self.count_pane(main) == "拦截数量：9", 20,
                   what=lambda: f"9 interceptions counted, not {self.count_pane(main)}")
        self.assertNotIn("预先拦截 未能启用", self.bed.text(main, ID_ACTIVITY_LOG))

    # -- giving back

    def hidden_popup(self, known: set[str]) -> str:
        """A pop-up the hide rule takes, held back as it is first shown; its handle."""
        self.bed.start_popup("--class", HIDE_CLASS, "--title", HIDE_TITLE, "--size", "300x200", "--pos", "500,400")

        def new_and_hidden():
            fresh = [w for w in self.bed.windows(cls=HIDE_CLASS) if w["hwnd"] not in known]
            return fresh[0]["hwnd"] if fresh and not fresh[0]["visible"] else None
        return wait_until(new_and_hidden, 20, what="the pop-up held back")

    def restore_newest(self):
        """Tray menu, "恢复隐藏窗口", its first entry (the newest hidden window), by keys."""
        icon = wait_until(lambda: self.bed.tray_icons() and self.bed.tray_icons()[0], 10, what="the tray icon")
        left, top, right, bottom = icon["rect"]
        menu = self.bed.context_menu((left + right) // 2, (top + bottom) // 2)
        for key in [VK_HOME] + [VK_DOWN] * TRAY_MENU.index("恢复隐藏窗口") + [VK_RIGHT]:
            self.bed.post(menu["hwnd"], WM_KEYDOWN, key)
        wait_until(lambda: len(self.bed.windows(cls=MENU_CLASS, visible=True)) >= 2, 10, what="the submenu to open")
        self.bed.post(menu["hwnd"], WM_KEYDOWN, VK_RETURN)
        wait_until(lambda: not self.bed.windows(cls=MENU_CLASS, visible=True), 10, what="the menu to close")

    def test_a_window_given_back_comes_back_in_front_and_stays(self):
        self.prepare()
        main = self.start()
        known: set[str] = set()
        for wait in (0.0, 3.0):  # given back at once, and after the rule's half second is over
            ad = self.hidden_popup(known)
            known.add(ad)
            time.sleep(wait)
            self.restore_newest()
            wait_until(lambda: self.bed.info(ad)["visible"], 10, what=f"the window given back after {wait} s")
            end = time.monotonic() + PERIOD * 2
            while time.monotonic() < end:  # passes and window events come and go
                self.assertTrue(self.bed.info(ad)["visible"], f"hidden again after a give-back after {wait} s")
                time.sleep(0.2)
            # A click activates it: the hook must not hold it back again, and it takes the front.
            self.bed.click_until(ad, lambda: self.bed.info(ad)["foreground"], what="the window in front")
            self.assertTrue(self.bed.info(ad)["visible"])
            time.sleep(PERIOD)
            self.assertTrue(self.bed.info(ad)["visible"], "hidden after the click")
        log = self.bed.text(main, ID_ACTIVITY_LOG)
        self.assertEqual(log.count("     隐藏弹窗 " + HIDE_TITLE), 2, log)
        self.assertEqual(log.count("     恢复弹窗 " + HIDE_TITLE), 2, log)
        self.assertEqual(self.count_pane(main), "拦截数量：2")

    # -- a block that is not ours

    def test_a_rule_block_another_program_made_first_is_never_used(self):
        self.prepare()
        squatter = self.bed.start(self.bed.tools / "vsquat.exe", BLOCK_NAME)
        wait_until(lambda: '"made":true' in squatter.log.read_text(errors="replace"), 30,
                   what="the other program to make the block")
        main = self.start()
        wait_until(lambda: "     预先拦截 未能启用：共享规则块已被其他程序占用" in self.bed.text(main, ID_ACTIVITY_LOG),
                   10, what="the log to say the block is someone else's")
        s = self.popups(CLOSE_CLASS, CLOSE_TITLE, 3)
        self.assertEqual(s["gone"], 3, s)
        self.assertTrue(all(w["by"] == "close" and w["ms"] > 0 for w in s["windows"]),
                        f"closed by the events, never held back through that block: {s['windows']}")
        wait_until(lambda: self.count_pane(main) == "拦截数量：3", 20, what="3 interceptions counted")
        self.assertTrue(squatter.running, "the other program and its block are left alone")

    # -- the end of the program, and a program that keeps the library

    def test_a_window_whose_decision_never_came_is_shown_again_when_the_program_exits(self):
        # As the hook leaves a window it hid once it has told the program: marked and hidden.
        # Its message may still wait in the program's queue, or come after its loop ended.
        self.prepare()
        self.start()
        self.bed.start_popup("--class", "VHeldWaiting", "--title", "held waiting", "--size", "300x200",
                             "--pos", "500,400", "--held-back")
        waiting = wait_until(lambda: [w["hwnd"] for w in self.bed.windows(cls="VHeldWaiting") if not w["visible"]],
                             20, what="the window marked and hidden")[0]
        time.sleep(PERIOD)  # passes and window events come and go: nothing else shows it
        self.assertFalse(self.bed.info(waiting)["visible"])
        self.exit_by_tray()
        wait_until(lambda: self.bed.info(waiting)["visible"], 10,
                   what="the window shown again as the program ended, not left hidden for good")

    def start_stepped_popups(self) -> subprocess.Popen:
        """vlatency opening a CLOSE_CLASS window each time it is told, all from one process,
        which keeps the hook's library from its first window on (Wine never unloads a hook's
        library), and keeps its windows for the program to act on."""
        popen = subprocess.Popen(
            wine_argv(["wine", str(self.bed.tools / "vlatency.exe"), "--class", CLOSE_CLASS, "--title", CLOSE_TITLE,
                       "--count", "100", "--step", "--visible-at-create", "--timeout", "10000", "--keep", "1"]),
            env=self.bed.prefix.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (popen.kill(), popen.wait(), popen.stdin.close(), popen.stdout.close()))
        return popen

    def stepped_popup(self, popen: subprocess.Popen) -> dict:
        """The next window's line."""
        popen.stdin.write(b"\n")
        popen.stdin.flush()
        line = b""
        deadline = time.monotonic() + 60
        while not line.endswith(b"\n"):  # one line a window, and nothing more until told again
            ready, _, _ = select.select([popen.stdout.fileno()], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                raise BedError(f"vlatency gave no line for its window; so far {line!r}")
            chunk = os.read(popen.stdout.fileno(), 4096)
            if not chunk:
                raise BedError(f"vlatency ended (code {popen.poll()}); so far {line!r}")
            line += chunk
        return json.loads(line.decode("utf-8"))

    def test_a_program_that_kept_the_library_holds_back_by_the_rules_of_now(self):
        self.prepare()
        popups = None
        # Started, then ended as a person ends it and by force: each start makes a block of
        # its own, which the library already loaded in the pop-ups' program finds.
        for ending in ("exit", "kill", None):
            main = self.start()
            popups = popups or self.start_stepped_popups()
            w = self.stepped_popup(popups)
            self.assertTrue(w["gone"] and w["by"] == "hide" and w["ms"] <= 0,
                            f"not held back inside CreateWindowExW (before an {ending}): {w}")
            # Told to the program now running, which closes it once.
            wait_until(lambda: self.bed.text(main, ID_ACTIVITY_LOG).count("     拦截弹窗 " + CLOSE_TITLE) == 1, 20,
                       what=lambda: f"the program now running to act on the window: "
                                    f"{self.bed.text(main, ID_ACTIVITY_LOG)!r}")
            if ending == "exit":
                self.exit_by_tray()
            elif ending == "kill":
                self.program.kill()
            wait_until(lambda: ending is None or not self.bed.main_windows(), 15, what="the program to end")
        self.assertEqual(popups.poll(), None, "the program that kept the library runs on")

    # -- the programs it runs in

    def test_a_flood_of_windows_runs_to_its_end(self):
        self.prepare()
        main = self.start()
        for args in (("--class", "VFloodWindow", "--count", "3000", "--rate", "0"),
                     ("--class", CLOSE_CLASS, "--title", CLOSE_TITLE, "--count", "200", "--rate", "0", "--visible")):
            code, lines = self.run_tool("vflood.exe", *args)
            self.assertEqual(code, 0, f"{args}: {lines}")
            self.assertEqual(lines[-1]["count"], int(args[args.index("--count") + 1]), lines)
        self.bed.sync(main)  # the program still answers

    def test_a_program_that_ends_in_the_middle_of_a_show_or_of_the_hooks_hide(self):
        self.prepare()
        main = self.start()
        for where in ("--exit-in-show", "--exit-in-hide"):
            code, _ = self.run_tool("vflood.exe", "--class", CLOSE_CLASS, "--title", CLOSE_TITLE, "--count", "5",
                                    "--visible", where, timeout=120)
            self.assertEqual(code, 3, f"{where}: it ended where it meant to, not in a fault")
        self.bed.sync(main)
        s = self.popups(CLOSE_CLASS, CLOSE_TITLE, 2)
        self.assertEqual((s["gone"], s["painted"]), (2, 0), "and the hook goes on working")

    def test_a_program_being_debugged(self):
        self.prepare()
        main = self.start()
        code, lines = self.run_tool("vdebug.exe", str(self.bed.wine_path(self.bed.tools / "vlatency.exe")),
                                    "--class", CLOSE_CLASS, "--title", CLOSE_TITLE, "--count", "4",
                                    "--pause", "20,80", "--visible-at-create", "--keep", "5000")
        self.assertEqual(code, 0)
        result = lines[-1]
        self.assertTrue(result["hook_loaded"], result)
        self.assertEqual(result["exit_code"], 0, f"every window went: {result}")
        self.assertFalse([e for e in result["exceptions"] if e["second_chance"]], result)
        wait_until(lambda: self.count_pane(main) == "拦截数量：4", 20, what="4 interceptions counted")



class ElevatedCopyTest(HeldBackBed):
    """A bed of its own, whose server no earlier test's program has set a hook in: under
    Wine a hook of a program ended by force can stay registered, and its library then still
    goes into new programs (doing nothing there, its program gone)."""

    def test_an_elevated_copy_in_a_folder_a_user_can_change_never_loads_the_hook(self):
        self.prepare()
        main = self.start(elevated=True)
        wait_until(lambda: NEEDS_ALL_USERS_LINE in self.bed.text(main, ID_ACTIVITY_LOG), 10,
                   what="the log to say the hook needs the installation for all users")
        code, lines = self.run_tool("vdebug.exe", str(self.bed.wine_path(self.bed.tools / "vlatency.exe")),
                                    "--class", CLOSE_CLASS, "--title", CLOSE_TITLE, "--count", "3",
                                    "--pause", "20,80", "--visible-at-create", "--keep", "5000")
        self.assertEqual(code, 0)
        result, windows = lines[-1], [line for line in lines if "window" in line]
        self.assertFalse(result["hook_loaded"], f"the library went into the pop-ups' program: {result}")
        self.assertEqual(result["exit_code"], 0, f"every window went: {result}")
        self.assertEqual(len(windows), 3, lines)
        self.assertTrue(all(w["by"] == "close" and w["ms"] > 0 for w in windows),
                        f"closed by the events once shown, never held back: {windows}")
        wait_until(lambda: self.count_pane(main) == "拦截数量：3", 20, what="3 interceptions counted")

        # Cleared and ticked again: the same refusal, said in a message as well; the setting stays.
        self.bed.open_tab(main, SETTINGS_TAB)
        box = self.bed.control(main, ID_HOLD_BACK_BOX)["hwnd"]
        self.bed.click_in(box, dx=8)
        wait_until(lambda: "预先拦截=假" in self.settings_text(), 5, what="the setting cleared")
        self.bed.click_in(box, dx=8)
        message = self.bed.wait_message_box(text=NEEDS_ALL_USERS_MESSAGE)
        self.bed.answer(message)
        self.assertIn("预先拦截=真", self.settings_text(), "kept for an installation for all users")
        self.assertEqual(self.bed.checked(main, ID_HOLD_BACK_BOX), 1)
        self.assertEqual(self.bed.text(main, ID_ACTIVITY_LOG).count(NEEDS_ALL_USERS_LINE), 2)
        s = self.popups(CLOSE_CLASS, CLOSE_TITLE, 2)
        self.assertTrue(s["gone"] == 2 and all(w["by"] == "close" and w["ms"] > 0 for w in s["windows"]), s)


if __name__ == "__main__":
    unittest.main()
