"""unittest glue: one bed per test class, files reset and programs stopped around each test."""

from __future__ import annotations

import os
import unittest

from .bed import ID_ACTIVITY_LOG, Bed, BedError, default_lang, sql, wait_until


def locales_under_test() -> list[str]:
    return [default_lang()]


class BedTestCase(unittest.TestCase):
    """Opens the bed of VANTREL_E2E_LANG (zh_CN.UTF-8 unless set) once per class."""

    bed: Bed

    @classmethod
    def make_bed(cls) -> Bed:
        return Bed(os.environ.get("VANTREL_E2E_LANG"))

    @classmethod
    def setUpClass(cls):
        cls.bed = cls.make_bed()
        try:
            cls.bed.open()
        except BedError:
            cls.bed.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.bed.close()

    def setUp(self):
        self.bed.stop_programs()
        self.bed.reset_files()
        self.addCleanup(self.bed.restore_drive_d)
        self.addCleanup(self.bed.stop_programs)

    # -- what most tests do around the program

    def prepare(self, statements: list[str]):
        """Lets the program make its database, ends it, then runs the statements on it."""
        program = self.bed.start_program()
        self.bed.sync(self.bed.wait_main_window(timeout=30, program=program)["hwnd"])
        program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        for statement in statements:
            sql(self.bed.database_path(), statement)

    def start(self) -> str:
        """Starts the program and gives its main window once start-up has finished."""
        self.program = self.bed.start_program()
        window = self.bed.wait_main_window(timeout=30, program=self.program)
        self.bed.sync(window["hwnd"])
        return window["hwnd"]

    def log(self, hwnd: str) -> str:
        return self.bed.text(hwnd, ID_ACTIVITY_LOG)
