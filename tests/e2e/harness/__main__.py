"""Suite-level steps, run by CTest's fixtures:

  python3 -m harness setup [LANE=LANG...]  prepare the lanes' prefixes, start Xvfb and the servers
  python3 -m harness cleanup            stop the programs' servers and Xvfb
  python3 -m harness list FILE.py       the test ids of one script, for registration
  python3 -m harness run --prefix DIR --drive DIR [--lang L] [--screenshot PNG] [--keep] [ARG...]
      runs the program for a person: on $DISPLAY until it ends, or, without a display,
      on a virtual one until its window shows, saving a screenshot
"""

from __future__ import annotations

import sys
import time
import unittest
from pathlib import Path

from .bed import Bed, BedError, Display, Prefix, _State, _alive, locale_tag, program_path, tools_dir


def setup(lanes: list[str]) -> int:
    """Each lane (LANE=LANG, or a bare LANG for the locale's first lane) gets its prefix,
    a server and its own display, so the lanes' tests can run at the same time."""
    state = _State()
    old = state.load().get("lanes", {})
    data = {"lanes": {}}
    tools = tools_dir()
    print(f"tools: {tools}")
    exe = program_path()
    print(f"program: {exe}{'' if exe.is_file() else ' (missing: build the win64 preset)'}")
    for word in lanes:
        lane, _, lang = word.rpartition("=")
        lane = lane or f"{locale_tag(lang)}_1"
        t0 = time.monotonic()
        kept = old.get(lane, {})
        if kept.get("display") and _alive(kept.get("xvfb_pid")):
            display = Display(kept["display"], kept["xvfb_pid"], owned=False)
        else:
            display = Display.start()
        data["lanes"][lane] = {"lang": lang, "display": display.name, "xvfb_pid": display.pid}
        state.save(data)
        prefix = Prefix.for_lane(lane, lang)
        prefix.display = display.name
        fresh = not prefix.ready()
        prefix.create()
        if not prefix.server_running():
            prefix.start_server()
        data["lanes"][lane]["server"] = True
        state.save(data)
        print(f"{lane} ({lang}): prefix {prefix.path} ({'created' if fresh else 'cached'}, "
              f"{time.monotonic() - t0:.1f} s), D: -> {prefix.drive_d}, "
              f"display {display.name} (Xvfb pid {display.pid})")
    return 0


def cleanup() -> int:
    state = _State()
    for name, lane in state.load().get("lanes", {}).items():
        if lane.get("server") and lane.get("lang"):
            Prefix.for_lane(name, lane["lang"]).stop_server()
            print(f"{name}: server stopped")
        if lane.get("xvfb_pid"):
            Display(lane.get("display", ""), lane["xvfb_pid"], owned=True).stop()
            print(f"{name}: display {lane.get('display')} stopped")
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


def run_for_person(argv: list[str]) -> int:
    import argparse
    import os
    parser = argparse.ArgumentParser(prog="harness run")
    parser.add_argument("--prefix", required=True, type=Path)
    parser.add_argument("--drive", required=True, type=Path)
    parser.add_argument("--lang", default="zh_CN.UTF-8")
    parser.add_argument("--screenshot", type=Path)
    parser.add_argument("--keep", action="store_true", help="keep running on the virtual display")
    parser.add_argument("args", nargs="*")
    opts = parser.parse_args(argv)
    exe = program_path()
    if not exe.is_file():
        raise BedError(f"{exe} does not exist: build the win64 preset first")
    prefix = Prefix(opts.lang, opts.prefix.resolve(), opts.drive.resolve())
    display = None
    if os.environ.get("DISPLAY"):
        prefix.display = os.environ["DISPLAY"]
    else:
        display = Display.start()
        prefix.display = display.name
    try:
        if not prefix.ready():
            print(f"preparing the Wine prefix {prefix.path} (once, about half a minute)")
        prefix.create(keep_drive=True)
        prefix.link_drive_d()
        print(f"D: is {prefix.drive_d}")
        bed = Bed(prefix=prefix)
        if display is None:
            print(f"starting {exe.name} on {prefix.display}")
            program = bed.start(exe, *opts.args)
            try:
                return program.popen.wait()
            except KeyboardInterrupt:
                program.kill()
                return 130
        program = bed.start(exe, *opts.args)
        print(f"no DISPLAY: running on the virtual display {display.name}")
        window = bed.wait_main_window(timeout=60, visible=None if opts.args else True)
        if window["visible"]:
            bed.wait_drawn(window["hwnd"], timeout=60)
        else:
            bed.sync(window["hwnd"])
        shot = opts.screenshot or (prefix.path.parent / "main-window.png")
        if window["visible"]:
            bed.screenshot(shot, window["rect"])
        else:
            bed.screenshot(shot)
        print(f"screenshot of the main window: {shot}")
        if opts.keep:
            print("running until Ctrl-C")
            try:
                program.popen.wait()
            except KeyboardInterrupt:
                pass
        bed.stop_programs()
        prefix.stop_server()
        return 0
    finally:
        if display:
            display.stop()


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
        if argv[0] == "run":
            return run_for_person(argv[1:])
    except BedError as e:
        print(f"harness: {e}", file=sys.stderr)
        return 1
    print(__doc__)
    return 2


sys.exit(main(sys.argv[1:]))
