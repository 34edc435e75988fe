#pragma once
// A small GDI+ over QImage and QPainter: 32-bit ARGB bitmaps, a graphics
// object with GDI+'s smoothing, text-rendering and interpolation modes and
// its world rotation, pens with a width, solid fills of polygons and
// ellipses, pictures drawn onto rectangles and parallelograms, fonts sized
// in pixels, string formats with near/centre/far alignment, and image
// attributes with a colour matrix.
// Text is the system's GBK.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gdiplus {

struct TGPRectF {
  float X = 0, Y = 0, Width = 0, Height = 0;
};

struct TGPPointF {
  float X = 0, Y = 0;
};

// 0xAARRGGBB, straight (not premultiplied) alpha.
using TARGB = uint32_t;
constexpr TARGB MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (TARGB(a) << 24) | (TARGB(r) << 16) | (TARGB(g) << 8) | b;
}

// A solid pen; lines end flat at their end points.
struct TGPPen {
  TARGB Color = 0;
  float Width = 1;
};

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

// The largest em size a font is made with, in pixels.
constexpr float MaxFontSize = 1000;

class TGPFont {
 public:
  // Size is the em size in pixels, kept to 1..MaxFontSize; Style a sum of
  // TFontStyle bits.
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
  // The picture of FileName decoded at the size that Fit makes of its own
  // width and height, shrunk while it is decoded where the format allows,
  // and never through the cache: a large photo is not kept whole. nullptr
  // when it cannot be read or Fit leaves it no pixels.
  static std::unique_ptr<TGPBitmap> FromFileScaled(const std::string& FileName,
                                                   const std::function<void(int& Width, int& Height)>& Fit);
  // The size of the picture in FileName without decoding it: the cached
  // picture's while the file is unchanged, else its header's; false when
  // the file gives none.
  static bool ReadSize(const std::string& FileName, int& Width, int& Height);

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
  // The whole of Image, filtered bilinearly, onto the parallelogram whose
  // top-left, top-right and bottom-left corners are Dest[0], Dest[1] and
  // Dest[2].
  void DrawImage(const TGPBitmap& Image, const TGPPointF Dest[3]);
  void DrawLine(const TGPPen& Pen, float X1, float Y1, float X2, float Y2);
  // The polygon of Count points, filled by the alternate (even-odd) rule.
  void FillPolygon(TARGB Color, const TGPPointF* Points, int Count);
  // The ellipse inside the rectangle (X, Y, Width, Height).
  void FillEllipse(TARGB Color, float X, float Y, float Width, float Height);
  // The shapes and the parallelogram are anti-aliased in the AntiAlias
  // smoothing mode; points that are not finite or lie beyond 2^24 pixels,
  // where floats hold no whole pixels, draw nothing.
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

  // The target's pixels that the drawing since the last ResetReach may
  // have touched, whatever the clip (empty when nothing was drawn).
  QRect Reach() const;
  void ResetReach() { reach_ = {}; }

 private:
  QFont HintedFont(const TGPFont& Font) const;
  // Rect, in the current world coordinates, is drawn on.
  void Touch(const QRectF& Rect);

  TGPBitmap& target_;
  QPainter painter_;
  QRectF reach_;
  TTextRenderingHint textHint_ = TTextRenderingHint::SystemDefault;
  TInterpolationMode interpolation_ = TInterpolationMode::Default;
};

}  // namespace gdiplus
