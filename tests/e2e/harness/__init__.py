"""End-to-end test bed for Vantrel under Wine: see bed.py for the pieces, testcase.py for
the unittest base class, and ``python3 -m harness`` for the suite's set-up and clean-up."""

from .bed import *  # noqa: F401,F403
from .bed import Bed, BedError, Prefix, Program, wait_until, sql  # noqa: F401
from .testcase import BedTestCase, locales_under_test  # noqa: F401
