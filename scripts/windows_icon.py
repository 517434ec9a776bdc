#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Makes the Windows icon of the programs, the setup and the shortcuts from the game's
icon picture: one .ico with the sizes Explorer, the Start menu, the title bar and the
task bar ask for (16, 24, 32, 48 and 256 pixels), so that Windows never scales one
picture itself.

   windows_icon.py SOURCE.png OUT.ico

ImageMagick's convert scales each size; the small ones are stored as bitmaps, the
256-pixel one as PNG (as Windows itself stores it; a bitmap would weigh 270 KB more in
every program)."""

import os
import pathlib
import struct
import subprocess
import sys
import tempfile

SMALL = (48, 32, 24, 16)
LARGE = 256


def entries(ico: bytes) -> list[tuple[bytes, bytes]]:
    """(16-byte directory entry without its offset, picture) of each image of an .ico."""
    reserved, kind, count = struct.unpack_from("<HHH", ico)
    if reserved != 0 or kind != 1:
        raise ValueError("not an icon file")
    out = []
    for i in range(count):
        head = ico[6 + 16 * i: 6 + 16 * i + 12]
        size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
        out.append((head, ico[offset:offset + size]))
    return out


def main() -> int:
    source, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as scratch:
        small = pathlib.Path(scratch) / "small.ico"
        large = pathlib.Path(scratch) / "large.png"
        # Each size from the full picture (not one from the other), sharpened a little
        # so that the letter stays a letter at 16 pixels.
        command = ["convert", str(source), "-background", "none", "-depth", "8"]
        for size in SMALL:
            command += ["(", "-clone", "0", "-filter", "Lanczos", "-resize", f"{size}x{size}",
                        "-unsharp", "0x0.5", ")"]
        command += ["-delete", "0", f"ico:{small}"]
        subprocess.run(command, check=True)
        subprocess.run(["convert", str(source), "-depth", "8", "-resize", f"{LARGE}x{LARGE}",
                        "-strip", f"png32:{large}"], check=True)
        images = entries(small.read_bytes())
        png = large.read_bytes()
    # 0 in the width and height bytes means 256; one plane, 32 bits per pixel.
    images.insert(0, (struct.pack("<BBBBHHI", 0, 0, 0, 0, 1, 32, len(png))[:12], png))
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    directory, data = b"", b""
    for entry, picture in images:
        directory += entry[:8] + struct.pack("<II", len(picture), offset + len(data))
        data += picture
    out.parent.mkdir(parents=True, exist_ok=True)
    partial = out.with_name(out.name + ".part")
    partial.write_bytes(head + directory + data)
    os.replace(partial, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
