#!/usr/bin/env python3
"""The release as a user checks it (bash scripts/package.sh makes it in dist/ first).

- SHA256SUMS lists every file of the release and sha256sum -c accepts them, and refuses a
  file with one byte changed.
- Every program, library, uninstaller and installer carries a version resource with the
  version of CMakeLists.txt's project() and the product's names.
- A package build signed with a throwaway certificate (made here with openssl, with a
  time-stamp server of openssl's on 127.0.0.1): osslsigncode verify accepts every signed
  file, inside the packages too, and refuses each with a byte changed.
- A second package build of the same sources, in another folder, later, in another time
  zone and without the compiler cache, gives the same bytes; the differing files and the
  members that differ inside them are named when it does not."""

from __future__ import annotations

import hashlib
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from pe_version import read_version_info  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
VFT_APP, VFT_DLL = 1, 2


def cmake_text() -> str:
    return (REPO / "CMakeLists.txt").read_text()


def project_version() -> str:
    return re.search(r"project\(Vantrel VERSION ([0-9]+\.[0-9]+\.[0-9]+)", cmake_text()).group(1)


def cmake_name(variable: str) -> str:
    return re.search(rf'set\({variable} "([^"]*)"\)', cmake_text()).group(1)


def dist_dir() -> Path:
    return Path(os.environ.get("VANTREL_DIST", REPO / "dist"))


def release_files(dist: Path) -> list[Path]:
    """The four packages of this version; missing ones fail the test."""
    version = project_version()
    names = [f"Vantrel-{version}-{kind}" for kind in ("win32.zip", "win64.zip", "setup-x86.exe", "setup-x64.exe")]
    missing = [n for n in names if not (dist / n).is_file()]
    if missing:
        raise AssertionError(f"{', '.join(missing)} missing in {dist}: run bash scripts/package.sh first")
    return [dist / n for n in names]


def scratch() -> Path:
    """Temporary folders go under the build tree: the rebuild needs room /tmp may lack."""
    root = REPO / "build" / "release-tests"
    root.mkdir(parents=True, exist_ok=True)
    return Path(tempfile.mkdtemp(dir=root))


def seven_zip(installer: Path, out: Path):
    if not shutil.which("7zz"):
        raise AssertionError("7zz (Debian's 7zip) unpacks the installers: run scripts/setup.sh")
    r = subprocess.run(["7zz", "x", "-y", f"-o{out}", str(installer)], capture_output=True, text=True, timeout=300)
    if r.returncode != 0:
        raise AssertionError(f"7zz could not unpack {installer.name}: {r.stdout}{r.stderr}")


def executables(dist: Path, work: Path) -> dict[str, bytes]:
    """Every Windows program and library of the release, by where it is:
    "<package>!<path inside>" or the installer's own name."""
    found: dict[str, bytes] = {}
    for package in release_files(dist):
        if package.suffix == ".zip":
            with zipfile.ZipFile(package) as z:
                for name in z.namelist():
                    if name.endswith((".exe", ".dll")):
                        found[f"{package.name}!{name}"] = z.read(name)
        else:
            found[package.name] = package.read_bytes()
            out = work / package.stem
            seven_zip(package, out)
            for path in sorted(out.rglob("*")):
                relative = path.relative_to(out).as_posix()
                if path.is_file() and path.suffix in (".exe", ".dll") and not relative.startswith("$PLUGINSDIR"):
                    found[f"{package.name}!{relative}"] = path.read_bytes()
    return found


def file_name(where: str) -> str:
    return where.rsplit("!", 1)[-1].rsplit("/", 1)[-1]


def kind_of(where: str) -> str:
    if "!" not in where:
        return "installer"
    return {"Vantrel.exe": "program", "vantrel_hook.dll": "hook", "uninst.exe": "uninstaller"}[file_name(where)]


class ChecksumTest(unittest.TestCase):
    def test_sha256sums_lists_every_file_of_the_release_and_sha256sum_accepts_them(self):
        dist = dist_dir()
        files = release_files(dist)
        sums = dist / "SHA256SUMS"
        self.assertTrue(sums.is_file(), f"{sums} is missing")
        listed = {}
        for line in sums.read_text().splitlines():
            digest, name = re.fullmatch(r"([0-9a-f]{64}) [ *](\S+)", line).groups()
            listed[name] = digest
        self.assertEqual(sorted(listed), sorted(f.name for f in files))
        for f in files:
            self.assertEqual(listed[f.name], hashlib.sha256(f.read_bytes()).hexdigest(), f.name)
        r = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=dist, capture_output=True, text=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertEqual(r.stdout.count(": OK"), len(files), r.stdout)

        # A copy with one byte changed in one package is refused, and named.
        work = scratch()
        try:
            for f in files:
                shutil.copy(f, work / f.name)
            shutil.copy(sums, work / "SHA256SUMS")
            changed = work / files[2].name
            data = bytearray(changed.read_bytes())
            data[len(data) // 2] ^= 0x01
            changed.write_bytes(bytes(data))
            r = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=work, capture_output=True, text=True,
                               timeout=300)
            self.assertNotEqual(r.returncode, 0, r.stdout)
            self.assertIn(f"{changed.name}: FAILED", r.stdout)
        finally:
            shutil.rmtree(work, ignore_errors=True)


class VersionInfoTest(unittest.TestCase):
    """Windows' file properties show these; the uninstall entry shows the same version."""

    def test_every_program_library_and_installer_carries_the_project_version_and_names(self):
        version = project_version()
        quad = tuple(int(n) for n in version.split(".")) + (0,)
        text_quad = ".".join(str(n) for n in quad)
        expected_names = {
            "ProductName": "KQX Vantrel",
            "CompanyName": cmake_name("VANTREL_COMPANY"),
            "LegalCopyright": cmake_name("VANTREL_COPYRIGHT"),
            "ProductVersion": version,
            "FileVersion": text_quad,
        }
        self.assertEqual(cmake_name("VANTREL_PRODUCT_NAME"), "KQX Vantrel")
        descriptions = {"program": "Vantrel", "hook": "Vantrel window hook", "installer": "Vantrel 安装程序",
                        "uninstaller": "Vantrel 安装程序"}
        work = scratch()
        try:
            found = executables(dist_dir(), work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        kinds = sorted(kind_of(w) for w in found)
        # Both zips and both installers: a program and a hook library each, and an uninstaller
        # in each installer.
        self.assertEqual(kinds, sorted(["program"] * 4 + ["hook"] * 4 + ["uninstaller"] * 2 + ["installer"] * 2))
        for where, data in found.items():
            with self.subTest(where):
                info = read_version_info(data)
                self.assertEqual(info.file_version, quad)
                self.assertEqual(info.product_version, quad)
                kind = kind_of(where)
                if kind == "hook":
                    self.assertEqual(info.file_type, VFT_DLL)
                elif kind == "program":
                    self.assertEqual(info.file_type, VFT_APP)
                # One table of strings, in Simplified Chinese (0x0804), Unicode (1200).
                self.assertEqual([k.upper() for k in info.strings], ["080404B0"], info.strings)
                strings = next(iter(info.strings.values()))
                for name, value in expected_names.items():
                    self.assertEqual(strings.get(name), value, name)
                self.assertEqual(strings.get("FileDescription"), descriptions[kind])
                if kind in ("program", "hook"):
                    self.assertEqual(strings.get("OriginalFilename"), file_name(where))


def run(args: list[str], **kwargs) -> subprocess.CompletedProcess:
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def openssl(*args: str, cwd: Path):
    r = run(["openssl", *args], cwd=cwd, timeout=120)
    if r.returncode != 0:
        raise AssertionError(f"openssl {' '.join(args)}: {r.stderr}")


class TimeStampServer:
    """An RFC 3161 time-stamp server on 127.0.0.1: openssl ts answers each request with a
    throwaway authority's certificate."""

    def __init__(self, folder: Path):
        self.folder = folder
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "tsa.key", "-out", "tsa.pem",
                "-days", "2", "-subj", "/CN=Vantrel test time-stamp authority",
                "-addext", "extendedKeyUsage=critical,timeStamping", "-addext", "keyUsage=critical,digitalSignature",
                cwd=folder)
        (folder / "tsa.cnf").write_text(f"""[ tsa ]
default_tsa = throwaway
[ throwaway ]
serial = {folder}/tsa.serial
crypto_device = builtin
signer_cert = {folder}/tsa.pem
certs = {folder}/tsa.pem
signer_key = {folder}/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = no
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
""")
        (folder / "tsa.serial").write_text("01\n")
        self.requests = 0
        self.lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                with server.lock:
                    server.requests += 1
                    (folder / "request.tsq").write_bytes(body)
                    r = subprocess.run(["openssl", "ts", "-reply", "-config", str(folder / "tsa.cnf"),
                                        "-queryfile", str(folder / "request.tsq"),
                                        "-out", str(folder / "reply.tsr")], capture_output=True, timeout=60)
                    reply = (folder / "reply.tsr").read_bytes() if r.returncode == 0 else b""
                if r.returncode != 0:
                    self.send_error(500, r.stderr.decode(errors="replace")[:200])
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


def package(dist: Path, env: dict[str, str], cwd: Path = REPO) -> subprocess.CompletedProcess:
    """scripts/package.sh of the tree at cwd into dist; setup is done by then, and running
    it again beside the other tests would touch the machine they run on."""
    full = {**os.environ, "VANTREL_DIST": str(dist), "VANTREL_SKIP_SETUP": "1", **env}
    return run(["bash", "scripts/package.sh"], cwd=cwd, env=full, timeout=3600)


class SigningTest(unittest.TestCase):
    def test_a_build_signed_with_a_throwaway_certificate_verifies_and_a_changed_byte_does_not(self):
        self.assertTrue(shutil.which("osslsigncode"), "osslsigncode is missing: run scripts/setup.sh")
        work = scratch()
        tsa = None
        try:
            keys = work / "keys"
            keys.mkdir()
            openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "signer.key", "-out", "signer.pem",
                    "-days", "2", "-subj", "/CN=Vantrel test signer",
                    "-addext", "extendedKeyUsage=codeSigning", "-addext", "keyUsage=critical,digitalSignature",
                    cwd=keys)
            # The password file as a maintainer writes it, with its line end.
            (keys / "password").write_text("throwaway password\n")
            openssl("pkcs12", "-export", "-inkey", "signer.key", "-in", "signer.pem", "-out", "signer.pfx",
                    "-passout", f"file:{keys / 'password'}", cwd=keys)
            tsa = TimeStampServer(keys)

            dist = work / "dist"
            r = package(dist, {"VANTREL_SIGN_PFX": str(keys / "signer.pfx"),
                               "VANTREL_SIGN_PASSWORD_FILE": str(keys / "password"),
                               "VANTREL_SIGN_TIMESTAMP_URL": tsa.url})
            self.assertEqual(r.returncode, 0, r.stdout[-4000:] + r.stderr[-4000:])
            self.assertNotIn("not signed", r.stdout)

            found = executables(dist, work / "unpacked")
            # Every program and library in both zips and both installers, both uninstallers
            # and both installers.
            self.assertEqual(len(found), 12, sorted(found))
            self.assertGreaterEqual(tsa.requests, len(set(found.values())), "a time stamp for each signature")
            checked = work / "checked"
            checked.mkdir()
            for n, (where, data) in enumerate(sorted(found.items())):
                with self.subTest(where):
                    path = checked / f"{n}{Path(where).suffix}"
                    path.write_bytes(data)
                    verify = ["osslsigncode", "verify", "-CAfile", str(keys / "signer.pem"),
                              "-TSA-CAfile", str(keys / "tsa.pem"), "-in", str(path)]
                    r = run(verify, timeout=120)
                    self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                    self.assertIn("Signature verification: ok", r.stdout)
                    self.assertIn("Timestamp Server Signature verification: ok", r.stdout)
                    self.assertIn("CN=Vantrel test signer", r.stdout)

                    # One byte changed in the program's own bytes: the signature no longer fits.
                    changed = bytearray(data)
                    changed[len(changed) // 3] ^= 0x01
                    path.write_bytes(bytes(changed))
                    r = run(verify, timeout=120)
                    self.assertNotEqual(r.returncode, 0, f"a changed {where} still verifies: {r.stdout}")
                    self.assertIn("MISMATCH", r.stdout)
        finally:
            if tsa:
                tsa.stop()
            shutil.rmtree(work, ignore_errors=True)


def git(*args: str, cwd: Path, env: dict[str, str] | None = None) -> str:
    r = run(["git", *args], cwd=cwd, env={**os.environ, **(env or {})}, timeout=600)
    if r.returncode != 0:
        raise AssertionError(f"git {' '.join(args)}: {r.stderr}")
    return r.stdout


def zip_members(path: Path) -> dict[str, dict[str, object]]:
    with zipfile.ZipFile(path) as z:
        return {i.filename: {"content": hashlib.sha256(z.read(i)).hexdigest(), "time": i.date_time,
                             "attributes": (i.external_attr, i.create_system), "compression": i.compress_type}
                for i in z.infolist()}


def tree_members(folder: Path) -> dict[str, dict[str, object]]:
    """What 7zz unpacked: each file's bytes and the time the installer gives it."""
    return {p.relative_to(folder).as_posix(): {"content": hashlib.sha256(p.read_bytes()).hexdigest(),
                                               "time": int(p.stat().st_mtime)}
            for p in sorted(folder.rglob("*")) if p.is_file()}


def member_differences(first: dict[str, dict[str, object]], second: dict[str, dict[str, object]]) -> list[str]:
    out = []
    for name in sorted(set(first) | set(second)):
        a, b = first.get(name), second.get(name)
        if a is None or b is None:
            out.append(f"{name} (only in the {'first' if b is None else 'second'})")
        elif a != b:
            out.append(f"{name} ({', '.join(k for k in a if a[k] != b.get(k))})")
    return out


def differences(first: Path, second: Path, work: Path) -> list[str]:
    """What differs between two release folders: file by file and, inside a differing
    package, member by member."""
    out = []
    names = sorted([p.name for p in release_files(first)] + ["SHA256SUMS"])
    for name in names:
        a, b = first / name, second / name
        if not a.is_file() or not b.is_file():
            out.append(f"{name}: only in {'the first' if a.is_file() else 'the second'} build")
            continue
        if a.read_bytes() == b.read_bytes():
            continue
        inside: list[str] = []
        if name.endswith(".zip"):
            inside = member_differences(zip_members(a), zip_members(b))
        elif name.endswith(".exe"):
            seven_zip(a, work / "first" / name)
            seven_zip(b, work / "second" / name)
            inside = member_differences(tree_members(work / "first" / name), tree_members(work / "second" / name))
            inside = inside or ["the installer's own code"]
        out.append(f"{name} differs" + (f" in: {'; '.join(inside)}" if inside else ""))
    return out


def zip_time(path: Path) -> tuple:
    with zipfile.ZipFile(path) as z:
        return z.infolist()[0].date_time


class ReproducibleTest(unittest.TestCase):
    def test_a_second_build_of_the_same_sources_elsewhere_gives_the_same_bytes(self):
        first = dist_dir()
        release_files(first)
        amalgamation = REPO / "build" / "sqlite-amalgamation"
        self.assertTrue((amalgamation / "sqlite3.c").is_file(), f"{amalgamation} is missing: run scripts/setup.sh")
        work = scratch()
        try:
            # The sources as the first build saw them: the commit, with any change not yet
            # committed, committed again at the same time in a repository of their own.
            source = work / "elsewhere" / "vantrel"
            source.mkdir(parents=True)
            listed = git("ls-files", "-z", "--cached", "--others", "--exclude-standard", cwd=REPO)
            for name in filter(None, listed.split("\0")):
                path = REPO / name
                if path.is_file():
                    (source / name).parent.mkdir(parents=True, exist_ok=True)
                    shutil.copy2(path, source / name)
            when = git("log", "-1", "--format=%ct", cwd=REPO).strip()
            dates = {"GIT_AUTHOR_DATE": f"@{when} +0000", "GIT_COMMITTER_DATE": f"@{when} +0000",
                     "GIT_AUTHOR_NAME": "rebuild", "GIT_AUTHOR_EMAIL": "rebuild@127.0.0.1",
                     "GIT_COMMITTER_NAME": "rebuild", "GIT_COMMITTER_EMAIL": "rebuild@127.0.0.1"}
            git("init", "-q", cwd=source)
            git("add", "-A", cwd=source)
            git("commit", "-q", "-m", "rebuild", cwd=source, env=dates)
            # Generated by scripts/setup.sh from Debian's source package: the same bytes.
            shutil.copytree(amalgamation, source / "build" / "sqlite-amalgamation")

            # Compiled afresh: the shared compiler cache would hand back the first build's
            # objects. Another time zone and a stricter umask, too.
            second = work / "dist"
            full = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
            full.update({"CCACHE_DISABLE": "1", "TZ": "Asia/Shanghai", "VANTREL_DIST": str(second),
                         "VANTREL_SKIP_SETUP": "1"})
            r = run(["bash", "-c", "umask 077 && exec bash scripts/package.sh"], cwd=source, env=full, timeout=3600)
            self.assertEqual(r.returncode, 0, r.stdout[-4000:] + r.stderr[-4000:])
            self.assertIn("not signed", r.stdout)
            self.assertEqual(sorted(p.name for p in second.iterdir()),
                             sorted([p.name for p in release_files(first)] + ["SHA256SUMS"]))

            found = differences(first, second, work / "unpacked")
            package = f"Vantrel-{project_version()}-win64.zip"
            if zip_time(first / package) != zip_time(second / package):
                found.append(f"(the first build's time is {zip_time(first / package)}, the commit's "
                             f"{zip_time(second / package)}: was dist/ built from an earlier commit?)")
            self.assertEqual(found, [], "the two builds differ:\n" + "\n".join(found))
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
