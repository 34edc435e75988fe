// makeweatherres RESFOLDER CITYTABLE: writes the weather resources into
// RESFOLDER: the default icon set Res/WeatherIcon/Default/ (a picture per
// condition and its weather.ini), and in each language folder of Lang/ the
// condition phrases WeatherDesc.ini (enciphered), the wind directions
// WeatherWindDesc.ini, the city codes WeatherCityCode.ini and the sun
// macros' city coordinates CityAstronomy.dat made from CITYTABLE
// (tools/WeatherCities.txt). The output is committed in res/.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkEncrypt.h"

namespace {

// ---------------------------------------------------------------- icons

constexpr int kIcon = 128;  // the pictures' size; skins scale them down

// Ink maps each tone to two shades, and Cloud blends from the top shade to the bottom one. A new
// tone needs its own pair in Ink, because a value without a case falls through to the dark
// colours.
enum TCloudTone { kLight, kGrey, kDark };

QColor Ink(TCloudTone tone, bool top) {
  switch (tone) {
    case kLight:
      return top ? QColor(255, 255, 255) : QColor(214, 224, 238);
    case kGrey:
      return top ? QColor(226, 230, 238) : QColor(160, 170, 186);
    case kDark:
      // kDark leaves the switch, and its colours stand after it, so every path through the
      // function returns a colour.
      break;
  }
  return top ? QColor(150, 158, 176) : QColor(88, 96, 116);
}

void Sun(QPainter& p, QPointF centre, qreal radius, bool hot = false) {
  p.save();
  p.setPen(QPen(hot ? QColor(255, 120, 40) : QColor(255, 184, 28), radius * 0.16, Qt::SolidLine, Qt::RoundCap));
  for (int ray = 0; ray < 8; ++ray) {
    const qreal a = ray * M_PI / 4;
    p.drawLine(centre + QPointF(std::cos(a), std::sin(a)) * radius * 1.3,
               centre + QPointF(std::cos(a), std::sin(a)) * radius * 1.7);
  }
  // The gradient's centre sits up and to the left of the disc's, so the light seems to come from
  // there. Beyond 1.3 radii the last colour simply continues.
  QRadialGradient disc(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
  disc.setColorAt(0, hot ? QColor(255, 214, 90) : QColor(255, 238, 120));
  disc.setColorAt(1, hot ? QColor(240, 86, 30) : QColor(255, 170, 20));
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  p.drawEllipse(centre, radius, radius);
  p.restore();
}

void Moon(QPainter& p, QPointF centre, qreal radius) {
  QPainterPath disc, bite;
  disc.addEllipse(centre, radius, radius);
  // The bite is a slightly smaller circle moved right and up. Taking it out of the disc leaves a
  // crescent open to the upper right, about 0.75 radius thick at its widest, and the bitten part
  // stays transparent instead of being painted over.
  bite.addEllipse(centre + QPointF(radius * 0.55, -radius * 0.35), radius * 0.9, radius * 0.9);
  QLinearGradient light(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
  light.setColorAt(0, QColor(255, 250, 210));
  light.setColorAt(1, QColor(236, 206, 110));
  p.save();
  p.setPen(Qt::NoPen);
  p.fillPath(disc.subtracted(bite), light);
  p.restore();
}

void Stars(QPainter& p, std::initializer_list<QPointF> places) {
  p.save();
  p.setPen(QPen(QColor(255, 244, 190), 3, Qt::SolidLine, Qt::RoundCap));
  for (const QPointF& c : places) {
    p.drawLine(c - QPointF(5, 0), c + QPointF(5, 0));
    p.drawLine(c - QPointF(0, 5), c + QPointF(0, 5));
  }
  p.restore();
}

// A cloud whose flat base spans rect's width; puffs rise above it.
void Cloud(QPainter& p, const QRectF& rect, TCloudTone tone) {
  // All parts are fractions of the rect, so the cloud scales with it. The right puff is centred at
  // 0.4 of the height with a vertical radius of 0.4, so it touches the rect's top; the left one
  // stops at 0.18.
  const qreal w = rect.width(), h = rect.height();
  QPainterPath base, left, right;
  base.addRoundedRect(QRectF(rect.left(), rect.top() + h * 0.45, w, h * 0.55), h * 0.27, h * 0.27);
  left.addEllipse(QPointF(rect.left() + w * 0.32, rect.top() + h * 0.52), w * 0.2, h * 0.34);
  right.addEllipse(QPointF(rect.left() + w * 0.6, rect.top() + h * 0.4), w * 0.26, h * 0.4);
  // The parts are merged into one path before painting. Filled one by one, the translucent shadow
  // would darken where they overlap, and the outline would show their inner edges.
  const QPainterPath shape = base.united(left).united(right);
  p.save();
  p.setPen(Qt::NoPen);
  // The shadow is the same shape 3 pixels lower and goes first, so the cloud covers all but its
  // lower rim. It falls outside the rect, which matters for a cloud near the picture's bottom.
  p.fillPath(shape.translated(0, 3), QColor(30, 50, 90, 50));
  QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
  fill.setColorAt(0, Ink(tone, true));
  fill.setColorAt(1, Ink(tone, false));
  p.fillPath(shape, fill);
  p.setPen(QPen(QColor(70, 90, 130, 90), 1.5));
  p.drawPath(shape);
  p.restore();
}

// The usual cloud of a precipitation icon, high in the picture.
const QRectF kRainCloud(16, 18, 96, 58);

// Spreads the drops evenly from x 34 to 94 and sets every second one 12 pixels lower. Three drops
// stand at x 34, 64 and 94 with y 82, 94 and 82. The default top of 82 clears kRainCloud, whose
// base ends at 76.
void Drops(QPainter& p, int count, qreal top = 82, const QColor& color = QColor(40, 130, 235)) {
  p.save();
  p.setPen(QPen(color, 5, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < count; ++i) {
    // A single drop is placed at 34 + 30 = 64, the middle of the picture; the spacing formula
    // would divide by zero for it. Flakes and Pellets treat a count of 1 the same way.
    const qreal x = 34 + (count == 1 ? 30 : i * 60.0 / (count - 1)), y = top + (i % 2) * 12;
    p.drawLine(QPointF(x + 4, y), QPointF(x - 4, y + 16));
  }
  p.restore();
}

void Flake(QPainter& p, QPointF c, qreal r) {
  p.save();
  p.setPen(QPen(QColor(120, 180, 240), r * 0.28, Qt::SolidLine, Qt::RoundCap));
  for (int arm = 0; arm < 3; ++arm) {
    // Three full diameters 60 degrees apart, the first one upright, make the six arms. The pen's
    // width follows the radius, so small flakes keep the proportions of large ones.
    const qreal a = arm * M_PI / 3 + M_PI / 2;
    const QPointF d(std::cos(a) * r, std::sin(a) * r);
    p.drawLine(c - d, c + d);
  }
  p.restore();
}

void Flakes(QPainter& p, int count, qreal top = 90, qreal radius = 7) {
  for (int i = 0; i < count; ++i) {
    const qreal x = 34 + (count == 1 ? 30 : i * 60.0 / (count - 1)), y = top + (i % 2) * 14;
    Flake(p, QPointF(x, y), radius);
  }
}

void Pellets(QPainter& p, int count, qreal top, qreal radius, const QColor& fill) {
  p.save();
  p.setPen(QPen(QColor(60, 120, 200), 2));
  p.setBrush(fill);
  for (int i = 0; i < count; ++i) {
    // Pellets keep to a narrower row than Drops, x 44 to 84, and the stagger is reversed: here the
    // even ones hang 12 pixels lower. Three pellets therefore have their middle one high, where
    // three drops have it low.
    const qreal x = 44 + (count == 1 ? 20 : i * 40.0 / (count - 1)), y = top + ((i + 1) % 2) * 12;
    p.drawEllipse(QPointF(x, y), radius, radius);
  }
  p.restore();
}

void Bolt(QPainter& p, QPointF at, qreal scale) {
  QPolygonF shape;
  // The corners are in units of a box 24 wide and 44 high whose upper left corner lands on the
  // given point. At scale 1.2 from (50, 66) the tip comes to y 118.8, still inside the picture.
  for (const QPointF& v : {QPointF(8, 0), QPointF(22, 0), QPointF(14, 16), QPointF(24, 16), QPointF(4, 44),
                           QPointF(10, 24), QPointF(0, 24)})
    shape << at + v * scale;
  p.save();
  p.setPen(QPen(QColor(200, 120, 0), 1.5));
  p.setBrush(QColor(255, 214, 40));
  p.drawPolygon(shape);
  p.restore();
}

void Bars(QPainter& p, const QColor& color, qreal top = 70, int count = 3) {
  p.save();
  p.setPen(QPen(color, 8, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < count; ++i) {
    // All bars are 72 pixels long, and the odd ones are shifted right by 12: even bars run from x
    // 22 to 94, odd ones from 34 to 106. Both ends depend on the row's parity, so change them
    // together.
    const qreal y = top + i * 16, indent = (i % 2) * 12;
    p.drawLine(QPointF(22 + indent, y), QPointF(106 - (1 - i % 2) * 12, y));
  }
  p.restore();
}

void Gusts(QPainter& p, const QColor& color, qreal top) {
  p.save();
  p.setPen(QPen(color, 6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 3; ++i) {
    const qreal y = top + i * 20, right = 92 - (i == 1) * 18;
    QPainterPath line(QPointF(16, y));
    line.lineTo(right, y);
    // The arc starts at -90 degrees, the lowest point of its circle, which is exactly where the
    // line ends, so no extra joint is drawn. It then turns 230 degrees counter-clockwise, up and
    // back over the line. Moving the rect away from (right, y) would add a connecting stroke.
    line.arcTo(QRectF(right - 10, y - 20, 20, 20), -90, 230);
    p.drawPath(line);
  }
  p.restore();
}

void Thermometer(QPainter& p, const QColor& liquid) {
  p.save();
  p.setPen(QPen(QColor(90, 110, 150), 3));
  p.setBrush(QColor(250, 252, 255));
  p.drawRoundedRect(QRectF(40, 14, 22, 80), 11, 11);
  p.drawEllipse(QPointF(51, 100), 17, 17);
  // The liquid is painted after the glass and without an outline. Its column reaches down to the
  // bulb's centre, so tube and bulb read as one filling and the bulb's rim is covered where the
  // column crosses it.
  p.setPen(Qt::NoPen);
  p.setBrush(liquid);
  p.drawRoundedRect(QRectF(46, 50, 10, 50), 5, 5);
  p.drawEllipse(QPointF(51, 100), 12, 12);
  p.restore();
}

void Smoke(QPainter& p) {
  p.save();
  p.setPen(QPen(QColor(120, 124, 132), 9, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) {
    QPainterPath curl(QPointF(30 + i * 30, 112));
    // Each curl is the same S-curve moved 30 pixels to the right; only the upper end differs, at y
    // 30, 34 and 38.
    curl.cubicTo(QPointF(10 + i * 30, 86), QPointF(50 + i * 30, 66), QPointF(28 + i * 30, 30 + i * 4));
    p.drawPath(curl);
  }
  p.restore();
}

void Dust(QPainter& p) {
  Bars(p, QColor(196, 150, 90), 40, 4);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(170, 120, 60));
  for (const QPointF& c : {QPointF(30, 30), QPointF(80, 28), QPointF(100, 56), QPointF(50, 106), QPointF(96, 104)})
    p.drawEllipse(c, 4, 4);
  p.restore();
}

void NoData(QPainter& p) {
  p.save();
  p.setPen(QPen(QColor(150, 160, 176), 5, Qt::DashLine, Qt::RoundCap));
  p.setBrush(QColor(255, 255, 255, 60));
  p.drawEllipse(QPointF(64, 64), 44, 44);
  // Qt substitutes another font when this family is not installed, so the question mark can look
  // different from one machine to the next.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(58);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(130, 140, 160));
  p.drawText(QRectF(0, 0, kIcon, kIcon), Qt::AlignCenter, QStringLiteral("?"));
  p.restore();
}

// Sun or moon behind a cloud, for partly cloudy skies: how much of the
// picture the cloud takes.
void SkyWithCloud(QPainter& p, bool night, qreal cloud) {
  // The cloud argument runs from 0 to 1. As it grows the sun or moon shrinks, the sun from radius
  // 26 to 18 and the moon from 30 to 22, while its centre stays put.
  const QPointF body(46, 46);
  if (night)
    Moon(p, body, 30 - cloud * 8);
  else
    Sun(p, body, 26 - cloud * 8);
  // The cloud is anchored at its lower right corner, (118, 112), and grows up and to the left over
  // the body. At 0.5 it is 78 wide and 46.8 high, so it starts at x 40 and y 65.2. It must be
  // drawn after the body to cover it.
  const qreal w = 56 + cloud * 44, h = w * 0.6;
  Cloud(p, QRectF(118 - w, 112 - h, w, h), kLight);
}

// Precipitation with a sun or moon peeking out above the cloud.
void Peeking(QPainter& p, bool night) {
  // Call this before Cloud: kRainCloud starts at x 16 and y 18 and has to hide the lower part of
  // the body, which would otherwise lie on top of it.
  if (night)
    Moon(p, QPointF(30, 26), 20);
  else
    Sun(p, QPointF(30, 28), 16);
}

// One picture of the set. The condition is used twice, as the key in weather.ini and, through
// FileBase, as the picture's file name. The draw function gets an antialiasing painter on a
// transparent square of kIcon pixels.
struct TIcon {
  const char* condition;  // the condition's name
  std::function<void(QPainter&)> draw;
};

// The table is built on the first call and shared afterwards. Its order is the order of the lines
// in weather.ini. Names must differ by more than case, since FileBase lowers them and the later
// picture would replace the earlier one. Within an entry the calls paint from back to front.
const std::vector<TIcon>& Icons() {
  static const std::vector<TIcon> icons = {
      {"Sunny",
       [](QPainter& p) {
         Sun(p, {64, 64}, 30);
       }},
      {"CloudyLightPartly", [](QPainter& p) { SkyWithCloud(p, false, 0); }},
      {"CloudyPartly", [](QPainter& p) { SkyWithCloud(p, false, 0.5); }},
      {"CloudyMostly", [](QPainter& p) { SkyWithCloud(p, false, 1); }},
      {"SunnyHot",
       [](QPainter& p) {
         Sun(p, {64, 56}, 30, true);
         Bars(p, QColor(255, 140, 60, 150), 108, 1);
       }},
      {"Cloudy",
       [](QPainter& p) {
         Cloud(p, QRectF(8, 16, 80, 50), kGrey);
         // The light cloud comes second so that it stands in front of the grey one where they
         // overlap, between y 48 and 66.
         Cloud(p, QRectF(28, 48, 94, 60), kLight);
       }},
      {"RainLight",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kLight);
         Drops(p, 2);
       }},
      {"Rain",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kGrey);
         Drops(p, 3);
       }},
      {"RainHeavy",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kDark);
         Drops(p, 5);
       }},
      {"ShowerLight",
       [](QPainter& p) {
         Peeking(p, false);
         Cloud(p, kRainCloud, kLight);
         Drops(p, 2);
       }},
      {"Shower",
       [](QPainter& p) {
         Peeking(p, false);
         Cloud(p, kRainCloud, kGrey);
         Drops(p, 3);
       }},
      {"ShowerHeavy",
       [](QPainter& p) {
         Peeking(p, false);
         Cloud(p, kRainCloud, kDark);
         Drops(p, 5);
       }},
      {"LighteningLight",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kGrey);
         Bolt(p, {52, 70}, 0.9);
       }},
      {"Lightening",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kDark);
         Bolt(p, {50, 68}, 1.1);
         Drops(p, 2);
       }},
      {"Thunderstorms",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kDark);
         Drops(p, 4);
         // The bolt comes after the drops here because its right point reaches x 78.8 and crosses
         // the drop at x 74; painted last, it stays whole.
         Bolt(p, {50, 66}, 1.2);
       }},
      {"RainIcyLight",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kLight);
         Drops(p, 1, 82, QColor(80, 170, 230));
         Flake(p, {44, 100}, 7);
       }},
      {"RainIcy",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kGrey);
         Drops(p, 2, 82, QColor(80, 170, 230));
         Pellets(p, 2, 100, 5, QColor(220, 240, 255));
       }},
      {"RainIcyHeavy",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kDark);
         Drops(p, 3, 80, QColor(80, 170, 230));
         Pellets(p, 3, 102, 5, QColor(220, 240, 255));
       }},
      {"Hail",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kDark);
         Pellets(p, 3, 92, 8, QColor(250, 252, 255));
       }},
      {"SnowRainMix",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kGrey);
         Drops(p, 2);
         Flake(p, {64, 98}, 8);
       }},
      {"SnowLight",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kLight);
         Flakes(p, 2);
       }},
      {"Snow",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kGrey);
         Flakes(p, 3);
       }},
      {"Snowflakes",
       [](QPainter& p) {
         Flake(p, {44, 44}, 22);
         Flake(p, {88, 80}, 18);
         Flake(p, {40, 98}, 12);
       }},
      {"SnowHeavy",
       [](QPainter& p) {
         Cloud(p, kRainCloud, kDark);
         Flakes(p, 5, 88, 6);
       }},
      {"SnowWindy",
       [](QPainter& p) {
         Cloud(p, QRectF(16, 10, 96, 56), kGrey);
         Flakes(p, 3, 76, 6);
         Gusts(p, QColor(140, 170, 210), 104);
       }},
      {"Dust", [](QPainter& p) { Dust(p); }},
      {"Fog",
       [](QPainter& p) {
         Cloud(p, QRectF(16, 8, 96, 58), kGrey);
         Bars(p, QColor(170, 180, 196), 78);
       }},
      {"Haze",
       [](QPainter& p) {
         Sun(p, {64, 46}, 24);
         Bars(p, QColor(200, 190, 170, 220), 78);
       }},
      {"Smoke", [](QPainter& p) { Smoke(p); }},
      {"Windy", [](QPainter& p) { Gusts(p, QColor(110, 160, 220), 38); }},
      {"Frigid",
       [](QPainter& p) {
         Thermometer(p, QColor(40, 130, 235));
         Flake(p, {94, 42}, 18);
       }},
      {"Night_Clear",
       [](QPainter& p) {
         Moon(p, {60, 66}, 32);
         Stars(p, {{100, 30}, {106, 76}, {26, 24}});
       }},
      {"Night_CloudyLightPartly", [](QPainter& p) { SkyWithCloud(p, true, 0); }},
      {"Night_CloudyPartly", [](QPainter& p) { SkyWithCloud(p, true, 0.5); }},
      {"Night_CloudyMostly", [](QPainter& p) { SkyWithCloud(p, true, 1); }},
      {"Night_Rain",
       [](QPainter& p) {
         Peeking(p, true);
         Cloud(p, kRainCloud, kGrey);
         Drops(p, 3);
       }},
      {"Night_Thunderstorms",
       [](QPainter& p) {
         Peeking(p, true);
         Cloud(p, kRainCloud, kDark);
         Drops(p, 3);
         Bolt(p, {50, 66}, 1.1);
       }},
      {"Night_Snow",
       [](QPainter& p) {
         Peeking(p, true);
         Cloud(p, kRainCloud, kGrey);
         Flakes(p, 3);
       }},
      {"NA", [](QPainter& p) { NoData(p); }},
  };
  return icons;
}

std::string FileBase(const std::string& condition) { return LowerCase(condition); }

// ---------------------------------------------------------------- files

bool WriteBytes(const QString& path, const std::string& bytes) {
  QFile file(path);
  // The steps run in order and stop at the first failure, so the file is not opened when its
  // folder cannot be made. It is opened without text mode to keep the "\r\n" of the callers as
  // they are, and a short write counts as a failure.
  return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

bool IconSet(const QDir& folder) {
  // Making the path "." creates the folder itself with its missing parents; QImage::save would not
  // create it.
  if (!folder.mkpath(QStringLiteral("."))) return false;
  std::string ini = "[setting]\r\n";
  for (const TIcon& icon : Icons()) {
    QImage image(kIcon, kIcon, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is painted with
    // transparency.
    image.fill(Qt::transparent);
    {
      // The painter lives in a block of its own, so it has finished with the image before the
      // image is saved.
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::TextAntialiasing);
      icon.draw(p);
    }
    const std::string base = FileBase(icon.condition);
    // The first picture that cannot be saved ends the run. Pictures written before it remain, but
    // weather.ini is not written.
    if (!image.save(folder.filePath(QString::fromStdString(base + ".png")))) return false;
    // The value is the file name without its extension: Night_Rain gives the line
    // "Night_Rain=night_rain" and the picture night_rain.png.
    ini += std::string(icon.condition) + "=" + base + "\r\n";
  }
  return WriteBytes(folder.filePath(QStringLiteral("weather.ini")), ini);
}

// One entry of the language tables: its English text and its translations.
struct TWords {
  // The wind table writes its keys in capitals instead, NNE for example. The key stands before the
  // "=" of a line, so it must not contain one.
  const char* key;  // lower-case English (the tables' names)
  // Modifier words and wind directions end in a space in English, so that "AM " and "Rain" join as
  // "AM Rain"; the Chinese texts need no gap.
  const char* english;
  const char* chinese;
  const char* traditional;
};

// The condition phrases of the plug-ins and the page parsers, then the
// modifier words that stand before a phrase.
const std::vector<TWords> kWeatherWords = {
    {"sunny", "Sunny", "晴", "晴"},
    {"mostly sunny", "Mostly Sunny", "晴间多云", "晴間多雲"},
    {"clear", "Clear", "晴", "晴"},
    {"mostly clear", "Mostly Clear", "晴间多云", "晴間多雲"},
    {"fair", "Fair", "晴", "晴"},
    {"sun", "Sun", "晴", "晴"},
    {"partly cloudy", "Partly Cloudy", "多云", "多雲"},
    {"mostly cloudy", "Mostly Cloudy", "多云", "多雲"},
    {"cloudy", "Cloudy", "阴", "陰"},
    {"clouds", "Clouds", "多云", "多雲"},
    {"overcast", "Overcast", "阴", "陰"},
    {"fog", "Fog", "雾", "霧"},
    {"rime fog", "Rime Fog", "雾凇", "霧凇"},
    {"foggy", "Foggy", "雾", "霧"},
    {"mist", "Mist", "薄雾", "薄霧"},
    {"haze", "Haze", "霾", "霾"},
    {"smoke", "Smoke", "烟", "煙"},
    {"dust", "Dust", "浮尘", "浮塵"},
    {"windy", "Windy", "大风", "大風"},
    {"wind", "Wind", "风", "風"},
    {"cold", "Cold", "寒冷", "寒冷"},
    {"hot", "Hot", "炎热", "炎熱"},
    {"light drizzle", "Light Drizzle", "毛毛雨", "毛毛雨"},
    {"drizzle", "Drizzle", "小雨", "小雨"},
    {"heavy drizzle", "Heavy Drizzle", "小雨", "小雨"},
    {"light freezing drizzle", "Light Freezing Drizzle", "小冻毛毛雨", "小凍毛毛雨"},
    {"freezing drizzle", "Freezing Drizzle", "冻毛毛雨", "凍毛毛雨"},
    {"light rain", "Light Rain", "小雨", "小雨"},
    {"rain", "Rain", "中雨", "中雨"},
    {"heavy rain", "Heavy Rain", "大雨", "大雨"},
    {"light freezing rain", "Light Freezing Rain", "小冻雨", "小凍雨"},
    {"freezing rain", "Freezing Rain", "冻雨", "凍雨"},
    {"heavy freezing rain", "Heavy Freezing Rain", "大冻雨", "大凍雨"},
    {"sleet", "Sleet", "雨夹雪", "雨夾雪"},
    {"wintry mix", "Wintry Mix", "雨夹雪", "雨夾雪"},
    {"light showers", "Light Showers", "小阵雨", "小陣雨"},
    {"showers", "Showers", "阵雨", "陣雨"},
    {"heavy showers", "Heavy Showers", "大阵雨", "大陣雨"},
    {"rain showers", "Rain Showers", "阵雨", "陣雨"},
    {"thunderstorms", "Thunderstorms", "雷阵雨", "雷陣雨"},
    {"thunderstorm", "Thunderstorm", "雷阵雨", "雷陣雨"},
    {"t-storms", "T-Storms", "雷阵雨", "雷陣雨"},
    {"thunder", "Thunder", "雷暴", "雷暴"},
    {"thunderstorms with hail", "Thunderstorms with Hail", "雷阵雨伴有冰雹", "雷陣雨伴有冰雹"},
    {"thunderstorms with heavy hail", "Thunderstorms with Heavy Hail", "强雷阵雨伴有冰雹", "強雷陣雨伴有冰雹"},
    {"hail", "Hail", "冰雹", "冰雹"},
    {"light snow", "Light Snow", "小雪", "小雪"},
    {"snow", "Snow", "中雪", "中雪"},
    {"heavy snow", "Heavy Snow", "大雪", "大雪"},
    {"snow grains", "Snow Grains", "米雪", "米雪"},
    {"flurries", "Flurries", "零星小雪", "零星小雪"},
    {"snow showers", "Snow Showers", "阵雪", "陣雪"},
    {"light snow showers", "Light Snow Showers", "小阵雪", "小陣雪"},
    {"heavy snow showers", "Heavy Snow Showers", "大阵雪", "大陣雪"},
    {"blowing snow", "Blowing Snow", "风雪", "風雪"},
    {"am", "AM ", "上午", "上午"},
    {"pm", "PM ", "下午", "下午"},
    {"early", "Early ", "早些时候", "早些時候"},
    {"late", "Late ", "稍晚", "稍晚"},
    {"partial", "Partial ", "局部", "局部"},
    {"isolated", "Isolated ", "局部", "局部"},
    {"scattered", "Scattered ", "零星", "零星"},
    {"few", "Few ", "少量", "少量"},
    {"in the vicinity", "Nearby ", "附近", "附近"},
};

// The 16 wind directions the sources write.
const std::vector<TWords> kWindWords = {
    {"N", "N ", "北", "北"},       {"NNE", "NNE ", "东北偏北", "東北偏北"},
    {"NE", "NE ", "东北", "東北"}, {"ENE", "ENE ", "东北偏东", "東北偏東"},
    {"E", "E ", "东", "東"},       {"ESE", "ESE ", "东南偏东", "東南偏東"},
    {"SE", "SE ", "东南", "東南"}, {"SSE", "SSE ", "东南偏南", "東南偏南"},
    {"S", "S ", "南", "南"},       {"SSW", "SSW ", "西南偏南", "西南偏南"},
    {"SW", "SW ", "西南", "西南"}, {"WSW", "WSW ", "西南偏西", "西南偏西"},
    {"W", "W ", "西", "西"},       {"WNW", "WNW ", "西北偏西", "西北偏西"},
    {"NW", "NW ", "西北", "西北"}, {"NNW", "NNW ", "西北偏北", "西北偏北"},
};

struct TLanguage {
  const char* folder;
  int column;  // 0 English, 1 Chinese, 2 Traditional Chinese
};
const TLanguage kLanguages[] = {{"English", 0}, {"Chinese", 1}, {"Chinese Traditional", 2}};

// Any column other than 0 and 1 gives the Traditional Chinese text, so a fourth language needs a
// case here as well as a row in kLanguages.
const char* Word(const TWords& w, int column) {
  return column == 0 ? w.english : column == 1 ? w.chinese : w.traditional;
}

struct TCity {
  // Indexed by TLanguage's column, so the order must stay English, Chinese, Traditional Chinese,
  // as in the city table.
  std::string names[3];  // GBK
  std::string code;      // "latitude,longitude"
  std::string astronomy;  // "latitude,longitude" with longitude west positive
};

// The city table: tab-separated English, Chinese and Traditional Chinese
// names, latitude and longitude (UTF-8); '#' lines are comments.
bool ReadCities(const QString& path, std::vector<TCity>& cities) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // Only a "#" in the very first position makes a comment; with a blank before it the line is
    // read as a city.
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    const QStringList f = line.split(u'\t');
    bool latOk = false, lonOk = false;
    // With any other number of fields than five nothing is converted and both flags stay false, so
    // the check below rejects the line, and the missing fields are never touched.
    const double lat = f.size() == 5 ? f[3].toDouble(&latOk) : 0, lon = f.size() == 5 ? f[4].toDouble(&lonOk) : 0;
    if (!latOk || !lonOk || std::abs(lat) > 90 || std::abs(lon) > 180) {
      std::fprintf(stderr, "makeweatherres: bad city line: %s\n", line.toUtf8().constData());
      // One bad line rejects the whole table. The cities read so far stay in the vector, but main
      // gives up without using them.
      return false;
    }
    TCity city;
    for (int i = 0; i < 3; ++i) city.names[i] = Utf8ToGbk(f[i].trimmed().toStdString());
    city.code = QStringLiteral("%1,%2").arg(lat, 0, 'f', 4).arg(lon, 0, 'f', 4).toStdString();
    // East is positive in the table and negative here: 39.9042 and 116.4074 give the code
    // "39.9042,116.4074" but the astronomy text "39.9042,-116.4074". Zero is kept apart because
    // negating it would print "-0.0000".
    city.astronomy = QStringLiteral("%1,%2").arg(lat, 0, 'f', 4).arg(lon == 0 ? 0.0 : -lon, 0, 'f', 4).toStdString();
    cities.push_back(std::move(city));
  }
  // A table with no city in it counts as a failure too.
  return !cities.empty();
}

bool LanguageFiles(const QDir& lang, const TLanguage& language, const std::vector<TCity>& cities) {
  const QDir folder(lang.filePath(QString::fromUtf8(language.folder)));
  // The phrases are written without a section line, unlike the wind directions and the city codes.
  std::string desc;
  for (const TWords& w : kWeatherWords) desc += std::string(w.key) + "=" + Word(w, language.column) + "\r\n";
  std::string wind = "[setting]\r\n";
  for (const TWords& w : kWindWords) wind += std::string(w.key) + "=" + Word(w, language.column) + "\r\n";
  std::string codes = "[stations]\r\n";
  for (const TCity& city : cities) codes += city.names[language.column] + "=" + city.code + "\r\n";
  // The sun macros' coordinates; the first line's "{" marks the plain form.
  std::string astronomy = "{ city=latitude north,longitude west; decimal degrees }\r\n";
  for (const TCity& city : cities) astronomy += city.names[language.column] + "=" + city.astronomy + "\r\n";
  const QString descFile = folder.filePath(QStringLiteral("WeatherDesc.ini"));
  // The folder is made first because the enciphered file does not go through WriteBytes, which
  // makes its own path. A reader of WeatherDesc.ini needs the same pass phrase. The chain stops at
  // the first failure and leaves the files already written in place.
  return QDir().mkpath(folder.path()) && EncryptTextToFile(FromQ(descFile), desc, g_DataPassPhrase) &&
         WriteBytes(folder.filePath(QStringLiteral("WeatherWindDesc.ini")), wind) &&
         WriteBytes(folder.filePath(QStringLiteral("WeatherCityCode.ini")), codes) &&
         WriteBytes(folder.filePath(QStringLiteral("CityAstronomy.dat")), astronomy);
}

}  // namespace

int main(int argc, char** argv) {
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Drawing text needs the application object, so it comes before IconSet. It also takes Qt's own
  // options out of argc and argv, which is why the arguments are counted only afterwards.
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: makeweatherres RESFOLDER CITYTABLE\n");
    return 2;
  }
  const QDir res(QString::fromLocal8Bit(argv[1]));
  std::vector<TCity> cities;
  // The table is read before anything is written, so a bad one leaves the resource folder
  // untouched.
  if (!ReadCities(QString::fromLocal8Bit(argv[2]), cities)) {
    std::fprintf(stderr, "makeweatherres: cannot read the city table %s\n", argv[2]);
    return 1;
  }
  // After a failure the remaining languages are skipped, since written is tested before each call.
  // Exit code 1 reports a failed read or write, 2 a wrong number of arguments.
  bool written = IconSet(QDir(res.filePath(QStringLiteral("Res/WeatherIcon/Default"))));
  for (const TLanguage& language : kLanguages)
    written = written && LanguageFiles(QDir(res.filePath(QStringLiteral("Lang"))), language, cities);
  if (!written) {
    std::fprintf(stderr, "makeweatherres: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
