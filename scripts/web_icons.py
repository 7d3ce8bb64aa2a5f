#!/usr/bin/env python3
"""Draws the page's icons (a pop-it: a rounded square of bubbles) as PNGs
at 192 and 512 pixels. Usage: web_icons.py OUT_DIR"""
import pathlib
import struct
import sys
import zlib


def png(path, size):
    bg, tray, bubble, shade = (123, 92, 255), (255, 120, 170), (255, 216, 77), (222, 176, 40)
    rows = []
    n, margin = 4, size * 0.14
    cell = (size - 2 * margin) / n
    r = cell * 0.38
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            c = bg
            # the tray: a rounded square
            ix, iy = min(max(x, margin), size - margin), min(max(y, margin), size - margin)
            rad = size * 0.12
            cx, cy = min(max(x, margin + rad), size - margin - rad), min(max(y, margin + rad), size - margin - rad)
            if (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad and ix == x and iy == y:
                c = tray
                bx = int((x - margin) // cell)
                by = int((y - margin) // cell)
                ox, oy = margin + (bx + 0.5) * cell, margin + (by + 0.5) * cell
                d2 = (x - ox) ** 2 + (y - oy) ** 2
                if d2 <= r * r:
                    c = shade if (y - oy) > r * 0.45 else bubble
            row += bytes(c)
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
                     chunk(b"IDAT", raw) + chunk(b"IEND", b""))


out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
for s in (192, 512):
    png(out / f"icon-{s}.png", s)
