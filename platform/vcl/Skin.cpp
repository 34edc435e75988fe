/*
 * Holds the current look (colours, font, pictures) and turns it into a palette and a style sheet
 * for the application. Each load builds a blank local TSkinData first and hands it over through
 * Assign only when it is complete, so an exception on the way leaves the shown look untouched.
 * Assign emits Changed, which Skin() connects to ApplyToApplication. A compressed skin is unpacked
 * to a temporary folder and then read like a plain one; shared ownership keeps that folder alive
 * while a look or the cache of the last unpacked skin uses its pictures.
 */
#include "platform/vcl/Skin.h"

#include <QApplication>
#include <QImageReader>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <utility>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "platform/zip/Zip.h"

namespace vcl {

namespace {

// One system colour: Name is both the INI key and the key in colors_. The Vista2 value also stands
// in for a colour that an INI file omits or misspells.
struct TColorEntry {
  const char* Name;
  const char* Vista2;
  const char* Office2007;
};

// The system colours a skin names, with the two built-in looks: a light
// blue-grey glassy one and a white one with blue ribbon bars.
constexpr TColorEntry kColors[] = {
    {"clBtnFace", "#D8E1EB", "#F5F8FC"},
    {"clBtnText", "#1E2B3A", "#15283F"},
    {"clBtnHighlight", "#FFFFFF", "#FFFFFF"},
    {"clBtnShadow", "#7F93AD", "#8FB0DD"},
    {"cl3DLight", "#BFCDDD", "#D3E2F5"},
    {"clWindow", "#FFFFFF", "#FFFFFF"},
    {"clWindowText", "#1B2430", "#15283F"},
    {"clHighlight", "#3A78C2", "#F6C453"},
    {"clHighlightText", "#FFFFFF", "#15283F"},
    {"clHotLight", "#BFD9F5", "#FFE7A6"},
    {"clGrayText", "#8A96A3", "#8C9BB0"},
    {"clInfoBk", "#F4F7FB", "#FFFFFF"},
    {"clInfoText", "#1E2B3A", "#15283F"},
    {"clActiveCaption", "#EAF0F7", "#DCE8F8"},
    {"clGradientActiveCaption", "#9DB2CC", "#9CBDEB"},
    {"clCaptionText", "#1E2B3A", "#15428B"},
    {"clMenu", "#F3F6FA", "#FAFCFF"},
    {"clMenuText", "#1B2430", "#15283F"},
    {"clMenuHighlight", "#C3D9F2", "#FFE29A"},
};

// LoadFromFile reads just these keys from [Images]; a key missing here is ignored in a skin file.
// StyleSheet looks its pictures up by the same spellings.
constexpr const char* kPictureKeys[] = {"Button",      "ButtonHot", "ButtonDown", "Edit",   "Tab",
                                        "TabSelected", "Page",      "Caption",    "Header", "Nav"};

constexpr const char* kPictureExtensions[] = {".png", ".jpg", ".jpeg", ".bmp", ".gif"};

// The application's own font before any skin set one.
QFont& BaseFont() {
  // The static keeps the font of the first call, so that call has to come before
  // ApplyToApplication changes the application's font. Otherwise one skin's font would become the
  // base for the next.
  static QFont font = QGuiApplication::font();
  return font;
}

// "#RRGGBB" or "$BBGGRR"; an invalid colour for anything else.
QColor ParseColor(const std::string& text) {
  const std::string t = Trim(text);
  // One prefix sign and six hex digits; the checks come before QColor, which would also accept
  // colour names.
  if (t.size() != 7) return {};
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return {};
  if (t[0] == '#') return QColor(QString::fromLatin1(t.c_str()));
  // The byte pairs are reversed: "$FF8000" becomes "#0080FF".
  if (t[0] == '$') return QColor(QString::fromLatin1(("#" + t.substr(5, 2) + t.substr(3, 2) + t.substr(1, 2)).c_str()));
  return {};
}

bool IsPictureName(const std::string& name) {
  // The extension is compared in lower case, so "Button.PNG" counts as a picture.
  const std::string ext = LowerCase(ExtractFileExt(name));
  return std::find_if(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                      [&ext](const char* e) { return ext == e; }) != std::end(kPictureExtensions);
}

QString Hex(const QColor& c) { return c.name(QColor::HexRgb); }

// Linear in each channel: t = 0 gives a, t = 1 gives b. Alpha is not carried over.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Top to bottom, with the glassy break of a light upper half.
QString Gradient(const QColor& top, const QColor& bottom) {
  // The stops at 0.49 and 0.5 nearly touch, so the colour jumps there from 30% to 60% of the way
  // to bottom; that edge makes the glassy break.
  return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.49 %2, stop:0.5 %3, stop:1 %4)")
      .arg(Hex(top), Hex(Mix(top, bottom, 0.3)), Hex(Mix(top, bottom, 0.6)), Hex(bottom));
}

// Each selector of Selectors inside the program's forms and dialogs only, so
// that no rule reaches the panels' windows.
QString Scoped(std::initializer_list<const char*> Selectors) {
  QStringList scoped;
  // "QMenu" becomes "QMainWindow QMenu, QDialog QMenu": descendant selectors, one for each form
  // class.
  for (const char* s : Selectors)
    for (const char* form : {"QMainWindow", "QDialog"})
      scoped << QStringLiteral("%1 %2").arg(QLatin1String(form), QLatin1String(s));
  return scoped.join(QStringLiteral(", "));
}

// Fusion with the skin's palette as the application's own. A palette set on
// the application instead would give every new control a copy of its own,
// and the style's cached pictures of controls, keyed by palette, would grow
// with every dialog opened.
class TSkinStyle : public QProxyStyle {
 public:
  TSkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  QPalette Colors;
  void polish(QPalette& Palette) override {
    Palette = Colors;
    // Marks no role as set explicitly, so the palette acts as a default that others can override.
    Palette.setResolveMask(0);
  }
  using QProxyStyle::polish;
};

void ApplyToApplication(const TSkinData& skin) {
  // Without an application object there is nothing to style yet; the look stays in the skin data,
  // and a later Changed applies it.
  if (!qApp) return;
  // Once: under a style sheet the application's style is the sheet's.
  static TSkinStyle* const style = [] {
    // The application takes ownership in setStyle; the pointer is kept so that later skins only
    // change Colors in the same style object.
    auto* s = new TSkinStyle;
    QApplication::setStyle(s);
    return s;
  }();
  // Set before the style sheet is replaced, so that polish already hands out the new colours when
  // the controls are polished again.
  style->Colors = skin.Palette();
  QApplication::setFont(skin.Font());
  // A sheet set over another polishes each control once for every widget
  // above it; the old one taken off first, each control is polished once.
  qApp->setStyleSheet(QString());
  qApp->setStyleSheet(skin.StyleSheet());
}

}  // namespace

TSkinData::TSkinData(QObject* Parent) : QObject(Parent) { LoadBuiltIn(SkinVista2); }

// Leaves the look empty. LoadBuiltIn creates its local object this way because the public
// constructor calls LoadBuiltIn itself, and the two would recurse without end.
TSkinData::TSkinData(TBlank) {}

TSkinData::~TSkinData() = default;

// Swaps rather than copies, so From ends up with the old look and frees it when the caller's local
// object dies. That happens after Changed, so the old pictures' folder still exists while
// listeners switch over. Callers do everything that can throw before this call.
void TSkinData::Assign(TSkinData& From) {
  std::swap(name_, From.name_);
  std::swap(description_, From.description_);
  std::swap(colors_, From.colors_);
  std::swap(font_, From.font_);
  std::swap(fontColor_, From.fontColor_);
  std::swap(pictures_, From.pictures_);
  std::swap(unpacked_, From.unpacked_);
  emit Changed();
}

// The extension decides, whatever its case: "Blue.INI" is read as an INI file. Anything else is
// taken for a built-in name, and LoadBuiltIn throws when it is not one.
void TSkinData::Load(const std::string& Name) {
  const std::string ext = LowerCase(ExtractFileExt(Name));
  if (ext == ".ini")
    LoadFromFile(Name);
  else if (ext == ".skn")
    LoadFromCompressedFile(Name);
  else
    LoadBuiltIn(Name);
}

void TSkinData::LoadBuiltIn(const std::string& Name) {
  const bool office = Name == SkinOffice2007;
  // The names must match exactly, including case.
  if (!office && Name != SkinVista2) throw Exception("no built-in skin " + Name);
  TSkinData look{TBlank{}};
  look.name_ = Name;
  look.description_ = office ? "Office2007 skin" : "Vista2";
  for (const TColorEntry& c : kColors) look.colors_[c.Name] = QColor(QLatin1String(office ? c.Office2007 : c.Vista2));
  look.font_ = BaseFont();
  look.fontColor_ = look.colors_["clWindowText"];
  Assign(look);
}

void TSkinData::LoadFromFile(const std::string& IniFile) {
  if (!FileExists(IniFile)) throw Exception("the skin file " + IniFile + " does not exist");
  // Made absolute, so the picture paths built from it stay valid when the current folder changes.
  const std::string folder = ExtractFilePath(ExpandFileName(IniFile));
  TSkinData look{TBlank{}};
  const auto read = [&IniFile](const char* section, const std::string& key, const std::string& def) {
    return win::GetPrivateProfileString(section, key, def, IniFile);
  };
  // An INI file without a name takes its file's: "Skins/Blue.ini" gives "Blue".
  look.name_ = read("Skin", "Name", ChangeFileExt(ExtractFileName(IniFile), ""));
  look.description_ = read("Skin", "Description", "");
  for (const TColorEntry& c : kColors) {
    const QColor color = ParseColor(read("Colors", c.Name, ""));
    // A missing and a malformed colour are treated alike, so colors_ holds an entry for each name
    // in kColors after a load.
    look.colors_[c.Name] = color.isValid() ? color : QColor(QLatin1String(c.Vista2));
  }
  look.font_ = BaseFont();
  if (const std::string face = read("Font", "Name", ""); !face.empty()) look.font_.setFamily(ToQ(face));
  // A missing, non-numeric, zero or negative size keeps the base font's. Others are limited: 3
  // becomes 6 and 72 becomes 48.
  if (const int size = StrToIntDef(read("Font", "Size", ""), 0); size > 0)
    look.font_.setPointSize(std::clamp(size, 6, 48));
  const QColor fontColor = ParseColor(read("Font", "Color", ""));
  look.fontColor_ = fontColor.isValid() ? fontColor : look.colors_["clWindowText"];
  for (const char* key : kPictureKeys) {
    const std::string value = read("Images", key, "");
    if (value.empty()) continue;
    TStringList parts;
    parts.SetCommaText(value);
    const std::string name = Trim(parts[0]);
    // A picture is a picture file of the skin's own folder.
    const std::string file = IsPictureName(name) ? ConfinedFileName(folder, name) : "";
    if (file.empty()) throw Exception("the skin picture " + name + " is not a picture inside the skin's folder");
    const std::string native = NativePath(file);
    // StyleSheet puts this path between double quotes in url("..."), where a quote or a backslash
    // would break the rule. An empty size means that Qt cannot read the file as a picture.
    if (native.find_first_of("\"\\") != std::string::npos ||
        QImageReader(QString::fromStdString(native)).size().isEmpty())
      throw Exception("the skin picture " + name + " cannot be read");
    // Margins that are left out, negative or not a number count as 0.
    const auto margin = [&parts](int i) { return i < parts.Count() ? std::max(StrToIntDef(Trim(parts[i]), 0), 0) : 0; };
    // parts[1] to parts[4] follow QMargins' order of left, top, right, bottom: "edit.png,4,3,4,3"
    // gives 4 at the sides and 3 above and below.
    look.pictures_[key] = {file, QMargins(margin(1), margin(2), margin(3), margin(4))};
  }
  Assign(look);
}

namespace {

// The files of the compressed skin unpacked last, while its file is as it
// was: loaded again (a switch to another skin and back), it is not unpacked
// again, and its pictures keep their names, which the pictures' cache knows.
struct TUnpackedSkin {
  // The native path of the archive, not of its unpacked files; Status describes the same file.
  std::string File;
  struct stat Status = {};
  // The INI file's entry name, relative to Folder.
  std::string Ini;
  // Shared with the looks that show its pictures: the folder is deleted when the last holder lets
  // go.
  std::shared_ptr<const QTemporaryDir> Folder;

  // Size, inode and modification time to the nanosecond must all agree, so an archive edited in
  // place or replaced under the same name is normally noticed. An empty cache has no Folder and
  // matches nothing.
  bool Holds(const std::string& FileName, const struct stat& Now) const {
    return Folder && File == FileName && Status.st_size == Now.st_size && Status.st_ino == Now.st_ino &&
           Status.st_mtim.tv_sec == Now.st_mtim.tv_sec && Status.st_mtim.tv_nsec == Now.st_mtim.tv_nsec;
  }
};

TUnpackedSkin& LastUnpackedSkin() {
  static TUnpackedSkin last;
  return last;
}

}  // namespace

void TSkinData::LoadFromCompressedFile(const std::string& FileName) {
  std::string native;
  struct stat status = {};
  TUnpackedSkin& last = LastUnpackedSkin();
  // The status is taken before the archive is opened. If the file changes while it is being
  // unpacked, the remembered status is the older one, and the next load unpacks again.
  if (NativePath(ExpandFileName(FileName), native, status) && last.Holds(native, status)) {
    TSkinData look{TBlank{}};
    try {
      look.LoadFromFile(IncludeTrailingPathDelimiter(FromQ(last.Folder->path())) + last.Ini);
      // Has to follow LoadFromFile, whose own Assign swaps an empty unpacked_ into look and would
      // drop a folder set earlier.
      look.unpacked_ = last.Folder;
      Assign(look);
      return;
    } catch (const Exception&) {
      last = {};  // its files are gone: unpacked again
    }
  }
  archive::TZipArchive archive(FileName);
  // Pictures and one INI file, nothing else.
  std::string ini;
  for (const archive::TZipEntry& entry : archive.Entries()) {
    // The INI file may lie in a subfolder of the archive; its pictures are then looked up beside
    // it.
    if (entry.Kind != archive::TEntryKind::File || LowerCase(ExtractFileExt(entry.Name)) != ".ini") continue;
    if (!ini.empty()) throw Exception("the compressed skin " + FileName + " holds more than one INI file");
    ini = entry.Name;
  }
  // Both checks on the INI file come before extraction, so an archive that fails them leaves
  // nothing on disk.
  if (ini.empty()) throw Exception("the compressed skin " + FileName + " holds no INI file");
  // QTemporaryDir removes its folder when destroyed. If extraction or LoadFromFile throws, the
  // last reference goes with this function and so do the files.
  auto unpacked = std::make_shared<QTemporaryDir>();
  if (!unpacked->isValid()) throw Exception("no folder for the compressed skin " + FileName);
  const std::string folder = IncludeTrailingPathDelimiter(FromQ(unpacked->path()));
  archive.ExtractTo(folder, [](const archive::TZipEntry& e) {
    return e.Kind == archive::TEntryKind::Folder ||
           (e.Kind == archive::TEntryKind::File &&
            (IsPictureName(e.Name) || LowerCase(ExtractFileExt(e.Name)) == ".ini"));
  });
  TSkinData look{TBlank{}};
  // The Changed of this inner load comes from the local object, which has no listeners; the
  // program sees one Changed, from the Assign at the end.
  look.LoadFromFile(folder + ini);
  look.unpacked_ = unpacked;
  // Remembered only after the skin has loaded without an error. This replaces the previous entry,
  // whose folder survives while a look still holds it.
  if (!native.empty()) last = {native, status, ini, unpacked};
  Assign(look);
}

QColor TSkinData::Color(const std::string& SystemName) const {
  const auto it = colors_.find(SystemName);
  // Every load fills in all the names of kColors, so black is left for names outside that table.
  return it == colors_.end() ? QColor(Qt::black) : it->second;
}

// The pointer refers into pictures_, whose entries leave with the old look on the next load; don't
// keep it beyond Changed.
const TSkinPicture* TSkinData::Picture(const std::string& Key) const {
  const auto it = pictures_.find(Key);
  return it == pictures_.end() ? nullptr : &it->second;
}

// Window text takes the skin's font colour, while text in edit and list areas takes clWindowText,
// so the two can differ.
QPalette TSkinData::Palette() const {
  QPalette p;
  const auto set = [&p](QPalette::ColorRole role, const QColor& c) { p.setColor(role, c); };
  set(QPalette::Window, Color("clBtnFace"));
  set(QPalette::WindowText, fontColor_);
  set(QPalette::Base, Color("clWindow"));
  set(QPalette::AlternateBase, Color("clInfoBk"));
  set(QPalette::Text, Color("clWindowText"));
  set(QPalette::Button, Color("clBtnFace"));
  set(QPalette::ButtonText, Color("clBtnText"));
  set(QPalette::BrightText, Color("clHighlightText"));
  set(QPalette::Light, Color("clBtnHighlight"));
  set(QPalette::Midlight, Color("cl3DLight"));
  set(QPalette::Mid, Color("clBtnShadow"));
  set(QPalette::Dark, Color("clBtnShadow").darker(130));
  set(QPalette::Shadow, Color("clBtnShadow").darker(180));
  set(QPalette::Highlight, Color("clHighlight"));
  set(QPalette::HighlightedText, Color("clHighlightText"));
  set(QPalette::ToolTipBase, Color("clInfoBk"));
  set(QPalette::ToolTipText, Color("clInfoText"));
  set(QPalette::PlaceholderText, Color("clGrayText"));
  set(QPalette::Link, Color("clHighlight"));
  // setColor without a group fills every group, so the grey for disabled text has to come after
  // the general colours.
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, Color("clGrayText"));
  return p;
}

// Builds the sheet as one string of rules, where order matters: between selectors of equal weight
// the later rule wins. State rules therefore follow their base rule and name only what they
// change.
QString TSkinData::StyleSheet() const {
  // A picture as a nine-slice border image, else the colours' gradient.
  const auto face = [this](const char* key, const QString& fallback) {
    const TSkinPicture* pic = Picture(key);
    if (!pic) return fallback;
    const QMargins& m = pic->Margins;
    // The sheet wants top, right, bottom, left, unlike QMargins. Margins of left 4, top 3, right
    // 5, bottom 2 give "3 5 2 4" for the slices and the same numbers in pixels as border widths.
    return QStringLiteral("border-image: url(\"%1\") %2 %3 %4 %5 stretch stretch; border-width: %2px %3px %4px %5px;")
        .arg(QString::fromStdString(NativePath(pic->FileName)))
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom())
        .arg(m.left());
  };
  const QString shadow = Hex(Color("clBtnShadow")), highlight = Hex(Color("clHighlight"));
  const QString bar = Gradient(Color("clActiveCaption"), Color("clGradientActiveCaption"));
  QString s;
  const auto rule = [&s](const QString& selector, const QString& body) {
    s += selector + QStringLiteral(" { ") + body + QStringLiteral(" }\n");
  };

  // The text colour and padding stand outside face, so they hold with a picture as well as with
  // the gradient.
  rule(Scoped({"QPushButton"}),
       QStringLiteral("color: %1; padding: 3px 12px; min-height: 16px; ").arg(Hex(Color("clBtnText"))) +
           face("Button", QStringLiteral("background: %1; border: 1px solid %2; border-radius: 3px;")
                              .arg(Gradient(Color("clBtnHighlight"), Color("clBtnFace")), shadow)));
  rule(Scoped({"QPushButton:hover"}),
       face("ButtonHot", QStringLiteral("background: %1; border: 1px solid %2;")
                             .arg(Gradient(Color("clBtnHighlight"), Color("clHotLight")), highlight)));
  // After the hover rule, because a pressed button is usually under the mouse too and both rules
  // match it.
  rule(Scoped({"QPushButton:pressed", "QPushButton:checked"}),
       face("ButtonDown", QStringLiteral("background: %1; border: 1px solid %2;")
                              .arg(Gradient(Color("clHotLight"), Color("cl3DLight")), highlight)));
  // Changes only the text; the face stays that of the normal button.
  rule(Scoped({"QPushButton:disabled"}), QStringLiteral("color: %1;").arg(Hex(Color("clGrayText"))));
  rule(Scoped({"QLineEdit"}),
       QStringLiteral("color: %1; selection-background-color: %2; selection-color: %3; padding: 1px 2px; ")
               .arg(Hex(Color("clWindowText")), highlight, Hex(Color("clHighlightText"))) +
           face("Edit", QStringLiteral("background: %1; border: 1px solid %2; border-radius: 2px;")
                            .arg(Hex(Color("clWindow")), shadow)));
  rule(Scoped({"QLineEdit:focus"}), QStringLiteral("border-color: %1;").arg(highlight));
  // The offset of -1px moves the pane up by its border's width, so that it meets the tabs without
  // a doubled line.
  rule(Scoped({"QTabWidget::pane"}),
       face("Page",
            QStringLiteral("background: %1; border: 1px solid %2; top: -1px;").arg(Hex(Color("clWindow")), shadow)));
  rule(Scoped({"QTabBar::tab"}),
       QStringLiteral("color: %1; padding: 4px 12px; margin-right: 2px; ").arg(Hex(Color("clBtnText"))) +
           face("Tab", QStringLiteral("background: %1; border: 1px solid %2; border-bottom: none; "
                                      "border-top-left-radius: 3px; border-top-right-radius: 3px;")
                           .arg(Gradient(Color("clBtnHighlight"), Color("cl3DLight")), shadow)));
  // The same background as the pane and no bottom border make the selected tab look joined to its
  // page.
  rule(Scoped({"QTabBar::tab:selected"}),
       face("TabSelected", QStringLiteral("background: %1; border: 1px solid %2; border-bottom: none;")
                               .arg(Hex(Color("clWindow")), shadow)));
  rule(Scoped({"QTabBar::tab:!selected:hover"}),
       QStringLiteral("background: %1;").arg(Gradient(Color("clBtnHighlight"), Color("clHotLight"))));
  rule(Scoped({"QMenuBar", "QStatusBar"}), QStringLiteral("color: %1; ").arg(Hex(Color("clCaptionText"))) +
                                               face("Caption", QStringLiteral("background: %1;").arg(bar)));
  // Transparent, so that the bar's own gradient or picture shows behind the items.
  rule(Scoped({"QMenuBar::item"}), QStringLiteral("background: transparent; padding: 3px 8px;"));
  rule(Scoped({"QMenuBar::item:selected"}),
       QStringLiteral("background: %1; border-radius: 2px;").arg(Hex(Color("clMenuHighlight"))));
  rule(Scoped({"QMenu"}), QStringLiteral("background: %1; color: %2; border: 1px solid %3;")
                              .arg(Hex(Color("clMenu")), Hex(Color("clMenuText")), shadow));
  rule(Scoped({"QMenu::item"}), QStringLiteral("padding: 4px 24px 4px 24px;"));
  rule(Scoped({"QMenu::item:selected"}),
       QStringLiteral("background: %1; color: %2;").arg(Hex(Color("clMenuHighlight")), Hex(Color("clMenuText"))));
  rule(Scoped({"QMenu::item:disabled"}), QStringLiteral("color: %1;").arg(Hex(Color("clGrayText"))));
  // Lines only at the right and the bottom: with a full border, neighbouring sections would show
  // two lines side by side.
  rule(Scoped({"QHeaderView::section"}),
       QStringLiteral("color: %1; padding: 3px 6px; ").arg(Hex(Color("clBtnText"))) +
           face("Header",
                QStringLiteral("background: %1; border: none; border-right: 1px solid %2; border-bottom: 1px solid %2;")
                    .arg(Gradient(Color("clBtnHighlight"), Color("cl3DLight")), shadow)));
  rule(Scoped({"QToolBar"}), QStringLiteral("background: transparent; border: none;"));
  return s;
}

// Created on the first call and never deleted, so the reference stays valid until the program
// ends.
TSkinData& Skin() {
  static TSkinData* skin = [] {
    BaseFont();
    auto* s = new TSkinData;
    // The constructor has already loaded the built-in look and emitted Changed before anything was
    // connected, hence the direct call that follows.
    QObject::connect(s, &TSkinData::Changed, s, [s] { ApplyToApplication(*s); });
    ApplyToApplication(*s);
    return s;
  }();
  return *skin;
}

}  // namespace vcl
