// makepanelskins RESFOLDER: writes the default desktop-panel skins (their
// pictures and INI files) into RESFOLDER/skins/ and the closing animation's
// picture into RESFOLDER/Res/poofs.png. The output is committed in res/; run
// this again after changing a skin here.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Text.h"

namespace {

// ---------------------------------------------------------------- pictures

QImage Blank(int width, int height) {
  // A new QImage holds uninitialised memory, so the fill is what makes the canvas clear; without
  // it the translucent, anti-aliased strokes drawn later would blend with whatever was there.
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The styles are brace-initialised by position, so the order top, bottom, edge, glow is part of
// every card definition below. The colours carry their own alpha, which is what makes a card
// translucent.
struct TCardStyle {
  QColor top, bottom;  // the card's gradient
  QColor edge;         // its outline
  QColor glow;         // a light sheen at its top left
};

// The light card of the calendar and the search line.
const TCardStyle kPaperCard = {QColor(255, 255, 255, 236), QColor(238, 242, 248, 240), QColor(90, 104, 130, 90),
                               QColor(255, 255, 255, 80)};

// Other layouts count on this margin too: the digital clock and the lantern panel inset their text
// by it, and the reminder and feed panels add it twice to their height. Changing it moves more
// than the shadow.
constexpr int kShadow = 8;  // room for the soft shadow around a card
constexpr qreal kRadius = 14;

// The card of a panel of width × height: a translucent rounded rectangle
// with a soft shadow below it.
QRectF CardRect(int width, int height) {
  // The card sits 3 pixels above the middle to leave room for a shadow that falls downwards. A 260
  // × 150 panel gives x 8..252 and y 5..139, so 5 pixels stay free above and 11 below.
  return QRectF(kShadow, kShadow - 3, width - 2 * kShadow, height - 2 * kShadow);
}

// Paints from the back to the front: shadow, gradient body, sheen, outline. The painter ends with
// the function, so a caller may open its own painter on the returned image, as Divider and Pill
// do.
QImage Card(int width, int height, const TCardStyle& style) {
  QImage image = Blank(width, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = CardRect(width, height);
  // The shadow: the card's shape, blurred by stacking fading outlines.
  for (int i = kShadow; i > 0; --i) {
    // Each layer is a whole filled shape of alpha 6, so eight of them add up to about 17% black at
    // the card and thin out towards the margin. The widest, i = 8, ends exactly at the edges of
    // the image: on a 150-pixel panel it runs from y 0 to 150.
    QPainterPath path;
    path.addRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), kRadius + i, kRadius + i);
    p.fillPath(path, QColor(0, 0, 0, 6));
  }
  QPainterPath shape;
  shape.addRoundedRect(card, kRadius, kRadius);
  QLinearGradient fill(card.topLeft(), card.bottomLeft());
  fill.setColorAt(0, style.top);
  fill.setColorAt(1, style.bottom);
  p.fillPath(shape, fill);
  p.save();
  // The sheen below is painted as a plain rectangle; the clip keeps it out of the rounded corners,
  // where it would show as light triangles outside the card.
  p.setClipPath(shape);
  // The light is centred on the top edge, a fifth of the way in from the left, and fades out over
  // 60% of the width. On a card 244 wide that is a centre 48.8 pixels in and a radius of 146.4.
  QRadialGradient sheen(card.topLeft() + QPointF(card.width() * 0.2, 0), card.width() * 0.6);
  sheen.setColorAt(0, style.glow);
  sheen.setColorAt(1, Qt::transparent);
  p.fillRect(card, sheen);
  // Drops the clip before the outline is drawn, because the clip would cut off the half of the
  // stroke that lies outside the shape.
  p.restore();
  p.setPen(QPen(style.edge, 1.2));
  p.drawPath(shape);
  return image;
}

// Draws a line one pixel high that fades out over the outer 15% at each end. It opens its own
// painter, and an image takes one active painter at a time, so the caller must have ended its own
// first. A fractional y spreads the line over two pixel rows.
void Divider(QImage& image, qreal y, qreal left, qreal right, const QColor& color) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient line(left, y, right, y);
  line.setColorAt(0, Qt::transparent);
  line.setColorAt(0.15, color);
  line.setColorAt(0.85, color);
  line.setColorAt(1, Qt::transparent);
  p.fillRect(QRectF(left, y, right - left, 1), line);
}

// Fills a rectangle whose corner radius is half its height, so the ends are half circles when it
// is wider than high. Like Divider it needs an image that no other painter is active on.
void Pill(QImage& image, const QRectF& rect, const QColor& color) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

// The size is given in pixels rather than points, so the digits fill their cells alike whatever
// resolution the platform reports. ClockFace takes this font too and turns the bold off.
QFont DigitFont(int pixels) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

// A strip of the ten digits 0..9 side by side, each on a dark tile with a
// fold across its middle.
QImage DigitStrip(int cellWidth, int cellHeight) {
  // A digit's cell starts at digit × cellWidth, so the digit itself is the index of its cell. With
  // cells of 28 × 44 the strip is 280 × 44 and the 7 starts at x 196. The items that use it must
  // name ten components.
  QImage image = Blank(cellWidth * 10, cellHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const qreal radius = cellWidth * 0.18;
  for (int digit = 0; digit < 10; ++digit) {
    // The tile stays one pixel inside its cell so that its outline cannot bleed into the neighbour
    // when a single cell is cut out. Digit 3 in 28-pixel cells has the cell 84..112 and the tile
    // 85..111.
    const QRectF tile(digit * cellWidth + 1, 1, cellWidth - 2, cellHeight - 2);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, QColor(70, 76, 88, 235));
    fill.setColorAt(0.5, QColor(44, 48, 58, 235));
    // The stops at 0.5 and 0.51 almost coincide, which turns the smooth gradient into a hard step:
    // the upper half ends lighter than the lower half begins, and the tile looks folded.
    fill.setColorAt(0.51, QColor(34, 37, 45, 240));
    fill.setColorAt(1, QColor(24, 26, 32, 240));
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(fill);
    p.drawRoundedRect(tile, radius, radius);
    // The type takes 78% of the cell's height, rounded down: 34 pixels in a cell 44 high and 18 in
    // one 24 high. The dark copy below goes first, 1.5 pixels lower, so that the light digit lies
    // on its own shadow.
    p.setFont(DigitFont(int(cellHeight * 0.78)));
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(tile.translated(0, 1.5), Qt::AlignCenter, QString::number(digit));
    p.setPen(QColor(245, 247, 250));
    p.drawText(tile, Qt::AlignCenter, QString::number(digit));
    // The fold line comes after the digit because it has to cross the figure as well as the tile.
    p.setPen(QPen(QColor(0, 0, 0, 150), 1));
    p.drawLine(QPointF(tile.left(), tile.center().y()), QPointF(tile.right(), tile.center().y()));
  }
  return image;
}

// Two dots at about a third and two thirds of the height. At 12 × 44 their radius is 2.64 and
// their centres lie near y 14.5 and 29.5; giving it the height of the digit cells keeps the dots
// level with the digits.
QImage Colon(int width, int height) {
  QImage image = Blank(width, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(235, 240, 248, 230));
  const qreal r = width * 0.22;
  p.drawEllipse(QPointF(width / 2.0, height * 0.33), r, r);
  p.drawEllipse(QPointF(width / 2.0, height * 0.67), r, r);
  return image;
}

// The closing animation: five frames of 128 × 128 side by side, a puff of
// smoke that swells and fades.
QImage Poofs() {
  // The strip is 640 × 128. Each frame is drawn round the middle of its own square, and neither
  // the frame size nor the number of frames is written anywhere beside the picture, so whoever
  // plays it has to know both.
  constexpr int kFrame = 128, kFrames = 5;
  QImage image = Blank(kFrame * kFrames, kFrame);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Puffs around the centre: direction (degrees), distance and size factors.
  const struct {
    double angle, distance, size;
  } puffs[] = {{0, 0, 1.15},      {20, 1, 0.8},  {85, 0.9, 0.9}, {150, 1.05, 0.75},
               {215, 0.95, 0.85}, {290, 1, 0.8}, {340, 0.7, 0.6}};
  for (int frame = 0; frame < kFrames; ++frame) {
    // t drives both the growth and the fading. The first frame has t 0.2: spread 16, radius 18.4,
    // alpha 223. The last has t 1: spread 40, radius 36, alpha 35, so the puff is still faintly
    // visible when the strip ends.
    const double t = (frame + 1.0) / kFrames;  // 0.2 .. 1
    const QPointF centre(frame * kFrame + kFrame / 2.0, kFrame / 2.0);
    const double spread = 10 + 30 * t, radius = 14 + 22 * t;
    const int alpha = int(235 * (1.15 - t));
    for (const auto& puff : puffs) {
      const double a = puff.angle * M_PI / 180;
      const QPointF at = centre + QPointF(std::cos(a), std::sin(a)) * spread * puff.distance;
      const double r = radius * puff.size;
      // The gradient's centre is moved up and left by 0.3 r each way, so the light seems to come
      // from there. The lower right rim is 1.42 r away from it, beyond the 1.3 r where the cloud
      // is fully clear, while the upper left rim stays dense.
      QRadialGradient cloud(at - QPointF(r * 0.3, r * 0.3), r * 1.3);
      cloud.setColorAt(0, QColor(255, 255, 255, alpha));
      cloud.setColorAt(0.6, QColor(226, 230, 236, alpha * 3 / 4));
      cloud.setColorAt(1, QColor(200, 205, 214, 0));
      p.setBrush(cloud);
      p.drawEllipse(at, r, r);
    }
  }
  return image;
}

// This font is used for words painted into pictures, so it has to be installed where the tool
// runs, or Qt substitutes another face. The font specs written into the INI files name their faces
// separately.
QFont HanFont(int pixels, bool bold = false) {
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The narrow literals of this source are GBK bytes, while QString reads a std::string as UTF-8.
// Chinese text that is to be painted has to pass through here or it comes out garbled.
QString Q(const std::string& gbk) { return QString::fromStdString(GbkToUtf8(gbk)); }

// A button's strip: the normal, pressed and hover cells side by side, each
// a soft round-cornered plate with its glyph.
using TGlyph = void (*)(QPainter& p, const QRectF& cell, const QColor& ink);

// The glyph may be null, which leaves three plain plates for buttons that carry a Caption instead.
// The cell order normal, pressed, hover and the count of three are what Button writes into the
// INI, so the two must change together.
QImage ButtonStrip(int width, int height, TGlyph glyph, const QColor& plate, const QColor& ink) {
  QImage image = Blank(width * 3, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The states differ by the opacity of the plate alone. A plate of alpha 40 gives 40, 110 and 80;
  // one of alpha 200 gives 200, 255 and 240, where the pressed value of 430 is cut to the maximum
  // that QColor accepts.
  const int plateAlpha[3] = {plate.alpha(), std::min(255, plate.alpha() * 2 + 30), std::min(255, plate.alpha() + 40)};
  for (int state = 0; state < 3; ++state) {
    const QRectF cell(state * width + 0.5, 0.5, width - 1, height - 1);
    QColor fill = plate;
    fill.setAlpha(plateAlpha[state]);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(cell, height / 2.0, height / 2.0);
    // The pressed cell's glyph moves down by 0.8 pixel, so that it seems to sink with the button.
    // Pen and brush are set again at the start of each cell, so a glyph may leave them changed.
    if (glyph) glyph(p, cell.translated(0, state == 1 ? 0.8 : 0), ink);
  }
  return image;
}

// The direction is a sign that mirrors the figure: with 1 the tip lies left of the centre and the
// arms right of it, with -1 the reverse. In a 24-pixel strip s is 3.91, so the tip is 3.5 pixels
// out and the arms reach 6.3 up and down.
void Chevron(QPainter& p, const QRectF& cell, const QColor& ink, qreal direction) {
  const QPointF c = cell.center();
  const qreal s = cell.height() * 0.17;
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({c + QPointF(s * direction * 0.6, -s * 1.6), c + QPointF(-s * direction * 0.9, 0),
                            c + QPointF(s * direction * 0.6, s * 1.6)}));
}

// TGlyph is a plain function pointer and cannot carry the direction, so each direction needs a
// function of its own with the common signature.
void LeftChevron(QPainter& p, const QRectF& cell, const QColor& ink) { Chevron(p, cell, ink, 1); }
void RightChevron(QPainter& p, const QRectF& cell, const QColor& ink) { Chevron(p, cell, ink, -1); }

// The lens is shifted up and left so that lens and handle together look centred. The handle starts
// 0.75 r right of and below the lens's centre, which is 1.06 r away along the diagonal, so it
// begins just at the rim.
void Magnifier(QPainter& p, const QRectF& cell, const QColor& ink) {
  const QPointF c = cell.center();
  const qreal r = cell.height() * 0.2;
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c + QPointF(-r * 0.35, -r * 0.35), r, r);
  p.drawLine(c + QPointF(r * 0.4, r * 0.4), c + QPointF(r * 1.35, r * 1.35));
}

// Today's mark on the calendar: a tinted rounded square round the day.
QImage TodayMarker(int width, int height, const QColor& color) {
  // The rectangle is inset by 0.7, half the width of the pen, which keeps the whole outline inside
  // the picture. The fill has alpha 46, a light tint of the same colour as the outline.
  QImage image = Blank(width, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = color;
  fill.setAlpha(46);
  p.setPen(QPen(color, 1.4));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(0.7, 0.7, width - 1.4, height - 1.4), 7, 7);
  return image;
}

// ---------------------------------------------------------------- clocks

struct TFaceStyle {
  // The dial runs from the first colour near its middle to the second at its rim; both may be dark
  // or light, as the clock skins use one style of each kind.
  QColor centre, rim;   // the dial's gradient
  QColor ring;          // its outer ring
  QColor minor, major;  // minute and hour marks
  // When set, the numerals take the colour of the hour marks. The small world clocks leave them
  // out.
  bool numerals;        // 1 .. 12 round the dial
};

// Paints the dial alone, from its shadow up to the numerals. The hands and the cap are separate
// pictures made by HandSkin, and the clock's INI section names both, so a face must be left free
// of hands.
QImage ClockFace(int size, const TFaceStyle& style) {
  QImage image = Blank(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QPointF c(size / 2.0, size / 2.0);
  // The margin of 1.5 pixels leaves room for the ring and for the shadow, which is moved down by
  // 1.2. A face of 180 has r 88.5, and the marks and numerals below are placed as fractions of it.
  const qreal r = size / 2.0 - 1.5;
  for (int i = 4; i > 0; --i) {  // a soft shadow under the dial
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 10));
    p.drawEllipse(c + QPointF(0, 1.2), r - 2 + i * 0.6, r - 2 + i * 0.6);
  }
  QRadialGradient dial(c - QPointF(r * 0.25, r * 0.3), r * 1.25);
  dial.setColorAt(0, style.centre);
  dial.setColorAt(1, style.rim);
  p.setBrush(dial);
  // The ring grows with the dial but keeps a least width: a face of 180 gets 3 pixels, while one
  // of 84 would get 1.4 and is raised to 1.5.
  p.setPen(QPen(style.ring, std::max(1.5, size / 60.0)));
  p.drawEllipse(c, r - 1, r - 1);
  for (int mark = 0; mark < 60; ++mark) {
    const bool hour = mark % 5 == 0;
    // Sixty marks would run together on a small dial, so below 120 pixels the twelve hour marks
    // stand alone. The 84-pixel world clocks fall under this; the 120-pixel small analogue face
    // just keeps its minute marks.
    if (!hour && size < 120) continue;
    const qreal a = mark * M_PI / 30;
    // The angle runs clockwise from the top. The y axis points down, hence the minus before the
    // cosine: mark 0 gives (0, -1), straight up, and mark 15 gives (1, 0), the place of three
    // o'clock.
    const QPointF dir(std::sin(a), -std::cos(a));
    const qreal outer = r * 0.9, inner = r * (hour ? 0.79 : 0.85);
    p.setPen(QPen(hour ? style.major : style.minor, hour ? std::max(1.6, size / 70.0) : 1, Qt::SolidLine,
                  Qt::RoundCap));
    p.drawLine(c + dir * inner, c + dir * outer);
  }
  if (style.numerals) {
    // The numerals scale with the dial: 15 pixels on a face of 180, 10 on a face of 120.
    QFont font = DigitFont(int(size * 0.085));
    font.setBold(false);
    p.setFont(font);
    p.setPen(style.major);
    for (int n = 1; n <= 12; ++n) {
      const qreal a = n * M_PI / 6;
      // The numerals stand at 0.64 r, inside the hour marks, which begin at 0.79 r. Each is
      // centred in a box of 28 × 20 round its point, so one-digit and two-digit numbers sit evenly
      // on the circle.
      const QPointF at = c + QPointF(std::sin(a), -std::cos(a)) * r * 0.64;
      p.drawText(QRectF(at.x() - 14, at.y() - 10, 28, 20), Qt::AlignCenter, QString::number(n));
    }
  }
  return image;
}

// A hand pointing right: a tapered blade from its tail (behind the pivot)
// to its tip; the pivot stands at (tail, height / 2).
struct THand {
  // Both lengths are measured from the pivot, the tail backwards and the length forwards, so the
  // picture is tail + length wide. The tail is also written into the hand set's INI as the x of
  // the pivot.
  int tail, length;
  qreal width;  // at the pivot
  QColor color;
  bool counterweight;  // a round weight on the tail (second hands)
};

QImage HandPicture(const THand& hand) {
  // The height must hold the blade or the round weight, whichever is larger, plus a pixel on each
  // side for smooth edges. The red hand with tail 20 and width 2 gets max(2, 9) + 2 = 11, which
  // holds its weight of 8.8 across.
  const int height = int(std::ceil(hand.counterweight ? std::max(hand.width, hand.tail * 0.45) : hand.width)) + 2;
  QImage image = Blank(hand.tail + hand.length, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(hand.color);
  const qreal cy = height / 2.0, w = hand.width / 2;
  QPainterPath blade;
  blade.moveTo(0.5, cy - w * 0.7);
  blade.lineTo(hand.tail, cy - w);
  // The tip is 1.2 pixels wide; the min keeps it from becoming wider than the hand itself when a
  // hand is thinner than that. The tail end has 70% of the pivot's width, so the blade tapers both
  // ways.
  blade.lineTo(hand.tail + hand.length - 0.5, cy - std::min(w, 0.6));
  blade.lineTo(hand.tail + hand.length - 0.5, cy + std::min(w, 0.6));
  blade.lineTo(hand.tail, cy + w);
  blade.lineTo(0.5, cy + w * 0.7);
  blade.closeSubpath();
  p.drawPath(blade);
  if (hand.counterweight) p.drawEllipse(QPointF(hand.tail * 0.35, cy), hand.tail * 0.22, hand.tail * 0.22);
  return image;
}

// The cap over the hands' pivot.
QImage CentreCap(int size, const QColor& outer, const QColor& inner) {
  // The size is the diameter of the outer disc in pixels, less a half pixel on each side; the
  // inner dot has a radius of a fifth of it, 2.4 for a cap of 12.
  QImage image = Blank(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(outer);
  p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
  p.setBrush(inner);
  p.drawEllipse(QPointF(size / 2.0, size / 2.0), size * 0.2, size * 0.2);
  return image;
}

// ---------------------------------------------------------------- strips

// Ten seven-segment digits 0..9 side by side, lit segments glowing, the
// others faintly visible.
QImage LedStrip(int cellWidth, int cellHeight, const QColor& lit) {
  // Segments a b c d e f g as bits 0..6.
  static const int kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  QImage image = Blank(cellWidth * 10, cellHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // t is the thickness of a segment, and l, r, top, bottom and mid are the centre lines the
  // segments run along, moved inwards by half the thickness. In a cell of 30 × 50: t 5.1, l 6.75,
  // r 23.25, top 4.55, bottom 45.45, mid 25.
  const qreal t = cellWidth * 0.17, gap = 1.2;
  const qreal l = cellWidth * 0.14 + t / 2, r = cellWidth * 0.86 - t / 2, top = t / 2 + 2,
              bottom = cellHeight - t / 2 - 2, mid = (top + bottom) / 2;
  // Builds a bar with pointed ends between two corners of the digit, drawn back by the gap at both
  // ends so that neighbours do not touch. It handles level and upright bars alone, given left to
  // right or top to bottom, because the steps along the bar are added to the start and taken from
  // the end.
  const auto segment = [&](QPointF from, QPointF to) {
    const bool across = from.y() == to.y();
    const QPointF along = across ? QPointF(1, 0) : QPointF(0, 1), side = across ? QPointF(0, 1) : QPointF(1, 0);
    from += along * gap;
    to -= along * gap;
    return QPolygonF({from, from + along * (t / 2) - side * (t / 2), to - along * (t / 2) - side * (t / 2), to,
                      to - along * (t / 2) + side * (t / 2), from + along * (t / 2) + side * (t / 2)});
  };
  // The order must be that of the bits in kDigits: top, upper right, lower right, bottom, lower
  // left, upper left, middle. Bit s of a digit's pattern switches segments[s].
  const QPolygonF segments[7] = {segment({l, top}, {r, top}),   segment({r, top}, {r, mid}),
                                 segment({r, mid}, {r, bottom}), segment({l, bottom}, {r, bottom}),
                                 segment({l, mid}, {l, bottom}), segment({l, top}, {l, mid}),
                                 segment({l, mid}, {r, mid})};
  QColor glow = lit, dim = lit;
  glow.setAlpha(70);
  dim.setAlpha(24);
  for (int digit = 0; digit < 10; ++digit) {
    // Saved and restored for each digit so that the shifts and slants do not add up along the
    // strip.
    p.save();
    // A slight forward slant, about the cell's centre.
    p.translate(digit * cellWidth + cellWidth / 2.0, cellHeight / 2.0);
    // The shear moves a point sideways by -0.07 times its height from the centre. In a cell 50
    // high the top goes 1.75 pixels to the right and the bottom as far to the left, so the digit
    // leans without leaving its cell.
    p.shear(-0.07, 0);
    p.translate(-cellWidth / 2.0, -cellHeight / 2.0);
    for (int s = 0; s < 7; ++s) {
      // The shift binds tighter than the mask, so this reads as (kDigits[digit] >> s) & 1.
      const bool on = kDigits[digit] >> s & 1;
      if (on) {
        // The glow is the outline: a translucent pen of a little over half the segment's
        // thickness, centred on its edge, so half of it spills outwards. Unlit segments get no pen
        // and stay a flat, faint shape.
        p.setPen(QPen(glow, t * 0.55, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(lit);
      } else {
        p.setPen(Qt::NoPen);
        p.setBrush(dim);
      }
      p.drawPolygon(segments[s]);
    }
    p.restore();
  }
  return image;
}

// One word a cell, side by side, centred in its cell.
QImage WordStrip(int cellWidth, int cellHeight, const std::vector<std::string>& words, const QFont& font,
                 const QColor& color) {
  // The position in the list is the index of the cell, so the order of the words matters to the
  // item that shows them. The list must not be empty: a picture of zero width is a null image that
  // cannot be painted on.
  QImage image = Blank(cellWidth * int(words.size()), cellHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font);
  p.setPen(color);
  for (size_t i = 0; i < words.size(); ++i)
    p.drawText(QRectF(double(i) * cellWidth, 0, cellWidth, cellHeight), Qt::AlignCenter, Q(words[i]));
  return image;
}

// ---------------------------------------------------------------- boards

// A list board for the event, reminder and feed lists: a title piece with
// an accent mark and an underline, a row piece with a bullet and a faint
// rule, then an empty end piece.
QImage Board(int width, int titleHeight, int rowHeight, int endHeight, const QColor& accent) {
  QImage image = Blank(width, titleHeight + rowHeight + endHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(accent);
  p.drawRoundedRect(QRectF(2, (titleHeight - 14) / 2.0, 4, 14), 2, 2);
  // Divider opens its own painter on the same image, and two painters cannot be active on one
  // image, so this one has to end first and begin again afterwards.
  p.end();
  QColor underline = accent;
  underline.setAlpha(130);
  Divider(image, titleHeight - 1.5, 0, width, underline);
  // Beginning again resets the painter to its defaults, which is why the render hint and the pen
  // are set a second time.
  p.begin(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor bullet = accent;
  bullet.setAlpha(210);
  p.setBrush(bullet);
  // The bullet at x 8 and the rule from x 16 fit the row text, which BoardKeys starts at x 16 and
  // makes width - 20 wide, just as long as the rule. Nothing is painted below the row, so the end
  // piece stays clear.
  p.drawEllipse(QPointF(8, titleHeight + rowHeight / 2.0), 2.4, 2.4);
  p.fillRect(QRectF(16, titleHeight + rowHeight - 1, width - 20, 1), QColor(255, 255, 255, 26));
  return image;
}

// ---------------------------------------------------------------- label and frame

// A pill of the given size, to be cut into the label's three pieces.
QImage LabelPill(int width, int height) {
  // The corner radius is half the height, so each rounded end takes height / 2 pixels. LabelPieces
  // cuts there: at 32 × 28 the ends are 14 wide and the 4 columns between them are alike, so that
  // piece can be stretched.
  QImage image = Blank(width, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF pill(0.5, 0.5, width - 1, height - 1);
  QLinearGradient fill(pill.topLeft(), pill.bottomLeft());
  fill.setColorAt(0, QColor(255, 253, 248, 240));
  fill.setColorAt(1, QColor(240, 236, 228, 232));
  p.setPen(QPen(QColor(0, 0, 0, 46), 1));
  p.setBrush(fill);
  p.drawRoundedRect(pill, height / 2.0, height / 2.0);
  p.setPen(QPen(QColor(255, 255, 255, 150), 1));
  // The highlight runs over the flat part of the top edge alone, x 14 to 18 on the pill of 32 ×
  // 28, since it would cross the outline where the corners curve away.
  p.drawLine(QPointF(height / 2.0, 1.5), QPointF(width - height / 2.0, 1.5));
  return image;
}

// A walnut moulding round a white mat with a shadowed inner edge, to be cut
// into the frame's eight pieces (each edge × edge). Every band is of one
// colour, so the stretched edge pieces meet the corners without a seam.
QImage FrameMat(int edge) {
  // Three by three squares of the edge's size. With an edge of 16 the picture is 48 × 48;
  // FramePieces takes the eight outer squares and leaves the middle one, where the photo goes.
  const int size = edge * 3;
  constexpr qreal kMoulding = 5;
  QImage image = Blank(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(52, 33, 20), 1));
  p.setBrush(QColor(98, 66, 44));
  p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 4, 4);
  p.setPen(QPen(QColor(255, 230, 200, 50), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 3, 3);
  p.setPen(QPen(QColor(0, 0, 0, 60), 1));
  p.setBrush(QColor(250, 248, 242));
  p.drawRect(QRectF(kMoulding - 0.5, kMoulding - 0.5, size - 2 * kMoulding + 1, size - 2 * kMoulding + 1));
  // The half-pixel offsets put the one-pixel strokes exactly on pixel rows. With an edge of 16 the
  // dark line covers pixel 15 and pixel 32, the innermost rows of the pieces, and the light line
  // lies just outside it.
  const QRectF inner(edge - 0.5, edge - 0.5, edge + 1, edge + 1);
  p.setPen(QPen(QColor(0, 0, 0, 70), 1));
  p.drawRect(inner);
  p.setPen(QPen(QColor(255, 255, 255, 220), 1));
  p.drawRect(inner.adjusted(-1, -1, 1, 1));
  return image;
}

// ---------------------------------------------------------------- sample photos

QImage Sky(int width, int height, std::initializer_list<std::pair<qreal, QColor>> stops) {
  // The photos are opaque and are saved as JPEG, which has no transparency, so the format has no
  // alpha. The image needs no clearing because the gradient covers all of it.
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient sky(0, 0, 0, height);
  // The stops need not reach 1: below the last one the gradient keeps its colour down to the
  // bottom, where the scenes paint water or hills over it.
  for (const auto& [at, color] : stops) sky.setColorAt(at, color);
  p.fillRect(image.rect(), sky);
  return image;
}

// A ridge of hills from left to right: base height and waves of it.
void Hills(QPainter& p, int width, int height, qreal base, qreal amplitude, qreal phase, const QColor& color) {
  // The outline starts at the lower left corner, follows the waves and returns along the bottom.
  // It is sampled every 4 pixels; the photos are 208 wide, a multiple of 4, so the last sample
  // falls on the right edge and the side drops straight down.
  QPainterPath hills(QPointF(0, height));
  for (int x = 0; x <= width; x += 4) {
    // Three sines of different lengths hide the repetition, and the phase shifts each by another
    // amount, so ridges of one picture look unlike. The weights add up to 1.35, so y stays within
    // 1.35 times the amplitude of the base.
    const qreal y = base + amplitude * (std::sin(x / 37.0 + phase) * 0.6 + std::sin(x / 13.0 + phase * 2) * 0.25 +
                                        std::sin(x / 71.0 + phase * 3) * 0.5);
    hills.lineTo(x, y);
  }
  hills.lineTo(width, height);
  hills.closeSubpath();
  p.fillPath(hills, color);
}

QImage SunriseOverSea(int width, int height) {
  QImage image = Sky(width, height,
                     {{0, QColor(44, 52, 110)}, {0.45, QColor(236, 120, 92)}, {0.62, QColor(255, 196, 120)}});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The same 62% as the sky's last stop, so the brightest part of the sky meets the water. In a
  // photo 156 high it is at y 96.7.
  const qreal horizon = height * 0.62;
  QRadialGradient sun(width * 0.62, horizon - 6, 40);
  sun.setColorAt(0, QColor(255, 250, 220));
  sun.setColorAt(0.45, QColor(255, 226, 150));
  sun.setColorAt(1, QColor(255, 180, 110, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(width * 0.62, horizon - 6), 40, 40);
  // The sea is painted after the sun, whose centre is just 6 pixels above the horizon, so it
  // covers the lower part of the disc and the sun seems to rise out of the water.
  QLinearGradient sea(0, horizon, 0, height);
  sea.setColorAt(0, QColor(150, 88, 110));
  sea.setColorAt(1, QColor(34, 40, 84));
  p.fillRect(QRectF(0, horizon, width, height - horizon), sea);
  for (int i = 0; i < 14; ++i) {  // the sun's glitter on the water
    // The square makes the gaps grow towards the viewer, while the streaks shrink from a half
    // width of 22 to 6.4 and fade from alpha 170 to 40. Streaks that fall below the picture are
    // clipped by the painter.
    const qreal y = horizon + 4 + i * i * 0.55, half = 22 - i * 1.2;
    p.fillRect(QRectF(width * 0.62 - half, y, half * 2, 1.6), QColor(255, 220, 160, 170 - i * 10));
  }
  return image;
}

QImage Mountains(int width, int height) {
  QImage image = Sky(width, height, {{0, QColor(118, 170, 220)}, {0.7, QColor(220, 234, 244)}});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The ridges go from far to near, each lower on the picture and darker than the one before. The
  // order matters because each is filled down to the bottom edge and covers what lies behind it.
  Hills(p, width, height, height * 0.42, 40, 0.3, QColor(150, 172, 196));
  Hills(p, width, height, height * 0.56, 30, 1.7, QColor(96, 124, 150));
  Hills(p, width, height, height * 0.7, 22, 2.9, QColor(54, 84, 96));
  QLinearGradient lake(0, height * 0.82, 0, height);
  lake.setColorAt(0, QColor(120, 166, 196));
  lake.setColorAt(1, QColor(70, 110, 140));
  p.fillRect(QRectF(0, height * 0.82, width, height * 0.18), lake);
  return image;
}

QImage StarryNight(int width, int height) {
  QImage image = Sky(width, height, {{0, QColor(8, 12, 36)}, {1, QColor(38, 52, 100)}});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The generator's sequence is fixed by the standard, but the mapping to a real number below is
  // left to the library, so a tool built with another standard library may place the stars
  // differently and change the committed picture.
  std::mt19937 random(2026);  // the same stars at every run
  std::uniform_real_distribution<qreal> unit(0, 1);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 140; ++i) {
    // The three values are drawn in the order x, y, r, because each initialiser of a declaration
    // is finished before the next. Reordering them would rearrange the sky. The stars keep to the
    // upper three quarters.
    const qreal x = unit(random) * width, y = unit(random) * height * 0.75, r = 0.4 + unit(random) * 0.9;
    p.setBrush(QColor(255, 255, 240, 120 + int(unit(random) * 135)));
    p.drawEllipse(QPointF(x, y), r, r);
  }
  // A crescent: a disc with a sky-coloured disc over one side.
  const QPointF moon(width * 0.74, height * 0.24);
  QPainterPath crescent;
  crescent.addEllipse(moon, 20, 20);
  QPainterPath bite;
  bite.addEllipse(moon + QPointF(9, -5), 18, 18);
  // The second disc is cut out of the path instead of being painted over, so the sky and its stars
  // show through unchanged. It is shifted right and up, which leaves the crescent thickest at the
  // lower left.
  p.fillPath(crescent.subtracted(bite), QColor(255, 240, 196));
  Hills(p, width, height, height * 0.8, 14, 0.9, QColor(10, 14, 26));
  return image;
}

QImage FlowerField(int width, int height) {
  QImage image = Sky(width, height, {{0, QColor(96, 168, 232)}, {0.55, QColor(196, 226, 248)}});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (const QPointF& cloud : {QPointF(width * 0.25, height * 0.2), QPointF(width * 0.7, height * 0.14)}) {
    p.setBrush(QColor(255, 255, 255, 220));
    for (const QPointF& puff : {QPointF(-22, 4), QPointF(0, -6), QPointF(20, 2), QPointF(6, 8)})
      p.drawEllipse(cloud + puff, 18, 12);
  }
  Hills(p, width, height, height * 0.55, 16, 2.1, QColor(120, 180, 96));
  Hills(p, width, height, height * 0.68, 12, 0.4, QColor(84, 150, 70));
  std::mt19937 random(17);
  std::uniform_real_distribution<qreal> unit(0, 1);
  // The colours are taken in turn by i % 4, so the 260 flowers come out as 65 of each; chance
  // decides the place alone.
  const QColor petals[] = {QColor(250, 220, 70), QColor(255, 140, 170), QColor(255, 255, 255), QColor(236, 96, 80)};
  for (int i = 0; i < 260; ++i) {
    const qreal y = height * 0.7 + unit(random) * height * 0.3, x = unit(random) * width;
    // The radius grows with the distance below the field's upper limit: 1 pixel at 70% of the
    // height, 1 + 0.3 × 9 = 3.7 at the bottom edge.
    const qreal r = 1 + (y - height * 0.7) / height * 9;  // nearer flowers are bigger
    p.setBrush(petals[i % 4]);
    p.drawEllipse(QPointF(x, y), r, r * 0.8);
  }
  return image;
}

// A bar for the progress items: a rounded gradient of the given colours.
QImage Bar(int width, int height, const QColor& from, const QColor& to) {
  // The gradient spans the whole width, so the colour at a point depends on how far along the full
  // bar it lies. SystemMonitorSkin makes these pictures as large as the bar items' Rects.
  QImage image = Blank(width, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, width, 0);
  fill.setColorAt(0, from);
  fill.setColorAt(1, to);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(0, 0, width, height), height / 2.0, height / 2.0);
  p.setBrush(QColor(255, 255, 255, 60));
  // A light streak along the upper part for a rounded look, drawn between the two round ends. On a
  // bar 8 high it starts at x 4 and is 2.8 pixels thick.
  p.drawRoundedRect(QRectF(height / 2.0, 1, width - height, height * 0.35), 1, 1);
  return image;
}

// A red lantern swinging from the top of each cell: frames side by side, the
// lantern turned by angle(frame) degrees about the point it hangs from.
QImage LanternStrip(int cellWidth, int cellHeight, const std::vector<qreal>& angles) {
  // One cell for each angle, in the given order, so the number of angles has to equal the
  // NumOfComponents of the item that plays the strip. The list must not be empty.
  QImage image = Blank(cellWidth * int(angles.size()), cellHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QColor gold(232, 178, 54), deep(150, 18, 24);
  for (size_t frame = 0; frame < angles.size(); ++frame) {
    p.save();
    // Moves the origin to the middle of the cell's top edge. The coordinates below are relative to
    // that point, so the rotation after it swings cord, lantern and tassel together as if hung
    // there.
    p.translate(double(frame) * cellWidth + cellWidth / 2.0, 0);
    p.rotate(angles[frame]);
    p.setPen(QPen(QColor(120, 80, 40), 1.4));
    p.drawLine(QPointF(0, 0), QPointF(0, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawRoundedRect(QRectF(-11, 19, 22, 7), 2, 2);
    p.drawRoundedRect(QRectF(-11, 78, 22, 7), 2, 2);
    QRadialGradient body(QPointF(-6, 46), 36);
    body.setColorAt(0, QColor(255, 110, 70));
    body.setColorAt(0.7, QColor(214, 30, 34));
    body.setColorAt(1, deep);
    p.setBrush(body);
    // The body reaches 30 pixels to each side of its middle at y 52. At the 7 degrees LanternSkin
    // uses, the middle moves 6.3 sideways, so the lantern reaches about 36 of the 40 pixels to the
    // side of a cell 80 wide.
    p.drawEllipse(QPointF(0, 52), 30, 27);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 10, 16, 110), 1.1));
    for (const qreal rx : {10.0, 20.0}) p.drawEllipse(QPointF(0, 52), rx, 26.5);
    p.setFont(HanFont(20, true));
    p.setPen(gold);
    p.drawText(QRectF(-15, 38, 30, 28), Qt::AlignCenter, Q("福"));
    p.setPen(QPen(QColor(200, 30, 36), 1.2));
    for (int strand = -3; strand <= 3; ++strand)
      p.drawLine(QPointF(strand * 1.4, 88), QPointF(strand * 2.2, 112));
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawEllipse(QPointF(0, 88), 3.2, 3.2);
    p.restore();
  }
  return image;
}

// ---------------------------------------------------------------- skin files

// One section of a skin file: its name and its Key=Value lines, GBK like
// every skin text (the narrow literals here are compiled as GB18030).
struct TSection {
  std::string name;
  // A list rather than a map, so the keys are written in the order they were added and nothing
  // removes duplicates. Some skins reach a key or a section by its index, so the order is relied
  // on in code as well.
  std::vector<std::pair<std::string, std::string>> keys;
};

// Writes each section as its bracketed name, its keys and an empty line, with Windows line ends.
// Nothing is escaped, so a name or value must not contain a line break. The bytes stay GBK.
std::string IniText(const std::vector<TSection>& sections) {
  std::string text;
  for (const TSection& section : sections) {
    text += "[" + section.name + "]\r\n";
    for (const auto& [key, value] : section.keys) text += key + "=" + value + "\r\n";
    text += "\r\n";
  }
  return text;
}

// "Left/Top/Width/Height/Align/Horizontal".
std::string Rect(int left, int top, int width, int height, int align = 0, int horizontal = 0) {
  // For example Rect(20, 10, 164, 62, 3) gives 20/10/164/62/3/0. The last two fields are written
  // even when they are 0, so each Rect has six.
  return std::to_string(left) + "/" + std::to_string(top) + "/" + std::to_string(width) + "/" + std::to_string(height) +
         "/" + std::to_string(align) + "/" + std::to_string(horizontal);
}

// Takes width() and height() and not right() and bottom(): for a QRect of whole numbers the latter
// are one less than left + width and top + height.
std::string Rect(const QRect& r, int align = 0, int horizontal = 0) {
  return Rect(r.left(), r.top(), r.width(), r.height(), align, horizontal);
}

// A font spec: face, size, colour, bold, then no italic, underline or
// strike-out, no angle, full opacity; with a soft dark shadow when asked.
std::string Font(const std::string& face, int size, const std::string& color, bool bold, bool shadow = false) {
  // For example Font("Tahoma", 16, "#DDE6F5", true) gives Tahoma/16/#DDE6F5/1/0/0/0/0/255. The
  // slash separates the fields, so a face name must not contain one. The shadow adds five more
  // fields; without it the spec ends at the opacity.
  std::string spec = face + "/" + std::to_string(size) + "/" + color + "/" + (bold ? "1" : "0") + "/0/0/0/0/255";
  if (shadow) spec += "/1/1/1/#000000/110";
  return spec;
}

// One line of a text item: its text, where it stands on the panel, the
// Align of its Rect and its font.
struct TLine {
  std::string text;
  // In panel coordinates, like the area given to TextItem, which does the conversion. The layouts
  // can therefore be written and compared as they appear on the panel.
  QRect rect;
  int align;
  std::string font;
};

// A text item covering area, with these lines (their Rects are written
// relative to the area, as the item reads them).
TSection TextItem(const std::string& name, int interval, const QRect& area, const std::vector<TLine>& lines) {
  // Puts the common keys first and then three for each line: ItemN, ItemNRect and ItemNFont, with
  // N counted from 0 without gaps. An empty list of lines gives a section with just the common
  // keys.
  TSection section{name,
                   {{"Type", "text"},
                    {"Interval", std::to_string(interval)},
                    {"Rect", Rect(area.left(), area.top(), area.width(), area.height())}}};
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string item = "Item" + std::to_string(n);
    // Takes the area's corner off the line's place. On the date card the lower area starts at y
    // 79, so the line at (22, 86) is written as 22/7. A line at the area's own corner becomes 0/0.
    const QRect r = lines[n].rect.translated(-area.topLeft());
    section.keys.push_back({item, lines[n].text});
    section.keys.push_back({item + "Rect", Rect(r.left(), r.top(), r.width(), r.height(), lines[n].align)});
    section.keys.push_back({item + "Font", lines[n].font});
  }
  return section;
}

// An item section: its Type, Interval and Rect, then its own keys.
TSection Item(const std::string& name, const std::string& type, int interval, const std::string& rect,
              std::vector<std::pair<std::string, std::string>> keys) {
  // The common keys go to the front, so every item section starts with Type, Interval and Rect.
  // The list is taken by value: it can be changed here and then moved on without touching the
  // caller's.
  keys.insert(keys.begin(), {{"Type", type}, {"Interval", std::to_string(interval)}, {"Rect", rect}});
  return {name, std::move(keys)};
}

// A button of a three-cell strip (normal, pressed, hover).
TSection Button(const std::string& name, const QRect& rect, const std::string& picture, const std::string& command,
                const std::string& hint) {
  // The three components stand for the cells that ButtonStrip paints. A caption is not among the
  // parameters; skins that want one add Caption and Font to the returned section.
  return Item(name, "button", 0, Rect(rect),
              {{"BitmapName", picture}, {"NumOfComponents", "3"}, {"Command", command}, {"Hint", hint}});
}

// The [system] section: size and background, then any other keys.
TSection System(int width, int height, const std::string& background,
                const std::vector<std::pair<std::string, std::string>>& more = {}) {
  // The background's name has to remain the third key, because AnalogueClockSkin replaces it by
  // its index for the smaller clock. The name may be empty, as it is for the picture frame and the
  // note.
  TSection section{"system",
                   {{"Width", std::to_string(width)},
                    {"Height", std::to_string(height)},
                    {"BackgroundBitmapName", background},
                    {"BackgroundBitmapRect", "0/0/0/0/0/0"}}};
  section.keys.insert(section.keys.end(), more.begin(), more.end());
  return section;
}

// A folder being written: its pictures, INI files and other files.
class TFolderWriter {
 public:
  // Stores the path and touches nothing on disk; the folder is created by the first write. The
  // folder name is GBK like the other literals and may hold several levels, as in
  // Res/Labels/default.
  TFolderWriter(const QDir& parent, const std::string& folder) : dir_(parent.filePath(Utf8(folder))) {}
  // name may hold a subfolder ("Photos/a.jpg").
  bool Picture(const std::string& name, const QImage& image) const {
    // The name is converted from GBK as well, so Chinese file names such as those of the sample
    // photos reach the disk correctly.
    const QString path = QDir(dir_).filePath(Utf8(name));
    // The suffix decides the format, since no format is passed to save. A JPEG is written at
    // quality 90; for other formats -1 keeps Qt's default.
    const int quality = path.endsWith(QStringLiteral(".jpg")) ? 90 : -1;
    // Creates the parent of the file and not just the skin's folder, so that a name with a
    // subfolder works. mkpath also succeeds when the folder is there already, which lets the tool
    // run over earlier output.
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path, nullptr, quality);
  }
  bool Ini(const std::string& name, const std::vector<TSection>& sections) const { return File(name, IniText(sections)); }
  bool File(const std::string& name, const std::string& bytes) const {
    QFile file(QDir(dir_).filePath(Utf8(name)));
    // Writes the bytes as they are, replacing an older file; a short write counts as a failure.
    // Only the folder itself is created here, so unlike Picture the name should hold no subfolder.
    // The caller is responsible for the encoding.
    return QDir().mkpath(dir_) && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
  }

 private:
  static QString Utf8(const std::string& gbk) { return QString::fromStdString(GbkToUtf8(gbk)); }
  QString dir_;
};

const std::string kWhite = "#FFFFFF";

// The date card: the time, the date with its weekday and the lunar date.
bool DefaultSkin(const TFolderWriter& w) {
  // The panel is split at y 78 into two text items: the time above ticks every second, the dates
  // below once a minute, so the longer texts are not worked out each second. The divider lies on
  // the row between them.
  constexpr int kW = 260, kH = 150, kSplit = 78;
  QImage bg = Card(
      kW, kH, {QColor(40, 58, 92, 205), QColor(22, 30, 52, 215), QColor(255, 255, 255, 70), QColor(255, 255, 255, 50)});
  // The pill has the same rectangle as the seconds' line below, (190, 26) with 46 × 26; the two
  // have to be moved together.
  Pill(bg, QRectF(190, 26, 46, 26), QColor(255, 255, 255, 38));
  Divider(bg, kSplit, 20, kW - 20, QColor(255, 255, 255, 90));
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      TextItem("Item0", 1, QRect(0, 0, kW, kSplit),
               {{"<#Hour>:<#Minute>", QRect(20, 10, 164, 62), 3, Font("Tahoma", 48, kWhite, true, true)},
                {"<#Second>", QRect(190, 26, 46, 26), 4, Font("Tahoma", 16, "#DDE6F5", true)}}),
      TextItem("Item1", 60, QRect(0, kSplit + 1, kW, kH - kSplit - 1),
               {{"<#Year>年<#Month>月<#Day>日  <#Week>", QRect(22, 86, 220, 22), 3,
                 Font("微软雅黑", 15, kWhite, false, true)},
                {"农历<#LunarMonth><#LunarDay>  <#LunarChineseEra>年 (<#LunarAnimal>)", QRect(22, 110, 220, 22), 3,
                 Font("微软雅黑", 13, "#C8D4EA", false)}})};
  // The writes are chained, so the first that fails ends the skin with false, and main then stops
  // too. Files written before that stay on disk. The other skins follow the same pattern.
  return w.Picture("background.png", bg) && w.Ini("default.ini", sections);
}

// A clock of picture digits: hours and minutes in large cells, seconds in
// small ones, the date below.
bool DigitalClockSkin(const TFolderWriter& w) {
  // The cell sizes serve both the pictures and the Rects, so a strip and the item that shows it
  // cannot drift apart. Both sizes are passed to DigitStrip at the end.
  constexpr int kW = 220, kH = 92, kBig = 28, kBigH = 44, kSmall = 15, kSmallH = 24;
  const QImage bg = Card(
      kW, kH, {QColor(30, 32, 38, 200), QColor(12, 13, 16, 215), QColor(255, 255, 255, 60), QColor(255, 255, 255, 36)});
  const auto digits = [](const std::string& name, const std::string& strip, const std::string& index, int left, int top,
                         int cell, int height) {
    // One item shows two digits, cut from a strip of ten cells. Its Rect is two cells wide plus
    // the Separation of 2 pixels, 58 for the large digits and 32 for the small ones.
    return TSection{name,
                    {{"Type", "bitmap"},
                     {"Interval", "1"},
                     {"BitmapName", strip},
                     {"NumOfComponents", "10"},
                     {"Separation", "2"},
                     {"Memory", "1"},
                     {"Indexlst", index},
                     {"Rect", Rect(left, top, 2 * cell + 2, height, 0, 1)}}};
  };
  // Each position follows from the one before: hours at 18, colon at 76, minutes at 88, seconds at
  // 156 and ending at 188. The small digits are set lower by the difference in height, at y 33, so
  // that they stand on the same line as the large ones.
  constexpr int kTop = 13, kHourLeft = 18, kColonLeft = kHourLeft + 2 * kBig + 2, kMinuteLeft = kColonLeft + 12,
                kSecondLeft = kMinuteLeft + 2 * kBig + 2 + 10, kDateTop = 62;
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      digits("Item_Hour", "digits.png", "<#Hour>", kHourLeft, kTop, kBig, kBigH),
      {"Item_Colon",
       {{"Type", "bitmap"},
        {"BitmapName", "colon.png"},
        {"Memory", "1"},
        {"Indexlst", "0"},
        {"Rect", Rect(kColonLeft, kTop, 12, kBigH)}}},
      digits("Item_Minute", "digits.png", "<#Minute>", kMinuteLeft, kTop, kBig, kBigH),
      digits("Item_Second", "digits_small.png", "<#Second>", kSecondLeft, kTop + kBigH - kSmallH, kSmall, kSmallH),
      TextItem("Item_Date", 60, QRect(kShadow, kDateTop, kW - 2 * kShadow, 18),
               {{"<#Month>月<#Day>日 <#Week>", QRect(kShadow, kDateTop, kW - 2 * kShadow, 18), 4,
                 Font("微软雅黑", 12, "#C9CED8", false)}})};
  // The hours and the minutes share one strip. The colon has the height of the large digits, so
  // its dots fall at the same thirds of the line.
  return w.Picture("background.png", bg) && w.Picture("digits.png", DigitStrip(kBig, kBigH)) &&
         w.Picture("digits_small.png", DigitStrip(kSmall, kSmallH)) && w.Picture("colon.png", Colon(12, kBigH)) &&
         w.Ini("Rewind.ini", sections);
}

// System figures: processor, memory, the root file system, network and time
// since start.
bool SystemInfoSkin(const TFolderWriter& w) {
  const std::pair<const char*, const char*> rows[] = {
      {"处理器", "<#CPU_Usage>%"},       {"内存占用", "<#MEM_MemoryLoad>%"}, {"可用内存", "<#MEM_AvailPhys> MB"},
      {"根分区可用", "<#DISK_C_FREE> GB"}, {"下载", "<#NET_Packet_In> KB/s"},  {"上传", "<#NET_Packet_Out> KB/s"}};
  // The height follows from the number of rows: 44 + 6 × 22 + 14 = 190. kRows is also the bound of
  // the loop over the table above, so it must change along with the table.
  constexpr int kRows = 6, kRow = 22, kFirst = 44, kW = 240, kH = kFirst + kRows * kRow + 14, kLeft = 22,
                kRight = kW - 22, kLabel = 80;
  QImage bg = Card(
      kW, kH, {QColor(24, 60, 64, 205), QColor(12, 32, 38, 215), QColor(255, 255, 255, 64), QColor(255, 255, 255, 40)});
  Divider(bg, 36, 16, kW - 16, QColor(255, 255, 255, 90));
  std::vector<TLine> lines = {
      {"系统信息", QRect(kLeft, 10, 120, 22), 3, Font("微软雅黑", 15, kWhite, true, true)},
      {"<#OSElapsedTime>", QRect(kRight - 110, 10, 110, 22), 5, Font("微软雅黑", 11, "#A8D0CC", false)}};
  // Each row gives two lines of one text item, the label in the left 80 pixels and the figure in
  // the 116 that remain. All of them belong to the one item that ticks every second.
  for (int i = 0; i < kRows; ++i) {
    const int top = kFirst + i * kRow;
    lines.push_back({rows[i].first, QRect(kLeft, top, kLabel, kRow), 3, Font("微软雅黑", 12, "#A8D0CC", false)});
    lines.push_back({rows[i].second, QRect(kLeft + kLabel, top, kRight - kLeft - kLabel, kRow), 5,
                     Font("Tahoma", 13, kWhite, true)});
  }
  const std::vector<TSection> sections = {System(kW, kH, "background.png"),
                                          TextItem("Item0", 1, QRect(0, 0, kW, kH), lines)};
  return w.Picture("background.png", bg) && w.Ini("SysInfo.ini", sections);
}

// What is left of the current year, to its last second.
bool CountdownSkin(const TFolderWriter& w) {
  constexpr int kW = 220, kH = 132;
  QImage bg =
      Card(kW, kH,
           {QColor(176, 44, 44, 210), QColor(112, 20, 28, 220), QColor(255, 220, 180, 90), QColor(255, 230, 200, 70)});
  Divider(bg, 96, 20, kW - 20, QColor(255, 230, 200, 100));
  // The year inside the range is itself a tag, so no year is fixed in the skin and it serves again
  // after New Year. The same prefix stands before both countdown lines, which keeps days and hours
  // counting to the same moment.
  const std::string range = "<#Range_DayTime_<#Year>-12-31 23:59:59>";
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      TextItem("Item0", 1, QRect(0, 0, kW, kH),
               {{"<#Year>年还剩", QRect(20, 10, 180, 22), 3, Font("微软雅黑", 14, "#FFE6C8", false, true)},
                {range + "<#CountdownDay>", QRect(20, 30, 128, 58), 8, Font("Arial", 50, kWhite, true, true)},
                {"天", QRect(152, 30, 40, 51), 6, Font("微软雅黑", 18, "#FFE6C8", false)},
                {range + "<#CountdownTimeH>:<#CountdownTimeM>:<#CountdownTimeS>", QRect(8, 100, kW - 16, 22), 4,
                 Font("Tahoma", 15, kWhite, true)}})};
  return w.Picture("background.png", bg) && w.Ini("NewYear.ini", sections);
}

// A stopwatch (counting up) or a timer (counting down from its start).
struct TTimerSkin {
  // The fields are filled by position in main, so their order matters. The title is shown on the
  // panel, while the ini is the file's name and the type the item's.
  std::string ini, type, title, hint;
  // Kept as text because they go into the INI unchanged; "00" keeps its two digits that way.
  std::string hours, minutes, seconds;  // the target of a count-up, the start of a count-down
  TCardStyle style;
};

bool TimerSkin(const TFolderWriter& w, const TTimerSkin& s) {
  // The fields are 48 wide with gaps of 16, so they start at x 30, 94 and 158. The buttons below
  // are as wide and use the same step, which puts one under each field.
  constexpr int kW = 220, kH = 136, kField = 48, kTop = 36, kLeft = 30, kStep = kField + 16;
  constexpr int kButtonTop = 96, kButtonW = 48, kButtonH = 26;
  QImage bg = Card(kW, kH, s.style);
  QPainter p(&bg);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(QRectF(kLeft + i * kStep, kTop, kField, kField), 10, 10);
    if (i == 0) continue;
    // The colon's dots stand in the middle of the gap to the left of the field: the second field
    // starts at 94, so x is 86, halfway between 78 and 94. The first field has nothing before it
    // and is skipped.
    const qreal x = kLeft + i * kStep - 8;
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(x, kTop + 17), 2.5, 2.5);
    p.drawEllipse(QPointF(x, kTop + 31), 2.5, 2.5);
  }
  // This painter would otherwise stay active on the background until the function returns, past
  // the point where the picture is saved.
  p.end();
  // The fields' Rects are relative to the item.
  const auto field = [&](int i) { return Rect(i * kStep, 0, kField, kField, 4); };
  // The item's Rect covers the three fields and their two gaps, 3 × 64 - 16 = 176 pixels. Title
  // and timer are separate items, and the title, which never changes, has the interval 0.
  std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      {"Item0",
       {{"Type", s.type},
        {"Interval", "1"},
        {"Hint", s.hint},
        {"Rect", Rect(kLeft, kTop, 3 * kStep - 16, kField)},
        {"RunFile", ""},
        {"ItemHH", s.hours},
        {"ItemMM", s.minutes},
        {"ItemSS", s.seconds},
        {"Font", Font("Tahoma", 30, kWhite, true, true)},
        {"ItemHHRect", field(0)},
        {"ItemMMRect", field(1)},
        {"ItemSSRect", field(2)}}},
      TextItem("Item1", 0, QRect(0, 0, kW, kTop),
               {{s.title, QRect(22, 10, 176, 22), 3, Font("微软雅黑", 14, kWhite, true, true)}})};
  const std::vector<std::pair<std::string, std::string>> buttons = {
      {"开始", "<!runtimer_start>"}, {"暂停", "<!runtimer_pause>"}, {"继续", "<!runtimer_continue>"}};
  // The buttons share one strip of plain plates and differ in the caption and command alone. The
  // caption serves as the hint as well. The list stays open for this, so the section list is not
  // const.
  for (size_t i = 0; i < buttons.size(); ++i) {
    const auto& [caption, command] = buttons[i];
    TSection button = Button("Item_Run" + std::to_string(i), QRect(kLeft + int(i) * kStep, kButtonTop, kButtonW, kButtonH),
                             "btn_run.png", command, caption);
    button.keys.push_back({"Caption", caption});
    button.keys.push_back({"Font", Font("微软雅黑", 12, kWhite, true)});
    sections.push_back(std::move(button));
  }
  return w.Picture("background.png", bg) &&
         w.Picture("btn_run.png", ButtonStrip(kButtonW, kButtonH, nullptr, QColor(255, 255, 255, 40), Qt::white)) &&
         w.Ini(s.ini, sections);
}

// A search line: the typed words go to a web search when the button is
// pressed.
bool SearchSkin(const TFolderWriter& w) {
  // The pill painted at (12, 12) surrounds the edit field at (26, 17), which is smaller by 14
  // pixels at the left and 5 above and below; the field itself must stay inside it.
  constexpr int kW = 300, kH = 56;
  const QColor ink(43, 52, 69);
  QImage bg = Card(kW, kH, kPaperCard);
  Pill(bg, QRectF(12, 12, 236, 32), QColor(43, 52, 69, 22));
  // The button's command refers to the typed text through the name of the edit item's section,
  // Item_Query. Renaming that section means changing the tag in the command as well.
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      Item("Item_Query", "edit", 0, Rect(26, 17, 210, 22), {{"Font", Font("微软雅黑", 14, "#2B3445", false)}}),
      Button("Item_Go", QRect(256, 12, 32, 32), "btn_search.png", "<!Run=https://www.baidu.com/s?wd=<#Edit_Item_Query>>",
             "搜索")};
  return w.Picture("background.png", bg) &&
         w.Picture("btn_search.png", ButtonStrip(32, 32, Magnifier, QColor(47, 128, 237, 30), ink)) &&
         w.Ini("Search.ini", sections);
}

// A banner that runs across the screen, moved by its script.
bool MarqueeSkin(const TFolderWriter& w) {
  constexpr int kW = 420, kH = 40;
  const QImage bg = Card(
      kW, kH, {QColor(150, 24, 30, 210), QColor(110, 12, 18, 220), QColor(255, 220, 160, 90), QColor(255, 230, 190, 60)});
  // OnLoad names the script file that is written at the end, and the script moves the panel with
  // the word gotoh, which is also the Type of the empty item below. Two pixels at 40 ms make about
  // 50 pixels a second.
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png", {{"OnLoad", "Marquee.tnp"}}),
      Item("Item_Goto", "gotoh", 0, Rect(0, 0, 0, 0), {}),
      TextItem("Item_Line", 60, QRect(0, 0, kW, kH),
               {{"<#Year>年<#Month>月<#Day>日 <#Week>  农历<#LunarMonth><#LunarDay>", QRect(16, 8, kW - 32, 24), 4,
                 Font("微软雅黑", 15, "#FFF3D6", true, true)}})};
  // Two pixels every 40 ms; the panel wraps round at the screen's edges.
  const std::string script =
      "var Runner: TTimer;\r\n"
      "\r\n"
      "procedure Step(Sender: TObject);\r\n"
      "begin\r\n"
      "  MoveSkinFormHV('gotoh', 2);\r\n"
      "end;\r\n"
      "\r\n"
      "begin\r\n"
      "  Runner := TTimer.Create(nil);\r\n"
      "  Runner.Interval := 40;\r\n"
      "  Runner.OnTimer := Step;\r\n"
      "  Runner.Enabled := True;\r\n"
      "end.\r\n";
  // The script is plain ASCII and goes out as it is through File, beside the INI that names it.
  return w.Picture("background.png", bg) && w.Ini("Marquee.ini", sections) && w.File("Marquee.tnp", script);
}

// ---------------------------------------------------------------- item skins

const std::string kHan = "微软雅黑";

// The month: day numbers over their lunar days, holidays, reminder days and
// weekends in their colours, today framed; buttons page through the months.
bool MonthCalendarSkin(const TFolderWriter& w) {
  constexpr int kCell = 40, kDay = 20, kLunar = 14, kLeft = 20, kTop = 68, kHeader = 24;
  // Six rows, since a month can touch six weeks: 31 days that begin in the last column need 6 + 31
  // = 37 places, more than five rows hold. The grid is 24 + 6 × 34 = 228 high and the panel 320 ×
  // 316.
  constexpr int kGrid = kHeader + 6 * (kDay + kLunar), kW = 2 * kLeft + 7 * kCell, kH = kTop + kGrid + 20;
  const QColor blue(47, 128, 237), ink(43, 52, 69);
  QImage bg = Card(kW, kH, kPaperCard);
  Divider(bg, 60, 16, kW - 16, QColor(43, 52, 69, 50));
  const std::string red = "#D93025";
  // These helpers fix face and size, so that the day numbers, or the lunar days, of all kinds
  // differ in colour and weight alone and stay aligned in the grid.
  const auto days = [](const std::string& color, bool bold) { return Font("Tahoma", 15, color, bold); };
  const auto lunar = [](const std::string& color) { return Font(kHan, 11, color, false); };
  const auto button = [](const std::string& name, int left, int width, const std::string& picture,
                         const std::string& command, const std::string& hint) {
    return Button(name, QRect(left, 18, width, 24), picture, command, hint);
  };
  // Built apart from the other two buttons because it needs a caption: its picture is a blank
  // plate, while theirs carry an arrow.
  TSection today = button("Item_Today", 192, 46, "btn_today.png", "<!MonthCal_GotoToday>", "回到今天");
  today.keys.push_back({"Caption", "今天"});
  today.keys.push_back({"Font", Font(kHan, 12, "#2F80ED", true)});
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      TextItem("Item_Title", 0, QRect(0, 0, kW, 60),
               {{"<#Year>年<#Month>月", QRect(22, 12, 170, 28), 3, Font(kHan, 20, "#2B3445", true)},
                {"农历<#LunarChineseEra>年 · <#LunarAnimal>年", QRect(22, 38, 170, 18), 3,
                 Font(kHan, 12, "#7A8699", false)}}),
      Item("Item_Calendar", "monthcal", 0, Rect(kLeft, kTop, 7 * kCell, kGrid),
           {{"DaysLayout", "0"},
            {"DaysRect", Rect(0, kHeader, kCell, kDay, 4, 1)},
            {"DaysRasterizer", "FONT"},
            {"DaysFont", days("#2B3445", true)},
            {"DaysHolidayFont", days(red, true)},
            {"DaysEventFont", "Tahoma/15/#E8710A/1/0/1/0/0/255"},  // underlined
            {"DaysWeekendFont", days(red, false)},
            {"TodayEnable", "1"},
            {"TodayRasterizer", "BITMAP"},
            {"TodayBitmapName", "today.png"},
            {"TodayNumOfComponents", "1"},
            {"TodayRect", Rect(1, 1, kCell - 2, kDay + kLunar - 2, 0, 1)},
            {"LunarDaysEnable", "1"},
            {"LunarDaysRect", Rect(0, 0, kCell, kLunar, 1, 1)},
            {"LunarDaysRasterizer", "FONT"},
            {"LunarDaysNumOfComponents", "45"},
            {"LunarDaysFont", lunar("#8A94A6")},
            {"LunarDaysHolidayFont", lunar(red)},
            {"MonthEnable", "0"},
            {"YearEnable", "0"},
            {"WeekdaysEnable", "1"},
            {"WeekdaysRect", Rect(0, 0, kCell, 20, 4, 1)},
            {"WeekdaysRasterizer", "FONT"},
            {"WeekdayNames", "日/一/二/三/四/五/六"},
            {"WeekdaysFont", Font(kHan, 12, "#6B7689", true)},
            {"WeekenddaysFont", Font(kHan, 12, red, true)},
            {"WeekNumbersEnable", "0"}}),
      today,
      button("Item_Prev", 244, 24, "btn_prev.png", "<!MonthCal_PrevMonth>", "上个月"),
      button("Item_Next", 272, 24, "btn_next.png", "<!MonthCal_NextMonth>", "下个月")};
  // The sizes repeat those in the sections: the marker is 38 × 32 like TodayRect, and the button
  // cells are 46 × 24 and 24 × 24 like the buttons' Rects.
  return w.Picture("background.png", bg) && w.Picture("today.png", TodayMarker(kCell - 2, kDay + kLunar - 2, blue)) &&
         w.Picture("btn_today.png", ButtonStrip(46, 24, nullptr, QColor(47, 128, 237, 30), blue)) &&
         w.Picture("btn_prev.png", ButtonStrip(24, 24, LeftChevron, QColor(43, 52, 69, 18), ink)) &&
         w.Picture("btn_next.png", ButtonStrip(24, 24, RightChevron, QColor(43, 52, 69, 18), ink)) &&
         w.Ini("MonthCal.ini", sections);
}

// A set of clock hands in res/Res/ClockHand: NAME.ini with the pivots of
// its pictures NAME_Hour.png, NAME_Minute.png, NAME_Second.png and the cap
// NAME_Center.png.
struct THandSkin {
  // Serves as the name of the INI and as the prefix of the four pictures, so several sets can
  // share one folder. A clock names its set by it in HandSkinFile.
  std::string name;
  THand hour, minute, second;
  int cap;
  QColor capOuter, capInner;
};

bool HandSkin(const TFolderWriter& w, const THandSkin& s) {
  TSection setting{"setting", {}};
  // Draws a hand, notes its file and pivot in the setting section and saves the picture, all from
  // one THand, so the pivot in the INI cannot disagree with the picture.
  const auto hand = [&](const char* kind, const THand& h) {
    const QImage picture = HandPicture(h);
    const std::string file = s.name + "_" + kind + ".png";
    setting.keys.push_back({std::string(kind) + "FileName", file});
    setting.keys.push_back({std::string(kind) + "CenterX", std::to_string(h.tail)});
    // The pivot lies at half the picture's height, which may be a half pixel: 5 for a picture 10
    // high, 5.5 for one 11 high. QString::number writes it without trailing zeros and with a point
    // in every locale.
    setting.keys.push_back({std::string(kind) + "CenterY", QString::number(picture.height() / 2.0).toStdString()});
    return w.Picture(file, picture);
  };
  // The chain stops at the first picture that cannot be saved, which would leave the section
  // without the remaining hands. The INI is therefore written only when all four pictures were.
  const bool pictures = hand("Hour", s.hour) && hand("Minute", s.minute) && hand("Second", s.second) &&
                        w.Picture(s.name + "_Center.png", CentreCap(s.cap, s.capOuter, s.capInner));
  setting.keys.push_back({"CenterFileName", s.name + "_Center.png"});
  return pictures && w.Ini(s.name + ".ini", {setting});
}

// Shared by both sizes of the analogue clock, the world clock and the card shown by an empty
// picture frame, so a change here restyles them all.
const TCardStyle kGraphite = {QColor(48, 54, 66, 205), QColor(24, 27, 34, 215), QColor(255, 255, 255, 60),
                              QColor(255, 255, 255, 40)};

// A clock section with picture hands.
TSection ClockItem(const std::string& name, int interval, const QRect& rect, const std::string& hands, int radius,
                   int cap, std::vector<std::pair<std::string, std::string>> keys, const std::string& face = "face.png") {
  // The keys that all picture clocks have in common; whatever one clock needs beyond them is
  // appended after these. The list must not repeat a key given here, since nothing merges the two.
  std::vector<std::pair<std::string, std::string>> all = {
      {"ClockStyle", "Bitmap"}, {"BackgroundBitmapName", face}, {"CenterX", "0"},  {"CenterY", "0"},
      {"Radius", std::to_string(radius)},  {"CenterPointRadius", std::to_string(cap)}, {"HandStyle", "1"},
      {"HandSkinFile", hands}};
  all.insert(all.end(), keys.begin(), keys.end());
  return Item(name, "clock", interval, Rect(rect), std::move(all));
}

// Dark tapered hands with a red second hand, for light dials of radius 80.
const THandSkin kClassicHands = {"Classic",
                                 {10, 44, 8, QColor(35, 39, 46), false},
                                 {12, 64, 6, QColor(35, 39, 46), false},
                                 {20, 70, 2, QColor(214, 69, 69), true},
                                 12,
                                 QColor(35, 39, 46),
                                 QColor(214, 69, 69)};
// Light slender hands with an orange second hand, for small dark dials.
const THandSkin kSlimHands = {"Slim",
                              {4, 20, 4, QColor(240, 244, 250), false},
                              {5, 29, 3, QColor(240, 244, 250), false},
                              {8, 32, 1.4, QColor(255, 140, 60), true},
                              6,
                              QColor(240, 244, 250),
                              QColor(255, 140, 60)};

// The analogue clock's settings tab: the hands (with a picture of the hour
// hand), the date line and its colour, and the size, which switches the
// panel between the two skins of the folder.
const char* const kClockSettingScript =
    "var\r\n"
    "  Sheet: TTabSheet;\r\n"
    "  HandBox: TComboBox;\r\n"
    "  HandImage: TImage;\r\n"
    "  ShowDate, ShowSecond: TCheckBox;\r\n"
    "  DateColor: TEdit;\r\n"
    "  ColorButton: TButton;\r\n"
    "  SizeNormal, SizeMini: TRadioButton;\r\n"
    "\r\n"
    "const\r\n"
    "  Section = 'Item_Clock';\r\n"
    "  DateText = '<#Month>月<#Day>日';\r\n"
    "\r\n"
    "function NewLabel(Caption: string; Left, Top: Integer): TLabel;\r\n"
    "begin\r\n"
    "  Result := TLabel.Create(self);\r\n"
    "  Result.Parent := Sheet;\r\n"
    "  Result.Caption := Caption;\r\n"
    "  Result.Left := Left;\r\n"
    "  Result.Top := Top;\r\n"
    "end;\r\n"
    "\r\n"
    "// The part of a font spec after its first two fields: colour and the rest.\r\n"
    "function FontTail(Font: string): string;\r\n"
    "var P: Integer;\r\n"
    "begin\r\n"
    "  Result := Font;\r\n"
    "  P := Pos('/', Result);\r\n"
    "  Result := Copy(Result, P + 1, Length(Result));\r\n"
    "  P := Pos('/', Result);\r\n"
    "  if P = 0 then Result := '' else Result := Copy(Result, P + 1, Length(Result));\r\n"
    "end;\r\n"
    "\r\n"
    "function FontColor(Font: string): string;\r\n"
    "var Tail: string;\r\n"
    "begin\r\n"
    "  Tail := FontTail(Font);\r\n"
    "  if Pos('/', Tail) > 0 then Result := Copy(Tail, 1, Pos('/', Tail) - 1) else Result := Tail;\r\n"
    "end;\r\n"
    "\r\n"
    "function WithFontColor(Font, Color: string): string;\r\n"
    "var Tail: string;\r\n"
    "begin\r\n"
    "  Tail := FontTail(Font);\r\n"
    "  Result := Copy(Font, 1, Length(Font) - Length(Tail)) + Color;\r\n"
    "  if Pos('/', Tail) > 0 then Result := Result + Copy(Tail, Pos('/', Tail), Length(Tail));\r\n"
    "end;\r\n"
    "\r\n"
    "procedure ShowHand(Sender: TObject);\r\n"
    "var W, H: Integer;\r\n"
    "begin\r\n"
    "  if HandBox.ItemIndex >= 0 then\r\n"
    "    LoadPngImage(HandImage, ResPath + 'ClockHand/' + HandBox.Text + '_Hour.png', W, H);\r\n"
    "end;\r\n"
    "\r\n"
    "procedure DateClick(Sender: TObject);\r\n"
    "begin\r\n"
    "  DateColor.Enabled := ShowDate.Checked;\r\n"
    "  ColorButton.Enabled := ShowDate.Checked;\r\n"
    "end;\r\n"
    "\r\n"
    "procedure PickColor(Sender: TObject);\r\n"
    "var Dialog: TColorDialog;\r\n"
    "begin\r\n"
    "  Dialog := TColorDialog.Create(self);\r\n"
    "  Dialog.Color := StrToColor(DateColor.Text, clBlack);\r\n"
    "  if Dialog.Execute then DateColor.Text := ColorToHtmlStr(Dialog.Color);\r\n"
    "  Dialog.Free;\r\n"
    "end;\r\n"
    "\r\n"
    "function IsMini: Boolean;\r\n"
    "begin\r\n"
    "  Result := Pos('clockmini.ini', LowerCase(SkinFileName)) > 0;\r\n"
    "end;\r\n"
    "\r\n"
    "procedure SizeClick(Sender: TObject);\r\n"
    "begin\r\n"
    "  if SizeMini.Checked and not IsMini then SwitchSkinForm(fSec, SkinPath + 'ClockMini.ini');\r\n"
    "  if SizeNormal.Checked and IsMini then SwitchSkinForm(fSec, SkinPath + 'Clock.ini');\r\n"
    "end;\r\n"
    "\r\n"
    "function SaveSetting: Boolean;\r\n"
    "var Ini: TIniFile;\r\n"
    "begin\r\n"
    "  Ini := TIniFile.Create(SkinFileName);\r\n"
    "  try\r\n"
    "    if HandBox.ItemIndex >= 0 then Ini.WriteString(Section, 'HandSkinFile', HandBox.Text);\r\n"
    "    if ShowDate.Checked then Ini.WriteString(Section, 'Text', DateText)\r\n"
    "    else Ini.WriteString(Section, 'Text', '');\r\n"
    "    if StrToColor(DateColor.Text, clNone) <> clNone then\r\n"
    "      Ini.WriteString(Section, 'TextFont', WithFontColor(Ini.ReadString(Section, 'TextFont', ''), DateColor.Text));\r\n"
    "    if ShowSecond.Checked then Ini.WriteString(Section, 'SecScale', '0.88')\r\n"
    "    else Ini.WriteString(Section, 'SecScale', '0');\r\n"
    "  finally\r\n"
    "    Ini.Free;\r\n"
    "  end;\r\n"
    "  Result := True;\r\n"
    "end;\r\n"
    "\r\n"
    "var Ini: TIniFile;\r\n"
    "begin\r\n"
    "  Sheet := TTabSheet.Create(self);\r\n"
    "  Sheet.PageControl := pgc;\r\n"
    "  Sheet.Caption := '时钟';\r\n"
    "  Ini := TIniFile.Create(SkinFileName);\r\n"
    "\r\n"
    "  NewLabel('指针样式：', 20, 24);\r\n"
    "  HandBox := TComboBox.Create(self);\r\n"
    "  HandBox.Parent := Sheet;\r\n"
    "  HandBox.Style := csDropDownList;\r\n"
    "  HandBox.SetBounds(110, 20, 150, 24);\r\n"
    "  HandBox.Items.Text := ResClockHandIniFileName;\r\n"
    "  HandBox.ItemIndex := HandBox.Items.IndexOf(Ini.ReadString(Section, 'HandSkinFile', 'Classic'));\r\n"
    "  HandBox.OnChange := ShowHand;\r\n"
    "  HandImage := TImage.Create(self);\r\n"
    "  HandImage.Parent := Sheet;\r\n"
    "  HandImage.SetBounds(270, 14, 100, 36);\r\n"
    "  ShowSecond := TCheckBox.Create(self);\r\n"
    "  ShowSecond.Parent := Sheet;\r\n"
    "  ShowSecond.Caption := '显示秒针';\r\n"
    "  ShowSecond.SetBounds(110, 56, 200, 20);\r\n"
    "  ShowSecond.Checked := Ini.ReadFloat(Section, 'SecScale', 0.88) > 0;\r\n"
    "\r\n"
    "  ShowDate := TCheckBox.Create(self);\r\n"
    "  ShowDate.Parent := Sheet;\r\n"
    "  ShowDate.Caption := '显示日期';\r\n"
    "  ShowDate.SetBounds(20, 100, 90, 20);\r\n"
    "  ShowDate.Checked := Ini.ReadString(Section, 'Text', '') <> '';\r\n"
    "  ShowDate.OnClick := DateClick;\r\n"
    "  NewLabel('颜色：', 120, 102);\r\n"
    "  DateColor := TEdit.Create(self);\r\n"
    "  DateColor.Parent := Sheet;\r\n"
    "  DateColor.SetBounds(170, 98, 90, 24);\r\n"
    "  DateColor.Text := FontColor(Ini.ReadString(Section, 'TextFont', ''));\r\n"
    "  ColorButton := TButton.Create(self);\r\n"
    "  ColorButton.Parent := Sheet;\r\n"
    "  ColorButton.Caption := '选择...';\r\n"
    "  ColorButton.SetBounds(270, 97, 76, 26);\r\n"
    "  ColorButton.OnClick := PickColor;\r\n"
    "  DateClick(nil);\r\n"
    "\r\n"
    "  NewLabel('尺寸：', 20, 150);\r\n"
    "  SizeNormal := TRadioButton.Create(self);\r\n"
    "  SizeNormal.Parent := Sheet;\r\n"
    "  SizeNormal.Caption := '标准';\r\n"
    "  SizeNormal.SetBounds(110, 148, 80, 20);\r\n"
    "  SizeMini := TRadioButton.Create(self);\r\n"
    "  SizeMini.Parent := Sheet;\r\n"
    "  SizeMini.Caption := '小巧';\r\n"
    "  SizeMini.SetBounds(200, 148, 80, 20);\r\n"
    "  SizeMini.Checked := IsMini;\r\n"
    "  SizeNormal.Checked := not IsMini;\r\n"
    "  SizeNormal.OnClick := SizeClick;\r\n"
    "  SizeMini.OnClick := SizeClick;\r\n"
    "  NewLabel('切换尺寸时，面板立即换成另一款皮肤。', 20, 186);\r\n"
    "  Ini.Free;\r\n"
    "  ShowHand(nil);\r\n"
    "end.\r\n";

// A dial with numerals, slender dark hands and a red second hand; its
// smaller twin; and the settings tab of both.
bool AnalogueClockSkin(const TFolderWriter& w) {
  // Face and hands belong together: a light dial with the dark hands of the set "Classic". The
  // same style paints both sizes, and ClockFace scales the ring, marks and numerals.
  const TFaceStyle face{QColor(255, 255, 255), QColor(224, 228, 235), QColor(188, 194, 204),
                        QColor(150, 156, 168), QColor(43, 48, 58), true};
  // Both skins name the same settings script, so its tab has to cope with either file.
  const std::pair<std::string, std::string> onSetting{"OnSetting", "ClockSetting.tnp"};
  const auto clock = [&](int Width, int Height, int Face, int Top, int Radius, int Cap, int TextTop, int TextSize,
                         const std::string& FaceFile) {
    // Both sizes come from this one list, so they have the same sections and keys. The settings
    // script depends on that: it writes to the section Item_Clock of whichever file is loaded, and
    // its values for the date text and the second hand repeat those given here.
    return std::vector<TSection>{
        System(Width, Height, "background.png", {onSetting}),
        ClockItem("Item_Clock", 1, QRect((Width - Face) / 2, Top, Face, Face), "Classic", Radius, Cap,
                  {{"HourScale", "0.55"},
                   {"MinScale", "0.8"},
                   {"SecScale", "0.88"},
                   {"Text", "<#Month>月<#Day>日"},
                   {"TextRect", Rect(Face / 2 - 40, TextTop, 80, 16, 4, 1)},
                   {"TextFont", Font(kHan, TextSize, "#6B7380", false)}},
                  FaceFile)};
  };
  // At radius 80 the scales 0.55, 0.8 and 0.88 give 44, 64 and 70.4, the lengths of the Classic
  // hands. The script contains the names Clock.ini and ClockMini.ini as text, to switch between
  // them and to tell which is loaded, so renaming a file here means editing it too.
  return w.Picture("background.png", Card(220, 214, kGraphite)) && w.Picture("face.png", ClockFace(180, face)) &&
         w.Ini("Clock.ini", clock(220, 214, 180, 14, 80, 12, 110, 11, "face.png")) &&
         w.Picture("background_mini.png", Card(150, 146, kGraphite)) &&
         w.Picture("face_mini.png", ClockFace(120, face)) &&
         w.Ini("ClockMini.ini", [&] {
           std::vector<TSection> mini = clock(150, 146, 120, 12, 52, 8, 74, 9, "face_mini.png");
           // Section 0 is [system] and its key 2 the background's name, in the order System writes
           // them. A key put before it there would make this line overwrite the wrong value.
           mini[0].keys[2].second = "background_mini.png";
           return mini;
         }()) &&
         w.File("ClockSetting.tnp", kClockSettingScript);
}

// Four small clocks, each in its own zone, the city and its time below.
bool WorldClockSkin(const TFolderWriter& w) {
  // The zones' standard times: the key knows no daylight saving.
  const struct {
    const char *city, *zone;
    // Changes nothing but the hint, which then tells that the clock is an hour behind local time
    // in summer.
    bool summerTime;
  } cities[] = {{"北京", "+08:00", false}, {"东京", "+09:00", false}, {"伦敦", "+00:00", true}, {"纽约", "-05:00", true}};
  // Each city has a column of 96 with a face of 84 in its middle, and 16 pixels are left at both
  // sides, so the panel is 416 wide. The faces start at x 22, 118, 214 and 310.
  constexpr int kColumn = 96, kFace = 84, kW = 4 * kColumn + 32, kH = 148, kTop = 16;
  const TFaceStyle face{QColor(70, 80, 100), QColor(34, 40, 54), QColor(255, 255, 255, 80),
                        QColor(255, 255, 255, 90), QColor(236, 240, 248), false};
  std::vector<TSection> sections = {System(kW, kH, "background.png")};
  for (int i = 0; i < 4; ++i) {
    // The item is 24 pixels higher than the face to take in the line below it. The text's Rect is
    // relative to the item and starts at -6, which widens it to the full column and keeps it
    // centred under the face.
    sections.push_back(ClockItem("Item_" + std::to_string(i), 60,
                                 QRect(16 + i * kColumn + (kColumn - kFace) / 2, kTop, kFace, kFace + 24), "Slim", 36,
                                 6,
                                 {{"TimeZone", cities[i].zone},
                                  {"Hint", std::string(cities[i].city) + " UTC" + cities[i].zone +
                                               (cities[i].summerTime ? "，夏令时期间比当地时间慢一小时" : "")},
                                  {"Text", std::string(cities[i].city) + "  <#Hour>:<#Minute>"},
                                  {"TextRect", Rect(-(kColumn - kFace) / 2, kFace + 6, kColumn, 18, 4, 1)},
                                  {"TextFont", Font(kHan, 12, "#E6ECF5", false, true)}}));
  }
  return w.Picture("background.png", Card(kW, kH, kGraphite)) && w.Picture("face.png", ClockFace(kFace, face)) &&
         w.Ini("WorldClock.ini", sections);
}

// Seven-segment digits behind glass, the part of the day in words, the
// weekday and the date.
bool NumberClockSkin(const TFolderWriter& w) {
  constexpr int kW = 240, kH = 116, kBigW = 30, kBigH = 50, kSmallW = 16, kSmallH = 28, kTop = 20, kRow = 86;
  const QColor lit(92, 232, 236);
  QImage bg = Card(kW, kH,
                   {QColor(22, 30, 36, 215), QColor(8, 12, 16, 225), QColor(255, 255, 255, 56),
                    QColor(255, 255, 255, 30)});
  {
    // The block ends this painter before the background is saved. The dark panel painted here is
    // the glass that the digits, which have clear backgrounds, are shown on.
    QPainter p(&bg);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(QRectF(16, 12, kW - 32, 66), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(lit);
    // The dots stand halfway between the hours, which end at 86, and the minutes, which begin at
    // 102. The lower one is a pixel further left to follow the lean that LedStrip gives the
    // digits.
    p.drawEllipse(QPointF(94, kTop + 15), 3, 3);
    p.drawEllipse(QPointF(93, kTop + 35), 3, 3);
  }
  // The left edges of the hour, minute and second digits, two each. The last two belong to the
  // small cells, which is why the loop below treats indices from 4 on differently.
  const int digitLeft[6] = {24, 56, 102, 134, 176, 194};
  std::vector<std::pair<std::string, std::string>> keys = {{"is24Hour", "1"},
                                                           {"DigitsBitmapName", "digits.png"},
                                                           {"SecDigitsBitmapName", "digits_small.png"},
                                                           {"SecDigitsNumOfComponents", "10"}};
  for (int i = 0; i < 6; ++i) {
    const bool seconds = i >= 4;
    // The small digits are set down by the difference in height, 50 - 28 = 22, so that both sizes
    // end at y 70. The space above them, from y 20 to 38, holds the word for the part of the day.
    keys.push_back({"Digits" + std::to_string(i) + "Rect",
                    seconds ? Rect(digitLeft[i], kTop + kBigH - kSmallH, kSmallW, kSmallH)
                            : Rect(digitLeft[i], kTop, kBigW, kBigH)});
  }
  // The part of the day for each hour.
  std::vector<std::string> periods;
  // Makes one entry for every hour, repeating words, so the hour can serve as the index of its
  // cell. The bounds are exclusive: 12 is below 13 and gets the noon word, 13 already the
  // afternoon one.
  for (int hour = 0; hour < 24; ++hour)
    periods.push_back(hour < 6 ? "凌晨" : hour < 9 ? "早上" : hour < 12 ? "上午" : hour < 13 ? "中午" : hour < 18 ? "下午"
                      : hour < 19 ? "傍晚" : "晚上");
  // The component count must equal the 24 entries built above, and the Rects have the size of the
  // strips' cells: 44 × 18 for the part of the day, 56 × 18 for the weekday.
  keys.insert(keys.end(), {{"AMPMBitmapName", "periods.png"},
                           {"AMPMRect", Rect(176, kTop, 44, 18)},
                           {"AMPMNumOfComponents", "24"},
                           {"WeekdaysBitmapName", "weekdays.png"},
                           {"WeekdaysRect", Rect(22, kRow, 56, 18)},
                           {"Text", "<#Year>年<#Month>月<#Day>日"},
                           {"TextRect", Rect(84, kRow, 136, 18, 5, 1)},
                           {"TextFont", Font(kHan, 12, "#9FB8BE", false)}});
  const std::vector<TSection> sections = {System(kW, kH, "background.png"),
                                          Item("Item_Clock", "numberclock", 1, Rect(0, 0, kW, kH, 0, 1), keys)};
  const QColor word(160, 214, 218);
  // Each strip is painted with the cell sizes used in the keys. The weekdays start with Sunday,
  // and the order of the words is the order of the cells.
  return w.Picture("background.png", bg) && w.Picture("digits.png", LedStrip(kBigW, kBigH, lit)) &&
         w.Picture("digits_small.png", LedStrip(kSmallW, kSmallH, lit)) &&
         w.Picture("periods.png", WordStrip(44, 18, periods, HanFont(12, true), word)) &&
         w.Picture("weekdays.png", WordStrip(56, 18, {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
                                             HanFont(12), word)) &&
         w.Ini("NumberClock.ini", sections);
}

// The keys of a list board of the given width whose title, row and end
// pieces are these heights, drawn from picture.
std::vector<std::pair<std::string, std::string>> BoardKeys(const std::string& picture, int width, int title, int row) {
  // The row piece starts in the picture where the title piece ends, so the title's height is also
  // the top of ItemRect. The title text starts at x 14, clear of the accent mark, and stops 2
  // pixels short of the underline; the row text leaves room for the bullet.
  return {{"BitmapName", picture},
          {"ItemRect", Rect(0, title, width, row, 0, 1)},
          {"TitleRect", Rect(14, 0, width - 14, title - 2, 3)},
          {"ItemTextRect", Rect(16, 0, width - 20, row, 3)},
          {"TitleTextFont", Font(kHan, 13, kWhite, true, true)},
          {"ItemTextFont", Font(kHan, 12, "#DCE3EE", false)}};
}

// Passed both to Board, which paints the pieces, and to BoardKeys, which tells where they are. The
// item Rects add the three up to 56, the full height of the picture.
constexpr int kBoardTitle = 26, kBoardRow = 22, kBoardEnd = 8;

// To-dos, the holidays of the coming days and the coming reminders.
bool EventBoardSkin(const TFolderWriter& w) {
  // The board is 16 pixels narrower than the panel on each side, and its picture is painted at
  // that same width, so title, row and end pieces need no stretching sideways.
  constexpr int kW = 280, kH = 380, kBoard = kW - 32;
  QImage bg = Card(kW, kH,
                   {QColor(34, 52, 84, 208), QColor(18, 26, 46, 218), QColor(255, 255, 255, 64),
                    QColor(255, 255, 255, 40)});
  Divider(bg, 40, 16, kW - 16, QColor(255, 255, 255, 80));
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      TextItem("Item_Title", 60, QRect(0, 0, kW, 40),
               {{"日程", QRect(22, 10, 80, 24), 3, Font(kHan, 15, kWhite, true, true)},
                {"<#Month>月<#Day>日 <#Week>", QRect(100, 12, kW - 122, 20), 5, Font(kHan, 12, "#B8C6DE", false)}}),
      Item("Item_Board", "event", 0, Rect(16, 46, kBoard, kBoardTitle + kBoardRow + kBoardEnd),
           BoardKeys("board.png", kBoard, kBoardTitle, kBoardRow))};
  return w.Picture("background.png", bg) &&
         w.Picture("board.png", Board(kBoard, kBoardTitle, kBoardRow, kBoardEnd, QColor(110, 180, 255))) &&
         w.Ini("Event.ini", sections);
}

// The reminders of the day.
bool RemindListSkin(const TFolderWriter& w) {
  // The height is worked out from the number of rows, so a larger kRows enlarges the card with it:
  // 12 + 26 + 6 × 22 + 8 + 16 + 4 = 198. MaxRows is written from the same constant.
  constexpr int kW = 260, kRows = 6, kBoard = kW - 32,
                kH = 12 + kBoardTitle + kRows * kBoardRow + kBoardEnd + 2 * kShadow + 4;
  const QImage bg = Card(kW, kH,
                         {QColor(92, 44, 70, 208), QColor(50, 22, 42, 218), QColor(255, 230, 240, 70),
                          QColor(255, 235, 245, 44)});
  // A copy of the common board keys, to which this list adds its own title and its limit of rows.
  std::vector<std::pair<std::string, std::string>> keys = BoardKeys("board.png", kBoard, kBoardTitle, kBoardRow);
  keys.insert(keys.end(), {{"Title", "今日提醒 · <#Month>月<#Day>日"}, {"MaxRows", std::to_string(kRows)}});
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      Item("Item_Reminders", "remindlist", 0, Rect(16, 12, kBoard, kBoardTitle + kBoardRow + kBoardEnd), keys)};
  return w.Picture("background.png", bg) &&
         w.Picture("board.png", Board(kBoard, kBoardTitle, kBoardRow, kBoardEnd, QColor(255, 183, 77))) &&
         w.Ini("RemindList.ini", sections);
}

// The headlines of a feed; the skin's cached copy of it is RSS.xml.
bool FeedSkin(const TFolderWriter& w) {
  // The same sum as for the reminders, 198 for six rows. The sample feed holds seven headlines,
  // one more than the panel shows.
  constexpr int kW = 300, kRows = 6, kBoard = kW - 32,
                kH = 12 + kBoardTitle + kRows * kBoardRow + kBoardEnd + 2 * kShadow + 4;
  const QImage bg = Card(kW, kH,
                         {QColor(40, 56, 52, 208), QColor(20, 30, 30, 218), QColor(255, 255, 255, 60),
                          QColor(255, 255, 255, 38)});
  std::vector<std::pair<std::string, std::string>> keys = BoardKeys("board.png", kBoard, kBoardTitle, kBoardRow);
  keys.push_back({"MaxRows", std::to_string(kRows)});
  const std::vector<TSection> sections = {
      // Its cached feed is named by no key: a package takes the whole folder.
      System(kW, kH, "background.png",
             {{"RSSTitle", "订阅示例"},
              {"ClassTable", "0"},
              {"RssLink", "https://example.com/feed.xml"},
              {"AllFilesInPath", "1"}}),
      Item("Item_Feed", "rss", 0, Rect(16, 12, kBoard, kBoardTitle + kBoardRow + kBoardEnd), keys)};
  // Headlines (at most 19 characters, to fit a row) and what they tell.
  const std::pair<const char*, const char*> news[] = {
      {"欢迎使用订阅面板", "这是一份随皮肤附带的示例订阅，没有网络时也能看到。"},
      {"把 RssLink 换成你的订阅地址", "在皮肤文件的 [system] 一节里修改 RssLink 和 RSSTitle。"},
      {"刷新后显示最新的标题", "下载的内容保存在皮肤旁边同名的 .xml 文件里。"},
      {"双击标题，在浏览器里打开原文", "每条标题都带着原文的链接。"},
      {"鼠标停在标题上可以看摘要", "摘要来自订阅里每一条的 description。"},
      {"断网时显示上次保存的内容", "下载失败时，已保存的内容不会被覆盖。"},
      {"MaxRows 决定最多显示几行", "这份皮肤显示六行，改大以后别忘了加高面板。"}};
  // Assembled in GBK like the other literals although the header declares utf-8; the whole text is
  // converted once, when it is written. Converting the parts earlier would encode them twice.
  std::string feed =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<rss version=\"2.0\">\r\n<channel>\r\n"
      "<title>订阅示例</title>\r\n<link>https://example.com/</link>\r\n"
      "<description>Tandrel 订阅面板的示例内容</description>\r\n";
  int n = 0;
  // The texts go into the XML without escaping, so a headline or description must not contain an
  // ampersand or an opening angle bracket. The counter gives each item a link of its own, starting
  // at 1.
  for (const auto& [title, description] : news)
    feed += std::string("<item>\r\n  <title>") + title + "</title>\r\n  <link>https://example.com/news/" +
            std::to_string(++n) + "</link>\r\n  <description>" + description + "</description>\r\n</item>\r\n";
  feed += "</channel>\r\n</rss>\r\n";
  // The feed is saved beside the INI under the same base name. It is converted to UTF-8 here to
  // match its XML header, while the INI keeps the GBK of the other skin files.
  return w.Picture("background.png", bg) &&
         w.Picture("board.png", Board(kBoard, kBoardTitle, kBoardRow, kBoardEnd, QColor(255, 159, 67))) &&
         w.Ini("RSS.ini", sections) && w.File("RSS.xml", GbkToUtf8(feed));
}

// The label skin "default" of res/Res/Labels: a light pill in three pieces.
bool LabelPieces(const TFolderWriter& w) {
  // kEnd must be at least half of kHeight, since the pill's round ends are that wide; any less
  // would leave part of the curve in the stretched middle. The cuts are at x 0, 14 and 18 of a
  // picture 32 wide.
  constexpr int kEnd = 14, kMid = 4, kHeight = 28;
  const QImage pill = LabelPill(2 * kEnd + kMid, kHeight);
  return w.Picture("Left.png", pill.copy(0, 0, kEnd, kHeight)) &&
         w.Picture("Mid.png", pill.copy(kEnd, 0, kMid, kHeight)) &&
         w.Picture("Right.png", pill.copy(kEnd + kMid, 0, kEnd, kHeight));
}

// The day's almanac on labels: the date, the lunar date and year, and what
// the day is good and bad for.
bool AlmanacSkin(const TFolderWriter& w) {
  // The full width is 280, and two half labels with a gap of 8 fill it: 136 each, at x 20 and 164.
  // The rows follow every 34 pixels, 28 for the label and 6 between.
  constexpr int kW = 320, kH = 196, kLeft = 20, kWide = kW - 2 * kLeft, kHalf = (kWide - 8) / 2;
  const QImage bg = Card(kW, kH,
                         {QColor(150, 36, 36, 212), QColor(96, 18, 22, 222), QColor(255, 220, 180, 90),
                          QColor(255, 230, 200, 60)});
  const std::string ink = "#5A2A1A";
  // The labels share the height 28, that of the pieces cut by LabelPieces. LabelSkin names their
  // folder, so "default" here and the folder in main have to agree.
  const auto label = [&](const std::string& name, int left, int top, int width, const std::string& text, bool bold) {
    return Item(name, "label", 60, Rect(left, top, width, 28, 4),
                {{"LabelSkin", "default"}, {"Text", text}, {"TextFont", Font(kHan, 13, ink, bold)}});
  };
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      TextItem("Item_Title", 60, QRect(0, 0, kW, 40),
               {{"今日黄历", QRect(22, 12, 120, 22), 3, Font(kHan, 15, kWhite, true, true)},
                {"<#Lunar_Ecliptic>日", QRect(180, 12, 118, 22), 5, Font(kHan, 13, "#FFD98A", true)}}),
      label("Item_Date", kLeft, 44, kWide, "<#Year>年<#Month>月<#Day>日  <#Week>", true),
      label("Item_Lunar", kLeft, 78, kHalf, "农历<#LunarMonth><#LunarDay>", false),
      label("Item_Year", kLeft + kHalf + 8, 78, kHalf, "<#LunarChineseEra>年 · 属<#LunarAnimal>", false),
      label("Item_Good", kLeft, 112, kWide, "宜  <#Lunar_Ecliptic_Yi>", false),
      label("Item_Bad", kLeft, 146, kWide, "忌  <#Lunar_Ecliptic_Ji>", false)};
  return w.Picture("background.png", bg) && w.Ini("Almanac.ini", sections);
}

// The weather of the program's city: the city and the date, today's icon,
// temperature, condition, range and wind, and three forecast days below
// laid out once and shifted along.
bool WeatherSkin(const TFolderWriter& w) {
  constexpr int kW = 300, kH = 220, kSplit = 126, kColumn = 86, kLeft = 22, kIconSize = 36;
  QImage bg =
      Card(kW, kH,
           {QColor(52, 122, 206, 215), QColor(22, 64, 138, 225), QColor(255, 255, 255, 80), QColor(255, 255, 255, 60)});
  Divider(bg, kSplit, 20, kW - 20, QColor(255, 255, 255, 110));
  const std::string pale = "#D8E6F8";
  // One item covers the whole panel, so its Rects are the same as panel coordinates. Day0 is laid
  // out in full and DayX describes the first forecast column; the interval of 86 moves it for the
  // next ones, which puts three columns between x 22 and 280.
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      Item("Item_Weather", "netweather", 60, Rect(0, 0, kW, kH),
           {{"ShowDays", "4"},
            {"Icon", "default"},
            {"Font", Font(kHan, 11, kWhite, false)},
            {"DayXEnable", "1"},
            {"Day0Rect", Rect(kLeft, 38, 80, 80)},
            {"Day0Item0", "<#City>"},
            {"Day0Item0Rect", Rect(kLeft, 12, 170, 24, 3)},
            {"Day0Item0Font", Font(kHan, 15, kWhite, true, true)},
            {"Day0Item1", "<#0Date>  <#0DateW>"},
            {"Day0Item1Rect", Rect(170, 12, 108, 24, 5)},
            {"Day0Item1Font", Font(kHan, 11, pale, false)},
            {"Day0Item2", "<#0Tmp>°"},
            {"Day0Item2Rect", Rect(110, 40, 96, 52, 3)},
            {"Day0Item2Font", Font("Tahoma", 34, kWhite, true, true)},
            {"Day0Item3", "<#0DayDesc>"},
            {"Day0Item3Rect", Rect(190, 44, 88, 22, 5)},
            {"Day0Item3Font", Font(kHan, 13, kWhite, true)},
            {"Day0Item4", "<#0TmpLow>~<#0TmpHigh>°C"},
            {"Day0Item4Rect", Rect(190, 68, 88, 20, 5)},
            {"Day0Item4Font", Font(kHan, 11, pale, false)},
            {"Day0Item5", "<#0Desc_Wind>"},
            {"Day0Item5Rect", Rect(112, 94, 166, 20, 3)},
            {"Day0Item5Font", Font(kHan, 11, pale, false)},
            {"DayXRect", Rect(kLeft + (kColumn - kIconSize) / 2, 152, kIconSize, kIconSize)},
            {"DayXIcon", "default"},
            {"DayXItem0", "<#XDateW>"},
            {"DayXItem0Rect", Rect(kLeft, 132, kColumn, 18, 4)},
            {"DayXItem0Font", Font(kHan, 11, pale, false)},
            {"DayXItem1", "<#XTmpLow>~<#XTmpHigh>°"},
            {"DayXItem1Rect", Rect(kLeft, 190, kColumn, 18, 4)},
            {"DayXItem1Font", Font(kHan, 11, kWhite, true)},
            {"DayXInterval", std::to_string(kColumn) + "/0"}})};
  return w.Picture("background.png", bg) && w.Ini("蓝色经典.ini", sections);
}

// One saying at a time from the data folder's News.txt.
bool SayingsSkin(const TFolderWriter& w, const TFolderWriter& data) {
  constexpr int kW = 440, kH = 80;
  QImage bg = Card(kW, kH,
                   {QColor(46, 40, 36, 210), QColor(24, 20, 18, 220), QColor(255, 240, 220, 64),
                    QColor(255, 240, 220, 40)});
  // Used three times: for the painted pill, for the item's area and for its one line, so the words
  // stay on the pill when it moves. Relative to the area the line comes out at 0/0.
  const QRect caption(20, 25, 80, 24);
  Pill(bg, caption, QColor(255, 200, 90, 60));
  const char* sayings[] = {"千里之行，始于足下。——老子",
                           "不积跬步，无以至千里。——荀子",
                           "学而不思则罔，思而不学则殆。——孔子",
                           "路漫漫其修远兮，吾将上下而求索。——屈原",
                           "业精于勤，荒于嬉；行成于思，毁于随。——韩愈",
                           "宝剑锋从磨砺出，梅花香自苦寒来。",
                           "一年之计在于春，一日之计在于晨。",
                           "编辑 Data/News.txt，换上自己的句子。"};
  // One saying a line, with Windows line ends and in GBK, as the literals are. A saying must
  // therefore not contain a line break of its own.
  std::string lines;
  for (const char* saying : sayings) lines += std::string(saying) + "\r\n";
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      TextItem("Item_Caption", 0, caption, {{"每日一句", caption, 4, Font(kHan, 12, "#FFE3A8", true)}}),
      // Two lines' room: a long saying wraps.
      Item("Item_News", "news", 8, Rect(112, 15, kW - 128, 44, 3),
           {{"NewsFile", "News.txt"}, {"Font", Font(kHan, 13, kWhite, false, true)}})};
  // Two writers, because the sayings do not belong to the skin: its folder gets picture and INI,
  // while the text goes to the data folder. The INI names that file without a path.
  return w.Picture("background.png", bg) && w.Ini("News.ini", sections) && data.File("News.txt", lines);
}

// The frame "default" of res/Res/PictureFrame: a white mat cut in eight.
bool FramePieces(const TFolderWriter& w) {
  // Has to equal the 16 pixels that PictureFrameSkin takes off each side when it works out the
  // size of the photos.
  constexpr int kEdge = 16;
  const QImage mat = FrameMat(kEdge);
  const struct {
    const char* name;
    int column, row;
  } pieces[] = {{"TopLeft.png", 0, 0},  {"Top.png", 1, 0},        {"TopRight.png", 2, 0}, {"Left.png", 0, 1},
                {"Right.png", 2, 1},    {"BottomLeft.png", 0, 2}, {"Bottom.png", 1, 2},   {"BottomRight.png", 2, 2}};
  // Cuts each piece at column × 16, row × 16. The square at column 1, row 1 is missing from the
  // table, as that is where the picture shows. The first failed write ends the loop.
  for (const auto& piece : pieces)
    if (!w.Picture(piece.name, mat.copy(piece.column * kEdge, piece.row * kEdge, kEdge, kEdge))) return false;
  return true;
}

// A slide show of the pictures in the skin's Photos folder, in the frame.
bool PictureFrameSkin(const TFolderWriter& w) {
  // The photos come at the size the frame shows them (the item's MaxSize
  // less the 16-pixel frame pieces), so a slide is decoded without scaling.
  constexpr int kSize = 240, kPhotoW = kSize - 2 * 16, kPhotoH = kPhotoW * 3 / 4;
  // Shown by the panel when Photos holds no pictures.
  QImage empty = Card(kSize, kSize, kGraphite);
  {
    // The painter lives in a block of its own, so it has let go of the card before the card is
    // saved below.
    QPainter p(&empty);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(236, 240, 246));
    p.setFont(HanFont(16, true));
    p.drawText(QRectF(8, 70, kSize - 16, 30), Qt::AlignCenter, Q("相框"));
    p.setFont(HanFont(12));
    p.setPen(QColor(190, 198, 212));
    p.drawText(QRectF(16, 104, kSize - 32, 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               Q("把照片放进这个皮肤文件夹里的 Photos 文件夹"));
  }
  // The background's name stays empty, and no key names PicFrame_bg.png either, so its file name
  // must be kept as it is for the panel to find it. BitmapPath is the subfolder the photos are
  // written to.
  const std::vector<TSection> sections = {
      // Its photos are named by no key: a package takes the whole folder.
      System(kSize, kSize, "", {{"AllFilesInPath", "1"}}),
      Item("Item_Frame", "pictureframe", 30, Rect(0, 0, kSize, kSize),
           {{"MaxSize", std::to_string(kSize)}, {"FramePath", "default"}, {"BitmapPath", "Photos"}})};
  // The photos are painted at 208 × 156, the frame's 240 less 16 on each side, in the ratio 4 to
  // 3. Their suffix makes the writer save them as JPEG, and it creates the Photos folder with the
  // first of them.
  return w.Picture("PicFrame_bg.png", empty) && w.Picture("Photos/海上日出.jpg", SunriseOverSea(kPhotoW, kPhotoH)) &&
         w.Picture("Photos/远山.jpg", Mountains(kPhotoW, kPhotoH)) &&
         w.Picture("Photos/星空.jpg", StarryNight(kPhotoW, kPhotoH)) &&
         w.Picture("Photos/花田.jpg", FlowerField(kPhotoW, kPhotoH)) && w.Ini("PictureFrame.ini", sections);
}

// Processor, memory and the root file system, each with its bar. The
// processor and memory figures change every two seconds, the disk's every
// half minute: a monitor that ticks each second costs more than it tells.
bool SystemMonitorSkin(const TFolderWriter& w) {
  // Three rows of 40 pixels, each with a line of text and a bar 22 pixels below its top; together
  // with the head and foot the panel is 182 high.
  constexpr int kW = 260, kLeft = 22, kBarW = kW - 2 * kLeft, kBarH = 8, kFirst = 48, kRow = 40,
                kH = kFirst + 3 * kRow + 14;
  const struct {
    const char *label, *figure, *value, *bar;
    int interval;
    QColor from, to;
  } rows[] = {{"处理器", "<#CPU_Usage>%", "<#CPU_Usage>", "bar_cpu.png", 2, QColor(64, 200, 160), QColor(150, 230, 110)},
              {"内存", "<#MEM_MemoryLoad>% · 可用 <#MEM_AvailPhys> MB", "<#MEM_MemoryLoad>", "bar_memory.png", 2,
               QColor(70, 150, 255), QColor(120, 210, 255)},
              {"根分区 /", "<#DISK_C_PERCENT>% · 可用 <#DISK_C_FREE> GB", "<#DISK_C_PERCENT>", "bar_disk.png", 30,
               QColor(170, 110, 255), QColor(230, 130, 210)}};
  // Not const and saved last, because the loop below still paints the labels and the empty tracks
  // of the bars into it.
  QImage bg = Card(kW, kH,
                   {QColor(26, 40, 58, 208), QColor(12, 20, 32, 218), QColor(255, 255, 255, 60),
                    QColor(255, 255, 255, 38)});
  Divider(bg, 40, 16, kW - 16, QColor(255, 255, 255, 80));
  // The labels never change, so they are part of the background; each
  // figure ticks at its own pace and repaints only its own line and bar.
  const auto label = [&bg](const char* text, const QRect& at, const QFont& font, const QColor& ink) {
    // A painter for each call, ended when the call returns; this lets Pill paint into the same
    // background between two labels.
    QPainter p(&bg);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(at, Qt::AlignLeft | Qt::AlignVCenter, Q(text));
  };
  // The heading is drawn twice, first in dark and one pixel to the right and below, to imitate the
  // text shadow that the panel's own text items can ask for.
  label("系统监视", QRect(kLeft + 1, 13, 100, 22), HanFont(15, true), QColor(0, 0, 0, 110));
  label("系统监视", QRect(kLeft, 12, 100, 22), HanFont(15, true), Qt::white);
  std::vector<TSection> figures;
  for (int i = 0; i < 3; ++i) {
    const int top = kFirst + i * kRow;
    const std::string n = std::to_string(i);
    label(rows[i].label, QRect(kLeft, top, 90, 18), HanFont(12), QColor(0xC6, 0xD4, 0xE4));
    const QRect figure(kLeft + 70, top, kBarW - 70, 18);
    // Figure and bar become two items with the same interval, so they change together. They are
    // gathered in a list of their own while the background is being finished.
    figures.push_back(
        TextItem("Item_Figure" + n, rows[i].interval, figure, {{rows[i].figure, figure, 5, Font(kHan, 12, kWhite, true)}}));
    Pill(bg, QRectF(kLeft, top + 22, kBarW, kBarH), QColor(255, 255, 255, 30));
    if (!w.Picture(rows[i].bar, Bar(kBarW, kBarH, rows[i].from, rows[i].to))) return false;
    // The bar lies exactly on the pale track painted above, and its picture has the same 216 × 8
    // pixels. The values are percentages, hence the maximum of 100.
    figures.push_back(Item("Item_Bar" + n, "progressbar", rows[i].interval, Rect(kLeft, top + 22, kBarW, kBarH),
                           {{"ProgressbarType", "Horz"},
                            {"Value", rows[i].value},
                            {"MaxValue", "100"},
                            {"BitmapName", rows[i].bar}}));
  }
  // [system] has to be the first section, so the list starts with it and the figures are added
  // behind.
  std::vector<TSection> sections = {System(kW, kH, "background.png")};
  sections.insert(sections.end(), figures.begin(), figures.end());
  return w.Picture("background.png", bg) && w.Ini("SysMonitor.ini", sections);
}

// Two red lanterns swinging against each other over the lunar date.
bool LanternSkin(const TFolderWriter& w) {
  constexpr int kW = 220, kH = 204, kCellW = 80, kCellH = 120, kFrames = 8, kTop = 16;
  QImage bg = Card(kW, kH,
                   {QColor(40, 34, 72, 212), QColor(18, 16, 38, 222), QColor(255, 230, 200, 60),
                    QColor(255, 230, 200, 36)});
  // The beam ends at y 17 and the cells begin at 16, so the cords, which start at the top of their
  // cells, seem to come out of it.
  Pill(bg, QRectF(22, kTop - 5, kW - 44, 6), QColor(150, 60, 40, 230));
  std::vector<qreal> swing, against;
  for (int frame = 0; frame < kFrames; ++frame) {
    // One full swing spread over the eight frames: 0, 4.95, 7, 4.95, 0, -4.95, -7, -4.95 degrees.
    // The frame after the last would be 0 again, so the strip repeats without a jump. The other
    // lantern takes the opposite angles.
    swing.push_back(7 * std::sin(2 * M_PI * frame / kFrames));
    against.push_back(-swing.back());
  }
  // The component count comes from the same constant as the number of angles. The lanterns stand
  // at x 26 and 114, each 26 pixels from its side of the panel.
  const auto lantern = [&](const std::string& name, int left, const std::string& strip) {
    return Item(name, "ani", 1, Rect(left, kTop, kCellW, kCellH, 0, 1),
                {{"BitmapName", strip}, {"NumOfComponents", std::to_string(kFrames)}});
  };
  const std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      lantern("Item_Left", 26, "lantern.png"),
      lantern("Item_Right", kW - 26 - kCellW, "lantern_b.png"),
      TextItem("Item_Text", 60, QRect(kShadow, 140, kW - 2 * kShadow, 44),
               {{"农历<#LunarMonth><#LunarDay>", QRect(kShadow, 140, kW - 2 * kShadow, 22), 4,
                 Font(kHan, 15, "#FFD479", true, true)},
                {"<#LunarChineseEra>年 · <#LunarAnimal>年吉祥", QRect(kShadow, 164, kW - 2 * kShadow, 18), 4,
                 Font(kHan, 12, "#E8DCC8", false)}})};
  return w.Picture("background.png", bg) && w.Picture("lantern.png", LanternStrip(kCellW, kCellH, swing)) &&
         w.Picture("lantern_b.png", LanternStrip(kCellW, kCellH, against)) && w.Ini("Lanterns.ini", sections);
}

}  // namespace

// ---------------------------------------------------------------- notes

// A sticky note of width × height in one paper colour: a soft shadow, a
// darker band at the top for the note's buttons, ruled lines and a folded
// corner at the bottom right.
QImage NotePaper(int width, int height, const QColor& paper) {
  QImage image = Blank(width, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The margins are uneven because the shadow falls to the lower right. On a note of 200 × 214 the
  // sheet covers x 4..194 and y 2..206, and the widest shadow layer ends just at the right and
  // bottom edges of the picture.
  const QRectF sheet(4, 2, width - 10, height - 10);
  for (int i = 5; i > 0; --i) {
    QPainterPath path;
    path.addRoundedRect(sheet.adjusted(-i + 2, -i + 4, i, i + 3), 4 + i, 4 + i);
    p.fillPath(path, QColor(0, 0, 0, 9));
  }
  constexpr qreal fold = 18;
  QPainterPath shape;
  shape.moveTo(sheet.topLeft());
  shape.lineTo(sheet.topRight());
  // Here the outline leaves out the corner: it runs slantwise from 18 pixels above the bottom to
  // 18 pixels before the right side. The flap painted later covers the paper on the inner side of
  // this slant.
  shape.lineTo(sheet.right(), sheet.bottom() - fold);
  shape.lineTo(sheet.right() - fold, sheet.bottom());
  shape.lineTo(sheet.bottomLeft());
  shape.closeSubpath();
  QLinearGradient fill(sheet.topLeft(), sheet.bottomLeft());
  fill.setColorAt(0, paper.lighter(106));
  fill.setColorAt(1, paper);
  p.fillPath(shape, fill);
  p.save();
  // Keeps the band and the rules on the paper, so that none of them can cross the cut corner. The
  // clip is lifted before the flap and the outline, whose stroke lies half outside the shape.
  p.setClipPath(shape);
  // The band reaches from y 2 to 30. NoteTemplate places its buttons and the page counter at y 6
  // to 26, inside it.
  p.fillRect(QRectF(sheet.left(), sheet.top(), sheet.width(), 28), paper.darker(112));
  QColor rule = paper.darker(125);
  rule.setAlpha(90);
  p.setPen(QPen(rule, 1));
  // One rule under each line of the note's text (from y 40, 16 pixels a line).
  for (qreal y = 56.5; y < sheet.bottom() - 8; y += 16)
    p.drawLine(QPointF(sheet.left() + 10, y), QPointF(sheet.right() - 10, y));
  p.restore();
  QPainterPath corner;
  corner.moveTo(sheet.right(), sheet.bottom() - fold);
  corner.lineTo(sheet.right() - fold, sheet.bottom() - fold + 2);
  corner.lineTo(sheet.right() - fold, sheet.bottom());
  corner.closeSubpath();
  p.fillPath(corner, paper.darker(130));
  p.setPen(QPen(paper.darker(140), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  return image;
}

// Half the length of each bar is 0.24 of the cell's height, about 4.6 pixels in a strip 20 high.
// Round caps add a pixel at each end.
void PlusGlyph(QPainter& p, const QRectF& cell, const QColor& ink) {
  const QPointF c = cell.center();
  const qreal s = cell.height() * 0.24;
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-s, 0), c + QPointF(s, 0));
  p.drawLine(c + QPointF(0, -s), c + QPointF(0, s));
}

// The factor is smaller than the plus sign's because these strokes run diagonally: 0.19 each way
// makes a half length of 0.27 of the height, so both glyphs look about equally large.
void CrossGlyph(QPainter& p, const QRectF& cell, const QColor& ink) {
  const QPointF c = cell.center();
  const qreal s = cell.height() * 0.19;
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-s, -s), c + QPointF(s, s));
  p.drawLine(c + QPointF(-s, s), c + QPointF(s, -s));
}

// The note template that the first start installs and that new notes are
// copied from: the note skin, its button strips and the paper in the eight
// colours of the note dialog.
bool NoteTemplate(const TFolderWriter& w) {
  constexpr int kW = 200, kH = 214, kButton = 22, kButtonH = 20, kBandTop = 6;
  // The index becomes part of the file name below, so the order counts: the first colour gets the
  // plain name and the others the numbers 1 to 7.
  const QColor papers[8] = {QColor(255, 236, 140), QColor(255, 196, 210), QColor(190, 236, 170), QColor(176, 214, 250),
                            QColor(216, 196, 244), QColor(255, 204, 150), QColor(250, 250, 246), QColor(214, 218, 224)};
  const QColor ink(92, 74, 40), plate(255, 255, 255, 50);
  // The top of 40 is tied to NotePaper, whose first rule at y 56.5 lies 16 pixels below it, under
  // the first line. Moving this area or changing the font's line height would take the text off
  // the rules.
  const QRect note(14, 40, 172, 148);
  const auto button = [&](const std::string& name, int left, const std::string& picture, const std::string& command,
                          const std::string& hint) {
    return Button(name, QRect(left, kBandTop, kButton, kButtonH), picture, command, hint);
  };
  // The space between the two left and the two right buttons, x 60 to 140. In the INI it is
  // relative to the note area, which makes it 46/-34: the negative top puts it up in the band.
  const QRect counter(60, kBandTop, 80, kButtonH);
  const std::vector<TSection> sections = {
      System(kW, kH, ""),
      Item("Item0", "memoedit", 0, Rect(note),
           {{"Font", Font("微软雅黑", 13, "#4A3B1E", false)},
            {"EditColor", "#FFF7CC"},
            {"BackgroundBitmapName", "Frame_bg.png"},
            {"Hint", "双击编辑便签，单击便签其他地方保存"}}),
      button("Item1", 10, "note_add.png", "<!shortnote_add>", "新建一页"),
      button("Item2", 34, "note_del.png", "<!shortnote_del>", "删除这一页"),
      button("Item3", 144, "note_prev.png", "<!shortnote_turn->", "上一页"),
      button("Item4", 168, "note_next.png", "<!shortnote_turn+>", "下一页"),
      {"Item5",
       {{"Item0Rect", Rect(counter.translated(-note.topLeft()), 4)}, {"Item0Font", Font("Tahoma", 12, "#5C4A28", true)}}}};
  // The [copy] list has to name each file that a note is made of, so a new button strip needs an
  // entry here as well. The papers are not in it.
  bool written = w.Ini("note.ini", sections) &&
                 w.Ini("default.ini", {{"copy",
                                        {{"File1", "note.ini"},
                                         {"File2", "note_add.png"},
                                         {"File3", "note_del.png"},
                                         {"File4", "note_prev.png"},
                                         {"File5", "note_next.png"}}}}) &&
                 w.Picture("note_add.png", ButtonStrip(kButton, kButtonH, PlusGlyph, plate, ink)) &&
                 w.Picture("note_del.png", ButtonStrip(kButton, kButtonH, CrossGlyph, plate, ink)) &&
                 w.Picture("note_prev.png", ButtonStrip(kButton, kButtonH, LeftChevron, plate, ink)) &&
                 w.Picture("note_next.png", ButtonStrip(kButton, kButtonH, RightChevron, plate, ink));
  // The condition includes the result so far, so nothing more is written after a failure. The name
  // for index 0 carries no number and is the one that note.ini uses as its background.
  for (int i = 0; i < 8 && written; ++i)
    written = w.Picture(i == 0 ? "Frame_bg.png" : "Frame_bg" + std::to_string(i) + ".png", NotePaper(kW, kH, papers[i]));
  return written;
}

// The SMS composer: the message box, the recipient's number, the status
// line with the account's credit and the message count, the buttons of the
// SMS commands, and below them the pane where the result of the last
// sending shows (its transparent text item draws no background, so it has
// a box of its own). The status that the SMS item writes into [Item1]
// "Item0" shows through the text item there; the item's own copy of it is
// drawn in a clear font.
bool SMSSkin(const TFolderWriter& w) {
  constexpr int kW = 240, kH = 416, kButtonW = 48, kButtonH = 24, kButtonTop = 248;
  // These three areas are used twice, for the boxes painted into the background and, a few pixels
  // smaller, for the fields of the INI, so that the text never touches the outline.
  const QRect message(16, 40, 208, 124), number(16, 190, 208, 26), result(16, 302, 208, 96);
  QImage bg = Card(kW, kH, kPaperCard);
  Pill(bg, QRectF(message), QColor(43, 52, 69, 10));
  {
    QPainter p(&bg);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(43, 52, 69, 60), 1));
    p.setBrush(QColor(255, 255, 255, 230));
    // Moved in by half a pixel, so that the one-pixel outline falls on whole pixels and stays
    // sharp.
    p.drawRoundedRect(QRectF(message).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.drawRoundedRect(QRectF(number).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setBrush(QColor(246, 248, 252));
    p.drawRoundedRect(QRectF(result).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  const std::string ink = "#2B3445";
  // Not const, as more is added later. The order counts: index 0 is [system], 1 is Item0 and 2 is
  // Item1, and the line after this list reaches Item1 by that index to give it a font whose last
  // field, the opacity, is 0 instead of the usual 255.
  std::vector<TSection> sections = {
      System(kW, kH, "background.png"),
      Item("Item0", "smsedit", 0, Rect(0, 0, kW, kH),
           {{"SMS0Rect", Rect(message.adjusted(5, 4, -5, -4))},
            {"SMS0Font", Font("微软雅黑", 13, ink, false)},
            {"SMS0EditColor", "#FFFFFF"},
            {"SMS0EditText", ""},
            {"SMS1Rect", Rect(number.adjusted(5, 3, -5, -3))},
            {"SMS1Font", Font("Tahoma", 14, ink, true)},
            {"SMS1EditColor", "#FFFFFF"},
            {"SMS1EditText", ""},
            {"Hint", "双击输入框编辑，单击面板其他地方保存"}}),
      TextItem("Item1", 0, QRect(16, 222, 208, 20),
               {{"账户余额：0 短信条数0", QRect(20, 222, 200, 20), 3, Font("微软雅黑", 12, "#5A6780", false)}}),
      TextItem("Item2", 0, QRect(0, 0, kW, 40),
               {{"发送短信", QRect(22, 12, 120, 24), 3, Font("微软雅黑", 15, ink, true)},
                {"收信人号码", QRect(20, 168, 200, 20), 3, Font("微软雅黑", 12, "#5A6780", false)},
                {"发送结果", QRect(20, 280, 200, 20), 3, Font("微软雅黑", 12, "#5A6780", false)}})};
  // The status line of [Item1] is the text item's; the SMS item draws its
  // own copy unseen.
  sections[2].keys.push_back({"Font", "Arial/11/#000000/0/0/0/0/0/0"});
  const std::vector<std::pair<std::string, std::string>> buttons = {{"联系人", "<!SMS_SelectSMSContacts>"},
                                                                    {"结果", "<!SMS_ShowSendSMSResult>"},
                                                                    {"清空", "<!SMS_ClearSMSContent>"},
                                                                    {"发送", "<!SMS_SendSMSFromTekoni>"}};
  // The sections become Item3 to Item6, following the three items above. A step of 54 puts the
  // 48-pixel buttons at x 16, 70, 124 and 178, so the last one ends at 226, near the right end of
  // the boxes at 224.
  for (size_t i = 0; i < buttons.size(); ++i) {
    const auto& [caption, command] = buttons[i];
    TSection button = Button("Item" + std::to_string(3 + i), QRect(16 + int(i) * 54, kButtonTop, kButtonW, kButtonH),
                             "btn_sms.png", command, caption);
    button.keys.push_back({"Caption", caption});
    button.keys.push_back({"Font", Font("微软雅黑", 12, "#FFFFFF", true)});
    sections.push_back(std::move(button));
  }
  // The result pane starts out empty and with Enable 0. Its Rect is the painted box less a margin
  // of 6 and 4 pixels.
  sections.push_back(Item("Item8", "transparentmemoedit", 0, Rect(result.adjusted(6, 4, -6, -4)),
                          {{"Enable", "0"}, {"TransText", ""}, {"TransFont", Font("微软雅黑", 12, ink, false)}}));
  // One strip serves all four buttons. Its plate is already fairly dense, with alpha 200, so that
  // the white captions can be read on the light card.
  return w.Picture("background.png", bg) &&
         w.Picture("btn_sms.png", ButtonStrip(kButtonW, kButtonH, nullptr, QColor(47, 128, 237, 200), Qt::white)) &&
         w.Ini("SMS.ini", sections);
}

int main(int argc, char** argv) {
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform is chosen when this object is built, so the variable has to be set before it; a
  // value already given by the user is kept. Fonts and text painting need the application object
  // to exist.
  QGuiApplication app(argc, argv);
  // Checked after the application is built, because Qt takes the options it knows out of argc and
  // argv. What is left must be the program's name and the one folder.
  if (argc != 2) {
    std::fprintf(stderr, "usage: makepanelskins RESFOLDER\n");
    return 2;
  }
  // The argument comes in the encoding of the system and not in GBK like the literals, so it is
  // converted separately.
  const QDir res(QString::fromLocal8Bit(argv[1]));
  const QDir skins(res.filePath(QStringLiteral("skins")));
  // One long chain: the first skin that cannot be written stops the run, and what was written
  // before stays. Each brace pair builds a TFolderWriter from a base folder and a name below it;
  // skins go under skins/, while shared hands, labels, frames, notes and the sayings go elsewhere
  // under the resource folder.
  const bool written = DefaultSkin({skins, "Default"}) && DigitalClockSkin({skins, "数字时钟"}) &&
                       SystemInfoSkin({skins, "系统信息"}) && CountdownSkin({skins, "倒计时"}) &&
                       TimerSkin({skins, "秒表"}, {"Stopwatch.ini",
                                                   "timerorder+",
                                                   "秒表",
                                                   "按钮或右键菜单开始、暂停和继续计时",
                                                   "23",
                                                   "59",
                                                   "59",
                                                   {QColor(30, 120, 90, 205), QColor(14, 70, 56, 215),
                                                    QColor(255, 255, 255, 64), QColor(255, 255, 255, 44)}}) &&
                       TimerSkin({skins, "定时器"}, {"Timer.ini",
                                                     "timerorder-",
                                                     "定时 25 分钟",
                                                     "按钮或右键菜单开始、暂停和继续倒数",
                                                     "00",
                                                     "25",
                                                     "00",
                                                     {QColor(196, 110, 30, 210), QColor(140, 66, 14, 220),
                                                      QColor(255, 240, 210, 80), QColor(255, 245, 225, 54)}}) &&
                       MonthCalendarSkin({skins, "月历"}) && AnalogueClockSkin({skins, "指针时钟"}) &&
                       WorldClockSkin({skins, "世界时钟"}) && NumberClockSkin({skins, "数码时钟"}) &&
                       EventBoardSkin({skins, "日程"}) && RemindListSkin({skins, "今日提醒"}) &&
                       FeedSkin({skins, "订阅"}) && AlmanacSkin({skins, "黄历"}) &&
                       SayingsSkin({skins, "每日一句"}, {res, "Data"}) && PictureFrameSkin({skins, "相框"}) &&
                       SystemMonitorSkin({skins, "系统监视"}) && LanternSkin({skins, "灯笼"}) &&
                       WeatherSkin({skins, "天气"}) &&
                       SearchSkin({skins, "搜索"}) && MarqueeSkin({skins, "走马灯"}) && SMSSkin({skins, "短信"}) &&
                       NoteTemplate({res, "Res/Note/default"}) &&
                       HandSkin({res, "Res/ClockHand"}, kClassicHands) && HandSkin({res, "Res/ClockHand"}, kSlimHands) &&
                       LabelPieces({res, "Res/Labels/default"}) && FramePieces({res, "Res/PictureFrame/default"}) &&
                       QDir().mkpath(res.filePath(QStringLiteral("Res"))) &&
                       Poofs().save(res.filePath(QStringLiteral("Res/poofs.png")));
  // The message names the folder alone and not the file that failed. The exit code is 1 for a
  // failed write and 2 for wrong arguments, so a calling script can tell them apart.
  if (!written) {
    std::fprintf(stderr, "makepanelskins: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
