"""Suite-level steps, run by CTest's fixtures:

  python3 -m harness setup [LANG...]    prepare the prefixes, start Xvfb and the servers
  python3 -m harness cleanup            stop the programs' servers and Xvfb
  python3 -m harness list FILE.py       the test ids of one script, for registration
"""

from __future__ import annotations

import sys
import time
import unittest
from pathlib import Path

from .bed import Bed, BedError, Display, Prefix, _State, _alive, program_path, tools_dir


def setup(langs: list[str]) -> int:
    state = _State()
    old = state.load()
    if old.get("display") and _alive(old.get("xvfb_pid")):
        display = Display(old["display"], old["xvfb_pid"], owned=False)
    else:
        display = Display.start()
    data = {"display": display.name, "xvfb_pid": display.pid, "servers": []}
    state.save(data)
    tools = tools_dir()
    print(f"tools: {tools}")
    exe = program_path()
    print(f"program: {exe}{'' if exe.is_file() else ' (missing: build the win64 preset)'}")
    for lang in langs:
        t0 = time.monotonic()
        prefix = Prefix.for_lang(lang)
        prefix.display = display.name
        fresh = not prefix.ready()
        prefix.create()
        if not prefix.server_running():
            prefix.start_server()
        data["servers"].append(lang)
        state.save(data)
        print(f"{lang}: prefix {prefix.path} ({'created' if fresh else 'cached'}, "
              f"{time.monotonic() - t0:.1f} s), D: -> {prefix.drive_d}")
    print(f"display {display.name} (Xvfb pid {display.pid})")
    return 0


def cleanup() -> int:
    state = _State()
    data = state.load()
    for lang in data.get("servers", []):
        prefix = Prefix.for_lang(lang)
        prefix.stop_server()
        print(f"{lang}: server stopped")
    if data.get("xvfb_pid"):
        Display(data.get("display", ""), data["xvfb_pid"], owned=True).stop()
        print(f"display {data.get('display')} stopped")
    state.clear()
    return 0


def list_tests(script: str) -> int:
    path = Path(script).resolve()
    sys.path.insert(0, str(path.parent))
    suite = unittest.defaultTestLoader.loadTestsFromName(path.stem)
    def walk(s):
        for t in s:
            if isinstance(t, unittest.TestSuite):
                yield from walk(t)
            else:
                yield t
    for t in walk(suite):
        print(t.id().split(".", 1)[1])
    return 0


def main(argv: list[str]) -> int:
    if not argv:
        print(__doc__)
        return 2
    try:
        if argv[0] == "setup":
            return setup(argv[1:] or ["zh_CN.UTF-8"])
        if argv[0] == "cleanup":
            return cleanup()
        if argv[0] == "list":
            return list_tests(argv[1])
    except BedError as e:
        print(f"harness: {e}", file=sys.stderr)
        return 1
    print(__doc__)
    return 2


sys.exit(main(sys.argv[1:]))
