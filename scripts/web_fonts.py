#!/usr/bin/env python3
"""Cuts the DejaVu fonts down to the characters the game can show: every
character of the game's and the content's sources (their texts), printable
ASCII (typed names) and the country names of iso-codes (the leaderboard's
countries). Usage: web_fonts.py SOURCE_DIR OUT_DIR"""
import json
import pathlib
import subprocess
import sys

src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
chars = {chr(c) for c in range(0x20, 0x7F)} | set("\u00a0\u2026\u2013\u2014\u2018\u2019\u201c\u201d\u00d7\ufffd")
for folder in ("src/content", "src/game", "src/engine/scene"):
    for f in (src / folder).rglob("*.cpp"):
        chars |= set(f.read_text(encoding="utf-8", errors="replace"))
iso = pathlib.Path("/usr/share/iso-codes/json/iso_3166-1.json")
if iso.exists():
    for c in json.loads(iso.read_text(encoding="utf-8"))["3166-1"]:
        for key in ("name", "common_name", "official_name"):
            chars |= set(c.get(key, ""))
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
                    "--no-hinting", "--layout-features=", "--name-IDs=", "--drop-tables+=FFTM,GSUB,GPOS,kern"],
                   check=True)
