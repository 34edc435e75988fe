/*
 * Checks how colours are read from text, written back and turned into Qt colours, and how a font
 * is measured and a bitmap cleared. A TColor holds blue, green, red from the high byte down, while
 * HTML text and QColor put red first, so many cases use three different bytes to expose a swap.
 * The texts written are also fed back to StrToColor. The skin test loads one look after another,
 * and each Load changes what the later colour lookups return.
 */
#include "wkUnits/wkGraphics.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/wkUnits/SkinLooksTestSupport.h"

namespace {

// Equals no named colour and no parsed result in ColourTextForms, so getting it back there means
// that the text was refused.
constexpr TColor kDef = 0x123456;

struct NameCase {
  const char* name;
  // Unsigned, because values such as 0xFF000008 do not fit a signed 32-bit literal; the test casts
  // them to the signed TColor before comparing.
  uint32_t value;
};

// Plain colours come first, then the two special values, then the system colours, which are
// 0xFF000000 plus an index. Index 0x19 has no name, so the list goes from 0x18 to 0x1A.
const NameCase kNames[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
    {"clScrollBar", 0xFF000000}, {"clBackground", 0xFF000001}, {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003}, {"clMenu", 0xFF000004}, {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006}, {"clMenuText", 0xFF000007}, {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009}, {"clActiveBorder", 0xFF00000A}, {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C}, {"clHighlight", 0xFF00000D}, {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F}, {"clBtnShadow", 0xFF000010}, {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012}, {"clInactiveCaptionText", 0xFF000013}, {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015}, {"cl3DLight", 0xFF000016}, {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018}, {"clHotLight", 0xFF00001A}, {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C}, {"clMenuHighlight", 0xFF00001D}, {"clMenuBar", 0xFF00001E},
};

std::string Lower(std::string s) {
  // The cast to unsigned char is required, as tolower is undefined for negative values other than
  // EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TEST(wkGraphicsTest, EveryColourNameInAnyCase) {
  // Guards the table itself: an entry lost in editing would otherwise just go untested.
  EXPECT_EQ(std::size(kNames), 52u);
  for (const NameCase& c : kNames) {
    const TColor want = static_cast<TColor>(c.value);
    EXPECT_EQ(StrToColor(c.name, kDef), want) << c.name;
    EXPECT_EQ(StrToColor(Lower(c.name), kDef), want) << c.name;
    EXPECT_EQ(StrToColor(Upper(c.name), kDef), want) << c.name;
  }
  EXPECT_EQ(clWindowText, static_cast<TColor>(0xFF000008u));
  EXPECT_EQ(clBtnFace, static_cast<TColor>(0xFF00000Fu));
}

TEST(wkGraphicsTest, ColourTextForms) {
  struct Case {
    const char* text;
    TColor want;
  };
  // '$' anywhere in the text decides first and reads the whole text as a number. "#a0b0c0" is red
  // a0, green b0, blue c0, and so becomes 0xC0B0A0, while "0xA0B0C0" is already in TColor order.
  // Eight digits may set the sign bit, which is how "$FF000008" reaches clWindowText.
  const Case cases[] = {
      {"$0000FF", 0x0000FF},       // $BBGGRR
      {"$FF0000", 0xFF0000},       // blue
      {"  $ff", 0x0000FF},         // leading blanks, lower-case digits
      {"-$1", -1},                 // a sign is allowed
      {"$FF000008", clWindowText},
      {"#FF0000", 0x0000FF},       // #RRGGBB
      {"#a0b0c0", 0xC0B0A0},
      {"0x0000FF", 0x0000FF},      // 0xBBGGRR
      {"0xA0B0C0", 0xA0B0C0},
      {"#F00", kDef},              // '#' of another length
      {"#FF00000", kDef},
      {"0X0000FF", kDef},          // upper-case X is not recognised
      {"0x00FF", kDef},            // "0x" of another length
      {"255", kDef},               // plain decimal
      {"", kDef},
      {"red", kDef},
      {"clRed ", kDef},            // a name must match exactly
      {"$xyz", kDef},              // malformed numbers give the default
      {"ab$cd", kDef},
      {"$", kDef},
      {"$1FFFFFFFF", kDef},        // more than 32 bits
      {"#GG0000", kDef},
      {"ab#cdef", kDef},
      {"ab0x1234", kDef},
      {"#$00FF00", kDef},          // '$' is tried first, and fails as a whole
  };
  for (const Case& c : cases) EXPECT_EQ(StrToColor(c.text, kDef), c.want) << '"' << c.text << '"';
}

TEST(wkGraphicsTest, DefaultColourIsWindowText) {
  // Without a second argument, text that cannot be read gives clWindowText.
  EXPECT_EQ(StrToColor("nonsense"), clWindowText);
  EXPECT_EQ(StrToColor("#F00"), static_cast<TColor>(0xFF000008u));
  EXPECT_EQ(StrToColor("clRed"), clRed);
}

TEST(wkGraphicsTest, ColorToHtmlStr) {
  struct Case {
    TColor value;
    const char* want;
  };
  // Values outside the 24-bit range give black and are not cut down to their low bytes: -1 would
  // otherwise read "#FFFFFF".
  const Case cases[] = {
      {0x0000FF, "#FF0000"}, {0x00A0B0C0, "#C0B0A0"}, {0xFFFFFF, "#FFFFFF"}, {0x0A0B0C, "#0C0B0A"},
      {0, "#000000"},        {clWindowText, "#000000"}, {clNone, "#000000"}, {clDefault, "#000000"},
      {0x01000000, "#000000"}, {-1, "#000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorToHtmlStr(c.value), c.want) << std::hex << c.value;
}

TEST(wkGraphicsTest, ColorToStringNamesConstantsAndWritesOthersInHex) {
  struct Case {
    TColor value;
    const char* want;
  };
  // Values without a name are written as eight digits of their unsigned 32-bit form, so -2 gives
  // "$FFFFFFFE", which StrToColor turns back into -2.
  const Case cases[] = {{clRed, "clRed"},       {clBtnFace, "clBtnFace"},  {clNone, "clNone"},
                        {0x123456, "$00123456"}, {0x01000000, "$01000000"}, {-2, "$FFFFFFFE"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToString(c.value), c.want) << std::hex << c.value;
    EXPECT_EQ(StrToColor(ColorToString(c.value), kDef), c.value) << std::hex << c.value;
  }
}

TEST(wkGraphicsTest, HtmlTextReadsBackAsTheSameColour) {
  // 0xFEDCBA is written as "#BADCFE" and read back with the bytes swapped again.
  for (TColor c : {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0xFEDCBA, 0xFFFFFF}) {
    EXPECT_EQ(StrToColor(ColorToHtmlStr(c), kDef), c) << std::hex << c;
  }
}

TEST(wkGraphicsTest, ColorToRGBResolvesSystemColours) {
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
  EXPECT_EQ(ColorToRGB(clWindowText), 0x000000);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
  EXPECT_EQ(ColorToRGB(clHighlight), 0xD77800);
  EXPECT_EQ(ColorToRGB(clInfoBk), 0xE1FFFF);
  EXPECT_EQ(ColorToRGB(clMenuBar), 0xF0F0F0);
  // 25 is the gap in the system colours and 200 lies past their end; both give black instead of
  // failing.
  EXPECT_EQ(ColorToRGB(clSystemColor | 25), clBlack);
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), clBlack);
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  // clNone lies above the RGB range but is not a system colour, so it passes through unchanged.
  EXPECT_EQ(ColorToRGB(clNone), clNone);
}

TEST(wkGraphicsTest, ColorToQColorReadsBlueGreenRed) {
  // The lowest byte is red: 0x53D2FF gives red FF, green D2, blue 53.
  const struct {
    TColor color;
    QColor expected;
  } cases[] = {{0x53D2FF, QColor(0xFF, 0xD2, 0x53)},
               {0xE7AE42, QColor(0x42, 0xAE, 0xE7)},
               {clRed, QColor(255, 0, 0)},
               {clBlue, QColor(0, 0, 255)},
               {clWindow, QColor(255, 255, 255)},
               {clWindowText, QColor(0, 0, 0)}};
  for (const auto& c : cases) EXPECT_EQ(ColorToQColor(c.color), c.expected) << std::hex << c.color;
}

// The program's own controls take the system colours from the window skin
// where it sets them; other system colours and RGB colours stay fixed.
TEST(wkGraphicsTest, SkinColorToQColorTakesTheWindowSkinsSystemColours) {
  // Each value is paired with its name because SkinColor looks colours up by text while
  // SkinColorToQColor takes the number.
  const std::pair<TColor, const char*> named[] = {{clWindow, "clWindow"},       {clBtnFace, "clBtnFace"},
                                                  {clHighlight, "clHighlight"}, {clMenuHighlight, "clMenuHighlight"},
                                                  {cl3DLight, "cl3DLight"},     {clGrayText, "clGrayText"}};
  TSkinLooks looks;
  for (const TSkinLooks::TLook& look : looks.Looks()) {
    SCOPED_TRACE(look.Name);
    // Both sides of the comparisons below are read after this call, so they answer for the same
    // look.
    look.Load();
    for (const auto& [value, name] : named) EXPECT_EQ(SkinColorToQColor(value), SkinColor(name)) << name;
    for (TColor fixed : {clInactiveCaptionText, clBackground, clRed, TColor(0x32779C), clWhite})
      EXPECT_EQ(SkinColorToQColor(fixed), ColorToQColor(fixed)) << fixed;
  }
  // This look sets a window colour of its own, so the check fails if the skin is ignored, which
  // looks with the standard colours could not show.
  looks.Looks()[3].Load();
  EXPECT_EQ(SkinColorToQColor(clWindow), QColor(0xFF, 0xF4, 0xE0));
  EXPECT_NE(SkinColorToQColor(clWindow), ColorToQColor(clWindow));
}

TEST(wkGraphicsTest, FontPixelHeightGrowsWithTheFont) {
  QFont small, large;
  small.setPixelSize(10);
  large.setPixelSize(40);
  const int hs = FontPixelHeight(small), hl = FontPixelHeight(large);
  // Only bounds are checked, as the exact height depends on the fonts installed. The margin of 20
  // below shows that the height scales with the size instead of adding a constant.
  EXPECT_GT(hs, 10);
  EXPECT_GT(hl, 40);
  EXPECT_GT(hl, hs + 20);
}

TEST(wkGraphicsTest, ClearBitmapTransparentZeroesEveryByteOf32BitImages) {
  for (QImage::Format f : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    QImage img(7, 5, f);  // odd width: every row is covered
    // Filled with non-zero bytes, so the zeroes found later can only come from the call.
    img.fill(QColor(0x11, 0x22, 0x33, 0xFF));
    ClearBitmapTransparent(&img);
    for (int y = 0; y < img.height(); ++y) {
      const uchar* row = img.constScanLine(y);
      // Raw bytes are compared because Format_RGB32 ignores its fourth byte: pixelColor would
      // report it as opaque whether it was cleared or not.
      for (int x = 0; x < img.width() * 4; ++x) ASSERT_EQ(row[x], 0) << "format " << f << " y " << y << " byte " << x;
    }
  }
}

TEST(wkGraphicsTest, ClearBitmapTransparentOtherDepthsAndNothing) {
  // Three bytes a pixel and no alpha, so clearing can only mean black here.
  QImage img(4, 3, QImage::Format_RGB888);
  img.fill(QColor(200, 100, 50));
  ClearBitmapTransparent(&img);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) EXPECT_EQ(img.pixelColor(x, y), QColor(0, 0, 0));
  // A null pointer and an image without data are both accepted and do nothing.
  ClearBitmapTransparent(nullptr);
  QImage null;
  ClearBitmapTransparent(&null);
  EXPECT_TRUE(null.isNull());
}
