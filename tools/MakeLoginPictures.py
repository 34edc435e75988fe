#!/usr/bin/python3
"""Draws the login dialog's pictures into res/Res/Login/:

- LoginHeader.png: the header band (400 x 60), an account emblem over a
  blue sky;
- LoginHint.png: the hint icon (32 x 32), a person with a key.

Needs python3-pil. Run from the repository root: tools/MakeLoginPictures.py
"""
import os

from PIL import Image

from MakeMainPictures import CLEAR, GOLD, SCALE, WHITE, Pen, mix, reduce, rgba

OUT = os.path.join("res", "Res", "Login")
DEEP = (0x1F, 0x4E, 0x8C)
SKY = (0x5B, 0x9B, 0xE0)
BLUE = (0x2A, 0x66, 0xB8)


def person(s, fg, ground):
    """A bust in a 24 x 24 unit square; ground cuts the gap below the head."""
    s.circle(12, 7.5, 5, fill=fg)
    s.ellipse((3, 14, 21, 30), fill=fg)
    s.arc((6.5, 2, 17.5, 13), 0, 360, fill=ground, width=1.2)


def key(s, fg, hole):
    """A key lying from the lower right up to the left, in 24 x 24 units."""
    s.circle(8, 12, 5, fill=fg)
    s.circle(7, 12, 1.8, fill=hole)
    s.rect((11, 10.6, 22, 13.4), fill=fg, radius=0.6)
    s.rect((17, 12, 19, 16.5), fill=fg, radius=0.4)
    s.rect((20, 12, 22, 15.5), fill=fg, radius=0.4)


def outlined_key(image, left, top, unit, hole):
    """The key with a dark edge below it."""
    key(Pen(image, left - 0.4, top + 0.4, unit * 25 / 24), rgba((0x8D, 0x6E, 0x1A)), hole)
    key(Pen(image, left, top, unit), GOLD, hole)


def header():
    width, height = 400, 60
    image = Image.new("RGBA", (width * SCALE, height * SCALE), CLEAR)
    band = Pen(image, 0, 0, 1)
    for y in range(height * SCALE):
        t = y / (height * SCALE - 1)
        band.draw.line([(0, y), (width * SCALE, y)], fill=mix(rgba(DEEP), rgba(SKY), t))
    # Soft rings toward the right, then a bright rule along the bottom.
    for x, y, r, alpha in ((330, 4, 58, 26), (378, 52, 40, 22), (262, 62, 30, 16)):
        layer = Image.new("RGBA", image.size, CLEAR)
        Pen(layer, 0, 0, 1).circle(x, y, r, fill=(0xFF, 0xFF, 0xFF, alpha))
        image = Image.alpha_composite(image, layer)
    band = Pen(image, 0, 0, 1)
    band.rect((0, height - 2, width, height), fill=(0xFF, 0xFF, 0xFF, 0x70))
    # The emblem: a white disc with the account's person and its key.
    band.circle(34, 30, 21, fill=(0xFF, 0xFF, 0xFF, 0x40))
    band.circle(34, 30, 17.5, fill=WHITE)
    disc = Image.new("RGBA", image.size, CLEAR)
    person(Pen(disc, 20, 15, 28 / 24), rgba(BLUE), WHITE)
    clip = Image.new("L", image.size, 0)
    Pen(clip, 0, 0, 1).circle(34, 30, 17.5, fill=255)
    image.paste(disc, (0, 0), Image.composite(disc, Image.new("RGBA", image.size, CLEAR), clip).getchannel("A"))
    outlined_key(image, 37.4, 28.6, 21 / 24, WHITE)
    return reduce(image, (width, height))


def hint():
    image = Image.new("RGBA", (32 * SCALE, 32 * SCALE), CLEAR)
    clip = Image.new("L", image.size, 0)
    Pen(clip, 0, 0, 1).rect((1, 0, 25, 27), fill=255)  # the bust ends above the bottom
    bust = Image.new("RGBA", image.size, CLEAR)
    person(Pen(bust, 1, 1, 1), rgba(BLUE), CLEAR)
    image.paste(bust, (0, 0), Image.composite(bust, Image.new("RGBA", image.size, CLEAR), clip).getchannel("A"))
    outlined_key(image, 13.3, 13.6, 17 / 24, CLEAR)
    return reduce(image, (32, 32))


def main():
    os.makedirs(OUT, exist_ok=True)
    header().save(os.path.join(OUT, "LoginHeader.png"), optimize=True)
    hint().save(os.path.join(OUT, "LoginHint.png"), optimize=True)


if __name__ == "__main__":
    main()
