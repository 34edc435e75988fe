// The reminder editor: filling, checking, building and saving a reminder,
// the entry points, the preview and the sound buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "events/FormAct_Sys_Shutdown.h"
#include "events/FormAct_Win_Note.h"
#include "events/FormNewRemind.h"
#include "events/FormNewTask.h"
#include "events/uEventHooks.h"
#include "events/uEventTime.h"
#include "events/uRecurrencePanel.h"
#include "events/uRemindTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Shell.h"
#include "tests/LanguageFixture.h"
#include "tests/ScopedProcessState.h"
#include "tests/events/EventsTestSupport.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkDatePicker.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

namespace {

// Separates the entries of a reminder's Params, such as "SkinFile=default" and
// "PlaySound=bell.wav".
const std::string kSep(1, '\x01');

// The warning box, the player and the tray as calls.
class TRecordingServices final : public TAppServices {
 public:
  // Balloons are dropped and not recorded, so they never disturb a comparison of the whole call
  // list.
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string& FileName) override { calls.push_back("play " + FileName); }
  void StopSound() override { calls.push_back("stop"); }
  // Answers at once with 1 instead of waiting for a user. The "Title: Msg" form is what Warnings()
  // later filters by.
  int MessageBox(const std::string& Msg, const std::string& Title, bool) override {
    calls.push_back(Title + ": " + Msg);
    return 1;
  }
  std::vector<std::string> calls;
};

// Copies the list into a vector, which gtest can compare and print in one go.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

// The clock at 2024-05-20 14:03:07 (a Monday), a store, the messages the
// editor shows, note skins "Blue\Card" and "default", two sounds, and the
// warning box, player, opener and main-window hooks recorded.
class RemindEditorTest : public StoreTest {
 protected:
  RemindEditorTest() {
    // Kept for the destructor, because g_ResPath is global and outlives this fixture.
    savedResPath_ = g_ResPath;
    g_ResPath = dir / "Res/";
    for (const char* file :
         {"WinRemind/default.ini", "WinRemind/Blue/Card.ini", "Sounds/bell.wav", "Sounds/VoiceTime/1.wav"}) {
      // The folders have to exist before WriteBytes can create a file in them; mkpath makes the
      // missing levels in between, as for Sounds/VoiceTime.
      QDir().mkpath(QString::fromStdString(std::filesystem::path(g_ResPath + file).parent_path().string()));
      WriteBytes(g_ResPath + file, "x");
    }
    messages.SetLangFileName(dir / "messages.ini");
    // The texts go straight into the message list. The numbers in rscbbRecurring are the unit tags
    // that SetRecurring takes: 1 for days, 2 for weeks.
    for (const char* line :
         {"rsWarning=Warning", "rsPleaseInputRemindCaption=Please input remind caption!",
          "rsInvalidChar=Invalid char:\"<>\"", "rsRemindEndDatelittleStartDate=EndDate little StartDate",
          "rsNoFoundSoundFile=No found sound file!", "rsNewRemind=New reminder",
          "rscbbRecurring[5]=each         Minute", "rscbbRecurring[6]=each         Hour",
          "rscbbRecurring[1]=each         Day", "rscbbRecurring[2]=each         Week",
          "rscbbRecurring[3]=each         Month", "rscbbRecurring[4]=each         Year"})
      messages.MsgList.Add(line);
    InstallMessageTable(&messages);
    InstallAppServices(&services);
    // Returns true as if the target had opened, so nothing outside the test is started and the
    // target can be checked.
    win::InstallShellOpener([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
    // Both hooks capture this fixture, so they must be cleared before it goes away.
    g_EventHooks.ShowCalendarDate = [this](TDateTime date) { shownDates.push_back(date); };
    g_EventHooks.RefreshEventPanels = [this] { ++panelRefreshes; };
    TFrmAct_Win_Note::ShakePause = 1;
    Open();
  }
  // The services and messages are members and are destroyed only after this body, so the global
  // pointers to them are withdrawn here, while they are still valid.
  ~RemindEditorTest() override {
    // Note windows are top-level and belong to no test variable, so one test's note would still be
    // found by the next. topLevelWidgets returns a list of its own, which deleting a window does
    // not change.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TFrmAct_Win_Note*>(w)) delete w;
    TFrmAct_Win_Note::ShakePause = 40;
    g_EventHooks = {};
    win::InstallShellOpener(nullptr);
    InstallAppServices(nullptr);
    InstallMessageTable(nullptr);
    g_ResPath = savedResPath_;
  }

  // The form filled for a new reminder: caption, start day and time.
  static void Fill(TFrmNewRemind& form, const std::string& caption, TDateTime day, int hour = -1, int minute = 0) {
    form.edtCaption->setText(ToQ(caption));
    form.sfdpkStartDate->SetDate(day);
    // A negative hour means an all-day reminder and leaves the time field alone; hour 0 is
    // midnight and counts as a time.
    form.chkUseTime->setChecked(hour >= 0);
    if (hour >= 0) form.dtpStartTime->setTime(QTime(hour, minute));
  }
  // setChecked does not emit clicked, so the click handler is called by hand, as a user's click
  // would do. The unit is chosen after that.
  static void SetRecurring(TFrmNewRemind& form, int unitTag) {
    form.Recurrence->rbRecurring->setChecked(true);
    form.Recurrence->rbRecurringClick();
    form.Recurrence->SetUnitTag(unitTag);
  }
  // Reads the reminder back from the store, so the tests check what was saved and not what the
  // form holds.
  TRemindRec Stored(const std::string& id) const {
    TRemindRec r;
    store->GetRemind(id, r);
    return r;
  }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> warnings;
    for (const std::string& call : services.calls)
      if (call.rfind("Warning: ", 0) == 0) warnings.push_back(call.substr(9));
    return warnings;
  }

  // Declared before messages, which takes its address; members are destroyed in reverse, so the
  // owner outlives them.
  QWidget owner;
  TwkMsgLangRes messages{&owner};
  TRecordingServices services;
  std::vector<std::string> opened;
  std::vector<TDateTime> shownDates;
  int panelRefreshes = 0;

 private:
  std::string savedResPath_;
};

// The defaults follow from the fixture's clock: the start is today, the finish date is the day
// after, and the time is the current one without its seconds, 14:03 for 14:03:07.
TEST_F(RemindEditorTest, ANewDialogStartsWithTheDefaults) {
  TFrmNewRemind form;
  EXPECT_EQ(form.PageControl1->currentIndex(), 0);
  EXPECT_EQ(form.sfdpkStartDate->Date(), DT(2024, 5, 20));
  EXPECT_EQ(form.Recurrence->sfdtpCycWeek->Date(), DT(2024, 5, 21));
  EXPECT_FALSE(form.Recurrence->sfdtpCycWeek->isEnabled());
  EXPECT_TRUE(form.Recurrence->rbNoCycWeek->isChecked());
  EXPECT_FALSE(form.Recurrence->rbRecurring->isChecked());
  // The form is not shown, so isVisibleTo asks whether the panel would appear if its parent did.
  EXPECT_FALSE(form.Recurrence->Panel1->isVisibleTo(form.Recurrence));
  EXPECT_TRUE(form.Recurrence->rbTypeHour->isChecked());
  EXPECT_EQ(FromQ(form.Recurrence->lblReccTitle->text()), "each         Hour");
  EXPECT_EQ(form.dtpStartTime->time(), QTime(14, 3));
  EXPECT_EQ(FromQ(form.cbbAheadType->currentText()), "Minute");
  EXPECT_TRUE(form.chkSync->isChecked());
  EXPECT_EQ(FromQ(form.cbbRemindDlg->currentText()), "default") << "the second skin";
  EXPECT_EQ(form.cbbRemindDlg->count(), 2);
  EXPECT_EQ(FromQ(form.cbbActions->currentText()), "Voice Time");
  EXPECT_EQ(FromQ(form.cbbSound->currentText()), "bell.wav");
  // Sounds in subfolders are listed by their path below the Sounds folder.
  EXPECT_EQ(FromQ(form.cbbSound->itemText(1)), "VoiceTime/1.wav");
  EXPECT_EQ(form.cbbSound->count(), 2);
}

TEST_F(RemindEditorTest, TheButtonsTakeTheMainWindowsGlyphs) {
  // The number of the glyph is hidden in its colour, so one pixel of a button's icon tells which
  // glyph the button was given. The hook is set before the form is built.
  g_EventHooks.MainGlyph = [](int index) {  // glyph i is a square of red i
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(index, 0, 0));
    return QIcon(pixmap);
  };
  TFrmNewRemind form;
  const std::pair<QToolButton*, int> expected[] = {{form.btnPreview, 21},         {form.btnDlgAdv, 20},
                                                   {form.btnBrowseSoundFile, 22}, {form.spbActionDIYSel1, 22},
                                                   {form.btnPlaySound, 26},       {form.btnStopSound, 27}};
  for (const auto& [button, index] : expected) {
    SCOPED_TRACE(FromQ(button->objectName()));
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(index, 0, 0));
  }
}

// The boxes and the stored list count differently: box 0 is Monday and box 6 Sunday, while WeekN
// writes Monday as 1 and Sunday as 0. Boxes 0 and 2 thus become "1,3".
TEST_F(RemindEditorTest, AWeeklyReminderOnMondayAndWednesday) {
  TFrmNewRemind form;
  Fill(form, "weekly", DT(2024, 5, 20), 9, 0);
  SetRecurring(form, 2);
  EXPECT_TRUE(form.Recurrence->pnlCycWeek->isVisibleTo(form.Recurrence));
  EXPECT_FALSE(form.Recurrence->PnlLunar->isVisibleTo(form.Recurrence));
  EXPECT_TRUE(form.Recurrence->chkCycWeek[0]->isChecked()) << "the start's weekday, a Monday";
  form.Recurrence->chkCycWeek[2]->click();  // Wednesday
  ASSERT_TRUE(form.btnOKClick());

  const TRemindRec r = Stored(form.Saved.ID);
  EXPECT_EQ(r.Caption, "weekly");
  EXPECT_EQ(r.StartTime, DT(2024, 5, 20, 9, 0));
  EXPECT_EQ(r.RecurringType, srkWeekly);
  EXPECT_EQ(r.RecurringNum, 1);
  EXPECT_EQ(r.WeekN, "1,3");
  EXPECT_EQ(r.RemindTime, DT(2024, 5, 22, 9, 0)) << "Monday's 09:00 has passed at 14:03";
  // The next time is on Wednesday, so today's pending list is the same as before.
  EXPECT_FALSE(form.ListChanged);
  EXPECT_TRUE(Warnings().empty());
}

// A weekly series needs at least one weekday. Clicking away the only one brings back the weekday
// of the start, here "3"; with Sunday checked as well, Wednesday can go and "0" remains.
TEST_F(RemindEditorTest, UncheckingTheOnlyWeekdayChecksTheStartsWeekdayAgain) {
  TFrmNewRemind form;
  Fill(form, "w", DT(2024, 5, 22), 9);  // a Wednesday
  SetRecurring(form, 2);
  EXPECT_EQ(form.Recurrence->WeekdayList(), "3");
  form.Recurrence->chkCycWeek[2]->click();
  EXPECT_TRUE(form.Recurrence->chkCycWeek[2]->isChecked());
  form.Recurrence->chkCycWeek[6]->click();  // Sunday
  form.Recurrence->chkCycWeek[2]->click();
  EXPECT_EQ(form.Recurrence->WeekdayList(), "0") << "another day is left";
  EXPECT_EQ(form.BuildRemind().WeekN, "0");
  // Switching to days hides the weekday boxes, and the built reminder no longer carries a weekday
  // list.
  form.Recurrence->SetUnitTag(1);
  EXPECT_EQ(form.BuildRemind().WeekN, "") << "only a weekly series lists weekdays";
  EXPECT_FALSE(form.Recurrence->pnlCycWeek->isVisibleTo(form.Recurrence));
}

TEST_F(RemindEditorTest, WithoutTheTimeTheReminderIsAllDayAndListedWithoutTime) {
  TFrmNewRemind form;
  // No hour is given, so Fill leaves the time unchecked and the start becomes midnight of that
  // day.
  Fill(form, "all day", DT(2024, 5, 21));
  ASSERT_TRUE(form.btnOKClick());
  const TRemindRec r = Stored(form.Saved.ID);
  EXPECT_EQ(r.StartTime, DT(2024, 5, 21));
  EXPECT_EQ(r.RemindTime, DT(2024, 5, 21));
  EXPECT_EQ(RemindDisplayText(r, false), "all day");
}

TEST_F(RemindEditorTest, TheStartIsToTheMinuteSoItFiresAtTheListedMinute) {
  // The day comes from the first value, the hour and minute from the second, and the seconds of
  // both are dropped. 1899-12-30 is day zero of TDateTime, so the second value is a pure time of
  // day.
  EXPECT_EQ(DayAtMinute(DT(2024, 5, 20, 23, 59, 59), DT(1899, 12, 30, 9, 0, 42)), DT(2024, 5, 20, 9, 0));
  TFrmNewRemind form;
  Fill(form, "soon", DT(2024, 5, 20), 15, 0);
  // Puts seconds into the field that the form must not pass on; a start at 15:00:42 would fire
  // later than the minute shown in the list.
  form.dtpStartTime->setTime(QTime(15, 0, 42));
  ASSERT_TRUE(form.btnOKClick());
  const TRemindRec r = Stored(form.Saved.ID);
  // TDateTime is a fraction of days, so the times are compared in whole seconds to keep rounding
  // out of it.
  EXPECT_EQ(DateTimeToSeconds(r.StartTime), DateTimeToSeconds(DT(2024, 5, 20, 15, 0)));
  EXPECT_EQ(DateTimeToSeconds(r.RemindTime), DateTimeToSeconds(DT(2024, 5, 20, 15, 0)));
  // 15:00 today is still ahead of 14:03, so the reminder enters today's list and becomes the next
  // one to fire.
  EXPECT_TRUE(form.ListChanged);
  EXPECT_EQ(Lines(pending.List), (std::vector<std::string>{"[15:00] soon"}));
  EXPECT_EQ(DateTimeToSeconds(pending.NextTime), DateTimeToSeconds(DT(2024, 5, 20, 15, 0)));
}

TEST_F(RemindEditorTest, BadCaptionsAndDescriptionsAreRefusedWithAWarning) {
  struct Case {
    const char* caption;
    const char* desc;
    TRemindInputFault fault;
    const char* warning;
  };
  // Two of the faults share one text, so the warning alone could not tell a bad caption from a bad
  // description; the fault code does.
  for (const Case& c : {Case{"   ", "", rifNoCaption, "Please input remind caption!"},
                        Case{"a<b", "", rifCaptionChar, "Invalid char:\"<>\""},
                        Case{"ok", "x>y", rifDescChar, "Invalid char:\"<>\""}}) {
    SCOPED_TRACE(c.caption);
    // The recorder lives as long as the fixture, so the warnings of the previous case have to go
    // first.
    services.calls.clear();
    TFrmNewRemind form;
    Fill(form, c.caption, DT(2024, 5, 21), 8);
    form.mmoDesc->setPlainText(ToQ(c.desc));
    EXPECT_EQ(CheckRemindInput(form.BuildRemind()), c.fault);
    EXPECT_FALSE(form.btnOKClick());
    EXPECT_EQ(Warnings(), (std::vector<std::string>{c.warning}));
    EXPECT_EQ(store->RemindCount(), 0);
  }
}

// The finish date counts only while a finish time is chosen. With it, the 19th before a start on
// the 20th is refused; without it, the same date is ignored and EndTime is stored as 0.
TEST_F(RemindEditorTest, AnEndBeforeTheStartIsRefusedOnlyWithAFinishTime) {
  TFrmNewRemind form;
  Fill(form, "daily", DT(2024, 5, 20), 8);
  SetRecurring(form, 1);
  form.Recurrence->rbCycWeek->setChecked(true);
  EXPECT_TRUE(form.Recurrence->sfdtpCycWeek->isEnabled());
  form.Recurrence->sfdtpCycWeek->SetDate(DT(2024, 5, 19));
  EXPECT_FALSE(form.btnOKClick());
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"EndDate little StartDate"}));
  // The dialog turns to the recurrence page, where the date at fault can be seen.
  EXPECT_EQ(form.PageControl1->currentIndex(), 1);
  EXPECT_EQ(store->RemindCount(), 0);

  // The check goes by the day: the start is at 08:00 on the 20th, and a finish date of the 20th
  // still passes.
  form.Recurrence->sfdtpCycWeek->SetDate(DT(2024, 5, 20));
  EXPECT_EQ(CheckRemindInput(form.BuildRemind()), rifNone) << "the same day is no fault";
  form.Recurrence->rbNoCycWeek->setChecked(true);
  form.Recurrence->sfdtpCycWeek->SetDate(DT(2024, 5, 19));
  ASSERT_TRUE(form.btnOKClick());
  const TRemindRec r = Stored(form.Saved.ID);
  EXPECT_FALSE(r.isHaveFinishTime);
  EXPECT_EQ(r.EndTime, 0);
  // 08:00 on the 20th has passed at 14:03, so the daily series goes on with the 21st.
  EXPECT_EQ(r.RemindTime, DT(2024, 5, 21, 8, 0));
}

// The three reminders together cover a lunar series with a finish date, a weekly one with several
// days, and a plain interval in minutes. Editing and confirming without a change must not lose a
// field, nor reorder the Params or drop an entry such as FormState.
TEST_F(RemindEditorTest, AReminderLoadsAndBuildsBackUnchanged) {
  TRemindRec lunar = MakeRemind(srkMonthly, 2, DT(2024, 3, 10, 7, 30), "lunar");
  lunar.isLunar = true;
  lunar.isHaveFinishTime = true;
  lunar.EndTime = DT(2025, 1, 1);
  lunar.AheadMinutes = 3;
  lunar.AheadType = 1;
  lunar.isEmail = lunar.isNoSyncData = lunar.isOverdueRemind = true;
  lunar.Desc = "line 1\nline 2";
  lunar.Params = "SkinFile=Blue\\Card" + kSep + "PlaySound=bell.wav" + kSep + "Action=Action_Sys_Reboot";
  TRemindRec weekly = MakeRemind(srkWeekly, 3, DT(2024, 5, 1), "weekly");
  // Sunday, Tuesday and Saturday, in the counting that starts with Sunday as 0.
  weekly.WeekN = "0,2,6";
  weekly.isSMS = weekly.isFinished = true;
  weekly.Params = "FormState=1" + kSep + "SkinFile=default" + kSep + "Action=/opt/tool";
  TRemindRec minutes = MakeRemind(srkMinute, 15, DT(2024, 5, 20, 10, 0), "minutes");
  minutes.Params = "SkinFile=default" + kSep + "PlaySound=/music/own.mp3";
  for (TRemindRec r : {lunar, weekly, minutes}) {
    SCOPED_TRACE(r.Caption);
    ASSERT_GT(store->AddRemind(r), 0);
    TFrmNewRemind form;
    form.IsNew = false;
    form.LoadRemind(r);
    TRemindRec built = form.BuildRemind();
    // The form works out the next time anew from the current clock, so this field is checked by
    // itself. It and the time of modification are then levelled so that the remaining fields can
    // be compared in one go.
    EXPECT_EQ(built.RemindTime, NextRemindTime(r, false, Now()));
    built.RemindTime = r.RemindTime;
    built.LastModifiedTime = r.LastModifiedTime;
    EXPECT_EQ(Fields(built), Fields(r));
  }
}

TEST_F(RemindEditorTest, TheSoundAndTheActionGoIntoTheParams) {
  struct Case {
    std::string params, sound, action, expected;
  };
  // The sound and the action replace older entries of the same name, and an empty value removes
  // them; other entries such as ShowPos stay. Blanks around the sound are trimmed.
  for (const Case& c : {Case{"", "", "", ""},
                        Case{"SkinFile=x", " bell.wav ", "Action_Sys_VoiceTime",
                             "SkinFile=x" + kSep + "PlaySound=bell.wav" + kSep + "Action=Action_Sys_VoiceTime"},
                        Case{"PlaySound=old" + kSep + "Action=old" + kSep + "ShowPos=Center", "", "", "ShowPos=Center"},
                        Case{"Action=old", "", "/bin/tool", "Action=/bin/tool"}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(RemindParams(c.params, c.sound, c.action), c.expected);
  }
  TFrmNewRemind form;
  Fill(form, "p", DT(2024, 5, 21), 8);
  form.chkAction->setChecked(true);
  // The list shows readable names, but the Params take the internal one: item 1 gives
  // Action_Sys_Reboot.
  form.cbbActions->setCurrentIndex(1);
  form.chkPlaySound->setChecked(true);
  EXPECT_EQ(form.BuildRemind().Params,
            "SkinFile=default" + kSep + "PlaySound=bell.wav" + kSep + "Action=Action_Sys_Reboot");
  // The sound list still holds bell.wav; the unchecked box alone keeps the PlaySound entry out.
  form.chkPlaySound->setChecked(false);
  form.cbbRemindDlg->setCurrentIndex(0);
  EXPECT_EQ(form.BuildRemind().Params, "SkinFile=Blue\\Card" + kSep + "Action=Action_Sys_Reboot");
}

TEST_F(RemindEditorTest, AnActionNamingAProgramIsStoredAsItsPathAndRunWhenItFires) {
  const std::string program = dir / "tool", ran = dir / "ran.txt";
  // The script leaves a file behind, which is the proof that it really ran; saving the reminder
  // must not create it.
  WriteBytes(program, "#!/bin/sh\necho ran > '" + ran + "'\n");
  // A file just written is not executable, so without this the script could not be started as a
  // program.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  TFrmNewRemind form;
  Fill(form, "run it", DT(2024, 5, 20), 16, 30);
  form.chkAction->setChecked(true);
  // The text matches none of the listed actions, so it is stored in the Action entry as typed.
  form.cbbActions->setEditText(ToQ(program));
  ASSERT_TRUE(form.btnOKClick());
  const TRemindRec r = Stored(form.Saved.ID);
  EXPECT_EQ(GetDelimitedValue(r.Params, "Action", kSep), program);
  EXPECT_TRUE(opened.empty()) << "saving runs nothing";
  EXPECT_FALSE(FileExists(ran)) << "saving runs nothing";
  ShowNoteWindow(r.ID, RemindDisplayText(r, false), r.Desc,
                 r.Params);  // as when it fires
  // The program is a process of its own and may finish after ShowNoteWindow returns, hence the
  // wait with a limit of ten seconds.
  EXPECT_TRUE(vcl::WaitUntil([&] { return FileExists(ran); }, std::chrono::seconds(10))) << "the program did not run";
  EXPECT_TRUE(opened.empty()) << "a program is run, not opened";
}

TEST_F(RemindEditorTest, TheNewReminderEntersTheStoreAndTheEditedOneReplacesIt) {
  TFrmNewRemind form;
  Fill(form, "first", DT(2024, 5, 20), 18);
  ASSERT_TRUE(form.btnOKClick());
  ASSERT_EQ(store->RemindCount(), 1);
  const TRemindRec saved = Stored(form.Saved.ID);
  EXPECT_EQ(Fields(saved), Fields(form.Saved));

  TFrmNewRemind edit;
  // IsNew decides between adding and replacing. It is set before the reminder is loaded, and OK
  // then overwrites the stored one, so the count stays at 1.
  edit.IsNew = false;
  edit.LoadRemind(saved);
  edit.edtCaption->setText(QStringLiteral("second"));
  edit.dtpStartTime->setTime(QTime(19, 0));
  ASSERT_TRUE(edit.btnOKClick());
  EXPECT_EQ(store->RemindCount(), 1);
  EXPECT_EQ(Stored(saved.ID).Caption, "second");
  // The old line "[18:00] first" must be gone; an edit that only added would leave two lines.
  EXPECT_EQ(Lines(pending.List), (std::vector<std::string>{"[19:00] second"}));
}

// The reminder is first made pending at 16:00, so that the empty list afterwards comes from
// marking it finished. NextIndex -1 means that nothing is waiting to fire, while the record itself
// stays in the store.
TEST_F(RemindEditorTest, AFinishedReminderLeavesThePendingListAndNeverFires) {
  TFrmNewRemind form;
  Fill(form, "later", DT(2024, 5, 20), 16);
  ASSERT_TRUE(form.btnOKClick());
  ASSERT_EQ(pending.Count(), 1);
  TFrmNewRemind edit;
  edit.IsNew = false;
  edit.LoadRemind(Stored(form.Saved.ID));
  edit.chkFinished->setChecked(true);
  ASSERT_TRUE(edit.btnOKClick());
  EXPECT_TRUE(edit.ListChanged);
  EXPECT_EQ(pending.Count(), 0);
  EXPECT_EQ(pending.NextIndex, -1);
  EXPECT_TRUE(Stored(form.Saved.ID).isFinished);
}

TEST_F(RemindEditorTest, AFailedSaveWarnsAndKeepsTheDialogOpen) {
  TFrmNewRemind form;
  Fill(form, "kept", DT(2024, 5, 20), 16);
  // Shown for real, because the test tells a failed save from a good one by whether the window
  // stays open.
  form.show();
  {
    // The limit ends with this block, so the writes fail only in here.
    FileSizeLimit limit(64);
    FailABackgroundWrite();
    form.btnOK->click();
  }
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Saving the reminder failed!", "Saving the reminder failed!"}));
  EXPECT_TRUE(form.isVisible());
  EXPECT_NE(form.result(), QDialog::Accepted);
  // A reminder that could not be written must appear neither in the store nor in the pending list,
  // or it would fire now and be lost later.
  EXPECT_EQ(store->RemindCount(), 0);
  EXPECT_EQ(pending.Count(), 0);
  // The same form is used again without filling it in, which shows that the failed attempt kept
  // the input.
  form.btnOK->click();  // once the store can write again
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(store->RemindCount(), 1);
}

TEST_F(RemindEditorTest, ThePreviewShowsTheNoteWithItsSoundButNeverRunsTheAction) {
  int countdowns = 0;
  QTimer watch;  // a countdown would be modal: close it and count it
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* c = qobject_cast<TFrmAct_Sys_Shutdown*>(w); c && c->isVisible()) {
        ++countdowns;
        c->reject();
      }
  });
  // Timers go on firing inside the event loop of a modal dialog, so the watch can close a
  // countdown that would otherwise block the test for good.
  watch.start(5);
  {
    // The form is destroyed at the end of this block, so the last check of countdowns also covers
    // closing it.
    TFrmNewRemind form;
    form.IsNew = false;
    TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 5, 20, 20, 0), "shut down");
    r.Desc = "tonight";
    // The action is a shutdown on purpose: the preview has to show the note and play the sound,
    // yet leave the action alone.
    r.Params = "SkinFile=default" + kSep + "PlaySound=bell.wav" + kSep + "Action=Action_Sys_Shutdown";
    form.LoadRemind(r);
    form.show();
    form.btnPreview->click();
    TFrmAct_Win_Note* note = FindNoteWindow("shut down");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text, "tonight");
    EXPECT_EQ(services.calls, (std::vector<std::string>{"play " + g_ResPath + "Sounds/bell.wav"}));
    EXPECT_EQ(countdowns, 0);
    EXPECT_TRUE(opened.empty());
    // Cleared so that the next comparison holds only what closing the dialog causes.
    services.calls.clear();
    form.reject();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"stop"})) << "the preview's sound ends with the dialog";
  }
  EXPECT_EQ(countdowns, 0);
  EXPECT_EQ(store->RemindCount(), 0);
}

TEST_F(RemindEditorTest, PlayFindsTheSoundInTheSoundsFolderAndWarnsWhenThereIsNone) {
  TFrmNewRemind form;
  form.cbbSound->setEditText(QStringLiteral("missing.wav"));
  form.btnPlaySound->click();
  // The full list is compared, so this also shows that nothing was played.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"Warning: No found sound file!"}));
  services.calls.clear();
  form.cbbSound->setEditText(QStringLiteral("bell.wav"));
  form.btnPlaySound->click();
  form.btnStopSound->click();
  form.btnPlaySound->click();
  // The second sound is still playing here, so the last "stop" in the list comes from closing the
  // dialog, the first from the button.
  form.accept();
  const std::string bell = "play " + g_ResPath + "Sounds/bell.wav";
  EXPECT_EQ(services.calls, (std::vector<std::string>{bell, "stop", bell, "stop"}));
  // A relative name that climbs out of the folder gives an empty result, while a full path to a
  // file inside it comes back unchanged.
  EXPECT_EQ(RemindSoundFile("../../etc/passwd"), "") << "nothing outside the sounds folder";
  EXPECT_EQ(RemindSoundFile(g_ResPath + "Sounds/bell.wav"), g_ResPath + "Sounds/bell.wav");
}

// Runs an entry point with its editor answered by Act.
void Answer(const std::function<void()>& Open, const std::function<void(TFrmNewRemind&)>& Act) {
  // AnswerDialog wants a call that returns bool, but these entry points return nothing, so a fixed
  // true stands in and the result is ignored.
  AnswerDialog<TFrmNewRemind>(
      [&] {
        Open();
        return true;
      },
      Act);
}

// The date given by the caller holds for one dialog only: the next NewRemind starts at today
// again. The calendar is moved by the entry point with a date and not by the plain one.
TEST_F(RemindEditorTest, NewRemindOnDateStartsThereAndALaterNewRemindStartsToday) {
  bool changed = true;
  TRemindRec saved;
  Answer([&] { NewRemindOnDate(changed, 2024, 6, 1, saved); },
         [](TFrmNewRemind& form) {
           // While the dialog is open, OpenRemindEditor gives access to it; after closing it
           // returns null, as the end of the test checks.
           EXPECT_EQ(&form, OpenRemindEditor());
           EXPECT_EQ(form.sfdpkStartDate->Date(), DT(2024, 6, 1));
           EXPECT_EQ(form.Recurrence->sfdtpCycWeek->Date(), DT(2024, 6, 2));
           form.edtCaption->setText(QStringLiteral("June"));
           form.btnOK->click();
         });
  EXPECT_FALSE(saved.ID.empty());
  EXPECT_EQ(Stored(saved.ID).Caption, "June");
  // Started as true and must come back false, since a reminder on 1 June does not touch today's
  // list.
  EXPECT_FALSE(changed);
  ASSERT_EQ(shownDates.size(), 1u);
  // Taking the time as 0 cuts the date down to its day, so a time of day in the hook's argument
  // would not matter.
  EXPECT_EQ(DayAtMinute(shownDates[0], 0), DT(2024, 6, 1));

  Answer([&] { NewRemind(changed, saved); },
         [](TFrmNewRemind& form) {
           EXPECT_EQ(form.sfdpkStartDate->Date(), DT(2024, 5, 20));
           form.edtCaption->setText(QStringLiteral("today"));
           form.btnOK->click();
         });
  EXPECT_EQ(Stored(saved.ID).Caption, "today");
  EXPECT_EQ(shownDates.size(), 1u) << "the calendar stays";
  EXPECT_EQ(OpenRemindEditor(), nullptr);
}

// The entry points report a cancel in two ways: NewRemind raises an Exception, while EditRemind
// and NewRemindAt return false. A caller of NewRemind has to catch it.
TEST_F(RemindEditorTest, ACancelledNewReminderRaisesAndAnEditReturnsFalse) {
  const auto cancel = [](TFrmNewRemind& form) { form.btnCancel->click(); };
  bool changed = true;
  TRemindRec r;
  // Stale content shows that the output is reset even when the call ends in an exception.
  r.Caption = "stale";
  EXPECT_THROW(Answer([&] { NewRemind(changed, r); }, cancel), Exception);
  EXPECT_EQ(r.Caption, "");
  EXPECT_FALSE(changed);

  TRemindRec stored = MakeRemind(srkNone, 1, DT(2024, 5, 20, 18, 0), "mine");
  ASSERT_GT(store->AddRemind(stored), 0);
  TRemindRec edited = stored;
  EXPECT_FALSE(AnswerDialog<TFrmNewRemind>([&] { return EditRemind(edited, changed); }, cancel));
  EXPECT_EQ(Fields(edited), Fields(stored));
  EXPECT_FALSE(AnswerDialog<TFrmNewRemind>([] { return NewRemindAt(DT(2024, 5, 25)); }, cancel));
  EXPECT_EQ(store->RemindCount(), 1);
  EXPECT_EQ(panelRefreshes, 0);
}

// The panels are refreshed only when today's list changed: once for the new reminder at 17:45,
// once when it moves to the 30th and leaves the list, and not for a new description of a reminder
// that is no longer in it.
TEST_F(RemindEditorTest, NewRemindAtAndThePanelsEditRefreshThePanelsWhenTodaysListChanged) {
  EXPECT_TRUE(AnswerDialog<TFrmNewRemind>([] { return NewRemindAt(DT(2024, 5, 20, 17, 45)); },
                                          [](TFrmNewRemind& form) {
                                            EXPECT_EQ(FromQ(form.edtCaption->text()), "New reminder");
                                            EXPECT_EQ(form.sfdpkStartDate->Date(), DT(2024, 5, 20));
                                            EXPECT_EQ(form.dtpStartTime->time(), QTime(17, 45));
                                            form.btnOK->click();
                                          }));
  EXPECT_EQ(panelRefreshes, 1);
  ASSERT_EQ(pending.Count(), 1);

  TRemindRec r;
  pending.GetRemind(0, r);
  EXPECT_TRUE(AnswerDialog<TFrmNewRemind>([&] { return EditRemindFromPanel(r); },
                                          [](TFrmNewRemind& form) {
                                            form.sfdpkStartDate->SetDate(DT(2024, 5, 30));
                                            form.btnOK->click();
                                          }));
  // Only the date was changed, so the time of 17:45 is kept, and the caller's record holds the new
  // start.
  EXPECT_EQ(r.StartTime, DT(2024, 5, 30, 17, 45));
  EXPECT_EQ(panelRefreshes, 2) << "it left today's list";
  EXPECT_TRUE(AnswerDialog<TFrmNewRemind>([&] { return EditRemindFromPanel(r); },
                                          [](TFrmNewRemind& form) {
                                            form.mmoDesc->setPlainText(QStringLiteral("more"));
                                            form.btnOK->click();
                                          }));
  EXPECT_EQ(r.Desc, "more");
  EXPECT_EQ(panelRefreshes, 2) << "today's list did not change";
}

// The second request is made while the first dialog is still open, from inside its callback. It
// returns at once with a reset output and without raising; the exception expected here belongs to
// the outer call, whose dialog is rejected.
TEST_F(RemindEditorTest, AnOpenEditorComesToTheTopInsteadOfASecondOne) {
  bool secondChanged = true, changed;
  TRemindRec first, second;
  second.Caption = "stale";
  int editors = 0;
  EXPECT_THROW(Answer([&] { NewRemind(changed, first); },
                      [&](TFrmNewRemind& form) {
                        NewRemind(secondChanged, second);
                        for (QWidget* w : QApplication::topLevelWidgets())
                          if (qobject_cast<TFrmNewRemind*>(w) && w->isVisible()) ++editors;
                        form.reject();
                      }),
               Exception);
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(second.Caption, "") << "the second request only resets its output";
  EXPECT_FALSE(secondChanged);
}

TEST_F(RemindEditorTest, APanelsTaskRowOpensTheTaskEditorOverThatTask) {
  const int id = store->AddTodoFields("call", "", 1, 0, DT(2024, 5, 20), DT(2024, 5, 21), DT(2024, 5, 21));
  ASSERT_GT(id, 0);
  // The panel passes the id as text, while the store hands it out as a number.
  EXPECT_TRUE(AnswerDialog<TFrmNewTask>([&] { return EditTaskFromPanel(std::to_string(id)); },
                                        [](TFrmNewTask& editor) {
                                          EXPECT_EQ(FromQ(editor.edtCaption->text()), "call");
                                          editor.edtCaption->setText(QStringLiteral("call back"));
                                          editor.btnOK->click();
                                        }));
  TTodoRec task;
  store->GetTodo(std::to_string(id), task);
  EXPECT_EQ(task.Caption, "call back");
  EXPECT_FALSE(AnswerDialog<TFrmNewTask>([&] { return EditTaskFromPanel(std::to_string(id)); },
                                         [](TFrmNewTask& editor) { editor.btnCancel->click(); }));
}

// NewRemind returns quietly here, unlike after a cancel. The calls are made without AnswerDialog,
// so an editor that opened would wait with nobody to close it.
TEST_F(RemindEditorTest, WithoutAStoreTheEntryPointsOnlyResetTheirOutput) {
  g_EventDB = nullptr;
  bool changed = true;
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 5, 20), "kept?");
  NewRemind(changed, r);
  EXPECT_EQ(r.Caption, "");
  EXPECT_FALSE(changed);
  r.Caption = "edit";
  EXPECT_FALSE(EditRemind(r, changed));
  EXPECT_FALSE(NewRemindAt(DT(2024, 5, 20)));
  EXPECT_FALSE(EditRemindFromPanel(r));
  EXPECT_FALSE(EditTaskFromPanel("1"));
  EXPECT_EQ(OpenRemindEditor(), nullptr);
  TRemindRec any;
  EXPECT_FALSE(SaveRemind(any, true, changed));
}

TEST(RemindEditorLanguage, TheEditorTakesTheMainWindowsLanguageFile) {
  struct Case {
    const char* language;
    const char* sync;
    const char* recurringTab;
    const char* sunday;
  };
  for (const Case& c : {Case{"Chinese", "参与同步数据", "循环", "星期日"},
                        Case{"Chinese Traditional", "參與同步資料", "循環", "星期日"},
                        Case{"English", "Sync data", "Recurring", "Sunday"}}) {
    SCOPED_TRACE(c.language);
    const std::string text = ShippedLanguage(c.language);
    // Takes effect for forms built after it, so it comes before the form; text keeps the shipped
    // content for the comparison below.
    const TLanguageFixture language(text);
    {
      // The form is gone before the file is read, so anything it writes back while it lives is
      // included.
      TFrmNewRemind form;
      EXPECT_EQ(FromQ(form.chkSync->text()), c.sync);
      EXPECT_EQ(FromQ(form.PageControl1->tabText(1)), c.recurringTab);
      EXPECT_EQ(FromQ(form.Recurrence->chkCycWeek[6]->text()), c.sunday);
    }
    // The translation writes back what the file lacks: only the form's font.
    TStringList before, after;
    before.SetText(text);
    after.SetText(ReadBytes(language.FileName()));
    // Looks at the lines that were not in the shipped file. rfind with position 0 returns 0 only
    // when the line starts with the name, so any other added line fails and is printed.
    for (int i = 0; i < after.Count(); ++i)
      if (before.IndexOf(after[i]) < 0) {
        EXPECT_EQ(after[i].rfind("FrmNewRemind_Font", 0), 0u) << after[i];
      }
  }
}

}  // namespace
