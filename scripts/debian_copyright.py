#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Prints the Debian package's copyright file in Debian's machine-readable format
(https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/): the game's own
files under the Apache License 2.0 (LICENSE), and the game's two fonts (the built-in one
and the one for players' names, cut from the same two fonts) with the full text of
their licences from assets/fonts/LICENSE-BoramsolFallbackSans.txt.

    scripts/debian_copyright.py [--contact "NAME <ADDRESS>"] [--source URL]
"""

import argparse
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def indented(text: str) -> str:
    # Each line one space in; an empty line is " ." (the format's blank line).
    lines = text.replace("\r\n", "\n").strip("\n").split("\n")
    return "\n".join(" " + line if line.strip() else " ." for line in lines)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--contact", help="Upstream-Contact: the maintainer, NAME <ADDRESS>")
    parser.add_argument("--source", help="Source: where the game's source is published")
    args = parser.parse_args()
    font_licence = (ROOT / "assets" / "fonts" / "LICENSE-BoramsolFallbackSans.txt").read_text(
        encoding="utf-8")
    header = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
              "Upstream-Name: boramsol"]
    if args.contact:
        header.append(f"Upstream-Contact: {args.contact}")
    if args.source:
        header.append(f"Source: {args.source}")
    header.append("Comment: 보람솔 (Boramsol), a Korean proverb quiz for older adults.")
    sys.stdout.write("\n".join(header) + f"""

Files: *
Copyright: 2026 Boramsol developers
License: Apache-2.0

Files: usr/share/boramsol/assets/fonts/*
Copyright: 2010 NAVER Corporation (Nanum Gothic)
           2003 Bitstream, Inc. (Bitstream Vera, via DejaVu Sans)
           2026 Boramsol developers (the merged subsets)
Comment: BoramsolFallbackSans.ttf and BoramsolNamesSans.ttf are cut from the same two
 fonts under the same licences; each has its licence file beside it.
License: OFL-1.1 and Bitstream-Vera
{indented(font_licence)}

License: Apache-2.0
 Licensed under the Apache License, Version 2.0 (the "License"); you may not
 use this file except in compliance with the License. You may obtain a copy of
 the License at
 .
     http://www.apache.org/licenses/LICENSE-2.0
 .
 Unless required by applicable law or agreed to in writing, software
 distributed under the License is distributed on an "AS IS" BASIS, WITHOUT
 WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied. See the
 License for the specific language governing permissions and limitations under
 the License.
 .
 On Debian systems, the complete text of the Apache License, Version 2.0 can
 be found in "/usr/share/common-licenses/Apache-2.0".
""")
    return 0


if __name__ == "__main__":
    sys.exit(main())
