#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Draws the web app's icons (web/page/icons/) at their own sizes.

The design is the desktop icon's (packaging/boramsol.png): a rounded square in the
panel-border colour around the page background, the syllable 솔 in the dark text
colour and an accent bar below it. Each size is drawn from the shapes themselves,
the syllable from the outlines of a Korean face, so that the 512-pixel icon is as
sharp as the 192-pixel one. A "maskable" variant fills the whole square with the
background and keeps the drawing inside the middle 80 %, where a phone's mask
(circle, squircle) never cuts it.

    scripts/make_web_icons.py [--font FILE.ttf] [--out FOLDER] [--check]

Needs Python 3 and fontTools (Debian: python3-fonttools) and a face with 솔
(Debian: fonts-nanum). The icons are committed; run this again only to change them.
--check draws them and fails when they differ from the files in the folder.
"""

import argparse
import json
import math
import os
import struct
import sys
import zlib

from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

# The game's palette, written once in content/palette.json.
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
with open(os.path.join(ROOT, "content", "palette.json"), encoding="utf-8") as palette_file:
    PALETTE = {c["name"]: tuple(c["rgb"]) for c in json.load(palette_file)["game"]["colors"]}
PANEL_BORDER = PALETTE["PANEL_BORDER"]
BACKGROUND = PALETTE["BACKGROUND"]
BLACK = PALETTE["BLACK"]
ACCENT = PALETTE["ACCENT"]

FONT_CANDIDATES = [
    "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf",
    "/usr/share/fonts/truetype/nanum/NanumSquareB.ttf",
]

# Where the parts lie on the desktop icon's 256-pixel grid.
GRID = 256.0
FRAME = (4.0, 4.0, 248.0, 248.0)   # x, y, width, height
FRAME_RADIUS = 40.0
FRAME_BORDER = 9.0
GLYPH_BOX = (65.0, 43.0, 125.0, 132.0)  # the syllable's ink, x, y, width, height
BAR = (56.0, 200.0, 144.0, 23.0)        # a capsule

SUBSAMPLES = 16   # scan lines per pixel row


class FlatteningPen(BasePen):
    """Collects a glyph's contours as polygons (font units)."""

    def __init__(self, glyph_set, steps=24):
        super().__init__(glyph_set)
        self.contours = []
        self.steps = steps
        self._current = None

    def _moveTo(self, pt):
        self._current = [pt]
        self.contours.append(self._current)

    def _lineTo(self, pt):
        self._current.append(pt)

    def _curveToOne(self, p1, p2, p3):
        p0 = self._getCurrentPoint()
        for i in range(1, self.steps + 1):
            t = i / self.steps
            u = 1 - t
            self._current.append((
                u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))

    def _qCurveToOne(self, p1, p2):
        p0 = self._getCurrentPoint()
        for i in range(1, self.steps + 1):
            t = i / self.steps
            u = 1 - t
            self._current.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                                  u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))

    def _closePath(self):
        self._current = None

    _endPath = _closePath


def glyph_contours(font_file, text):
    font = TTFont(font_file)
    glyph_set = font.getGlyphSet()
    name = font.getBestCmap().get(ord(text))
    if name is None:
        raise SystemExit(f"make_web_icons: {font_file} has no {text}")
    bounds = BoundsPen(glyph_set)
    glyph_set[name].draw(bounds)
    pen = FlatteningPen(glyph_set)
    glyph_set[name].draw(pen)
    return pen.contours, bounds.bounds


def rounded_rect(x, y, w, h, r, steps=48):
    r = min(r, w / 2, h / 2)
    points = []
    corners = [(x + w - r, y + r, -90), (x + w - r, y + h - r, 0),
               (x + r, y + h - r, 90), (x + r, y + r, 180)]
    for cx, cy, start in corners:
        for i in range(steps + 1):
            a = math.radians(start + 90 * i / steps)
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [points]


def coverage(contours, size):
    """Per-pixel coverage (0..1) of the contours under the nonzero rule."""
    edges = []
    for contour in contours:
        n = len(contour)
        for i in range(n):
            (x0, y0), (x1, y1) = contour[i], contour[(i + 1) % n]
            if y0 == y1:
                continue
            winding = 1 if y1 > y0 else -1
            if y0 > y1:
                x0, y0, x1, y1 = x1, y1, x0, y0
            edges.append((y0, y1, x0, (x1 - x0) / (y1 - y0), winding))
    rows = [[0.0] * size for _ in range(size)]
    weight = 1.0 / SUBSAMPLES
    for py in range(size):
        row = rows[py]
        active = [e for e in edges if e[0] < py + 1 and e[1] > py]
        for s in range(SUBSAMPLES):
            sy = py + (s + 0.5) / SUBSAMPLES
            crossings = sorted((e[2] + (sy - e[0]) * e[3], e[4]) for e in active if e[0] <= sy < e[1])
            winding = 0
            for i, (x, w) in enumerate(crossings):
                before = winding
                winding += w
                if before == 0 and winding != 0:
                    start = x
                elif before != 0 and winding == 0:
                    add_span(row, start, x, weight, size)
    return rows


def add_span(row, xa, xb, weight, size):
    xa = max(0.0, min(float(size), xa))
    xb = max(0.0, min(float(size), xb))
    if xb <= xa:
        return
    ia, ib = int(xa), int(xb)
    if ia == ib:
        row[ia] += (xb - xa) * weight
        return
    row[ia] += (ia + 1 - xa) * weight
    for i in range(ia + 1, ib):
        row[i] += weight
    if ib < size:
        row[ib] += (xb - ib) * weight


def draw_over(pixels, rows, color):
    for y, row in enumerate(rows):
        line = pixels[y]
        for x, c in enumerate(row):
            if c <= 0:
                continue
            a = min(1.0, c)
            r, g, b, da = line[x]
            out_a = a + da * (1 - a)
            if out_a <= 0:
                continue
            line[x] = ((color[0] * a + r * da * (1 - a)) / out_a,
                       (color[1] * a + g * da * (1 - a)) / out_a,
                       (color[2] * a + b * da * (1 - a)) / out_a,
                       out_a)


def icon(size, glyph, maskable):
    contours, (gx0, gy0, gx1, gy1) = glyph
    if maskable:
        # Full-bleed background; the frame's inside, syllable and bar scaled into
        # the middle 80 %.
        inner = FRAME[2] - 2 * FRAME_BORDER
        scale = size * 0.8 / inner
        offset_x = offset_y = size / 2 - (FRAME[0] + FRAME[2] / 2) * scale
    else:
        scale = size / GRID
        offset_x = offset_y = 0.0

    def place(x, y):
        return offset_x + x * scale, offset_y + y * scale

    pixels = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]
    if maskable:
        draw_over(pixels, coverage([[(0, 0), (size, 0), (size, size), (0, size)]], size), BACKGROUND)
    else:
        fx, fy = place(FRAME[0], FRAME[1])
        fw, fr, fb = FRAME[2] * scale, FRAME_RADIUS * scale, FRAME_BORDER * scale
        draw_over(pixels, coverage(rounded_rect(fx, fy, fw, fw, fr), size), PANEL_BORDER)
        draw_over(pixels, coverage(rounded_rect(fx + fb, fy + fb, fw - 2 * fb, fw - 2 * fb, fr - fb), size),
                  BACKGROUND)

    # The syllable: its ink box fitted into the desktop icon's, keeping its shape.
    bx, by = place(GLYPH_BOX[0], GLYPH_BOX[1])
    bw, bh = GLYPH_BOX[2] * scale, GLYPH_BOX[3] * scale
    k = min(bw / (gx1 - gx0), bh / (gy1 - gy0))
    ox = bx + (bw - (gx1 - gx0) * k) / 2
    oy = by + (bh - (gy1 - gy0) * k) / 2
    placed = [[(ox + (x - gx0) * k, oy + (gy1 - y) * k) for x, y in contour] for contour in contours]
    draw_over(pixels, coverage(placed, size), BLACK)

    ax, ay = place(BAR[0], BAR[1])
    aw, ah = BAR[2] * scale, BAR[3] * scale
    draw_over(pixels, coverage(rounded_rect(ax, ay, aw, ah, ah / 2), size), ACCENT)
    return pixels


def png_bytes(pixels):
    size = len(pixels)
    raw = bytearray()
    for line in pixels:
        raw.append(0)
        for r, g, b, a in line:
            raw += bytes((round(r), round(g), round(b), round(a * 255)))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


ICONS = [
    ("boramsol-192.png", 192, False),
    ("boramsol-512.png", 512, False),
    ("boramsol-180.png", 180, False),          # the home-screen icon some phones ask for
    ("boramsol-maskable-512.png", 512, True),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", help="a TrueType face with the syllable 솔")
    parser.add_argument("--out", default=os.path.join(here, "..", "web", "page", "icons"))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    font = args.font or next((f for f in FONT_CANDIDATES if os.path.exists(f)), None)
    if not font:
        raise SystemExit("make_web_icons: no Korean face found; install fonts-nanum or pass --font")
    glyph = glyph_contours(font, "솔")
    os.makedirs(args.out, exist_ok=True)
    stale = []
    for name, size, maskable in ICONS:
        data = png_bytes(icon(size, glyph, maskable))
        target = os.path.join(args.out, name)
        if args.check:
            with open(target, "rb") as f:
                if f.read() != data:
                    stale.append(name)
        else:
            with open(target, "wb") as f:
                f.write(data)
    if stale:
        print("make_web_icons: out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
