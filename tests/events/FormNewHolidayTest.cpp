/*
 * Checks how a holiday passes between its one-line text, a THolidayDef and the holiday dialog, and
 * what the dialog's entry points hand back. Most tests parse a line, some of them load the result
 * into a TFrmNewHoliday, and then compare the rebuilt text with a literal, so the order of entries
 * and the defaults are pinned exactly. The dialog tests share a fixture that publishes two lists
 * through the globals g_HolidayLines and g_HolidayEnabled and gathers the warnings. The modal
 * entry points are driven from a callback that runs while the call that opened the dialog is still
 * waiting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <functional>

#include "events/FormNewHoliday.h"
#include "platform/rtl/Text.h"
#include "tests/LanguageFixture.h"
#include "tests/events/EventsTestSupport.h"
#include "wkUnits/wkHolidays.h"

namespace {

// Name=text pairs for the recorder in the fixture. The tests compare with the texts on the right:
// a refused caption is expected as "Warning|Invalid char", the text of rsWarning, a bar, then the
// text of the message.
const std::vector<std::string> kMessages = {
    "rsWarning=Warning",
    "rsInvalidChar=Invalid char",
    "rsPleaseInputHolidayCaption=Please input holiday caption!",
    "rsWarningHolidayCaptionAlreadyExists=Holiday caption already exists!",
    "rsNewHoliday=New Holiday",
    "rsEditHoliday=Edit Holiday",
    "rsFirst=First",
    "rsSeconds=Seconds",
    "rsThird=Third",
    "rsFourth=Fourth",
    "rsLast=Last",
};

// The definition starts out fresh, so whatever the line lacks or garbles appears in the result as
// the default of THolidayDef.
std::string Rebuilt(const std::string& line) {
  THolidayDef def;
  ParseHolidayLine(line, def);
  return BuildHolidayLine(def);
}

// The holiday lists of the main window, with two holidays.
class HolidayEditorTest : public testing::Test {
 protected:
  // The second list repeats each caption of the first with its Enabled value. The globals point
  // straight at these members, so a test can change a list and the checks see it at once.
  HolidayEditorTest() {
    lines.Add("1.1=Caption=New Year,Enabled=1");
    lines.Add("5.1=Caption=Labour Day,Enabled=0");
    enabled.Add("New Year=1");
    enabled.Add("Labour Day=0");
    g_HolidayLines = &lines;
    g_HolidayEnabled = &enabled;
  }
  // The lists die with the fixture; without the reset the globals would dangle into the next test.
  ~HolidayEditorTest() override { g_HolidayLines = g_HolidayEnabled = nullptr; }

  // Members are built before the constructor body runs, so the message texts are in place before a
  // test creates a dialog.
  TRecordedWarnings warnings{kMessages};
  TStringList lines, enabled;
};

// A case edits a default definition, so define sets only what differs from the defaults, and line
// is the exact text expected for it.
struct LineCase {
  const char* what;
  std::function<void(THolidayDef&)> define;
  std::string line;
};

TEST_F(HolidayEditorTest, DefinitionsBuildTheirLinesAndReadBackUnchangedAlsoThroughTheDialog) {
  const std::vector<LineCase> cases = {
      {"month and day",
       [](THolidayDef& d) {
         // Kind and Enabled are left alone here: the defaults describe an enabled month-and-day
         // holiday, hence the key "5.1" and "Enabled=1".
         d.Month = 5, d.Day = 1;
         d.Caption = "劳动节";
       },
       "5.1=Caption=劳动节,Enabled=1"},
      {"lunar birthday",
       [](THolidayDef& d) {
         d.Month = 4, d.Day = 8;
         d.Caption = "奶奶生日";
         d.IsLunar = d.HasStartYear = true;
         d.StartYear = 1980;
         d.Icon = "29";
       },
       "4.8=Caption=奶奶生日,isLunar=1,StartYear=1980,Enabled=1,Icon=29"},
      {"second Sunday",
       [](THolidayDef& d) {
         // This kind has only the month as its key; week and weekday follow as entries. Month 5,
         // week 2, weekday 7 give "5=Week=2,Day=7", where weekday 7 is Sunday.
         d.Kind = THolidayKind::WeekdayOfMonth;
         d.Month = 5, d.Week = 2, d.Weekday = 7;
         d.Caption = "母亲节";
       },
       "5=Week=2,Day=7,Caption=母亲节,Enabled=1"},
      {"last Monday",
       [](THolidayDef& d) {
         d.Kind = THolidayKind::WeekdayOfMonth;
         // kLastWeek is written as -1, which keeps it apart from a literal fifth week.
         d.Month = 5, d.Week = kLastWeek, d.Weekday = 1;
         d.Caption = "Memorial Day";
       },
       "5=Week=-1,Day=1,Caption=Memorial Day,Enabled=1"},
      {"week of a month, disabled",
       [](THolidayDef& d) {
         // No Day entry is written for this kind. That absence is what tells it from the weekday
         // kind when the line is read back.
         d.Kind = THolidayKind::WeekOfMonth;
         d.Month = 10, d.Week = 3;
         d.Caption = "Book week";
         d.Enabled = false;
       },
       "10=Week=3,Caption=Book week,Enabled=0"},
      {"a month",
       [](THolidayDef& d) {
         d.Kind = THolidayKind::Month;
         d.Month = 12;
         d.Caption = "December";
       },
       "12=Caption=December,Enabled=1"},
      {"wedding anniversary before year 0",
       [](THolidayDef& d) {
         d.Month = 6, d.Day = 18;
         d.Caption = "Wedding";
         d.HasStartYear = true;
         // HasStartYear says whether there is a year, so a negative number is an ordinary value
         // and must come back with its sign.
         d.StartYear = -44;
         d.Icon = "28";
       },
       "6.18=Caption=Wedding,StartYear=-44,Enabled=1,Icon=28"},
  };
  // Each case is checked in four ways: built from the definition, parsed and rebuilt, passed
  // through the dialog, and turned into its flag line.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    THolidayDef def;
    c.define(def);
    EXPECT_EQ(BuildHolidayLine(def), c.line);
    EXPECT_EQ(Rebuilt(c.line), c.line);
    // The dialog gets the parsed definition and not def, so the last two checks cover the whole
    // way from text through the widgets and back.
    THolidayDef read;
    ParseHolidayLine(c.line, read);
    TFrmNewHoliday dialog;
    dialog.LoadDefinition(read, true);
    EXPECT_EQ(BuildHolidayLine(dialog.Definition()), c.line);
    // The flag line is the caption with 1 or 0 behind it, such as "Book week=0" for the disabled
    // case.
    EXPECT_EQ(HolidayCaptionEnabled(dialog.Definition()), def.Caption + (def.Enabled ? "=1" : "=0"));
  }
}

TEST(HolidayLine, MalformedLinesReadAsFarAsTheyGo) {
  struct Case {
    const char* line;
    const char* rebuilt;
  };
  for (const Case& c : {
           // A key with a dot is a month and day, one without is a month, and a part that is no
           // number leaves the default 1. Entry names match in any case but are written back in
           // one fixed spelling. Unknown entries move behind the known ones in their old order, so
           // "Color=red,Note,Enabled=1" ends as "Enabled=1,Color=red,Note".
           Case{"=Caption=X", "1=Caption=X,Enabled=1"},       // empty key: a month, as it was
           Case{"x.y=Caption=X", "1.1=Caption=X,Enabled=1"},  // no numbers: as they were
           Case{"5.=Caption=X", "5.1=Caption=X,Enabled=1"},
           Case{"5=Week=two,Day=seven,Caption=X", "5=Week=1,Day=1,Caption=X,Enabled=1"},
           Case{"5=Day=3,Caption=X", "5=Week=1,Day=3,Caption=X,Enabled=1"},         // Day makes the weekday kind
           Case{"5=Week=5,Day=4,Caption=X", "5=Week=5,Day=4,Caption=X,Enabled=1"},  // a fifth Thursday stays
           Case{"3.8=Caption=X,StartYear=soon", "3.8=Caption=X,Enabled=1"},
           Case{"3.8=caption=X,ISLUNAR=1,enabled=0,icon=29", "3.8=Caption=X,isLunar=1,Enabled=0,Icon=29"},
           Case{"3.8=Caption=X,isLunar=yes,Enabled=no", "3.8=Caption=X,Enabled=1"},
           Case{"3.8=Caption=X,Color=red,Note,Enabled=1", "3.8=Caption=X,Enabled=1,Color=red,Note"},  // kept
           Case{"3.8=Caption=X,Icon=5", "3.8=Caption=X,Enabled=1,Icon=5"},
           Case{"3.8=,Caption=X,,Enabled=1,", "3.8=Caption=X,Enabled=1"},                   // empty entries dropped
           Case{"3.8=Caption=X,Caption=Y,Enabled=0,Enabled=1", "3.8=Caption=X,Enabled=0"},  // the first counts
           Case{"3.8=Caption", "3.8=Caption=,Enabled=1"},
       }) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Rebuilt(c.line), c.rebuilt);
  }
}

// The first equals sign ends the key, so "5.1" is refused although it would be a good key on its
// own.
TEST(HolidayLine, ALineWithoutAnEqualsSignIsRefused) {
  for (const char* line : {"abc", "", "5.1"}) {
    SCOPED_TRACE(line);
    THolidayDef def;
    // Caught by hand instead of with EXPECT_THROW because the message is compared too; ADD_FAILURE
    // reports the case in which nothing is thrown.
    try {
      ParseHolidayLine(line, def);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, "invalid holiday define");
    }
  }
}

// Parsing updates the definition in place. From "x.9" the month cannot be read and stays 7 while
// the day becomes 9; Enabled turns to 0 and the rest survives. A caller that wants defaults must
// therefore pass a fresh definition.
TEST(HolidayLine, WhatTheLineLacksStaysAsItWas) {
  THolidayDef def;
  def.Caption = "Old";
  def.IsLunar = def.HasStartYear = true;
  def.StartYear = 1990;
  def.Month = 7, def.Day = 7;
  ParseHolidayLine("x.9=Enabled=0", def);
  EXPECT_EQ(BuildHolidayLine(def), "7.9=Caption=Old,isLunar=1,StartYear=1990,Enabled=0");
}

// Item 4 of the week list stands for two stored values, -1 and an older 5. The dialog has to
// remember which one it loaded, or opening and confirming a line with Week=5 would change its
// meaning.
TEST_F(HolidayEditorTest, LastWritesMinusOneAndAnExistingFifthWeekIsKeptUntilChanged) {
  TFrmNewHoliday dialog;
  EXPECT_EQ(FromQ(dialog.cbbMonthTimes->itemText(4)), "Last");
  THolidayDef def;
  ParseHolidayLine("5=Week=-1,Day=1,Caption=A", def);
  dialog.LoadDefinition(def, true);
  EXPECT_EQ(FromQ(dialog.cbbMonthTimes->currentText()), "Last");
  EXPECT_EQ(FromQ(dialog.cbbMonthWeek->currentText()), FormatSettings.LongDayNames[1]);

  ParseHolidayLine("5=Week=5,Day=4,Caption=A", def);
  dialog.LoadDefinition(def, true);
  EXPECT_EQ(FromQ(dialog.cbbMonthTimes->currentText()), "Last");
  EXPECT_EQ(dialog.Definition().Week, 5);
  // Choosing another item gives up the remembered 5: index 1 is week 2, one more than the index.
  dialog.cbbMonthTimes->setCurrentIndex(1);
  EXPECT_EQ(dialog.Definition().Week, 2);
  dialog.cbbMonthWeek->setCurrentIndex(6);
  EXPECT_EQ(BuildHolidayLine(dialog.Definition()), "5=Week=2,Day=7,Caption=A,Enabled=1");

  // Loading a default definition also drops the remembered 5, so item 4 now gives -1. This kind
  // reads its own list, cbbWeek, and the blanks around the caption are trimmed.
  dialog.LoadDefinition({}, false);
  dialog.cbbHolidayKind->setCurrentIndex(int(THolidayKind::WeekOfMonth));
  dialog.cbbWeek->setCurrentIndex(4);
  dialog.edtCaption->setText(QStringLiteral("  Last week "));
  EXPECT_EQ(BuildHolidayLine(dialog.Definition()), "1=Week=-1,Caption=Last week,Enabled=1");
}

// An unlisted icon shows as item 0, yet Definition still returns "5". Once the selection changes,
// the icon comes from the list: item 2 gives "28" and item 1 gives "29".
TEST_F(HolidayEditorTest, AnIconTheDialogDoesNotOfferIsKeptUntilTheExplanationChanges) {
  TFrmNewHoliday dialog;
  THolidayDef def;
  ParseHolidayLine("3.8=Caption=A,Icon=5", def);
  dialog.LoadDefinition(def, true);
  EXPECT_EQ(dialog.cbbExplain->currentIndex(), 0);
  EXPECT_EQ(dialog.Definition().Icon, "5");
  dialog.cbbExplain->setCurrentIndex(2);
  EXPECT_EQ(dialog.Definition().Icon, "28");
  dialog.cbbExplain->setCurrentIndex(1);
  EXPECT_EQ(dialog.Definition().Icon, "29");
}

TEST_F(HolidayEditorTest, TheKindShowsItsPanel) {
  TFrmNewHoliday dialog;
  struct Case {
    THolidayKind kind;
    bool day, week, weekday;
  };
  // One dialog goes through all the kinds, so each switch must also hide the panel of the kind
  // before. The kind's enum value serves as the index in the list.
  for (const Case& c :
       {Case{THolidayKind::MonthDay, true, false, false}, Case{THolidayKind::WeekOfMonth, false, true, false},
        Case{THolidayKind::Month, false, false, false}, Case{THolidayKind::WeekdayOfMonth, false, false, true}}) {
    SCOPED_TRACE(int(c.kind));
    dialog.cbbHolidayKind->setCurrentIndex(int(c.kind));
    // The dialog is never shown, and isVisible would be false for each child of it; isHidden tells
    // only whether the panel itself was hidden.
    EXPECT_EQ(!dialog.pnlDay->isHidden(), c.day);
    EXPECT_EQ(!dialog.pnlWeek->isHidden(), c.week);
    EXPECT_EQ(!dialog.pnlMonthWeek->isHidden(), c.weekday);
  }
}

TEST_F(HolidayEditorTest, CaptionsAreCheckedForBlanksSyntaxAndOtherHolidays) {
  struct Case {
    const char* caption;
    const char* old;
    const char* problem;
  };
  // The answer is the name of a message, or empty when the caption is fine. Comma and equals sign
  // separate the parts of a holiday line, so a caption may not hold them. The comparison with
  // other holidays trims blanks and ignores case, and old exempts the holiday's own caption.
  for (const Case& c : {
           Case{"", "", "rsPleaseInputHolidayCaption"},
           Case{"   ", "New Year", "rsPleaseInputHolidayCaption"},
           Case{"A,B", "", "rsInvalidChar"},
           Case{"A=B", "", "rsInvalidChar"},
           Case{"<b>", "", "rsInvalidChar"},
           Case{"a>b", "New Year", "rsInvalidChar"},
           Case{"labour day", "", "rsWarningHolidayCaptionAlreadyExists"},            // case ignored
           Case{" New Year ", "Labour Day", "rsWarningHolidayCaptionAlreadyExists"},  // onto another
           Case{"Labour Day", "Labour Day", ""},                                      // its own
           Case{"LABOUR DAY", "Labour Day", ""},
           Case{"Own", "", ""},
           Case{"Own", "Labour Day", ""},
       }) {
    SCOPED_TRACE(std::string(c.caption) + " / " + c.old);
    EXPECT_EQ(HolidayCaptionProblem(c.caption, c.old), c.problem);
  }
  // Without a list there is nothing to compare with, so a caption that would be a duplicate
  // passes.
  g_HolidayEnabled = nullptr;
  EXPECT_EQ(HolidayCaptionProblem("New Year", ""), "");
}

TEST_F(HolidayEditorTest, OkWarnsAndStaysOpenForARefusedCaption) {
  TFrmNewHoliday dialog;
  THolidayDef def;
  ParseHolidayLine("5.1=Caption=Labour Day,Enabled=0", def);
  dialog.LoadDefinition(def, true);
  dialog.edtCaption->setText(QStringLiteral("New Year"));
  dialog.btnOKClick();
  dialog.edtCaption->setText(QStringLiteral("Labour, Day"));
  dialog.btnOKClick();
  // One warning for each refused click, in the order of the clicks.
  EXPECT_EQ(warnings.Shown,
            (std::vector<std::string>{"Warning|Holiday caption already exists!", "Warning|Invalid char"}));
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // The dialog compares with the caption it loaded and not with the texts refused in between, so
  // its own name in another case is accepted.
  dialog.edtCaption->setText(QStringLiteral("labour day"));
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(warnings.Shown.size(), 2u);
}

// Fixes the dialog type to TFrmNewHoliday, so that the tests can pass bare lambdas.
bool Answer(const std::function<bool()>& open, const std::function<void(TFrmNewHoliday&)>& act) {
  return AnswerDialog(open, act);
}

TEST_F(HolidayEditorTest, NewHolidayGivesTheLineAndItsFlagLine) {
  // Starting both outputs at "old" makes it visible if a cancelled dialog writes to them.
  std::string line = "old", flag = "old";
  QWidget owner;
  EXPECT_FALSE(Answer([&] { return NewHoliday(line, flag, &owner); },
                      [](TFrmNewHoliday& d) {
                        // A valid caption is typed before Cancel, so the unchanged outputs come
                        // from cancelling and not from a refused caption.
                        d.edtCaption->setText(QStringLiteral("Kept"));
                        d.btnCancel->click();
                      }));
  EXPECT_EQ(line, "old");
  EXPECT_EQ(flag, "old");
  std::string title;
  EXPECT_TRUE(Answer([&] { return NewHoliday(line, flag, &owner); },
                     [&](TFrmNewHoliday& d) {
                       title = FromQ(d.windowTitle());
                       EXPECT_EQ(d.parentWidget(), &owner);
                       d.edtCaption->setText(QStringLiteral("Mother"));
                       d.cbbHolidayKind->setCurrentIndex(int(THolidayKind::WeekdayOfMonth));
                       // The lists count from 0 and the line from 1: indexes 4, 1 and 6 become
                       // month 5, week 2 and day 7.
                       d.cbbMonth->setCurrentIndex(4);
                       d.cbbMonthTimes->setCurrentIndex(1);
                       d.cbbMonthWeek->setCurrentIndex(6);
                       d.btnOK->click();
                     }));
  EXPECT_EQ(title, "New Holiday");
  EXPECT_EQ(line, "5=Week=2,Day=7,Caption=Mother,Enabled=1");
  EXPECT_EQ(flag, "Mother=1");
}

// The second argument of EditHoliday, the check mark of the row, wins over the Enabled entry of
// the line: false unchecks the box although the line says Enabled=1, and OK writes Enabled=0 to
// both outputs.
TEST_F(HolidayEditorTest, EditHolidayStartsFromTheLineAndTheRowsCheckMark) {
  std::string line = "5.1=Caption=Labour Day,StartYear=1886,Enabled=1", flag;
  std::string title;
  // Starts as true, so that false afterwards can only have come from the check box.
  bool checked = true;
  EXPECT_TRUE(Answer([&] { return EditHoliday(line, false, flag, nullptr); },
                     [&](TFrmNewHoliday& d) {
                       title = FromQ(d.windowTitle());
                       checked = d.chkEnabled->isChecked();
                       EXPECT_TRUE(d.rbStartYear->isChecked());
                       EXPECT_EQ(d.seStartYear->value(), 1886);
                       d.btnOK->click();
                     }));
  EXPECT_EQ(title, "Edit Holiday");
  EXPECT_FALSE(checked);
  EXPECT_EQ(line, "5.1=Caption=Labour Day,StartYear=1886,Enabled=0");
  EXPECT_EQ(flag, "Labour Day=0");

  // A line that cannot be parsed raises before a modal window is left open, and the caller's line
  // stays as it was.
  line = "abc";
  EXPECT_THROW(EditHoliday(line, true, flag, nullptr), Exception);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(line, "abc");
}

TEST(HolidayEditorLanguage, TheDialogTakesTheMainWindowsLanguageFileAndItsTextsFit) {
  struct Case {
    const char* language;
    const char* weekKind;
    const char* wedding;
    const char* enabled;
  };
  for (const Case& c : {Case{"Chinese", "几月的第几周", "结婚纪念日", "启用"},
                        Case{"Chinese Traditional", "幾月的第幾週", "結婚紀念日", "啟用"},
                        Case{"English", "Week of a month", "Wedding anniversary", "Enabled"}}) {
    SCOPED_TRACE(c.language);
    // The language has to be in place before the dialog is built, since the dialog is checked
    // right after its construction.
    const TLanguageFixture language(ShippedLanguage(c.language));
    TFrmNewHoliday dialog;
    EXPECT_EQ(FromQ(dialog.cbbHolidayKind->itemText(1)), c.weekKind);
    EXPECT_EQ(FromQ(dialog.cbbExplain->itemText(2)), c.wedding);
    EXPECT_EQ(FromQ(dialog.chkEnabled->text()), c.enabled);
    // The widgets keep their laid-out widths, so a translation longer than its label or box would
    // be cut off; sizeHint gives the width the text needs.
    for (QLabel* label : {dialog.lblCaption, dialog.lblHolidayKind})
      EXPECT_LE(label->sizeHint().width(), label->width()) << FromQ(label->text());
    for (QCheckBox* box : {dialog.chkIsLunar, dialog.chkEnabled})
      EXPECT_LE(box->sizeHint().width(), box->width()) << FromQ(box->text());
    EXPECT_LE(dialog.rbNoStartYear->sizeHint().width(), dialog.rbNoStartYear->width());
    if (std::string(c.language) == "English") {
      const std::string text = ReadBytes(language.FileName());
      // The section runs to the next line that starts with a bracket. If it is the last one, end
      // is npos and substr takes the rest of the text.
      const size_t begin = text.find("[TFrmNewHoliday]"), end = text.find("\r\n[", begin);
      // Has to stop the test here, because substr throws when begin is npos.
      ASSERT_NE(begin, std::string::npos);
      const std::string section = text.substr(begin, end - begin);
      EXPECT_TRUE(std::none_of(section.begin(), section.end(), IsLeadByte)) << "no Chinese text written: " << section;
    }
  }
}

}  // namespace
