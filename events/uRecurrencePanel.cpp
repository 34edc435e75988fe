/*
 * Shows one reminder's recurrence as controls and reads it back. LoadRemind fills the controls
 * from a record and StoreInto writes them to one; between the two, the handlers keep visible what
 * the chosen unit needs. Qt sends clicked for the user's clicks but not for setChecked, so
 * SetUnitTag and LoadRemind call the handlers themselves. The two callbacks are optional:
 * StartDate turns on the rule about weekdays, and OnRecurringChanged tells the owner that the
 * needed height may have changed.
 */
#include "events/uRecurrencePanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

#include "events/uEventText.h"
#include "events/uEventTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "wkUnits/wkDatePicker.h"
#include "wkUnits/wkDateUtils.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

using vcl::Named;

constexpr int kWeekTag = 2, kMonthTag = 3, kYearTag = 4;

QRadioButton* UnitRadio(QWidget* parent, const char* name, const QString& caption, int column) {
  return Named(new QRadioButton(caption, parent), name, {12 + column * 68, 4, 66, 22});
}

}  // namespace

TRecurrencePanel::TRecurrencePanel(QWidget* parent, int UnitTag)
    : QWidget(parent),
      rbRecurring(Named(new QCheckBox(QStringLiteral("This event recurs"), this), "rbRecurring", {12, 4, 400, 22})),
      Panel1(Named(new QWidget(this), "Panel1", {0, 30, 424, 184})),
      rbTypeMinute(UnitRadio(Panel1, "rbTypeMinute", QStringLiteral("Minute"), 0)),
      rbTypeHour(UnitRadio(Panel1, "rbTypeHour", QStringLiteral("Hour"), 1)),
      rbTypeDay(UnitRadio(Panel1, "rbTypeDay", QStringLiteral("Day"), 2)),
      rbTypeWeek(UnitRadio(Panel1, "rbTypeWeek", QStringLiteral("Week"), 3)),
      rbTypeMonth(UnitRadio(Panel1, "rbTypeMonth", QStringLiteral("Month"), 4)),
      rbTypeYear(UnitRadio(Panel1, "rbTypeYear", QStringLiteral("Year"), 5)),
      lblReccTitle(vcl::Label(Panel1, "lblReccTitle", QString(), {14, 38, 370, 22})),
      seRecurring(vcl::SpinEdit(Panel1, "seRecurring", 1, 1000, 1, {50, 37, 48, 24})),
      pnlCycWeek(Named(new QWidget(Panel1), "pnlCycWeek", {12, 70, 400, 48})),
      chkCycWeek(),
      PnlLunar(Named(new QWidget(Panel1), "PnlLunar", {12, 70, 400, 24})),
      rblunar(Named(new QRadioButton(QStringLiteral("lunar"), PnlLunar), "rblunar", {0, 0, 120, 22})),
      rbsolar(Named(new QRadioButton(QStringLiteral("solar"), PnlLunar), "rbsolar", {128, 0, 120, 22})),
      rbNoCycWeek(
          Named(new QRadioButton(QStringLiteral("Not Finish Time"), Panel1), "rbNoCycWeek", {12, 126, 400, 22})),
      rbCycWeek(Named(new QRadioButton(QStringLiteral("Finish Time:"), Panel1), "rbCycWeek", {12, 154, 120, 22})),
      sfdtpCycWeek(Named(new TwkDatePicker(Panel1), "sfdtpCycWeek", {134, 152, 130, 24})) {
  setObjectName(QStringLiteral("RecurrencePanel"));
  // The unit radios and the end radios share a parent but not a choice.
  units_ = new QButtonGroup(this);
  // The ids are the document's unit codes, not the radios' order on screen; UnitTag,
  // RecurringFromFile and the caption keys depend on them.
  for (auto [unit, tag] : {std::pair{rbTypeMinute, 5},
                           {rbTypeHour, 6},
                           {rbTypeDay, 1},
                           {rbTypeWeek, kWeekTag},
                           {rbTypeMonth, kMonthTag},
                           {rbTypeYear, kYearTag}})
    units_->addButton(unit, tag);
  auto* ends = new QButtonGroup(this);
  ends->addButton(rbNoCycWeek);
  ends->addButton(rbCycWeek);
  static const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  for (int i = 0; i < 7; ++i) {
    const std::string name = "chkCycWeek" + std::to_string(i + 1);
    // Four boxes to a row: i = 5, Saturday, goes to column 1 of row 1, at 100, 24.
    chkCycWeek[i] =
        Named(new QCheckBox(QLatin1String(kDays[i]), pnlCycWeek), name.c_str(), {i % 4 * 100, i / 4 * 24, 98, 22});
    connect(chkCycWeek[i], &QCheckBox::clicked, this, &TRecurrencePanel::chkCycWeekClick);
  }
  seRecurring->setButtonSymbols(QAbstractSpinBox::NoButtons);
  seRecurring->setAlignment(Qt::AlignCenter);
  rbsolar->setChecked(true);
  rbNoCycWeek->setChecked(true);
  sfdtpCycWeek->SetDateFormatString("yyyy-M-d");
  sfdtpCycWeek->ShowLunarCalendar = true;
  sfdtpCycWeek->SetDate(Date() + 1);
  // toggled is connected further down and rbCycWeek has not changed, so the date's first state is
  // set by hand.
  sfdtpCycWeek->setEnabled(false);
  resize(424, 214);
  connect(units_, &QButtonGroup::buttonClicked, this, &TRecurrencePanel::rbTypeDayClick);
  connect(rbRecurring, &QCheckBox::clicked, this, &TRecurrencePanel::rbRecurringClick);
  connect(rbCycWeek, &QRadioButton::toggled, sfdtpCycWeek, &QWidget::setEnabled);
  SetUnitTag(UnitTag);
  rbRecurringClick();
}

int TRecurrencePanel::UnitTag() const { return std::max(0, units_->checkedId()); }

// A tag without a radio leaves the choice as it is, but the controls are refreshed all the same.
void TRecurrencePanel::SetUnitTag(int Tag) {
  if (QAbstractButton* unit = units_->button(Tag)) unit->setChecked(true);
  rbTypeDayClick();
}

std::string TRecurrencePanel::WeekdayList() const {
  std::string flags;
  for (const QCheckBox* box : chkCycWeek) flags += box->isChecked() ? '1' : '0';
  return WeekBitsToList(flags);
}

void TRecurrencePanel::LoadRemind(const TRemindRec& Remind) {
  const bool recurring = Remind.RecurringType != srkNone;
  rbRecurring->setChecked(recurring);
  if (recurring) {
    seRecurring->setValue(Remind.RecurringNum);
    SetUnitTag(RecurringToFile(Remind.RecurringType));
  }
  rbRecurringClick();
  (Remind.isHaveFinishTime ? rbCycWeek : rbNoCycWeek)->setChecked(true);
  sfdtpCycWeek->SetDate(Remind.isHaveFinishTime ? DayAtMinute(Remind.EndTime, 0) : Date());
  TStringList days;
  days.SetCommaText(Remind.WeekN);
  // SetUnitTag may have checked the start date's weekday, and an earlier record its own; both go
  // before the list is applied.
  for (QCheckBox* box : chkCycWeek) box->setChecked(false);
  for (int i = 0; i < days.Count(); ++i) {
    // The list counts from Sunday = 0, the boxes from Monday: 0 goes to index 6, 1 to index 0 and
    // 3 to index 2. Entries that are no number become -1 and are skipped like others out of range.
    const int day = StrToIntDef(Trim(days[i]), -1);
    if (day >= 0 && day <= 6) chkCycWeek[(day + 6) % 7]->setChecked(true);
  }
  (Remind.isLunar ? rblunar : rbsolar)->setChecked(true);
}

void TRecurrencePanel::StoreInto(TRemindRec& Remind) const {
  Remind.RecurringType = rbRecurring->isChecked() ? RecurringFromFile(UnitTag()) : srkNone;
  Remind.RecurringNum = seRecurring->value();
  Remind.isHaveFinishTime = rbCycWeek->isChecked();
  Remind.EndTime = Remind.isHaveFinishTime ? DayAtMinute(sfdtpCycWeek->Date(), 0) : 0;
  Remind.WeekN = UnitTag() == kWeekTag ? WeekdayList() : std::string();
  Remind.isLunar = rblunar->isChecked();
}

void TRecurrencePanel::rbRecurringClick() {
  Panel1->setVisible(rbRecurring->isChecked());
  if (OnRecurringChanged) OnRecurringChanged();
}

void TRecurrencePanel::rbTypeDayClick() {
  const int tag = UnitTag();
  // The key holds the unit's code, for a week rscbbRecurring[2]. The text must be set first, as
  // PlaceIntervalEdit measures it.
  lblReccTitle->setText(ToQ(GetLangString("rscbbRecurring[" + std::to_string(tag) + "]")));
  PlaceIntervalEdit();
  pnlCycWeek->setVisible(tag == kWeekTag);
  PnlLunar->setVisible(tag == kMonthTag || tag == kYearTag);
  if (tag == kWeekTag) chkCycWeekClick();
}

// Without StartDate an empty choice is left alone, as in the shutdown dialog, which checks for it
// on OK. Otherwise the start date's weekday is checked again: IsoDayOfWeek gives 1 for Monday and
// 7 for Sunday, hence the - 1 for the index.
void TRecurrencePanel::chkCycWeekClick() {
  if (!StartDate || !WeekdayList().empty()) return;
  chkCycWeek[IsoDayOfWeek(StartDate()) - 1]->setChecked(true);
}

// The interval edit sits in the run of blanks the label's text leaves for
// it ("each         Week"); the blanks are widened when they are too narrow.
void TRecurrencePanel::PlaceIntervalEdit() {
  constexpr int kEditWidth = 40;
  const QString text = lblReccTitle->text();
  // Two blanks mark the gap, as single ones separate words; -1 means the text has none, and the
  // edit then goes 6 pixels behind the text.
  const int first = text.indexOf(QLatin1String("  "));
  // Taken from the panel rather than the label, so that word spacing set for an earlier text is
  // not carried over.
  QFont font = Panel1->font();  // the form's, which the language file may set
  int last = first;
  while (last >= 0 && last < text.size() && text[last] == u' ') ++last;
  const int blanks = last - first;
  if (first >= 0) {
    const int space = QFontMetrics(font).horizontalAdvance(u' ');
    const int missing = kEditWidth + 2 * space - blanks * space;
    if (missing > 0) font.setWordSpacing((missing + blanks - 1) / blanks);
  }
  lblReccTitle->setFont(font);
  const QFontMetrics metrics(font);
  // Both ends are measured as text: the edit begins after the gap's first blank and ends before
  // its last, which keeps a blank on either side.
  const int left = first < 0 ? metrics.horizontalAdvance(text) + 6 : metrics.horizontalAdvance(text.left(first + 1));
  const int width =
      first < 0 ? kEditWidth : metrics.horizontalAdvance(text.left(last)) - left - metrics.horizontalAdvance(u' ');
  seRecurring->setGeometry(lblReccTitle->x() + left, seRecurring->y(), width, seRecurring->height());
}
