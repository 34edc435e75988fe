#include "platform/gdiplus/GdiPlus.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QSet>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"

namespace gdiplus {

namespace {

// Common desktop faces and the installed look-alikes drawn in their place.
QString SubstituteFamily(const QString& lowerFace) {
  static const std::unordered_map<std::u16string, QString> substitutes{
      {u"arial", "Liberation Sans"},
      {u"helvetica", "Liberation Sans"},
      {u"tahoma", "Liberation Sans"},
      {u"verdana", "Liberation Sans"},
      {u"times new roman", "Liberation Serif"},
      {u"courier new", "Liberation Mono"},
      {u"宋体", "WenQuanYi Micro Hei"},
      {u"新宋体", "WenQuanYi Micro Hei"},
      {u"黑体", "WenQuanYi Micro Hei"},
      {u"楷体", "WenQuanYi Micro Hei"},
      {u"仿宋", "WenQuanYi Micro Hei"},
      {u"微软雅黑", "WenQuanYi Micro Hei"},
      {u"simsun", "WenQuanYi Micro Hei"},
      {u"nsimsun", "WenQuanYi Micro Hei"},
      {u"simhei", "WenQuanYi Micro Hei"},
      {u"kaiti", "WenQuanYi Micro Hei"},
      {u"fangsong", "WenQuanYi Micro Hei"},
      {u"microsoft yahei", "WenQuanYi Micro Hei"},
  };
  const auto it = substitutes.find(lowerFace.toStdU16String());
  return it == substitutes.end() ? QString() : it->second;
}

bool FamilyInstalled(const QString& family) {
  static const QSet<QString> installed = [] {
    QSet<QString> names;
    for (const QString& name : QFontDatabase::families()) names.insert(name.toLower());
    return names;
  }();
  return installed.contains(family.toLower());
}

// The family Face is drawn with: its look-alike when it has one, else itself.
QString DrawnFamily(const std::string& Face) {
  const QString face = ToQ(Face).trimmed();
  const QString substitute = SubstituteFamily(face.toLower());
  return substitute.isEmpty() ? face : substitute;
}

Qt::Alignment HorizontalFlags(TStringAlignment a) {
  switch (a) {
    case TStringAlignment::Center: return Qt::AlignHCenter;
    case TStringAlignment::Far: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

Qt::Alignment VerticalFlags(TStringAlignment a) {
  switch (a) {
    case TStringAlignment::Center: return Qt::AlignVCenter;
    case TStringAlignment::Far: return Qt::AlignBottom;
    default: return Qt::AlignTop;
  }
}

// Offset of a span of the given length from its reference point.
qreal AlignedOffset(TStringAlignment a, qreal length) {
  switch (a) {
    case TStringAlignment::Center: return -length / 2;
    case TStringAlignment::Far: return -length;
    default: return 0;
  }
}

// CR LF, lone CR and lone LF all become LF.
QString NormalizedBreaks(const std::string& Text) {
  QString text = ToQ(Text);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QColor ToQColor(TARGB c) { return QColor(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF, c >> 24); }

QRectF ToQRect(const TGPRectF& r) { return QRectF(r.X, r.Y, r.Width, r.Height); }

// --- The decoded-picture cache ---

constexpr qsizetype MaxCachedBytes = 48 * 1024 * 1024;

struct TCachedPicture {
  std::string Path;
  timespec Time;
  off_t Size;
  std::shared_ptr<const TGPBitmap> Bitmap;
};

class TPictureCache {
 public:
  std::shared_ptr<const TGPBitmap> Get(const std::string& fileName) {
    std::string path;
    struct stat status;
    if (!NativePath(fileName, path, status) || !S_ISREG(status.st_mode)) return nullptr;
    const timespec time = status.st_mtim;
    const off_t size = status.st_size;

    std::lock_guard lock(mutex_);
    const auto found = index_.find(path);
    if (found != index_.end()) {
      const timespec& cached = found->second->Time;
      if (cached.tv_sec == time.tv_sec && cached.tv_nsec == time.tv_nsec && found->second->Size == size) {
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->Bitmap;
      }
      Erase(found->second);
    }
    QImageReader reader(QString::fromStdString(path));
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    auto bitmap = std::make_shared<const TGPBitmap>(std::move(image));
    entries_.push_front({path, time, size, bitmap});
    index_[path] = entries_.begin();
    bytes_ += bitmap->Image().sizeInBytes();
    while (bytes_ > MaxCachedBytes && entries_.size() > 1) Erase(std::prev(entries_.end()));
    return bitmap;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    index_.clear();
    bytes_ = 0;
  }

 private:
  using TEntries = std::list<TCachedPicture>;

  void Erase(TEntries::iterator it) {
    bytes_ -= it->Bitmap->Image().sizeInBytes();
    index_.erase(it->Path);
    entries_.erase(it);
  }

  std::mutex mutex_;
  TEntries entries_;  // most recently used first
  std::unordered_map<std::string, TEntries::iterator> index_;
  qsizetype bytes_ = 0;
};

TPictureCache& PictureCache() {
  static TPictureCache cache;
  return cache;
}

}  // namespace

bool FontFamilyInstalled(const std::string& Face) {
  const QString face = ToQ(Face).trimmed();
  if (face.isEmpty()) return false;
  const QString substitute = SubstituteFamily(face.toLower());
  return FamilyInstalled(substitute.isEmpty() ? face : substitute);
}

TGPFont::TGPFont(const std::string& Face, float Size, int Style) {
  font_.setFamily(DrawnFamily(Face));
  font_.setPixelSize(std::max(1, qRound(Size)));
  font_.setBold(Style & FontStyleBold);
  font_.setItalic(Style & FontStyleItalic);
  font_.setUnderline(Style & FontStyleUnderline);
  font_.setStrikeOut(Style & FontStyleStrikeout);
}

// --- Image attributes ---

void TGPImageAttributes::SetColorMatrix(const TColorMatrix& Matrix) {
  matrix_ = Matrix;
  hasMatrix_ = true;
  cachedSourceKey_ = 0;
  cached_ = QImage();
}

QImage TGPImageAttributes::Apply(const QImage& Image) const {
  if (!hasMatrix_) return Image;
  if (cachedSourceKey_ == Image.cacheKey() && !cached_.isNull()) return cached_;
  QImage result = Image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      const float in[5] = {qRed(line[x]) / 255.0f, qGreen(line[x]) / 255.0f, qBlue(line[x]) / 255.0f,
                           qAlpha(line[x]) / 255.0f, 1.0f};
      int out[4];
      for (int j = 0; j < 4; ++j) {
        float v = 0;
        for (int i = 0; i < 5; ++i) v += in[i] * matrix_.m[i][j];
        out[j] = qRound(std::clamp(v, 0.0f, 1.0f) * 255);
      }
      line[x] = qRgba(out[0], out[1], out[2], out[3]);
    }
  }
  cached_ = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  cachedSourceKey_ = Image.cacheKey();
  return cached_;
}

// --- Bitmaps ---

TGPBitmap::TGPBitmap(int Width, int Height)
    : image_(std::max(0, Width), std::max(0, Height), QImage::Format_ARGB32_Premultiplied) {
  image_.fill(Qt::transparent);
}

TGPBitmap::TGPBitmap(QImage Image) : image_(std::move(Image).convertToFormat(QImage::Format_ARGB32_Premultiplied)) {}

std::shared_ptr<const TGPBitmap> TGPBitmap::FromFile(const std::string& FileName) {
  return PictureCache().Get(FileName);
}

void TGPBitmap::ClearCache() { PictureCache().Clear(); }

TARGB TGPBitmap::GetPixel(int X, int Y) const {
  if (!image_.valid(X, Y)) return 0;
  const QRgb straight = qUnpremultiply(reinterpret_cast<const QRgb*>(image_.constScanLine(Y))[X]);
  return MakeARGB(qAlpha(straight), qRed(straight), qGreen(straight), qBlue(straight));
}

// --- Graphics ---

TGPGraphics::TGPGraphics(TGPBitmap& Target) : target_(Target) {
  painter_.begin(&target_.Image());
  painter_.setRenderHint(QPainter::SmoothPixmapTransform);
}

TGPGraphics::~TGPGraphics() { painter_.end(); }

void TGPGraphics::SetSmoothingMode(TSmoothingMode Mode) {
  painter_.setRenderHint(QPainter::Antialiasing, Mode == TSmoothingMode::AntiAlias);
}

void TGPGraphics::SetTextRenderingHint(TTextRenderingHint Hint) { textHint_ = Hint; }

void TGPGraphics::SetInterpolationMode(TInterpolationMode Mode) { interpolation_ = Mode; }

void TGPGraphics::RotateTransform(float Angle) { painter_.rotate(Angle); }

void TGPGraphics::ResetTransform() { painter_.resetTransform(); }

void TGPGraphics::SetClip(const TGPRectF& Rect) { painter_.setClipRect(ToQRect(Rect)); }

bool TGPGraphics::IsVisible(const TGPRectF& Rect) const {
  const QTransform& world = painter_.transform();
  QRectF visible = QRectF(target_.Image().rect());
  if (painter_.hasClipping()) visible &= world.mapRect(painter_.clipBoundingRect());
  return world.mapRect(ToQRect(Rect)).intersects(visible);
}

void TGPGraphics::Clear(TARGB Color) {
  painter_.save();
  painter_.resetTransform();
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.fillRect(target_.Image().rect(), ToQColor(Color));
  painter_.restore();
}

void TGPGraphics::DrawImage(const TGPBitmap& Image, const TGPRectF& Dest, const TGPRectF& Src,
                            const TGPImageAttributes* Attributes) {
  const QImage source = Attributes ? Attributes->Apply(Image.Image()) : Image.Image();
  const QRectF dest = ToQRect(Dest), src = ToQRect(Src);
  const bool scaled = dest.size() != src.size();
  // High quality: the piece is resampled with filtering over the whole source
  // area first, then placed without further scaling.
  if (interpolation_ == TInterpolationMode::HighQualityBilinear && scaled && painter_.transform().type() <= QTransform::TxTranslate &&
      dest.width() >= 1 && dest.height() >= 1) {
    const QImage piece = source.copy(src.toAlignedRect())
                             .scaled(qRound(dest.width()), qRound(dest.height()), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
    painter_.drawImage(dest.topLeft(), piece);
    return;
  }
  const QPointF at = painter_.transform().map(dest.topLeft());
  const auto whole = [](QPointF p) { return p.x() == std::floor(p.x()) && p.y() == std::floor(p.y()); };
  if (!scaled && painter_.transform().type() <= QTransform::TxTranslate && whole(at) && whole(src.topLeft())) {
    // Pixel for pixel: filtering changes nothing, and the unfiltered blend is fast.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_.drawImage(dest, source, src);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    return;
  }
  painter_.drawImage(dest, source, src);
}

QFont TGPGraphics::HintedFont(const TGPFont& Font) const {
  QFont font = Font.Font();
  // Anti-aliased text is drawn from unhinted outlines.
  const bool antiAlias = textHint_ == TTextRenderingHint::AntiAlias;
  font.setStyleStrategy(antiAlias ? QFont::PreferAntialias : QFont::PreferDefault);
  font.setHintingPreference(antiAlias ? QFont::PreferNoHinting : QFont::PreferDefaultHinting);
  return font;
}

void TGPGraphics::DrawString(const std::string& Text, const TGPFont& Font, const TGPRectF& Layout,
                             const TStringFormat& Format, TARGB Color) {
  const QRectF layout = ToQRect(Layout);
  // The text is clipped to its layout: none of it would show outside the clip.
  if (painter_.hasClipping() && !painter_.clipBoundingRect().intersects(layout)) return;
  painter_.save();
  painter_.setFont(HintedFont(Font));
  painter_.setPen(ToQColor(Color));
  painter_.setClipRect(layout, Qt::IntersectClip);
  // Lines break between words, and inside a word too long for the line.
  QTextOption option(HorizontalFlags(Format.Alignment) | VerticalFlags(Format.LineAlignment));
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  painter_.drawText(layout, NormalizedBreaks(Text), option);
  painter_.restore();
}

void TGPGraphics::DrawString(const std::string& Text, const TGPFont& Font, float X, float Y,
                             const TStringFormat& Format, TARGB Color) {
  const QString text = NormalizedBreaks(Text);
  const QFont font = HintedFont(Font);
  const Qt::Alignment flags = HorizontalFlags(Format.Alignment) | Qt::AlignTop;
  const QSizeF size = QFontMetricsF(font, &target_.Image()).boundingRect(QRectF(), flags, text).size();
  const QRectF box(X + AlignedOffset(Format.Alignment, size.width()),
                   Y + AlignedOffset(Format.LineAlignment, size.height()), size.width(), size.height());
  painter_.save();
  painter_.setFont(font);
  painter_.setPen(ToQColor(Color));
  painter_.drawText(box, flags | Qt::TextDontClip, text);
  painter_.restore();
}

}  // namespace gdiplus
