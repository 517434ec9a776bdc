#!/usr/bin/python3
"""Builds assets/fonts/BoramsolFallbackSans.ttf, the small built-in font that the
game falls back to when neither a bundled Korean font nor an installed one can be
loaded. It is DejaVu Sans (Bitstream Vera licence, see LICENSE-BoramsolFallbackSans.txt)
cut down to Basic Latin, Latin-1 and a few punctuation marks, and renamed as that
licence asks of modified copies.

Usage: make_fallback_font.py SOURCE.ttf OUTPUT.ttf   (needs Debian's python3-fonttools)
"""
import sys
from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Boramsol Fallback Sans"


def main(src: str, dst: str) -> None:
    opts = subset.Options()
    opts.layout_features = ["kern"]
    opts.hinting = True
    opts.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    opts.notdef_outline = True
    font = TTFont(src)
    sub = subset.Subsetter(opts)
    # Basic Latin, Latin-1, middle dot, dashes, quotes, ellipsis, replacement char.
    unicodes = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + [
        0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0xFFFD]
    sub.populate(unicodes=unicodes)
    sub.subset(font)
    names = font["name"]
    for rec in list(names.names):
        if rec.nameID in (1, 4, 16):
            rec.string = FAMILY
        elif rec.nameID == 3:
            rec.string = FAMILY + " Regular"
        elif rec.nameID == 6:
            rec.string = FAMILY.replace(" ", "")
        elif rec.nameID == 0:
            rec.string = ("Derived from DejaVu Sans; Bitstream Vera Sans (c) 2003 Bitstream, Inc. "
                          "DejaVu changes are in the public domain.")
    font.save(dst)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
