#!/usr/bin/env python3
"""The release packages (bash scripts/package.sh makes them in dist/ first).

Under Wine, in a fresh copy of the cached prefix (no program has run in it): the x64
installer runs silently, puts the program, its pages and its shortcuts in place; the
installed program starts and makes its database; a second install over the running
program closes it and keeps the rules; the uninstaller removes the program, its
shortcuts, its Apps & features entry and the autostart values, and leaves the rules
folder as it was. A lone copy of the .exe opens the tutorial pages built into it, or
names the page when no program can show it.

Without Wine: the x86 installer and both zips hold what they should, each .exe of the
right machine type (32-bit programs cannot run on this machine)."""

from __future__ import annotations

import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import (ID_BUTTON1, ID_BUTTON2, ID_POPUP_LIST, MAIN_TITLE, Bed, Prefix,  # noqa: E402
                     default_lang, program_path, sql, wait_until)
from harness.bed import REPO, lane_of, work_dir  # noqa: E402

RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
RUN_KEY_USER = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
# Shortcuts made by the installer must not reach this machine's own menus.
NO_MENU_BUILDER = {"WINEDLLOVERRIDES": "winemenubuilder.exe=d"}
MACHINE_I386, MACHINE_AMD64 = 0x14C, 0x8664


def project_version() -> str:
    text = (REPO / "CMakeLists.txt").read_text()
    return re.search(r"project\(Vantrel VERSION ([0-9.]+)", text).group(1)


def dist_file(kind: str) -> Path:
    dist = Path(os.environ.get("VANTREL_DIST", REPO / "dist"))
    path = dist / f"Vantrel-{project_version()}-{kind}"
    if not path.is_file():
        raise AssertionError(f"{path} is missing: run bash scripts/package.sh first")
    return path


def tutorial_files() -> dict[str, bytes]:
    """The tutorials folder of the repository: relative path with "/" -> bytes."""
    root = REPO / "tutorials"
    files = {p.relative_to(root).as_posix(): p.read_bytes() for p in root.rglob("*") if p.is_file()}
    if not files:
        raise AssertionError(f"no tutorial pages under {root}")
    return files


def digest(data: bytes) -> str:
    """Files are compared by digest: a failed comparison of whole pictures prints for ever."""
    return hashlib.sha256(data).hexdigest()


def pe_machine(data: bytes) -> int:
    if data[:2] != b"MZ":
        raise AssertionError("not a Windows program")
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        raise AssertionError("no PE header")
    return struct.unpack_from("<H", data, offset + 4)[0]


class PackageContentTest(unittest.TestCase):
    """What each package holds, read without running it."""

    def check_program(self, data: bytes, machine: int):
        self.assertEqual(pe_machine(data), machine)
        # The version resource and the manifest come from the project version, as the
        # package names do. (The title, made from the same number, is checked where the
        # program runs: the compiler may build its text in code rather than keep it whole.)
        product_version = "ProductVersion".encode("utf-16-le") + b"\0\0" + project_version().encode("utf-16-le")
        self.assertIn(product_version, data, "the version resource's product version")
        self.assertIn(f'version="{project_version()}.0"'.encode(), data, "the manifest's version")

    def check_zip(self, arch: str, machine: int):
        path = dist_file(f"{arch}.zip")
        with zipfile.ZipFile(path) as z:
            names = sorted(i.filename for i in z.infolist() if not i.is_dir())
            expected = sorted(["Vantrel/Vantrel.exe", "Vantrel/说明.txt"] +
                              [f"Vantrel/tutorials/{n}" for n in tutorial_files()])
            self.assertEqual(names, expected)
            for info in z.infolist():
                if any(ord(c) > 127 for c in info.filename):
                    self.assertTrue(info.flag_bits & 0x800, f"{info.filename}: name not marked as UTF-8")
            self.check_program(z.read("Vantrel/Vantrel.exe"), machine)
            for name, data in tutorial_files().items():
                self.assertEqual(digest(z.read(f"Vantrel/tutorials/{name}")), digest(data), name)
            readme = z.read("Vantrel/说明.txt")
        self.assertTrue(readme.startswith(b"\xef\xbb\xbf"), "说明.txt without its byte-order mark")
        text = readme[3:].decode("utf-8")
        self.assertIn("\r\n", text)
        self.assertNotIn("@VERSION@", text)
        for needed in (project_version(), r"D:\软件配置\Vantrel", "删除"):
            self.assertIn(needed, text)

    def check_installer(self, arch: str, machine: int):
        path = dist_file(f"setup-{arch}.exe")
        self.assertTrue(shutil.which("7zz"), "7zz (Debian's 7zip) lists the installer: run scripts/setup.sh")
        listing = subprocess.run(["7zz", "l", "-slt", "-ba", str(path)], capture_output=True, text=True,
                                 timeout=120)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        names = sorted(line[len("Path = "):].replace("\\", "/") for line in listing.stdout.splitlines()
                       if line.startswith("Path = ") and not line.startswith("Path = $PLUGINSDIR"))
        expected = sorted(["Vantrel.exe", "说明.txt", "uninst.exe"] + [f"tutorials/{n}" for n in tutorial_files()])
        self.assertEqual(names, expected)
        with tempfile.TemporaryDirectory(dir=work_dir()) as out:
            r = subprocess.run(["7zz", "x", "-y", f"-o{out}", str(path), "Vantrel.exe", "tutorials/*"],
                               capture_output=True, text=True, timeout=120)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.check_program((Path(out) / "Vantrel.exe").read_bytes(), machine)
            for name, data in tutorial_files().items():
                self.assertEqual(digest((Path(out) / "tutorials" / name).read_bytes()), digest(data), name)

    def test_the_32_bit_packages_hold_the_32_bit_program_and_its_pages(self):
        self.check_zip("win32", MACHINE_I386)
        self.check_installer("x86", MACHINE_I386)

    def test_the_64_bit_packages_hold_the_64_bit_program_and_its_pages(self):
        self.check_zip("win64", MACHINE_AMD64)
        self.check_installer("x64", MACHINE_AMD64)


class InstallTest(unittest.TestCase):
    """The x64 installer and the lone .exe in a prefix of their own, copied afresh."""

    bed: Bed

    @classmethod
    def setUpClass(cls):
        lang = os.environ.get("VANTREL_E2E_LANG") or default_lang()
        lane = lane_of(lang)
        prefix = Prefix(lang, work_dir() / f"prefix-install-{lane}", work_dir() / f"drive-d-install-{lane}",
                        cached=True)
        prefix.stop_server()
        for folder in (prefix.path, prefix.drive_d):
            if folder.exists():
                shutil.rmtree(folder)
        cls.bed = Bed(prefix=prefix)
        try:
            cls.bed.open()
        except Exception:
            cls.bed.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.bed.close()

    def setUp(self):
        self.addCleanup(self.bed.stop_programs)

    # -- places

    @property
    def drive_c(self) -> Path:
        return self.bed.prefix.path / "drive_c"

    @property
    def install_dir(self) -> Path:
        return self.drive_c / "Program Files" / "Vantrel"

    @property
    def start_menu_link(self) -> Path:
        return self.drive_c / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Vantrel.lnk"

    @property
    def desktop_link(self) -> Path:
        return self.drive_c / "users" / "Public" / "Desktop" / "Vantrel.lnk"

    @property
    def temp_dir(self) -> Path:
        """The user's temporary folder as Windows programs see it (%TEMP%)."""
        out = self.bed.prefix.wine("cmd", "/c", "echo %TEMP%").stdout.decode("utf-8", errors="replace")
        return self.unix_path(out.strip().splitlines()[-1].strip())

    def unix_path(self, windows_path: str) -> Path:
        self.assertRegex(windows_path, r"^[Cc]:\\")
        return self.drive_c.joinpath(*windows_path[3:].split("\\"))

    def run_installer(self, *args: str):
        r = self.bed.prefix.run(["wine", str(dist_file("setup-x64.exe")), *args], timeout=300,
                                extra_env=NO_MENU_BUILDER, check=False)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace")[-1000:])

    def start_installed(self):
        program = self.bed.start(self.install_dir / "Vantrel.exe")
        window = self.bed.wait_main_window(timeout=60, program=program)
        self.bed.sync(window["hwnd"])
        return program, window

    def reg(self, key: str, value: str, view: str | None = None) -> str | None:
        args = ["reg", "query", key, "/v", value] + ([f"/reg:{view}"] if view else [])
        r = self.bed.prefix.wine(*args, check=False)
        if r.returncode != 0:
            return None
        for line in r.stdout.decode("utf-8", errors="replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0] == value and parts[1].startswith("REG_"):
                return parts[2] if len(parts) > 2 else ""
        return None

    def set_html_opener(self, command: str):
        """What the shell's "open" runs for a page: Notepad (whose title names the file) or a
        program that does not exist, as on a system without a browser."""
        for key, value in ((r"HKCR\.html", "vantrel.testpage"),
                           (r"HKCR\vantrel.testpage\shell\open\command", command)):
            self.bed.prefix.wine("reg", "add", key, "/ve", "/d", value, "/f")

    def press_tutorial_button(self, window: dict, control: int):
        tabs = self.bed.tabs(window["hwnd"])
        if tabs["current"] != 5:
            left, top, right, bottom = tabs["tabs"][5]["rect"]
            self.bed.click((left + right) // 2, (top + bottom) // 2)
        wait_until(lambda: self.bed.tabs(window["hwnd"])["current"] == 5, 10, what="the tutorial tab")
        self.bed.click_in(self.bed.control(window["hwnd"], control)["hwnd"])

    def snapshot(self, folder: Path) -> dict[str, str]:
        """Relative path -> SHA-256 of the bytes (a failed comparison prints short)."""
        return {p.relative_to(folder).as_posix(): digest(p.read_bytes())
                for p in sorted(folder.rglob("*")) if p.is_file()}

    # -- tests

    def test_install_upgrade_and_uninstall_of_the_x64_installer(self):
        # A silent first install.
        self.run_installer("/S")
        for name in ["Vantrel.exe", "说明.txt", "uninst.exe"] + [f"tutorials/{n}" for n in tutorial_files()]:
            self.assertTrue((self.install_dir / name).is_file(), f"{name} not installed")
        for name, data in tutorial_files().items():
            self.assertEqual(digest((self.install_dir / "tutorials" / name).read_bytes()), digest(data), name)
        self.assertTrue(self.start_menu_link.is_file(), f"no Start-menu shortcut {self.start_menu_link}")
        self.assertIn(b"Vantrel.exe", self.start_menu_link.read_bytes(), "the shortcut names the program")
        self.assertTrue(self.desktop_link.is_file(), "no desktop shortcut")
        self.assertEqual(self.reg(UNINSTALL_KEY, "DisplayVersion"), project_version())
        self.assertEqual(self.reg(UNINSTALL_KEY, "UninstallString"),
                         '"C:\\Program Files\\Vantrel\\uninst.exe"')

        # The installed program starts and makes its database.
        program, window = self.start_installed()
        self.assertEqual(window["title"], MAIN_TITLE)
        database = self.bed.database_path()
        wait_until(database.is_file, 10, what="the database")
        sql(database, "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) "
                      "VALUES ('升级后仍在', 'KeepMe', '0 x 0', '关闭', '')")
        exe = r'"C:\Program Files\Vantrel\Vantrel.exe"-kqx'
        for key, view in ((RUN_KEY, "64"), (RUN_KEY, "32"), (RUN_KEY_USER, None)):
            self.bed.prefix.wine("reg", "add", key, "/v", "Vantrel", "/d", exe, "/f",
                                 *([f"/reg:{view}"] if view else []))
            self.assertEqual(self.reg(key, "Vantrel", view), exe)

        # Installing again over the running program closes it first, cleanly, and keeps the rules.
        self.run_installer("/S")
        self.assertEqual(program.wait_exit(30), 0, "the running program was not ended cleanly")
        program, window = self.start_installed()
        rows = wait_until(lambda: self.bed.list_view(window["hwnd"], ID_POPUP_LIST)["rows"], 10,
                          what="the popup list")
        self.assertEqual([r[1] for r in rows], ["升级后仍在"])
        (self.bed.config_dir() / "用户的文件.txt").write_text("kept")
        kept = self.snapshot(self.bed.config_dir())
        self.assertIn("Orvane数据库.mdb", kept)

        # The uninstaller (which goes on from a copy of itself) closes the program and
        # removes everything but the rules folder.
        self.bed.prefix.run(["wine", str(self.install_dir / "uninst.exe"), "/S"], timeout=300,
                            extra_env=NO_MENU_BUILDER)
        wait_until(lambda: not self.install_dir.exists(), 120, interval=0.5, what="the program folder to go")
        self.assertEqual(program.wait_exit(30), 0)
        self.assertFalse(self.start_menu_link.exists())
        self.assertFalse(self.desktop_link.exists())
        self.assertIsNone(self.reg(UNINSTALL_KEY, "DisplayVersion"))
        for key, view in ((RUN_KEY, "64"), (RUN_KEY, "32"), (RUN_KEY_USER, None)):
            self.assertIsNone(self.reg(key, "Vantrel", view), f"{key} /reg:{view} still starts Vantrel")
        self.assertEqual(self.snapshot(self.bed.config_dir()), kept, "the rules folder changed")

    def test_a_lone_exe_opens_its_built_in_pages_or_names_the_page(self):
        lone = self.drive_c / "lone"
        lone.mkdir(exist_ok=True)
        shutil.copyfile(program_path(), lone / "Vantrel.exe")
        unpacked = self.temp_dir / "Vantrel" / "tutorials"
        if unpacked.exists():
            shutil.rmtree(unpacked)

        self.set_html_opener('notepad.exe "%1"')
        program = self.bed.start(lone / "Vantrel.exe")
        window = self.bed.wait_main_window(timeout=60, program=program)
        self.bed.sync(window["hwnd"])
        self.press_tutorial_button(window, ID_BUTTON1)
        wait_until(lambda: [w for w in self.bed.windows(visible=True) if "拦截弹窗教程" in w["title"]], 30,
                   what="Notepad on the page")
        self.assertEqual(self.snapshot(unpacked), {name: digest(data) for name, data in tutorial_files().items()},
                         "the pages written to the temporary folder")

        # No program for pages: the message names the page, which is there to open by hand.
        self.set_html_opener('"C:\\no\\browser.exe" "%1"')
        self.press_tutorial_button(window, ID_BUTTON2)
        box = self.bed.wait_message_box(timeout=30)
        first, _, path = box["text"].partition("\r\n")
        self.assertEqual(first, "无法打开使用教程，请用浏览器打开：")
        self.assertEqual(path.rsplit("\\", 1)[1], "残留进程教程.html")
        self.assertEqual(digest(self.unix_path(path).read_bytes()), digest(tutorial_files()["残留进程教程.html"]))
        self.assertEqual(self.unix_path(path), unpacked / "残留进程教程.html")
        self.bed.answer(box)


if __name__ == "__main__":
    unittest.main()
