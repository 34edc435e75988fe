#!/usr/bin/python3
"""Draws the tray image list: a calendar page in a few colours, at each tray
size, into res/Res/TrayIcon/Page<index>-<size>.png. The page body is left
blank: the tray icon draws the day of the month on it (the body is the part
below BODY_TOP of the height, see platform/vcl/TrayIcon.cpp).

Needs python3-pil. Run from the repository root: tools/MakeTrayIcons.py
"""
import os

from PIL import Image, ImageDraw

SIZES = (16, 22, 32, 48)
# Header colour of each picture, in image-list order.
HEADERS = ((0xD0, 0x30, 0x30), (0x2F, 0x6F, 0xD0), (0x2E, 0x9E, 0x4F), (0xE0, 0x80, 0x20))
BODY_TOP = 0.30
SCALE = 8  # drawn this much larger, then reduced for smooth edges
OUT = os.path.join("res", "Res", "TrayIcon")


def page(size, header):
    n = size * SCALE
    image = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    margin = n * 0.04
    radius = n * 0.14
    outline = tuple(c * 3 // 5 for c in header)
    box = (margin, margin * 2, n - margin, n - margin)
    # Page with a thin dark edge, then the coloured header band over its top.
    draw.rounded_rectangle(box, radius, fill=(0xFF, 0xFF, 0xFF, 0xFF), outline=outline, width=round(n * 0.05))
    top = n * BODY_TOP
    draw.rounded_rectangle((box[0], box[1], box[2], top + radius), radius, fill=header)
    draw.rectangle((box[0] + n * 0.05, top, box[2] - n * 0.05, top + radius), fill=(0xFF, 0xFF, 0xFF, 0xFF))
    draw.line((box[0], top, box[2], top), fill=outline, width=round(n * 0.03))
    # Two binding rings.
    ring_w, ring_h = n * 0.08, n * 0.16
    for x in (n * 0.30, n * 0.70):
        draw.rounded_rectangle((x - ring_w / 2, 0, x + ring_w / 2, ring_h), ring_w / 2, fill=(0x50, 0x50, 0x50, 0xFF))
    return image.resize((size, size), Image.LANCZOS)


def main():
    os.makedirs(OUT, exist_ok=True)
    for index, header in enumerate(HEADERS):
        for size in SIZES:
            page(size, header).save(os.path.join(OUT, "Page%d-%d.png" % (index, size)), optimize=True)


if __name__ == "__main__":
    main()
