#!/usr/bin/env python3
"""Cuts the DejaVu fonts down to the characters the game can show: every
character of the game's and the content's sources (their texts, escaped ones too), printable
ASCII (typed names), the country names of iso-codes (the leaderboard's
countries), every language's texts (po/) and the country names of each
language's catalogue (LOCALE_DIR/<language>/LC_MESSAGES/iso_3166-1.mo).
Usage: web_fonts.py SOURCE_DIR OUT_DIR [LOCALE_DIR]"""
import gettext
import json
import re
import pathlib
import subprocess
import sys

src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
chars = {chr(c) for c in range(0x20, 0x7F)} | set("\u00a0\u2026\u2013\u2014\u2018\u2019\u201c\u201d\u00d7\ufffd")
# Texts may spell a character as escaped UTF-8 bytes ("\xC2\xB7") or as "\u00b7".
byte_runs = re.compile(r"(?:\\x[0-9A-Fa-f]{2})+")
code_points = re.compile(r"\\[uU]([0-9A-Fa-f]{4,8})")
for folder in ("src/content", "src/game", "src/engine/scene", "src/engine/core"):
    for f in (src / folder).rglob("*.cpp"):
        code = f.read_text(encoding="utf-8", errors="replace")
        chars |= set(code)
        for run in byte_runs.findall(code):
            chars |= set(bytes.fromhex(run.replace("\\x", "")).decode("utf-8", errors="ignore"))
        for hex_digits in code_points.findall(code):
            if int(hex_digits, 16) <= 0x10FFFF:
                chars.add(chr(int(hex_digits, 16)))
iso = pathlib.Path("/usr/share/iso-codes/json/iso_3166-1.json")
if iso.exists():
    for c in json.loads(iso.read_text(encoding="utf-8"))["3166-1"]:
        for key in ("name", "common_name", "official_name"):
            chars |= set(c.get(key, ""))
for po in (src / "po").glob("*.po"):
    chars |= set(po.read_text(encoding="utf-8"))
if len(sys.argv) > 3:
    for mo in pathlib.Path(sys.argv[3]).glob("*/LC_MESSAGES/iso_3166-1.mo"):
        with open(mo, "rb") as f:
            for text in gettext.GNUTranslations(f)._catalog.values():
                chars |= set(text)
chars = {c for c in chars if c >= " "}
out.mkdir(parents=True, exist_ok=True)
text = out / "chars.txt"
text.write_text("".join(sorted(chars)), encoding="utf-8")
fonts = None
for d in ("/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"):
    if (pathlib.Path(d) / "DejaVuSans.ttf").exists():
        fonts = pathlib.Path(d)
        break
if not fonts:
    sys.exit("web_fonts: DejaVuSans.ttf is not on this system (install fonts-dejavu-core)")
for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
    subprocess.run(["pyftsubset", str(fonts / name), f"--text-file={text}", f"--output-file={out / name}",
                    "--no-hinting", "--layout-features=",
                    # The copyright (0), names (1-6) and licence (13, 14) records stay: the
                    # fonts' licence asks that every copy keeps its notice.
                    "--name-IDs=0,1,2,3,4,5,6,13,14", "--drop-tables+=FFTM,GSUB,GPOS,kern"],
                   check=True)
