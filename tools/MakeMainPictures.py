#!/usr/bin/python3
"""Draws the main window's pictures into res/Res/:

- manage/<code>0.png, <code>1.png, <code>2.png: the navigation icons
  (31 x 42; normal, selected, hover), one symbol per page;
- RLStatus.png: the reminder states and sort marks (16 x 16 each), enciphered
  with the data pass phrase by the datacipher tool;
- TB_Holidays.png: the holiday icons (16 x 16 each, white is transparent);
- TaskMarks.png: the task list's marks (10 x 10 each);
- MainGlyphs.png: the main window's button glyphs (16 x 16 each);
- MainImages.png: the main window's pictures (16 x 16 each, white is
  transparent; 40 is the weather icon of the flight and train lists);
- TVButtons.png: the TV page's programme search and channel setup (16 x 16 each).

Every picture is drawn SCALE times larger and then reduced, for smooth edges.
Needs python3-pil. Run from the repository root, with the datacipher tool of
a build: tools/MakeMainPictures.py build/test/tools/datacipher
"""
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

SCALE = 8
OUT = os.path.join("res", "Res")
CLEAR = (0, 0, 0, 0)
WHITE = (0xFF, 0xFF, 0xFF, 0xFF)
GOLD = (0xFF, 0xD5, 0x4F, 0xFF)


def rgba(rgb, alpha=0xFF):
    return (rgb[0], rgb[1], rgb[2], alpha)


def mix(a, b, t):
    """a moved toward b by t (0..1)."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a[:3], b[:3])) + (0xFF,)


class Pen:
    """Draws in a square of `units` units placed at (left, top) pixels of a
    picture drawn SCALE times larger."""

    def __init__(self, image, left, top, unit):
        self.image = image
        self.draw = ImageDraw.Draw(image)
        self.left, self.top, self.unit = left * SCALE, top * SCALE, unit * SCALE

    def twin(self, image):
        """A pen of the same square on another picture."""
        twin = Pen(image, 0, 0, 1)
        twin.left, twin.top, twin.unit = self.left, self.top, self.unit
        return twin

    def p(self, x, y):
        return (self.left + x * self.unit, self.top + y * self.unit)

    def box(self, x0, y0, x1, y1):
        return self.p(x0, y0) + self.p(x1, y1)

    def w(self, width):
        return max(1, round(width * self.unit))

    def rect(self, box, fill=None, outline=None, width=1, radius=0):
        self.draw.rounded_rectangle(self.box(*box), radius * self.unit, fill=fill, outline=outline,
                                    width=self.w(width) if outline else 0)

    def ellipse(self, box, fill=None, outline=None, width=1):
        self.draw.ellipse(self.box(*box), fill=fill, outline=outline, width=self.w(width) if outline else 0)

    def circle(self, x, y, r, fill=None, outline=None, width=1):
        self.ellipse((x - r, y - r, x + r, y + r), fill, outline, width)

    def polygon(self, points, fill):
        self.draw.polygon([self.p(x, y) for x, y in points], fill=fill)

    def line(self, points, fill, width):
        self.draw.line([self.p(x, y) for x, y in points], fill=fill, width=self.w(width), joint="curve")
        for x, y in (points[0], points[-1]):  # round ends
            self.circle(x, y, width / 2, fill=fill)

    def arc(self, box, start, end, fill, width):
        self.draw.arc(self.box(*box), start, end, fill=fill, width=self.w(width))

    def pieslice(self, box, start, end, fill):
        self.draw.pieslice(self.box(*box), start, end, fill=fill)


def reduce(image, size):
    # Each pixel the mean of its SCALE x SCALE block: no ringing, so the
    # ground around a picture stays exactly its colour.
    return image.resize(size, Image.BOX)


# ---------------------------------------------------------------------------
# Navigation icons: each symbol is drawn in a 24 x 24 unit square with its
# colour fg and detail colour acc; CLEAR cuts holes through it.


def palette(s, fg, acc, selected):
    s.ellipse((1, 3, 23, 21), fill=fg)
    s.circle(16.5, 15.5, 2.4, fill=CLEAR)
    for (x, y), colour in zip(((6, 9), (10.5, 6.5), (15.5, 7), (6.5, 14.5)),
                              ((0xE5, 0x39, 0x35), (0xFD, 0xD8, 0x35), (0x1E, 0x88, 0xE5), (0x43, 0xA0, 0x47))):
        s.circle(x, y, 2.1, fill=rgba(colour), outline=WHITE if not selected else None, width=0.6)


def bell(s, fg, acc, selected):
    s.circle(12, 2.6, 1.6, fill=fg)
    s.ellipse((5.5, 3.5, 18.5, 15), fill=fg)
    s.polygon(((5.5, 9), (18.5, 9), (20.5, 18), (3.5, 18)), fill=fg)
    s.rect((2, 16.8, 22, 19.4), fill=fg, radius=1.2)
    s.circle(12, 21.4, 2.1, fill=acc)
    s.arc((8, 6, 13, 13), 180, 260, fill=CLEAR, width=1.1)  # a gleam


def checklist(s, fg, acc, selected):
    s.rect((3.5, 3, 20.5, 23.5), outline=fg, width=1.8, radius=2)
    s.rect((8, 1.2, 16, 5.2), fill=fg, radius=1)
    for y in (9, 13.5, 18):
        s.line(((6.2, y), (7.6, y + 1.4), (10, y - 1.4)), fill=acc, width=1.3)
        s.line(((12, y), (18, y)), fill=fg, width=1.3)


def gift(s, fg, acc, selected):
    s.rect((3.5, 11, 20.5, 22.5), fill=fg, radius=0.8)
    s.rect((2, 7, 22, 11), fill=fg, radius=0.8)
    s.line(((2, 11), (22, 11)), fill=CLEAR, width=0.8)
    s.rect((10.4, 7, 13.6, 22.5), fill=acc)
    s.ellipse((5, 1.6, 12.2, 7.4), outline=acc, width=1.6)
    s.ellipse((11.8, 1.6, 19, 7.4), outline=acc, width=1.6)


def television(s, fg, acc, selected):
    s.line(((12, 6.5), (7.5, 1.5)), fill=fg, width=1.3)
    s.line(((12, 6.5), (16.5, 1.5)), fill=fg, width=1.3)
    s.rect((1.5, 6, 22.5, 20), fill=fg, radius=2.2)
    s.rect((3.5, 8, 17.5, 18), fill=CLEAR, radius=1.4)
    s.arc((5, 9.5, 12, 16.5), 190, 250, fill=acc, width=1)
    s.circle(20, 10.5, 1.1, fill=acc)
    s.circle(20, 14, 1.1, fill=acc)
    s.rect((6, 20, 9, 22.5), fill=fg, radius=0.6)
    s.rect((15, 20, 18, 22.5), fill=fg, radius=0.6)


def contacts(s, fg, acc, selected):
    s.rect((4.5, 1.5, 20.5, 22.5), fill=fg, radius=2)
    for y in (5.5, 11, 16.5):
        s.rect((2.5, y, 6.5, y + 2), fill=acc, radius=1)
    s.circle(13, 9, 3.3, fill=CLEAR)
    s.pieslice((7.3, 14, 18.7, 25.5), 180, 360, fill=CLEAR)


def plane(s, fg, acc, selected):
    layer = Image.new("RGBA", s.image.size, CLEAR)
    t = s.twin(layer)
    t.ellipse((10.4, 0.5, 13.6, 23), fill=fg)
    t.polygon(((12, 8.5), (1, 14.5), (1, 16.8), (12, 13.5), (23, 16.8), (23, 14.5)), fill=fg)
    t.polygon(((12, 18.5), (7, 22), (7, 23.5), (12, 21.8), (17, 23.5), (17, 22)), fill=fg)
    t.circle(12, 3.5, 0.9, fill=acc)
    centre = t.p(12, 12)
    s.image.alpha_composite(layer.rotate(-45, resample=Image.BICUBIC, center=centre))


def train(s, fg, acc, selected):
    s.rect((5, 1.5, 19, 19), fill=fg, radius=3)
    s.rect((7, 4.5, 17, 10.5), fill=CLEAR, radius=1.5)
    s.circle(8.7, 15, 1.5, fill=acc)
    s.circle(15.3, 15, 1.5, fill=acc)
    s.line(((8.5, 19.5), (5.5, 23.2)), fill=fg, width=1.5)
    s.line(((15.5, 19.5), (18.5, 23.2)), fill=fg, width=1.5)
    s.line(((7.2, 21.6), (16.8, 21.6)), fill=fg, width=1.2)


def message(s, fg, acc, selected):
    s.rect((1.5, 3.5, 22.5, 17.5), fill=fg, radius=4)
    s.polygon(((5.5, 16), (4.5, 22), (11.5, 16.8)), fill=fg)
    for x in (7, 12, 17):
        s.circle(x, 10.5, 1.7, fill=acc)


def weather(s, fg, acc, selected):
    for k in range(8):
        a = k * math.pi / 4
        s.line(((15.5 + 5.6 * math.cos(a), 7.5 + 5.6 * math.sin(a)),
                (15.5 + 7.4 * math.cos(a), 7.5 + 7.4 * math.sin(a))), fill=acc, width=1.2)
    s.circle(15.5, 7.5, 4.2, fill=acc)
    # The cloud, cut out a little larger first so the sun stops short of it.
    for fill, grow in ((CLEAR, 1.1), (fg, 0)):
        s.circle(6, 17, 4.5 + grow, fill=fill)
        s.circle(11.5, 13.5, 6 + grow, fill=fill)
        s.circle(17.5, 17, 4.5 + grow, fill=fill)
        s.rect((6 - grow, 16 - grow, 17.5 + grow, 21.5 + grow), fill=fill, radius=grow)


def calendar(s, fg, acc, selected):
    s.rect((2, 4, 22, 22.5), outline=fg, width=1.6, radius=2)
    s.rect((2, 4, 22, 9.5), fill=fg, radius=2)
    s.rect((2, 7, 22, 9.5), fill=fg)
    s.rect((6.3, 1.5, 8.3, 6.5), fill=acc, radius=1)
    s.rect((15.7, 1.5, 17.7, 6.5), fill=acc, radius=1)
    for row in range(3):
        for col in range(4):
            x, y = 4.6 + col * 4, 11.6 + row * 3.6
            s.rect((x, y, x + 2.6, y + 2.4), fill=acc if (row, col) == (1, 2) else fg, radius=0.4)


def podium(s, fg, acc, selected):
    star = []
    for k in range(10):
        r = 3.6 if k % 2 == 0 else 1.5
        a = -math.pi / 2 + k * math.pi / 5
        star.append((12 + r * math.cos(a), 4.5 + r * math.sin(a)))
    s.polygon(star, fill=acc)
    s.rect((8.5, 10, 15.5, 22.5), fill=fg, radius=0.6)
    s.rect((1.5, 14, 8, 22.5), fill=fg, radius=0.6)
    s.rect((16, 17, 22.5, 22.5), fill=fg, radius=0.6)
    s.line(((8.25, 14.5), (8.25, 22.5)), fill=CLEAR, width=0.5)
    s.line(((15.75, 17.5), (15.75, 22.5)), fill=CLEAR, width=0.5)
    s.line(((12, 13), (12, 17.5)), fill=CLEAR, width=1.2)  # "1"


def coins(s, fg, acc, selected):
    s.circle(15.5, 8.5, 7, fill=acc)
    s.circle(15.5, 8.5, 5.2, outline=fg if selected else WHITE, width=0.8)
    s.circle(8.5, 15.5, 7.9, fill=CLEAR)
    s.circle(8.5, 15.5, 7, fill=fg)
    s.line(((5.5, 11), (8.5, 15)), fill=CLEAR, width=1.3)
    s.line(((11.5, 11), (8.5, 15)), fill=CLEAR, width=1.3)
    s.line(((8.5, 15), (8.5, 20)), fill=CLEAR, width=1.3)
    s.line(((6, 15.6), (11, 15.6)), fill=CLEAR, width=1.1)
    s.line(((6, 17.9), (11, 17.9)), fill=CLEAR, width=1.1)


def radio(s, fg, acc, selected):
    s.line(((5.5, 8.5), (17, 1.8)), fill=fg, width=1.3)
    s.circle(17, 1.8, 1.2, fill=fg)
    s.rect((1.5, 8, 22.5, 21.5), fill=fg, radius=2.2)
    s.circle(8, 14.8, 4.2, fill=CLEAR)
    s.circle(8, 14.8, 2.6, outline=fg, width=0.9)
    s.circle(8, 14.8, 0.9, fill=fg)
    s.rect((13.5, 10.5, 20.5, 13.5), fill=CLEAR, radius=0.6)
    s.line(((16.5, 11), (16.5, 13)), fill=acc, width=0.8)
    s.circle(15, 17.6, 1.5, fill=acc)
    s.circle(19, 17.6, 1.5, fill=acc)


# Picture code, symbol, colour and detail colour of each page, in page order.
PAGES = (
    ("PF", palette, (0x8E, 0x44, 0xAD), (0x8E, 0x44, 0xAD)),
    ("TX", bell, (0xE6, 0x7E, 0x22), (0xA0, 0x4A, 0x0A)),
    ("RW", checklist, (0x2E, 0x8B, 0x57), (0xE6, 0x7E, 0x22)),
    ("JR", gift, (0xD8, 0x36, 0x3A), (0xF5, 0xB0, 0x1A)),
    ("TV", television, (0x3A, 0x5F, 0x8F), (0x3A, 0x5F, 0x8F)),
    ("TXL", contacts, (0x16, 0x8F, 0x7A), (0x0B, 0x5C, 0x4E)),
    ("HB", plane, (0x23, 0x7B, 0xC8), (0xFF, 0xFF, 0xFF)),
    ("LC", train, (0x45, 0x52, 0xB0), (0xFF, 0xD5, 0x4F)),
    ("SMS", message, (0x00, 0x93, 0xA8), (0xFF, 0xFF, 0xFF)),
    ("CITY", weather, (0x4A, 0x8F, 0xD8), (0xF5, 0xA6, 0x23)),
    ("CAL", calendar, (0xC6, 0x3B, 0x2E), (0xF5, 0xA6, 0x23)),
    ("MODEL", podium, (0x6D, 0x5B, 0x97), (0xF2, 0xB1, 0x1B)),
    ("RATE", coins, (0x2E, 0x7D, 0x32), (0xE0, 0xA4, 0x10)),
    ("DJ", radio, (0xAD, 0x1F, 0x5A), (0xFF, 0xD5, 0x4F)),
)
NAV_W, NAV_H = 31, 42


def nav_icon(symbol, colour, detail, state):
    """state 0 normal, 1 selected, 2 hover."""
    image = Image.new("RGBA", (NAV_W * SCALE, NAV_H * SCALE), CLEAR)
    tile = Pen(image, 0, 0, 1)
    box = (1, 2, NAV_W - 1, NAV_H - 2)
    if state == 1:
        # A tile in the page's colour, lighter at the top, the symbol white.
        top, bottom = mix(colour, WHITE, 0.25), mix(colour, (0, 0, 0), 0.12)
        shade = Image.new("RGBA", image.size, CLEAR)
        sd = ImageDraw.Draw(shade)
        for y in range(image.size[1]):
            sd.line((0, y, image.size[0], y), fill=mix(top, bottom, y / image.size[1]))
        mask = Image.new("L", image.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle(tile.box(*box), 5 * SCALE, fill=255)
        image.paste(shade, (0, 0), mask)
        tile.rect(box, outline=mix(colour, (0, 0, 0), 0.3), width=1, radius=5)
        fg, acc = WHITE, GOLD
    else:
        if state == 2:
            tile.rect(box, fill=mix(colour, WHITE, 0.86), outline=mix(colour, WHITE, 0.45), width=1, radius=5)
        fg, acc = rgba(colour), rgba(detail)
    layer = Image.new("RGBA", image.size, CLEAR)
    symbol(Pen(layer, 2.3, 7.8, 1.1), fg, acc, state == 1)
    image.alpha_composite(layer)
    return reduce(image, (NAV_W, NAV_H))


# ---------------------------------------------------------------------------
# Strips of small pictures: a function per image, drawn in the cell's pixels.


def cell_pictures(size, pictures):
    """A strip of size x size cells up to the last index of pictures
    ({index: f(pen)}, each drawing in units of the cell's pixels)."""
    image = Image.new("RGBA", (size * (max(pictures) + 1), size), CLEAR)
    for index, picture in pictures.items():
        cell = Image.new("RGBA", (size * SCALE, size * SCALE), CLEAR)
        picture(Pen(cell, 0, 0, 1))
        image.alpha_composite(reduce(cell, (size, size)), (index * size, 0))
    return image


def status_default(s):
    s.circle(8, 8, 6.5, fill=rgba((0xE3, 0xEE, 0xFB)), outline=rgba((0x2F, 0x6F, 0xC0)), width=1.3)
    s.line(((8, 4.2), (8, 8), (10.8, 9.6)), fill=rgba((0x2F, 0x6F, 0xC0)), width=1.2)


def status_finished(s):
    s.circle(8, 8, 7, fill=rgba((0x2E, 0x9E, 0x4F)))
    s.line(((4.6, 8.2), (7, 10.6), (11.4, 5.6)), fill=WHITE, width=1.6)


def status_overdue(s):
    s.circle(8, 8, 7, fill=rgba((0xD3, 0x2F, 0x2F)))
    s.line(((8, 4), (8, 9)), fill=WHITE, width=1.8)
    s.circle(8, 11.8, 1.05, fill=WHITE)


def status_recurring(s):
    orange = rgba((0xE6, 0x7E, 0x22))
    s.arc((2.2, 2.2, 13.8, 13.8), 200, 340, fill=orange, width=1.7)
    s.arc((2.2, 2.2, 13.8, 13.8), 20, 160, fill=orange, width=1.7)
    s.polygon(((11.2, 2.4), (14.8, 5.6), (10.4, 7)), fill=orange)  # head of the upper arrow
    s.polygon(((4.8, 13.6), (1.2, 10.4), (5.6, 9)), fill=orange)  # head of the lower arrow


def sort_mark(up, size):
    """A grey triangle, its point up for ascending, down for descending."""
    def draw(s):
        c, half = size / 2, size * 0.27
        base, point = (c + half * 0.55, c - half * 0.75) if up else (c - half * 0.55, c + half * 0.75)
        s.polygon(((c - half, base), (c + half, base), (c, point)), fill=rgba((0x60, 0x60, 0x60)))
    return draw


def task_finished(s):
    s.line(((1.6, 5.2), (4, 7.8), (8.6, 2.2)), fill=rgba((0x2E, 0x9E, 0x4F)), width=1.7)


# Holiday icons: white is the transparent colour, so their own light parts are
# off-white.
CREAM = (0xFF, 0xF6, 0xE6, 0xFF)
RED = rgba((0xD3, 0x2F, 0x2F))
GOLDEN = rgba((0xF2, 0xB1, 0x1B))


def lantern(s):
    s.line(((8, 0.6), (8, 2.6)), fill=GOLDEN, width=1)
    s.rect((6, 2, 10, 3.6), fill=GOLDEN, radius=0.4)
    s.ellipse((2.2, 3, 13.8, 12.6), fill=RED)
    s.arc((5.2, 3, 10.8, 12.6), 0, 360, fill=rgba((0xA0, 0x1B, 0x1B)), width=0.7)
    s.rect((6, 12, 10, 13.4), fill=GOLDEN, radius=0.4)
    for x in (7, 8, 9):
        s.line(((x, 13.4), (x, 15.4)), fill=GOLDEN, width=0.6)


def firework(s):
    colours = (RED, GOLDEN, rgba((0x1E, 0x88, 0xE5)), rgba((0x43, 0xA0, 0x47)))
    for k in range(12):
        a = k * math.pi / 6
        s.line(((8 + 2.2 * math.cos(a), 8 + 2.2 * math.sin(a)), (8 + 6.6 * math.cos(a), 8 + 6.6 * math.sin(a))),
               fill=colours[k % 4], width=1.1)
    s.circle(8, 8, 1.3, fill=GOLDEN)


def flag(s):
    s.line(((3, 1.5), (3, 15)), fill=rgba((0x6D, 0x4C, 0x41)), width=1.2)
    s.polygon(((3.5, 2), (14.5, 2), (12.5, 5.5), (14.5, 9), (3.5, 9)), fill=RED)
    star = []
    for k in range(10):
        r = 1.9 if k % 2 == 0 else 0.8
        a = -math.pi / 2 + k * math.pi / 5
        star.append((7 + r * math.cos(a), 5.4 + r * math.sin(a)))
    s.polygon(star, fill=GOLDEN)


def heart(s, colour=rgba((0xE9, 0x1E, 0x63))):
    s.circle(5.2, 6, 3.4, fill=colour)
    s.circle(10.8, 6, 3.4, fill=colour)
    s.polygon(((2, 7.2), (14, 7.2), (8, 14.2)), fill=colour)


def moon(s):
    s.circle(8, 8, 6.6, fill=GOLDEN)
    s.circle(11.4, 5.6, 5.6, fill=CLEAR)
    s.circle(4, 12, 0.8, fill=rgba((0xD0, 0x90, 0x10)))


def flower(s):
    petal = rgba((0xEC, 0x40, 0x7A))
    for k in range(5):
        a = -math.pi / 2 + k * 2 * math.pi / 5
        s.circle(8 + 3.6 * math.cos(a), 7 + 3.6 * math.sin(a), 2.6, fill=petal)
    s.circle(8, 7, 1.8, fill=GOLDEN)
    s.line(((8, 10.5), (8, 15.5)), fill=rgba((0x43, 0xA0, 0x47)), width=1)


def tree(s):
    green = rgba((0x2E, 0x7D, 0x32))
    s.polygon(((8, 1), (12, 6), (4, 6)), fill=green)
    s.polygon(((8, 3.5), (13.5, 10), (2.5, 10)), fill=green)
    s.polygon(((8, 6.5), (15, 13.5), (1, 13.5)), fill=green)
    s.rect((7, 13.5, 9, 15.5), fill=rgba((0x6D, 0x4C, 0x41)))
    for x, y, c in ((6, 8.5, RED), (10, 11.5, GOLDEN), (9, 5.5, RED)):
        s.circle(x, y, 0.8, fill=c)


def star(s):
    pts = []
    for k in range(10):
        r = 7 if k % 2 == 0 else 2.9
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((8 + r * math.cos(a), 8.6 + r * math.sin(a)))
    s.polygon(pts, fill=GOLDEN)


def dragon_boat(s):
    s.polygon(((0.8, 9), (15.2, 9), (13, 12.5), (3, 12.5)), fill=RED)
    s.polygon(((13.5, 9), (15.5, 5.5), (15.2, 9)), fill=RED)  # the head
    for x in (4.5, 7.5, 10.5):
        s.line(((x, 8.5), (x + 2, 5)), fill=rgba((0x6D, 0x4C, 0x41)), width=0.8)
    s.line(((1, 14), (15, 14)), fill=rgba((0x1E, 0x88, 0xE5)), width=0.9)


def rings(s):
    s.circle(6, 9.5, 4.2, outline=GOLDEN, width=1.4)
    s.circle(10.2, 9.5, 4.2, outline=rgba((0xB0, 0xB8, 0xC4)), width=1.4)
    s.polygon(((8.8, 1.2), (11.6, 1.2), (12.6, 2.6), (10.2, 5.2), (7.8, 2.6)), fill=rgba((0x4F, 0xC3, 0xF7)))


def cake(s):
    s.rect((2, 8, 14, 14.5), fill=rgba((0xF4, 0x8F, 0xB1)), radius=1)
    s.rect((2, 8, 14, 10), fill=CREAM, radius=1)
    s.rect((1, 14, 15, 15.3), fill=rgba((0x9E, 0x9E, 0x9E)), radius=0.5)
    for x in (5, 8, 11):
        s.rect((x - 0.6, 4.2, x + 0.6, 8), fill=rgba((0x42, 0xA5, 0xF5)))
        s.ellipse((x - 1.1, 1.1, x + 1.1, 4.4), fill=rgba((0xFF, 0x80, 0x00)))


# Main window glyphs.
NAVY = rgba((0x2F, 0x55, 0x8C))


def chevrons(count, left):
    def draw(s):
        xs = (6.5, 10.5) if count == 2 else (8.5,)
        for x in xs:
            d = 2.8
            pts = ((x + d / 2, 3.6), (x - d / 2, 8), (x + d / 2, 12.4)) if left else \
                  ((x - d / 2, 3.6), (x + d / 2, 8), (x - d / 2, 12.4))
            s.line(pts, fill=NAVY, width=1.6)
    return draw


def today(s):
    s.rect((2, 2.5, 14, 14), fill=rgba((0xFF, 0xFF, 0xFF)), outline=NAVY, width=1.1, radius=1.2)
    s.rect((2, 2.5, 14, 5.5), fill=rgba((0xD3, 0x2F, 0x2F)), radius=1.2)
    s.circle(8, 9.7, 2.2, fill=rgba((0xD3, 0x2F, 0x2F)))


def note_config(s):
    s.rect((1.5, 1.5, 11.5, 12.5), fill=rgba((0xFF, 0xF1, 0x76)), outline=rgba((0xC0, 0x9A, 0x10)), width=0.9,
           radius=0.8)
    for y in (4.5, 7, 9.5):
        s.line(((3.5, y), (9.5, y)), fill=rgba((0xC0, 0x9A, 0x10)), width=0.7)
    grey = rgba((0x55, 0x60, 0x6E))
    for k in range(8):
        a = k * math.pi / 4
        s.line(((11 + 2.4 * math.cos(a), 11 + 2.4 * math.sin(a)), (11 + 4.2 * math.cos(a), 11 + 4.2 * math.sin(a))),
               fill=grey, width=1.4)
    s.circle(11, 11, 3, fill=grey)
    s.circle(11, 11, 1.2, fill=CLEAR)


def preview(s):
    s.circle(6.8, 6.8, 4.8, fill=rgba((0xDD, 0xEE, 0xFF)), outline=NAVY, width=1.5)
    s.line(((10.3, 10.3), (14.2, 14.2)), fill=NAVY, width=2.2)


def folder(s):
    body = rgba((0xF2, 0xB1, 0x1B))
    s.rect((1, 3, 7, 6), fill=rgba((0xD0, 0x8E, 0x0A)), radius=0.8)
    s.rect((1, 4.5, 15, 13.5), fill=rgba((0xD0, 0x8E, 0x0A)), radius=0.8)
    s.polygon(((2.6, 7), (15.4, 7), (14, 13.5), (1, 13.5)), fill=body)


def play(s):
    s.polygon(((4.5, 2.5), (13, 8), (4.5, 13.5)), fill=rgba((0x2E, 0x9E, 0x4F)))


def stop(s):
    s.rect((3.5, 3.5, 12.5, 12.5), fill=rgba((0xD3, 0x2F, 0x2F)), radius=1)


def weather_icon(s):
    sun = rgba((0xF9, 0xA8, 0x25))
    for k in range(8):
        a = k * math.pi / 4
        s.line(((10.4 + 3.5 * math.cos(a), 5.4 + 3.5 * math.sin(a)),
                (10.4 + 4.5 * math.cos(a), 5.4 + 4.5 * math.sin(a))), fill=sun, width=0.9)
    s.circle(10.4, 5.4, 2.5, fill=sun)
    # The cloud over the sun, outlined by drawing it larger in grey first.
    for fill, grow in ((rgba((0x60, 0x7D, 0x9B)), 0.8), (rgba((0xF4, 0xF8, 0xFC)), 0)):
        s.circle(4.5, 11, 3 + grow, fill=fill)
        s.circle(8, 8.8, 3.8 + grow, fill=fill)
        s.circle(11.6, 11, 3 + grow, fill=fill)
        s.rect((4.5 - grow, 10.5 - grow, 11.6 + grow, 14 + grow), fill=fill, radius=grow)
def refresh(s):
    green = rgba((0x2E, 0x8B, 0x57))
    s.arc((2.2, 2.2, 13.8, 13.8), 205, 335, fill=green, width=2.6)
    s.arc((2.2, 2.2, 13.8, 13.8), 25, 155, fill=green, width=2.6)
    s.polygon(((12.6, 1.4), (15.4, 7.8), (8.8, 6.8)), fill=green)
    s.polygon(((3.4, 14.6), (0.6, 8.2), (7.2, 9.2)), fill=green)


def download_contacts(s):
    card = rgba((0x9E, 0x9E, 0x9E))
    s.rect((1.5, 6, 14.5, 14.5), fill=rgba((0xFF, 0xFF, 0xFF)), outline=card, width=1, radius=1)
    s.circle(5, 9.6, 1.5, fill=card)
    s.rect((7.5, 9, 12.5, 10.2), fill=card)
    s.rect((7.5, 11.5, 11, 12.7), fill=card)
    blue = rgba((0x1E, 0x6F, 0xD9))
    s.line(((8, 0.8), (8, 5.2)), fill=blue, width=1.8)
    s.polygon(((4.8, 4), (11.2, 4), (8, 7.6)), fill=blue)


def add_recipient(s):
    green = rgba((0x2E, 0x9E, 0x4F))
    s.circle(8, 8, 6.8, fill=green)
    s.line(((8, 4.4), (8, 11.6)), fill=WHITE, width=1.8)
    s.line(((4.4, 8), (11.6, 8)), fill=WHITE, width=1.8)


def clear_recipients(s):
    red = rgba((0xD3, 0x2F, 0x2F))
    s.line(((3.5, 3.5), (12.5, 12.5)), fill=red, width=2.2)
    s.line(((12.5, 3.5), (3.5, 12.5)), fill=red, width=2.2)


# The TV page's buttons.
SCREEN = rgba((0xDD, 0xEE, 0xFF))


def small_tv(s):
    s.line(((6.5, 3.8), (4.5, 1.2)), fill=NAVY, width=0.9)
    s.line(((6.5, 3.8), (8.5, 1.2)), fill=NAVY, width=0.9)
    s.rect((0.8, 3.5, 12.6, 11.5), fill=NAVY, radius=1.2)
    s.rect((2, 4.7, 11.4, 10.3), fill=SCREEN, radius=0.6)


def tv_search(s):
    small_tv(s)
    s.circle(10.6, 10.4, 3.4, fill=rgba((0xFF, 0xFF, 0xFF)), outline=rgba((0xD3, 0x2F, 0x2F)), width=1.3)
    s.line(((13, 12.8), (15.2, 15)), fill=rgba((0xD3, 0x2F, 0x2F)), width=1.8)


def tv_setup(s):
    small_tv(s)
    grey = rgba((0x55, 0x60, 0x6E))
    for k in range(8):
        a = k * math.pi / 4
        s.line(((11.5 + 2.3 * math.cos(a), 11.5 + 2.3 * math.sin(a)),
                (11.5 + 4 * math.cos(a), 11.5 + 4 * math.sin(a))), fill=grey, width=1.4)
    s.circle(11.5, 11.5, 2.9, fill=grey)
    s.circle(11.5, 11.5, 1.1, fill=CLEAR)


def save(image, name, background=None):
    if background:
        ground = Image.new("RGBA", image.size, background)
        ground.alpha_composite(image)
        image = ground.convert("RGB")
    image.save(os.path.join(OUT, name), optimize=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    datacipher = sys.argv[1]
    os.makedirs(os.path.join(OUT, "manage"), exist_ok=True)
    for code, symbol, colour, detail in PAGES:
        for state in range(3):
            nav_icon(symbol, colour, detail, state).save(os.path.join(OUT, "manage", "%s%d.png" % (code, state)),
                                                         optimize=True)

    status = cell_pictures(16, {0: status_default, 1: status_finished, 2: status_overdue, 3: status_recurring,
                                6: sort_mark(False, 16), 7: sort_mark(True, 16)})
    with tempfile.TemporaryDirectory() as work:
        plain = os.path.join(work, "RLStatus.png")
        status.save(plain, optimize=True)
        subprocess.run([datacipher, "encrypt", "data", plain, os.path.join(OUT, "RLStatus.png")], check=True)

    holidays = {0: lantern, 1: firework, 2: flag, 3: heart, 4: moon, 5: flower, 6: tree, 7: star, 8: dragon_boat,
                28: rings, 29: cake}
    save(cell_pictures(16, holidays), "TB_Holidays.png", WHITE)

    marks = {0: task_finished, 2: sort_mark(True, 10), 3: sort_mark(False, 10)}
    save(cell_pictures(10, marks), "TaskMarks.png")

    glyphs = {3: chevrons(2, True), 4: chevrons(1, True), 5: today, 6: chevrons(1, False), 7: chevrons(2, False),
              14: refresh, 15: download_contacts, 16: add_recipient, 17: clear_recipients, 20: note_config,
              21: preview, 22: folder, 26: play, 27: stop}
    save(cell_pictures(16, glyphs), "MainGlyphs.png")

    save(cell_pictures(16, {40: weather_icon}), "MainImages.png", WHITE)
    save(cell_pictures(16, {0: tv_search, 1: tv_setup}), "TVButtons.png")


if __name__ == "__main__":
    main()
