#!/usr/bin/env python3
"""Makes the text font's source: the 256 code page 437 glyphs in 8x16
cells, taken from Terminus Font's 8x16 bold bitmap font (Debian's
xfonts-terminus, a PCF file) through the code page's table in cp437.cpp, so
that every cell is drawn with the glyph of the very character that the
terminal is sent for it.

    make_text_font.py FONT.pcf[.gz] CP437_CPP OUT.cpp

It stops with a message when the font lacks a glyph of the code page, when
a glyph is not 8 pixels wide or leaves the 16 rows, or when the table in
CP437_CPP is not the one it knows how to read. Code 0 is left blank, as the
screen shows it.
"""
import gzip
import re
import struct
import sys
from pathlib import Path

CELL_WIDTH, CELL_HEIGHT = 8, 16

# The PCF tables this needs (the X server's bitmap font format).
PCF_ACCELERATORS, PCF_METRICS, PCF_BITMAPS, PCF_BDF_ENCODINGS, PCF_BDF_ACCELERATORS = 1 << 1, 1 << 2, 1 << 3, 1 << 5, 1 << 8
PCF_BYTE_MSB, PCF_BIT_MSB, PCF_COMPRESSED_METRICS = 1 << 2, 1 << 3, 0x100


def fail(message):
    sys.exit(f"make_text_font.py: {message}")


def read_pcf(path):
    """The font's glyphs as {code point: 16 rows, bit 7 the leftmost pixel}."""
    data = Path(path).read_bytes()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:4] != b"\x01fcp":
        fail(f"{path} is no PCF font")
    (count,) = struct.unpack_from("<i", data, 4)
    tables = {}
    for i in range(count):
        kind, _, _, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
        tables[kind] = offset

    def table(kind):
        if kind not in tables:
            fail(f"{path} has no table {kind}")
        offset = tables[kind]
        (fmt,) = struct.unpack_from("<i", data, offset)
        return fmt, ">" if fmt & PCF_BYTE_MSB else "<", offset + 4

    fmt, order, at = table(PCF_METRICS)
    metrics = []  # (left bearing, right bearing, ascent, descent, advance)
    if fmt & PCF_COMPRESSED_METRICS:
        (n,) = struct.unpack_from(order + "h", data, at)
        for i in range(n):
            left, right, advance, ascent, descent = (b - 0x80 for b in data[at + 2 + 5 * i:at + 7 + 5 * i])
            metrics.append((left, right, ascent, descent, advance))
    else:
        (n,) = struct.unpack_from(order + "i", data, at)
        for i in range(n):
            left, right, advance, ascent, descent, _ = struct.unpack_from(order + "hhhhhH", data, at + 4 + 12 * i)
            metrics.append((left, right, ascent, descent, advance))

    fmt, order, at = table(PCF_BITMAPS)
    if not fmt & PCF_BIT_MSB or (not fmt & PCF_BYTE_MSB and (fmt >> 4) & 3):
        fail(f"{path}: bitmaps in a bit order this does not read")
    pad = 1 << (fmt & 3)
    (n,) = struct.unpack_from(order + "i", data, at)
    offsets = struct.unpack_from(order + f"{n}i", data, at + 4)
    bits_at = at + 4 + 4 * n + 16

    fmt, order, at = table(PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in tables else PCF_ACCELERATORS)
    font_ascent, font_descent = struct.unpack_from(order + "ii", data, at + 8)
    if font_ascent + font_descent != CELL_HEIGHT:
        fail(f"{path} is {font_ascent + font_descent} pixels high, not {CELL_HEIGHT}")

    fmt, order, at = table(PCF_BDF_ENCODINGS)
    first2, last2, first1, last1, _ = struct.unpack_from(order + "5h", data, at)
    per_row = last2 - first2 + 1
    index = struct.unpack_from(order + f"{per_row * (last1 - first1 + 1)}H", data, at + 10)

    glyphs = {}
    for byte1 in range(first1, last1 + 1):
        for byte2 in range(first2, last2 + 1):
            g = index[(byte1 - first1) * per_row + byte2 - first2]
            if g == 0xFFFF:
                continue
            code = byte1 << 8 | byte2
            left, right, ascent, descent, advance = metrics[g]
            if advance != CELL_WIDTH:
                fail(f"{path}: U+{code:04X} is {advance} pixels wide")
            stride = (right - left + 8 * pad - 1) // (8 * pad) * pad
            rows = [0] * CELL_HEIGHT
            for y in range(ascent + descent):
                line = int.from_bytes(data[bits_at + offsets[g] + y * stride:bits_at + offsets[g] + (y + 1) * stride], "big")
                for x in range(right - left):
                    if line >> (stride * 8 - 1 - x) & 1:
                        column, row = left + x, font_ascent - ascent + y
                        if not (0 <= column < CELL_WIDTH and 0 <= row < CELL_HEIGHT):
                            fail(f"{path}: U+{code:04X} leaves its 8x16 cell")
                        rows[row] |= 0x80 >> column
            glyphs[code] = rows
    return glyphs


def read_code_page(path):
    """The Unicode character of each of the 256 codes, from cp437.cpp's two tables."""
    source = Path(path).read_text()

    def entries(name, count):
        match = re.search(name + r"\{(.*?)\};", source, re.S)
        chars = re.findall(r"U'(\\u[0-9A-Fa-f]{4}|[^'\\])'", match.group(1)) if match else []
        if len(chars) != count:
            fail(f"{path}: {name} holds {len(chars)} characters, not {count}")
        return [int(c[2:], 16) if c.startswith("\\u") else ord(c) for c in chars]

    return entries("low_glyphs", 32) + list(range(32, 127)) + entries("high_glyphs", 129)


def main(font_path, code_page_path, out_path):
    glyphs = read_pcf(font_path)
    code_page = read_code_page(code_page_path)
    missing = [f"{code} (U+{u:04X})" for code, u in enumerate(code_page) if code and u not in glyphs]
    if missing:
        fail(f"{font_path} has no glyph for the codes {', '.join(missing)}")
    rows = [[0] * CELL_HEIGHT] + [glyphs[u] for u in code_page[1:]]
    lines = [
        "// Made by screen/model/make_text_font.py from " + Path(font_path).name + ": do not edit.",
        "// The glyphs are Terminus Font's 8x16 bold face, Copyright (c) 2010-2014",
        "// Dimitar Toshkov Zhekov, licensed under the SIL Open Font License 1.1",
        "// (/usr/share/doc/xfonts-terminus/copyright holds its text).",
        '#include "screen/model/text_font.h"',
        "",
        "namespace screen {",
        "",
        "const std::uint8_t text_font_rows[256][16] = {",
    ]
    for code, glyph in enumerate(rows):
        lines.append(f"    {{{', '.join(f'0x{r:02X}' for r in glyph)}}}, // {code} U+{code_page[code]:04X}")
    lines += ["};", "", "} // namespace screen", ""]
    Path(out_path).write_text("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
