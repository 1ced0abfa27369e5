#!/usr/bin/env python3
"""Draws the tray's paused icon from the program's own: every image greyed and washed out,
with a pause mark (two red bars on a white square) in its lower right quarter.

    python3 scripts/make_paused_icon.py     # writes src/platform/win32/resources/vantrel_paused.ico

Sizes: 16 and 32 (96 DPI: the tray's small icon and the large one), 24 and 48 (144 DPI);
24 is the 48 image halved, averaging each 2 x 2 block. Standard library only. Run it after
changing vantrel.ico; commit the generated file."""

from __future__ import annotations

import struct
from pathlib import Path

RESOURCES = Path(__file__).resolve().parent.parent / "src/platform/win32/resources"
SIZES = (16, 24, 32, 48)
MARK_BARS = (0xC0, 0x10, 0x10)  # RGB of the pause bars
MARK_GROUND = (0xFF, 0xFF, 0xFF)
MARK_EDGE = (0x60, 0x60, 0x60)


def read_icon(path: Path) -> dict[int, list[list[tuple[int, int, int, int]]]]:
    """The 32-bit images of an .ico, by width: rows top to bottom of (r, g, b, a)."""
    data = path.read_bytes()
    count = struct.unpack_from("<HHH", data, 0)[2]
    images = {}
    for i in range(count):
        _, _, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        header = struct.unpack_from("<IiiHHI", data, offset)
        width, height2, bpp = header[1], header[2], header[4]
        if bits != 32 or bpp != 32:
            continue
        height = height2 // 2
        pixels = offset + header[0]
        rows = []
        for y in range(height):
            start = pixels + (height - 1 - y) * width * 4  # stored bottom-up
            row = []
            for x in range(width):
                b, g, r, a = data[start + 4 * x:start + 4 * x + 4]
                row.append((r, g, b, a))
            rows.append(row)
        images[width] = rows
    return images


def halve(rows):
    """Each 2 x 2 block averaged, colours weighted by their alpha."""
    out = []
    for y in range(0, len(rows), 2):
        row = []
        for x in range(0, len(rows[0]), 2):
            block = [rows[y][x], rows[y][x + 1], rows[y + 1][x], rows[y + 1][x + 1]]
            alpha = sum(p[3] for p in block)
            if alpha == 0:
                row.append((0, 0, 0, 0))
                continue
            row.append(tuple(round(sum(p[c] * p[3] for p in block) / alpha) for c in range(3)) + (round(alpha / 4),))
        out.append(row)
    return out


def paused(rows):
    size = len(rows)
    grey = []
    for row in rows:
        out = []
        for r, g, b, a in row:
            y = round(0.299 * r + 0.587 * g + 0.114 * b)
            v = 110 + y * 145 // 255  # washed out: no pixel darker than 110
            out.append((v, v, v, a))
        grey.append(out)
    # The mark on a 16-pixel grid, scaled: a square of 9 x 9 in the lower right corner,
    # its edge one grid pixel, two bars 2 wide and 5 high inside.
    k = size / 16
    def span(a, b):
        return range(int(a * k), int(b * k))
    for gy in span(7, 16):
        for gx in span(7, 16):
            grey[gy][gx] = MARK_GROUND + (255,)
    for gy in list(span(7, 8)) + list(span(15, 16)):
        for gx in span(7, 16):
            grey[gy][gx] = MARK_EDGE + (255,)
    for gx in list(span(7, 8)) + list(span(15, 16)):
        for gy in span(7, 16):
            grey[gy][gx] = MARK_EDGE + (255,)
    for x0, x1 in ((9, 11), (12, 14)):
        for gy in span(9, 14):
            for gx in span(x0, x1):
                grey[gy][gx] = MARK_BARS + (255,)
    return grey


def entry(rows) -> bytes:
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def main():
    source = read_icon(RESOURCES / "vantrel.ico")
    images = []
    for size in SIZES:
        rows = source.get(size) or halve(source[size * 2])
        images.append(entry(paused(rows)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    (RESOURCES / "vantrel_paused.ico").write_bytes(bytes(out))


if __name__ == "__main__":
    main()
