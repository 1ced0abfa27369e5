#!/usr/bin/env python3
"""Children picked from the running program under Wine: a main program of ours starts two
children and a grandchild; the process editor lists all three once the main program is
captured; ticking two writes their entries, each limited to the folder it runs from; when
the main program exits only those two are ended, while a process of the same name started
from another folder, and the child left unticked, keep running."""

from __future__ import annotations

import os
import shutil
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import BedTestCase, sql, wait_until  # noqa: E402
from harness.bed import work_dir  # noqa: E402

import test_process_editor as pe  # noqa: E402  (its helpers; its tests stay in its own module)

ID_CHILDREN = 2212
ID_REFRESH = 2213
CHILD_COLUMNS = ["进程名称", "仅限此路径", "文件描述", "程序路径"]


class ProcessChildrenTest(BedTestCase):

    # The process editor's helpers, borrowed as they are.
    start_main = pe.ProcessEditorTest.start_main
    choose = pe.ProcessEditorTest.choose
    wait_editor = pe.ProcessEditorTest.wait_editor
    open_editor = pe.ProcessEditorTest.open_editor
    field = pe.ProcessEditorTest.field
    centre = pe.ProcessEditorTest.centre
    title_bar = pe.ProcessEditorTest.title_bar
    drag_capture_onto = pe.ProcessEditorTest.drag_capture_onto
    close_editor = pe.ProcessEditorTest.close_editor
    log = pe.ProcessEditorTest.log

    def copies(self, *names: str) -> dict[str, Path]:
        """vwait copied under each "Folder/name.exe", in a folder of this test's own."""
        base = work_dir() / f"lane-{self.bed.lane}" / f"children-{os.getpid()}"
        shutil.rmtree(base, ignore_errors=True)
        self.addCleanup(shutil.rmtree, base, True)
        files = {}
        for name in names:
            target = base / name
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(self.bed.tools / "vwait.exe", target)
            files[name] = target
        return files

    def processes(self) -> list[dict]:
        return self.bed.probe("processes")

    def running_paths(self) -> list[str]:
        return sorted(p["path"].lower() for p in self.processes() if p["path"])

    def children_rows(self, editor: str) -> list[list[str]]:
        return self.bed.list_view(editor, ID_CHILDREN)["rows"]

    def end_leftovers(self, *names: str):
        for name in names:
            self.bed.prefix.wine("taskkill", "/F", "/IM", name, check=False)

    def test_children_picked_from_the_running_program_and_only_they_are_ended(self):
        files = self.copies("App/player.exe", "App/helper.exe", "App/crash.exe", "App/agent.exe", "Other/helper.exe")
        w = {name: self.bed.wine_path(path) for name, path in files.items()}
        self.addCleanup(self.end_leftovers, "helper.exe", "crash.exe", "agent.exe")
        # player.exe starts helper.exe, which starts crash.exe, and agent.exe.
        player = self.bed.start(files["App/player.exe"], "--window", "播放器 Player",
                                "--spawn", f"{w['App/helper.exe']} --spawn {w['App/crash.exe']}",
                                "--spawn", w["App/agent.exe"])
        other = self.bed.start(files["Other/helper.exe"])
        window = self.bed.wait_window(cls="VWaitWindow", visible=True, timeout=20, program=player)
        wanted = sorted(w[n].lower() for n in ("App/helper.exe", "App/crash.exe", "App/agent.exe", "Other/helper.exe"))
        wait_until(lambda: all(p in self.running_paths() for p in wanted), 20, what="the children and the other helper")

        main = self.start_main()
        editor = self.open_editor(main)
        self.assertEqual([c["title"] for c in self.bed.list_view(editor, ID_CHILDREN)["columns"]], CHILD_COLUMNS)
        self.assertEqual(self.children_rows(editor), [], "nothing captured yet")
        self.drag_capture_onto(editor, self.title_bar(window["hwnd"]))
        # The last capture tick may still be writing its fields when the button is up.
        wait_until(lambda: self.field(editor, "名称").lower() == "player.exe", 5, what="the main program's name")
        rows = wait_until(lambda: self.children_rows(editor) if len(self.children_rows(editor)) == 3 else None, 10,
                          what="the three processes of the tree")
        # Each child after its parent: helper.exe, its crash.exe, then agent.exe.
        self.assertEqual([r[0].lower() for r in rows], ["helper.exe", "crash.exe", "agent.exe"])
        self.assertEqual([r[3].lower() for r in rows],
                         [w["App/helper.exe"].lower(), w["App/crash.exe"].lower(), w["App/agent.exe"].lower()])

        # Tick helper.exe and crash.exe: select a row by its name, then the space bar.
        x, y = self.bed.first_row_point(editor, ID_CHILDREN)
        self.bed.click(x, y)
        wait_until(lambda: self.bed.list_view(editor, ID_CHILDREN)["selected"] == 0, 5, what="the first row selected")
        self.bed.key("space")
        wait_until(lambda: self.field(editor, "规则文本").lower() == "helper.exe：helper.exe", 5,
                   what="the helper's entry")
        self.bed.key("Down")
        wait_until(lambda: self.bed.list_view(editor, ID_CHILDREN)["selected"] == 1, 5, what="the second row selected")
        self.bed.key("space")
        wait_until(lambda: self.field(editor, "规则文本").lower() == "helper.exe：helper.exe*crash.exe：crash.exe", 5,
                   what="the grandchild's entry")

        self.close_editor(editor)
        box = self.bed.wait_message_box(timeout=15)
        self.assertEqual(box["text"], pe.ADD_QUESTION)
        self.bed.answer(box, "IDYES")
        stored = wait_until(lambda: sql(self.bed.database_path(), "SELECT 进程名称, 规则文本, 子进程路径 FROM 进程列表",
                                        readonly=True), 10, what="the rule to be saved")
        self.assertEqual(len(stored), 1)
        self.assertEqual(stored[0]["进程名称"].lower(), "player.exe")
        limits = {piece.split("|")[0].lower(): piece.split("|")[1].lower() for piece in stored[0]["子进程路径"].split("*")}
        self.assertEqual(limits, {"helper.exe": w["App/helper.exe"].lower(), "crash.exe": w["App/crash.exe"].lower()},
                         "both limited to where they run, by default")

        time.sleep(pe.PERIOD * 1.2)  # a pass while the main program runs ends nothing
        self.assertTrue(all(p in self.running_paths() for p in wanted))
        player.kill()
        gone = [w["App/helper.exe"].lower(), w["App/crash.exe"].lower()]
        wait_until(lambda: not any(p in self.running_paths() for p in gone), pe.PERIOD * 3 + 10,
                   what="the two ticked children to be ended")
        wait_until(lambda: self.log(main).count("     终结进程 ") == 2, 5, what="two log lines")
        time.sleep(pe.PERIOD * 1.2)  # more passes: still nothing else is ended
        running = self.running_paths()
        self.assertIn(w["Other/helper.exe"].lower(), running, "the helper of the other folder keeps running")
        self.assertTrue(other.running)
        self.assertIn(w["App/agent.exe"].lower(), running, "the child left unticked keeps running")


if __name__ == "__main__":
    unittest.main()
