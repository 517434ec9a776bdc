#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Builds the game's two own fonts:
  - assets/fonts/BoramsolFallbackSans.ttf, the small built-in font that the game falls
    back to when neither a bundled Korean font nor an installed one can be loaded, so
    that the game reads on a machine with no Korean font at all (compiled into the
    program, the browser's too);
  - with --names, assets/fonts/BoramsolNamesSans.ttf, the face the desktop program
    opens, only when a text needs it, for the letters of a player's name that neither
    the interface font nor an installed font has: every Hangul syllable (11,172), the
    Hangul compatibility jamo, Basic Latin, Latin-1 and Latin Extended-A. It is a file
    beside the program, never part of the browser's site.

The fallback font is two fonts cut down and merged:
  - Nanum Gothic (SIL Open Font License 1.1) for Basic Latin and every other character
    of the game's own texts: the Hangul of the catalogue, the proverb bank, the guide
    and the screens' texts, gathered from the string literals of the game's sources
    and the texts of content/*.json (content/, engine/, presentation/);
  - DejaVu Sans (Bitstream Vera licence) for the rest of Latin-1 and a few punctuation
    marks.
"Nanum" is a Reserved Font Name of its licence and "Bitstream"/"Vera" may not name a
modified copy, so the results are named "Boramsol Fallback Sans" and "Boramsol Names
Sans" and carry neither font's names. Both licences are in
assets/fonts/LICENSE-BoramsolFallbackSans.txt and LICENSE-BoramsolNamesSans.txt.
The names font takes the Hangul and Basic Latin from Nanum Gothic and the rest of its
Latin from DejaVu Sans, as the fallback font does.

Usage: make_fallback_font.py [--names] [OUTPUT.ttf [NANUM.ttf [DEJAVU.ttf]]]
(Debian's python3-fonttools, fonts-nanum and fonts-dejavu-core; run it again after a
new text with a character the font lacks: the test suite says when.)
"""
import json
import os
import re
import sys
import tempfile

from fontTools import subset
from fontTools.merge import Merger, Options as MergeOptions
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FALLBACK_FAMILY = "Boramsol Fallback Sans"
NAMES_FAMILY = "Boramsol Names Sans"
TEXT_FOLDERS = ("content", "engine", "presentation")
STRING_LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')

LATIN = list(range(0x20, 0x7F))
# Latin-1, dashes, quotes, ellipsis, middle dot, replacement character.
EXTRA_LATIN = list(range(0xA0, 0x100)) + [0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0xFFFD]
# What a name may be written in: every Hangul syllable and compatibility jamo, and
# Latin up to Latin Extended-A.
HANGUL_SYLLABLES = list(range(0xAC00, 0xD7A4))
HANGUL_COMPATIBILITY_JAMO = list(range(0x3131, 0x318F))
NAMES_LATIN = EXTRA_LATIN + list(range(0x100, 0x180))


def game_text_characters(root: str) -> set:
    """Every code point above Basic Latin in a string literal of the game's sources."""
    found = set()
    for folder in TEXT_FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                path = os.path.join(dirpath, name)
                if name == "page_texts.json":
                    continue  # shown by the browser page alone, in the browser's type
                if name.endswith(".json"):
                    # The texts written once in content/*.json.
                    with open(path, encoding="utf-8") as f:
                        for text in json_strings(json.load(f)):
                            found.update(ord(c) for c in text if ord(c) > 0x7E)
                    continue
                if not name.endswith((".h", ".cpp")):
                    continue
                with open(path, encoding="utf-8") as f:
                    for literal in STRING_LITERAL.findall(f.read()):
                        found.update(ord(c) for c in literal if ord(c) > 0x7E)
    return found


def json_strings(value):
    """Every string of a JSON value, keys included."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for item in value:
            yield from json_strings(item)
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from json_strings(item)


def cut(src: str, unicodes: list, dst: str) -> None:
    opts = subset.Options()
    opts.layout_features = ["kern"]
    opts.hinting = False  # two fonts' hinting programs cannot be merged
    opts.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    opts.notdef_outline = True
    opts.drop_tables += ["TSI0", "TSI1", "TSI2", "TSI3", "TSI5", "DSIG", "MATH", "FFTM"]
    font = TTFont(src)
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=unicodes)
    sub.subset(font)
    if font["head"].unitsPerEm != 1000:
        scale_upem(font, 1000)
    font.save(dst)


def rename(font: TTFont, family: str) -> None:
    names = font["name"]
    names.names = []
    notice = ("Korean letters and Basic Latin from Nanum Gothic, Copyright (c) 2010, NAVER Corporation, "
              "under the SIL Open Font License 1.1; other Latin from DejaVu Sans, Copyright (c) 2003 by "
              "Bitstream, Inc., DejaVu changes in the public domain. Cut down and merged for Boramsol.")
    for name_id, text in ((0, notice), (1, family), (2, "Regular"), (3, family + " Regular"),
                          (4, family), (5, "Version 1.0"), (6, family.replace(" ", "")),
                          (13, "This Font Software is licensed under the SIL Open Font License, Version 1.1."),
                          (14, "https://openfontlicense.org")):
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)


def build(dst: str, nanum: str, dejavu: str, wanted: set, latin: list, family: str) -> None:
    """Merges `wanted` from Nanum Gothic and `latin` (what Nanum Gothic lacks of it)
    from DejaVu Sans into `dst`, named `family`."""
    nanum_cmap = TTFont(nanum).getBestCmap()
    missing = sorted(c for c in wanted if c not in nanum_cmap and c not in latin)
    if missing:
        sys.exit("Nanum Gothic lacks: " + " ".join(f"U+{c:04X}" for c in missing))
    from_nanum = sorted(c for c in wanted if c in nanum_cmap)
    from_dejavu = sorted(set(latin) - set(from_nanum))
    dejavu_cmap = TTFont(dejavu).getBestCmap()
    missing = sorted(c for c in from_dejavu if c not in dejavu_cmap)
    if missing:
        sys.exit("DejaVu Sans lacks: " + " ".join(f"U+{c:04X}" for c in missing))
    with tempfile.TemporaryDirectory() as tmp:
        korean, other = os.path.join(tmp, "korean.ttf"), os.path.join(tmp, "latin.ttf")
        cut(nanum, from_nanum, korean)
        cut(dejavu, from_dejavu, other)
        merged = Merger(options=MergeOptions(drop_tables=["vhea", "vmtx"])).merge([korean, other])
    # The line metrics of the Korean face, which the screens were laid out for.
    ref = TTFont(nanum)
    for table, fields in (("hhea", ("ascent", "descent", "lineGap")),
                          ("OS/2", ("sTypoAscender", "sTypoDescender", "sTypoLineGap", "usWinAscent",
                                    "usWinDescent"))):
        for field in fields:
            setattr(merged[table], field, getattr(ref[table], field))
    rename(merged, family)
    merged.save(dst)
    print(f"{dst}: {len(from_nanum)} characters from Nanum Gothic, {len(from_dejavu)} from DejaVu Sans, "
          f"{os.path.getsize(dst)} bytes")


def main(dst: str, nanum: str, dejavu: str, names: bool) -> None:
    if names:
        wanted = set(LATIN) | set(HANGUL_SYLLABLES) | set(HANGUL_COMPATIBILITY_JAMO)
        build(dst, nanum, dejavu, wanted, NAMES_LATIN, NAMES_FAMILY)
    else:
        build(dst, nanum, dejavu, set(LATIN) | game_text_characters(ROOT), EXTRA_LATIN, FALLBACK_FAMILY)


if __name__ == "__main__":
    args = sys.argv[1:]
    names = "--names" in args
    args = [a for a in args if a != "--names"]
    default = "BoramsolNamesSans.ttf" if names else "BoramsolFallbackSans.ttf"
    main(args[0] if len(args) > 0 else os.path.join(ROOT, "assets/fonts", default),
         args[1] if len(args) > 1 else "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
         args[2] if len(args) > 2 else "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         names)
