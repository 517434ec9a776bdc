#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Prints the values of one key of a Wine prefix's registry file (user.reg), one
"name=value" per line, Wine's \\xNNNN escapes decoded; exit status 1 when the key is
not there.

   read_wine_registry.py PREFIX/user.reg 'Software\\Microsoft\\...\\boramsol'"""

import re
import sys


def unescape(text: str) -> str:
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                m = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def main() -> int:
    path, key = sys.argv[1], sys.argv[2]
    wanted = "[" + key.replace("\\", "\\\\").lower() + "]"
    found = False
    inside = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                inside = line.split("]")[0].lower() + "]" == wanted
                found = found or inside
                continue
            if not inside:
                continue
            m = re.match(r'^"((?:[^"\\]|\\.)*)"=(.*)$', line)
            if not m:
                continue
            name, value = unescape(m.group(1)), m.group(2)
            if value.startswith('"'):
                value = unescape(value[1:-1])
            elif value.startswith("str(2):\""):
                value = unescape(value[8:-1])
            elif value.startswith("dword:"):
                value = str(int(value[6:], 16))
            print(f"{name}={value}")
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main())
