#!/usr/bin/env python3
"""Writes tests/data/cp1251_utf8.txt: for each byte 00..FF, its character in
Windows code page 1251 as UTF-8 bytes, or "-" for a byte that the code page
leaves unassigned (0x98). The table comes from Python's own cp1251 codec, so
that the program's conversion through iconv is checked against a conversion
made elsewhere. With --check FILE it compares FILE with the table instead."""
import pathlib
import sys

def table():
    lines = ["# byte, then its UTF-8 bytes or - when unassigned; made by tools/gen_cp1251_table.py"]
    for b in range(256):
        try:
            utf8 = bytes([b]).decode("cp1251").encode("utf-8").hex().upper()
        except UnicodeDecodeError:
            utf8 = "-"
        lines.append(f"{b:02X} {utf8}")
    return "\n".join(lines) + "\n"

if len(sys.argv) == 3 and sys.argv[1] == "--check":
    if pathlib.Path(sys.argv[2]).read_text() != table():
        sys.exit(f"{sys.argv[2]} differs from the table of Python's cp1251 codec")
else:
    out = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "cp1251_utf8.txt"
    out.write_text(table())
