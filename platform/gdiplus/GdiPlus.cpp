/*
 * Draws text, pictures and simple shapes onto premultiplied 32-bit images through QPainter, and
 * loads those images from files. A graphics object paints straight into its target bitmap, so the
 * bitmap must outlive it; each drawing call first notes the area it may change in target pixels,
 * which can later be asked for and reset. Decoded files are shared through one locked,
 * size-limited cache, while pictures of laid-out text sit in a smaller cache for each thread. Font
 * names pass through a table of look-alikes both when a font is made and when its presence is
 * asked about, so the two agree.
 */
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
  // Keys must be lower case, because callers lower the face before looking it up; a key with a
  // capital would never match.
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

// The set of families is gathered once, at the first call, so a font registered with Qt after that
// is not seen here.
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
  // A centred span of 100 gives -50 and a far one -100; added to the reference point, this yields
  // the span's left or top edge.
  switch (a) {
    case TStringAlignment::Center: return -length / 2;
    case TStringAlignment::Far: return -length;
    default: return 0;
  }
}

// CR LF, lone CR and lone LF all become LF.
QString NormalizedBreaks(const std::string& Text) {
  // The pair must be replaced before the lone CR. In the other order "a\r\nb" would turn into
  // "a\n\nb" and gain an empty line.
  QString text = ToQ(Text);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// QColor takes red, green, blue, then alpha, so the top byte goes last; TARGB is unsigned, so its
// shift needs no mask.
QColor ToQColor(TARGB c) { return QColor(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF, c >> 24); }

QRectF ToQRect(const TGPRectF& r) { return QRectF(r.X, r.Y, r.Width, r.Height); }

// The largest text drawn from a picture, in pixels.
constexpr qint64 kMaxTextPicturePixels = 256 * 256;

// A coordinate the raster can place: finite, and within float's whole pixels.
// Picture turned onto the parallelogram whose top-left, top-right and
// bottom-left corners are Dest, blended over Target inside Clip, both
// premultiplied: sampled bilinearly with its edge pixels held, its sides
// anti-aliased over one target pixel. QPainter hands the spans of even a
// small turned picture to its thread pool, and waking the pool costs a
// ticking clock more than the drawing does.
void BlendParallelogram(QImage& Target, const QRect& Clip, const QImage& Picture, const TGPPointF Dest[3]) {
  // Width and height must not be zero, as both are divisors below; DrawImage returns early for an
  // empty picture.
  const int w = Picture.width(), h = Picture.height();
  // Target pixels per picture pixel along the picture's x and y.
  const double ax = (Dest[1].X - Dest[0].X) / w, ay = (Dest[1].Y - Dest[0].Y) / w;
  const double bx = (Dest[2].X - Dest[0].X) / h, by = (Dest[2].Y - Dest[0].Y) / h;
  // The signed area, in target pixels, that one picture pixel covers. It is negative for a
  // mirrored picture, hence the fabs in the scales.
  const double det = ax * by - ay * bx;
  // Everything below divides by the determinant, so a flat parallelogram (zero), a denormal value,
  // an infinity or a NaN ends here.
  if (!std::isnormal(det)) return;
  // Target pixels from a side per picture pixel across it.
  const double uScale = std::fabs(det) / std::hypot(bx, by), vScale = std::fabs(det) / std::hypot(ax, ay);
  // The fourth corner follows from the other three: top-right plus bottom-left minus top-left.
  const double xs[4] = {Dest[0].X, Dest[1].X, Dest[2].X, Dest[1].X + Dest[2].X - Dest[0].X};
  const double ys[4] = {Dest[0].Y, Dest[1].Y, Dest[2].Y, Dest[1].Y + Dest[2].Y - Dest[0].Y};
  // The bounding box grows by one pixel for the soft edges and is then cut to the clip and the
  // target, which keeps the row pointers below inside the image. An empty intersection leaves the
  // loop with no rows.
  const QRect box = QRect(QPoint(int(std::floor(*std::min_element(xs, xs + 4))) - 1,
                                 int(std::floor(*std::min_element(ys, ys + 4))) - 1),
                          QPoint(int(std::ceil(*std::max_element(xs, xs + 4))) + 1,
                                 int(std::ceil(*std::max_element(ys, ys + 4))) + 1)) &
                    Clip & Target.rect();
  // The picture coordinates of a target pixel's centre, and of the next one
  // along the row.
  const auto u = [&](double px, double py) { return (px * by - py * bx) / det; };
  // With u, this inverts the 2 x 2 matrix of the sides. A 10 x 10 picture on (0,0), (20,0), (0,10)
  // has ax = 2, by = 1 and det = 2, so the offset (5, 3) maps to u = 2.5 and v = 3.
  const auto v = [&](double px, double py) { return (ax * py - ay * px) / det; };
  // One step right in the target changes u and v by these constant amounts, so the covered part of
  // a row is a single interval.
  const double du = by / det, dv = -ay / det;
  // Where along a row a coordinate F (F0 at the row's start, changing by DF
  // a pixel) lies inside (Low, High).
  const auto inside = [](double F0, double DF, double Low, double High, double& From, double& To) {
    // The coordinate does not change along this row, so the row is wholly in or wholly out.
    // Setting To below From makes the pixel loop empty.
    if (DF == 0) {
      if (F0 <= Low || F0 >= High) To = From - 1;
      return;
    }
    // A negative DF swaps which bound is met first, hence the min and max. From and To are only
    // narrowed, so the calls for u and v intersect their ranges.
    const double a = (Low - F0) / DF, b = (High - F0) / DF;
    From = std::max(From, std::min(a, b));
    To = std::min(To, std::max(a, b));
  };
  // Pixels are read as whole 32-bit values and the stride is counted in pixels, so both images
  // must be 32 bits deep; the caller checks their formats.
  const uint32_t* pixels = reinterpret_cast<const uint32_t*>(Picture.constBits());
  const qsizetype stride = Picture.bytesPerLine() / 4;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    const double py = y + 0.5 - Dest[0].Y, px0 = box.left() + 0.5 - Dest[0].X;
    double from = 0, to = box.width() - 1;
    // Coverage falls to zero half a target pixel outside a side. With uScale = 2 that is 0.25
    // picture pixels, so u is searched from -0.25 to w + 0.25.
    inside(u(px0, py), du, -0.5 / uScale, w + 0.5 / uScale, from, to);
    inside(v(px0, py), dv, -0.5 / vScale, h + 0.5 / vScale, from, to);
    uint32_t* row = reinterpret_cast<uint32_t*>(Target.scanLine(y)) + box.left();
    for (int i = int(std::ceil(from)); i <= int(std::floor(to)); ++i) {
      const double pu = u(px0 + i, py), pv = v(px0 + i, py);
      // The distance to the nearer side, in target pixels plus a half, is the share covered: 0.5
      // on the side itself, 1 from half a pixel inside. The two directions multiply, which softens
      // corners as well.
      const double coverage = std::clamp(std::min(pu, w - pu) * uScale + 0.5, 0.0, 1.0) *
                              std::clamp(std::min(pv, h - pv) * vScale + 0.5, 0.0, 1.0);
      if (coverage <= 0) continue;
      // Picture pixels have their centres at .5, so the half is taken off before splitting into
      // index and fraction: pu = 3.25 gives sx = 2.75, x0 = 2 and fx = 192. The clamp repeats the
      // edge pixels outside the picture.
      const double sx = std::clamp(pu - 0.5, 0.0, w - 1.0), sy = std::clamp(pv - 0.5, 0.0, h - 1.0);
      // The second neighbour stops at the last column and row, so sampling does not read past the
      // picture.
      const int x0 = int(sx), y0 = int(sy), x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
      const uint32_t fx = uint32_t((sx - x0) * 256), fy = uint32_t((sy - y0) * 256);
      // Runs from 0 to 256, so full coverage multiplies by 256 and the shift by 8 returns the
      // sample unchanged.
      const uint32_t cover = uint32_t(coverage * 256);
      const uint32_t p00 = pixels[y0 * stride + x0], p01 = pixels[y0 * stride + x1];
      const uint32_t p10 = pixels[y1 * stride + x0], p11 = pixels[y1 * stride + x1];
      uint32_t source = 0;
      // Alpha is filtered and scaled just like the colours, which is right because the pixels are
      // premultiplied. The weights in each direction add up to 256, so the shift by 16 brings the
      // sum back to 0..255.
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t top = (p00 >> shift & 0xFF) * (256 - fx) + (p01 >> shift & 0xFF) * fx;
        const uint32_t bottom = (p10 >> shift & 0xFF) * (256 - fx) + (p11 >> shift & 0xFF) * fx;
        const uint32_t sample = (top * (256 - fy) + bottom * fy) >> 16;
        source |= (sample * cover >> 8) << shift;
      }
      // Source-over for premultiplied pixels: the share of the target that stays is what the
      // source's alpha leaves, 255 minus it.
      const uint32_t keep = 255 - (source >> 24), under = row[i];
      uint32_t blended = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Divides by 255 with rounding, without a division: 200 * 128 + 128 = 25728, and (25728 +
        // 100) >> 8 = 100. The min below stops a rounded-up sum from carrying into the next
        // channel.
        const uint32_t t = (under >> shift & 0xFF) * keep + 128;
        blended |= std::min<uint32_t>((source >> shift & 0xFF) + ((t + (t >> 8)) >> 8), 255) << shift;
      }
      row[i] = blended;
    }
  }
}

bool Placeable(float v) { return std::isfinite(v) && std::fabs(v) <= float(1 << 24); }

// True for a Count of zero, so a caller that needs points checks Count itself.
bool Placeable(const TGPPointF* Points, int Count) {
  return std::all_of(Points, Points + Count, [](const TGPPointF& p) { return Placeable(p.X) && Placeable(p.Y); });
}

// --- The decoded-picture cache ---

constexpr qsizetype MaxCachedBytes = 48 * 1024 * 1024;

// Path repeats the index key so that an entry reached through the list can also be taken out of
// the index.
struct TCachedPicture {
  std::string Path;
  timespec Time;
  off_t Size;
  std::shared_ptr<const TGPBitmap> Bitmap;
};

// A least-recently-used cache: a list holds the entries in order of use and a map finds them by
// path. Both must hold the same entries, and bytes_ must equal the sum of their image sizes.
class TPictureCache {
 public:
  std::shared_ptr<const TGPBitmap> Get(const std::string& fileName) {
    std::string path;
    struct stat status;
    if (!NativePath(fileName, path, status) || !S_ISREG(status.st_mode)) return nullptr;
    // Time and size are taken before decoding. If the file is rewritten meanwhile, the stored
    // values no longer match it and the next Get reads it again.
    const timespec time = status.st_mtim;
    const off_t size = status.st_size;

    // The lock is held through decoding: two threads asking for one new file decode it once, but a
    // slow decode also holds up requests for other files.
    std::lock_guard lock(mutex_);
    const auto found = index_.find(path);
    if (found != index_.end()) {
      if (Current(*found->second, status)) {
        // Splicing moves the node without copying it, so the iterator kept in the index stays
        // valid.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->Bitmap;
      }
      // The stale entry has to go first. If index_ were merely overwritten, the old node would
      // stay in the list, and evicting it later would remove the new entry's key.
      Erase(found->second);
    }
    QImageReader reader(QString::fromStdString(path));
    QImage image = reader.read();
    // A failed read is not remembered, so the next call tries the file again.
    if (image.isNull()) return nullptr;
    auto bitmap = std::make_shared<const TGPBitmap>(std::move(image));
    entries_.push_front({path, time, size, bitmap});
    index_[path] = entries_.begin();
    // A 4000 x 3000 picture counts as 48,000,000 bytes, just under the limit. Eviction starts from
    // the least recently used end and spares the last entry, so a picture larger than the limit is
    // still kept until another arrives.
    bytes_ += bitmap->Image().sizeInBytes();
    while (bytes_ > MaxCachedBytes && entries_.size() > 1) Erase(std::prev(entries_.end()));
    return bitmap;
  }

  // The decoded picture's size while it is current, else its header's.
  QSize Size(const std::string& fileName) {
    std::string path;
    struct stat status;
    if (!NativePath(fileName, path, status) || !S_ISREG(status.st_mode)) return {};
    {
      std::lock_guard lock(mutex_);
      const auto found = index_.find(path);
      // Asking for a size does not move the entry to the front. The lock ends with this block, so
      // reading a header does not hold up other threads.
      if (found != index_.end() && Current(*found->second, status)) return found->second->Bitmap->Image().size();
    }
    return QImageReader(QString::fromStdString(path)).size();
  }

  // Bitmaps already handed out live on through their shared pointers; the cache merely drops its
  // own share.
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    index_.clear();
    bytes_ = 0;
  }

 private:
  using TEntries = std::list<TCachedPicture>;

  // A file counts as unchanged when its modification time, to the nanosecond, and its length both
  // match.
  static bool Current(const TCachedPicture& Picture, const struct stat& Status) {
    return Picture.Time.tv_sec == Status.st_mtim.tv_sec && Picture.Time.tv_nsec == Status.st_mtim.tv_nsec &&
           Picture.Size == Status.st_size;
  }

  // Call it with the mutex held. The list node goes last, because the byte count and the index
  // removal still read from it.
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

// A text laid out in a rectangle: drawn once into a picture of its own,
// which is blended wherever it is drawn again. Laying out and shaping a
// line costs more than blending its picture, and a ticking panel draws the
// same texts again and again; one text always looks the same.
struct TTextKey {
  // Whatever changes the look of a text must be part of this key, or a picture made under other
  // settings would be drawn.
  QString Text;
  QFont Font;
  QRgb Color;
  Qt::Alignment Alignment;
  QSizeF Size;
  // A layout starting at x = 10.25 has the phase 0.25. Moving it by whole pixels keeps the phase,
  // so the same picture serves again.
  QPointF Phase;  // the layout's offset from the whole pixel it starts in
  QPainter::RenderHints Hints;
  bool operator==(const TTextKey&) const = default;
};

// The pictures of the texts drawn lately, most recent first.
class TTextPictures {
 public:
  // Key's picture, made by Make() unless it was drawn lately.
  template <typename F>
  const QImage& Picture(const TTextKey& Key, F Make) {
    // A linear search is enough for at most 32 entries. The returned reference holds until a later
    // call evicts the entry, so use it before asking for another picture.
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&Key](const TEntry& e) { return e.Key == Key; });
    if (it != entries_.end()) {
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().Picture;
    }
    entries_.push_front({Key, Make()});
    bytes_ += entries_.front().Picture.sizeInBytes();
    // Old pictures go until both limits hold, but the newest always stays, since the reference to
    // it is about to be returned.
    while (entries_.size() > 1 && (entries_.size() > kCount || bytes_ > kBytes)) {
      bytes_ -= entries_.back().Picture.sizeInBytes();
      entries_.pop_back();
    }
    return entries_.front().Picture;
  }

 private:
  struct TEntry {
    TTextKey Key;
    QImage Picture;
  };
  static constexpr size_t kCount = 32;
  // The largest text picture, 256 * 256 pixels of 4 bytes, takes 262144 bytes, so four of that
  // size fill this limit exactly.
  static constexpr qsizetype kBytes = 1 << 20;
  std::list<TEntry> entries_;
  qsizetype bytes_ = 0;
};

TTextPictures& TextPictures() {
  // One cache for each thread: no lock is needed, and no other thread can evict a picture while it
  // is being drawn.
  thread_local TTextPictures pictures;
  return pictures;
}

}  // namespace

bool FontFamilyInstalled(const std::string& Face) {
  const QString face = ToQ(Face).trimmed();
  if (face.isEmpty()) return false;
  // The same choice as in DrawnFamily: a mapped face counts as installed when its look-alike is,
  // even if the face itself is present or absent.
  const QString substitute = SubstituteFamily(face.toLower());
  return FamilyInstalled(substitute.isEmpty() ? face : substitute);
}

TGPFont::TGPFont(const std::string& Face, float Size, int Style) {
  font_.setFamily(DrawnFamily(Face));
  // QFont needs a pixel size above zero. Sizes below 1, and NaN, which fails the comparison,
  // become 1; 12.5 rounds to 13 and 5000 is cut to 1000.
  font_.setPixelSize(qRound(Size >= 1 ? std::min(Size, MaxFontSize) : 1.0f));
  font_.setBold(Style & FontStyleBold);
  font_.setItalic(Style & FontStyleItalic);
  font_.setUnderline(Style & FontStyleUnderline);
  font_.setStrikeOut(Style & FontStyleStrikeout);
}

// --- Image attributes ---

void TGPImageAttributes::SetColorMatrix(const TColorMatrix& Matrix) {
  matrix_ = Matrix;
  hasMatrix_ = true;
  // The cached result is looked up by image key alone, so a new matrix must discard it or Apply
  // would return the old colours.
  cachedSourceKey_ = 0;
  cached_ = QImage();
}

QImage TGPImageAttributes::Apply(const QImage& Image) const {
  if (!hasMatrix_) return Image;
  // The cache key changes when an image is modified, so equal keys mean the same pixels. This
  // const method writes the cache without a lock, so one object must not be applied from two
  // threads at once.
  if (cachedSourceKey_ == Image.cacheKey() && !cached_.isNull()) return cached_;
  // The matrix is meant for straight colours, so premultiplied pixels are converted before it and
  // back after it.
  QImage result = Image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      const float in[5] = {qRed(line[x]) / 255.0f, qGreen(line[x]) / 255.0f, qBlue(line[x]) / 255.0f,
                           qAlpha(line[x]) / 255.0f, 1.0f};
      int out[4];
      for (int j = 0; j < 4; ++j) {
        float v = 0;
        // Column j makes output channel j, and the constant fifth input adds row 4 as an offset. A
        // red of 102 is 0.4; with m[0][0] = 1, m[4][0] = 0.2 and zeros elsewhere in the column it
        // becomes 0.6, or 153.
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
  // QImage leaves new pixels uninitialized, so they must be cleared. A zero or negative side gives
  // a null image, on which this does nothing.
  image_.fill(Qt::transparent);
}

// Converting here lets the drawing code rely on premultiplied pixels whatever format was decoded.
TGPBitmap::TGPBitmap(QImage Image) : image_(std::move(Image).convertToFormat(QImage::Format_ARGB32_Premultiplied)) {}

std::shared_ptr<const TGPBitmap> TGPBitmap::FromFile(const std::string& FileName) {
  return PictureCache().Get(FileName);
}

void TGPBitmap::ClearCache() { PictureCache().Clear(); }

std::unique_ptr<TGPBitmap> TGPBitmap::FromFileScaled(const std::string& FileName,
                                                     const std::function<void(int& Width, int& Height)>& Fit) {
  std::string path;
  struct stat status;
  if (!NativePath(FileName, path, status) || !S_ISREG(status.st_mode)) return nullptr;
  QImageReader reader(QString::fromStdString(path));
  const QSize own = reader.size();  // from the header, nothing decoded yet
  // Fit needs the size up front, so a file whose reader cannot tell it before decoding is refused.
  if (!own.isValid()) return nullptr;
  int width = own.width(), height = own.height();
  Fit(width, height);
  if (width < 1 || height < 1) return nullptr;
  // Scaling is requested just when Fit changed something. The ratio is Fit's affair: the picture
  // is stretched to exactly the size it leaves.
  if (QSize(width, height) != own) reader.setScaledSize(QSize(width, height));
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  return std::make_unique<TGPBitmap>(std::move(image));
}

bool TGPBitmap::ReadSize(const std::string& FileName, int& Width, int& Height) {
  const QSize size = PictureCache().Size(FileName);
  // On failure Width and Height keep the caller's values.
  if (!size.isValid()) return false;
  Width = size.width();
  Height = size.height();
  return true;
}

TARGB TGPBitmap::GetPixel(int X, int Y) const {
  // Outside the bitmap the result is 0, the same as for a fully transparent pixel.
  if (!image_.valid(X, Y)) return 0;
  const QRgb straight = qUnpremultiply(reinterpret_cast<const QRgb*>(image_.constScanLine(Y))[X]);
  return MakeARGB(qAlpha(straight), qRed(straight), qGreen(straight), qBlue(straight));
}

// --- Graphics ---

TGPGraphics::TGPGraphics(TGPBitmap& Target) : target_(Target) {
  painter_.begin(&target_.Image());
  // Smooth picture drawing is on from here; the rectangle DrawImage turns it off for one path and
  // must turn it back on.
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

// Replaces any earlier clip and stays in force, even after ResetTransform, until the next SetClip.
void TGPGraphics::SetClip(const TGPRectF& Rect) { painter_.setClipRect(ToQRect(Rect)); }

bool TGPGraphics::IsVisible(const TGPRectF& Rect) const {
  const QTransform& world = painter_.transform();
  // The comparison is made in target pixels, so the painter's clip, reported in world coordinates,
  // is mapped first. Under a rotation bounding boxes are compared, so the answer can be true when
  // just the box meets the visible area.
  QRectF visible = QRectF(target_.Image().rect());
  if (painter_.hasClipping()) visible &= world.mapRect(painter_.clipBoundingRect());
  return world.mapRect(ToQRect(Rect)).intersects(visible);
}

QRect TGPGraphics::Reach() const {
  if (reach_.isEmpty()) return {};
  // Smoothed edges reach into the pixel beyond.
  return reach_.toAlignedRect().adjusted(-1, -1, 1, 1) & target_.Image().rect();
}

// Stored in target pixels, so later changes of the transform do not disturb it. It must run while
// the world still has the transform used for the drawing.
void TGPGraphics::Touch(const QRectF& Rect) { reach_ |= painter_.transform().mapRect(Rect); }

void TGPGraphics::Clear(TARGB Color) {
  reach_ = QRectF(target_.Image().rect());
  painter_.save();
  painter_.resetTransform();
  // Source mode replaces pixels instead of blending, so a transparent colour really erases. A clip
  // that is set still limits the fill.
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.fillRect(target_.Image().rect(), ToQColor(Color));
  painter_.restore();
}

void TGPGraphics::DrawImage(const TGPBitmap& Image, const TGPRectF& Dest, const TGPRectF& Src,
                            const TGPImageAttributes* Attributes) {
  const QImage source = Attributes ? Attributes->Apply(Image.Image()) : Image.Image();
  const QRectF dest = ToQRect(Dest), src = ToQRect(Src);
  Touch(dest);
  const bool scaled = dest.size() != src.size();
  // High quality: the piece is resampled with filtering over the whole source
  // area first, then placed without further scaling.
  if (interpolation_ == TInterpolationMode::HighQualityBilinear && scaled && painter_.transform().type() <= QTransform::TxTranslate &&
      dest.width() >= 1 && dest.height() >= 1) {
    // The piece is cut out before scaling, so pixels well outside Src are not averaged into its
    // edges. Both sides are at least 1 here, so rounding cannot give an empty size.
    const QImage piece = source.copy(src.toAlignedRect())
                             .scaled(qRound(dest.width()), qRound(dest.height()), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
    painter_.drawImage(dest.topLeft(), piece);
    return;
  }
  // Where the corner lands on the target decides the path below: a fractional world offset needs
  // filtering even when the sizes match.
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

void TGPGraphics::DrawImage(const TGPBitmap& Image, const TGPPointF Dest[3]) {
  const int w = Image.GetWidth(), h = Image.GetHeight();
  // Both sides are divisors in the matrix below, so an empty picture must leave first.
  if (w == 0 || h == 0 || !Placeable(Dest, 3)) return;
  // The picture's unit square axes mapped onto the parallelogram's sides.
  const QTransform toDest((Dest[1].X - Dest[0].X) / w, (Dest[1].Y - Dest[0].Y) / w, (Dest[2].X - Dest[0].X) / h,
                          (Dest[2].Y - Dest[0].Y) / h, Dest[0].X, Dest[0].Y);
  if (!toDest.isInvertible()) return;
  Touch(toDest.mapRect(QRectF(0, 0, w, h)));
  QImage& target = target_.Image();
  // This path writes to the target's memory past the painter, so it is taken just when no
  // transform, opacity or other blend mode would have to be honoured. The target must also be
  // unshared, or scanLine would copy it and the painter would lose its image.
  if (painter_.testRenderHint(QPainter::Antialiasing) && painter_.transform().isIdentity() &&
      painter_.opacity() == 1 && painter_.compositionMode() == QPainter::CompositionMode_SourceOver &&
      target.format() == QImage::Format_ARGB32_Premultiplied && target.isDetached() &&
      Image.Image().format() == QImage::Format_ARGB32_Premultiplied) {
    // The clip is always a rectangle: SetClip sets no other.
    const QRect clip = painter_.hasClipping() ? painter_.clipBoundingRect().toAlignedRect() : target.rect();
    BlendParallelogram(target, clip, Image.Image(), Dest);
    return;
  }
  painter_.save();
  // Combining applies the parallelogram mapping first and the world's rotation after it.
  painter_.setTransform(toDest, true);
  painter_.drawImage(QPointF(0, 0), Image.Image());
  painter_.restore();
}

void TGPGraphics::DrawLine(const TGPPen& Pen, float X1, float Y1, float X2, float Y2) {
  const TGPPointF ends[2] = {{X1, Y1}, {X2, Y2}};
  if (!Placeable(ends, 2) || !Placeable(Pen.Width)) return;
  // A negative width counts as 0, for which Qt draws a line one pixel wide whatever the transform.
  const float half = std::max(0.0f, Pen.Width) / 2;
  // The ends may come in any order, hence normalized. A line from (0,0) to (10,0) of width 4
  // touches -2..12 by -2..2.
  Touch(QRectF(QPointF(X1, Y1), QPointF(X2, Y2)).normalized().adjusted(-half, -half, half, half));
  painter_.save();
  painter_.setPen(QPen(ToQColor(Pen.Color), std::max(0.0f, Pen.Width), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter_.drawLine(QPointF(X1, Y1), QPointF(X2, Y2));
  painter_.restore();
}

void TGPGraphics::FillPolygon(TARGB Color, const TGPPointF* Points, int Count) {
  if (Count < 3 || !Placeable(Points, Count)) return;
  QPolygonF polygon;
  polygon.reserve(Count);
  for (int i = 0; i < Count; ++i) polygon << QPointF(Points[i].X, Points[i].Y);
  Touch(polygon.boundingRect());
  painter_.save();
  // Without this the painter's current pen would outline the polygon and widen it.
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQColor(Color));
  painter_.drawPolygon(polygon, Qt::OddEvenFill);
  painter_.restore();
}

void TGPGraphics::FillEllipse(TARGB Color, float X, float Y, float Width, float Height) {
  // Checking the far corner too catches a width or height that is itself unplaceable or carries
  // the sum out of range.
  const TGPPointF corners[2] = {{X, Y}, {X + Width, Y + Height}};
  if (!Placeable(corners, 2)) return;
  Touch(QRectF(X, Y, Width, Height).normalized());
  painter_.save();
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQColor(Color));
  painter_.drawEllipse(QRectF(X, Y, Width, Height));
  painter_.restore();
}

QFont TGPGraphics::HintedFont(const TGPFont& Font) const {
  // A copy, so the hint set on this graphics object leaves the caller's font as it was.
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
  // Noted before the clip test, because Reach reports the area whatever the clip.
  Touch(layout);
  // The text is clipped to its layout: none of it would show outside the clip.
  if (painter_.hasClipping() && !painter_.clipBoundingRect().intersects(layout)) return;
  const QString text = NormalizedBreaks(Text);
  const QFont font = HintedFont(Font);
  const QColor color = ToQColor(Color);
  // Lines break between words, and inside a word too long for the line.
  QTextOption option(HorizontalFlags(Format.Alignment) | VerticalFlags(Format.LineAlignment));
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Shared by both routes below, so a text looks alike from its picture and drawn directly. It
  // changes the font, pen and clip, so painter_ has to be saved around it.
  const auto draw = [&](QPainter& painter, const QRectF& rect) {
    painter.setFont(font);
    painter.setPen(color);
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, text, option);
  };
  // Where the world moves by whole pixels and the text blends as usual, it
  // comes from its picture.
  const QTransform& world = painter_.transform();
  const QRectF onTarget = world.mapRect(layout);
  const QRect box = onTarget.toAlignedRect();
  if (world.type() <= QTransform::TxTranslate && painter_.opacity() == 1 &&
      painter_.compositionMode() == QPainter::CompositionMode_SourceOver &&
      qint64(box.width()) * box.height() <= kMaxTextPicturePixels) {
    // A layout at (10.25, 5) of 100 x 20 has a box at (10, 5), 101 pixels wide, and the phase
    // (0.25, 0). The position itself stays out of the key, so the picture can be reused elsewhere.
    const TTextKey key{text, font, color.rgba(), option.alignment(), layout.size(), onTarget.topLeft() - box.topLeft(),
                       painter_.renderHints()};
    const QImage& picture = TextPictures().Picture(key, [&] {
      QImage made(box.size(), QImage::Format_ARGB32_Premultiplied);
      // The picture takes the target's resolution, so text is laid out on it as it would be on the
      // target.
      made.setDotsPerMeterX(target_.Image().dotsPerMeterX());
      made.setDotsPerMeterY(target_.Image().dotsPerMeterY());
      made.fill(Qt::transparent);
      QPainter painter(&made);
      painter.setRenderHints(painter_.renderHints());
      draw(painter, onTarget.translated(-box.topLeft()));
      return made;
    });
    painter_.save();
    // The box is already in target pixels, so the world transform must not be applied again; the
    // clip stays in force.
    painter_.resetTransform();
    painter_.drawImage(box.topLeft(), picture);
    painter_.restore();
    return;
  }
  painter_.save();
  draw(painter_, layout);
  painter_.restore();
}

void TGPGraphics::DrawString(const std::string& Text, const TGPFont& Font, float X, float Y,
                             const TStringFormat& Format, TARGB Color) {
  const QString text = NormalizedBreaks(Text);
  const QFont font = HintedFont(Font);
  // The horizontal flag lines up lines of different widths within the box. Vertical alignment
  // comes from moving the whole box, so the text itself starts at its top.
  const Qt::Alignment flags = HorizontalFlags(Format.Alignment) | Qt::AlignTop;
  const QSizeF size = QFontMetricsF(font, &target_.Image()).boundingRect(QRectF(), flags, text).size();
  // A text 100 wide and 20 high, centred at X = 50 with a far line alignment at Y = 30, gets its
  // box at (0, 10).
  const QRectF box(X + AlignedOffset(Format.Alignment, size.width()),
                   Y + AlignedOffset(Format.LineAlignment, size.height()), size.width(), size.height());
  // Nothing of it would show outside the clip: no glyph reaches an em
  // beyond the text's box.
  const qreal em = font.pixelSize();
  Touch(box.adjusted(-em, -em, em, em));
  if (painter_.hasClipping() && !painter_.clipBoundingRect().intersects(box.adjusted(-em, -em, em, em))) return;
  painter_.save();
  painter_.setFont(font);
  painter_.setPen(ToQColor(Color));
  // Glyphs may overhang the measured box, for example in italics, so clipping to it is turned off;
  // a clip from SetClip still applies.
  painter_.drawText(box, flags | Qt::TextDontClip, text);
  painter_.restore();
}

}  // namespace gdiplus
