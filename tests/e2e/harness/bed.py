"""The Wine test bed: lanes of one locale each, every lane with its own prefix, Xvfb
display and wineserver; the program under test and the probe that reads its windows
from outside.

Everything here runs the 64-bit Windows build under Wine. A run of the suite prepares the
bed once (``python3 -m harness setup``) and stops it at the end (``... cleanup``); a test
script run on its own prepares what is missing and stops what it started itself.
"""

from __future__ import annotations

import fcntl
import functools
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]

# Bump when the way a prefix is prepared changes: cached prefixes are then rebuilt.
PREFIX_RECIPE = "4"

MAIN_CLASS = "VantrelMainWindow"


def _project_version() -> str:
    """The version set once, in CMakeLists.txt's project(); the window title carries it."""
    text = (REPO / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(\s*Vantrel\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise RuntimeError("no project(Vantrel VERSION ...) in CMakeLists.txt")
    return found.group(1)


MAIN_TITLE = f"KQX Vantrel {_project_version()}"
BOX_CAPTION = "信息："
MENU_CLASS = "#32768"
WM_KEYDOWN, VK_RETURN, VK_HOME, VK_DOWN = 0x100, 0x0D, 0x24, 0x28
CONFIG_RELATIVE = ("软件配置", "Vantrel")
DATABASE_NAME = "Orvane数据库.mdb"
SETTINGS_NAME = "配置文本.ini"

# Control ids of the main window (src/platform/control_ids.h).
ID_TAB = 1001
ID_STATUS_BAR = 1002
ID_POPUP_LIST = 1101
ID_PROCESS_LIST = 1102
ID_RESIDUAL_LIST = 1103
ID_ACTIVITY_LOG = 1201
ID_AUTOSTART_BOX = 1301
ID_TRAY_BOX = 1302
ID_POPUP_BOX = 1303
ID_PROCESS_BOX = 1304
ID_FORCE_CLOSE_BOX = 1305
ID_STRONG_BOX = 1306
ID_HOLD_BACK_BOX = 1307
ID_BUTTON1 = 1401
ID_BUTTON2 = 1402
ID_HELP_TEXT = 1403
ID_HISTORY_TEXT = 1404

IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7

# The tray menu's text items in order (src/app/texts.h), and the items each separator follows.
TRAY_MENU = ["显示主窗口", "拦截弹窗-添加", "残留进程-添加", "暂停拦截-弹窗", "继续拦截-弹窗", "恢复隐藏窗口",
             "暂停监控-进程", "继续监控-进程", "退出Vantrel"]
TRAY_MENU_SEPARATORS_AFTER = (0, 2, 5, 7)
# Wine draws a menu between 2-pixel borders, each separator 9 pixels high.
MENU_BORDER, MENU_SEPARATOR = 2, 9


def tray_item_band(menu_rect: list[int], index: int) -> tuple[int, int]:
    """The screen rows [top, bottom) of the tray menu's text item ``index``; the menu's
    window of the right size gives its item height."""
    _, top, _, bottom = menu_rect
    separators = len(TRAY_MENU_SEPARATORS_AFTER)
    item = (bottom - top - 2 * MENU_BORDER - separators * MENU_SEPARATOR) // len(TRAY_MENU)
    above = sum(1 for after in TRAY_MENU_SEPARATORS_AFTER if index > after)
    start = top + MENU_BORDER + index * item + above * MENU_SEPARATOR
    return start, start + item


def tray_item_point(menu_rect: list[int], index: int) -> tuple[int, int]:
    """The centre of the tray menu's text item ``index``, where a person would click it."""
    left, _, right, _ = menu_rect
    start, end = tray_item_band(menu_rect, index)
    return (left + right) // 2, (start + end) // 2

FONT_LINK_VALUES = ("Tahoma", "Tahoma Bold", "MS Shell Dlg", "MS Shell Dlg 2",
                    "Microsoft Sans Serif", "Segoe UI")
FONT_LINK_TARGET = "wqy-microhei.ttc,WenQuanYi Micro Hei"
# The 64-bit loader and server, called by path: once wine32 is installed (the 32-bit smoke
# test), the plain `wine` command starts the 32-bit loader first, which runs under
# emulation and takes seconds a call even for a 64-bit program.
WINE64 = "/usr/lib/wine/wine64"
WINESERVER64 = "/usr/lib/wine/wineserver64"
# Wine's 32-bit loader (wine32:i386), for the 32-bit smoke test only. This kernel runs no
# 32-bit Linux programs: it runs under qemu-i386 (scripts/setup.sh registers it), which
# must keep the top of the 4 GiB space for the loader to map Windows' shared user data.
WINE32 = "/usr/lib/wine/wine"
X86_RESERVED_VA = "0xffff0000"
# Where qemu-i386 puts an emulated process's 4 GiB in its Unix process: fixed, so the probe
# can reach that memory through Wine's server (which knows nothing of the emulation).
X86_GUEST_BASE = "0x100000000000"
# In a 64-bit lane a 32-bit process (wineboot's WoW64 part of a new prefix) fails at once
# under qemu-i386 instead of running for minutes: those prefixes stay 64-bit only, as
# they were before wine32 was installed. Ignored where the kernel runs i386 natively.
NO_X86_RESERVED_VA = "0x1000"
X86_LANE = "x86"


def wine_argv(args: list[str]) -> list[str]:
    """The command line with Wine's own commands pointed at the 64-bit loader and server."""
    if not args:
        return args
    head, rest = args[0], list(args[1:])
    if head == "wine":
        return [WINE64, *rest]
    if head in ("wineboot", "winecfg", "winepath", "regedit"):
        return [WINE64, head, *rest]
    if head == "wineserver":
        # As Debian's wineserver script: not persistent unless asked.
        return [WINESERVER64, "-p0", *rest]
    return list(args)


MARLETT = Path("/usr/share/wine/fonts/marlett.ttf")  # Debian's fonts-wine
# Files of a prefix that Wine never writes once it is laid out: a copy of a prefix links them.
_IMMUTABLE_SUFFIXES = {".dll", ".exe", ".drv", ".sys", ".ocx", ".cpl", ".acm", ".ax", ".tlb", ".ds",
                       ".ttf", ".ttc", ".fon", ".nls", ".mui"}


def _file_key(text: str) -> str:
    return "".join(c if c.isalnum() or c in ".~+_" else "_" for c in text).strip("_")


class BedError(AssertionError):
    """A failure of the bed or of a wait; an AssertionError so unittest reports a failure."""


def _env_path(name: str, default: Path) -> Path:
    value = os.environ.get(name)
    return Path(value).resolve() if value else default


def work_dir() -> Path:
    return _env_path("VANTREL_E2E_WORK", REPO / "build" / "e2e")


def win64_dir() -> Path:
    return _env_path("VANTREL_WIN64_BUILD", REPO / "build" / "win64")


def program_path() -> Path:
    return _env_path("VANTREL_EXE", win64_dir() / "Vantrel.exe")


def x86_program_path() -> Path:
    """The 32-bit release build."""
    return _env_path("VANTREL_X86_EXE", win32_dir() / "Vantrel.exe")


def tools_dir() -> Path:
    """Where vprobe.exe and friends are: the win64 tree, else the tools' own tree."""
    explicit = os.environ.get("VANTREL_E2E_TOOLS")
    candidates = [Path(explicit)] if explicit else [
        win64_dir() / "tests" / "e2e" / "tools", REPO / "build" / "e2e-tools"]
    for c in candidates:
        if (c / "vprobe.exe").is_file():
            return c
    raise BedError("vprobe.exe not found in " + ", ".join(map(str, candidates)) +
                   ": build the win64 preset (or tests/e2e/tools on its own)")


def win32_dir() -> Path:
    return _env_path("VANTREL_WIN32_BUILD", REPO / "build" / "win32")


def cache_dir() -> Path:
    """Outside the repository, so a clean clone finds what an earlier one made."""
    base = os.environ.get("XDG_CACHE_HOME") or str(Path.home() / ".cache")
    return Path(base) / "vantrel-e2e"


@functools.lru_cache(maxsize=None)
def wine_version() -> str:
    r = subprocess.run([WINE64, "--version"], stdin=subprocess.DEVNULL, capture_output=True,
                       text=True, timeout=60)
    return r.stdout.strip()


@functools.lru_cache(maxsize=None)
def x86_emulated() -> bool:
    """Whether i386 programs run under qemu-i386 (registered here or by the host of a
    container): then Wine's 32-bit loader cannot start in the small space the 64-bit lanes
    leave it, a setting the kernel's own loader ignores."""
    try:
        r = subprocess.run([WINE32, "--version"], env=dict(os.environ, QEMU_RESERVED_VA=NO_X86_RESERVED_VA),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    except OSError:
        return False
    return r.returncode != 0


def locale_tag(lang: str) -> str:
    return lang.split("_")[0].split(".")[0].lower()


def default_lang() -> str:
    return os.environ.get("VANTREL_E2E_LANG", "zh_CN.UTF-8")


def lane_of(lang: str) -> str:
    """The lane a test of this locale runs in: the one CTest handed it (a resource of
    type lane_<tag>: tests/e2e/CMakeLists.txt), else VANTREL_E2E_LANE, else the locale's
    first, as for a script run on its own."""
    tag = locale_tag(lang)
    for word in os.environ.get(f"CTEST_RESOURCE_GROUP_0_LANE_{tag.upper()}", "").split(","):
        key, _, value = word.partition(":")
        if key == "id" and value:
            return value
    return os.environ.get("VANTREL_E2E_LANE") or f"{tag}_1"


_held_lanes: dict[str, int] = {}


def hold_lane(lane: str):
    """Keeps the lane to this process until it ends: a lane's display has one pointer and
    its prefix one set of files. CTest hands each lane to one test at a time; this lock
    makes tests started otherwise (ctest without the preset's lanes, a script run by hand
    beside the suite) wait their turn instead of meeting."""
    if lane in _held_lanes:
        return
    path = work_dir() / f"lane-{lane}.lock"
    path.parent.mkdir(parents=True, exist_ok=True)
    fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o644)
    fcntl.flock(fd, fcntl.LOCK_EX)
    _held_lanes[lane] = fd


# Every wait's time-out is multiplied by this. The 32-bit smoke test raises it: there
# everything the program does runs under emulation, many times slower.
time_scale = 1.0


def wait_until(condition, timeout: float, interval: float = 0.1, what="condition"):
    """Polls ``condition`` until it gives a true value, which is returned. ``what`` names it
    in the failure; a callable is asked then, to say what was found instead."""
    timeout *= time_scale
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise BedError(f"timed out after {timeout:.1f} s waiting for {what() if callable(what) else what}")
        time.sleep(interval)


def _alive(pid: int | None) -> bool:
    if not pid:
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A zombie child still answers kill(0); look at its state.
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        return state != "Z"
    except OSError:
        return False


# --------------------------------------------------------------------------- state

class _State:
    """What the suite's set-up step started, shared with the test scripts of the run."""

    def __init__(self):
        self.path = work_dir() / "state.json"

    def load(self) -> dict:
        try:
            return json.loads(self.path.read_text())
        except (OSError, ValueError):
            return {}

    def save(self, data: dict):
        self.path.parent.mkdir(parents=True, exist_ok=True)
        tmp = self.path.with_suffix(".tmp")
        tmp.write_text(json.dumps(data, indent=1))
        tmp.replace(self.path)

    def clear(self):
        self.path.unlink(missing_ok=True)


# --------------------------------------------------------------------------- display

DEFAULT_SCREEN = "1280x800"


class Display:
    """An Xvfb display of 1280x800x24 (or another size), or the one in VANTREL_E2E_DISPLAY."""

    def __init__(self, name: str, pid: int | None, owned: bool):
        self.name, self.pid, self.owned = name, pid, owned

    @classmethod
    def start(cls, screen: str = DEFAULT_SCREEN) -> "Display":
        if shutil.which("Xvfb") is None:
            raise BedError("Xvfb is not installed (scripts/setup.sh installs it)")
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{screen}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read_fd, "rb", buffering=0) as pipe:
            # Xvfb writes the number it picked, then a newline, once it accepts clients.
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(16)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            proc.kill()
            raise BedError("Xvfb did not start")
        return cls(":" + number.decode().strip(), proc.pid, owned=True)

    def stop(self):
        if self.owned and _alive(self.pid):
            os.kill(self.pid, signal.SIGTERM)
            try:
                wait_until(lambda: not _alive(self.pid), 5, what="Xvfb to end")
            except BedError:
                os.kill(self.pid, signal.SIGKILL)


# --------------------------------------------------------------------------- prefix

@dataclass
class Prefix:
    """One WINEPREFIX with its D: folder; its LANG is fixed when it is created."""

    lang: str
    path: Path
    drive_d: Path
    display: str = ""
    log_dir: Path = field(default_factory=lambda: work_dir() / "logs")
    wow64: bool = False  # a WoW64 prefix: 32-bit programs run in it too (under emulation)
    # Made once in the cache outside the build tree and copied from there: a clean clone
    # on a machine that ran the tests before gets its prefixes in a second, not in minutes.
    cached: bool = False

    @classmethod
    def for_lane(cls, lane: str, lang: str) -> "Prefix":
        return cls(lang, work_dir() / f"prefix-{lane}", work_dir() / f"drive-d-{lane}", cached=True)

    @classmethod
    def for_x86(cls) -> "Prefix":
        """The 32-bit smoke test's lane: a copy of the cached WoW64 prefix."""
        return cls("zh_CN.UTF-8", work_dir() / f"prefix-{X86_LANE}", work_dir() / f"drive-d-{X86_LANE}",
                   wow64=True, cached=True)

    # -- environment

    def env(self, extra: dict | None = None) -> dict:
        env = dict(os.environ)
        for k in ("LANGUAGE", "LC_CTYPE", "LC_MESSAGES", "WINEDLLOVERRIDES", "WINEARCH"):
            env.pop(k, None)
        env.update(WINEPREFIX=str(self.path), WINEDEBUG="-all", LANG=self.lang, LC_ALL=self.lang,
                   WINELOADER=WINE64, WINESERVER=WINESERVER64,
                   QEMU_RESERVED_VA=X86_RESERVED_VA if self.wow64 else NO_X86_RESERVED_VA)
        if self.wow64:
            env["QEMU_GUEST_BASE"] = X86_GUEST_BASE
            if x86_emulated():
                env["VANTREL_PROBE_X86_MEMORY_BASE"] = X86_GUEST_BASE
        if self.display:
            env["DISPLAY"] = self.display
        if extra:
            env.update(extra)
        return env

    def run(self, args: list[str], timeout: float = 60, extra_env: dict | None = None,
            check: bool = True) -> subprocess.CompletedProcess:
        # Output goes through files, not pipes: a wineserver started on the way would
        # inherit a pipe and keep it open long after the command ends.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = subprocess.Popen(wine_argv(args), env=self.env(extra_env), stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=err)
            try:
                code = proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                raise BedError(f"{' '.join(args)} did not end within {timeout:.0f} s")
            out.seek(0)
            err.seek(0)
            r = subprocess.CompletedProcess(args, code, out.read(), err.read())
        if check and r.returncode != 0:
            raise BedError(f"{' '.join(args)} failed ({r.returncode}): "
                           f"{r.stderr.decode(errors='replace')[-2000:]}")
        return r

    def wine(self, *args: str, timeout: float = 60, check: bool = True) -> subprocess.CompletedProcess:
        return self.run(["wine", *args], timeout=timeout, check=check)

    # -- creation

    @property
    def marker(self) -> Path:
        return self.path / ".vantrel-e2e"

    def recipe(self) -> list[str]:
        """What the marker of a ready prefix reads; a cached prefix also names the Wine it
        was made with, since the cache outlives the build tree."""
        recipe = [PREFIX_RECIPE, self.lang] + (["wow64"] if self.wow64 else [])
        return recipe + ([_file_key(wine_version())] if self.cached else [])

    def ready(self) -> bool:
        try:
            return self.marker.read_text().split() == self.recipe()
        except OSError:
            return False

    def link_drive_d(self):
        self.drive_d.mkdir(parents=True, exist_ok=True)
        link = self.path / "dosdevices" / "d:"
        link.parent.mkdir(parents=True, exist_ok=True)
        if link.is_symlink() and os.readlink(link) == str(self.drive_d):
            return
        if link.is_symlink() or link.exists():
            link.unlink()
        link.symlink_to(self.drive_d)

    def unlink_drive_d(self):
        link = self.path / "dosdevices" / "d:"
        if link.is_symlink() or link.exists():
            link.unlink()

    def create(self, keep_drive: bool = False):
        """Builds the prefix from nothing (6-8 s, a WoW64 one minutes under emulation)
        unless a ready one is here; a cached prefix is copied from the cache, made there
        once. The D: folder is emptied too, unless it holds a person's files (keep_drive)."""
        if self.ready():
            return
        self.stop_server()
        if self.cached and self.path.parent != self._cache_root():
            self._copy_from_cache(keep_drive)
            return
        if self.path.exists():
            shutil.rmtree(self.path)
        if self.drive_d.exists() and not keep_drive:
            shutil.rmtree(self.drive_d)
        self.path.parent.mkdir(parents=True, exist_ok=True)
        # Wine lays out a new prefix only when its folder does not exist yet. No Mono or
        # Gecko installer dialogs during creation.
        # A WoW64 prefix runs Wine's 32-bit set-up under emulation, for minutes, part of it
        # after wineboot has returned.
        slow = 30 if self.wow64 else 1
        self.run(["wineboot", "-i"], timeout=300 * slow, extra_env={"WINEDLLOVERRIDES": "mscoree,mshtml="})
        self.run(["wineserver", "-w"], timeout=60 * slow)
        # Wine draws caption buttons with Marlett glyphs; without the font in the prefix
        # they show as the letters "0 1 r".
        shutil.copyfile(MARLETT, self.path / "drive_c" / "windows" / "Fonts" / "marlett.ttf")
        # The D: link is in place before the next server of this prefix starts.
        self.link_drive_d()
        # Font links only after a process has run under the final LANG (wineboot above).
        lines = ["Windows Registry Editor Version 5.00", "",
                 r"[HKEY_CURRENT_USER\Software\Wine\X11 Driver]", '"Managed"="N"', "",
                 r"[HKEY_CLASSES_ROOT\.exe]", '@="exefile"', "",
                 r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]"]
        multi = (FONT_LINK_TARGET + "\0\0").encode("utf-16-le")
        hexed = ",".join(f"{b:02x}" for b in multi)
        for name in FONT_LINK_VALUES:
            lines.append(f'"{name}"=hex(7):{hexed}')
        reg = self.path / "vantrel-e2e.reg"
        reg.write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-16"))
        self.wine("regedit", "/S", str(reg), timeout=120 * slow)
        self.run(["wineserver", "-w"], timeout=60 * slow)
        checks = [
            (r"HKCU\Software\Wine\X11 Driver", "Managed", "N"),
            (r"HKCR\.exe", None, "exefile"),
            (r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink", "Tahoma",
             "wqy-microhei.ttc"),
        ]
        for key, value, expect in checks:
            got = self.reg_query(key, value)
            if got is None or expect not in got:
                raise BedError(f"prefix set-up: {key} {value or '(default)'} reads {got!r}")
        self.run(["wineserver", "-w"], timeout=60 * slow)
        self.marker.write_text(" ".join(self.recipe()) + "\n")

    # -- the cache

    @staticmethod
    def _cache_root() -> Path:
        return cache_dir() / "prefixes"

    def _copy_from_cache(self, keep_drive: bool):
        """Makes the cached prefix once (under a lock: another lane or clone may be making
        it), then copies it here. Wine's program files are the bulk of it and are never
        written, so they are hard links; what Wine or a test writes is copied."""
        key = "-".join(self.recipe())
        cache = Prefix(self.lang, self._cache_root() / key, self._cache_root() / f"{key}-drive-d",
                       display=self.display, wow64=self.wow64, cached=True)
        cache.path.parent.mkdir(parents=True, exist_ok=True)
        with open(cache.path.parent / f"{key}.lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not cache.ready():
                cache.create()
        if self.path.exists():
            shutil.rmtree(self.path)
        if self.drive_d.exists() and not keep_drive:
            shutil.rmtree(self.drive_d)

        def copy(src, dst):
            if Path(src).suffix.lower() in _IMMUTABLE_SUFFIXES:
                try:
                    os.link(src, dst)
                    return dst
                except OSError:
                    pass
            return shutil.copy2(src, dst)

        shutil.copytree(cache.path, self.path, symlinks=True, copy_function=copy)
        self.marker.unlink()
        self.link_drive_d()
        self.marker.write_text(" ".join(self.recipe()) + "\n")

    def reg_query(self, key: str, value: str | None) -> str | None:
        """The data of one registry value as `reg query` prints it, None when missing."""
        args = ["reg", "query", key] + (["/v", value] if value else ["/ve"])
        r = self.wine(*args, check=False)
        if r.returncode != 0:
            return None
        for line in r.stdout.decode("utf-8", errors="replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                return parts[2] if len(parts) > 2 else ""
        return None

    # -- server

    def start_server(self):
        """The kept-alive server: a program then starts in 0.16 s instead of 1.5 s.
        Its standard streams go to /dev/null: an inherited pipe would never close."""
        self.link_drive_d()
        subprocess.run(wine_argv(["wineserver", "-p"]), env=self.env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30,
                       start_new_session=True)

    def server_running(self) -> bool:
        """Whether a server of this prefix accepts connections on its socket."""
        try:
            st = self.path.stat()
        except OSError:
            return False
        server_dir = f"server-{st.st_dev:x}-{st.st_ino:x}"
        # Debian's Wine keeps its servers under a temporary folder whose name it writes into
        # the prefix's file "wineserver"; upstream Wine under /tmp/.wine-<uid>.
        places = [Path(f"/tmp/.wine-{os.getuid()}") / server_dir / "socket"]
        try:
            tmp_name = (self.path / "wineserver").read_text().strip()
            if tmp_name and "/" not in tmp_name:
                places.insert(0, Path(os.environ.get("TMPDIR") or "/tmp") / tmp_name / server_dir / "socket")
        except OSError:
            pass
        sock_path = next((p for p in places if p.exists()), None)
        if sock_path is None:
            return False
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.connect(str(sock_path))
            return True
        except OSError:
            return False
        finally:
            s.close()

    def stop_server(self):
        if self.path.exists():
            subprocess.run(wine_argv(["wineserver", "-k"]), env=self.env(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    # -- places in the prefix

    @property
    def user_dir(self) -> Path:
        users = self.path / "drive_c" / "users"
        names = [p for p in users.iterdir() if p.is_dir() and p.name != "Public" and not p.is_symlink()]
        if not names:
            raise BedError(f"no user folder under {users}")
        return names[0]

    @property
    def local_app_data(self) -> Path:
        return self.user_dir / "AppData" / "Local"

    def config_dir(self, fallback: bool = False) -> Path:
        root = self.local_app_data if fallback else self.drive_d
        return root.joinpath(*CONFIG_RELATIVE)

    def extra_drive_links(self) -> list[str]:
        """Drive links among E:, F:, G: that would change where the program stores its files."""
        dos = self.path / "dosdevices"
        return [d for d in ("e:", "f:", "g:") if (dos / d).is_symlink() or (dos / d).exists()]


# --------------------------------------------------------------------------- programs

class Program:
    """A Windows program started under Wine; the Unix process is the Windows process."""

    def __init__(self, bed: "Bed", exe: Path, args: list[str], popen: subprocess.Popen, log: Path):
        self.bed, self.exe, self.args, self.popen, self.log = bed, exe, args, popen, log
        self.started = time.monotonic()

    @property
    def running(self) -> bool:
        return self.popen.poll() is None

    @property
    def returncode(self) -> int | None:
        return self.popen.poll()

    def wait_exit(self, timeout: float) -> int:
        timeout *= time_scale
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise BedError(f"{self.exe.name} {' '.join(self.args)} still runs after {timeout:.1f} s")

    def kill(self):
        if self.popen.poll() is None:
            self.popen.kill()
            try:
                self.popen.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


# --------------------------------------------------------------------------- the bed

class ProbeServer:
    """One `vprobe serve` process for a bed: a question costs a line on a pipe instead of
    a Wine process start. Started only while the prefix's kept-alive server runs, so no
    wineserver inherits the pipe; dies with that server and is started again."""

    SEP, END = "\x1f", "\x1e"

    def __init__(self, prefix: "Prefix", exe: Path):
        self.proc = subprocess.Popen(wine_argv(["wine", str(exe), "serve"]), env=prefix.env(),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        self.buffer = b""

    def alive(self) -> bool:
        return self.proc.poll() is None

    def ask(self, args: list[str], timeout: float) -> tuple[int, list[str]] | None:
        """The exit code and output lines of one request; None when the server has gone
        (the caller asks a one-shot probe instead). A request that outlives its time-out
        ends the server and raises, as a one-shot probe's time-out does."""
        try:
            self.proc.stdin.write((self.SEP.join(args) + "\n").encode("utf-8"))
            self.proc.stdin.flush()
        except OSError:
            self.stop()
            return None
        lines: list[str] = []
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while True:
            while b"\n" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\n", 1)
                line = raw.decode("utf-8", errors="strict").rstrip("\r")
                if line.startswith(self.END):
                    return int(line[1:]), lines
                lines.append(line)
            left = deadline - time.monotonic()
            if left <= 0:
                self.stop()
                raise BedError(f"vprobe {' '.join(args)} did not answer within {timeout:.0f} s")
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            chunk = os.read(fd, 65536)
            if not chunk:
                self.stop()
                return None
            self.buffer += chunk

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.close()
                self.proc.wait(timeout=2)
            except (OSError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except OSError:
                pass


class Bed:
    """The test bed of one locale: prefix, server, display, programs and probe."""

    def __init__(self, lang: str | None = None, prefix: Prefix | None = None, screen: str | None = None):
        self.lang = prefix.lang if prefix else (lang or default_lang())
        # A screen size of its own ("1280x1024"): the bed then runs on a display of that
        # size instead of its lane's.
        self.screen = screen
        # The lane's name in the suite's state and in the folders of copies. A bed of a
        # prefix of the test's own (the installer's, a second computer's) shares the
        # lane's display.
        self.lane = X86_LANE if prefix and prefix.wow64 else lane_of(self.lang)
        self.prefix = prefix or Prefix.for_lane(self.lane, self.lang)
        self.display: Display | None = None
        self.owns_server = False
        self.programs: list[Program] = []
        self._tools: Path | None = None
        self._probe_server: ProbeServer | None = None
        self.artifacts = work_dir() / "artifacts"

    # -- life cycle

    def open(self) -> "Bed":
        hold_lane(self.lane)
        lane = _State().load().get("lanes", {}).get(self.lane, {})
        if self.screen:
            self.display = Display.start(self.screen)
        elif os.environ.get("VANTREL_E2E_DISPLAY"):
            self.display = Display(os.environ["VANTREL_E2E_DISPLAY"], None, owned=False)
        elif lane.get("display") and _alive(lane.get("xvfb_pid")):
            # The suite's lane: its own display, so lanes run side by side
            # without sharing a pointer or a keyboard focus.
            self.display = Display(lane["display"], lane["xvfb_pid"], owned=False)
        else:
            self.display = Display.start()
        self.prefix.display = self.display.name
        self.prefix.create()
        # A fresh server for every bed, ended with it: nothing an earlier test left running
        # (a program, a box, an explorer window) meets this one. Starting it before any
        # program also keeps it from inheriting a pipe of ours.
        if self.prefix.server_running():
            self.prefix.stop_server()
            # A new server would find the old one's lock and leave, and the old one end.
            wait_until(lambda: not self.prefix.server_running(), 15, interval=0.05,
                       what="the prefix's previous server to end")
        self.prefix.start_server()
        wait_until(self.prefix.server_running, 15, interval=0.05, what="the prefix's server to start")
        self.owns_server = True
        self.restore_drive_d()
        return self

    def close(self):
        self.stop_programs()
        self.stop_probe_server()
        if self.owns_server:
            self.prefix.stop_server()
            self.owns_server = False
        if self.display:
            self.display.stop()

    def __enter__(self):
        return self.open()

    def __exit__(self, *exc):
        self.close()

    # -- tools and programs

    @property
    def tools(self) -> Path:
        if self._tools is None:
            self._tools = tools_dir()
        return self._tools

    def start(self, exe: Path | str, *args: str, name: str | None = None,
              loader: str | None = None) -> Program:
        """Starts a Windows program; ``name`` copies it first under that file name.
        ``loader`` is Wine's loader to start it with (the 64-bit one by default)."""
        exe = Path(exe)
        if not exe.is_file():
            raise BedError(f"{exe} does not exist: build the win64 preset first")
        if name:
            # One folder of copies per lane: another lane may be running a copy of the
            # same name, and rewriting a file Wine has mapped would pull it from under it.
            copies = work_dir() / f"lane-{self.lane}" / "copies"
            copies.mkdir(parents=True, exist_ok=True)
            target = copies / name
            shutil.copyfile(exe, target)
            exe = target
        self.prefix.log_dir.mkdir(parents=True, exist_ok=True)
        log = self.prefix.log_dir / f"{exe.stem}-{len(self.programs)}-{os.getpid()}.log"
        with open(log, "wb") as out:
            argv = [loader, str(exe), *args] if loader else wine_argv(["wine", str(exe), *args])
            popen = subprocess.Popen(argv, env=self.prefix.env(),
                                     stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                     cwd=str(exe.parent))
        program = Program(self, exe, list(args), popen, log)
        self.programs.append(program)
        return program

    def start_program(self, *args: str) -> Program:
        """The program under test: in the WoW64 lane its 32-bit build, started by the
        32-bit loader itself (so the Unix process is the program's, not start.exe's)."""
        if self.prefix.wow64:
            return self.start(x86_program_path(), *args, loader=WINE32)
        return self.start(program_path(), *args)

    def start_program_limited(self, *args: str) -> Program:
        """The program under test as a standard start under UAC runs it: not elevated (Wine
        runs every program elevated), through ``vlimited``, which ends it when it is ended."""
        exe = x86_program_path() if self.prefix.wow64 else program_path()
        return self.start(self.tools / "vlimited.exe", self.wine_path(exe), *args)

    def start_popup(self, *args: str) -> Program:
        return self.start(self.tools / "vpopup.exe", *args)

    def start_waiter(self, name: str) -> Program:
        return self.start(self.tools / "vwait.exe", name=name)

    def stop_programs(self):
        for p in reversed(self.programs):
            p.kill()
        self.programs.clear()

    # -- the probe

    def probe(self, *args: str, check: bool = True, timeout: float = 30):
        args = [str(a) for a in args]
        answer = self._ask_probe_server(args, timeout)
        if answer is not None:
            code, out, err = answer[0], answer[1], ""
        else:
            r = self.prefix.run(["wine", str(self.tools / "vprobe.exe"), *args], timeout=timeout, check=False)
            code = r.returncode
            out = r.stdout.decode("utf-8", errors="strict").strip().splitlines()
            err = r.stderr.decode(errors="replace")[-500:]
        payload = out[-1] if out else ""
        try:
            data = json.loads(payload)
        except ValueError:
            raise BedError(f"vprobe {' '.join(args)}: unreadable output {payload!r} (exit {code}) {err}")
        if check and code != 0:
            raise BedError(f"vprobe {' '.join(args)}: {data}")
        return data

    def _ask_probe_server(self, args: list[str], timeout: float) -> tuple[int, list[str]] | None:
        if any(ProbeServer.SEP in a or "\n" in a for a in args):
            return None
        if self._probe_server is None or not self._probe_server.alive():
            self.stop_probe_server()
            if not self.prefix.server_running():
                return None
            self._probe_server = ProbeServer(self.prefix, self.tools / "vprobe.exe")
        return self._probe_server.ask(args, timeout)

    def stop_probe_server(self):
        if self._probe_server is not None:
            self._probe_server.stop()
            self._probe_server = None

    def windows(self, cls: str | None = None, title: str | None = None, pid: int | None = None,
                visible: bool = False) -> list[dict]:
        args = ["windows"]
        if cls is not None:
            args += ["--class", cls]
        if title is not None:
            args += ["--title", title]
        if pid is not None:
            args += ["--pid", str(pid)]
        if visible:
            args.append("--visible")
        return self.probe(*args)

    def wait_window(self, cls: str | None = None, title: str | None = None, timeout: float = 20,
                    visible: bool | None = None, program: Program | None = None) -> dict:
        """Polls for a top-level window; with ``program``, fails at once when it has ended."""
        def found():
            if program is not None and not program.running:
                log = program.log.read_text(errors="replace")[-1000:] if program.log.exists() else ""
                raise BedError(f"{program.exe.name} ended with code {program.returncode} before "
                               f"its window appeared; its output: {log!r}")
            for w in self.windows(cls=cls, title=title):
                if visible is None or w["visible"] == visible:
                    return w
            return None
        return self._wait(found, timeout, f"a window class={cls!r} title={title!r} visible={visible}")

    def wait_main_window(self, timeout: float = 30, visible: bool | None = True,
                         program: Program | None = None) -> dict:
        return self.wait_window(MAIN_CLASS, MAIN_TITLE, timeout=timeout, visible=visible, program=program)

    def tray_icons(self) -> list[dict]:
        """Notification-area icons: without a virtual desktop Wine puts each one in a
        window of class __winex11_tray_icon inside the top-level "Wine System Tray"."""
        icons = []
        for tray in self.windows(title="Wine System Tray"):
            icons += [c for c in self.children(tray["hwnd"]) if c["class"] == "__winex11_tray_icon"]
        return icons

    def main_windows(self) -> list[dict]:
        return self.windows(cls=MAIN_CLASS)

    def info(self, hwnd: str) -> dict:
        return self.probe("info", hwnd)

    def children(self, hwnd: str) -> list[dict]:
        return self.probe("children", hwnd)

    def control(self, hwnd: str, control_id: int) -> dict:
        return self.probe("control", hwnd, str(control_id))

    @staticmethod
    def _target(hwnd: str, control_id: int | None) -> str:
        return hwnd if control_id is None else f"{hwnd}#{control_id}"

    def text(self, hwnd: str, control_id: int | None = None) -> str:
        return self.probe("text", self._target(hwnd, control_id))["text"]

    def checked(self, hwnd: str, control_id: int | None = None) -> int:
        return self.probe("checked", self._target(hwnd, control_id))["checked"]

    def status_panes(self, hwnd: str, control_id: int | None = ID_STATUS_BAR) -> list[str]:
        return self.probe("statusbar", self._target(hwnd, control_id))["parts"]

    def list_view(self, hwnd: str, control_id: int | None = None, max_rows: int | None = None) -> dict:
        """{"columns": [{"title", "width"}], "count", "selected", "ownerdata", "rows": [[cell...]]};
        with max_rows, only that many rows are read (the count is always the whole list's)."""
        extra = [] if max_rows is None else [str(max_rows)]
        return self.probe("listview", self._target(hwnd, control_id), *extra)

    def tabs(self, hwnd: str, control_id: int | None = ID_TAB) -> dict:
        return self.probe("tabs", self._target(hwnd, control_id))

    def sync(self, hwnd: str, timeout: float = 30):
        """Returns once the window's thread handles messages: start-up, which runs inside
        the main window's creation, has then finished (or a modal box pumps messages)."""
        self._wait(lambda: self.probe("send", hwnd, "0")["result"] != -1, timeout,
                   f"window {hwnd} to handle messages")

    def wait_drawn(self, hwnd: str, timeout: float = 30):
        """Returns once the window has drawn itself: it handles messages, its tab control
        has its tabs, and its picture on the screen stays the same over half a second. On a
        new prefix the first picture came before the tabs were painted."""
        self.sync(hwnd, timeout)
        self._wait(lambda: len(self.tabs(hwnd).get("tabs", [])) > 0, timeout, f"window {hwnd}'s tabs")
        last = None

        def still():
            nonlocal last
            now = self.pixels(self.info(hwnd)["rect"])
            same = now == last
            last = now
            if not same:
                time.sleep(0.5)
            return same
        self._wait(still, timeout, f"window {hwnd} to finish drawing")

    def post(self, hwnd: str, msg: int, wparam: int = 0, lparam: int = 0):
        return self.probe("post", hwnd, str(msg), str(wparam), str(lparam))

    # -- message boxes

    def message_boxes(self, caption: str | None = BOX_CAPTION) -> list[dict]:
        args = ["msgbox"] + (["--caption", caption] if caption is not None else [])
        return self.probe(*args)

    def wait_message_box(self, caption: str | None = BOX_CAPTION, timeout: float = 20,
                         text: str | None = None) -> dict:
        def found():
            for box in self.message_boxes(caption):
                # A box is listed before its controls exist; it is complete once shown.
                if not box["visible"] or not box["buttons"]:
                    continue
                if text is None or box["text"] == text:
                    return box
            return None
        return self._wait(found, timeout, f"a message box caption={caption!r} text={text!r}")

    def answer(self, box: dict | str, button: str = "IDOK", wait_gone: bool = True, timeout: float = 10):
        hwnd = box["hwnd"] if isinstance(box, dict) else box
        self.probe("answer", hwnd, button)
        if wait_gone:
            self._wait(lambda: not self.probe("info", hwnd, check=False).get("visible", False)
                       or "error" in self.probe("info", hwnd, check=False),
                       timeout, f"message box {hwnd} to close")

    # -- input, like a person

    def xdotool(self, *args: str):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.prefix.env(),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        if r.returncode != 0:
            raise BedError(f"xdotool {' '.join(map(str, args))}: {r.stderr.decode(errors='replace')}")

    def pointer(self) -> tuple[int, int]:
        r = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.prefix.env(),
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
        where = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
        try:
            return int(where["X"]), int(where["Y"])
        except (KeyError, ValueError):
            raise BedError(f"xdotool getmouselocation: {r.stdout!r} {r.stderr!r}")

    def move_args(self, x: int, y: int, start: tuple[int, int] | None = None) -> list:
        """The xdotool words that bring the pointer to (x, y) from ``start`` (where it is,
        unless given). A synchronous move waits for the pointer to leave where it is, so
        one to where it already is would stall for 15 s; a hand is never that still
        either: the pointer steps aside and back."""
        if (start or self.pointer()) != (x, y):
            return ["mousemove", "--sync", x, y]
        return ["mousemove", "--sync", x - 1 if x > 0 else x + 1, y, "mousemove", "--sync", x, y]

    def move(self, x: int, y: int):
        self.xdotool(*self.move_args(x, y))

    def click(self, x: int, y: int, button: int = 1, repeat: int = 1):
        self.xdotool(*self.move_args(x, y), "click", "--repeat", repeat, button)

    def right_click(self, x: int, y: int):
        self.click(x, y, button=3)

    def context_menu(self, x: int, y: int, timeout: float = 10, tries: int = 3) -> dict:
        """Right-clicks and gives the menu that opens. A click that lands while Wine is
        still activating a window just shown, or on a tray icon it has just added, is
        lost: a person would click again, and so does this, after 3 s, but only while no
        menu window exists at all: a slow menu already on its way would be closed by the
        next click."""
        for attempt in range(tries):
            self._right_click_settled(x, y)
            last = attempt == tries - 1
            try:
                return self.wait_window(cls=MENU_CLASS, visible=True, timeout=timeout if last else 3)
            except BedError as e:
                if last:
                    raise BedError(f"{e}; {self._input_state()}") from None
                if self.windows(cls=MENU_CLASS):  # on its way: wait for it
                    return self.wait_window(cls=MENU_CLASS, visible=True, timeout=timeout)
        raise BedError("unreachable")

    def _right_click_settled(self, x: int, y: int):
        """A right-click whose button is held until Wine has given the foreground to the
        window under the pointer and the window that had it has handled its loss. Wine
        ends the menu of a foreground window that loses the X focus; released at once, a
        click on an inactive window (the tray, or the program's window after a pop-up took
        the focus) lets the program take the foreground back for its menu before that
        window's thread has read its old focus loss, which then cancels the menu at once."""
        before = self.probe("foreground")
        self.xdotool(*self.move_args(x, y), "mousedown", 3)
        try:
            def under_pointer():
                left, top, right, bottom = self.probe("foreground")["rect"]
                return left <= x < right and top <= y < bottom
            wait_until(under_pointer, 3, interval=0.05, what="the clicked window in front")
            if before["hwnd"] != "0x0":
                self.probe("send", before["hwnd"], "0", check=False)
        except BedError:
            pass  # a window that does not take the foreground: the click goes on as it is
        finally:
            self.xdotool("mouseup", 3)

    def choose_from_menu(self, x: int, y: int, index: int) -> dict:
        """Right-clicks at (x, y) and picks the text item ``index`` of the menu that opens
        with the keys (the arrow keys skip separators). Under Wine without a window
        manager the X keyboard focus can stay on a window shown just before, a pop-up
        under test, while the menu's program holds the foreground: the keys then never
        reach the menu. Once the menu has stayed open after them, the same keys go to the
        menu's own queue, from the first item."""
        menu = self.context_menu(x, y)
        self.key(*["Down"] * (index + 1), "Return")
        if self._menu_closes(5):
            return menu
        for key in [VK_HOME] + [VK_DOWN] * index + [VK_RETURN]:
            self.post(menu["hwnd"], WM_KEYDOWN, key)
        if self._menu_closes(10):
            return menu
        raise BedError(f"the menu stayed open after its keys; {self._input_state()}")

    def open_tab(self, hwnd: str, index: int, timeout: float = 5):
        """Clicks tab ``index`` of the main window's tab control and waits until it is the
        current one."""
        left, top, right, bottom = self.tabs(hwnd)["tabs"][index]["rect"]  # screen coordinates
        self.click((left + right) // 2, (top + bottom) // 2)
        wait_until(lambda: self.tabs(hwnd)["current"] == index, timeout, what=f"tab {index}")

    def first_row_point(self, hwnd: str, control_id: int) -> tuple[int, int]:
        """The middle of a list's first row's second column: just below the list's header."""
        view = self.control(hwnd, control_id)
        left, top, _, _ = view["rect"]
        header = [c for c in self.children(view["hwnd"]) if c["class"].lower() == "sysheader32"]
        header_bottom = header[0]["rect"][3] if header else top + 24
        return left + 120, header_bottom + 8

    def select_first_row(self, hwnd: str, control_id: int) -> tuple[int, int]:
        """Clicks a list's first row and waits until it is selected; gives the point clicked."""
        x, y = self.first_row_point(hwnd, control_id)
        self.click(x, y)
        wait_until(lambda: self.list_view(hwnd, control_id)["selected"] == 0, 5, what="the first row selected")
        return x, y

    def choose_list_item(self, hwnd: str, control_id: int, index: int, select_first_row: bool = False) -> dict:
        """Right-clicks a list on its first row (selected first when asked) and picks the
        text item ``index`` of its menu with the keys."""
        x, y = self.select_first_row(hwnd, control_id) if select_first_row else self.first_row_point(hwnd, control_id)
        # Arrive at the row with a real move: a press where the pointer already rests, right
        # after the last menu closed, can reach the list view late under Wine.
        self.move(x + 12, y + 2)
        return self.choose_from_menu(x, y, index)

    def _menu_closes(self, timeout: float) -> bool:
        try:
            wait_until(lambda: not self.windows(cls=MENU_CLASS, visible=True), timeout, what="the menu to close")
            return True
        except BedError:
            return False

    def click_until(self, hwnd: str, condition, what: str, tries: int = 3):
        """Clicks a window's centre until ``condition`` holds: for a click whose effect a
        second click does not change, and which Wine drops now and then while it
        activates the window."""
        for attempt in range(tries):
            self.click_in(hwnd)
            try:
                return wait_until(condition, 3 if attempt < tries - 1 else 5, what=what)
            except BedError:
                if attempt == tries - 1:
                    raise BedError(f"no {what} after {tries} clicks; {self._input_state()}") from None

    def _input_state(self) -> str:
        """Where a lost click went, for the failure message: the pointer, the foreground
        window, the visible top-level windows and whether their threads answer."""
        try:
            parts = [f"pointer at {self.pointer()}"]
            for w in self.windows(visible=True):
                info = self.info(w["hwnd"])
                answers = self.probe("send", w["hwnd"], "0", check=False).get("result") != -1
                parts.append(f"{info['class']!r} {info['title']!r} pid {info['pid']} {info['rect']}"
                             f"{' foreground' if info['foreground'] else ''}{'' if answers else ' NOT ANSWERING'}")
            return "; ".join(parts)
        except (BedError, KeyError, OSError) as e:
            return f"(state unknown: {e})"

    def double_click(self, x: int, y: int):
        self.click(x, y, repeat=2)

    def drag(self, start: tuple[int, int], end: tuple[int, int], steps: int = 10, pause: float = 0.0,
             hold: float = 0.0, window: str | None = None):
        """Press, move in steps, release: the pressed control keeps the capture. ``pause``
        waits after each step and ``hold`` at the end before the release, as a person's
        slower hand would (the editors poll every 100 ms while the button is down). With
        ``window``, returns once that window's thread has let the mouse go: the drop has been
        seen, so the next move of the mouse is no longer part of the drag."""
        self.xdotool(*self.move_args(*start), "mousedown", 1)
        at = start
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            if (x, y) != at:
                self.xdotool(*self.move_args(x, y, start=at))
                at = (x, y)
            if pause:
                time.sleep(pause)
        if hold:
            time.sleep(hold)
        self.xdotool("mouseup", 1)
        if window is not None:
            self._wait(lambda: not self.info(window).get("capturing", False), 10, f"{window} to see the drop")

    def click_in(self, hwnd: str, dx: int | None = None, dy: int | None = None, button: int = 1):
        """Clicks a window at an offset from its top-left corner (its centre by default)."""
        left, top, right, bottom = self.info(hwnd)["rect"]
        x = left + (dx if dx is not None else (right - left) // 2)
        y = top + (dy if dy is not None else (bottom - top) // 2)
        self.click(x, y, button=button)

    def key(self, *keys: str):
        self.xdotool("key", *keys)

    def hover_tip(self, point: tuple[int, int]) -> str:
        """Rests the mouse on a point and returns the text of the tooltip that shows."""
        self.xdotool("mousemove", "--sync", 1279, 799)
        wait_until(lambda: not self.windows(cls="tooltips_class32", visible=True), 10, what="no tooltip shown")
        self.xdotool("mousemove", "--sync", point[0] - 3, point[1])
        self.xdotool("mousemove", "--sync", *point)
        tips = wait_until(lambda: self.windows(cls="tooltips_class32", visible=True), 10, what="a tooltip")
        return self.text(tips[0]["hwnd"])

    # -- screenshots

    def screenshot(self, path: Path | str, rect: list[int] | None = None) -> Path:
        """The whole screen, or the part [left, top, right, bottom] of it."""
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        args = ["import", "-window", "root"]
        if rect:
            left, top, right, bottom = rect
            left, top = max(left, 0), max(top, 0)
            args += ["-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage"]
        args.append(str(path))
        r = subprocess.run(args, env=self.prefix.env(), stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=60)
        if r.returncode != 0:
            raise BedError(f"import: {r.stderr.decode(errors='replace')}")
        return path

    def pixels(self, rect: list[int]) -> tuple[int, int, bytes]:
        """Width, height and the RGB bytes of the part [left, top, right, bottom] of the screen."""
        shot = Path(tempfile.mkstemp(prefix="vantrel-pixels-", suffix=".png")[1])
        try:
            self.screenshot(shot, rect)
            r = subprocess.run(["convert", str(shot), "-depth", "8", "rgb:-"], capture_output=True, timeout=60)
            if r.returncode != 0:
                raise BedError(f"convert: {r.stderr.decode(errors='replace')}")
        finally:
            shot.unlink(missing_ok=True)
        left, top, right, bottom = rect
        return right - max(left, 0), bottom - max(top, 0), r.stdout

    def tray_items_enabled(self, menu: dict) -> list[bool]:
        """Which text items of the open tray menu are enabled, as a person sees it: an
        enabled item's text is drawn in the menu's text colour (black), a greyed one's
        only in grey (and its white relief), never black."""
        left, top, right, bottom = menu["rect"]
        width, _, rgb = self.pixels([left, top, right, bottom])
        states = []
        for index in range(len(TRAY_MENU)):
            start, end = tray_item_band(menu["rect"], index)
            dark = 0
            for y in range(start - top, end - top):
                row = rgb[y * width * 3:(y + 1) * width * 3]
                dark += sum(1 for x in range(MENU_BORDER + 2, width - MENU_BORDER - 2)
                            if max(row[3 * x], row[3 * x + 1], row[3 * x + 2]) < 60)
            states.append(dark > 0)
        return states

    def _wait(self, condition, timeout: float, what: str):
        try:
            return wait_until(condition, timeout, interval=0.1, what=what)
        except BedError as e:
            shot = self.artifacts / f"timeout-{int(time.time() * 1000)}.png"
            try:
                self.screenshot(shot)
                note = f" (screen saved to {shot})"
            except (BedError, OSError, subprocess.SubprocessError):
                note = ""
            raise BedError(f"{e}{note}") from None

    # -- the program's files

    def config_dir(self, fallback: bool = False) -> Path:
        return self.prefix.config_dir(fallback)

    def database_path(self, fallback: bool = False) -> Path:
        return self.config_dir(fallback) / DATABASE_NAME

    def settings_path(self, fallback: bool = False) -> Path:
        return self.config_dir(fallback) / SETTINGS_NAME

    def reset_files(self):
        """Empties D: and removes the fallback folder, so every test starts as a first start."""
        self.restore_drive_d()
        for child in self.prefix.drive_d.iterdir():
            if child.is_dir() and not child.is_symlink():
                shutil.rmtree(child)
            else:
                child.unlink()
        fallback = self.prefix.local_app_data / CONFIG_RELATIVE[0]
        if fallback.exists():
            shutil.rmtree(fallback)

    def remove_drive_d(self):
        self.prefix.unlink_drive_d()

    def restore_drive_d(self):
        self.prefix.link_drive_d()

    def wine_path(self, path: Path) -> str:
        """The Windows name of a file under D: or elsewhere (through Z:)."""
        path = Path(path).resolve()
        try:
            rel = path.relative_to(self.prefix.drive_d.resolve())
            return "D:\\" + "\\".join(rel.parts)
        except ValueError:
            return "Z:" + str(path).replace("/", "\\")


def quote(value: str) -> str:
    """A text as an SQL literal: between single quotes, each of its own doubled."""
    return "'" + value.replace("'", "''") + "'"


def sql(database: Path | str, statement: str, readonly: bool = False) -> list[dict]:
    """Runs SQL with the sqlite3 command-line shell and gives the result rows."""
    # Waits for the program's own write to end, as the program waits for others (2 s).
    args = (["sqlite3", "-bail", "-json", "-cmd", ".timeout 5000"] + (["-readonly"] if readonly else [])
            + [str(database), statement])
    r = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    if r.returncode != 0:
        raise BedError(f"sqlite3 {database}: {statement}: {r.stderr.decode(errors='replace').strip()}")
    out = r.stdout.decode("utf-8").strip()
    return json.loads(out) if out else []


def make_temp_dir(prefix: str = "vantrel-e2e-") -> Path:
    return Path(tempfile.mkdtemp(prefix=prefix, dir=work_dir()))
