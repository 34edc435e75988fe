#pragma once
// The window skin: one program-wide skin data object that every form and
// dialog takes its look from, a generated style sheet and palette on the
// Fusion style. Controls that paint themselves read its colours and repaint
// on Changed.
//
// An uncompressed skin is a folder with an INI file and its pictures:
//   [Skin]    Name, Description
//   [Colors]  system colour names (clBtnFace, clWindow, clWindowText,
//             clHighlight, ...) = "#RRGGBB" or "$BBGGRR"
//   [Font]    Name, Size (points), Color
//   [Images]  Button, ButtonHot, ButtonDown, Edit, Tab, TabSelected, Page,
//             Caption, Header = picture file, left, top, right, bottom (the
//             nine-slice margins in pixels); Nav = picture file (the
//             navigation column's background, scaled to its width)
// Picture names stay inside the skin's folder. A compressed skin (".skn") is
// a zip of that folder holding its INI and pictures only. What a skin does
// not name comes from the default built-in skin.
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QObject>
#include <QPalette>
#include <QString>
#include <map>
#include <memory>
#include <string>

class QTemporaryDir;

namespace vcl {

// The two built-in skins, by their stored names.
inline constexpr const char* SkinVista2 = "Vista2skin";
inline constexpr const char* SkinOffice2007 = "Office2007Skin";

// A picture of a skin with its nine-slice margins.
struct TSkinPicture {
  std::string FileName;  // full path
  QMargins Margins;
};

class TSkinData : public QObject {
  Q_OBJECT
 public:
  explicit TSkinData(QObject* Parent = nullptr);
  ~TSkinData() override;

  // Each load replaces the whole look and emits Changed; on an error it
  // raises Exception (the message names the cause) and the look stays as
  // it was.
  // An uncompressed skin from its INI file.
  void LoadFromFile(const std::string& IniFile);
  // A compressed skin (".skn").
  void LoadFromCompressedFile(const std::string& FileName);
  // A built-in skin by its stored name (SkinVista2 or SkinOffice2007).
  void LoadBuiltIn(const std::string& Name);
  // One of the three by Name: a skin's INI file, a ".skn" or a built-in name.
  void Load(const std::string& Name);

  const std::string& SkinName() const { return name_; }
  const std::string& Description() const { return description_; }
  // The colour of a system colour name ("clBtnFace"); the default skin's
  // colour for a name the skin leaves out, black for an unknown name.
  QColor Color(const std::string& SystemName) const;
  // True for the system colour names a skin can set.
  bool HasColor(const std::string& SystemName) const { return colors_.count(SystemName) != 0; }
  QFont Font() const { return font_; }
  QColor FontColor() const { return fontColor_; }
  // A picture by its [Images] key; nullptr when the skin has none.
  const TSkinPicture* Picture(const std::string& Key) const;

  // The palette and the style sheet for the look (class rules only).
  QPalette Palette() const;
  QString StyleSheet() const;

 signals:
  void Changed();

 private:
  struct TBlank {};
  explicit TSkinData(TBlank);
  // Takes From's look and emits Changed.
  void Assign(TSkinData& From);
  std::string name_, description_;
  std::map<std::string, QColor> colors_;
  QFont font_;
  QColor fontColor_;
  std::map<std::string, TSkinPicture> pictures_;
  std::shared_ptr<const QTemporaryDir> unpacked_;  // a compressed skin's files
};

// The program-wide skin data. It starts with the default built-in skin; the
// first call and every change afterwards put the look on the application
// (Fusion style, palette, style sheet, font).
TSkinData& Skin();

}  // namespace vcl
