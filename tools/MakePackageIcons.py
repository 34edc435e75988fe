#!/usr/bin/python3
"""Draws the icons of the two package file types into res/Res: a parcel with
a painter's palette on its label for skin packages (skin_pkg.png, ".tnk") and
one with a stack of sheets for resource packages (res_pkg.png, ".tnr").

Needs python3-pil. Run from the repository root: tools/MakePackageIcons.py
"""
import os

from PIL import Image, ImageDraw

SIZE = 48  # the desktop's file-type icons are taken from the 48x48 theme folder
SCALE = 8  # drawn this much larger, then reduced for smooth edges
OUT = os.path.join("res", "Res")


def parcel(body, edge, label):
    n = SIZE * SCALE
    image = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    p = lambda *xy: [(x * SCALE, y * SCALE) for x, y in zip(xy[::2], xy[1::2])]
    w = round(1.5 * SCALE)
    # The box seen from above a corner: its outline, the lid's edges and the
    # front edge, then the tape across the lid.
    draw.polygon(p(6, 15, 24, 7, 42, 15, 42, 37, 24, 45, 6, 37), fill=body, outline=edge, width=w)
    draw.line(p(6, 15, 24, 23, 42, 15), fill=edge, width=w, joint="curve")
    draw.line(p(24, 23, 24, 45), fill=edge, width=w)
    draw.polygon(p(15, 11, 33, 19, 33, 25, 37, 23, 37, 17, 19, 9), fill=label, outline=edge, width=SCALE)
    return image, draw, p


def skin_package():
    image, draw, p = parcel((0xC9, 0x8F, 0x4F), (0x7A, 0x52, 0x26), (0xE8, 0xC4, 0x8F))
    s = SCALE
    draw.ellipse((26 * s, 24 * s, 41 * s, 37 * s), fill=(0xFD, 0xF6, 0xE8), outline=(0x5A, 0x3A, 0x18), width=s)
    draw.ellipse((35 * s, 32 * s, 39 * s, 36 * s), fill=(0xC9, 0x8F, 0x4F))  # the thumb hole
    for (x, y), colour in zip(((30, 29), (34, 27), (37.5, 30)), ((0xD0, 0x30, 0x30), (0x2F, 0x6F, 0xD0),
                                                              (0x2E, 0x9E, 0x4F))):
        draw.ellipse(((x - 1.8) * s, (y - 1.8) * s, (x + 1.8) * s, (y + 1.8) * s), fill=colour)
    draw.ellipse((28.5 * s, 31.5 * s, 32 * s, 35 * s), fill=(0xE0, 0xA0, 0x20))
    return image


def resource_package():
    image, draw, p = parcel((0x6F, 0x9F, 0xD8), (0x2C, 0x4F, 0x7C), (0xB9, 0xD3, 0xF0))
    ink = (0x1F, 0x3A, 0x5C)
    draw.polygon(p(28.5, 30, 36.5, 26.5, 38.5, 35, 30.5, 38.5), fill=(0xD8, 0xE6, 0xF5), outline=ink, width=SCALE)
    draw.polygon(p(27, 28, 35, 24.5, 37, 33, 29, 36.5), fill=(0xFF, 0xFF, 0xFF), outline=ink, width=SCALE)
    for y in (29.5, 31.5, 33.5):
        draw.line(p(29 + (y - 29.5) / 4, y, 34 + (y - 29.5) / 4, y - 2.2), fill=(0x2C, 0x4F, 0x7C), width=SCALE)
    return image


def main():
    for name, picture in (("skin_pkg.png", skin_package), ("res_pkg.png", resource_package)):
        picture().resize((SIZE, SIZE), Image.LANCZOS).save(os.path.join(OUT, name), optimize=True)


if __name__ == "__main__":
    main()
