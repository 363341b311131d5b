#!/usr/bin/env python3
"""Draws the eleven folder-tree images of the report menu (ftv2*.gif).

Pure Python, no library: the images are drawn on a pixel grid at twice the size the
menu shows them (24 x 28 CSS pixels, so 48 x 56 pixels), which keeps them sharp on
high-density screens, and written as GIF89a with a transparent background.

Usage: scripts/make-tree-icons.py [OUTPUT_FOLDER]
(default: resources/template/english beside this script's folder)
"""

import os
import struct
import sys

WIDTH, HEIGHT = 48, 56

# Index 0 is transparent; a GIF colour table has a power-of-two size.
PALETTE = [
    (255, 255, 255),  # 0 transparent
    (160, 170, 184),  # 1 tree line
    (112, 124, 140),  # 2 box border
    (255, 255, 255),  # 3 box and page fill
    (44, 58, 74),  # 4 plus and minus sign
    (236, 176, 64),  # 5 folder
    (178, 120, 22),  # 6 folder outline and back
    (249, 208, 112),  # 7 open folder front
    (96, 110, 128),  # 8 page outline
    (120, 160, 216),  # 9 page text lines
    (214, 221, 230),  # 10 page fold
]
PALETTE += [(0, 0, 0)] * (16 - len(PALETTE))
TRANSPARENT, LINE, BOX_BORDER, FILL, SIGN, FOLDER, FOLDER_DARK, FOLDER_FRONT = range(8)
PAGE_OUTLINE, PAGE_LINES, PAGE_FOLD = 8, 9, 10

# The tree lines run through the middle of the image, 2 pixels (1 CSS pixel) wide.
MID_X, MID_Y = WIDTH // 2 - 1, HEIGHT // 2 - 1


class Canvas:
    def __init__(self):
        self.pixels = [[TRANSPARENT] * WIDTH for _ in range(HEIGHT)]

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the pixels x0..x1-1, y0..y1-1."""
        for y in range(max(y0, 0), min(y1, HEIGHT)):
            for x in range(max(x0, 0), min(x1, WIDTH)):
                self.pixels[y][x] = colour

    def rounded_rect(self, x0, y0, x1, y1, radius, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                cx = min(max(x + 0.5, x0 + radius), x1 - radius)
                cy = min(max(y + 0.5, y0 + radius), y1 - radius)
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                    self.pixels[y][x] = colour

    def polygon(self, points, colour):
        """Fills the pixels whose centres lie inside the polygon (even-odd rule)."""
        for y in range(HEIGHT):
            for x in range(WIDTH):
                px, py = x + 0.5, y + 0.5
                inside = False
                for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                    if (ay > py) != (by > py):
                        if px < ax + (py - ay) * (bx - ax) / (by - ay):
                            inside = not inside
                if inside:
                    self.pixels[y][x] = colour


def vertical_line(c, y0=0, y1=HEIGHT):
    c.rect(MID_X, y0, MID_X + 2, y1, LINE)


def branch(c):
    c.rect(MID_X, MID_Y, WIDTH, MID_Y + 2, LINE)


def toggle_box(c, plus):
    c.rect(MID_X - 8, MID_Y - 8, MID_X + 10, MID_Y + 10, BOX_BORDER)
    c.rect(MID_X - 6, MID_Y - 6, MID_X + 8, MID_Y + 8, FILL)
    c.rect(MID_X - 4, MID_Y, MID_X + 6, MID_Y + 2, SIGN)
    if plus:
        c.rect(MID_X, MID_Y - 4, MID_X + 2, MID_Y + 6, SIGN)


def node(c, last):
    vertical_line(c, 0, MID_Y + 2 if last else HEIGHT)
    branch(c)


def folder_back(c, colour):
    c.rounded_rect(4, 12, 22, 22, 3, FOLDER_DARK)
    c.rounded_rect(4, 16, 44, 46, 3, FOLDER_DARK)
    c.rounded_rect(6, 18, 42, 44, 2, colour)


def folder_closed(c):
    folder_back(c, FOLDER)
    c.rect(6, 22, 42, 24, FOLDER_FRONT)


def folder_open(c):
    folder_back(c, FOLDER_DARK)
    c.rect(8, 20, 40, 26, FILL)
    c.polygon([(11, 24), (47, 24), (41, 46), (3, 46)], FOLDER_DARK)
    c.polygon([(13, 26), (44, 26), (39.5, 44), (5.5, 44)], FOLDER_FRONT)


def document(c):
    c.polygon([(12, 6), (28, 6), (37, 15), (37, 50), (12, 50)], PAGE_OUTLINE)
    c.polygon([(14, 8), (27, 8), (35, 16), (35, 48), (14, 48)], FILL)
    c.polygon([(27, 6), (37, 16), (27, 16)], PAGE_OUTLINE)
    c.polygon([(28.5, 9.5), (33.5, 14.5), (28.5, 14.5)], PAGE_FOLD)
    for y in (22, 28, 34, 40):
        c.rect(18, y, 32 if y != 40 else 27, y + 2, PAGE_LINES)


def draw(kind):
    c = Canvas()
    if kind == "vertline":
        vertical_line(c)
    elif kind in ("node", "lastnode"):
        node(c, kind == "lastnode")
    elif kind in ("pnode", "mnode", "plastnode", "mlastnode"):
        node(c, kind.endswith("lastnode"))
        toggle_box(c, kind.startswith("p"))
    elif kind == "folderclosed":
        folder_closed(c)
    elif kind == "folderopen":
        folder_open(c)
    elif kind == "doc":
        document(c)
    elif kind != "blank":
        raise ValueError(kind)
    return c.pixels


MIN_CODE_SIZE = 4  # 16 colours


def lzw_encode(indices):
    """GIF's variable-length LZW, codes packed from the least significant bit."""
    clear, end = 1 << MIN_CODE_SIZE, (1 << MIN_CODE_SIZE) + 1
    out = bytearray()
    bits = nbits = 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def reset():
        return {(i,): i for i in range(clear)}, end + 1, MIN_CODE_SIZE + 1

    table, next_code, size = reset()
    emit(clear, size)
    word = ()
    for index in indices:
        longer = word + (index,)
        if longer in table:
            word = longer
            continue
        emit(table[word], size)
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            # The decoder adds each entry one code later, so it widens its codes when
            # the encoder's next code is past the current width.
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table, next_code, size = reset()
        word = (index,)
    if word:
        emit(table[word], size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def lzw_decode(data, count):
    """An independent decoder, to prove every image reads back as drawn."""
    clear, end = 1 << MIN_CODE_SIZE, (1 << MIN_CODE_SIZE) + 1
    pos = 0
    size = MIN_CODE_SIZE + 1
    table = []
    previous = None
    result = []
    while True:
        code = 0
        for i in range(size):
            code |= ((data[(pos + i) // 8] >> ((pos + i) % 8)) & 1) << i
        pos += size
        if code == clear:
            table = [[i] for i in range(clear)] + [None, None]
            size = MIN_CODE_SIZE + 1
            previous = None
            continue
        if code == end:
            break
        if code < len(table):
            entry = table[code]
            if previous is not None:
                table.append(previous + entry[:1])
        else:
            entry = previous + previous[:1]
            table.append(entry)
        result.extend(entry)
        previous = entry
        if len(table) == (1 << size) and size < 12:
            size += 1
    return result[:count]


def gif_bytes(pixels):
    flat = [p for row in pixels for p in row]
    data = lzw_encode(flat)
    if lzw_decode(data, len(flat)) != flat:
        raise AssertionError("the LZW data does not read back")
    out = bytearray(b"GIF89a")
    # Logical screen: global colour table of 16 entries, background index 0.
    out += struct.pack("<HHBBB", WIDTH, HEIGHT, 0x80 | 0x03, 0, 0)
    for r, g, b in PALETTE:
        out += bytes((r, g, b))
    # Graphic control extension: index 0 is transparent.
    out += bytes((0x21, 0xF9, 4, 0x01, 0, 0, TRANSPARENT, 0))
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
    out.append(MIN_CODE_SIZE)
    for i in range(0, len(data), 255):
        block = data[i : i + 255]
        out.append(len(block))
        out += block
    out += b"\x00\x3b"
    return bytes(out)


KINDS = ["blank", "doc", "folderclosed", "folderopen", "lastnode", "mlastnode", "mnode",
         "node", "plastnode", "pnode", "vertline"]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "resources", "template", "english")
    os.makedirs(folder, exist_ok=True)
    for kind in KINDS:
        path = os.path.join(folder, "ftv2%s.gif" % kind)
        with open(path, "wb") as f:
            f.write(gif_bytes(draw(kind)))
        print(path)


if __name__ == "__main__":
    main()
