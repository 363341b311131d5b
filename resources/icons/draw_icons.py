#!/usr/bin/env python3
"""Draws the program's pictures: the toolbar pictures (48 by 50 pixels, an active and an
inactive-looking one for the remove and start buttons), the tip dialog's bulb, the
program and notification-area icon and, from the same drawing, the program's icon in the
sizes of the desktop's icon theme (hicolor/NxN.png, installed as the launcher's icon).
Plain Python: shapes are sampled 4 by 4 times per pixel and written as RGBA PNG files
beside this script.

    python3 draw_icons.py
"""

import math
import os
import struct
import zlib

SAMPLES = 4


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        size = width * height * SAMPLES * SAMPLES
        self.pixels = [(0.0, 0.0, 0.0, 0.0)] * size  # premultiplied r, g, b, a in 0..1

    def fill(self, inside, colour, alpha=1.0):
        """Paints every sample whose centre (in pixel units) `inside` accepts."""
        r, g, b = (c / 255.0 for c in colour)
        wide = self.width * SAMPLES
        for sy in range(self.height * SAMPLES):
            y = (sy + 0.5) / SAMPLES
            row = sy * wide
            for sx in range(wide):
                x = (sx + 0.5) / SAMPLES
                if inside(x, y):
                    pr, pg, pb, pa = self.pixels[row + sx]
                    keep = 1.0 - alpha
                    self.pixels[row + sx] = (r * alpha + pr * keep, g * alpha + pg * keep,
                                             b * alpha + pb * keep, alpha + pa * keep)

    def image(self):
        """The picture as rows of straight (not premultiplied) RGBA bytes."""
        out = []
        wide = self.width * SAMPLES
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(SAMPLES):
                    base = (y * SAMPLES + sy) * wide + x * SAMPLES
                    for sx in range(SAMPLES):
                        for i, v in enumerate(self.pixels[base + sx]):
                            acc[i] += v
                n = SAMPLES * SAMPLES
                a = acc[3] / n
                if a <= 0.0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(min(255, round(c / n / a * 255)) for c in acc[:3])
                row.append(round(a * 255))
            out.append(row)
        return out


def write_png(path, rows, width, height):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


# Shapes: each returns a test of a point.

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1, radius=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + radius - x, 0.0, x - (x1 - radius))
        dy = max(y0 + radius - y, 0.0, y - (y1 - radius))
        return dx * dx + dy * dy <= radius * radius
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def line(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= width * width / 4
    return inside


def arc(cx, cy, r, width, start, end):
    """A ring segment from angle `start` to `end` in degrees, clockwise from the right."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360
    return inside


def either(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# Colours.
OUTLINE = (88, 96, 110)
PAPER = (255, 255, 255)
FOLD = (214, 220, 230)
TEXT = (150, 160, 175)
GREEN = (46, 160, 67)
RED = (210, 52, 52)
BLUE = (40, 110, 200)
DARK_BLUE = (24, 72, 150)
ORANGE = (236, 150, 30)
YELLOW = (255, 214, 60)
WHITE = (255, 255, 255)

W, H = 48, 50
# The sizes of the program's icon in the hicolor theme.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def document(c):
    """A page with a folded corner and a few lines of text, on the left of the picture."""
    page = polygon([(6, 4), (28, 4), (36, 12), (36, 44), (6, 44)])
    c.fill(polygon([(5, 3), (28.5, 3), (37, 11.5), (37, 45), (5, 45)]), OUTLINE)
    c.fill(page, PAPER)
    c.fill(polygon([(28, 4), (36, 12), (28, 12)]), FOLD)
    for y in (17, 22, 27, 32):
        c.fill(rect(10, y, 32, y + 1.6), TEXT)


def badge(c, colour):
    c.fill(circle(35, 37, 11), WHITE)
    c.fill(circle(35, 37, 9.5), colour)


def draw_add(c):
    document(c)
    badge(c, GREEN)
    c.fill(either(rect(29.5, 35.6, 40.5, 38.4), rect(33.6, 31.5, 36.4, 42.5)), WHITE)


def draw_remove(c):
    document(c)
    badge(c, RED)
    c.fill(either(line(31, 33, 39, 41, 2.8), line(39, 33, 31, 41, 2.8)), WHITE)


def draw_start(c):
    c.fill(rect(4, 44, 44, 46), OUTLINE)
    for x0, top, colour in ((7, 26, BLUE), (16, 14, DARK_BLUE), (25, 20, BLUE)):
        c.fill(rect(x0, top, x0 + 7, 44, 1.0), colour)
    c.fill(circle(35, 33, 11), WHITE)
    c.fill(circle(35, 33, 9.5), GREEN)
    c.fill(polygon([(31.5, 27.5), (31.5, 38.5), (41, 33)]), WHITE)


def draw_download(c):
    c.fill(rect(6, 30, 42, 46, 3.0), OUTLINE)
    c.fill(rect(8, 32, 40, 44, 2.0), (226, 232, 240))
    c.fill(rect(12, 37, 36, 39.5), TEXT)
    c.fill(circle(37, 40.5, 1.5), GREEN)
    c.fill(rect(19.5, 3, 28.5, 20), BLUE)
    c.fill(polygon([(12, 18), (36, 18), (24, 31)]), BLUE)


def draw_help(c):
    c.fill(circle(24, 25, 20), DARK_BLUE)
    c.fill(circle(24, 25, 18), BLUE)
    c.fill(arc(24, 19, 6.5, 4.2, 180, 90), WHITE)
    c.fill(line(24, 25.5, 24, 30, 4.2), WHITE)
    c.fill(circle(24, 36, 2.6), WHITE)


def draw_tip(c):
    c.fill(circle(24, 19, 14), (200, 150, 20))
    c.fill(circle(24, 19, 12.5), YELLOW)
    c.fill(polygon([(16, 27), (32, 27), (30, 36), (18, 36)]), YELLOW)
    c.fill(arc(24, 19, 7, 2.5, 200, 250), WHITE)
    for y in (37, 41):
        c.fill(rect(17.5, y, 30.5, y + 3, 1.2), OUTLINE)
    c.fill(rect(20.5, 45, 27.5, 47, 1.0), OUTLINE)


def draw_program(c):
    size = c.width
    s = size / 32.0
    c.fill(rect(1 * s, 1 * s, 31 * s, 31 * s, 6 * s), (22, 120, 140))
    for x0, top in ((7, 17), (14, 9), (21, 13)):
        c.fill(rect(x0 * s, top * s, (x0 + 5) * s, 25 * s, 0.8 * s), WHITE)
    c.fill(rect(5 * s, 25.5 * s, 27 * s, 27 * s), WHITE)


def inactive(rows):
    """The inactive-looking form of a picture: grey, pale and half transparent."""
    out = []
    for row in rows:
        new = bytearray(row)
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            grey = round(0.3 * r + 0.59 * g + 0.11 * b)
            pale = round(grey + (255 - grey) * 0.35)
            new[i:i + 4] = bytes((pale, pale, pale, round(a * 0.7)))
        out.append(new)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pictures = [("add", W, H, draw_add, False), ("remove", W, H, draw_remove, True),
                ("start", W, H, draw_start, True), ("download", W, H, draw_download, False),
                ("help", W, H, draw_help, False), ("tip", W, H, draw_tip, False),
                ("program", 32, 32, draw_program, False), ("program64", 64, 64, draw_program, False)]
    for name, width, height, draw, with_inactive in pictures:
        canvas = Canvas(width, height)
        draw(canvas)
        rows = canvas.image()
        write_png(os.path.join(here, name + ".png"), rows, width, height)
        if with_inactive:
            write_png(os.path.join(here, name + "-inactive.png"), inactive(rows), width, height)
    os.makedirs(os.path.join(here, "hicolor"), exist_ok=True)
    for size in THEME_SIZES:
        canvas = Canvas(size, size)
        draw_program(canvas)
        write_png(os.path.join(here, "hicolor", "%dx%d.png" % (size, size)), canvas.image(),
                  size, size)


if __name__ == "__main__":
    main()
