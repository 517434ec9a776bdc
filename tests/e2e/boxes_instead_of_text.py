#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Finds the boxes a window draws where its font has no glyph for a letter (Hangul in a
face without it): the same hollow rectangle, letter after letter.

   boxes_instead_of_text.py PICTURE.png [MIN_DARK_PIXELS]

Exit status 0 when the picture shows text (at least MIN_DARK_PIXELS dark pixels, 200
unless told) and no row of boxes; 1 with the place of the first row of boxes, or when
the picture is nearly empty. A "box" is a dark horizontal stroke with the same stroke
6 to 40 pixels below it and nothing but paper between them; a row of boxes is three
or more boxes of one size side by side on one line (at most 4 pixels apart). A
Hangul syllable can be a hollow rectangle (미, 모, the ㅁ under 람), but three of one
size in a row is no Korean text; a missing glyph is one for every syllable."""

import subprocess
import sys

DARK, PAPER = 160, 240  # grey levels: a stroke is darker, paper lighter


def grey(path: str) -> tuple[int, int, bytes]:
    data = subprocess.run(["convert", path, "-colorspace", "Gray", "-depth", "8", "pgm:-"],
                          check=True, capture_output=True).stdout
    magic, width, height, _, pixels = data.split(maxsplit=4)
    if magic != b"P5":
        raise ValueError(f"{path}: not a grey picture")
    width, height = int(width), int(height)
    return width, height, pixels[:width * height]


def strokes(width: int, height: int, pixels: bytes) -> list[list[tuple[int, int]]]:
    """Per row, the dark runs (first, last column) of 4 to 40 pixels."""
    rows = []
    for y in range(height):
        row, runs, start = pixels[y * width:(y + 1) * width], [], None
        for x in range(width + 1):
            dark = x < width and row[x] < DARK
            if dark and start is None:
                start = x
            elif not dark and start is not None:
                if 4 <= x - start <= 40:
                    runs.append((start, x - 1))
                start = None
        rows.append(runs)
    return rows


def boxes(width: int, height: int, pixels: bytes) -> list[tuple[int, int, int, int]]:
    """Hollow rectangles as (left, top, right, bottom) of their top and bottom strokes."""
    rows = strokes(width, height, pixels)
    found = []
    for top, runs in enumerate(rows):
        for left, right in runs:
            for bottom in range(top + 6, min(height, top + 41)):
                if not any(abs(l - left) <= 1 and abs(r - right) <= 1 for l, r in rows[bottom]):
                    continue
                inside = all(pixels[y * width + x] > PAPER
                             for y in range(top + 1, bottom) for x in range(left + 1, right))
                if inside:
                    found.append((left, top, right, bottom))
                break  # the nearest matching stroke below closes the box or nothing does
    return found


def row_of_boxes(found: list[tuple[int, int, int, int]]) -> tuple[int, int] | None:
    lines: dict[tuple[int, int, int], list[tuple[int, int]]] = {}
    for left, top, right, bottom in found:
        lines.setdefault((top, bottom - top, right - left), []).append((left, right))
    for (top, _, _), spans in sorted(lines.items()):
        spans.sort()
        chain = 1
        for (_, previous_right), (left, _) in zip(spans, spans[1:]):
            chain = chain + 1 if left - previous_right <= 5 else 1
            if chain >= 3:
                return left, top
    return None


def main() -> int:
    path = sys.argv[1]
    least = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    width, height, pixels = grey(path)
    dark = sum(1 for value in pixels if value < DARK)
    if dark < least:
        print(f"{path}: almost no text ({dark} dark pixels)")
        return 1
    place = row_of_boxes(boxes(width, height, pixels))
    if place:
        print(f"{path}: boxes instead of letters at x={place[0]}, y={place[1]}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
