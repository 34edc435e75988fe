#pragma once
// The holiday definition line and the dialog that creates or changes one.
//
// A line is Key=Items, Items Name=Value entries joined by ',': Key "M.D" a
// fixed date (solar, or lunar with isLunar=1), Key "M" a rule in month M.
// The rule items Week and Day count weeks by day number (days 1-7 are the
// first week, 29-31 the fifth, -1 the last seven days); Week without Day
// falls on the first day of that week.
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;
class TwkFormLangRes;

// The kinds in the order of the dialog's kind list.
enum class THolidayKind { MonthDay, WeekOfMonth, Month, WeekdayOfMonth };

// The week number the dialog writes for its "Last" choice.
inline constexpr int kLastWeek = -1;

struct THolidayDef {
  THolidayKind Kind = THolidayKind::MonthDay;
  int Month = 1;
  int Day = 1;      // day of the month (MonthDay)
  int Week = 1;     // WeekOfMonth and WeekdayOfMonth: 1..5, or kLastWeek
  int Weekday = 1;  // WeekdayOfMonth: 1 Monday .. 7 Sunday
  std::string Caption;
  bool IsLunar = false;
  bool HasStartYear = false;
  int StartYear = 1978;
  bool Enabled = true;
  std::string Icon;                // "29" birthday, "28" wedding anniversary, '' none
  std::vector<std::string> Extra;  // entries of other names, kept as they stand
};

// Reads Line into Def; what the line lacks, or holds as no number, stays as
// it is. Raises Exception("invalid holiday define") for a line without '='.
void ParseHolidayLine(const std::string& Line, THolidayDef& Def);
// The line of Def: the key, then Week (and Day) for the rule kinds, Caption,
// isLunar=1, StartYear, Enabled, Icon and the kept entries.
std::string BuildHolidayLine(const THolidayDef& Def);
// The caption flag line: Caption "=1" or "=0".
std::string HolidayCaptionEnabled(const THolidayDef& Def);

// The name of the warning that refuses Caption ('' when it is accepted):
// empty after trimming, a character of the line's syntax or "<", ">", or the
// caption of another holiday of g_HolidayEnabled (case ignored). OldCaption is
// the edited holiday's own caption, '' for a new one.
std::string HolidayCaptionProblem(const std::string& Caption, const std::string& OldCaption);

class TFrmNewHoliday : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmNewHoliday(QWidget* parent = nullptr);
  ~TFrmNewHoliday() override;

  QLabel* lblCaption;
  QLineEdit* edtCaption;
  QLabel* lblHolidayKind;
  QComboBox* cbbHolidayKind;
  QCheckBox* chkIsLunar;
  QGroupBox* grpDate;
  QComboBox* cbbMonth;
  QWidget* pnlDay;
  QSpinBox* seDay;
  QWidget* pnlWeek;
  QComboBox* cbbWeek;
  QWidget* pnlMonthWeek;
  QComboBox* cbbMonthTimes;
  QComboBox* cbbMonthWeek;
  QGroupBox* grpStartYear;
  QRadioButton* rbNoStartYear;
  QRadioButton* rbStartYear;
  QSpinBox* seStartYear;
  QGroupBox* grpExplain;
  QComboBox* cbbExplain;
  QCheckBox* chkEnabled;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  TwkFormLangRes* LangFrm;

  // Shows Def; its caption becomes the caption before editing.
  void LoadDefinition(const THolidayDef& Def, bool Editing);
  // The definition the controls show. A value the lists cannot show (Week 5,
  // an unknown Icon) is kept while its list still shows what it showed for it.
  THolidayDef Definition() const;
  // OK: the caption checked (a warning when refused), then closes with OK.
  void btnOKClick();

 private:
  void cbbHolidayKindChange();

  THolidayDef loaded_;
  bool editing_ = false;
};

// The new-holiday dialog centred on Owner; on OK Definition is the new line,
// CaptionEnabled its caption flag line, and the result true.
bool NewHoliday(std::string& Definition, std::string& CaptionEnabled, QWidget* Owner);
// The dialog over Definition with "Enabled" set from Enabled; on OK both
// lines are replaced. Raises as ParseHolidayLine before showing anything.
bool EditHoliday(std::string& Definition, bool Enabled, std::string& CaptionEnabled, QWidget* Owner);
