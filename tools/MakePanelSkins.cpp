// makepanelskins RESFOLDER: writes the default desktop-panel skins (their
// pictures and INI files) into RESFOLDER/skins/ and the closing animation's
// picture into RESFOLDER/Res/poofs.png. The output is committed in res/; run
// this again after changing a skin here.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Text.h"

namespace {

// ---------------------------------------------------------------- pictures

QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

struct TCardStyle {
  QColor top, bottom;  // the card's gradient
  QColor edge;         // its outline
  QColor glow;         // a light sheen at its top left
};

constexpr int kShadow = 8;  // room for the soft shadow around a card
constexpr qreal kRadius = 14;

// The card of a panel of width × height: a translucent rounded rectangle
// with a soft shadow below it.
QRectF CardRect(int width, int height) {
  return QRectF(kShadow, kShadow - 3, width - 2 * kShadow, height - 2 * kShadow);
}

QImage Card(int width, int height, const TCardStyle& style) {
  QImage image = Blank(width, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = CardRect(width, height);
  // The shadow: the card's shape, blurred by stacking fading outlines.
  for (int i = kShadow; i > 0; --i) {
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
  p.setClipPath(shape);
  QRadialGradient sheen(card.topLeft() + QPointF(card.width() * 0.2, 0), card.width() * 0.6);
  sheen.setColorAt(0, style.glow);
  sheen.setColorAt(1, Qt::transparent);
  p.fillRect(card, sheen);
  p.restore();
  p.setPen(QPen(style.edge, 1.2));
  p.drawPath(shape);
  return image;
}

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

void Pill(QImage& image, const QRectF& rect, const QColor& color) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

QFont DigitFont(int pixels) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

// A strip of the ten digits 0..9 side by side, each on a dark tile with a
// fold across its middle.
QImage DigitStrip(int cellWidth, int cellHeight) {
  QImage image = Blank(cellWidth * 10, cellHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const qreal radius = cellWidth * 0.18;
  for (int digit = 0; digit < 10; ++digit) {
    const QRectF tile(digit * cellWidth + 1, 1, cellWidth - 2, cellHeight - 2);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, QColor(70, 76, 88, 235));
    fill.setColorAt(0.5, QColor(44, 48, 58, 235));
    fill.setColorAt(0.51, QColor(34, 37, 45, 240));
    fill.setColorAt(1, QColor(24, 26, 32, 240));
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(fill);
    p.drawRoundedRect(tile, radius, radius);
    p.setFont(DigitFont(int(cellHeight * 0.78)));
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(tile.translated(0, 1.5), Qt::AlignCenter, QString::number(digit));
    p.setPen(QColor(245, 247, 250));
    p.drawText(tile, Qt::AlignCenter, QString::number(digit));
    p.setPen(QPen(QColor(0, 0, 0, 150), 1));
    p.drawLine(QPointF(tile.left(), tile.center().y()), QPointF(tile.right(), tile.center().y()));
  }
  return image;
}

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
    const double t = (frame + 1.0) / kFrames;  // 0.2 .. 1
    const QPointF centre(frame * kFrame + kFrame / 2.0, kFrame / 2.0);
    const double spread = 10 + 30 * t, radius = 14 + 22 * t;
    const int alpha = int(235 * (1.15 - t));
    for (const auto& puff : puffs) {
      const double a = puff.angle * M_PI / 180;
      const QPointF at = centre + QPointF(std::cos(a), std::sin(a)) * spread * puff.distance;
      const double r = radius * puff.size;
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

// ---------------------------------------------------------------- skin files

// One section of a skin file: its name and its Key=Value lines, GBK like
// every skin text (the narrow literals here are compiled as GB18030).
struct TSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
};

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
  return std::to_string(left) + "/" + std::to_string(top) + "/" + std::to_string(width) + "/" + std::to_string(height) +
         "/" + std::to_string(align) + "/" + std::to_string(horizontal);
}

// A font spec: face, size, colour, bold, then no italic, underline or
// strike-out, no angle, full opacity; with a soft dark shadow when asked.
std::string Font(const std::string& face, int size, const std::string& color, bool bold, bool shadow = false) {
  std::string spec = face + "/" + std::to_string(size) + "/" + color + "/" + (bold ? "1" : "0") + "/0/0/0/0/255";
  if (shadow) spec += "/1/1/1/#000000/110";
  return spec;
}

// One line of a text item: its text, where it stands on the panel, the
// Align of its Rect and its font.
struct TLine {
  std::string text;
  QRect rect;
  int align;
  std::string font;
};

// A text item covering area, with these lines (their Rects are written
// relative to the area, as the item reads them).
TSection TextItem(const std::string& name, int interval, const QRect& area, const std::vector<TLine>& lines) {
  TSection section{name,
                   {{"Type", "text"},
                    {"Interval", std::to_string(interval)},
                    {"Rect", Rect(area.left(), area.top(), area.width(), area.height())}}};
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string item = "Item" + std::to_string(n);
    const QRect r = lines[n].rect.translated(-area.topLeft());
    section.keys.push_back({item, lines[n].text});
    section.keys.push_back({item + "Rect", Rect(r.left(), r.top(), r.width(), r.height(), lines[n].align)});
    section.keys.push_back({item + "Font", lines[n].font});
  }
  return section;
}

TSection System(int width, int height, const std::string& background) {
  return {"system",
          {{"Width", std::to_string(width)},
           {"Height", std::to_string(height)},
           {"BackgroundBitmapName", background},
           {"BackgroundBitmapRect", "0/0/0/0/0/0"}}};
}

// A skin folder being written: its pictures and its skin file.
class TSkinWriter {
 public:
  TSkinWriter(const QDir& skins, const std::string& folder) : dir_(skins.filePath(Utf8(folder))) {}
  bool Picture(const std::string& name, const QImage& image) const {
    return QDir().mkpath(dir_) && image.save(QDir(dir_).filePath(Utf8(name)), "PNG");
  }
  bool Ini(const std::string& name, const std::vector<TSection>& sections) const {
    QFile file(QDir(dir_).filePath(Utf8(name)));
    const std::string text = IniText(sections);
    return QDir().mkpath(dir_) && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.data(), qint64(text.size())) == qint64(text.size());
  }

 private:
  static QString Utf8(const std::string& gbk) { return QString::fromStdString(GbkToUtf8(gbk)); }
  QString dir_;
};

const std::string kWhite = "#FFFFFF";

// The date card: the time, the date with its weekday and the lunar date.
bool DefaultSkin(const TSkinWriter& w) {
  constexpr int kW = 260, kH = 150, kSplit = 78;
  QImage bg = Card(
      kW, kH, {QColor(40, 58, 92, 205), QColor(22, 30, 52, 215), QColor(255, 255, 255, 70), QColor(255, 255, 255, 50)});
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
  return w.Picture("background.png", bg) && w.Ini("default.ini", sections);
}

// A clock of picture digits: hours and minutes in large cells, seconds in
// small ones, the date below.
bool DigitalClockSkin(const TSkinWriter& w) {
  constexpr int kW = 220, kH = 92, kBig = 28, kBigH = 44, kSmall = 15, kSmallH = 24;
  const QImage bg = Card(
      kW, kH, {QColor(30, 32, 38, 200), QColor(12, 13, 16, 215), QColor(255, 255, 255, 60), QColor(255, 255, 255, 36)});
  const auto digits = [](const std::string& name, const std::string& strip, const std::string& index, int left, int top,
                         int cell, int height) {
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
  return w.Picture("background.png", bg) && w.Picture("digits.png", DigitStrip(kBig, kBigH)) &&
         w.Picture("digits_small.png", DigitStrip(kSmall, kSmallH)) && w.Picture("colon.png", Colon(12, kBigH)) &&
         w.Ini("Rewind.ini", sections);
}

// System figures: processor, memory, drive C, network and time since start.
bool SystemInfoSkin(const TSkinWriter& w) {
  const std::pair<const char*, const char*> rows[] = {
      {"处理器", "<#CPU_Usage>%"},       {"内存占用", "<#MEM_MemoryLoad>%"}, {"可用内存", "<#MEM_AvailPhys> MB"},
      {"C 盘可用", "<#DISK_C_FREE> GB"}, {"下载", "<#NET_Packet_In> KB/s"},  {"上传", "<#NET_Packet_Out> KB/s"}};
  constexpr int kRows = 6, kRow = 22, kFirst = 44, kW = 240, kH = kFirst + kRows * kRow + 14, kLeft = 22,
                kRight = kW - 22, kLabel = 80;
  QImage bg = Card(
      kW, kH, {QColor(24, 60, 64, 205), QColor(12, 32, 38, 215), QColor(255, 255, 255, 64), QColor(255, 255, 255, 40)});
  Divider(bg, 36, 16, kW - 16, QColor(255, 255, 255, 90));
  std::vector<TLine> lines = {
      {"系统信息", QRect(kLeft, 10, 120, 22), 3, Font("微软雅黑", 15, kWhite, true, true)},
      {"<#OSElapsedTime>", QRect(kRight - 110, 10, 110, 22), 5, Font("微软雅黑", 11, "#A8D0CC", false)}};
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
bool CountdownSkin(const TSkinWriter& w) {
  constexpr int kW = 220, kH = 132;
  QImage bg =
      Card(kW, kH,
           {QColor(176, 44, 44, 210), QColor(112, 20, 28, 220), QColor(255, 220, 180, 90), QColor(255, 230, 200, 70)});
  Divider(bg, 96, 20, kW - 20, QColor(255, 230, 200, 100));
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
  std::string ini, type, title, hint;
  std::string hours, minutes, seconds;  // the target of a count-up, the start of a count-down
  TCardStyle style;
};

bool TimerSkin(const TSkinWriter& w, const TTimerSkin& s) {
  constexpr int kW = 220, kH = 104, kField = 48, kTop = 36, kLeft = 30, kStep = kField + 16;
  QImage bg = Card(kW, kH, s.style);
  QPainter p(&bg);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(QRectF(kLeft + i * kStep, kTop, kField, kField), 10, 10);
    if (i == 0) continue;
    const qreal x = kLeft + i * kStep - 8;
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(x, kTop + 17), 2.5, 2.5);
    p.drawEllipse(QPointF(x, kTop + 31), 2.5, 2.5);
  }
  p.end();
  // The fields' Rects are relative to the item.
  const auto field = [&](int i) { return Rect(i * kStep, 0, kField, kField, 4); };
  const std::vector<TSection> sections = {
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
  return w.Picture("background.png", bg) && w.Ini(s.ini, sections);
}

}  // namespace

int main(int argc, char** argv) {
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: makepanelskins RESFOLDER\n");
    return 2;
  }
  const QDir res(QString::fromLocal8Bit(argv[1]));
  const QDir skins(res.filePath(QStringLiteral("skins")));
  const bool written = DefaultSkin({skins, "Default"}) && DigitalClockSkin({skins, "数字时钟"}) &&
                       SystemInfoSkin({skins, "系统信息"}) && CountdownSkin({skins, "倒计时"}) &&
                       TimerSkin({skins, "秒表"}, {"Stopwatch.ini",
                                                   "timerorder+",
                                                   "秒表",
                                                   "右键菜单里开始、暂停和继续计时",
                                                   "23",
                                                   "59",
                                                   "59",
                                                   {QColor(30, 120, 90, 205), QColor(14, 70, 56, 215),
                                                    QColor(255, 255, 255, 64), QColor(255, 255, 255, 44)}}) &&
                       TimerSkin({skins, "定时器"}, {"Timer.ini",
                                                     "timerorder-",
                                                     "定时 25 分钟",
                                                     "右键菜单里开始、暂停和继续倒数",
                                                     "00",
                                                     "25",
                                                     "00",
                                                     {QColor(196, 110, 30, 210), QColor(140, 66, 14, 220),
                                                      QColor(255, 240, 210, 80), QColor(255, 245, 225, 54)}}) &&
                       QDir().mkpath(res.filePath(QStringLiteral("Res"))) &&
                       Poofs().save(res.filePath(QStringLiteral("Res/poofs.png")));
  if (!written) {
    std::fprintf(stderr, "makepanelskins: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
