#!/usr/bin/python3
"""Draws the sample window skin into res/:

- FormSkins/Sample/Sample.ini with its nine-slice pictures (a jade-green
  look), the uncompressed skin;
- FormSkins/Sample.skn: the same folder as a compressed skin (a zip);
- Res/manage/Sample/: the navigation pictures of res/Res/manage/ turned
  jade-green, the sample skin's own navigation pictures.

Needs python3-pil. Run from the repository root: tools/MakeFormSkins.py
"""
import colorsys
import os
import zipfile

from PIL import Image, ImageDraw

SCALE = 4
SKIN = os.path.join("res", "FormSkins", "Sample")
MANAGE = os.path.join("res", "Res", "manage")

BORDER = (0x86, 0xAE, 0x9C)
ACCENT = (0x2E, 0x8B, 0x72)

INI = """[Skin]
Name=Jade
Description=A jade-green sample skin
[Colors]
clBtnFace=#E9F1ED
clBtnText=#173D33
clBtnHighlight=#FFFFFF
clBtnShadow=#86AE9C
cl3DLight=#D4E7DD
clWindow=#FFFFFF
clWindowText=#16302A
clHighlight=#2E8B72
clHighlightText=#FFFFFF
clHotLight=#C9E9DA
clGrayText=#8AA198
clInfoBk=#F3FAF6
clInfoText=#173D33
clActiveCaption=#E6F3EC
clGradientActiveCaption=#BCDCCD
clCaptionText=#173D33
clMenu=#F8FCFA
clMenuText=#16302A
clMenuHighlight=#C9E9DA
[Font]
Name=DejaVu Sans
Size=9
Color=#173D33
[Images]
Button=button.png,5,5,5,5
ButtonHot=button_hot.png,5,5,5,5
ButtonDown=button_down.png,5,5,5,5
Edit=edit.png,3,3,3,3
Tab=tab.png,4,4,4,1
TabSelected=tab_selected.png,4,4,4,1
Page=page.png,2,2,2,2
Caption=caption.png,0,1,0,1
Header=header.png,1,1,1,2
Nav=nav.png,0,0,0,0
"""


def gradient(size, top, bottom, horizontal=False):
    """An image of size filled top to bottom (or left to right) from top to bottom."""
    w, h = size
    image = Image.new("RGBA", size)
    steps = w if horizontal else h
    draw = ImageDraw.Draw(image)
    for i in range(steps):
        t = i / max(steps - 1, 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (0xFF,)
        if horizontal:
            draw.line([(i, 0), (i, h - 1)], fill=c)
        else:
            draw.line([(0, i), (w - 1, i)], fill=c)
    return image


def rounded(size, top, bottom, border, radius, open_bottom=False):
    """A rounded box with a gradient face and a one-pixel border, drawn large and reduced."""
    w, h = size
    big = (w * SCALE, (h + (radius if open_bottom else 0)) * SCALE)
    face = gradient(big, top, bottom)
    mask = Image.new("L", big, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, big[0] - 1, big[1] - 1], radius * SCALE, fill=255)
    inner = Image.new("L", big, 0)
    ImageDraw.Draw(inner).rounded_rectangle([SCALE, SCALE, big[0] - 1 - SCALE, big[1] - 1 - SCALE],
                                            (radius - 1) * SCALE, fill=255)
    image = Image.new("RGBA", big, (0, 0, 0, 0))
    image.paste(Image.new("RGBA", big, border + (0xFF,)), (0, 0), mask)
    image.paste(face, (0, 0), inner)
    image = image.resize((big[0] // SCALE, big[1] // SCALE), Image.LANCZOS)
    return image.crop((0, 0, w, h))


def skin_pictures():
    os.makedirs(SKIN, exist_ok=True)
    pictures = {
        "button.png": rounded((24, 24), (0xFF, 0xFF, 0xFF), (0xD6, 0xE9, 0xDF), BORDER, 4),
        "button_hot.png": rounded((24, 24), (0xFF, 0xFF, 0xFF), (0xBD, 0xE4, 0xD2), ACCENT, 4),
        "button_down.png": rounded((24, 24), (0xA9, 0xD6, 0xC2), (0xD3, 0xEC, 0xE0), (0x24, 0x70, 0x5C), 4),
        "edit.png": rounded((16, 16), (0xFF, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF), BORDER, 2),
        "tab.png": rounded((20, 20), (0xF7, 0xFB, 0xF9), (0xD9, 0xEA, 0xE2), BORDER, 4, open_bottom=True),
        "tab_selected.png": rounded((20, 20), (0xFF, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF), ACCENT, 4, open_bottom=True),
        "page.png": rounded((16, 16), (0xFF, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF), BORDER, 2),
        "header.png": gradient((8, 24), (0xFF, 0xFF, 0xFF), (0xDE, 0xEC, 0xE5)),
        "caption.png": gradient((8, 28), (0xE6, 0xF3, 0xEC), (0xBC, 0xDC, 0xCD)),
        "nav.png": gradient((48, 64), (0xFA, 0xFD, 0xFB), (0xCF, 0xE5, 0xDA), horizontal=True),
    }
    # The header's and caption's bottom line, the column's right edge.
    header = pictures["header.png"]
    ImageDraw.Draw(header).line([(0, 23), (7, 23)], fill=BORDER + (0xFF,))
    ImageDraw.Draw(header).line([(7, 0), (7, 23)], fill=BORDER + (0xFF,))
    ImageDraw.Draw(pictures["caption.png"]).line([(0, 27), (7, 27)], fill=BORDER + (0xFF,))
    ImageDraw.Draw(pictures["nav.png"]).line([(47, 0), (47, 63)], fill=BORDER + (0xFF,))
    for name, image in pictures.items():
        image.save(os.path.join(SKIN, name), optimize=True)
    with open(os.path.join(SKIN, "Sample.ini"), "wb") as f:
        f.write(INI.replace("\n", "\r\n").encode("gbk"))
    return sorted(pictures) + ["Sample.ini"]


def compressed(names):
    path = os.path.join("res", "FormSkins", "Sample.skn")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name in names:
            info = zipfile.ZipInfo("Sample/" + name, date_time=(2026, 1, 1, 0, 0, 0))
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(SKIN, name), "rb") as f:
                z.writestr(info, f.read())


def jade(image):
    """The picture with its hues turned to jade green, lightness and alpha kept."""
    image = image.convert("RGBA")
    pixels = image.load()
    for y in range(image.height):
        for x in range(image.width):
            r, g, b, a = pixels[x, y]
            h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
            if s > 0.08:
                h = 0.44
            r, g, b = colorsys.hls_to_rgb(h, l, s)
            pixels[x, y] = (round(r * 255), round(g * 255), round(b * 255), a)
    return image


def nav_pictures():
    target = os.path.join(MANAGE, "Sample")
    os.makedirs(target, exist_ok=True)
    for name in sorted(os.listdir(MANAGE)):
        if name.endswith(".png"):
            jade(Image.open(os.path.join(MANAGE, name))).save(os.path.join(target, name), optimize=True)


if __name__ == "__main__":
    compressed(skin_pictures())
    nav_pictures()
