#!/usr/bin/env python3
"""Writes the program's SVG drawings (resources/svg/...) and the list of PNG files to
render from them (tools/gen_pictures/pictures.list).

Every picture is built from a few shared motifs (disc, folder, badges, ...), each drawn
on a 16-unit grid and placed with a translation and a scale, so the icons share one look.
Lines stay one pixel wide at any scale. Run tools/gen_pictures.sh to regenerate all.
"""

import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

# Colours shared by all drawings.
INK = "#3a3f47"
FOLDER_LINE = "#9a6a06"
FOLDER_BACK = "#e3a92f"
FOLDER_LIGHT = "#ffe58f"
FOLDER_FILL = "#f5c245"
DISC_LINE = "#5f6975"
GREEN, GREEN_DARK = "#34a852", "#1d6b2f"
RED, RED_DARK = "#e0443a", "#92231b"
BLUE, BLUE_DARK = "#3f7fd6", "#1f4c8f"


class Svg:
    """One drawing: collects elements and gradient definitions."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.count = 0

    def gradient(self, stops, x1=0, y1=0, x2=0, y2=1, radial=False, extra=""):
        self.count += 1
        gid = "g%d" % self.count
        s = "".join('<stop offset="%s" stop-color="%s"/>' % (o, c) for o, c in stops)
        if radial:
            self.defs.append('<radialGradient id="%s" %s>%s</radialGradient>' % (gid, extra, s))
        else:
            self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                             % (gid, x1, y1, x2, y2, s))
        return "url(#%s)" % gid

    def add(self, text):
        self.body.append(text)

    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                '<defs>%s</defs>\n%s\n</svg>\n'
                % (self.w, self.h, self.w, self.h, "".join(self.defs), "\n".join(self.body)))


def place(svg, x, y, k, inner):
    """Puts a motif drawn on the 16-unit grid at (x, y) scaled by k; `inner` gets the
    stroke width that keeps its lines one pixel wide."""
    svg.add('<g transform="translate(%g %g) scale(%g)">' % (x, y, k))
    inner(1.0 / k)
    svg.add("</g>")


# ---------------------------------------------------------------- motifs (16-unit grid)

def disc(svg, x=0, y=0, k=1.0):
    face = svg.gradient([(0, "#f7f9fb"), (0.3, "#cdd6df"), (0.45, "#f6dff0"), (0.58, "#d3eefc"),
                         (0.72, "#e4f4d2"), (1, "#aeb8c3")], 0, 0, 1, 1)

    def draw(sw):
        # Outer face with the hole cut out, so whatever lies behind shows through.
        svg.add('<path fill-rule="evenodd" fill="%s" stroke="%s" stroke-width="%g" '
                'd="M8 1.5 A6.5 6.5 0 1 1 7.99 1.5 Z M8 6.6 A1.4 1.4 0 1 0 8.01 6.6 Z"/>'
                % (face, DISC_LINE, sw))
        svg.add('<circle cx="8" cy="8" r="3" fill="none" stroke="#ffffff" stroke-opacity="0.9" stroke-width="%g"/>' % sw)
        svg.add('<path d="M4.2 5.2 A4.8 4.8 0 0 1 8 3.2" fill="none" stroke="#ffffff" stroke-width="%g" '
                'stroke-linecap="round"/>' % sw)
    place(svg, x, y, k, draw)


def folder(svg, x=0, y=0, k=1.0, is_open=False, records=False):
    front = svg.gradient([(0, FOLDER_LIGHT), (1, FOLDER_FILL)])

    def draw(sw):
        svg.add('<path d="M1.5 3.5 H6 L7.5 5 H13.5 V13.5 H1.5 Z" fill="%s" stroke="%s" stroke-width="%g" '
                'stroke-linejoin="round"/>' % (FOLDER_BACK, FOLDER_LINE, sw))
        if is_open:
            svg.add('<path d="M3.5 6.5 H12.5 V11 H3.5 Z" fill="#ffffff" stroke="#b9b9b9" stroke-width="%g"/>' % sw)
            if records:
                svg.add('<path d="M4.5 5.5 H11.5 M4.5 7.5 H11.5" stroke="#6d8fc0" stroke-width="%g"/>' % sw)
            svg.add('<path d="M1.5 13.5 L3.5 7.5 H15.5 L13.5 13.5 Z" fill="%s" stroke="%s" stroke-width="%g" '
                    'stroke-linejoin="round"/>' % (front, FOLDER_LINE, sw))
        else:
            svg.add('<path d="M1.5 6.5 H13.5 V13.5 H1.5 Z" fill="%s" stroke="%s" stroke-width="%g" '
                    'stroke-linejoin="round"/>' % (front, FOLDER_LINE, sw))
            svg.add('<path d="M2.5 7.5 H12.5" stroke="#fff6cc" stroke-width="%g"/>' % sw)
    place(svg, x, y, k, draw)


def badge_plus(svg, x, y, k=1.0):
    """A chunky green plus with a dark rim, in a 9x9 box at (x, y) for k = 1.
    Edges lie on whole pixels so it stays sharp at 16 pixels."""
    def draw(sw):
        svg.add('<path d="M2 0 H7 V2 H9 V7 H7 V9 H2 V7 H0 V2 H2 Z" fill="%s"/>' % GREEN_DARK)
        svg.add('<path d="M3 1 H6 V3 H8 V6 H6 V8 H3 V6 H1 V3 H3 Z" fill="%s"/>' % GREEN)
        svg.add('<path d="M3 1 H6 V2 H3 Z M1 3 H3 V4 H1 Z M6 3 H8 V4 H6 Z" fill="#8fe3a6"/>')
    place(svg, x, y, k, draw)


def badge_cross(svg, x, y, k=1.0):
    """A red cross with a dark rim, in a 9x9 box."""
    def draw(sw):
        svg.add('<path d="M1.6 1.6 L7.4 7.4 M7.4 1.6 L1.6 7.4" stroke="%s" stroke-width="3.4" '
                'stroke-linecap="square"/>' % RED_DARK)
        svg.add('<path d="M1.6 1.6 L7.4 7.4 M7.4 1.6 L1.6 7.4" stroke="%s" stroke-width="1.7" '
                'stroke-linecap="square"/>' % RED)
    place(svg, x, y, k, draw)


def plus_big(svg, x=0, y=0, k=1.0):
    """A plain plus filling the 16 grid (for the picker and lookup buttons)."""
    fill = svg.gradient([(0, "#7fdc97"), (1, "#239a45")])

    def draw(sw):
        svg.add('<path d="M6 2.5 H10 V6 H13.5 V10 H10 V13.5 H6 V10 H2.5 V6 H6 Z" fill="%s" stroke="%s" '
                'stroke-width="%g" stroke-linejoin="round"/>' % (fill, GREEN_DARK, sw))
    place(svg, x, y, k, draw)


def cross_big(svg, x=0, y=0, k=1.0):
    fill = svg.gradient([(0, "#f88a80"), (1, "#cc2f25")])

    def draw(sw):
        svg.add('<path d="M3.5 5.5 L5.5 3.5 L8 6 L10.5 3.5 L12.5 5.5 L10 8 L12.5 10.5 L10.5 12.5 L8 10 '
                'L5.5 12.5 L3.5 10.5 L6 8 Z" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
                % (fill, RED_DARK, sw))
    place(svg, x, y, k, draw)


def pencil(svg, x=0, y=0, k=1.0):
    """A pencil lying from bottom left to top right across the 16 grid."""
    body = svg.gradient([(0, "#ffe07a"), (1, "#f0a818")], 0, 0, 0, 1)

    def draw(sw):
        svg.add('<g transform="translate(8 8) rotate(-45)">')
        svg.add('<rect x="-4" y="-2" width="8.5" height="4" fill="%s" stroke="#8a5a00" stroke-width="%g"/>' % (body, sw))
        svg.add('<rect x="4.5" y="-2" width="2.5" height="4" fill="#f29bb0" stroke="#8a4a5a" stroke-width="%g"/>' % sw)
        svg.add('<path d="M-4 -2 L-7.5 0 L-4 2 Z" fill="#f4d9b0" stroke="#8a5a00" stroke-width="%g" '
                'stroke-linejoin="round"/>' % sw)
        svg.add('<path d="M-6.2 -0.75 L-7.5 0 L-6.2 0.75 Z" fill="%s"/>' % INK)
        svg.add('<path d="M-3.5 0 H4" stroke="#fff3c0" stroke-width="%g"/>' % sw)
        svg.add("</g>")
    place(svg, x, y, k, draw)


def magnifier(svg, x=0, y=0, k=1.0):
    """Lens in the upper left, handle to the lower right of the 16 grid."""
    glass = svg.gradient([(0, "#ffffff"), (1, "#a9d4f5")], 0, 0, 1, 1)

    def draw(sw):
        svg.add('<path d="M9.8 9.8 L14 14" stroke="#5b3a1a" stroke-width="2.8" stroke-linecap="round"/>')
        svg.add('<circle cx="6.5" cy="6.5" r="4.5" fill="%s" stroke="%s" stroke-width="%g"/>' % (glass, INK, 1.6 * sw))
        svg.add('<path d="M4.2 5.6 A2.6 2.6 0 0 1 6 3.9" fill="none" stroke="#ffffff" stroke-width="%g" '
                'stroke-linecap="round"/>' % (1.2 * sw))
    place(svg, x, y, k, draw)


def document(svg, x=0, y=0, k=1.0, lines=True):
    def draw(sw):
        svg.add('<path d="M3.5 1.5 H10 L13.5 5 V14.5 H3.5 Z" fill="#ffffff" stroke="#6b7380" stroke-width="%g" '
                'stroke-linejoin="round"/>' % sw)
        svg.add('<path d="M10 1.5 V5 H13.5" fill="#e3e7ec" stroke="#6b7380" stroke-width="%g" '
                'stroke-linejoin="round"/>' % sw)
        if lines:
            svg.add('<path d="M5.5 7.5 H11.5 M5.5 9.5 H11.5 M5.5 11.5 H9.5" stroke="#7d9cc4" stroke-width="%g"/>' % sw)
    place(svg, x, y, k, draw)


def badge_info(svg, x, y, k=1.0):
    """A blue disc with a white i, in a 9x9 box."""
    def draw(sw):
        svg.add('<circle cx="4.5" cy="4.5" r="4.5" fill="%s"/>' % BLUE_DARK)
        svg.add('<circle cx="4.5" cy="4.5" r="3.5" fill="%s"/>' % BLUE)
        svg.add('<path d="M4 2 H5 V3 H4 Z M4 4 H5 V7 H4 Z" fill="#ffffff"/>')
    place(svg, x, y, k, draw)


def badge_arrow(svg, x, y, k=1.0):
    """A green arrow pointing right, in a 9x9 box."""
    def draw(sw):
        svg.add('<path d="M0 3 H4 V0 L8.5 4.5 L4 9 V6 H0 Z" fill="%s"/>' % GREEN_DARK)
        svg.add('<path d="M1 4 H5 V2.4 L7.1 4.5 L5 6.6 V5 H1 Z" fill="%s"/>' % GREEN)
    place(svg, x, y, k, draw)


def cylinder(svg, x=0, y=0, k=1.0):
    """A database drum."""
    side = svg.gradient([(0, "#5d8fd8"), (0.45, "#a9c8f2"), (1, "#3c67a8")], 0, 0, 1, 0)

    def draw(sw):
        svg.add('<path d="M2.5 3.5 V12.5 A5.5 2 0 0 0 13.5 12.5 V3.5" fill="%s" stroke="%s" stroke-width="%g"/>'
                % (side, BLUE_DARK, sw))
        svg.add('<path d="M2.5 6.5 A5.5 2 0 0 0 13.5 6.5 M2.5 9.5 A5.5 2 0 0 0 13.5 9.5" fill="none" '
                'stroke="%s" stroke-opacity="0.6" stroke-width="%g"/>' % (BLUE_DARK, sw))
        svg.add('<ellipse cx="8" cy="3.5" rx="5.5" ry="2" fill="#d7e6fa" stroke="%s" stroke-width="%g"/>' % (BLUE_DARK, sw))
    place(svg, x, y, k, draw)


def wrench(svg, x=0, y=0, k=1.0):
    """A wrench from lower left to upper right of an 8x8 box."""
    def draw(sw):
        svg.add('<g transform="translate(4.5 4.5) rotate(-45)">')
        svg.add('<rect x="-4.6" y="-1.1" width="6" height="2.2" rx="1.1" fill="#d5d9df" stroke="#3b4149" stroke-width="%g"/>' % sw)
        svg.add('<path d="M1.2 -2.3 A2.6 2.6 0 1 1 1.2 2.3 L2.6 0.8 V-0.8 Z" fill="#d5d9df" stroke="#3b4149" '
                'stroke-width="%g" stroke-linejoin="round"/>' % sw)
        svg.add("</g>")
    place(svg, x, y, k, draw)


def note(svg, x=0, y=0, k=1.0, colour="#5b3fa8", dark="#2f1f66"):
    """Two beamed musical notes."""
    def draw(sw):
        svg.add('<path d="M5.5 11.5 V3.5 L13 1.5 V9.5" fill="none" stroke="%s" stroke-width="%g" '
                'stroke-linejoin="round"/>' % (dark, 1.4 * sw))
        svg.add('<path d="M5.5 3.5 L13 1.5 V4 L5.5 6 Z" fill="%s"/>' % dark)
        svg.add('<ellipse cx="3.8" cy="12" rx="2.3" ry="1.7" transform="rotate(-20 3.8 12)" fill="%s" '
                'stroke="%s" stroke-width="%g"/>' % (colour, dark, sw))
        svg.add('<ellipse cx="11.3" cy="10" rx="2.3" ry="1.7" transform="rotate(-20 11.3 10)" fill="%s" '
                'stroke="%s" stroke-width="%g"/>' % (colour, dark, sw))
    place(svg, x, y, k, draw)


def film(svg, x=0, y=0, k=1.0):
    frame = svg.gradient([(0, "#9fd3ff"), (1, "#4a8fd1")])

    def draw(sw):
        svg.add('<rect x="1.5" y="2.5" width="13" height="11" rx="1" fill="#2d3138" stroke="#15171b" stroke-width="%g"/>' % sw)
        for yy in (3.5, 11.5):
            for xx in (2.5, 5, 7.5, 10, 12.5):
                svg.add('<rect x="%g" y="%g" width="1.2" height="1.2" fill="#e8e8e8"/>' % (xx, yy))
        svg.add('<rect x="3.5" y="5.5" width="9" height="5" fill="%s"/>' % frame)
        svg.add('<path d="M3.5 10.5 L6.5 7.5 L8.5 9.5 L10 8 L12.5 10.5 Z" fill="#3e7d2e"/>')
    place(svg, x, y, k, draw)


def monitor(svg, x=0, y=0, k=1.0):
    screen = svg.gradient([(0, "#7fb8f5"), (1, "#2c62b8")], 0, 0, 1, 1)

    def draw(sw):
        svg.add('<rect x="1.5" y="2.5" width="13" height="9" rx="1" fill="#d9dde3" stroke="#555c66" stroke-width="%g"/>' % sw)
        svg.add('<rect x="3" y="4" width="10" height="6" fill="%s"/>' % screen)
        svg.add('<path d="M4 5.5 H8 M4 7 H10" stroke="#dcecff" stroke-width="%g"/>' % sw)
        svg.add('<path d="M6.5 11.5 H9.5 L10.5 13.5 H5.5 Z" fill="#b9bfc8" stroke="#555c66" stroke-width="%g" '
                'stroke-linejoin="round"/>' % sw)
    place(svg, x, y, k, draw)


def gamepad(svg, x=0, y=0, k=1.0):
    body = svg.gradient([(0, "#7a828e"), (1, "#3f454e")])

    def draw(sw):
        svg.add('<path d="M4 4.5 H12 C14.6 4.5 15.6 8 15.3 10.6 C15 12.8 13 13.2 11.8 11.6 L10.6 10 H5.4 '
                'L4.2 11.6 C3 13.2 1 12.8 0.7 10.6 C0.4 8 1.4 4.5 4 4.5 Z" fill="%s" stroke="#23272d" '
                'stroke-width="%g" stroke-linejoin="round"/>' % (body, sw))
        svg.add('<path d="M4.5 6 V9 M3 7.5 H6" stroke="#ffffff" stroke-width="%g"/>' % (1.2 * sw))
        svg.add('<circle cx="11" cy="6.7" r="0.9" fill="#ff6b5e"/>')
        svg.add('<circle cx="12.6" cy="8.3" r="0.9" fill="#6bd36b"/>')
    place(svg, x, y, k, draw)


def carton(svg, x=0, y=0, k=1.0):
    """An archive box for data discs."""
    side = svg.gradient([(0, "#e2b77a"), (1, "#b9844a")])

    def draw(sw):
        svg.add('<rect x="2.5" y="6.5" width="11" height="8" fill="%s" stroke="#6e4820" stroke-width="%g"/>' % (side, sw))
        svg.add('<rect x="1.5" y="3.5" width="13" height="3" fill="#f0cd93" stroke="#6e4820" stroke-width="%g"/>' % sw)
        svg.add('<rect x="5.5" y="8.5" width="5" height="2" fill="#fff6e4" stroke="#6e4820" stroke-width="%g"/>' % sw)
    place(svg, x, y, k, draw)


def hierarchy(svg, x=0, y=0, k=1.0):
    """Lists that hang from one another: the structure of the lookups."""
    top = svg.gradient([(0, "#ffe58f"), (1, "#f0b429")])
    low = svg.gradient([(0, "#bcd8fb"), (1, "#6d9fe0")])

    def draw(sw):
        svg.add('<path d="M8 5 V8 M3.5 8 H12.5 M3.5 8 V10.5 M12.5 8 V10.5" fill="none" stroke="%s" stroke-width="%g"/>'
                % (INK, sw))
        svg.add('<rect x="4.5" y="1.5" width="7" height="4" rx="0.8" fill="%s" stroke="%s" stroke-width="%g"/>'
                % (top, FOLDER_LINE, sw))
        for bx in (0.5, 9.5):
            svg.add('<rect x="%g" y="10.5" width="6" height="4" rx="0.8" fill="%s" stroke="%s" stroke-width="%g"/>'
                    % (bx, low, BLUE_DARK, sw))
    place(svg, x, y, k, draw)


def tray(svg, x=0, y=0, k=1.0):
    def draw(sw):
        svg.add('<path d="M1.5 9.5 H5 L6 11.5 H10 L11 9.5 H14.5 V14.5 H1.5 Z" fill="#c9ced6" stroke="#4f5661" '
                'stroke-width="%g" stroke-linejoin="round"/>' % sw)
    place(svg, x, y, k, draw)


def arrow_down(svg, x=0, y=0, k=1.0, fill=GREEN, line=GREEN_DARK):
    """A fat arrow pointing down, 8 wide and 9 high at k = 1."""
    grad = svg.gradient([(0, "#8fe0a5" if fill == GREEN else "#9cc4f4"), (1, fill)])

    def draw(sw):
        svg.add('<path d="M2.5 0.5 H5.5 V4.5 H7.5 L4 8.5 L0.5 4.5 H2.5 Z" fill="%s" stroke="%s" stroke-width="%g" '
                'stroke-linejoin="round"/>' % (grad, line, sw))
    place(svg, x, y, k, draw)


def arrow_up(svg, x=0, y=0, k=1.0, fill=BLUE, line=BLUE_DARK):
    grad = svg.gradient([(0, "#9cc4f4"), (1, fill)])

    def draw(sw):
        svg.add('<path d="M2.5 8.5 H5.5 V4.5 H7.5 L4 0.5 L0.5 4.5 H2.5 Z" fill="%s" stroke="%s" stroke-width="%g" '
                'stroke-linejoin="round"/>' % (grad, line, sw))
    place(svg, x, y, k, draw)


def globe(svg, x=0, y=0, k=1.0):
    sea = svg.gradient([(0, "#a8dcff"), (1, "#2d6fc2")], extra='cx="0.35" cy="0.3" r="0.8"', radial=True)

    def draw(sw):
        svg.add('<circle cx="8" cy="8" r="6.5" fill="%s" stroke="%s" stroke-width="%g"/>' % (sea, BLUE_DARK, sw))
        svg.add('<path d="M4.5 4 C6 3.5 7 4.5 6.6 6 C6.2 7.2 4.8 7 4.6 8.6 C4.4 10 3.2 9.8 2.6 8.6 C2 6.8 3 4.6 4.5 4 Z '
                'M9.6 6.4 C11 5.8 12.8 6.6 13 8.2 C13.2 10 11.6 12.6 10.2 12.8 C9.2 12.9 9.8 11 9.2 10 C8.6 9 8.4 7 '
                '9.6 6.4 Z" fill="#62b657" stroke="#2f7a2a" stroke-width="%g"/>' % (0.7 * sw))
        svg.add('<path d="M1.5 8 H14.5 M2.6 4.8 H13.4 M2.6 11.2 H13.4" fill="none" stroke="#ffffff" '
                'stroke-opacity="0.55" stroke-width="%g"/>' % (0.8 * sw))
        svg.add('<ellipse cx="8" cy="8" rx="2.8" ry="6.5" fill="none" stroke="#ffffff" stroke-opacity="0.55" '
                'stroke-width="%g"/>' % (0.8 * sw))
    place(svg, x, y, k, draw)


def help_circle(svg, x=0, y=0, k=1.0):
    fill = svg.gradient([(0, "#8cc0ff"), (1, "#2a64c4")], extra='cx="0.35" cy="0.3" r="0.85"', radial=True)

    def draw(sw):
        svg.add('<circle cx="8" cy="8" r="6.5" fill="%s" stroke="%s" stroke-width="%g"/>' % (fill, BLUE_DARK, sw))
        svg.add('<path d="M5.8 6.2 C5.8 4.8 6.8 4 8 4 C9.3 4 10.3 4.8 10.3 6 C10.3 7.6 8.2 7.7 8.2 9.6" '
                'fill="none" stroke="#ffffff" stroke-width="1.8" stroke-linecap="round"/>')
        svg.add('<circle cx="8.2" cy="12" r="1.1" fill="#ffffff"/>')
    place(svg, x, y, k, draw)


def door(svg, x=0, y=0, k=1.0):
    leaf = svg.gradient([(0, "#c98a4b"), (1, "#8a5224")], 0, 0, 1, 0)

    def draw(sw):
        svg.add('<rect x="2.5" y="1.5" width="8" height="13" fill="#3b2a1c" stroke="#2a1d12" stroke-width="%g"/>' % sw)
        svg.add('<path d="M2.5 1.5 L7.5 3 V15.5 L2.5 14.5 Z" fill="%s" stroke="#4a2c12" stroke-width="%g" '
                'stroke-linejoin="round"/>' % (leaf, sw))
        svg.add('<circle cx="6.3" cy="8.8" r="0.6" fill="#ffd76a"/>')
    place(svg, x, y, k, draw)


def arrow_right(svg, x=0, y=0, k=1.0, fill=GREEN, line=GREEN_DARK):
    grad = svg.gradient([(0, "#8fe0a5"), (1, fill)])

    def draw(sw):
        svg.add('<path d="M0.5 2.5 H4.5 V0.5 L8.5 4 L4.5 7.5 V5.5 H0.5 Z" fill="%s" stroke="%s" stroke-width="%g" '
                'stroke-linejoin="round"/>' % (grad, line, sw))
    place(svg, x, y, k, draw)


# ---------------------------------------------------------------- the pictures

def icon(w, h, *parts):
    svg = Svg(w, h)
    for part in parts:
        part(svg)
    return svg


IMAGELIST16 = [
    # key, picture
    ("openfolder", lambda s: folder(s, is_open=True)),
    ("closefolder", lambda s: folder(s)),
    ("foldersclosed", lambda s: (folder(s, 3, -1.5, 0.8), folder(s, -1, 2, 0.8))),
    ("foldersopen", lambda s: (folder(s, 3, -1.5, 0.8), folder(s, -1, 2, 0.8, is_open=True))),
    ("searchclosed", lambda s: (folder(s, 0, -1), magnifier(s, 6, 6, 0.62))),
    ("searchopen", lambda s: (folder(s, 0, -1, is_open=True), magnifier(s, 6, 6, 0.62))),
    ("disc", lambda s: disc(s)),
    ("discs", lambda s: (disc(s, 3, -1.5, 0.8), disc(s, -1, 2.5, 0.8))),
    ("tracks", lambda s: (disc(s, 0, 0, 0.8), note(s, 5, 5, 0.7))),
    ("listing", lambda s: document(s)),
    ("properties", lambda s: (document(s, -1, 0), badge_info(s, 7, 7))),
    ("addcd", lambda s: (disc(s, -1, -1, 0.9), badge_plus(s, 7, 7))),
    ("deletecd", lambda s: (disc(s, -1, -1, 0.9), badge_cross(s, 7, 7))),
    ("searchcd", lambda s: (disc(s, -1, -1, 0.85), magnifier(s, 6, 6, 0.62))),
    ("renamecd", lambda s: (disc(s, -1, -1, 0.85), pencil(s, 6, 6, 0.62))),
    ("readfolder", lambda s: (folder(s, -0.5, -1, is_open=True, records=True), badge_arrow(s, 7, 7))),
    ("renamefolder", lambda s: (folder(s, -0.5, -1), pencil(s, 6, 6, 0.62))),
    ("addfolder", lambda s: (folder(s, -0.5, -1), badge_plus(s, 7, 7))),
    ("deletefolder", lambda s: (folder(s, -0.5, -1), badge_cross(s, 7, 7))),
    ("maintenance", lambda s: (cylinder(s, -1, -1, 0.9), wrench(s, 7, 7))),
]

PLATFORMS16 = [
    ("platform1", lambda s: note(s)),
    ("platform2", lambda s: film(s)),
    ("platform3", lambda s: monitor(s)),
    ("platform4", lambda s: gamepad(s)),
    ("platform5", lambda s: carton(s)),
    ("other", lambda s: disc(s)),
]

TOOLBAR24 = [
    ("addcd", lambda s: (disc(s, 0, 0, 1.25), badge_plus(s, 12, 12, 4.0 / 3))),
    ("modifycd", lambda s: (disc(s, 0, 0, 1.25), pencil(s, 9, 9, 0.95))),
    ("deletecd", lambda s: (disc(s, 0, 0, 1.25), badge_cross(s, 12, 12, 4.0 / 3))),
    ("structure", lambda s: hierarchy(s, 0, 0, 1.5)),
    ("search", lambda s: (disc(s, 0, 0, 1.1), magnifier(s, 6.5, 6.5, 1.1))),
    ("import", lambda s: (tray(s, 0, 0, 1.5), arrow_down(s, 6, 0.5, 1.5))),
    ("export", lambda s: (tray(s, 0, 0, 1.5), arrow_up(s, 6, 0.5, 1.5))),
    ("help", lambda s: help_circle(s, 0, 0, 1.5)),
    ("update", lambda s: (globe(s, 0, 0, 1.25), arrow_down(s, 11.5, 10, 1.4))),
    ("quit", lambda s: (door(s, 0, 0, 1.5), arrow_right(s, 12, 9, 1.4))),
]

# The title editor's picker buttons and the lookup-list window's image buttons.
ACTIONS16 = [
    ("add", lambda s: plus_big(s)),
    ("rename", lambda s: pencil(s)),
    ("delete", lambda s: cross_big(s)),
]

LOOKUP16 = [
    ("add", lambda s: (document(s, -2, 0, 1.0, lines=True), badge_plus(s, 7, 7))),
    ("mod", lambda s: (document(s, -2, 0, 1.0, lines=True), pencil(s, 6, 6, 0.62))),
    ("del", lambda s: (document(s, -2, 0, 1.0, lines=True), badge_cross(s, 7, 7))),
]


def app_icon(size):
    svg = Svg(size, size)
    k = size / 16.0
    # A jewel case with a disc coming out of it.
    case = svg.gradient([(0, "#4f6fa8"), (1, "#1f3566")], 0, 0, 1, 1)
    svg.add('<g transform="scale(%g)">' % k)
    svg.add('<rect x="0.8" y="3" width="10.5" height="11.5" rx="0.8" fill="%s" stroke="#14224a" stroke-width="%g"/>'
            % (case, 1.0 / k if size <= 32 else 0.35))
    svg.add('<rect x="2" y="5" width="7" height="1.6" fill="#f5c245"/>')
    svg.add('<rect x="2" y="7.6" width="5" height="0.9" fill="#c9d6ee"/>')
    svg.add('<rect x="2" y="9.4" width="6" height="0.9" fill="#c9d6ee"/>')
    svg.add("</g>")
    disc(svg, 5.2 * k, 0.8 * k, 0.68 * k)
    return svg


def splash():
    """480 x 300: artwork above, a light band below for the status and address labels."""
    svg = Svg(480, 300)
    sky = svg.gradient([(0, "#16305e"), (0.6, "#2b5a9e"), (1, "#4f86c8")], 0, 0, 1, 1)
    band = svg.gradient([(0, "#fdf7e3"), (1, "#f3e7c0")])
    svg.add('<rect width="480" height="300" fill="%s"/>' % sky)
    # Soft rings spreading from the discs.
    for r, o in ((150, 0.06), (115, 0.08), (82, 0.1)):
        svg.add('<circle cx="120" cy="105" r="%d" fill="none" stroke="#ffffff" stroke-opacity="%g" stroke-width="10"/>' % (r, o))
    disc(svg, 20, 18, 9.5)
    disc(svg, 74, 40, 8.0)
    disc(svg, 118, 64, 6.5)
    svg.add('<text x="248" y="92" font-family="DejaVu Serif" font-weight="bold" font-size="46" fill="#ffffff">Corvale</text>')
    svg.add('<path d="M250 106 H462" stroke="#ffe58f" stroke-opacity="0.7" stroke-width="1.5"/>')
    svg.add('<text x="250" y="128" font-family="DejaVu Sans" font-size="14" fill="#ffe58f">your CD collection, catalogued</text>')
    svg.add('<rect x="0" y="196" width="480" height="104" fill="%s"/>' % band)
    svg.add('<path d="M0 196.5 H480" stroke="#c9a44a" stroke-width="1"/>')
    svg.add('<rect x="0.5" y="0.5" width="479" height="299" fill="none" stroke="#0d1d3a" stroke-width="1"/>')
    return svg


def write(path, svg):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(svg.text())


def main():
    manifest = []

    def out(group, key, svg, w, h, mode="alpha", png_name=None):
        svg_path = "svg/%s/%s.svg" % (group, key)
        write(svg_path, svg)
        manifest.append("%s %s/%s.png %d %d %s" % (svg_path, group, png_name or key, w, h, mode))
        return svg_path

    for key, draw in IMAGELIST16:
        out("imagelist16", key, icon(16, 16, draw), 16, 16)
    for key, draw in PLATFORMS16:
        out("platforms16", key, icon(16, 16, draw), 16, 16)
    for key, draw in TOOLBAR24:
        out("toolbar24", key, icon(24, 24, draw), 24, 24)
    for key, draw in ACTIONS16:
        svg_path = out("picker", key, icon(16, 16, draw), 16, 16, "magenta")
        manifest.append("%s picker/%s_hover.png 16 16 magenta-hover" % (svg_path, key))
        manifest.append("%s picker/%s_down.png 16 16 magenta-down" % (svg_path, key))
    for key, draw in LOOKUP16:
        out("lookuplist", key, icon(16, 16, draw), 16, 16)
    for size in (16, 32, 48, 256):
        out("app", "corvale%d" % size, app_icon(size), size, size)
    out("splash", "splash", splash(), 480, 300)

    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_pictures", "pictures.list"),
              "w", encoding="utf-8") as f:
        f.write("# svg png width height mode -- written by tools/gen_icons.py\n")
        f.write("\n".join(manifest) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
