#pragma once
// A skin folder with its INI file and generated pictures, and the items
// painted into an ARGB bitmap, for the tests of the text, bitmap and timer
// items.
#include <QColor>
#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "panels/uItem.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/win/Shell.h"
#include "tests/TestSupport.h"

class TSkinFixture {
 public:
  // Writes skin/skin.ini with Ini (sections and keys as an INI file holds
  // them); files outside the skin go beside the folder skin.
  explicit TSkinFixture(const std::string& Ini) {
    ForceDirectories(Folder());
    WriteBytes(IniFile(), Ini);
  }

  std::string Folder() const { return dir_ / "skin/"; }
  std::string IniFile() const { return Folder() + "skin.ini"; }
  // A file in the skin's folder.
  std::string operator/(const std::string& Name) const { return Folder() + Name; }

  // A PNG of Width x Height where Pixel(x, y) gives each pixel.
  template <class F>
  void WritePicture(const std::string& Name, int Width, int Height, F Pixel) const {
    QImage image(Width, Height, QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) image.setPixelColor(x, y, Pixel(x, y));
    image.save(QString::fromStdString(Folder() + Name), "PNG");
  }

  // The item created for the section, as the panel does (SetSection after
  // construction), for a panel of PanelWidth x PanelHeight.
  template <class T, class... Args>
  std::unique_ptr<T> Create(const std::string& Section, int PanelWidth, int PanelHeight, Args... args) const {
    auto item = std::make_unique<T>(IniFile(), PanelWidth, PanelHeight, args...);
    item->SetSection(Section);
    return item;
  }

 private:
  TempDir dir_;
};

// The item painted onto a fresh transparent bitmap.
inline std::unique_ptr<gdiplus::TGPBitmap> PaintItem(TItem& Item, int Width, int Height) {
  auto bitmap = std::make_unique<gdiplus::TGPBitmap>(Width, Height);
  {
    gdiplus::TGPGraphics graphics(*bitmap);
    Item.Paint(&graphics);
  }
  return bitmap;
}

// The smallest rectangle holding every pixel that is not fully transparent;
// an empty rectangle (Right < Left) when there is none.
inline TRect PaintedArea(const gdiplus::TGPBitmap& Bitmap) {
  TRect r{Bitmap.GetWidth(), Bitmap.GetHeight(), -1, -1};
  for (int y = 0; y < Bitmap.GetHeight(); ++y)
    for (int x = 0; x < Bitmap.GetWidth(); ++x)
      if (Bitmap.GetPixel(x, y) >> 24) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x);
        r.Bottom = std::max(r.Bottom, y);
      }
  return r;
}

inline bool Blank(const gdiplus::TGPBitmap& Bitmap) { return PaintedArea(Bitmap).Right < 0; }

inline bool SamePixels(const gdiplus::TGPBitmap& A, const gdiplus::TGPBitmap& B) { return A.Image() == B.Image(); }

// The clock time installed for a test while it lives.
class TClockScope {
 public:
  explicit TClockScope(TDateTime Start) : clock_(Start) { InstallClock(&clock_); }
  ~TClockScope() { InstallClock(nullptr); }
  void StepSeconds(double Seconds) { clock_.StepSeconds(Seconds); }

 private:
  TFakeClock clock_;
};

// Records what the desktop's opener is asked to open while it lives.
class TRecordingOpener {
 public:
  TRecordingOpener() {
    win::InstallShellOpener([this](const std::string& Target) {
      Opened.push_back(Target);
      return true;
    });
  }
  ~TRecordingOpener() { win::InstallShellOpener(nullptr); }
  std::vector<std::string> Opened;
};
