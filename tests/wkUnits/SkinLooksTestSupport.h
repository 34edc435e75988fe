#pragma once
// The window skin's looks for tests of the self-painted controls: the two
// built-in ones, the sample skin folder and a skin made by the test whose
// colours differ from all of theirs. Each puts its look on vcl::Skin(); a
// TSkinLooks puts the default built-in look back when it goes.
#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/vcl/Skin.h"
#include "tests/TestSupport.h"

class TSkinLooks {
 public:
  struct TLook {
    std::string Name;
    std::function<void()> Load;
  };

  TSkinLooks() {
    WriteFileAtomic(dir_ / "Made.ini",
                    "[Skin]\r\nName=Made\r\n[Colors]\r\nclWindow=#FFF4E0\r\nclWindowText=#503010\r\n"
                    "clBtnFace=#D8ECC8\r\ncl3DLight=#90B0F0\r\nclMenuHighlight=#F8C8D8\r\nclHighlight=#7A2E5C\r\n"
                    "clHighlightText=#FFF0A0\r\nclGrayText=#5FA08A\r\n");
  }
  ~TSkinLooks() { vcl::Skin().LoadBuiltIn(vcl::SkinVista2); }

  std::vector<TLook> Looks() const {
    return {{vcl::SkinVista2, [] { vcl::Skin().LoadBuiltIn(vcl::SkinVista2); }},
            {vcl::SkinOffice2007, [] { vcl::Skin().LoadBuiltIn(vcl::SkinOffice2007); }},
            {"Sample", [] { vcl::Skin().LoadFromFile(ResourceFile("FormSkins/Sample/Sample.ini")); }},
            {"Made", [file = dir_ / "Made.ini"] { vcl::Skin().LoadFromFile(file); }}};
  }

 private:
  TempDir dir_;
};

// The skin's colour of a system colour name.
inline QColor SkinColor(const char* SystemName) { return vcl::Skin().Color(SystemName); }

// True when a pixel of Area has exactly that colour.
inline bool HasPixel(const QImage& Image, const QRect& Area, const QColor& Color) {
  const QRect r = Area & Image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (Image.pixelColor(x, y) == Color) return true;
  return false;
}
