#!/usr/bin/python3
"""Draws the twelve month pictures that lie behind the calendar grid, one
season's motif a month, into res/Res/Calendar/<month>.png (417 x 235). The
pictures stay light, so the grid's black and coloured text reads over them.

Needs python3-pil. Run from the repository root: tools/MakeMonthPictures.py
"""
import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter

WIDTH, HEIGHT = 417, 235
SCALE = 3  # drawn this much larger, then reduced for smooth edges
OUT = os.path.join("res", "Res", "Calendar")
# How far every colour is pulled toward white at the end.
FADE = 0.62


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def gradient(top, bottom):
    image = Image.new("RGB", (WIDTH * SCALE, HEIGHT * SCALE))
    draw = ImageDraw.Draw(image)
    for y in range(HEIGHT * SCALE):
        draw.line((0, y, WIDTH * SCALE, y), fill=mix(top, bottom, y / (HEIGHT * SCALE - 1)))
    return image


def hills(draw, base, amplitude, colour, phase, waves=2.0):
    w, h = WIDTH * SCALE, HEIGHT * SCALE
    points = [(0, h)]
    for x in range(0, w + 1, 6):
        t = x / w
        y = base - amplitude * (0.6 * math.sin(t * math.pi * waves + phase) + 0.4 * math.sin(t * math.pi * waves * 2.3 + phase * 1.7))
        points.append((x, y * SCALE))
    points.append((w, h))
    draw.polygon(points, fill=colour)


def flower(draw, x, y, r, petal, centre, petals=5):
    for k in range(petals):
        a = 2 * math.pi * k / petals
        px, py = x + math.cos(a) * r * 0.9, y + math.sin(a) * r * 0.9
        draw.ellipse((px - r * 0.75, py - r * 0.75, px + r * 0.75, py + r * 0.75), fill=petal)
    draw.ellipse((x - r * 0.45, y - r * 0.45, x + r * 0.45, y + r * 0.45), fill=centre)


def snowflake(draw, x, y, r, colour, width):
    for k in range(6):
        a = math.pi * k / 3
        ex, ey = x + math.cos(a) * r, y + math.sin(a) * r
        draw.line((x, y, ex, ey), fill=colour, width=width)
        for f in (0.55,):
            bx, by = x + math.cos(a) * r * f, y + math.sin(a) * r * f
            for s in (-1, 1):
                b = a + s * math.pi / 4
                draw.line((bx, by, bx + math.cos(b) * r * 0.35, by + math.sin(b) * r * 0.35), fill=colour, width=width)


def leaf(draw, x, y, r, angle, colour):
    points = []
    for k in range(24):
        t = 2 * math.pi * k / 24
        lx, ly = math.cos(t) * r, math.sin(t) * r * 0.45 * (1 + 0.3 * math.cos(t))
        points.append((x + lx * math.cos(angle) - ly * math.sin(angle), y + lx * math.sin(angle) + ly * math.cos(angle)))
    draw.polygon(points, fill=colour)
    draw.line((x - math.cos(angle) * r, y - math.sin(angle) * r, x + math.cos(angle) * r, y + math.sin(angle) * r),
              fill=mix(colour, (90, 50, 20), 0.4), width=max(1, round(r / 10)))


def branch(draw, x0, y0, x1, y1, colour, width):
    draw.line((x0, y0, x1, y1), fill=colour, width=width)


def sun(draw, x, y, r, colour):
    draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)


def moon(draw, x, y, r, colour, sky):
    draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
    draw.ellipse((x - r * 0.55, y - r * 1.05, x + r * 1.4, y + r * 0.75), fill=sky)


def winter(month, rng):
    """January, February, December: snow on blue hills, pines, a plum branch or a snowman."""
    sky = {1: (200, 220, 240), 2: (215, 225, 240), 12: (195, 210, 235)}[month]
    image = gradient(sky, (245, 248, 252))
    draw = ImageDraw.Draw(image)
    hills(draw, 175, 22, (225, 234, 245), 0.4 + month)
    hills(draw, 205, 14, (248, 250, 253), 1.9 + month)
    S = SCALE
    if month == 2:
        # A plum branch in flower.
        branch(draw, 0, 60 * S, 150 * S, 95 * S, (120, 85, 70), 5 * S)
        branch(draw, 90 * S, 80 * S, 160 * S, 40 * S, (120, 85, 70), 3 * S)
        for _ in range(16):
            t = rng.random()
            x, y = (t * 150) * S, (60 + t * 35 + rng.uniform(-8, 8)) * S
            flower(draw, x, y, rng.uniform(4, 7) * S, (240, 170, 190), (230, 200, 90))
    elif month == 12:
        # A snowman with a red scarf.
        for cy, r in ((188, 22), (152, 15)):
            draw.ellipse(((340 - r) * S, (cy - r) * S, (340 + r) * S, (cy + r) * S), fill=(252, 253, 255),
                         outline=(200, 210, 225), width=S)
        draw.rectangle((326 * S, 163 * S, 354 * S, 169 * S), fill=(220, 90, 90))
        draw.rectangle((346 * S, 163 * S, 352 * S, 182 * S), fill=(220, 90, 90))
        for ex in (335, 345):
            draw.ellipse(((ex - 2) * S, 147 * S, (ex + 2) * S, 151 * S), fill=(70, 70, 80))
        draw.polygon(((340 * S, 154 * S), (352 * S, 157 * S), (340 * S, 158 * S)), fill=(240, 150, 70))
        draw.rectangle((328 * S, 130 * S, 352 * S, 136 * S), fill=(70, 70, 80))
        draw.rectangle((333 * S, 114 * S, 347 * S, 132 * S), fill=(70, 70, 80))
    else:
        # Pines in the snow.
        for x, h in ((330, 80), (360, 60), (385, 95)):
            for k in range(4):
                top = 200 - h + k * h * 0.2
                half = (10 + k * 7) * (h / 80)
                draw.polygon(((x * S, top * S), ((x - half) * S, (top + h * 0.35) * S), ((x + half) * S, (top + h * 0.35) * S)),
                             fill=(120, 160, 140))
                draw.line(((x - half * 0.8) * S, (top + h * 0.33) * S, (x + half * 0.8) * S, (top + h * 0.33) * S),
                          fill=(250, 252, 255), width=2 * S)
    for _ in range(38):
        snowflake(draw, rng.uniform(0, WIDTH) * S, rng.uniform(0, HEIGHT - 40) * S, rng.uniform(3, 8) * S,
                  (255, 255, 255), max(1, S // 2 + 1))
    return image


def spring(month, rng):
    """March, April, May: green hills, blossoms, swallows, the sun."""
    image = gradient((205, 232, 250), (240, 250, 235))
    draw = ImageDraw.Draw(image)
    S = SCALE
    sun(draw, 360 * S, 45 * S, 22 * S, (255, 240, 180))
    hills(draw, 170, 20, (190, 225, 175), month * 0.7)
    hills(draw, 200, 12, (215, 238, 195), month * 1.3 + 1)
    if month == 3:
        # Willow twigs hanging from the top edge.
        for k in range(9):
            x = (20 + k * 14) * S
            draw.line((x, 0, x + 10 * S, (60 + k * 6) * S), fill=(150, 190, 110), width=S)
            for j in range(6):
                lx, ly = x + j * 1.6 * S, (10 + j * (8 + k)) * S
                leaf(draw, lx, ly, 4 * S, 1.4, (170, 210, 130))
    if month == 4:
        # Cherry blossom along a branch.
        branch(draw, WIDTH * S, 30 * S, 250 * S, 80 * S, (130, 95, 80), 5 * S)
        for _ in range(20):
            t = rng.random()
            x, y = (WIDTH - t * 170) * S, (30 + t * 50 + rng.uniform(-10, 10)) * S
            flower(draw, x, y, rng.uniform(4, 7) * S, (250, 200, 215), (240, 150, 170))
    # Flowers in the grass.
    colours = {3: (250, 230, 120), 4: (240, 180, 200), 5: (230, 150, 150)}
    for _ in range(26):
        x, y = rng.uniform(0, WIDTH) * S, rng.uniform(190, HEIGHT - 5) * S
        flower(draw, x, y, rng.uniform(3, 5) * S, colours[month], (250, 240, 200))
    # Swallows.
    for _ in range(3 if month != 3 else 5):
        x, y, r = rng.uniform(60, 300) * S, rng.uniform(30, 110) * S, rng.uniform(6, 10) * S
        draw.arc((x - r, y - r / 2, x, y + r / 2), 200, 340, fill=(90, 100, 120), width=S * 2)
        draw.arc((x, y - r / 2, x + r, y + r / 2), 200, 340, fill=(90, 100, 120), width=S * 2)
    return image


def summer(month, rng):
    """June, July, August: lotus on a pond, the high sun, waves."""
    image = gradient((185, 225, 250), (235, 248, 250))
    draw = ImageDraw.Draw(image)
    S = SCALE
    sun(draw, 70 * S, 50 * S, 26 * S, (255, 235, 160))
    # The pond.
    draw.rectangle((0, 150 * S, WIDTH * S, HEIGHT * S), fill=(190, 225, 230))
    for k in range(8):
        y = (160 + k * 10) * S
        for x0 in range(0, WIDTH, 40):
            xs = (x0 + (k % 2) * 20) * S
            draw.arc((xs, y, xs + 28 * S, y + 8 * S), 200, 340, fill=(215, 240, 245), width=S)
    # Lotus leaves and flowers.
    for _ in range(7 if month != 8 else 5):
        x, y, r = rng.uniform(20, WIDTH - 20) * S, rng.uniform(165, 220) * S, rng.uniform(12, 20) * S
        draw.ellipse((x - r, y - r * 0.45, x + r, y + r * 0.45), fill=(150, 200, 140))
        draw.pieslice((x - r, y - r * 0.45, x + r, y + r * 0.45), 260, 290, fill=(190, 225, 230))
    for _ in range(4):
        x, y = rng.uniform(40, WIDTH - 40) * S, rng.uniform(150, 190) * S
        draw.line((x, y, x, y + 30 * S), fill=(120, 170, 110), width=S * 2)
        for k, (dx, h) in enumerate(((-9, 14), (9, 14), (-4, 20), (4, 20), (0, 24))):
            draw.ellipse((x + (dx - 5) * S, y - h * S, x + (dx + 5) * S, y), fill=(245, 185, 200) if k < 4 else (250, 205, 215))
    if month == 7:
        # Dragonflies.
        for _ in range(3):
            x, y = rng.uniform(120, 380) * S, rng.uniform(50, 120) * S
            draw.line((x, y, x + 26 * S, y), fill=(100, 120, 150), width=S * 2)
            for dx in (6, 11):
                draw.ellipse((x + (dx - 4) * S, y - 9 * S, x + (dx + 4) * S, y), fill=(215, 230, 245))
                draw.ellipse((x + (dx - 4) * S, y, x + (dx + 4) * S, y + 9 * S), fill=(215, 230, 245))
    if month == 8:
        # Cicada trees on the right bank.
        for x in (340, 380):
            draw.rectangle(((x - 3) * S, 90 * S, (x + 3) * S, 155 * S), fill=(150, 120, 95))
            draw.ellipse(((x - 32) * S, 40 * S, (x + 32) * S, 110 * S), fill=(160, 205, 150))
    return image


def autumn(month, rng):
    """September, October, November: the full moon, maple leaves, chrysanthemums, geese."""
    sky = {9: (250, 235, 205), 10: (250, 225, 195), 11: (235, 225, 215)}[month]
    image = gradient(sky, (252, 246, 235))
    draw = ImageDraw.Draw(image)
    S = SCALE
    if month == 9:
        sun(draw, 330 * S, 55 * S, 30 * S, (255, 245, 215))
    else:
        sun(draw, 340 * S, 50 * S, 20 * S, (255, 225, 175))
    hills(draw, 175, 20, (235, 215, 180), month)
    hills(draw, 205, 12, (245, 230, 200), month * 2.1)
    colours = [(235, 150, 90), (240, 180, 100), (220, 120, 90), (240, 200, 120)]
    if month == 11:
        colours = [(200, 160, 120), (220, 180, 130), (190, 140, 110)]
    for _ in range(22 if month != 9 else 10):
        x, y = rng.uniform(0, WIDTH) * S, rng.uniform(0, HEIGHT) * S
        leaf(draw, x, y, rng.uniform(6, 11) * S, rng.uniform(0, math.pi), rng.choice(colours))
    if month == 10:
        # Chrysanthemums at the bottom.
        for _ in range(7):
            x, y, r = rng.uniform(20, WIDTH - 20) * S, rng.uniform(200, 225) * S, rng.uniform(8, 12) * S
            for k in range(16):
                a = 2 * math.pi * k / 16
                draw.line((x, y, x + math.cos(a) * r, y + math.sin(a) * r), fill=(245, 200, 90), width=S * 2)
            draw.ellipse((x - r * 0.3, y - r * 0.3, x + r * 0.3, y + r * 0.3), fill=(235, 160, 70))
    # Geese in a V.
    gx, gy = 110 * S, 60 * S
    for k in range(-3, 4):
        x, y = gx + k * 15 * S, gy + abs(k) * 8 * S
        r = 6 * S
        draw.arc((x - r, y - r / 2, x, y + r / 2), 200, 340, fill=(130, 120, 110), width=S * 2)
        draw.arc((x, y - r / 2, x + r, y + r / 2), 200, 340, fill=(130, 120, 110), width=S * 2)
    return image


def edge_mask(margin=28):
    mask = Image.new("L", (WIDTH, HEIGHT), 0)
    pixels = mask.load()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            d = min(x, y, WIDTH - 1 - x, HEIGHT - 1 - y) / margin
            pixels[x, y] = round(255 * min(1.0, d) ** 1.5)
    return mask


def picture(month):
    rng = random.Random(month * 7919)
    season = {12: winter, 1: winter, 2: winter, 3: spring, 4: spring, 5: spring,
              6: summer, 7: summer, 8: summer, 9: autumn, 10: autumn, 11: autumn}[month]
    image = season(month, rng).filter(ImageFilter.GaussianBlur(SCALE * 0.6))
    image = image.resize((WIDTH, HEIGHT), Image.LANCZOS)
    image = Image.blend(image, Image.new("RGB", image.size, (255, 255, 255)), FADE)
    # The edges fade into white, so the picture has no hard border behind the cells.
    image = Image.composite(image, Image.new("RGB", image.size, (255, 255, 255)), edge_mask())
    # 256 colours, as the grid's pictures always were.
    return image.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)


def main():
    os.makedirs(OUT, exist_ok=True)
    for month in range(1, 13):
        picture(month).save(os.path.join(OUT, "%d.png" % month), optimize=True)


if __name__ == "__main__":
    main()
