#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Prints what a Windows shortcut (.lnk, the Shell Link format) points at, one
"name=value" per line: target (the local base path of its link information),
working_dir, arguments, icon, description.

   read_lnk.py FILE.lnk [CODE_PAGE]

Text not in UTF-16 is read in CODE_PAGE (the Windows "ANSI" code page of the system that
wrote the shortcut, e.g. cp949 on a Korean Windows; latin-1 unless told)."""

import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


ANSI = sys.argv[2] if len(sys.argv) > 2 else "latin-1"


def c_string(data: bytes, at: int, wide: bool) -> str:
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    end = data.index(b"\0", at)
    return data[at:end].decode("mbcs" if sys.platform == "win32" else ANSI)


def read(data: bytes) -> dict:
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    result = {}
    if flags & HAS_LINK_INFO:
        size, header = struct.unpack_from("<II", data, at)
        info_flags = struct.unpack_from("<I", data, at + 8)[0]
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            if header >= 0x24:
                result["target"] = c_string(data, at + struct.unpack_from("<I", data, at + 0x1C)[0], True)
            else:
                result["target"] = c_string(data, at + struct.unpack_from("<I", data, at + 0x10)[0], False)
        at += size
    wide = bool(flags & IS_UNICODE)
    for flag, name in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, "relative_path"),
                       (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON, "icon")):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            width = 2 if wide else 1
            raw = data[at:at + count * width]
            # Some writers count a closing NUL in the length.
            result[name] = (raw.decode("utf-16-le") if wide else raw.decode(ANSI)).rstrip("\0")
            at += count * width
    return result


def main() -> int:
    with open(sys.argv[1], "rb") as f:
        for name, value in read(f.read()).items():
            print(f"{name}={value}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
