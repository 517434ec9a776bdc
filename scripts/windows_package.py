#!/usr/bin/env python3
"""Packs the Windows program into the zip a player unzips and starts.

   windows_package.py --build BUILD --deps PREFIX --out ZIP

The zip holds one folder, boramsol/, with the two programs, assets/, the research
document, the licences of everything shipped (the libraries' from PREFIX/licenses,
the fonts' from assets/fonts) and the Korean read-me. Text files meant for Notepad
get CR LF line ends and a UTF-8 byte-order mark; names in Hangul are stored as
UTF-8 (with the zip flag that says so)."""

import argparse
import os
import pathlib
import sys
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
TOP = "boramsol"
FONT_SUFFIXES = {".ttf", ".otf", ".ttc", ".otc", ".woff", ".woff2"}


def notepad_text(path: pathlib.Path) -> bytes:
    text = path.read_text(encoding="utf-8").replace("\r\n", "\n").replace("\n", "\r\n")
    return b"\xef\xbb\xbf" + text.encode("utf-8")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--deps", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args()

    entries = []  # (name in the zip, bytes)
    for program in ("boramsol.exe", "boramsol-report.exe"):
        entries.append((program, (args.build / program).read_bytes()))
    assets = ROOT / "assets"
    for path in sorted(assets.rglob("*")):
        if path.is_file() and path.name != ".gitkeep":
            entries.append((path.relative_to(ROOT).as_posix(), path.read_bytes()))
    entries.append(("RESEARCH_BASIS.md", (ROOT / "RESEARCH_BASIS.md").read_bytes()))
    for path in sorted((args.deps / "licenses").glob("*.txt")):
        entries.append((f"licenses/{path.name}", notepad_text(path)))
    # Every file beside the fonts that is no font is a licence or a note that goes with them.
    for path in sorted((assets / "fonts").iterdir()):
        if path.is_file() and path.suffix.lower() not in FONT_SUFFIXES and path.name != ".gitkeep":
            entries.append((f"licenses/fonts/{path.name}", notepad_text(path)))
    readme = ROOT / "packaging" / "windows" / "읽어 주세요.txt"
    entries.append((readme.name, notepad_text(readme)))

    stamp = time.localtime()[:6]
    args.out.parent.mkdir(parents=True, exist_ok=True)
    partial = args.out.with_name(args.out.name + ".part")
    with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(f"{TOP}/{name}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: Windows reads the attributes as its own
            z.writestr(info, data)
    os.replace(partial, args.out)
    print(f"windows: {args.out} ({args.out.stat().st_size // 1024} KiB, {len(entries)} files)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
