#!/usr/bin/env python3
"""Writes the two pixel-exact pictures of resources/:

- custom/100.gif, the animation the download window plays while a transfer runs: a
  GIF89a of 272 x 60 pixels with a 16-colour global table, 31 full-size frames without
  local tables, each shown 7 hundredths of a second, disposal 2 (back to the background),
  colour 13 (magenta, used nowhere else in the table) transparent, looping for ever.
  It shows a turning globe sending pages along a wire to a spinning disc.
- skin/goldbutton.png, the skinned button's skin: five rows of 82 x 23 pixels, one per
  edge style (flat, raised inner, sunken outer, raised, sunken), each with a 2-pixel
  border around a 19 x 19 face tile at (3, 2).

Only the standard library is used: the GIF's LZW encoder and the PNG writer are below.
    tools/gen_bitmaps.py [--preview DIR]   (DIR gets a PNG strip of some frames)
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

# ------------------------------------------------------------------ PNG writing

def write_png(path, width, height, rows):
    """rows: list of rows, each a list of (r, g, b) tuples. Writes an 8-bit RGB PNG."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def hexrgb(text):
    return (int(text[1:3], 16), int(text[3:5], 16), int(text[5:7], 16))


# ------------------------------------------------------------------ GIF writing

def lzw_encode(pixels, min_code_size):
    """Standard GIF LZW: variable code width from min_code_size + 1 up to 12 bits,
    a clear code first and whenever the table is full, the end code last."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def fresh_table():
        return {(i,): i for i in range(clear)}

    table = fresh_table()
    next_code = end + 1
    width = min_code_size + 1
    emit(clear, width)
    current = ()
    for p in pixels:
        candidate = current + (p,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current], width)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table = fresh_table()
            next_code = end + 1
            width = min_code_size + 1
        current = (p,)
    if current:
        emit(table[current], width)
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        piece = data[i:i + 255]
        out.append(len(piece))
        out += piece
    out.append(0)
    return bytes(out)


def write_gif(path, width, height, palette, frames, delay, transparent):
    assert len(palette) == 16
    out = bytearray(b"GIF89a")
    # Global table of 16 entries: flag, colour resolution 3 (4 bits), size 3.
    out += struct.pack("<HHBBB", width, height, 0x80 | (3 << 4) | 3, transparent, 0)
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for pixels in frames:
        assert len(pixels) == width * height
        # Graphic control: disposal 2, transparency on.
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, (2 << 2) | 1, delay, transparent, 0)
        out += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
        out.append(4)
        out += sub_blocks(lzw_encode(pixels, 4))
    out.append(0x3B)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out)


# ------------------------------------------------------------------ the animation

W, H, FRAMES, DELAY = 272, 60, 31, 7
BLACK, WHITE, SLATE, GREY, SILVER, LIGHT, NAVY, BLUE, SKY, DKGREEN, GREEN, YELLOW, PINK, \
    CLEAR, CYAN, ORANGE = range(16)
PALETTE = [hexrgb(c) for c in (
    "#000000", "#ffffff", "#404850", "#8c96a0", "#c8d0d8", "#e8ecf0", "#1f4c8f", "#3f7fd6",
    "#9fd0ff", "#2f7a2a", "#62b657", "#ffd24a", "#f29bb0", "#ff00ff", "#a8e6f0", "#f0a818")]

GLOBE_X, GLOBE_Y, GLOBE_R = 31, 30, 24
DISC_X, DISC_Y, DISC_R = 241, 30, 25
WIRE_FROM, WIRE_TO = 62, 210
PAGE_GAP, PAGE_STEP = 31, 4          # 31 frames x 4 pixels = 4 gaps: the loop is seamless

# Land on the globe as (longitude, latitude, radius) blobs, in degrees.
LAND = [(-100, 40, 28), (-70, 5, 18), (-60, -25, 20), (15, 45, 22), (20, 5, 24), (95, 45, 30),
        (125, -25, 16), (-150, 60, 14)]


def land_at(lon, lat):
    for blon, blat, br in LAND:
        d = (lon - blon + 180) % 360 - 180
        if (d * math.cos(math.radians(lat))) ** 2 + (lat - blat) ** 2 < br * br:
            return True
    return False


def draw_globe(px, turn):
    for y in range(GLOBE_Y - GLOBE_R - 1, GLOBE_Y + GLOBE_R + 2):
        for x in range(GLOBE_X - GLOBE_R - 1, GLOBE_X + GLOBE_R + 2):
            dx, dy = x + 0.5 - GLOBE_X, y + 0.5 - GLOBE_Y
            d2 = dx * dx + dy * dy
            if d2 > GLOBE_R * GLOBE_R:
                continue
            if d2 > (GLOBE_R - 1.2) ** 2:
                px[y * W + x] = NAVY
                continue
            z = math.sqrt(GLOBE_R * GLOBE_R - d2)
            lat = math.degrees(math.asin(-dy / GLOBE_R))
            lon = math.degrees(math.atan2(dx, z)) + turn
            lit = (dx + 10) ** 2 + (dy + 10) ** 2 < 40
            if land_at(lon, lat):
                colour = GREEN if lit or dx + dy < 0 else DKGREEN
            else:
                colour = SKY if lit else BLUE
            meridian = abs(((lon + 180) % 45) - 22.5) > 21.2
            parallel = abs(lat) < 1.3 or abs(abs(lat) - 40) < 1.3
            if (meridian or parallel) and colour == BLUE:
                colour = SKY
            px[y * W + x] = colour


def draw_disc(px, spin):
    for y in range(DISC_Y - DISC_R - 1, DISC_Y + DISC_R + 2):
        for x in range(DISC_X - DISC_R - 1, DISC_X + DISC_R + 2):
            dx, dy = x + 0.5 - DISC_X, y + 0.5 - DISC_Y
            d = math.hypot(dx, dy)
            if d > DISC_R:
                continue
            if d > DISC_R - 1.2:
                colour = SLATE
            elif d < 4:
                continue                      # the hole shows what lies behind
            elif d < 5.2:
                colour = GREY
            elif d < 9:
                colour = LIGHT
            elif d < 10.2:
                colour = GREY
            else:
                a = math.atan2(dy, dx) - spin
                sheen = math.cos(2 * a)
                if sheen > 0.86:
                    colour = WHITE
                elif sheen > 0.6:
                    colour = CYAN if math.sin(2 * a) > 0 else PINK
                elif sheen > 0.1:
                    colour = LIGHT
                else:
                    colour = SILVER
            px[y * W + x] = colour


def draw_page(px, left, top):
    """A little sheet travelling down the wire: 9 x 11 with a folded corner and lines."""
    for y in range(11):
        for x in range(9):
            if x + (10 - y) > 16:          # the folded corner at the top right
                continue
            edge = x == 0 or y == 10 or x == 8 or y == 0 or x + (10 - y) == 16
            colour = SLATE if edge else WHITE
            if not edge and y in (4, 6, 8) and 2 <= x <= 6:
                colour = BLUE
            px[(top + y) * W + left + x] = colour


def draw_wire(px, frame):
    for x in range(WIRE_FROM - 6, WIRE_TO + 8):
        if (x + frame) % 4 < 2:
            px[GLOBE_Y * W + x] = GREY
    # An arrow head pointing at the disc.
    for i in range(4):
        for y in range(GLOBE_Y - i, GLOBE_Y + i + 1):
            px[y * W + WIRE_TO + 12 - i] = ORANGE


def frame_pixels(f):
    px = [CLEAR] * (W * H)
    draw_wire(px, f)
    draw_globe(px, 360.0 * f / FRAMES)
    draw_disc(px, 2 * math.pi * f / FRAMES)
    offset = (f * PAGE_STEP) % PAGE_GAP
    x = WIRE_FROM + offset
    while x + 9 <= WIRE_TO:
        draw_page(px, x, GLOBE_Y - 5)
        x += PAGE_GAP
    return px


# ------------------------------------------------------------------ the button skin

SKIN_W, SKIN_ROW = 82, 23
GOLD_OUTLINE = hexrgb("#b8891f")
GOLD_HI = hexrgb("#fff3c4")
GOLD_SHADE = hexrgb("#a0730f")
GOLD_DEEP = hexrgb("#75530a")
WHITEISH = hexrgb("#fffbea")


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def face_colour(y, pressed):
    """y from 0 to 18 across the face tile."""
    top, bottom = hexrgb("#fbe49a"), hexrgb("#e6b544")
    t = y / 18.0
    return mix(bottom, top, t) if pressed else mix(top, bottom, t)


# Per edge style: (outer top-left, outer bottom-right, inner top-left, inner bottom-right, pressed)
SKIN_ROWS = [
    (GOLD_OUTLINE, GOLD_OUTLINE, None, None, False),          # 0 flat
    (GOLD_OUTLINE, GOLD_OUTLINE, GOLD_HI, GOLD_SHADE, False),  # 4 raised inner
    (GOLD_SHADE, GOLD_HI, None, None, True),                   # 2 sunken outer
    (GOLD_HI, GOLD_DEEP, WHITEISH, GOLD_SHADE, False),         # 5 raised
    (GOLD_DEEP, GOLD_HI, GOLD_SHADE, WHITEISH, True),          # 10 sunken
]


def skin_rows():
    rows = []
    for outer_tl, outer_br, inner_tl, inner_br, pressed in SKIN_ROWS:
        block = [[(0, 0, 0)] * SKIN_W for _ in range(SKIN_ROW)]
        for y in range(SKIN_ROW):
            fy = min(max(y - 2, 0), 18)
            for x in range(SKIN_W):
                colour = face_colour(fy, pressed)
                right, bottom = x >= SKIN_W - 2, y >= SKIN_ROW - 2
                left, top = x < 2, y < 2
                if left or top or right or bottom:
                    outer = x in (0, SKIN_W - 1) or y in (0, SKIN_ROW - 1)
                    if outer:
                        colour = outer_br if (x == SKIN_W - 1 or y == SKIN_ROW - 1) else outer_tl
                    else:
                        inner = inner_br if (x == SKIN_W - 2 or y == SKIN_ROW - 2) else inner_tl
                        if inner is not None:
                            colour = inner
                block[y][x] = colour
            # Soften the four outer corner pixels towards a light grey button face.
        for cx, cy in ((0, 0), (SKIN_W - 1, 0), (0, SKIN_ROW - 1), (SKIN_W - 1, SKIN_ROW - 1)):
            block[cy][cx] = mix(block[cy][cx], (0xef, 0xef, 0xef), 0.6)
        rows.extend(block)
    return rows


def main(argv):
    frames = [frame_pixels(f) for f in range(FRAMES)]
    write_gif(os.path.join(ROOT, "custom", "100.gif"), W, H, PALETTE, frames, DELAY, CLEAR)
    write_png(os.path.join(ROOT, "skin", "goldbutton.png"), SKIN_W, SKIN_ROW * 5, skin_rows())
    if len(argv) == 3 and argv[1] == "--preview":
        shown = frames[0:FRAMES:5]
        back = (0xef, 0xef, 0xef)
        rows = []
        for px in shown:
            for y in range(H):
                rows.append([back if px[y * W + x] == CLEAR else PALETTE[px[y * W + x]] for x in range(W)])
            rows.append([(0x80, 0x80, 0x80)] * W)
        write_png(os.path.join(argv[2], "gif_frames.png"), W, len(rows), rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
