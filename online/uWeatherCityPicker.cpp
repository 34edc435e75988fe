/*
 * Lets the user choose a weather plug-in and a city, and loads and stores that choice. Choosing a
 * plug-in sets WeatherPlugin, whose CodeType decides which of the three city tables
 * edtNetWeatherCityChange searches; that handler refills the drop-down entries and looks up the
 * code on each change of the city text. Fill must load the tables and the plug-in list before the
 * settings, because applying the settings runs these same handlers. SaveSettings checks the
 * fields, writes the keys and, for the main settings file, updates the program's current city.
 */
#include "online/uWeatherCityPicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QStyle>
#include <algorithm>
#include <utility>
#include <vector>

#include "online/uWeatherMacros.h"
#include "panels/uReplaceMacros.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkBalloon.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkIni.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

using vcl::Label;
using vcl::Named;

namespace {

// The top of the description panel, shared by the constructor and resizeEvent so that the panel
// keeps its place when the picker is resized.
constexpr int kInfoTop = 135;

// The hourglass while it lives.
class TBusyCursor {
 public:
  // Override cursors form a stack in Qt, so each set needs exactly one restore; the destructor
  // gives it on every way out of the scope.
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would restore the cursor a second time.
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// The lines of a table file of the language folder, deciphered when asked;
// none when it is missing or cannot be read.
void LoadTable(TStringList& List, const char* Name, bool Enciphered) {
  List.Clear();
  const std::string file = LanguageFile(Name);
  if (file.empty()) return;
  try {
    std::string text;
    if (Enciphered)
      DecryptFileToText(file, g_CityCodePassPhrase, text);
    else
      text = ReadFileBytes(file);
    List.SetText(text);
  } catch (const std::exception&) {
    // A table that fails to load ends up empty, just like a missing one, and
    // edtNetWeatherCityChange leaves early on an empty table.
    List.Clear();
  }
}

// A text that may go into a settings value and the plug-in parameters.
bool PlainValue(const std::string& S) {
  // ";" and "=" would break the Name=Value texts these values go into. Bytes above 0x7F pass, so
  // names in other scripts are accepted.
  return std::none_of(S.begin(), S.end(),
                      [](char c) { return c == ';' || c == '=' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

// Keeps the order of Lines and does not remove duplicates.
QStringList FilterCityLines(const TStringList& Lines, const std::string& Text) {
  QStringList names;
  if (Text.empty()) return names;
  for (int i = 0; i < Lines.Count(); ++i) {
    const std::string& line = Lines[i];
    const size_t equals = line.find('=');
    // Section lines and blank lines name no city.
    if (equals == 0 || equals == std::string::npos) continue;
    // The search covers the whole line, code included: for a line "Beijing=54511" both "jing" and
    // "545" offer "Beijing". Only the part before "=" is listed.
    if (wkPos(Text, line) > 0) names << ToQ(line.substr(0, equals));
  }
  return names;
}

// Members are initialised in the order of their declaration, so pnlInfo exists before the two
// labels placed in it, and cityNames_ before the completer that uses it. Qt's parent ownership
// deletes them all.
TWeatherCityPicker::TWeatherCityPicker(TCityDropRule Rule, QWidget* Parent)
    : QWidget(Parent),
      lblNetWeatherServer(Label(this, "lblNetWeatherServer", QStringLiteral("Net Weather Server:"), {8, 5, 201, 16})),
      cbbNetWeatherServer(Named(new QComboBox(this), "cbbNetWeatherServer", {8, 22, 201, 21})),
      lbledtedtNetWeatherCity(
          Label(this, "lbledtedtNetWeatherCity", QStringLiteral("Please input your city:"), {8, 48, 201, 16})),
      cbbNetWeatherCity(Named(new QComboBox(this), "cbbNetWeatherCity", {8, 64, 201, 21})),
      edtNetWeatherCity(Named(new QLineEdit(this), "edtNetWeatherCity", {8, 64, 182, 21})),
      lblCityCode(Label(this, "lblCityCode", QStringLiteral("City Code:"), {8, 93, 78, 18})),
      edtCityCode(Named(new QLineEdit(this), "edtCityCode", {88, 92, 121, 21})),
      pnlInfo(Named(new QFrame(this), "pnlInfo", {0, kInfoTop, 363, 138})),
      lblInfo(Label(pnlInfo, "lblInfo", QStringLiteral("天气说明"), {29, 4, 325, 132})),
      Image3(Named(new QLabel(pnlInfo), "Image3", {6, 3, 32, 32})),
      wkBalloonCtrl(new TwkBalloonControl(this)),
      rule_(Rule),
      cityNames_(new QStringListModel(this)),
      dropDown_(new QCompleter(cityNames_, this)) {
  // The combo box and the completer share this one model, so a single setStringList refills both
  // lists.
  cbbNetWeatherCity->setModel(cityNames_);
  setObjectName(QStringLiteral("fraWeatherCity"));
  setMinimumSize(363, 273);
  cbbNetWeatherServer->setMaxVisibleItems(15);
  cbbNetWeatherCity->setMaxVisibleItems(12);
  // The field lies over the list's text part; its drop-down button stays
  // visible at the right.
  edtNetWeatherCity->raise();
  lblInfo->setWordWrap(true);
  lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // In the hint colours by their roles, so that they follow a skin switch.
  lblInfo->setAutoFillBackground(true);
  lblInfo->setBackgroundRole(QPalette::ToolTipBase);
  lblInfo->setForegroundRole(QPalette::ToolTipText);
  // The icon covers x 6 to 38 of the panel and the label starts at 29; the left margin of 12
  // starts the text at 41, clear of the icon.
  lblInfo->setContentsMargins(12, 4, 4, 4);
  Image3->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  // Label and icon overlap, and the label paints its own background, so the icon has to be on top.
  Image3->raise();
  wkBalloonCtrl->setObjectName(QStringLiteral("wkBalloonCtrl"));
  wkBalloonCtrl->Duration = 0;
  wkBalloonCtrl->Horizontal = blnLeft;
  wkBalloonCtrl->Vertical = blnTop;
  wkBalloonCtrl->BalloonType = blnWarning;
  wkBalloonCtrl->AnimationType = baBlend;
  wkBalloonCtrl->AnimationSpeed = 300;

  // The drop-down list under the city field shows the list's entries while
  // typing goes on in the field.
  auto* rows = new QListView;
  rows->setUniformItemSizes(true);  // thousands of cities are laid out at once
  dropDown_->setPopup(rows);
  // With setWidget instead of QLineEdit::setCompleter the field does not open the list by itself;
  // SetDroppedDown alone decides when it shows.
  dropDown_->setWidget(edtNetWeatherCity);
  // The entries are already filtered by FilterCityLines, which also finds text inside a name or
  // code; the completer's own prefix matching would drop such hits.
  dropDown_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  dropDown_->setMaxVisibleItems(12);
  connect(dropDown_, qOverload<const QString&>(&QCompleter::activated), this,
          [this](const QString& city) { cbbNetWeatherCitySelect(city); });
  connect(cbbNetWeatherCity, &QComboBox::textActivated, this,
          [this](const QString& city) { cbbNetWeatherCitySelect(city); });
  // The activated signal comes only from a choice by the user, so LoadSettings has to call
  // cbbNetWeatherServerSelect itself after setting the index.
  connect(cbbNetWeatherServer, &QComboBox::activated, this, [this] { cbbNetWeatherServerSelect(); });
  // The textChanged signal also follows setText, so a city set by the program is looked up like a
  // typed one. It stays silent when the text is the same as before.
  connect(edtNetWeatherCity, &QLineEdit::textChanged, this, [this] { edtNetWeatherCityChange(); });
  edtNetWeatherCity->installEventFilter(this);
  edtCityCode->installEventFilter(this);
}

TWeatherCityPicker::~TWeatherCityPicker() = default;

// Opens the list that SetDroppedDown had to put off while the city field was not visible.
void TWeatherCityPicker::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (dropPending_) SetDroppedDown(true);
}

void TWeatherCityPicker::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // The panel takes the full width and the height left below kInfoTop: at a height of 273 it gets
  // 138, and never less than 0.
  pnlInfo->setGeometry(0, kInfoTop, width(), std::max(height() - kInfoTop, 0));
}

// Notices when one of the two edit fields loses the focus. Losing it to a popup does not count,
// since the user is then still busy with the field. The event itself is passed on, so the fields
// behave as usual.
bool TWeatherCityPicker::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason) {
    if (Watched == edtNetWeatherCity) edtNetWeatherCityExit();
    if (Watched == edtCityCode) edtCityCodeExit();
  }
  return QWidget::eventFilter(Watched, Event);
}

// --- filling ---

void TWeatherCityPicker::LoadCityLists() {
  LoadTable(StationCityList, "WeatherCityCode.ini", false);
  LoadTable(ComCityList, "WeatherCOMCityCode.dat", true);
  LoadTable(QQCityList, "QQCityCode.dat", true);
}

void TWeatherCityPicker::LoadPluginList() {
  const std::string folder = g_AppPath + "Plugins/Weather/";
  TStringList names;
  ListFilesInto(folder, "*.tnp", &names, false, false);
  std::vector<std::pair<std::string, std::string>> entries;  // caption, name
  for (int i = 0; i < names.Count(); ++i)
    entries.emplace_back(ReadIniString(Section, "Caption", names[i], folder + names[i] + ".ini"), names[i]);
  // Sorted without regard to case; equal captions keep the order in which the files were found.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  const QSignalBlocker blocker(cbbNetWeatherServer);
  cbbNetWeatherServer->clear();
  for (const auto& [caption, name] : entries) cbbNetWeatherServer->addItem(ToQ(caption), ToQ(name));
  // A combo box selects its first entry when it is filled from empty; no plug-in may count as
  // chosen until LoadSettings picks the stored one.
  cbbNetWeatherServer->setCurrentIndex(-1);
}

// The order is plug-in, city, code: the plug-in sets the kind of code, the city change clears the
// code field and looks up a code, and only then may the stored code replace it. Written earlier,
// the stored code would be lost.
void TWeatherCityPicker::LoadSettings() {
  const std::string file = SettingsFile();
  // Keys missing from the main settings file show the program's own city.
  const TCityInfo& city = g_WeatherInfo.City;
  // Only the main settings file falls back on the program's current city. In any other file a
  // missing key gives the built-in default.
  const bool own = file == g_IniFile;
  auto fallback = [own](const std::string& Own, const char* Default) {
    return own && !Own.empty() ? Own : std::string(Default);
  };
  const std::string plugin =
      ReadIniString(Section, "NetWeatherPlugins", fallback(city.Plugins, DefaultWeatherPlugin), file);
  const int entry = cbbNetWeatherServer->findData(ToQ(plugin), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
  cbbNetWeatherServer->setCurrentIndex(entry);
  // A stored plug-in that is not in the list leaves the index at -1, and WeatherPlugin then stays
  // as it was.
  if (entry >= 0) cbbNetWeatherServerSelect();
  edtNetWeatherCity->setText(ToQ(ReadIniString(Section, "NetWeatherCityName", fallback(city.Name, "北京"), file)));
  // A stored code that the plug-in cannot use gives way to the one the city
  // change filled in.
  const std::string code = ReadIniString(Section, "NetWeatherCityCode", fallback(city.Code, "54511"), file);
  // For a plug-in of the kind "OpenMeteo" a stored "54511" is not a coordinate pair, so the
  // looked-up code stays.
  if (CityCodeFits(code, WeatherPlugin.CodeType)) edtCityCode->setText(ToQ(code));
}

void TWeatherCityPicker::Fill() {
  // Sets Loading for the life of the object, so the flag is cleared even when one of the loading
  // steps throws.
  struct TFilling {
    bool& Flag;
    explicit TFilling(bool& F) : Flag(F) { Flag = true; }
    ~TFilling() { Flag = false; }
  } filling(Loading);
  LoadCityLists();
  LoadPluginList();
  LoadSettings();
}

// --- the handlers ---

void TWeatherCityPicker::cbbNetWeatherServerSelect() {
  // An entry still selected in the combo box goes into the field first, so that the lookup below
  // works with the city shown there.
  if (!cbbNetWeatherCity->currentText().isEmpty()) edtNetWeatherCity->setText(cbbNetWeatherCity->currentText());
  const std::string name = SelectedPlugin();
  if (name.empty()) return;
  // The record always stands for the chosen plug-in: one without a
  // description has only its name, and no kind of code.
  TWeatherPlugin plugin;
  if (!ReadWeatherPlugin(name, plugin)) {
    // A failed read may have filled part of the record, so it starts again from blank.
    plugin = TWeatherPlugin();
    plugin.Name = name;
  }
  WeatherPlugin = plugin;
  WeatherPlugin.Desc = ReplaceMacros(WeatherPlugin.Desc, 0);
  lblInfo->setText(WeatherPlugin.Desc.empty() ? QStringLiteral("天气说明") : ToQ(WeatherPlugin.Desc));
  // With this kind the code field is disabled, CheckFields passes over it, and no lookup runs that
  // would clear its text.
  const bool custom = WeatherPlugin.CodeType == "CustomCity";
  lblCityCode->setEnabled(!custom);
  // The same city may have another code in the new plug-in's table, so the lookup runs although
  // the text did not change.
  if (!custom) edtNetWeatherCityChange();
}

void TWeatherCityPicker::edtNetWeatherCityChange() {
  // Cleared before the early returns, so the code of the previous city never stands beside a new
  // name.
  edtCityCode->clear();
  if (SelectedPlugin().empty()) return;
  const TBusyCursor busy;
  const std::string kind = CityLookupKind(WeatherPlugin.CodeType);
  const bool com = kind == "WeatherCom";
  const TStringList* list = kind.empty() ? nullptr : com ? &ComCityList : kind == "QQ" ? &QQCityList : &StationCityList;
  // Without a table the code stays blank, and the old entries and the state of the drop-down list
  // are left alone.
  if (!list || list->Count() == 0) return;

  const std::string city = FromQ(edtNetWeatherCity->text());
  const QStringList names = FilterCityLines(*list, city);
  {
    // One reset of the entries, not one change per city.
    const QSignalBlocker blocker(cbbNetWeatherCity);
    cityNames_->setStringList(names);
    cbbNetWeatherCity->setCurrentIndex(-1);
  }
  const int count = static_cast<int>(names.size());
  // Under the dialog's rule several WeatherCom hits open the list even while loading, and no hit
  // closes it; a single hit closes it only outside loading. In the other case only several hits
  // outside loading open it: 5 hits while loading keep it closed.
  if (rule_ == cdrDialog && com) {
    if (count > 1)
      SetDroppedDown(true);
    else if (count == 0 || !Loading)
      SetDroppedDown(false);
  } else {
    SetDroppedDown(count > 1 && !Loading);
  }
  edtCityCode->setText(ToQ(CityCodeLookup(city, kind)));
}

void TWeatherCityPicker::cbbNetWeatherCitySelect(const QString& City) {
  // Setting the text runs edtNetWeatherCityChange, which fills in the code; an empty choice must
  // not wipe what was typed.
  if (!City.isEmpty()) edtNetWeatherCity->setText(City);
}

void TWeatherCityPicker::edtNetWeatherCityExit() { TwkBalloonControl::CloseAllBalloons(); }

void TWeatherCityPicker::edtCityCodeExit() { TwkBalloonControl::CloseAllBalloons(); }

void TWeatherCityPicker::ShowFieldWarning(const std::string& Text, QLineEdit* Field) {
  // The focus first: leaving the other field closes every balloon.
  if (Field->isVisible() && Field->isEnabled()) Field->setFocus(Qt::OtherFocusReason);
  wkBalloonCtrl->Control = Field;
  wkBalloonCtrl->Title = GetLangString("rsWarning");
  wkBalloonCtrl->Text = Text;
  // Shown last, since the balloon's target and texts must be set by then.
  wkBalloonCtrl->ShowBalloon();
}

// --- storing ---

TCityFieldCheck TWeatherCityPicker::CheckFields() const {
  for (auto [field, blank] : {std::pair{edtNetWeatherCity, "rsPleaseInputCityName"},
                              std::pair{edtCityCode, "rsNetWeatherCityWarning"}}) {
    // A disabled field cannot be corrected by the user, so it is not checked. The first refused
    // field ends the check, the city before the code.
    if (!field->isEnabled()) continue;
    const std::string text = FromQ(field->text());
    if (Trim(text).empty()) return {field, GetLangString(blank)};
    if (!PlainValue(text)) return {field, GetLangString("rsNetWeatherCityChars")};
  }
  return {};
}

bool TWeatherCityPicker::SaveSettings() {
  const TCityFieldCheck check = CheckFields();
  if (check.Field) return false;
  const std::string file = SettingsFile();
  const std::string plugin = SelectedPlugin();
  const std::string city = FromQ(edtNetWeatherCity->text()), code = FromQ(edtCityCode->text());
  const win::TIniFile ini(file);
  bool written = true;
  if (!plugin.empty()) {
    // The write stands left of "&&", so a failed key does not keep the later ones from being
    // written.
    written = ini.WriteString(Section, "NetWeatherPlugins", plugin) && written;
    written = ini.WriteString(Section, "NetWeatherCodeType", WeatherPlugin.CodeType) && written;
  }
  written = ini.WriteString(Section, "NetWeatherCityName", city) && written;
  written = ini.WriteString(Section, "NetWeatherCityCode", code) && written;
  if (!written) return false;
  // A separate settings file does not touch the city the program is using.
  if (file != g_IniFile) return true;

  TCityInfo& current = g_WeatherInfo.City;
  // Compared before the values are overwritten below. A new code alone does not count as a change.
  const bool changed = (!plugin.empty() && current.Plugins != plugin) || current.Name != city;
  current.Name = city;
  current.Code = code;
  if (!plugin.empty()) {
    current.Plugins = plugin;
    current.CodeType = WeatherPlugin.CodeType;
  }
  // Called after the new city is in place, so that a run started from here finds it.
  if (changed) AppServices().EnableWeatherTimer();
  return true;
}

// --- state ---

std::string TWeatherCityPicker::SettingsFile() const { return ConfigFile.empty() ? g_IniFile : ConfigFile; }

std::string TWeatherCityPicker::SelectedPlugin() const {
  return cbbNetWeatherServer->currentIndex() < 0 ? "" : FromQ(cbbNetWeatherServer->currentData().toString());
}

QStringList TWeatherCityPicker::CityEntries() const {
  QStringList entries;
  for (int i = 0; i < cbbNetWeatherCity->count(); ++i) entries << cbbNetWeatherCity->itemText(i);
  return entries;
}

bool TWeatherCityPicker::DroppedDown() const {
  // A list waiting for the picker to be shown counts as open.
  return dropPending_ || dropDown_->popup()->isVisible() || cbbNetWeatherCity->view()->isVisible();
}

void TWeatherCityPicker::SetDroppedDown(bool Down) {
  // A popup cannot be placed under a hidden field, so the request is remembered for showEvent.
  // Each call sets the flag anew, so a later close also cancels a waiting request.
  dropPending_ = Down && !edtNetWeatherCity->isVisible();
  if (!Down) {
    dropDown_->popup()->hide();
    cbbNetWeatherCity->hidePopup();
  } else if (!dropPending_) {
    // The rectangle has the width of the combo box, not of the narrower field, so the list also
    // spans the drop-down button.
    dropDown_->complete(QRect(0, 0, cbbNetWeatherCity->width(), edtNetWeatherCity->height()));
  }
}
