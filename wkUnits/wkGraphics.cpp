/*
 * Converts colours between text, TColor and QColor, and clears images. A TColor keeps red in its
 * lowest byte, so conversions to and from "#RRGGBB" reverse the byte order. Negative values are
 * system colours: ColorToRGB looks them up in a fixed table, and SkinColorToQColor tries the
 * window skin first. One name table serves both directions of the text conversion and the skin
 * lookup.
 */
#include "wkUnits/wkGraphics.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <cstring>
#include <iterator>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Skin.h"

namespace {

struct ColorName {
  const char* name;
  TColor value;
};

// A constant missing here cannot be read by name, is written as a number and is never looked up in
// the skin.
const ColorName kColorNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuBar", clMenuBar},
};

// System colours of a light desktop theme, $BBGGRR by index (25 is unused).
const TColor kSystemRGB[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

TColor ToColorOr(const std::string& text, TColor def) {
  int v;
  return TryStrToInt(text, v) ? v : def;
}

const char kHex[] = "0123456789ABCDEF";

}  // namespace

TColor StrToColor(const std::string& value, TColor aDefColor) {
  for (const ColorName& c : kColorNames) {
    if (SameText(value, c.name)) return c.value;
  }
  // A '$' anywhere leads here, but the whole text must then parse as a number. Plain decimal text
  // matches no branch and gives the default.
  if (value.find('$') != std::string::npos) return ToColorOr(value, aDefColor);
  if (value.find('#') != std::string::npos) {
    if (value.size() != 7) return aDefColor;
    // The pairs are taken back to front: "#FF8000" becomes "$0080FF".
    return ToColorOr("$" + value.substr(5, 2) + value.substr(3, 2) + value.substr(1, 2), aDefColor);
  }
  // The digits are already in TColor order and are not swapped, so "0x0080FF" is the same colour
  // as "#FF8000".
  if (value.find("0x") != std::string::npos && value.size() == 8) {
    return ToColorOr("$00" + value.substr(2, 6), aDefColor);
  }
  return aDefColor;
}

std::string ColorToHtmlStr(TColor value) {
  // System colours are negative and clNone and clDefault lie above the range, so all of them give
  // black here.
  if (value < 0 || value > 0xFFFFFF) return "#000000";
  std::string s = "#";
  // The lowest byte goes first: clRed, 0x0000FF, becomes "#FF0000".
  for (int shift : {0, 8, 16}) {
    int byte = (value >> shift) & 0xFF;
    s += kHex[byte >> 4];
    s += kHex[byte & 0xF];
  }
  return s;
}

std::string ColorToString(TColor value) {
  for (const ColorName& c : kColorNames)
    if (c.value == value) return c.name;
  std::string s = "$";
  // The unsigned cast makes the shifts bring in zeros for negative values too. 0x123456 gives
  // "$00123456".
  for (int shift = 28; shift >= 0; shift -= 4) s += kHex[(static_cast<uint32_t>(value) >> shift) & 0xF];
  return s;
}

TColor ColorToRGB(TColor value) {
  if (value >= 0) return value;
  // The low byte is the table index: clBtnFace has index 15 and gives 0xF0F0F0.
  unsigned index = static_cast<uint32_t>(value) & 0xFFu;
  return index < std::size(kSystemRGB) ? kSystemRGB[index] : clBlack;
}

QColor ColorToQColor(TColor value) {
  const TColor rgb = ColorToRGB(value);
  // Masking drops the bits above the three colour bytes, so clNone comes out white. clHighlight,
  // 0xD77800, becomes red 0, green 120, blue 215.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QColor SkinColorToQColor(TColor value) {
  // The skin is asked by constant name, so the value is first turned back into its name; a colour
  // the skin lacks falls through to the fixed theme.
  if (value < 0)
    for (const ColorName& c : kColorNames)
      if (c.value == value && vcl::Skin().HasColor(c.name)) return vcl::Skin().Color(c.name);
  return ColorToQColor(value);
}

int FontPixelHeight(const QFont& Font) { return QFontMetrics(Font).height() + 1; }

void ClearBitmapTransparent(QImage* Bmp) {
  // A null image has no rows to clear and is left as it is.
  if (!Bmp || Bmp->isNull()) return;
  if (Bmp->depth() == 32) {
    // At four bytes a pixel this covers the full row, and zeroing the alpha byte as well is what
    // makes the pixels transparent; the fill below is opaque black.
    const size_t rowBytes = static_cast<size_t>(Bmp->width()) * 4;
    for (int y = 0; y < Bmp->height(); ++y) std::memset(Bmp->scanLine(y), 0, rowBytes);
  } else {
    Bmp->fill(QColor(0, 0, 0));
  }
}
