#pragma once
// A small GDI+ over QImage and QPainter: 32-bit ARGB bitmaps, a graphics
// object with GDI+'s smoothing, text-rendering and interpolation modes and
// its world rotation, solid brushes, fonts sized in pixels, string formats
// with near/centre/far alignment, and image attributes with a colour matrix.
// Text is the system's GBK.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <string>

namespace gdiplus {

struct TGPRectF {
  float X = 0, Y = 0, Width = 0, Height = 0;
};

// 0xAARRGGBB, straight (not premultiplied) alpha.
using TARGB = uint32_t;
constexpr TARGB MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (TARGB(a) << 24) | (TARGB(r) << 16) | (TARGB(g) << 8) | b;
}

enum TFontStyle : int {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8,
};

enum class TStringAlignment { Near, Center, Far };
struct TStringFormat {
  TStringAlignment Alignment = TStringAlignment::Near;      // horizontal
  TStringAlignment LineAlignment = TStringAlignment::Near;  // vertical
};

enum class TSmoothingMode { Default, AntiAlias };
enum class TTextRenderingHint { SystemDefault, AntiAlias };
// Default filters bilinearly; HighQualityBilinear also averages the source
// when a picture shrinks.
enum class TInterpolationMode { Default, HighQualityBilinear };

// True when Face (GBK, compared without case) can be drawn: an installed
// family, or one of the common desktop faces that the layer maps to an
// installed look-alike (Arial, Times New Roman, Courier New, 宋体, 黑体, ...).
bool FontFamilyInstalled(const std::string& Face);

class TGPFont {
 public:
  // Size is the em size in pixels; Style a sum of TFontStyle bits.
  TGPFont(const std::string& Face, float Size, int Style);
  const QFont& Font() const { return font_; }

 private:
  QFont font_;
};

// Per-pixel colour transform: each pixel's (r, g, b, a, 1) row vector times
// the 5 x 5 matrix, as GDI+ applies it (channels 0..1, clamped).
struct TColorMatrix {
  float m[5][5] = {};
};

class TGPImageAttributes {
 public:
  void SetColorMatrix(const TColorMatrix& Matrix);
  bool HasColorMatrix() const { return hasMatrix_; }
  const TColorMatrix& ColorMatrix() const { return matrix_; }
  // Image with the colour matrix applied (the image itself without one).
  QImage Apply(const QImage& Image) const;

 private:
  TColorMatrix matrix_;
  bool hasMatrix_ = false;
  // The last result, kept while the same unchanged image comes again.
  mutable qint64 cachedSourceKey_ = 0;
  mutable QImage cached_;
};

class TGPBitmap {
 public:
  // Fully transparent, Width x Height.
  TGPBitmap(int Width, int Height);
  explicit TGPBitmap(QImage Image);

  // The decoded picture of FileName (through NativePath), shared from a
  // cache keyed by path and file time; nullptr when it cannot be read.
  static std::shared_ptr<const TGPBitmap> FromFile(const std::string& FileName);
  // Empties the decoded-picture cache.
  static void ClearCache();

  int GetWidth() const { return image_.width(); }
  int GetHeight() const { return image_.height(); }
  // Premultiplied ARGB32.
  const QImage& Image() const { return image_; }
  QImage& Image() { return image_; }
  // Straight ARGB of one pixel.
  TARGB GetPixel(int X, int Y) const;

 private:
  QImage image_;
};

class TGPGraphics {
 public:
  explicit TGPGraphics(TGPBitmap& Target);
  ~TGPGraphics();
  TGPGraphics(const TGPGraphics&) = delete;
  TGPGraphics& operator=(const TGPGraphics&) = delete;

  void SetSmoothingMode(TSmoothingMode Mode);
  void SetTextRenderingHint(TTextRenderingHint Hint);
  void SetInterpolationMode(TInterpolationMode Mode);
  // Rotates the world by Angle degrees clockwise about the origin, after
  // any rotation already set.
  void RotateTransform(float Angle);
  void ResetTransform();
  // Drawing reaches only Rect, given in the current world coordinates.
  void SetClip(const TGPRectF& Rect);
  // Whether any of Rect (current world coordinates) can show: it meets the
  // target and the clip. A rectangle without area shows nothing.
  bool IsVisible(const TGPRectF& Rect) const;
  void Clear(TARGB Color);

  // Source rectangle Src of Image stretched onto Dest (pixels); with
  // Attributes, their colour matrix applies.
  void DrawImage(const TGPBitmap& Image, const TGPRectF& Dest, const TGPRectF& Src,
                 const TGPImageAttributes* Attributes = nullptr);
  // Text laid out in Layout (wrapping at word breaks, a word longer than the
  // line anywhere, aligned inside it, clipped to it) as GDI+ does; a CR LF
  // pair, a lone CR or a lone LF breaks the line.
  void DrawString(const std::string& Text, const TGPFont& Font, const TGPRectF& Layout, const TStringFormat& Format,
                  TARGB Color);
  // Text on one line per break, aligned relative to the point (X, Y): near
  // starts there, centre is centred on it, far ends there (the same for the
  // line alignment).
  void DrawString(const std::string& Text, const TGPFont& Font, float X, float Y, const TStringFormat& Format,
                  TARGB Color);

 private:
  QFont HintedFont(const TGPFont& Font) const;

  TGPBitmap& target_;
  QPainter painter_;
  TTextRenderingHint textHint_ = TTextRenderingHint::SystemDefault;
  TInterpolationMode interpolation_ = TInterpolationMode::Default;
};

}  // namespace gdiplus
