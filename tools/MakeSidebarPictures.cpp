// makesidebarpictures RESFOLDER: draws the side bar's pictures into
// RESFOLDER/Res/Sidebar/: the strip "default/Right Hover.png" (stretched
// over the whole bar), the head "tb_bg1.png" (150 x 62) and the two buttons
// "tb_add.png" and "tb_del.png" (31 x 22 a look, the normal, hover and
// pressed looks stacked). The output is committed in res/; run this again
// after changing a picture here.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A tall pane of dark glass with a light left edge.
QImage Strip() {
  QImage image = Blank(142, 256);
  QPainter p(&image);
  QLinearGradient fill(0, 0, 142, 0);
  fill.setColorAt(0, QColor(24, 34, 52, 120));
  fill.setColorAt(0.15, QColor(24, 34, 52, 165));
  fill.setColorAt(1, QColor(14, 20, 32, 190));
  p.fillRect(image.rect(), fill);
  p.fillRect(QRect(0, 0, 1, 256), QColor(190, 210, 240, 150));
  p.fillRect(QRect(1, 0, 1, 256), QColor(120, 150, 200, 60));
  return image;
}

// The head: a lighter band holding the two buttons, with a rule below.
QImage Head() {
  QImage image = Blank(150, 62);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, 0, 44);
  band.setColorAt(0, QColor(92, 120, 168, 235));
  band.setColorAt(1, QColor(42, 60, 96, 235));
  QPainterPath shape;
  shape.addRoundedRect(QRectF(2, 4, 138, 40), 6, 6);
  p.fillPath(shape, band);
  p.setPen(QPen(QColor(200, 220, 250, 170), 1));
  p.drawPath(shape);
  p.setPen(QPen(QColor(170, 195, 235, 120), 1));
  p.drawLine(QPointF(8, 54.5), QPointF(134, 54.5));
  return image;
}

// One button face per look (0 normal, 1 hover, 2 pressed), Width wide from
// the left, with its glyph drawn by Glyph.
template <typename TGlyph>
QImage Button(int Width, TGlyph Glyph) {
  QImage image = Blank(31, 66);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor tops[] = {QColor(120, 150, 200), QColor(150, 190, 245), QColor(60, 85, 130)};
  const QColor bottoms[] = {QColor(58, 80, 122), QColor(80, 120, 180), QColor(40, 58, 92)};
  for (int look = 0; look < 3; ++look) {
    const int y = look * 22, shift = look == 2 ? 1 : 0;
    QLinearGradient face(0, y, 0, y + 22);
    face.setColorAt(0, tops[look]);
    face.setColorAt(1, bottoms[look]);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, y + 1.5, Width - 1, 19), 4, 4);
    p.fillPath(shape, face);
    p.setPen(QPen(look == 1 ? QColor(235, 245, 255) : QColor(210, 225, 250, 200), 1));
    p.drawPath(shape);
    p.setPen(QPen(QColor(255, 255, 255, look == 2 ? 210 : 245), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Glyph(p, QPointF(Width / 2.0 + shift, y + 11 + shift));
  }
  return image;
}

bool Save(const QImage& image, const QString& file) {
  if (image.save(file)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: makesidebarpictures RESFOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + "/Res/Sidebar/";
  QDir().mkpath(folder + "default");
  // Add: a plus.
  const QImage add = Button(24, [](QPainter& p, QPointF c) {
    p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
    p.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
  });
  // Hide: two chevrons toward the screen's edge.
  const QImage hide = Button(31, [](QPainter& p, QPointF c) {
    for (const double dx : {-4.0, 2.0}) {
      const QPointF tip = c + QPointF(dx + 3, 0);
      p.drawLine(tip + QPointF(-4, -4), tip);
      p.drawLine(tip, tip + QPointF(-4, 4));
    }
  });
  const bool ok = Save(Strip(), folder + "default/Right Hover.png") && Save(Head(), folder + "tb_bg1.png") &&
                  Save(add, folder + "tb_add.png") && Save(hide, folder + "tb_del.png");
  return ok ? 0 : 1;
}
