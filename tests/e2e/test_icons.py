#!/usr/bin/env python3
"""Icon pictures and the picture box under Wine, through the vpicture tool: the BMP bytes
of a real shell icon, the white square of a missing file, no GDI or USER objects left
behind by thousands of renderings, and the box's press and release events, also with the
real mouse released far from the box."""

from __future__ import annotations

import json
import struct
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import REPO, BedTestCase, make_temp_dir, wait_until  # noqa: E402

ICON_SOURCE = REPO / "src" / "platform" / "win32" / "resources" / "vantrel.ico"
LEAK_ROUNDS = 2000


def header(bmp: bytes) -> dict:
    (sig, size, reserved, offset, hsize, width, height, planes, bits, compression, image_size,
     xres, yres, used, important) = struct.unpack_from("<2sIIIIiiHHIIiiII", bmp)
    return dict(sig=sig, size=size, reserved=reserved, offset=offset, hsize=hsize, width=width,
                height=height, planes=planes, bits=bits, compression=compression,
                image_size=image_size, xres=xres, yres=yres, used=used, important=important)


def pixels_top_down(bmp: bytes) -> list[list[tuple[int, int, int]]]:
    """Rows from the top of the picture: the file stores the bottom row first."""
    rows = []
    for r in range(32):
        at = 54 + r * 128
        rows.append([tuple(bmp[at + 4 * x: at + 4 * x + 3][::-1]) for x in range(32)])  # RGB
    return rows[::-1]


class IconPictureTest(BedTestCase):

    def vpicture(self, *args: str, timeout: float = 300) -> dict:
        r = self.bed.prefix.run(["wine", str(self.bed.tools / "vpicture.exe"), *args], timeout=timeout,
                                check=False)
        out = r.stdout.decode("utf-8", errors="replace").strip().splitlines()
        self.assertEqual(r.returncode, 0, f"vpicture {args}: {out} {r.stderr.decode(errors='replace')[-500:]}")
        return json.loads(out[-1])

    def render(self, windows_path: str) -> bytes:
        out = make_temp_dir() / "picture.bmp"
        result = self.vpicture("render", windows_path, self.bed.wine_path(out))
        data = out.read_bytes()
        self.assertEqual(result["size"], len(data))
        return data

    def assert_layout(self, bmp: bytes):
        self.assertEqual(len(bmp), 4150)
        self.assertEqual(header(bmp), dict(
            sig=b"BM", size=4150, reserved=0, offset=54, hsize=40, width=32, height=32, planes=1,
            bits=32, compression=0, image_size=0, xres=0, yres=0, used=0, important=0))

    def test_icon_of_an_executable_is_a_32_by_32_bmp_that_is_not_blank(self):
        bmp = self.render(r"C:\windows\notepad.exe")
        self.assert_layout(bmp)
        colours = {p for row in pixels_top_down(bmp) for p in row}
        self.assertGreater(len(colours), 4, "notepad's icon rendered as a near-blank picture")
        self.assertEqual(bmp, self.render(r"C:\windows\notepad.exe"), "same icon, different bytes")

    def test_own_icon_comes_out_upright_over_white(self):
        # The tool carries the program's icon as its first icon: the picture must be that
        # icon's 32 x 32 frame laid over white, top row at the top.
        bmp = self.render(self.bed.wine_path(self.bed.tools / "vpicture.exe"))
        self.assert_layout(bmp)
        r = subprocess.run(["/usr/bin/convert", f"ICO:{ICON_SOURCE}[3]", "-background", "white",
                            "-flatten", "-depth", "8", "RGB:-"], capture_output=True, check=True)
        expected = r.stdout
        self.assertEqual(len(expected), 32 * 32 * 3)
        got = pixels_top_down(bmp)
        worst = 0
        for y in range(32):
            for x in range(32):
                want = expected[(y * 32 + x) * 3:(y * 32 + x) * 3 + 3]
                worst = max(worst, max(abs(a - b) for a, b in zip(got[y][x], want)))
        # Alpha blending rounds differently in GDI and ImageMagick: a few levels apart.
        self.assertLessEqual(worst, 8, "the rendered icon differs from the icon's own 32 x 32 frame")

    def test_missing_file_gives_a_white_square(self):
        bmp = self.render(r"C:\no such folder\missing.exe")
        self.assert_layout(bmp)
        rows = pixels_top_down(bmp)
        self.assertEqual({p for row in rows for p in row}, {(255, 255, 255)})
        self.assertEqual(bmp, self.render(""), "an empty path gives the same white square")

    def test_many_renderings_leave_no_gdi_or_user_objects_behind(self):
        counts = self.vpicture("leak", r"C:\windows\notepad.exe", str(LEAK_ROUNDS))
        print(f"\nGDI/USER objects over {LEAK_ROUNDS} renderings: {counts}", file=sys.stderr)
        self.assertEqual(counts["rounds"], LEAK_ROUNDS)
        for kind in ("gdi", "user", "live_gdi", "live_icons"):
            self.assertEqual(counts[f"{kind}_after"], counts[f"{kind}_before"], f"{kind} objects leaked: {counts}")
        # The counters see a leak: one brush and one icon kept alive after the loop.
        self.assertGreater(counts["live_gdi_check"], counts["live_gdi_after"], counts)
        self.assertGreater(counts["live_icons_check"], counts["live_icons_after"], counts)


class PictureBoxTest(BedTestCase):

    def test_release_comes_once_per_press_and_when_the_capture_is_lost(self):
        r = self.bed.prefix.run(["wine", str(self.bed.tools / "vpicture.exe"), "events"], timeout=60)
        got = json.loads(r.stdout.decode().strip().splitlines()[-1])
        # [presses, releases, right presses, box holds the capture]
        self.assertEqual(got, {
            "pressed": [1, 0, 0, True],
            "released": [1, 1, 0, False],
            "capture_lost": [2, 2, 0, False],
            "late_up": [2, 2, 0, False],
            "right": [2, 2, 1, False],
        })

    def events(self, program) -> list[dict]:
        text = program.log.read_text(errors="replace") if program.log.exists() else ""
        return [json.loads(line) for line in text.splitlines() if line.startswith("{")]

    def test_real_drag_released_far_away_reaches_the_box(self):
        program = self.bed.start(self.bed.tools / "vpicture.exe", "box")
        host = self.bed.wait_window(title="vpicture box", visible=True, program=program)
        box = next(c for c in self.bed.children(host["hwnd"]) if c["class"] == "VantrelPictureBox")
        left, top, right, bottom = box["rect"]
        start = ((left + right) // 2, (top + bottom) // 2)
        end = (start[0] + 400, start[1] + 300)  # outside the host window
        self.bed.drag(start, end)
        got = wait_until(lambda: [e for e in self.events(program) if e["event"] == "release"] or None, 10,
                         what="the release event")
        self.assertEqual([e["event"] for e in self.events(program)], ["press", "release"])
        self.assertEqual((got[0]["x"], got[0]["y"]), end)

        self.bed.right_click(*start)
        wait_until(lambda: len(self.events(program)) == 3, 10, what="the right press")
        self.assertEqual(self.events(program)[-1]["event"], "right")


if __name__ == "__main__":
    unittest.main()
