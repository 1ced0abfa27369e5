#!/usr/bin/env python3
"""The release packages (bash scripts/package.sh makes them in dist/ first).

Under Wine, in a fresh copy of the cached prefix (no program has run in it): the x64
installer runs silently for all users (a plain /S), puts the program, its pages and its
shortcuts in place; the installed program starts and makes its database; a second install
over the running program closes it and keeps the rules; the uninstaller removes the
program, its shortcuts, its Apps & features entry and the autostart values, and leaves the
rules folder as it was. Installed for the current user alone (/S /CURRENTUSER), everything
lands in the user's own folders and registry: nothing in the machine's registry names
Vantrel; its uninstaller removes the user's entry, shortcuts and autostart value (and a
machine's only when it starts this copy) and keeps the rules. It ends only its own copy: a
portable copy and another program named Vantrel.exe run on, and their autostart values stay.
Run by hand, it says a running copy runs before it asks about the rules, offers the folder
the program recorded at its last start (not D:'s when the program used the user's own),
never offers a rules folder that is a link elsewhere, and its caption has no trailing blank.
A lone copy of the .exe opens the tutorial pages built into it, or names the page when no
program can show it.

Without Wine: the x86 installer and both zips hold what they should, each .exe of the
right machine type (32-bit programs cannot run on this machine); the installers ask for no
more than the account's own rights (a standard account installs without elevation), and
each package carries the 说明.txt that fits it."""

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

from harness import (ID_BUTTON1, ID_BUTTON2, ID_POPUP_LIST, IDCANCEL, IDNO, IDOK, MAIN_TITLE, Bed, Prefix,  # noqa: E402
                     default_lang, program_path, sql, wait_until)
from harness.bed import REPO, lane_of, work_dir  # noqa: E402

RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
RUN_KEY_USER = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
UNINSTALL_KEY_USER = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
# Where the program records the folder of its rules at every start, for the uninstaller.
RECORD_KEY = r"HKCU\Software\KQX\Vantrel"
# Shortcuts made by the installer must not reach this machine's own menus.
NO_MENU_BUILDER = {"WINEDLLOVERRIDES": "winemenubuilder.exe=d"}
MACHINE_I386, MACHINE_AMD64 = 0x14C, 0x8664
WM_COMMAND, BM_CLICK = 0x0111, 0x00F5
BS_TYPEMASK, BS_DEFPUSHBUTTON = 0x0F, 0x01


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


def readme_text(data: bytes) -> str:
    """A 说明.txt as Notepad reads it: UTF-8 with a byte-order mark and CRLF line ends."""
    if not data.startswith(b"\xef\xbb\xbf"):
        raise AssertionError("说明.txt without its byte-order mark")
    text = data[3:].decode("utf-8")
    if "\r\n" not in text or "@VERSION@" in text:
        raise AssertionError(f"说明.txt not made from its template: {text[:200]!r}")
    return text


def check_portable_readme(case: unittest.TestCase, data: bytes):
    """The portable copy's: run where it is, removed by deleting its folder."""
    text = readme_text(data)
    for needed in (project_version(), r"D:\软件配置\Vantrel", "无需安装", "删除本文件夹"):
        case.assertIn(needed, text)


def check_installed_readme(case: unittest.TestCase, data: bytes):
    """An installed copy's: started from its shortcuts, removed by its uninstaller."""
    text = readme_text(data)
    for needed in (project_version(), r"D:\软件配置\Vantrel", "卸载", "uninst.exe", "快捷方式"):
        case.assertIn(needed, text)
    for wrong in ("无需安装", "删除本文件夹"):
        case.assertNotIn(wrong, text)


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
            expected = sorted(["Vantrel/Vantrel.exe", "Vantrel/vantrel_hook.dll", "Vantrel/说明.txt"] +
                              [f"Vantrel/tutorials/{n}" for n in tutorial_files()])
            self.assertEqual(names, expected)
            for info in z.infolist():
                if any(ord(c) > 127 for c in info.filename):
                    self.assertTrue(info.flag_bits & 0x800, f"{info.filename}: name not marked as UTF-8")
            self.check_program(z.read("Vantrel/Vantrel.exe"), machine)
            self.assertEqual(pe_machine(z.read("Vantrel/vantrel_hook.dll")), machine, "the hook library")
            for name, data in tutorial_files().items():
                self.assertEqual(digest(z.read(f"Vantrel/tutorials/{name}")), digest(data), name)
            check_portable_readme(self, z.read("Vantrel/说明.txt"))

    def check_installer(self, arch: str, machine: int):
        path = dist_file(f"setup-{arch}.exe")
        self.assertTrue(shutil.which("7zz"), "7zz (Debian's 7zip) lists the installer: run scripts/setup.sh")
        listing = subprocess.run(["7zz", "l", "-slt", "-ba", str(path)], capture_output=True, text=True,
                                 timeout=120)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        names = sorted(line[len("Path = "):].replace("\\", "/") for line in listing.stdout.splitlines()
                       if line.startswith("Path = ") and not line.startswith("Path = $PLUGINSDIR"))
        expected = sorted(["Vantrel.exe", "vantrel_hook.dll", "说明.txt", "uninst.exe"] +
                          [f"tutorials/{n}" for n in tutorial_files()])
        self.assertEqual(names, expected)
        work_dir().mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryDirectory(dir=work_dir()) as out:
            r = subprocess.run(["7zz", "x", "-y", f"-o{out}", str(path), "Vantrel.exe", "vantrel_hook.dll", "说明.txt",
                                "tutorials/*"],
                               capture_output=True, text=True, timeout=120)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.check_program((Path(out) / "Vantrel.exe").read_bytes(), machine)
            self.assertEqual(pe_machine((Path(out) / "vantrel_hook.dll").read_bytes()), machine, "the hook library")
            check_installed_readme(self, (Path(out) / "说明.txt").read_bytes())
            for name, data in tutorial_files().items():
                self.assertEqual(digest((Path(out) / "tutorials" / name).read_bytes()), digest(data), name)
        # Windows reads the rights to ask for from the installer's manifest: the account's
        # highest, so a standard account runs it as it is, and installs for itself.
        levels = re.findall(rb'requestedExecutionLevel level="(\w+)"', path.read_bytes())
        self.assertEqual(levels, [b"highestAvailable"])

    def test_the_32_bit_packages_hold_the_32_bit_program_and_its_pages(self):
        self.check_zip("win32", MACHINE_I386)
        self.check_installer("x86", MACHINE_I386)

    def test_the_64_bit_packages_hold_the_64_bit_program_and_its_pages(self):
        self.check_zip("win64", MACHINE_AMD64)
        self.check_installer("x64", MACHINE_AMD64)


class InstallBed(unittest.TestCase):
    """A prefix of the class's own, copied afresh from the cache, for the x64 installer."""

    bed: Bed
    prefix_name = "install"

    @classmethod
    def setUpClass(cls):
        lang = os.environ.get("VANTREL_E2E_LANG") or default_lang()
        lane = lane_of(lang)
        prefix = Prefix(lang, work_dir() / f"prefix-{cls.prefix_name}-{lane}",
                        work_dir() / f"drive-d-{cls.prefix_name}-{lane}", cached=True)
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
        # The class's tests share the prefix: no folder recorded by an earlier one.
        self.bed.prefix.wine("reg", "delete", RECORD_KEY, "/f", check=False)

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

    def c_path(self, path: Path) -> str:
        """The Windows name of a file of the prefix's C: drive."""
        return "C:\\" + "\\".join(Path(path).relative_to(self.drive_c).parts)

    def unix_path(self, windows_path: str) -> Path:
        self.assertRegex(windows_path, r"^[Cc]:\\")
        return self.drive_c.joinpath(*windows_path[3:].split("\\"))

    def run_installer(self, *args: str):
        r = self.bed.prefix.run(["wine", str(dist_file("setup-x64.exe")), *args], timeout=300,
                                extra_env=NO_MENU_BUILDER, check=False)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace")[-1000:])

    def run_uninstaller(self, uninstaller: str):
        """Runs it silently and waits for its copy in the temporary folder, which does the
        work (the uninstaller itself ends at once), to end."""
        self.bed.prefix.run(["wine", uninstaller, "/S"], timeout=300, extra_env=NO_MENU_BUILDER)
        wait_until(lambda: not self.uninstaller_copies(), 120, interval=0.5, what="the uninstaller to end")

    def uninstaller_copies(self) -> list[int]:
        """The Unix processes of this prefix that are an NSIS uninstaller's copy of itself:
        started with "_?=" and the program folder."""
        found = []
        for proc in Path("/proc").iterdir():
            if not proc.name.isdigit():
                continue
            try:
                cmdline = (proc / "cmdline").read_bytes()
                environ = (proc / "environ").read_bytes().split(b"\0")
            except OSError:
                continue
            if b"_?=" in cmdline and f"WINEPREFIX={self.bed.prefix.path}".encode() in environ:
                found.append(int(proc.name))
        return found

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



class InstallTest(InstallBed):
    """For all users, as a plain /S does; and the lone .exe."""

    def test_install_upgrade_and_uninstall_of_the_x64_installer(self):
        # A silent first install.
        self.run_installer("/S")
        for name in ["Vantrel.exe", "vantrel_hook.dll", "说明.txt", "uninst.exe"] + [f"tutorials/{n}" for n in tutorial_files()]:
            self.assertTrue((self.install_dir / name).is_file(), f"{name} not installed")
        for name, data in tutorial_files().items():
            self.assertEqual(digest((self.install_dir / "tutorials" / name).read_bytes()), digest(data), name)
        self.assertTrue(self.start_menu_link.is_file(), f"no Start-menu shortcut {self.start_menu_link}")
        self.assertIn(b"Vantrel.exe", self.start_menu_link.read_bytes(), "the shortcut names the program")
        self.assertTrue(self.desktop_link.is_file(), "no desktop shortcut")
        # Apps & features names the product and version that the files' properties show.
        self.assertEqual(self.reg(UNINSTALL_KEY, "DisplayName"), "KQX Vantrel")
        self.assertEqual(self.reg(UNINSTALL_KEY, "DisplayVersion"), project_version())
        self.assertEqual(self.reg(UNINSTALL_KEY, "UninstallString"),
                         '"C:\\Program Files\\Vantrel\\uninst.exe"')
        self.assertIsNone(self.reg(UNINSTALL_KEY_USER, "DisplayVersion"), "an entry for the user as well")
        check_installed_readme(self, (self.install_dir / "说明.txt").read_bytes())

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
        self.run_uninstaller(str(self.install_dir / "uninst.exe"))
        self.assertFalse(self.install_dir.exists(), "the program folder is still there")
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

    def test_the_installer_offers_both_kinds_and_proposes_the_users_own_folder_for_one(self):
        # Run by hand by an administrator (as Wine's user is): the choice page follows the
        # welcome page, all users first and chosen; "仅为我安装" makes the folder page propose
        # the user's own programs folder. Cancelled there, it installs nothing.
        # VANTREL_UPDATE_SCREENSHOT=1 saves the choice page as docs/installer-choice.png.
        self.bed.start(dist_file("setup-x64.exe"))
        outer = wait_until(lambda: next((w for w in self.bed.windows(visible=True)
                                         if "Vantrel" in w["title"] and "安装" in w["title"]), None),
                           60, what="the installer's window")

        def buttons() -> dict[str, dict]:
            return {c["text"]: c for c in self.bed.children(outer["hwnd"]) if c["class"] == "Button" and c["visible"]}

        self.bed.post(outer["hwnd"], WM_COMMAND, IDOK)  # past the welcome page
        def choice_page() -> dict[str, dict] | None:
            shown = buttons()
            return shown if {"为所有用户安装", "仅为我安装"} <= shown.keys() else None

        choice = wait_until(choice_page, 30, what="the page with the choice")
        self.assertEqual(self.bed.checked(choice["为所有用户安装"]["hwnd"]), 1, "all users is not the default")
        self.assertEqual(self.bed.checked(choice["仅为我安装"]["hwnd"]), 0)
        if os.environ.get("VANTREL_UPDATE_SCREENSHOT") == "1":
            self.bed.sync(outer["hwnd"])
            shutil.copyfile(self.bed.screenshot(work_dir() / "artifacts" / "installer-choice.png",
                                                self.bed.info(outer["hwnd"])["rect"]),
                            REPO / "docs" / "installer-choice.png")

        self.bed.post(choice["仅为我安装"]["hwnd"], BM_CLICK)
        wait_until(lambda: self.bed.checked(choice["仅为我安装"]["hwnd"]) == 1, 10, what="仅为我安装 chosen")
        folder = str(self.bed.prefix.local_app_data / "Programs" / "Vantrel")
        expected = "C:\\" + "\\".join(Path(folder).relative_to(self.drive_c).parts)

        def folder_field() -> str | None:
            for c in self.bed.children(outer["hwnd"]):
                if c["class"] == "Edit" and c["visible"]:
                    return self.bed.text(c["hwnd"])
            return None

        self.bed.post(outer["hwnd"], WM_COMMAND, IDOK)  # to the components page
        wait_until(lambda: "仅为我安装" not in buttons(), 30, what="the page after the choice")
        self.bed.post(outer["hwnd"], WM_COMMAND, IDOK)  # to the folder page
        self.assertEqual(wait_until(folder_field, 30, what="the folder page"), expected)

        self.bed.post(outer["hwnd"], WM_COMMAND, IDCANCEL)
        box = wait_until(lambda: next((b for b in self.bed.message_boxes(caption=None)
                                       if b["visible"] and b["buttons"] and b["hwnd"] != outer["hwnd"]), None),
                         30, what="the question whether to quit")
        self.bed.answer(box, "IDYES")
        wait_until(lambda: not self.bed.windows(title=outer["title"]), 30, what="the installer to end")
        self.assertFalse((self.bed.prefix.local_app_data / "Programs" / "Vantrel").exists())


class PerUserInstallTest(InstallBed):
    """For the current user alone (/S /CURRENTUSER), as an account without administrator
    rights installs: Wine runs every program with them, so what shows that none are needed
    is where everything lands."""

    prefix_name = "install-user"

    @property
    def install_dir(self) -> Path:
        return self.bed.prefix.local_app_data / "Programs" / "Vantrel"

    @property
    def start_menu_link(self) -> Path:
        return (self.bed.prefix.user_dir / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" /
                "Programs" / "Vantrel.lnk")

    @property
    def desktop_link(self) -> Path:
        return self.bed.prefix.user_dir / "Desktop" / "Vantrel.lnk"

    def keep_user_folders_in_the_prefix(self):
        """Wine links the user's Desktop and document folders to the Unix home folder: the
        installer's shortcut for the user must not land on this machine's own desktop."""
        for entry in self.bed.prefix.user_dir.iterdir():
            if entry.is_symlink():
                entry.unlink()
                entry.mkdir()

    def machine_registry_naming_vantrel(self) -> list[str]:
        """The lines of the machine's registry (HKLM, both views) that name Vantrel, read
        from the prefix's system.reg, which the server writes when it ends; it is started
        again after."""
        self.bed.stop_probe_server()
        self.bed.prefix.stop_server()
        wait_until(lambda: not self.bed.prefix.server_running(), 30, interval=0.1,
                   what="the prefix's server to end")
        text = (self.bed.prefix.path / "system.reg").read_text(encoding="latin-1")
        self.bed.prefix.start_server()
        wait_until(self.bed.prefix.server_running, 15, interval=0.05, what="the prefix's server to start")
        return [line for line in text.splitlines() if "vantrel" in line.lower()]

    def test_install_for_the_current_user_and_uninstall_keeping_the_rules(self):
        self.keep_user_folders_in_the_prefix()
        machine_before = self.machine_registry_naming_vantrel()

        self.run_installer("/S", "/CURRENTUSER")
        for name in ["Vantrel.exe", "vantrel_hook.dll", "说明.txt", "uninst.exe"] + [f"tutorials/{n}" for n in tutorial_files()]:
            self.assertTrue((self.install_dir / name).is_file(), f"{name} not installed in {self.install_dir}")
        check_installed_readme(self, (self.install_dir / "说明.txt").read_bytes())
        self.assertTrue(self.start_menu_link.is_file(), f"no Start-menu shortcut {self.start_menu_link}")
        self.assertTrue(self.desktop_link.is_file(), f"no desktop shortcut {self.desktop_link}")
        windows_dir = "C:\\" + "\\".join(self.install_dir.relative_to(self.drive_c).parts)
        self.assertEqual(self.reg(UNINSTALL_KEY_USER, "DisplayVersion"), project_version())
        self.assertEqual(self.reg(UNINSTALL_KEY_USER, "InstallLocation"), windows_dir)
        uninstall = self.reg(UNINSTALL_KEY_USER, "UninstallString")
        self.assertEqual(uninstall, f'"{windows_dir}\\uninst.exe"')
        # Nothing for everyone: no machine-wide folder, shortcut or registry entry.
        for place in (self.drive_c / "Program Files" / "Vantrel", self.drive_c / "Program Files (x86)" / "Vantrel",
                      self.drive_c / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs" /
                      "Vantrel.lnk",
                      self.drive_c / "users" / "Public" / "Desktop" / "Vantrel.lnk"):
            self.assertFalse(place.exists(), f"{place} made by an install for one user")
        self.assertEqual(self.machine_registry_naming_vantrel(), machine_before,
                         "the install for one user wrote to the machine's registry")

        # The installed copy runs and makes its rules; its autostart value is the user's. A
        # machine's Run value that starts another copy is not this uninstall's to remove; one
        # that starts this copy (written where the account could) goes with it.
        program, window = self.start_installed()
        self.assertEqual(window["title"], MAIN_TITLE)
        database = self.bed.database_path()
        wait_until(database.is_file, 10, what="the database")
        sql(database, "INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) "
                      "VALUES ('卸载后仍在', 'KeepMe', '0 x 0', '关闭', '')")
        (self.bed.config_dir() / "用户的文件.txt").write_text("kept")
        this_copy = f'"{windows_dir}\\Vantrel.exe"-kqx'
        other_copy = r'"C:\Program Files\Vantrel\Vantrel.exe"-kqx'
        values = ((RUN_KEY_USER, None, this_copy), (RUN_KEY, "32", this_copy), (RUN_KEY, "64", other_copy))
        for key, view, data in values:
            self.bed.prefix.wine("reg", "add", key, "/v", "Vantrel", "/d", data, "/f",
                                 *([f"/reg:{view}"] if view else []))
            self.assertEqual(self.reg(key, "Vantrel", view), data)

        # As Apps & features runs it: the entry's command, silently. It closes the program
        # and removes everything of this copy but the rules folder.
        self.run_uninstaller(uninstall.strip('"'))
        self.assertEqual(program.wait_exit(30), 0, "the running program was not ended cleanly")
        kept = self.snapshot(self.bed.config_dir())
        self.assertFalse(self.install_dir.exists(), "the program folder is still there")
        self.assertFalse(self.start_menu_link.exists())
        self.assertFalse(self.desktop_link.exists())
        self.assertIsNone(self.reg(UNINSTALL_KEY_USER, "DisplayVersion"))
        self.assertIsNone(self.reg(RUN_KEY_USER, "Vantrel"), "the user's autostart value stayed")
        self.assertIsNone(self.reg(RUN_KEY, "Vantrel", "32"), "the machine's value that starts this copy stayed")
        self.assertEqual(self.reg(RUN_KEY, "Vantrel", "64"), other_copy, "another copy's autostart was removed")
        self.assertIn("Orvane数据库.mdb", kept)
        self.assertIn("用户的文件.txt", kept)
        rows = sql(self.bed.database_path(), "SELECT 窗口标题 FROM 弹窗拦截", readonly=True)
        self.assertEqual([r["窗口标题"] for r in rows], ["卸载后仍在"])


    def test_the_uninstaller_asks_and_removes_the_rules_folder_when_told_to(self):
        self.keep_user_folders_in_the_prefix()
        self.run_installer("/S", "/CURRENTUSER")
        self.assertTrue((self.install_dir / "uninst.exe").is_file())
        rules = self.bed.config_dir()
        rules.mkdir(parents=True, exist_ok=True)
        (rules / "Orvane数据库.mdb").write_bytes(b"rules")
        (rules / "配置文本.ini").write_text("settings")

        # Run by hand: its confirmation page, then the question, whose default keeps the folder.
        self.bed.start(self.install_dir / "uninst.exe")
        page = wait_until(lambda: next((w for w in self.bed.windows(visible=True)
                                        if "卸载" in w["title"] and "Vantrel" in w["title"]), None),
                          60, what="the uninstaller's window")
        self.bed.post(page["hwnd"], WM_COMMAND, IDOK)
        # (The uninstaller's own window is a dialog box too, with no text of its own.)
        box = wait_until(lambda: next((b for b in self.bed.message_boxes(caption=None)
                                       if b["visible"] and b["buttons"] and "删除" in b["text"]), None),
                         60, what="the question about the rules folder")
        self.assertIn(self.bed.wine_path(rules), box["text"], "the question names the folder")
        self.assertTrue(rules.is_dir(), "the folder went before the answer")
        no = next(b for b in box["buttons"] if b["id"] == IDNO)
        self.assertEqual(self.bed.info(no["hwnd"])["style"] & BS_TYPEMASK, BS_DEFPUSHBUTTON,
                         "Enter does not keep the folder")
        self.bed.answer(box, "IDYES")
        self.assertEqual(page["title"], f"KQX Vantrel {project_version()} 卸载", "the caption ends in a blank")

        wait_until(lambda: not rules.exists(), 60, interval=0.5, what="the rules folder to go")
        # The emptied 软件配置 folder goes next, a step after its Vantrel folder.
        wait_until(lambda: not rules.parent.exists(), 10, interval=0.2, what="the emptied 软件配置 folder to go")
        wait_until(lambda: not self.install_dir.exists(), 60, interval=0.5, what="the program folder to go")
        self.assertIsNone(self.reg(UNINSTALL_KEY_USER, "DisplayVersion"))
        # Its last page waits to be closed.
        self.bed.post(page["hwnd"], WM_COMMAND, IDOK)
        wait_until(lambda: not self.uninstaller_copies(), 60, interval=0.5, what="the uninstaller to end")


    def uninstall_by_hand(self) -> dict:
        """Starts this copy's uninstaller as a person would and passes its confirmation page;
        its window is returned."""
        self.bed.start(self.install_dir / "uninst.exe")
        page = wait_until(lambda: next((w for w in self.bed.windows(visible=True)
                                        if "卸载" in w["title"] and "Vantrel" in w["title"]), None),
                          60, what="the uninstaller's window")
        self.bed.post(page["hwnd"], WM_COMMAND, IDOK)
        return page

    def question_boxes(self, words: str) -> list[dict]:
        return [b for b in self.bed.message_boxes(caption=None) if b["visible"] and b["buttons"] and words in b["text"]]

    def finish_by_hand(self, page: dict):
        wait_until(lambda: not self.install_dir.exists(), 60, interval=0.5, what="the program folder to go")
        done = wait_until(lambda: (t := self.bed.info(page["hwnd"])["title"]).endswith("完成") and t, 60,
                          what="the uninstaller's last page")
        self.assertEqual(done, f"KQX Vantrel {project_version()} 卸载: 完成")
        self.bed.post(page["hwnd"], WM_COMMAND, IDOK)  # its last page waits to be closed
        wait_until(lambda: not self.uninstaller_copies(), 60, interval=0.5, what="the uninstaller to end")

    def test_the_uninstaller_ends_only_its_own_copy_and_removes_only_its_own_autostart(self):
        self.keep_user_folders_in_the_prefix()
        self.run_installer("/S", "/CURRENTUSER")
        uninstall = self.reg(UNINSTALL_KEY_USER, "UninstallString")
        # A portable copy of the program runs from another folder, and so does another program
        # that happens to be named Vantrel.exe; their autostart values name them.
        portable = self.drive_c / "portable" / "Vantrel"
        portable.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(program_path(), portable / "Vantrel.exe")
        program = self.bed.start(portable / "Vantrel.exe")
        window = self.bed.wait_main_window(timeout=60, program=program)
        self.bed.sync(window["hwnd"])
        namesake = self.bed.start_waiter("Vantrel.exe")
        other_copy = r'"C:\portable\Vantrel\Vantrel.exe"-kqx'
        values = ((RUN_KEY_USER, None), (RUN_KEY, "32"), (RUN_KEY, "64"))
        for key, view in values:
            self.bed.prefix.wine("reg", "add", key, "/v", "Vantrel", "/d", other_copy, "/f",
                                 *([f"/reg:{view}"] if view else []))

        self.run_uninstaller(uninstall.strip('"'))
        self.assertFalse(self.install_dir.exists(), "the program folder is still there")
        self.assertTrue(program.running, "the portable copy was ended")
        self.assertTrue(namesake.running, "another program named Vantrel.exe was ended")
        self.assertEqual(self.bed.info(window["hwnd"])["title"], MAIN_TITLE, "the portable copy's window went")
        for key, view in values:
            self.assertEqual(self.reg(key, "Vantrel", view), other_copy, f"{key} /reg:{view}: another copy's value went")

    def test_the_uninstaller_says_the_program_runs_before_it_asks_and_offers_the_folder_the_program_used(self):
        self.keep_user_folders_in_the_prefix()
        self.run_installer("/S", "/CURRENTUSER")
        # Started while D: is away, the program keeps its rules in the user's own folder and
        # records that; D: then comes back with a rules folder of its own.
        self.bed.remove_drive_d()
        try:
            program, window = self.start_installed()
        finally:
            self.bed.restore_drive_d()
        used = self.bed.config_dir(fallback=True)
        wait_until(lambda: (used / "Orvane数据库.mdb").is_file(), 10, what="the database in the user's folder")
        on_d = self.bed.config_dir()
        on_d.mkdir(parents=True, exist_ok=True)
        (on_d / "配置文本.ini").write_text("not the one in use")

        page = self.uninstall_by_hand()
        running = wait_until(lambda: next(iter(self.question_boxes("正在运行")), None) or
                             next(iter(self.question_boxes("删除")), None), 60, what="the uninstaller's first question")
        self.assertIn("正在运行", running["text"], "it asked about the rules before it said the program runs")
        self.bed.answer(running, "IDOK")
        self.assertEqual(program.wait_exit(30), 0, "the running program was not ended cleanly")
        box = wait_until(lambda: next(iter(self.question_boxes("删除")), None), 60, what="the question about the rules")
        self.assertIn(self.c_path(used), box["text"], "the question names the folder the program used")
        self.bed.answer(box, "IDYES")
        wait_until(lambda: not used.exists(), 60, interval=0.5, what="the folder in use to go")
        self.finish_by_hand(page)
        self.assertTrue((on_d / "配置文本.ini").is_file(), "the folder on D:, not in use, went too")
        self.assertIsNone(self.reg(RECORD_KEY, "ConfigFolder"), "the record of a removed folder stayed")

    def test_the_uninstaller_keeps_a_rules_folder_that_is_a_link_to_somewhere_else(self):
        self.keep_user_folders_in_the_prefix()
        self.run_installer("/S", "/CURRENTUSER")
        # D:\软件配置\Vantrel leads elsewhere (Wine shows a Unix symbolic link as a reparse
        # point, as Windows shows a junction): deleting "the rules" would delete that folder.
        elsewhere = self.drive_c / "elsewhere"
        elsewhere.mkdir(exist_ok=True)
        (elsewhere / "重要.txt").write_text("not Vantrel's")
        link = self.bed.config_dir()
        link.parent.mkdir(parents=True, exist_ok=True)
        if link.is_symlink() or link.exists():
            link.unlink() if link.is_symlink() else shutil.rmtree(link)
        link.symlink_to(elsewhere, target_is_directory=True)
        self.addCleanup(lambda: link.unlink() if link.is_symlink() else None)

        page = self.uninstall_by_hand()
        wait_until(lambda: not self.install_dir.exists() or self.question_boxes("删除"), 60, interval=0.5,
                   what="the program folder to go")
        self.assertEqual(self.question_boxes("删除"), [], "it offered to delete a link")
        self.finish_by_hand(page)
        self.assertTrue(link.is_symlink())
        self.assertEqual((elsewhere / "重要.txt").read_text(), "not Vantrel's")


if __name__ == "__main__":
    unittest.main()
