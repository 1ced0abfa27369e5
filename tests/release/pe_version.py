"""The version resource of a Windows program or library, read from the file's own bytes.

A PE file's resources hang under a three-level directory (type, name, language) in the
section its data directory names; the version resource (type 16) is a VS_VERSIONINFO tree:
a fixed block of numbers and, under StringFileInfo, one table of named strings per
language."""

from __future__ import annotations

import struct
from dataclasses import dataclass, field

RT_VERSION = 16
FIXED_SIGNATURE = 0xFEEF04BD


class NotReadable(ValueError):
    pass


@dataclass
class VersionInfo:
    file_version: tuple[int, int, int, int]
    product_version: tuple[int, int, int, int]
    file_type: int
    # Per language-and-code-page key (such as "080404B0"): name -> text.
    strings: dict[str, dict[str, str]] = field(default_factory=dict)


@dataclass
class _Section:
    rva: int
    size: int
    offset: int
    raw_size: int


def _sections_and_resources(data: bytes) -> tuple[list[_Section], int, int]:
    if data[:2] != b"MZ":
        raise NotReadable("not a Windows program (no MZ header)")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise NotReadable("no PE header")
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    if magic == 0x10B:
        directories = optional + 96
    elif magic == 0x20B:
        directories = optional + 112
    else:
        raise NotReadable(f"unknown optional header {magic:#x}")
    rva, size = struct.unpack_from("<II", data, directories + 2 * 8)
    sections = []
    for n in range(count):
        at = optional + optional_size + 40 * n
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<IIII", data, at + 8)
        sections.append(_Section(virtual_address, virtual_size, raw_offset, raw_size))
    return sections, rva, size


def _offset(sections: list[_Section], rva: int) -> int:
    for s in sections:
        if s.rva <= rva < s.rva + max(s.size, s.raw_size):
            return s.offset + (rva - s.rva)
    raise NotReadable(f"address {rva:#x} lies in no section")


def _entries(data: bytes, base: int, directory: int) -> list[tuple[int, int]]:
    named, ids = struct.unpack_from("<HH", data, base + directory + 12)
    out = []
    for n in range(named + ids):
        name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * n)
        out.append((name, target))
    return out


def version_resource(data: bytes) -> bytes:
    """The bytes of the file's first version resource."""
    sections, rva, size = _sections_and_resources(data)
    if not rva or not size:
        raise NotReadable("the file has no resources")
    base = _offset(sections, rva)
    for type_id, type_dir in _entries(data, base, 0):
        if type_id != RT_VERSION or not type_dir & 0x80000000:
            continue
        names = _entries(data, base, type_dir & 0x7FFFFFFF)
        if not names or not names[0][1] & 0x80000000:
            break
        languages = _entries(data, base, names[0][1] & 0x7FFFFFFF)
        if not languages or languages[0][1] & 0x80000000:
            break
        data_rva, data_size = struct.unpack_from("<II", data, base + languages[0][1])
        at = _offset(sections, data_rva)
        return data[at:at + data_size]
    raise NotReadable("the file has no version resource")


def _align(n: int) -> int:
    return (n + 3) & ~3


def _block(data: bytes, at: int) -> tuple[str, int, bytes, int, int]:
    """One node: its key, its type (1 text, 0 binary), its value's bytes, where its
    children start and where it ends."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    if length < 6 or at + length > len(data):
        raise NotReadable(f"a version block at {at} of length {length} runs past the resource")
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise NotReadable("a version block's key has no end")
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = _align(key_end + 2)
    # A text value's length counts characters, a binary one's bytes.
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = data[value_at:min(value_at + value_bytes, end)]
    children = _align(value_at + value_bytes) if value_length else value_at
    return key, kind, value, min(children, end), end


def _children(data: bytes, start: int, end: int):
    at = start
    while at + 6 <= end:
        length = struct.unpack_from("<H", data, at)[0]
        if length == 0:
            break
        yield at
        at = _align(at + length)


def read_version_info(data: bytes) -> VersionInfo:
    """The numbers and strings of a PE file's version resource."""
    resource = version_resource(data)
    key, _, value, children, end = _block(resource, 0)
    if key != "VS_VERSION_INFO":
        raise NotReadable(f"the version resource starts with {key!r}")
    if len(value) < 52:
        raise NotReadable("the version resource has no fixed block")
    fixed = struct.unpack_from("<13I", value)
    if fixed[0] != FIXED_SIGNATURE:
        raise NotReadable(f"the fixed block's signature is {fixed[0]:#x}")

    def quad(ms: int, ls: int) -> tuple[int, int, int, int]:
        return ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF

    info = VersionInfo(quad(fixed[2], fixed[3]), quad(fixed[4], fixed[5]), fixed[9])
    for child in _children(resource, children, end):
        name, _, _, grandchildren, child_end = _block(resource, child)
        if name != "StringFileInfo":
            continue
        for table in _children(resource, grandchildren, child_end):
            language, _, _, strings_at, table_end = _block(resource, table)
            strings = info.strings.setdefault(language, {})
            for string in _children(resource, strings_at, table_end):
                string_key, _, text, _, _ = _block(resource, string)
                strings[string_key] = text.decode("utf-16-le").split("\0", 1)[0]
    return info


def pe_time_stamp(data: bytes) -> int:
    """The link time the file header records (0 when none was written)."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<I", data, pe + 8)[0]
