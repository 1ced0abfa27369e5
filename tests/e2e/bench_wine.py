#!/usr/bin/env python3
"""The performance bench under Wine (scripts/bench.sh runs it): prints figures, asserts
no times. Not a test: run it on its own, on a bed of its own.

  python3 bench_wine.py [--long] [--only latency,painted,floor,flood,process,idle,capture,memory,burst,scale,scroll]

  latency  a matching window from being shown to being gone: the instant trigger against
           the timer alone (the same build with VANTREL_NO_WINDOW_EVENTS=1)
  painted  of 100 matching pop-ups created visible (tools/vlatency.exe --visible-at-create),
           one after another and all in one burst, how many received WM_PAINT before they
           were closed or hidden, for a close and a hide rule, idle and with every processor
           busy: the hook inside the creating program (预先拦截=真), the window matched in its
           event's own turn, and the passes the events schedule alone
           (VANTREL_EVENT_PASSES_ONLY=1); created -> gone and shown -> gone
  floor    the same pop-ups with no Vantrel running, each left up 100 ms: what CreateWindowExW
           itself takes under Wine here, below which created -> gone cannot fall
  flood    the same three side by side: processor time (program + wineserver) idle, and a
           window of a flood from a program no rule names (tools/vflood.exe)
  process  the leftover-process pass at 10 and 100 entries against per-entry snapshots
           (bench/process_pass_wine.exe, with and without 80 idle processes more)
  idle     the program's processor time idle in the tray with 100 pop-up rules and 100
           process rules of three entries each, both monitors resumed (1000 ms periods)
  capture  one capture tick of the pop-up rule editor while its icon is held down over
           another program's window, and its GDI objects and handles around the drag
  memory   private bytes after start-up with 1,000 rules of each kind, and the time to
           the main window being shown
  burst    8 matching pop-ups within 200 ms, one of them ignoring WM_CLOSE, force-close
           on: each ordinary one shown -> gone, and the stubborn one's force after its
           WM_CLOSE (tools/vburst.exe)
  scale    the pop-up pass's look-ups at 100, 1,000 and 10,000 rules (one look-up per rule
           against one walk of the desktop), the tray check's cost, the program idle at
           100, 1,000 and 10,000 rules of each kind beside the least-work floor (our
           bench/idle_floor_wine.exe), program plus wineserver, and start-up at 10,000
"""

from __future__ import annotations

import argparse
import json
import os
import platform
import sqlite3
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import ID_POPUP_LIST, MAIN_CLASS, Bed, wait_until, win64_dir, wine_argv  # noqa: E402
from perf import (add_rules, first_start, latency, median, resume_both_monitors, timed_start,  # noqa: E402
                  unix_cpu_seconds, vstat, wineserver_pid, windows_pid)

EDITOR_CAPTION = " 弹窗信息 1.0.4"
ID_CAPTURE_ICON = 2113
TICK_MS = 100  # the editors' capture timer


def out(line: str = ""):
    print(line, flush=True)


def machine(bed: Bed):
    model = "unknown"
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    wine = subprocess.run(wine_argv(["wine", "--version"]), capture_output=True, text=True).stdout.strip()
    out(f"machine: {os.cpu_count()} processors, {model}; {platform.system()} {platform.release()}; {wine}; "
        f"Xvfb display {bed.display.name if bed.display else '?'}")
    load = Path("/proc/loadavg").read_text().split()[:3]
    out(f"load average at the start: {' '.join(load)} (other work on the machine makes every figure noisy)")


def fresh(bed: Bed):
    bed.stop_programs()
    wait_until(lambda: not bed.main_windows(), 15, what="the program to end")
    bed.reset_files()


def start_with(bed: Bed, name: str, value: str | None, limited: bool = False):
    """Starts the program with the environment variable set (when a value is given) and
    waits for its start-up to finish; ``limited``: not elevated, as a standard start under
    UAC runs it (Wine runs it elevated, and an elevated copy in a folder the user can change
    never sets the hook)."""
    if value:
        os.environ[name] = value
    try:
        program = bed.start_program_limited() if limited else bed.start_program()
        bed.sync(bed.wait_main_window(program=program)["hwnd"])
    finally:
        os.environ.pop(name, None)
    return program


def bench_latency(bed: Bed, count: int):
    out(f"\n== latency: a matching window shown -> gone, {count} windows each")
    fresh(bed)
    first_start(bed)
    add_rules(bed.database_path(), popups=1, tag="lat")
    # Spaced: each window meets an idle program. Back to back: a window often comes while
    # the pass still waits for the previous one to go (force-close waits up to 1 s).
    for spacing, pause in (("spaced 1.1-3.1 s", "1100,3100"), ("back to back 0.1-1.1 s", "100,1100")):
        for mode, env in (("instant trigger + timer", None), ("timer alone", "1")):
            program = start_with(bed, "VANTREL_NO_WINDOW_EVENTS", env)
            s = latency(bed, "VlatAd0", "lat ad 0", count, pause=pause)
            by = sorted({w.get("by", "missed") for w in s["windows"]})
            out(f"{spacing:23s} {mode:24s} median {s['median_ms']:7.1f} ms   p90 {s['p90_ms']:7.1f} ms   "
                f"min {s['min_ms']:6.1f}  max {s['max_ms']:7.1f}   gone {s['gone']}/{s['count']} by {','.join(by)}")
            program.kill()
            wait_until(lambda: not bed.main_windows(), 15, what="the program to end")
    out("(timer period after start-up: 2000 ms; random pauses between windows, same seed in every row)")


def busy_processors(count: int) -> list[subprocess.Popen]:
    """Processes that keep the processors busy until they are ended (at most ten minutes)."""
    return [subprocess.Popen([sys.executable, "-c", "import time\nend = time.time() + 600\n"
                              "while time.time() < end: pass"]) for _ in range(count)]


# The ways the program can meet a pop-up, side by side in one run: the hook inside the
# creating program (setting 预先拦截=真), the window matched in its event's own turn (as
# the program runs by default), and only the passes the events schedule.
MODES = (("hook in the program", "hook"), ("in the event's turn", None), ("event passes only", "passes"))


def write_settings(bed: Bed, hook: bool):
    lines = "[kqx]\r\n" + ("预先拦截=真\r\n" if hook else "")
    bed.settings_path().write_bytes(b"\xff\xfe" + lines.encode("utf-16-le"))


def start_mode(bed: Bed, mode: str | None):
    write_settings(bed, mode == "hook")
    # Every way started alike, not elevated, so that they differ only in the way.
    return start_with(bed, "VANTREL_EVENT_PASSES_ONLY", "1" if mode == "passes" else None, limited=True)


def bench_painted(bed: Bed, count: int):
    out(f"\n== painted: {count} matching pop-ups, each created visible and left to its message loop, as pop-up "
        "programs do; how many were drawn before they went; one after another and all in one burst")
    fresh(bed)
    first_start(bed)
    with sqlite3.connect(bed.database_path()) as db:
        db.executemany("INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) VALUES (?, ?, '0 x 0', ?, '')",
                       [("paint close", "VPaintClose", "关闭"), ("paint hide", "VPaintHide", "隐藏")])
    db.close()
    for load in ("idle", "processors busy"):
        hogs = busy_processors(os.cpu_count() or 2) if load != "idle" else []
        try:
            for label, mode in MODES:
                program = start_mode(bed, mode)
                for action, cls, title in (("close", "VPaintClose", "paint close"), ("hide", "VPaintHide", "paint hide")):
                    for opening, extra in (("one by one", ()), ("one burst", ("--burst",))):
                        s = latency(bed, cls, title, count, "50,250", 1, 10000, "--visible-at-create", *extra)
                        out(f"{load:15s} {label:20s} {action:5s} {opening:10s} painted {s['painted']:3d}/{s['count']}   "
                            f"created->gone median {s['created_median_ms']:7.1f} ms p90 {s['created_p90_ms']:7.1f} ms   "
                            f"shown->gone median {s['median_ms']:7.1f} ms p90 {s['p90_ms']:7.1f} ms   "
                            f"CreateWindowExW median {s['create_call_median_ms']:6.1f} ms (shown at "
                            f"{s['showing_median_ms']:.1f} ms)   missed {s['missed']}")
                program.kill()
                wait_until(lambda: not bed.main_windows(), 15, what="the program to end")
        finally:
            for hog in hogs:
                hog.kill()
                hog.wait()
    out("(force-close on; \"event passes only\": VANTREL_EVENT_PASSES_ONLY=1, the events schedule passes but their "
        "window is not matched in their own turn; shown->gone is negative for a window hidden inside CreateWindowExW)")


def bench_floor(bed: Bed, count: int):
    out(f"\n== floor: {count} pop-ups created visible with no Vantrel running, each left up 100 ms")
    fresh(bed)
    for opening, extra in (("one by one", ()), ("one burst", ("--burst",))):
        s = latency(bed, "VPaintFloor", "paint floor", count, "50,250", 1, 100, "--visible-at-create", *extra)
        out(f"idle            no Vantrel           {opening:10s} painted {s['painted']:3d}/{s['count']}   "
            f"CreateWindowExW median {s['create_call_median_ms']:6.1f} ms: the window exists "
            f"{s['exists_median_ms']:.1f} ms and is shown {s['showing_median_ms']:.1f} ms into the call")


def flood_once(bed: Bed, program, count: int, *extra: str) -> tuple[float, float, float]:
    """One flood of vflood.exe: the program's and the server's processor time a window (ms)
    and the windows a second the flood reached."""
    server = wineserver_pid(bed)
    p0, s0 = unix_cpu_seconds(program.popen.pid), unix_cpu_seconds(server)
    r = bed.prefix.run(["wine", str(bed.tools / "vflood.exe"), "--count", str(count), "--rate", "0", *extra],
                       check=False, timeout=900)
    p1, s1 = unix_cpu_seconds(program.popen.pid), unix_cpu_seconds(server)
    lines = [json.loads(x) for x in r.stdout.decode(errors="replace").splitlines() if x.startswith("{")]
    return 1000 * (p1 - p0) / count, 1000 * (s1 - s0) / count, lines[-1]["rate"] if lines else 0.0


def bench_flood(bed: Bed, seconds: float, rounds: int = 3):
    out(f"\n== flood: windows of a program no rule names created and destroyed as fast as it can (tools/vflood.exe), "
        f"100 pop-up rules; program + wineserver processor time a window, medians of {rounds} rounds taken in turn "
        f"(the modes' order reversed every other round), and idle {seconds:.0f} s")
    fresh(bed)
    first_start(bed)
    add_rules(bed.database_path(), popups=100, tag="flood")
    idle = {}
    for label, mode in MODES:
        program = start_mode(bed, mode)
        idle[label] = idle_share(bed, program, seconds)["total"]
        program.kill()
        wait_until(lambda: not bed.main_windows(), 15, what="the program to end")
    floods = (("hidden", 1000, ()), ("visible", 150, ("--visible",)))
    results = {label: {kind: [] for kind, _, _ in floods} for label, _ in MODES}
    for round_ in range(rounds):
        for label, mode in (MODES if round_ % 2 == 0 else tuple(reversed(MODES))):
            program = start_mode(bed, mode)
            for kind, count, extra in floods:
                results[label][kind].append(flood_once(bed, program, count, *extra))
            program.kill()
            wait_until(lambda: not bed.main_windows(), 15, what="the program to end")
    base = MODES[1][0]  # the program as it runs by default
    for label, _ in MODES:
        row = f"{label:20s} idle {idle[label]:5.2f} % of one core (x{idle[label] / idle[base]:.2f})"
        for kind, count, _ in floods:
            prog = median([r[0] for r in results[label][kind]])
            srv = median([r[1] for r in results[label][kind]])
            rate = median([r[2] for r in results[label][kind]])
            base_rate = median([r[2] for r in results[base][kind]])
            row += (f"   {count} {kind}: program {prog:6.3f} + server {srv:6.3f} ms a window, "
                    f"{rate:.0f} windows/s (x{rate / base_rate:.2f})")
        out(row)
    out("(the server's time includes the flood program's own calls, the same in every row; x: against the event's "
        "turn, the program as it runs by default)")


def bench_process_pass(bed: Bed):
    out("\n== leftover-process pass: one process table per pass against a snapshot per entry")
    exe = win64_dir() / "bench" / "process_pass_wine.exe"
    for fillers in ("0", "80"):
        r = bed.prefix.run(["wine", str(exe), fillers], check=False, timeout=600)
        out(f"-- process_pass_wine.exe {fillers}")
        for line in r.stdout.decode("utf-8", errors="replace").splitlines():
            if line.strip():
                out("   " + line)


def sample(bed: Bed, program, pid: int, server: int | None) -> dict:
    return {"t": time.monotonic(), "cpu": unix_cpu_seconds(program.popen.pid),
            "server": unix_cpu_seconds(server) if server else 0.0, "stat": vstat(bed, pid)}


def bench_idle(bed: Bed, seconds: float):
    out(f"\n== idle in the tray for {seconds:.0f} s: 100 pop-up rules, 100 process rules of three entries, "
        "both monitors resumed (1000 ms)")
    fresh(bed)
    first_start(bed)
    add_rules(bed.database_path(), popups=100, processes=100, tag="idle")
    program, window, _, _ = timed_start(bed, "-kqx")
    bed.sync(window["hwnd"])
    resume_both_monitors(bed)
    log = bed.text(window["hwnd"], 1201)
    out(f"(log after the tray menu: {log.count('弹窗拦截 开启')} x 弹窗拦截 开启, "
        f"{log.count('监控进程 开启')} x 监控进程 开启: start-up's and the resumed ones)")
    pid = windows_pid(bed, program)
    server = wineserver_pid(bed)
    time.sleep(3)
    a = sample(bed, program, pid, server)
    time.sleep(seconds)
    b = sample(bed, program, pid, server)
    wall = b["t"] - a["t"]
    cpu = b["cpu"] - a["cpu"]
    win_cpu = (b["stat"]["cpu_ms"] - a["stat"]["cpu_ms"]) / 1000
    out(f"program: {cpu * 1000:.0f} ms of processor time in {wall:.1f} s = {100 * cpu / wall:.2f} % of one core "
        f"(from the threads' scheduler times; Wine's GetProcessTimes gave {100 * win_cpu / wall:.2f} %, "
        "coarse and unreliable for another process)")
    if server:
        srv = b["server"] - a["server"]
        out(f"wineserver meanwhile (all programs of the prefix, the probe's starts included): "
            f"{100 * srv / wall:.2f} % of one core")
    out(f"private bytes {b['stat']['private_bytes'] / 1048576:.1f} MiB, GDI objects {b['stat']['gdi']}, "
        f"handles {b['stat']['handles']}, windows {b['stat']['windows']}")
    fresh(bed)


def bench_capture(bed: Bed, seconds: float):
    out(f"\n== capture ticks: the editor's icon held down over another program's window for {seconds:.0f} s")
    fresh(bed)
    program = bed.start_program()
    main = bed.wait_main_window(program=program)["hwnd"]
    bed.sync(main)
    bed.start_popup("--class", "VCaptureTarget", "--title", "capture target", "--size", "400x300",
                    "--pos", "700,420")
    target = bed.wait_window(cls="VCaptureTarget", timeout=20)
    left, top, _, _ = bed.control(main, ID_POPUP_LIST)["rect"]
    bed.choose_from_menu(left + 120, top + 120, 0)  # 添加规则
    editor = bed.wait_window(title=EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
    bed.sync(editor)
    pid = windows_pid(bed, program)
    icon = bed.control(editor, ID_CAPTURE_ICON)["rect"]
    start = ((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2)
    tr = target["rect"]
    end = ((tr[0] + tr[2]) // 2, (tr[1] + tr[3]) // 2)

    time.sleep(1)
    a = sample(bed, program, pid, None)
    time.sleep(seconds)
    b = sample(bed, program, pid, None)
    idle_rate = (b["cpu"] - a["cpu"]) / (b["t"] - a["t"])

    bed.xdotool(*bed.move_args(*start), "mousedown", 1)
    bed.move(*end)
    c = sample(bed, program, pid, None)
    held_until = time.monotonic() + seconds
    wiggle = 0
    while time.monotonic() < held_until:
        wiggle ^= 1
        bed.xdotool("mousemove", end[0] + wiggle, end[1])
        time.sleep(0.5)
    d = sample(bed, program, pid, None)
    bed.xdotool("mouseup", 1)
    time.sleep(1)
    e = sample(bed, program, pid, None)
    held = d["t"] - c["t"]
    ticks = held * 1000 / TICK_MS
    extra = (d["cpu"] - c["cpu"]) - idle_rate * held
    out(f"editor open, idle: {100 * idle_rate:.2f} % of one core; held: {100 * (d['cpu'] - c['cpu']) / held:.2f} %")
    out(f"one capture tick: {1000 * extra / ticks:.3f} ms of processor time "
        f"({ticks:.0f} ticks of {TICK_MS} ms in {held:.1f} s; the probe's own reads fall in both spans)")
    for name, s in (("before", a["stat"]), ("held", d["stat"]), ("after", e["stat"])):
        out(f"  {name:6s} GDI {s['gdi']:4d}  handles {s['handles']:4d}  windows {s['windows']:3d}  "
            f"private {s['private_bytes'] / 1048576:.1f} MiB")
    fresh(bed)


def bench_memory(bed: Bed, rules: int, label: str = "memory"):
    out(f"\n== {label}: start-up with {rules:,} rules of each kind")
    fresh(bed)
    first_start(bed)
    program, window, took, poll = timed_start(bed)
    bed.sync(window["hwnd"])
    time.sleep(2)
    empty = vstat(bed, windows_pid(bed, program))
    fresh(bed)
    first_start(bed)
    add_rules(bed.database_path(), popups=rules, processes=rules, tag="mem")
    program, window, took_full, poll = timed_start(bed)
    bed.sync(window["hwnd"])
    synced = time.monotonic() - program.started
    time.sleep(2)
    full = vstat(bed, windows_pid(bed, program))
    out(f"start to main window shown: no rules {took:.2f} s, {rules:,}+{rules:,} rules {took_full:.2f} s "
        f"(answering messages after {synced:.2f} s; polled every {poll:.2f} s, includes Wine's process start)")
    out(f"private bytes after start-up: no rules {empty['private_bytes'] / 1048576:.1f} MiB, "
        f"{rules:,}+{rules:,} rules {full['private_bytes'] / 1048576:.1f} MiB "
        f"(working set {full['working_set'] / 1048576:.1f} MiB)")
    bench_scroll(bed, program, window["hwnd"], rules)
    fresh(bed)


def bench_scroll(bed: Bed, program, main: str, rules: int, pages: int = 30):
    """Paging through the pop-up list, as a person with the keyboard: the processor time of
    the program and its server for each page, and the time until the window answers after
    the last key. An owner-data list draws only the rows in view, whatever the rule count."""
    server = wineserver_pid(bed)
    left, top, right, _ = bed.control(main, ID_POPUP_LIST)["rect"]
    bed.click(left + (right - left) // 3, top + 40)  # a row, which takes the focus
    bed.sync(main)
    time.sleep(1)
    rows = []
    # The first row sends nothing: what the probe's answer costs by itself.
    for keys in ([], ["Next"] * pages, ["End"], ["Home"]):
        t0, p0 = time.monotonic(), unix_cpu_seconds(program.popen.pid)
        s0 = unix_cpu_seconds(server) if server else 0.0
        if keys:
            bed.xdotool("key", "--delay", "50", *keys)
        bed.sync(main)
        t1, p1 = time.monotonic(), unix_cpu_seconds(program.popen.pid)
        s1 = unix_cpu_seconds(server) if server else 0.0
        rows.append((keys[0] if keys else "", len(keys), t1 - t0, (p1 - p0) + (s1 - s0)))
    _, _, _, probe_cost = rows.pop(0)
    out(f"scrolling the pop-up list of {rules:,} rules with the keyboard: program + server processor time a key, "
        f"less the probe's answer ({1000 * probe_cost:.1f} ms)")
    for key, count, wall, cpu in rows:
        out(f"  {count:3d} x {key:5s} {1000 * (cpu - probe_cost) / count:6.2f} ms a key; all keys sent and answered "
            f"in {wall:.2f} s (xdotool's 50 ms between keys included)")


def run_burst(bed: Bed, title: str, seed: int, *extra: str) -> list[dict]:
    r = bed.prefix.run(["wine", str(bed.tools / "vburst.exe"), "--class", "VBurstAd", "--title", title,
                        "--count", "8", "--span", "200", "--stubborn", str(1 + seed % 8), "--seed", str(seed),
                        *extra], check=False, timeout=120)
    lines = [json.loads(line) for line in r.stdout.decode("utf-8", errors="replace").splitlines()
             if line.strip().startswith("{")]
    if not lines or not lines[-1].get("summary"):
        raise AssertionError(f"vburst: no summary ({r.returncode}) {r.stderr.decode(errors='replace')[-300:]}")
    return lines


def bench_burst(bed: Bed, rounds: int):
    out(f"\n== burst: 8 matching pop-ups within 200 ms, one ignoring WM_CLOSE, force-close on; {rounds} rounds each")
    for label, rules, extra in (("a rule for each pop-up", 8, ()), ("one rule for all eight", 1, ("--same-title",))):
        fresh(bed)
        first_start(bed)
        with sqlite3.connect(bed.database_path()) as db:
            titles = [f"burst ad {i + 1}" for i in range(8)] if rules == 8 else ["burst ad"]
            db.executemany("INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) "
                           "VALUES (?, 'VBurstAd', '0 x 0', '关闭', '')", [(t,) for t in titles])
        db.close()
        program = bed.start_program()
        bed.sync(bed.wait_main_window(program=program)["hwnd"])
        ordinary, forced, missed = [], [], 0
        for seed in range(1, rounds + 1):
            *windows, summary = run_burst(bed, "burst ad", seed, *extra)
            missed += summary["count"] - summary["gone"]
            ordinary += [w["destroy_ms"] for w in windows if not w["stubborn"] and w["destroy_ms"] >= 0]
            forced += [w["destroy_ms"] - w["close_ms"] for w in windows if w["stubborn"] and w["destroy_ms"] >= 0]
        ordinary.sort()
        within = sum(1 for v in ordinary if v <= 300)
        out(f"{label:24s} ordinary shown -> gone: median {median(ordinary):6.1f} ms  "
            f"p90 {ordinary[int(0.9 * (len(ordinary) - 1))] if ordinary else 0:6.1f}  max {max(ordinary, default=0):6.1f}  "
            f"within 300 ms {within}/{len(ordinary)}   stubborn forced after its WM_CLOSE: "
            f"median {median(forced):6.0f} ms (min {min(forced, default=0):.0f}, max {max(forced, default=0):.0f})"
            f"   not gone {missed}")
        program.kill()
        wait_until(lambda: not bed.main_windows(), 15, what="the program to end")
    out("(goal: each ordinary one gone within 300 ms, median under 50 ms; the stubborn one about 1 s after WM_CLOSE)")


def idle_share(bed: Bed, program, seconds: float) -> dict:
    """Processor time of a running program and of the prefix's server over `seconds`, as
    percentages of one core."""
    server = wineserver_pid(bed)
    if server is None:
        raise AssertionError("no wineserver process found for the bed's prefix")
    time.sleep(3)
    t0, p0, s0 = time.monotonic(), unix_cpu_seconds(program.popen.pid), unix_cpu_seconds(server)
    time.sleep(seconds)
    t1, p1, s1 = time.monotonic(), unix_cpu_seconds(program.popen.pid), unix_cpu_seconds(server)
    wall = t1 - t0
    return {"program": 100 * (p1 - p0) / wall, "server": 100 * (s1 - s0) / wall,
            "total": 100 * ((p1 - p0) + (s1 - s0)) / wall, "wall": wall}


def bench_scale(bed: Bed, seconds: float):
    """Cost against the number of rules: the pop-up pass's look-ups, the tray check, and the
    program idle at 100, 1,000 and 10,000 rules of each kind beside the least-work floor."""
    out("\n== scale: the pop-up pass's look-ups at 100, 1,000 and 10,000 rules (bench/popup_pass_wine.exe)")
    bench_dir = win64_dir() / "bench"
    r = bed.prefix.run(["wine", str(bench_dir / "popup_pass_wine.exe"), "30"], check=False, timeout=900)
    for line in r.stdout.decode("utf-8", errors="replace").splitlines():
        if line.strip():
            out("   " + line)
    r = bed.prefix.run(["wine", str(bench_dir / "popup_pass_wine.exe"), "--check"], check=False, timeout=300)
    out("   check against FindWindowExW: " + (r.stdout.decode("utf-8", errors="replace").strip().splitlines() or ["?"])[-1])

    out("\n== scale: the per-second tray check (bench/idle_floor_wine.exe --tray-check)")
    fresh(bed)
    program = bed.start_program("-kqx")  # a taskbar owner to look up: Wine's explorer
    wait_until(lambda: bed.windows(cls=MAIN_CLASS), 60, what="the main window")
    r = bed.prefix.run(["wine", str(bench_dir / "idle_floor_wine.exe"), "--tray-check"], check=False, timeout=120)
    out("   " + (r.stdout.decode("utf-8", errors="replace").strip().splitlines() or ["no output"])[-1])
    program.kill()
    wait_until(lambda: not bed.main_windows(), 15, what="the program to end")

    out(f"\n== scale: idle {seconds:.0f} s each, both monitors at 1000 ms, program + its wineserver")
    floor_program = bed.start(bench_dir / "idle_floor_wine.exe")
    floor = idle_share(bed, floor_program, seconds)
    floor_program.kill()
    out(f"floor (one window walk + one process list per 1000 ms tick): program {floor['program']:.2f} % + server "
        f"{floor['server']:.2f} % = {floor['total']:.2f} % of one core")
    results = {}
    for rules in (100, 1000, 10000):
        fresh(bed)
        first_start(bed)
        add_rules(bed.database_path(), popups=rules, processes=rules, tag="scale")
        program, window, _, _ = timed_start(bed, "-kqx", timeout=300)
        bed.sync(window["hwnd"], timeout=120)
        resume_both_monitors(bed)
        share = idle_share(bed, program, seconds)
        stat = vstat(bed, windows_pid(bed, program))
        results[rules] = share
        out(f"{rules:6,} + {rules:,} rules: program {share['program']:.2f} % + server {share['server']:.2f} % = "
            f"{share['total']:.2f} % (x{share['total'] / floor['total']:.2f} of the floor, "
            f"x{share['total'] / results[100]['total']:.2f} of 100 rules); private {stat['private_bytes'] / 1048576:.1f} MiB")
        program.kill()
        wait_until(lambda: not bed.main_windows(), 30, what="the program to end")
    out(f"goal: 100 + 100 at most x1.3 of the floor: measured x{results[100]['total'] / floor['total']:.2f}; "
        f"10,000 + 10,000 at most x2: measured x{results[10000]['total'] / floor['total']:.2f}")
    fresh(bed)
    bench_memory(bed, 10000, "start-up at scale")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--long", action="store_true", help="a minute idle, 40 windows, longer drags")
    parser.add_argument("--only", default="latency,painted,floor,flood,process,idle,capture,memory,burst,scale")
    args = parser.parse_args()
    parts = set(args.only.split(","))
    with Bed() as bed:
        machine(bed)
        out(f"command: scripts/bench.sh{' --long' if args.long else ''}")
        if "latency" in parts:
            bench_latency(bed, 40 if args.long else 20)
        if "painted" in parts:
            bench_painted(bed, 100)
        if "floor" in parts:
            bench_floor(bed, 100)
        if "flood" in parts:
            bench_flood(bed, 60 if args.long else 20)
        if "process" in parts:
            bench_process_pass(bed)
        if "idle" in parts:
            bench_idle(bed, 60 if args.long else 30)
        if "capture" in parts:
            bench_capture(bed, 30 if args.long else 10)
        if "memory" in parts:
            bench_memory(bed, 1000)
        if "burst" in parts:
            bench_burst(bed, 20 if args.long else 8)
        if "scale" in parts:
            bench_scale(bed, 60 if args.long else 30)
        elif "scroll" in parts:  # the scale part ends with it
            bench_memory(bed, 10000, "start-up at scale")
        bed.stop_programs()
        out(f"\nload average at the end: {' '.join(Path('/proc/loadavg').read_text().split()[:3])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
