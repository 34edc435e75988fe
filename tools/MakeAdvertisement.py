#!/usr/bin/python3
"""Draws the main window's advertisement picture, res/Res/manage/Advertisement.gif
(440 x 56, still), shown while the advertisement page is not available.

Drawn SCALE times larger and then reduced, for smooth edges. Needs python3-pil
and the DejaVu and WenQuanYi Micro Hei fonts. Run from the repository root:
tools/MakeAdvertisement.py
"""
import os

from PIL import Image, ImageDraw, ImageFont

SCALE = 4
WIDTH, HEIGHT = 468, 60  # drawn at this size
OUT_SIZE = (440, 56)      # saved at this one
OUT = os.path.join("res", "Res", "manage", "Advertisement.gif")
LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

LEFT = (0x23, 0x5A, 0x9C)   # deep blue
RIGHT = (0x2C, 0x9C, 0x9A)  # teal
WHITE = (0xFF, 0xFF, 0xFF)
SOFT = (0xE3, 0xF1, 0xF8)
ACCENT = (0xF6, 0xB9, 0x3B)


def s(value):
    return round(value * SCALE)


def gradient(image):
    """Left to right, with a faint light band along the top."""
    draw = ImageDraw.Draw(image)
    w, h = image.size
    for x in range(w):
        t = x / (w - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(LEFT, RIGHT))
        draw.line([(x, 0), (x, h)], fill=colour)
    band = Image.new("RGBA", image.size, (0, 0, 0, 0))
    bd = ImageDraw.Draw(band)
    for y in range(h // 2):
        bd.line([(0, y), (w, y)], fill=(255, 255, 255, round(28 * (1 - y / (h / 2)))))
    image.alpha_composite(band)


def calendar_mark(draw, left, top, size):
    """A small calendar page with two rings and a tick."""
    draw.rounded_rectangle([s(left), s(top + 4), s(left + size), s(top + size + 2)], s(5), fill=WHITE)
    draw.rounded_rectangle([s(left), s(top + 4), s(left + size), s(top + 14)], s(5), fill=ACCENT)
    draw.rectangle([s(left), s(top + 10), s(left + size), s(top + 14)], fill=ACCENT)
    for x in (left + size * 0.3, left + size * 0.7):
        draw.rounded_rectangle([s(x - 1.6), s(top), s(x + 1.6), s(top + 9)], s(1.6), fill=SOFT)
    # the tick
    draw.line([(s(left + size * 0.28), s(top + 26)), (s(left + size * 0.45), s(top + 32)),
               (s(left + size * 0.74), s(top + 19))], fill=LEFT, width=s(3.2), joint="curve")


def main():
    image = Image.new("RGBA", (s(WIDTH), s(HEIGHT)), (0, 0, 0, 255))
    gradient(image)
    draw = ImageDraw.Draw(image)
    calendar_mark(draw, 16, 12, 34)
    name = ImageFont.truetype(LATIN_BOLD, s(21))
    line = ImageFont.truetype(CJK, s(13))
    draw.text((s(64), s(9)), "Tandrel", font=name, fill=WHITE)
    draw.text((s(65), s(35)), "桌面小工具 · 日程提醒 · 万年历", font=line, fill=SOFT)
    # a light rule and the short promise on the right
    draw.line([(s(290), s(14)), (s(290), s(46))], fill=(255, 255, 255, 90), width=s(1))
    small = ImageFont.truetype(CJK, s(12))
    draw.text((s(304), s(13)), "Your day at a glance", font=small, fill=WHITE)
    draw.text((s(304), s(31)), "reminders, panels, calendar", font=small, fill=SOFT)
    picture = image.convert("RGB").resize(OUT_SIZE, Image.LANCZOS)
    picture = picture.quantize(colors=128, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    picture.save(OUT, "GIF", optimize=True)


if __name__ == "__main__":
    main()
