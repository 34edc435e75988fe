/*
 * Turns a holiday's text line into a THolidayDef and back, and runs the dialog that edits that
 * record. Editing goes in a circle: ParseHolidayLine fills the record, LoadDefinition puts it in
 * the controls and remembers it, and on OK Definition reads the controls over the remembered copy,
 * from which BuildHolidayLine and HolidayCaptionEnabled make the two result strings. The
 * remembered copy carries what the controls cannot show through to the new line. A new holiday
 * takes the same path from a default record, without the parsing. g_HolidayEnabled is only read,
 * to refuse a caption already in use.
 */
#include "events/FormNewHoliday.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

constexpr const char* kIconBirthday = "29";
constexpr const char* kIconWedding = "28";

// Entries of the occurrence lists: First .. Fourth, Last.
constexpr const char* kWeekTexts[] = {"rsFirst", "rsSeconds", "rsThird", "rsFourth", "rsLast"};
// The position of rsLast in kWeekTexts; it must follow when entries are added or removed there.
constexpr int kLastIndex = 4;

// Not reversible: 5 and kLastWeek share the last entry and any unknown week shows as the first, so
// WeekOfIndex alone would turn a loaded 5 into -1. Kept prevents that.
int WeekIndex(int week) { return week >= 1 && week <= 4 ? week - 1 : week == 5 || week == kLastWeek ? kLastIndex : 0; }
int WeekOfIndex(int index) { return index == kLastIndex ? kLastWeek : index + 1; }

int WeekdayIndex(int weekday) { return weekday >= 1 && weekday <= 7 ? weekday - 1 : 0; }

// An icon other than these two shows as entry 0, the same as no icon at all.
int ExplainIndex(const std::string& icon) { return icon == kIconBirthday ? 1 : icon == kIconWedding ? 2 : 0; }
std::string IconOfIndex(int index) { return index == 1 ? kIconBirthday : index == 2 ? kIconWedding : ""; }

// The loaded value while its list still shows the entry it showed for it.
template <typename T, typename IndexOf, typename ValueOf>
T Kept(const T& loaded, int shown, IndexOf indexOf, ValueOf valueOf) {
  // With Week 5 loaded the list shows entry 4; if it still does, 5 is returned, while entry 1
  // gives 2. Going away and back to entry 4 also gives 5 again, as only the final entry is
  // compared.
  return shown == indexOf(loaded) ? loaded : valueOf(shown);
}

// A text that is no number leaves value alone, so the caller's default survives.
void ReadInt(const std::string& text, int& value) {
  int number;
  if (TryStrToInt(text, number)) value = number;
}

bool HasAny(const std::string& text, const char* chars) { return text.find_first_of(chars) != std::string::npos; }

using vcl::Button;
using vcl::ComboBox;
using vcl::Label;
using vcl::Named;
using vcl::SpinEdit;

QWidget* Panel(QWidget* parent, const char* name, const QRect& geometry) {
  return Named(new QWidget(parent), name, geometry);
}

QStringList WeekTexts() {
  QStringList texts;
  for (const char* name : kWeekTexts) texts << ToQ(GetLangString(name));
  return texts;
}

QStringList MonthNames() {
  QStringList names;
  for (const std::string& name : FormatSettings.LongMonthNames) names << ToQ(name);
  return names;
}

// Monday first.
QStringList WeekdayNames() {
  QStringList names;
  // LongDayNames starts with Sunday at 0: days 1 to 6 take Monday to Saturday, and 7 % 7 = 0
  // brings Sunday to the end. An entry's index is therefore the weekday number less one.
  for (int day = 1; day <= 7; ++day) names << ToQ(FormatSettings.LongDayNames[day % 7]);
  return names;
}

}  // namespace

// Collects the entries first and settles the kind last, because Week and Day may stand anywhere in
// the line and count only when the key has no dot. "5=Week=2,Day=7,Caption=X" becomes
// WeekdayOfMonth with Month 5, Week 2 and Weekday 7; "5.1=Caption=X" becomes MonthDay with Month 5
// and Day 1.
void ParseHolidayLine(const std::string& Line, THolidayDef& Def) {
  const size_t keyEnd = Line.find('=');
  if (keyEnd == std::string::npos) throw Exception("invalid holiday define");
  const std::string key = Line.substr(0, keyEnd);
  std::string week, day;
  bool hasWeek = false, hasDay = false, seen[7] = {};
  const char* const known[7] = {"Caption", "isLunar", "Icon", "StartYear", "Enabled", "Week", "Day"};
  // pos may equal the size, after "Key=" or a closing comma; that round yields an empty entry, is
  // skipped, and leaves pos one past the size, which ends the loop.
  for (size_t pos = keyEnd + 1; pos <= Line.size();) {
    size_t end = std::min(Line.find(',', pos), Line.size());
    const std::string entry = Line.substr(pos, end - pos);
    pos = end + 1;
    if (entry.empty()) continue;
    const size_t eq = entry.find('=');
    // Without '=' eq is npos, so substr takes the whole entry as the name and the value is empty.
    const std::string name = entry.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : entry.substr(eq + 1);
    // An index of 7 means no known name matched; otherwise it is the case number of the switch
    // below, so the order of known and the cases must agree.
    const int which = int(std::find_if(known, known + 7, [&](const char* k) { return SameText(name, k); }) - known);
    if (which == 7) {
      Def.Extra.push_back(entry);
      continue;
    }
    if (seen[which]) continue;  // readers take the first
    seen[which] = true;
    switch (which) {
      case 0:
        Def.Caption = value;
        break;
      case 1:
        Def.IsLunar = value == "1";
        break;
      case 2:
        Def.Icon = value;
        break;
      case 3:
        // A year that is no number leaves HasStartYear as it was, and a later StartYear entry is
        // still passed over because this one is already marked as seen.
        if (int year; TryStrToInt(value, year)) {
          Def.StartYear = year;
          Def.HasStartYear = true;
        }
        break;
      case 4:
        // The opposite default to isLunar: anything but "0", even an empty value, means enabled.
        Def.Enabled = value != "0";
        break;
      case 5:
        hasWeek = true;
        week = value;
        break;
      default:
        hasDay = true;
        day = value;
        break;
    }
  }
  const size_t dot = key.find('.');
  if (dot != std::string::npos) {
    Def.Kind = THolidayKind::MonthDay;
    ReadInt(key.substr(0, dot), Def.Month);
    ReadInt(key.substr(dot + 1), Def.Day);
    return;
  }
  ReadInt(key, Def.Month);
  // Day decides before Week: with Day alone the kind is still WeekdayOfMonth, and Def.Week keeps
  // the value it came with.
  if (hasDay) {
    Def.Kind = THolidayKind::WeekdayOfMonth;
    ReadInt(week, Def.Week);
    ReadInt(day, Def.Weekday);
  } else if (hasWeek) {
    Def.Kind = THolidayKind::WeekOfMonth;
    ReadInt(week, Def.Week);
  } else {
    Def.Kind = THolidayKind::Month;
  }
}

// The kind decides which numbers are written, so values left over from another kind stay out of
// the line. Month 5, Week -1 and Weekday 1 as WeekdayOfMonth with caption X give
// "5=Week=-1,Day=1,Caption=X,Enabled=1".
std::string BuildHolidayLine(const THolidayDef& Def) {
  std::vector<std::string> entries;
  std::string key = IntToStr(Def.Month);
  if (Def.Kind == THolidayKind::MonthDay) key += "." + IntToStr(Def.Day);
  if (Def.Kind == THolidayKind::WeekOfMonth || Def.Kind == THolidayKind::WeekdayOfMonth)
    entries.push_back("Week=" + IntToStr(Def.Week));
  if (Def.Kind == THolidayKind::WeekdayOfMonth) entries.push_back("Day=" + IntToStr(Def.Weekday));
  entries.push_back("Caption=" + Def.Caption);
  if (Def.IsLunar) entries.push_back("isLunar=1");
  if (Def.HasStartYear) entries.push_back("StartYear=" + IntToStr(Def.StartYear));
  entries.push_back(Def.Enabled ? "Enabled=1" : "Enabled=0");
  if (!Def.Icon.empty()) entries.push_back("Icon=" + Def.Icon);
  entries.insert(entries.end(), Def.Extra.begin(), Def.Extra.end());
  std::string line = key + "=";
  for (size_t i = 0; i < entries.size(); ++i) line += (i ? "," : "") + entries[i];
  return line;
}

std::string HolidayCaptionEnabled(const THolidayDef& Def) { return Def.Caption + (Def.Enabled ? "=1" : "=0"); }

std::string HolidayCaptionProblem(const std::string& Caption, const std::string& OldCaption) {
  const std::string caption = Trim(Caption);
  if (caption.empty()) return "rsPleaseInputHolidayCaption";
  // A ',' would end the caption's entry in the holiday line, and a '=' would end the name in the
  // caption flag line.
  if (HasAny(caption, "<>,=")) return "rsInvalidChar";
  // Must come before the list lookup, which would find the edited holiday itself. Changing only
  // the case of a caption passes here too.
  if (!OldCaption.empty() && SameText(caption, Trim(OldCaption))) return "";
  if (g_HolidayEnabled && g_HolidayEnabled->IndexOfName(caption) >= 0) return "rsWarningHolidayCaptionAlreadyExists";
  return "";
}

// Members are initialised in the order the class declares them, so group boxes and panels must
// stay declared before the controls that take them as parent. The three panels share one rectangle
// in grpDate, and cbbHolidayKindChange shows the one that fits the kind.
TFrmNewHoliday::TFrmNewHoliday(QWidget* parent)
    : QDialog(parent),
      lblCaption(Label(this, "lblCaption", QStringLiteral("Caption:"), {12, 15, 80, 20})),
      edtCaption(Named(new QLineEdit(this), "edtCaption", {96, 12, 264, 24})),
      lblHolidayKind(Label(this, "lblHolidayKind", QStringLiteral("Type:"), {12, 47, 80, 20})),
      cbbHolidayKind(ComboBox(this, "cbbHolidayKind",
                              {QStringLiteral("Month and day"), QStringLiteral("Week of a month"),
                               QStringLiteral("Month"), QStringLiteral("Weekday of a month")},
                              {96, 44, 170, 24})),
      chkIsLunar(Named(new QCheckBox(QStringLiteral("isLunar"), this), "chkIsLunar", {278, 46, 82, 20})),
      grpDate(Named(new QGroupBox(QStringLiteral("Holiday occurred every year:"), this), "grpDate", {12, 78, 348, 60})),
      cbbMonth(ComboBox(grpDate, "cbbMonth", MonthNames(), {10, 24, 110, 24})),
      pnlDay(Panel(grpDate, "pnlDay", {128, 24, 210, 24})),
      seDay(SpinEdit(pnlDay, "seDay", 1, 31, 1, {0, 0, 64, 24})),
      pnlWeek(Panel(grpDate, "pnlWeek", {128, 24, 210, 24})),
      cbbWeek(ComboBox(pnlWeek, "cbbWeek", WeekTexts(), {0, 0, 100, 24})),
      pnlMonthWeek(Panel(grpDate, "pnlMonthWeek", {128, 24, 210, 24})),
      cbbMonthTimes(ComboBox(pnlMonthWeek, "cbbMonthTimes", WeekTexts(), {0, 0, 100, 24})),
      cbbMonthWeek(ComboBox(pnlMonthWeek, "cbbMonthWeek", WeekdayNames(), {108, 0, 102, 24})),
      grpStartYear(Named(new QGroupBox(QStringLiteral("Start Year:"), this), "grpStartYear", {12, 146, 170, 82})),
      rbNoStartYear(Named(new QRadioButton(QStringLiteral("None"), grpStartYear), "rbNoStartYear", {10, 24, 150, 20})),
      rbStartYear(Named(new QRadioButton(grpStartYear), "rbStartYear", {10, 52, 20, 20})),
      seStartYear(SpinEdit(grpStartYear, "seStartYear", -3000, 3000, 1978, {34, 50, 90, 24})),
      grpExplain(Named(new QGroupBox(QStringLiteral("Explain:"), this), "grpExplain", {190, 146, 170, 82})),
      cbbExplain(ComboBox(grpExplain, "cbbExplain",
                          {QStringLiteral("None"), QStringLiteral("Birthday"), QStringLiteral("Wedding anniversary")},
                          {10, 24, 150, 24})),
      chkEnabled(Named(new QCheckBox(QStringLiteral("Enabled"), this), "chkEnabled", {12, 244, 160, 20})),
      btnOK(Button(this, "btnOK", QStringLiteral("OK"), {204, 240, 75, 26})),
      btnCancel(Button(this, "btnCancel", QStringLiteral("Cancel"), {285, 240, 75, 26})),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmNewHoliday"));
  setWindowTitle(QStringLiteral("New Holiday"));
  setFixedSize(372, 278);
  rbNoStartYear->setChecked(true);
  chkEnabled->setChecked(true);
  btnOK->setDefault(true);
  connect(cbbHolidayKind, &QComboBox::currentIndexChanged, this, &TFrmNewHoliday::cbbHolidayKindChange);
  connect(btnOK, &QPushButton::clicked, this, &TFrmNewHoliday::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Their entries are the system's month and weekday names and the message texts.
  for (const char* list : {"cbbMonth", "cbbWeek", "cbbMonthTimes", "cbbMonthWeek"}) LangFrm->IgnoreControls.Add(list);
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  // Puts the defaults of THolidayDef into the controls, so a new holiday needs no further loading.
  LoadDefinition({}, false);
}

TFrmNewHoliday::~TFrmNewHoliday() = default;

void TFrmNewHoliday::cbbHolidayKindChange() {
  // The list index is cast straight to the enum, so both must keep the same order. For Month all
  // three panels are hidden, as the month list says everything.
  const auto kind = THolidayKind(cbbHolidayKind->currentIndex());
  pnlDay->setVisible(kind == THolidayKind::MonthDay);
  pnlWeek->setVisible(kind == THolidayKind::WeekOfMonth);
  pnlMonthWeek->setVisible(kind == THolidayKind::WeekdayOfMonth);
}

void TFrmNewHoliday::LoadDefinition(const THolidayDef& Def, bool Editing) {
  loaded_ = Def;
  editing_ = Editing;
  edtCaption->setText(ToQ(Def.Caption));
  cbbHolidayKind->setCurrentIndex(int(Def.Kind));
  // Called directly because setting the index the list already has emits no signal, and the panels
  // would then keep their former visibility.
  cbbHolidayKindChange();
  chkIsLunar->setChecked(Def.IsLunar);
  // Unlike Week and Icon, a month out of range is not kept: 13 shows as the twelfth entry and
  // Definition returns 12.
  cbbMonth->setCurrentIndex(std::clamp(Def.Month, 1, 12) - 1);
  seDay->setValue(Def.Day);
  // Both week lists get the same week, so switching between the two rule kinds starts from the
  // loaded one.
  cbbWeek->setCurrentIndex(WeekIndex(Def.Week));
  cbbMonthTimes->setCurrentIndex(WeekIndex(Def.Week));
  cbbMonthWeek->setCurrentIndex(WeekdayIndex(Def.Weekday));
  seStartYear->setValue(Def.StartYear);
  (Def.HasStartYear ? rbStartYear : rbNoStartYear)->setChecked(true);
  cbbExplain->setCurrentIndex(ExplainIndex(Def.Icon));
  chkEnabled->setChecked(Def.Enabled);
}

THolidayDef TFrmNewHoliday::Definition() const {
  // Starting from the loaded record carries over Extra, and also Week and Weekday when the chosen
  // kind does not use them.
  THolidayDef def = loaded_;
  def.Kind = THolidayKind(cbbHolidayKind->currentIndex());
  def.Caption = Trim(FromQ(edtCaption->text()));
  def.IsLunar = chkIsLunar->isChecked();
  def.Month = cbbMonth->currentIndex() + 1;
  def.Day = seDay->value();
  if (def.Kind == THolidayKind::WeekOfMonth)
    def.Week = Kept(loaded_.Week, cbbWeek->currentIndex(), WeekIndex, WeekOfIndex);
  if (def.Kind == THolidayKind::WeekdayOfMonth) {
    def.Week = Kept(loaded_.Week, cbbMonthTimes->currentIndex(), WeekIndex, WeekOfIndex);
    def.Weekday = Kept(loaded_.Weekday, cbbMonthWeek->currentIndex(), WeekdayIndex, [](int i) { return i + 1; });
  }
  def.HasStartYear = rbStartYear->isChecked();
  def.StartYear = seStartYear->value();
  // An icon without an entry of its own, say "35", shows as None and is returned as "35" while
  // None stays selected; with "29" loaded, choosing None gives an empty icon.
  def.Icon = Kept(loaded_.Icon, cbbExplain->currentIndex(), ExplainIndex, IconOfIndex);
  def.Enabled = chkEnabled->isChecked();
  return def;
}

void TFrmNewHoliday::btnOKClick() {
  // An empty old caption means no exemption, so a new holiday is checked against the whole list.
  // The result is a message name, which GetLangString turns into the text shown.
  const std::string problem = HolidayCaptionProblem(FromQ(edtCaption->text()), editing_ ? loaded_.Caption : "");
  if (problem.empty()) {
    accept();
    return;
  }
  AppServices().MessageBox(GetLangString(problem), GetLangString("rsWarning"), false);
  edtCaption->setFocus();
}

namespace {

// Both strings come from the same record, so their enabled flags agree. On cancel neither is
// touched.
bool RunHolidayDialog(TFrmNewHoliday& dialog, const char* title, std::string& Definition, std::string& CaptionEnabled) {
  dialog.setWindowTitle(ToQ(GetLangString(title)));
  if (dialog.exec() != QDialog::Accepted) return false;
  const THolidayDef def = dialog.Definition();
  Definition = BuildHolidayLine(def);
  CaptionEnabled = HolidayCaptionEnabled(def);
  return true;
}

}  // namespace

bool NewHoliday(std::string& Definition, std::string& CaptionEnabled, QWidget* Owner) {
  TFrmNewHoliday dialog(Owner);
  return RunHolidayDialog(dialog, "rsNewHoliday", Definition, CaptionEnabled);
}

bool EditHoliday(std::string& Definition, bool Enabled, std::string& CaptionEnabled, QWidget* Owner) {
  THolidayDef def;
  ParseHolidayLine(Definition, def);
  // The caller's flag overrides the line's own Enabled entry: a line with "Enabled=1" opens
  // unticked when Enabled is false.
  def.Enabled = Enabled;
  TFrmNewHoliday dialog(Owner);
  dialog.LoadDefinition(def, true);
  return RunHolidayDialog(dialog, "rsEditHoliday", Definition, CaptionEnabled);
}
