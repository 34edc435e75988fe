// makenoteskins FOLDER: writes the note-window skins (pictures and their
// INI files) into FOLDER, the program's Res/WinRemind/. The output is
// committed in res/; run this again after changing a skin here.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <string>

namespace {

struct TSkin {
  QString picture;   // below the folder
  std::string ini;   // below the folder
  QColor top, bottom, band, line, glow;
  std::string titleColor, textColor;
};

constexpr int kWidth = 360, kHeight = 160, kShadow = 10, kRadius = 16;
const QRectF kCard(kShadow, kShadow - 3, kWidth - 2 * kShadow, kHeight - 2 * kShadow);

// A soft shadow: the card's shape, blurred by stacking fading outlines.
void DrawShadow(QPainter& p) {
  for (int i = kShadow; i > 0; --i) {
    QPainterPath path;
    path.addRoundedRect(kCard.adjusted(-i, -i + 3, i, i + 3), kRadius + i, kRadius + i);
    p.fillPath(path, QColor(0, 0, 0, 5));
  }
}

QImage Card(const TSkin& s) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawShadow(p);

  QPainterPath card;
  card.addRoundedRect(kCard, kRadius, kRadius);
  QLinearGradient paper(kCard.topLeft(), kCard.bottomLeft());
  paper.setColorAt(0, s.top);
  paper.setColorAt(1, s.bottom);
  p.fillPath(card, paper);

  // The title band, a light sheen in its corner and the divider below it.
  p.save();
  p.setClipPath(card);
  p.fillRect(QRectF(kCard.left(), kCard.top(), kCard.width(), 36), s.band);
  QRadialGradient sheen(kCard.topLeft() + QPointF(30, 0), 150);
  sheen.setColorAt(0, s.glow);
  sheen.setColorAt(1, Qt::transparent);
  p.fillRect(kCard, sheen);
  p.restore();
  p.setPen(QPen(s.line, 1));
  p.drawLine(QPointF(kCard.left() + 14, kCard.top() + 36.5), QPointF(kCard.right() - 14, kCard.top() + 36.5));

  // A small bell at the title's right.
  p.setPen(Qt::NoPen);
  p.setBrush(s.line);
  const QPointF bell(kCard.right() - 24, kCard.top() + 18);
  QPainterPath body;
  body.moveTo(bell + QPointF(-7, 5));
  body.cubicTo(bell + QPointF(-6, -9), bell + QPointF(6, -9), bell + QPointF(7, 5));
  body.closeSubpath();
  p.drawPath(body);
  p.drawEllipse(bell + QPointF(0, 7), 2.2, 2.2);

  // The outline.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(s.line, 1.2));
  p.drawPath(card);
  return image;
}

std::string Ini(const TSkin& s, const std::string& pictureName) {
  const int left = int(kCard.left()) + 16, top = int(kCard.top());
  const std::string width = std::to_string(int(kCard.width()) - 32 - 22);
  return "[skin]\r\nFileName=" + pictureName + "\r\n" +                                   //
         "Title=" + std::to_string(left) + "/" + std::to_string(top + 9) + "/" + width + "/22\r\n" +
         "TitleFont=宋体/14/" + s.titleColor + "/1/0/0/0/\r\n" +                           //
         "Text=" + std::to_string(left) + "/" + std::to_string(top + 46) + "/" +
         std::to_string(int(kCard.width()) - 32) + "/" + std::to_string(int(kCard.height()) - 56) + "\r\n" +
         "TextFont=宋体/13/" + s.textColor + "/0/0/0/0/\r\n";
}

bool Write(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: makenoteskins FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  // The default skin's picture is named "default", the name the note falls
  // back on when a reminder names no skin.
  const TSkin skins[] = {
      {"default", "default.ini", QColor(255, 248, 214, 240), QColor(252, 234, 170, 240), QColor(255, 230, 140, 120),
       QColor(196, 150, 40, 200), QColor(255, 255, 255, 110), "#6B4A00", "#3D3320"},
      {"Blue/Note.png", "Blue/Note.ini", QColor(64, 128, 214, 235), QColor(28, 72, 156, 235),
       QColor(255, 255, 255, 34), QColor(200, 225, 255, 190), QColor(255, 255, 255, 70), "#FFFFFF", "#E6F0FF"},
  };
  for (const TSkin& s : skins) {
    const QString picture = folder.filePath(s.picture);
    if (!QDir().mkpath(QFileInfo(picture).path()) || !Card(s).save(picture, "PNG") ||
        !Write(folder.filePath(QString::fromStdString(s.ini)),
               QByteArray::fromStdString(Ini(s, s.picture.toStdString())))) {
      std::fprintf(stderr, "makenoteskins: cannot write %s\n", qPrintable(picture));
      return 1;
    }
  }
  return 0;
}
