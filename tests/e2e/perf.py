"""Measuring the program from outside under Wine, for the performance bench and the load
and long-run tests: vstat.exe's view of a process, the Unix process's processor time,
rules put in with SQLite before a start, and the tray menu's resume items."""

from __future__ import annotations

import json
import os
import sqlite3
import time
from pathlib import Path

from harness import MAIN_CLASS, TRAY_MENU, Bed, Program, wait_until

WM_KEYDOWN, VK_RETURN, VK_DOWN = 0x0100, 0x0D, 0x28

# The tray menu's items, in keyboard order (separators are skipped by the arrow keys), as
# the number of Down keys that reach them.
TRAY_PAUSE_INTERCEPTION = TRAY_MENU.index("暂停拦截-弹窗") + 1
TRAY_RESUME_INTERCEPTION = TRAY_MENU.index("继续拦截-弹窗") + 1
TRAY_PAUSE_PROCESSES = TRAY_MENU.index("暂停监控-进程") + 1
TRAY_RESUME_PROCESSES = TRAY_MENU.index("继续监控-进程") + 1


def vstat(bed: Bed, pid: int) -> dict:
    """vstat.exe's JSON for a Windows process id."""
    r = bed.prefix.run(["wine", str(bed.tools / "vstat.exe"), str(pid)], check=False, timeout=60)
    lines = r.stdout.decode("utf-8", errors="replace").strip().splitlines()
    if not lines:
        raise AssertionError(f"vstat {pid}: no output ({r.returncode}) {r.stderr.decode(errors='replace')[-300:]}")
    data = json.loads(lines[-1])
    if "error" in data:
        raise AssertionError(f"vstat {pid}: {data['error']}")
    return data


def unix_cpu_seconds(pid: int) -> float:
    """Processor time of a Unix process and all its threads, in seconds: the sum of the
    threads' scheduler run times (nanoseconds), finer than the 10 ms clock ticks."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total / 1e9


def wineserver_pid(bed: Bed) -> int | None:
    """The server of the bed's prefix: under Wine part of every program's work is done there.
    Found whatever its process is named (Debian's is wineserver64)."""
    want = f"WINEPREFIX={bed.prefix.path}".encode()
    for proc in Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            if not (proc / "comm").read_text().strip().startswith("wineserver"):
                continue
            if want in (proc / "environ").read_bytes().split(b"\0"):
                return int(proc.name)
        except OSError:
            continue
    return None


def windows_pid(bed: Bed, program: Program) -> int:
    """The Windows process id of a program, read from its main window."""
    for w in bed.windows(cls=MAIN_CLASS):
        return int(w["pid"])
    raise AssertionError(f"{program.exe.name}: no main window to read its process id from")


def add_rules(database: Path, popups: int = 0, processes: int = 0, tag: str = "r"):
    """Pop-up rules of distinct titles and classes, and process rules of three entries each
    for main programs that do not run."""
    with sqlite3.connect(database) as db:
        db.executemany(
            "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES (?, ?, '0 x 0', '关闭', '')",
            [(f"{tag} ad {i}", f"V{tag}Ad{i}") for i in range(popups)])
        db.executemany(
            "INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径) VALUES ('窗口', ?, ?, ?)",
            [(f"{tag}main{i}.exe", f"甲：{tag}a{i}.exe*乙：{tag}b{i}.exe*丙：{tag}c{i}.exe",
              f"C:\\Apps\\{tag}main{i}.exe") for i in range(processes)])


def first_start(bed: Bed):
    """Starts the program once so it makes its folder, database and settings, then ends it."""
    program = bed.start_program()
    bed.sync(bed.wait_main_window(timeout=30, program=program)["hwnd"])
    program.kill()
    wait_until(lambda: not bed.main_windows(), 10, what="the program to end")


def timed_start(bed: Bed, *args: str, timeout: float = 120) -> tuple[Program, dict, float, float]:
    """Starts the program and polls for its main window to be shown: the program, the
    window, the seconds to the window being seen and the seconds one poll took (the
    resolution of that figure)."""
    started = time.monotonic()
    program = bed.start_program(*args)
    polls = 0
    visible = not args  # "-kqx" starts hidden in the tray

    def shown():
        nonlocal polls
        polls += 1
        if not program.running:
            raise AssertionError(f"the program ended with {program.returncode} during start-up")
        for w in bed.windows(cls=MAIN_CLASS):
            if w["visible"] or not visible:
                return w
        return None
    window = wait_until(shown, timeout, interval=0.0, what="the main window")
    took = time.monotonic() - started
    return program, window, took, took / max(polls, 1)


def tray_menu_item(bed: Bed, index: int):
    """Right-clicks the tray icon and picks the menu's item at this keyboard position."""
    icon = wait_until(lambda: bed.tray_icons() and bed.tray_icons()[0], 10, what="the tray icon")
    left, top, right, bottom = icon["rect"]
    bed.click((left + right) // 2, (top + bottom) // 2, button=3)
    menu = bed.wait_window(cls="#32768", visible=True, timeout=10)["hwnd"]
    # Keys posted to the menu's window: the menu's own loop reads them whichever X window
    # has the keyboard focus.
    for _ in range(index):
        bed.post(menu, WM_KEYDOWN, VK_DOWN)
    bed.post(menu, WM_KEYDOWN, VK_RETURN)
    wait_until(lambda: not bed.windows(cls="#32768", visible=True), 10, what="the tray menu to close")


def resume_both_monitors(bed: Bed):
    """Both monitors resumed from the tray menu: their periods are then 1000 ms. Resume is
    greyed while a monitor runs, so each is paused first."""
    tray_menu_item(bed, TRAY_PAUSE_INTERCEPTION)
    tray_menu_item(bed, TRAY_RESUME_INTERCEPTION)
    tray_menu_item(bed, TRAY_PAUSE_PROCESSES)
    tray_menu_item(bed, TRAY_RESUME_PROCESSES)


def median(values: list[float]) -> float:
    v = sorted(values)
    n = len(v)
    return (v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2) if v else 0.0


def latency(bed: Bed, cls: str, title: str, count: int, pause: str = "100,2100", seed: int = 1,
            timeout_ms: int = 5000, *extra: str) -> dict:
    """Runs vlatency.exe: windows of this class and title, one after another; its summary
    with the per-window lines under "windows"."""
    r = bed.prefix.run(["wine", str(bed.tools / "vlatency.exe"), "--class", cls, "--title", title,
                        "--count", str(count), "--pause", pause, "--seed", str(seed), "--timeout", str(timeout_ms),
                        *extra],
                       check=False, timeout=60 + count * (timeout_ms / 1000 + 3))
    lines = [json.loads(line) for line in r.stdout.decode("utf-8", errors="replace").splitlines() if line.strip()]
    if not lines or not lines[-1].get("summary"):
        raise AssertionError(f"vlatency: no summary ({r.returncode}) {r.stderr.decode(errors='replace')[-300:]}")
    summary = lines[-1]
    summary["windows"] = lines[:-1]
    return summary
