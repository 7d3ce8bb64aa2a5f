#!/usr/bin/env python3
"""Cuts the DejaVu fonts down to the characters the game can show: every
character of the game's and the content's sources (their texts, escaped ones too), printable
ASCII (typed names), the country names of iso-codes (the leaderboard's
countries), every language's texts (po/) and the country names of each
language's catalogue (LOCALE_DIR/<language>/LC_MESSAGES/iso_3166-1.mo),
Latin letters only: these go in the page's first download.

With PACK_DIR, also cuts the fonts of the other scripts, which the page
fetches only when a language or a typed name needs them:
- arabic: Noto Sans Arabic, both weights, the Arabic blocks and their
  presentation forms, with every shaping table;
- devanagari: Noto Sans Devanagari, both weights, the Devanagari blocks;
- cjk: Noto Sans CJK (its Japanese face), regular only, its outlines made
  TrueType ones: the kana, CJK
  punctuation and half/full-width forms, the 2965 kanji of JIS X 0208's
  first level (the everyday ones, the school kanji among them) and every
  kanji of the message catalogues;
- hangul: the same face, regular only: the 2350 hangul syllables of
  KS X 1001, the jamo, and every syllable of the message catalogues.
- extended: DejaVu Sans, both weights: the rest of Latin-1 and Latin
  Extended-A and -B, Greek, Cyrillic, the general punctuation and the
  currency signs;
- names: the languages' own names only (a few glyphs of each script).
Usage: web_fonts.py SOURCE_DIR OUT_DIR [PACK_DIR [LOCALE_DIR]]"""
import gettext
import json
import os
import re
import pathlib
import subprocess
import sys

try:
    import fontTools  # noqa: F401  (Debian's python3-fonttools is the system Python's)
except ImportError:
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("web_fonts: fontTools is missing (install python3-fonttools)")

src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
chars = {chr(c) for c in range(0x20, 0x7F)} | set("\u00a0\u2026\u2013\u2014\u2018\u2019\u201c\u201d\u00d7\ufffd")
# Texts may spell a character as escaped UTF-8 bytes ("\xC2\xB7") or as "\u00b7".
byte_runs = re.compile(r"(?:\\x[0-9A-Fa-f]{2})+")
code_points = re.compile(r"\\[uU]([0-9A-Fa-f]{4,8})")
for folder in ("src/content", "src/game", "src/engine/scene"):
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
# The characters of every message catalogue (msgstr lines of the .po files).
catalogue = set()
for po in src.rglob("*.po"):
    if any(part.startswith("build") for part in po.relative_to(src).parts):
        continue
    for line in po.read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("msgstr") or line.startswith('"'):
            catalogue |= set(line)
# The languages' own names (the Settings card's language list).
catalogue |= set((src / "src/engine/core/Translate.cpp").read_text(encoding="utf-8"))
# And the country names of every language's catalogue.
if len(sys.argv) > 4:
    for mo in pathlib.Path(sys.argv[4]).glob("*/LC_MESSAGES/iso_3166-1.mo"):
        with open(mo, "rb") as f:
            for text in gettext.GNUTranslations(f)._catalog.values():
                catalogue |= set(text)
# The Latin letters of the catalogues show on the first screen; Greek and
# Cyrillic come with the "extended" pack.
chars |= {c for c in catalogue if ord(c) < 0x250 or 0x1E00 <= ord(c) <= 0x1EFF or 0x2000 <= ord(c) <= 0x20CF}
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

if len(sys.argv) < 4:
    sys.exit(0)
packs = pathlib.Path(sys.argv[3])
packs.mkdir(parents=True, exist_ok=True)


def find(name):
    for d in ("/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto", "/usr/share/fonts/noto"):
        if (pathlib.Path(d) / name).exists():
            return pathlib.Path(d) / name
    sys.exit(f"web_fonts: {name} is not on this system (install fonts-noto-core and fonts-noto-cjk)")


def ranges(*pairs):
    return {chr(c) for a, b in pairs for c in range(a, b + 1)}


def decoded(codec, leads, trails):
    out = set()
    for lead in leads:
        for trail in trails:
            try:
                out |= set(bytes([lead, trail]).decode(codec))
            except UnicodeDecodeError:
                pass
    return out


common = set(" !\"#%&'()*+,-./0123456789:;?@[]_{}\u00a0\u00b7\u2026\u200c\u200d\u25cc")
arabic = ranges((0x0600, 0x06FF), (0x0750, 0x077F), (0x08A0, 0x08FF), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF))
devanagari = ranges((0x0900, 0x097F), (0xA8E0, 0xA8FF), (0x1CD0, 0x1CFF))
cjk = ranges((0x3000, 0x30FF), (0x31F0, 0x31FF), (0xFF00, 0xFFEF))
cjk |= decoded("euc_jp", range(0xB0, 0xD0), range(0xA1, 0xFF))  # JIS X 0208 level 1: rows 16 to 47
cjk |= {c for c in catalogue if 0x2E80 <= ord(c) <= 0x9FFF}
hangul = ranges((0x1100, 0x11FF), (0x3130, 0x318F))
hangul |= decoded("euc_kr", range(0xB0, 0xC9), range(0xA1, 0xFF))  # KS X 1001's syllables
hangul |= {c for c in catalogue if 0xAC00 <= ord(c) <= 0xD7AF}
extended = ranges((0x00A0, 0x052F), (0x2000, 0x206F), (0x20A0, 0x20CF))
pack_fonts = [
    (fonts / "DejaVuSans.ttf", "DejaVuSansExtended.ttf", extended | common, 0),
    (fonts / "DejaVuSans-Bold.ttf", "DejaVuSansExtended-Bold.ttf", extended | common, 0),
]
# The Latin letters are shaped plainly, as the first download's are: no kerning, no ligatures.
plain = {"DejaVuSansExtended.ttf", "DejaVuSansExtended-Bold.ttf", "LanguageNames-Cyrillic.ttf"}
pack_fonts += [
    ("NotoSansArabic-Regular.ttf", "NotoSansArabic-Regular.ttf", arabic | common, 0),
    ("NotoSansArabic-Bold.ttf", "NotoSansArabic-Bold.ttf", arabic | common, 0),
    ("NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Regular.ttf", devanagari | common, 0),
    ("NotoSansDevanagari-Bold.ttf", "NotoSansDevanagari-Bold.ttf", devanagari | common, 0),
    ("NotoSansCJK-Regular.ttc", "NotoSansCJK-Regular.ttf", cjk | common, 0),
    ("NotoSansCJK-Regular.ttc", "NotoSansHangul-Regular.ttf", hangul | common, 0),
]
# The languages' own names (the language button), a few glyphs of each
# script, fetched right after the first screen so that every name reads
# before its language's pack comes.
own_names = set()
for name in re.findall(r'\{"[A-Za-z_]+", "([^"]+)", (?:true|false)\}',
                       (src / "src/engine/core/Translate.cpp").read_text(encoding="utf-8")):
    own_names |= set(name)
pack_fonts += [
    (fonts / "DejaVuSans.ttf", "LanguageNames-Cyrillic.ttf", {c for c in own_names if 0x0370 <= ord(c) <= 0x052F}, 0),
    ("NotoSansArabic-Regular.ttf", "LanguageNames-Arabic.ttf", own_names & arabic, 0),
    ("NotoSansDevanagari-Regular.ttf", "LanguageNames-Devanagari.ttf", own_names & devanagari, 0),
    ("NotoSansCJK-Regular.ttc", "LanguageNames-Japanese.ttf", {c for c in own_names if 0x2E80 <= ord(c) <= 0x9FFF}, 0),
    ("NotoSansCJK-Regular.ttc", "LanguageNames-Korean.ttf", {c for c in own_names if 0xAC00 <= ord(c) <= 0xD7AF}, 0),
]


def to_truetype(path):
    """The CJK faces' CFF outlines as TrueType ones (quadratic, within one
    font unit), so the page's FreeType needs one outline driver only."""
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import TTFont, newTable
    font = TTFont(path)
    order = font.getGlyphOrder()
    glyphs = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for g in order:
        pen = TTGlyphPen(glyphs)
        glyphs[g].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyf[g] = pen.glyph()
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    for table in ("CFF ", "VORG"):
        if table in font:
            del font[table]
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs", "maxStackElements",
                  "maxSizeOfInstructions", "maxComponentElements", "maxComponentDepth"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    font["post"].formatType = 3.0
    font["head"].glyphDataFormat = 0
    font.sfntVersion = "\x00\x01\x00\x00"
    font.save(path)


for source, name, keep, number in pack_fonts:
    text = packs / (name + ".txt")
    text.write_text("".join(sorted(keep)), encoding="utf-8")
    source = source if isinstance(source, pathlib.Path) else find(source)
    subprocess.run(["pyftsubset", str(source), f"--font-number={number}", f"--text-file={text}",
                    f"--output-file={packs / name}", "--no-hinting",
                    "--layout-features=" if name in plain else "--layout-features=*",
                    "--name-IDs=0,1,2,3,4,5,6,13,14",
                    "--drop-tables+=FFTM,DSIG" + (",GSUB,GPOS,kern" if name in plain else "")], check=True)
    text.unlink()
    if name.startswith(("NotoSansCJK", "NotoSansHangul", "LanguageNames-Japanese", "LanguageNames-Korean")):
        to_truetype(packs / name)
