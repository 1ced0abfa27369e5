"""unittest glue: one bed per test class, files reset and programs stopped around each test."""

from __future__ import annotations

import os
import unittest

from .bed import Bed, BedError, default_lang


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
