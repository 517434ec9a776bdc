#!/usr/bin/env python3
"""Prints the Debian package's copyright file in Debian's machine-readable format
(https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/): the game's own
files, and the built-in font with the full text of its licences from
assets/fonts/LICENSE-BoramsolFallbackSans.txt."""

import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def indented(text: str) -> str:
    # Each line one space in; an empty line is " ." (the format's blank line).
    lines = text.replace("\r\n", "\n").strip("\n").split("\n")
    return "\n".join(" " + line if line.strip() else " ." for line in lines)


def main() -> int:
    font_licence = (ROOT / "assets" / "fonts" / "LICENSE-BoramsolFallbackSans.txt").read_text(
        encoding="utf-8")
    sys.stdout.write(f"""Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: boramsol
Comment: 보람솔 (Boramsol), a Korean proverb quiz for older adults.

Files: *
Copyright: 2026 Boramsol developers
License: LicenseRef-boramsol
 The game's own code, texts and pictures. No public licence has been chosen
 for them yet: they are shipped in this package for playing the game; ask the
 Boramsol developers before copying or changing them.

Files: usr/share/boramsol/assets/fonts/*
Copyright: 2010 NAVER Corporation (Nanum Gothic)
           2003 Bitstream, Inc. (Bitstream Vera, via DejaVu Sans)
           2026 Boramsol developers (the merged subset)
License: OFL-1.1 and Bitstream-Vera
{indented(font_licence)}
""")
    return 0


if __name__ == "__main__":
    sys.exit(main())
