// Reminders the program missed, fired late: those due while it was not
// running, by its start (a log-off more than a minute late does not run), and
// those due while the machine slept, after the resume. The sleep is played by
// the login manager's signals on the test's private system bus and by the
// program's wall clock (libfaketime, from a file the test rewrites), which
// jumps while its monotonic clock, as in a real sleep, does not.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "events/uFormClosePC.h"
#include "tests/shell/FakeLogind.h"
#include "tests/shell/ProgramDesktop.h"

namespace missed_alarms_desktop {

using namespace program_desktop;

class MissedAlarmsDesktopTest : public ProgramDesktopTest {
 protected:
  void SetUp() override {
    ProgramDesktopTest::SetUp();
    std::ofstream(folder_ / "Tandrel.ini", std::ios::binary | std::ios::app) << "languageFile=English\r\n";
    clockFile_ = folder_ / "clock.rc";
  }

  // The program's wall clock runs Offset seconds after the real one from now
  // on. The file is replaced whole: the program reads it at every clock call.
  void SetClockOffset(long Offset) {
    const fs::path next = clockFile_.string() + ".new";
    std::ofstream(next, std::ios::binary) << (Offset < 0 ? "" : "+") << Offset << "\n";
    fs::rename(next, clockFile_);
  }
  // The environment of a program started on that clock.
  QProcessEnvironment OnOwnClock() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TANDREL_FAKETIME));
    environment.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), QString::fromStdString(clockFile_.string()));
    environment.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    // The sanitised build's runtime then comes after the preloaded library,
    // and its leak check at the end, whose thread that stops the others
    // sometimes crashes inside it, is off (the other desktop tests keep it).
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + ":") +
                                                           QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
    return environment;
  }
  // The scheduled shutdown, daily at the local moment At's time from its day.
  TRemindRec StoreShutdownSchedule(std::time_t At) {
    TEventDB store((folder_ / "Data/data.dat").string());
    TRemindRec schedule;
    ClearRemind(schedule);
    SetShutdownFixedFields(schedule);
    schedule.RecurringType = srkDaily;
    schedule.RecurringNum = 1;
    schedule.StartTime = schedule.RemindTime = LocalDateTime(At);
    EXPECT_GT(store.AddRemindWithId(schedule, AutoShutdownRemindID), 0) << "the schedule was not stored";
    return schedule;
  }
  // How often the sound module was asked to play a file named Name.
  int Plays(const std::string& Name) {
    std::istringstream lines(ReadText(folder_ / "lib/played.txt"));
    int plays = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("play ", 0) == 0 && line.size() >= Name.size() &&
          line.compare(line.size() - Name.size(), Name.size(), Name) == 0)
        ++plays;
    return plays;
  }

  fs::path clockFile_;
};

// The pixels of text that the screen shows in the text area of the default
// note skin's window Note; -1 when it is not shown.
int TextInk(unsigned long Note) {
  std::string shell;
  if (!Note || !RunTool(QStringLiteral("xdotool"),
                        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), N(int(Note))}, &shell))
    return -1;
  const auto value = [&shell](const std::string& Key) {
    const size_t at = shell.find(Key + "=");
    return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + Key.size() + 1);
  };
  const QImage seen =
      QGuiApplication::primaryScreen()->grabWindow(0, value("X") + 26, value("Y") + 53, 308, 84).toImage();
  // Darker than half the paper behind it: the note blinks by its opacity,
  // which (with no compositor) darkens the whole window alike.
  int paper = 0;
  for (int y = 0; y < seen.height(); ++y)
    for (int x = 0; x < seen.width(); ++x) paper = std::max(paper, qGray(seen.pixel(x, y)));
  int ink = 0;
  for (int y = 0; y < seen.height() && paper >= 40; ++y)
    for (int x = 0; x < seen.width(); ++x) ink += qGray(seen.pixel(x, y)) < paper / 2;
  return ink;
}

TEST_F(MissedAlarmsDesktopTest, TheStartShowsMissedNotesLateAndNoLogOffMoreThanAMinuteLate) {
  // Both due today, more than a minute before now.
  const std::time_t due = TodayAgo(90);
  ASSERT_NE(due, 0);
  StoreRemind("Call back", due, "", true);
  StoreRemind("Log off", due, "Action=Action_Sys_Logoff", true);

  Start();
  EXPECT_NE(WaitForWindow(QStringLiteral("Call back$"), 60s), 0u) << "no late note";
  EXPECT_NE(WaitForWindow(QStringLiteral("Log off$"), 20s), 0u) << "the log-off's note did not show";
  EXPECT_FALSE(vcl::WaitUntil([] { return FindWindow(QStringLiteral("^Warning$")) != 0; }, 3s))
      << "a log-off countdown ran 90 seconds late";
  Shot("missed-alarms-late-notes");
  Stop();
}

// Asleep from 21:00 to 07:00 (on the program's clock): the note due at 02:00
// and the daily reminder of 06:30 each show one late note after the resume;
// the scheduled shutdown of 23:30 neither runs nor shows, and stays for the
// next evening. The login manager signals the sleep and the resume, or (a
// machine without it) the loop's next tick finds the clock ten hours on.
class MissedAlarmsResumeDesktopTest : public MissedAlarmsDesktopTest, public testing::WithParamInterface<bool> {};

TEST_P(MissedAlarmsResumeDesktopTest, AResumeAfterTenHoursShowsEachMissedNoteOnceAndNoShutdown) {
  const bool signalled = GetParam();
  constexpr int kLead = 12;  // seconds for the program to start ticking
  constexpr long kSleep = 10 * 3600;
  FakeLogind logind;
  ASSERT_TRUE(logind.Registered());
  const std::time_t real = Seconds();
  std::tm evening = Local(real);
  evening.tm_hour = 21;
  evening.tm_min = evening.tm_sec = 0;
  evening.tm_isdst = -1;
  const std::time_t start = std::mktime(&evening);
  const long offset = static_cast<long>(start - real);
  SetClockOffset(offset);
  for (const char* sound : {"before.wav", "callback.wav", "daily.wav"})
    std::ofstream(folder_ / "Res/Sounds" / sound, std::ios::binary) << "RIFF";
  // Each note in a corner of its own on the 640 x 480 screen.
  const auto params = [](const char* Sound, int X, int Y) {
    return std::string("PlaySound=") + Sound + "\x01ShowPos=Custom\x01ShowPosX=" + std::to_string(X) +
           "\x01ShowPosY=" + std::to_string(Y);
  };
  StoreRemind("Before", start + kLead, params("before.wav", 300, 0), false);
  const TRemindRec note = StoreRemind("Call back", start + 5 * 3600, params("callback.wav", 0, 160), false);
  const TRemindRec daily =
      StoreRemind("Daily", start + 9 * 3600 + 1800, params("daily.wav", 300, 320), false, srkDaily);
  const TRemindRec shutdown = StoreShutdownSchedule(start + 2 * 3600 + 1800);

  Start({}, OnOwnClock());
  // The loop ticks on the program's clock: the first reminder fires on time.
  const unsigned long before = WaitForWindow(QStringLiteral("Before$"), 30s);
  ASSERT_NE(before, 0u) << "no note at the program's 21:00:12 (did the program start later?)";
  ASSERT_EQ(Plays("before.wav"), 1);
  // The pointer off the notes, whose hint would cover their text.
  ASSERT_TRUE(Xdo({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")}));
  const int onTimeInk = TextInk(before);

  if (signalled) ASSERT_TRUE(logind.PrepareForSleep(true));
  SetClockOffset(offset + kSleep);
  if (signalled) ASSERT_TRUE(logind.PrepareForSleep(false));
  const unsigned long lateNote = WaitForWindow(QStringLiteral("Call back$"), 10s);
  EXPECT_NE(lateNote, 0u) << "no late note for 02:00";
  const unsigned long lateDaily = WaitForWindow(QStringLiteral("Daily$"), 10s);
  EXPECT_NE(lateDaily, 0u) << "no late note for 06:30";
  // Their reminders have no text of their own: what their text area shows
  // says when they were due (some 400 pixels; none on the on-time note).
  for (const unsigned long late : {lateNote, lateDaily})
    EXPECT_TRUE(vcl::WaitUntil([&] { return TextInk(late) > onTimeInk + 200; }, 5s))
        << "a late note shows no text: " << TextInk(late) << " pixels, " << onTimeInk << " on time";
  EXPECT_FALSE(vcl::WaitUntil([] { return FindWindow(QStringLiteral("^Warning$")) != 0; }, 3s))
      << "the scheduled shutdown's countdown ran hours late";
  Shot("missed-alarms-after-a-sleep");
  EXPECT_EQ(Plays("callback.wav"), 1);
  EXPECT_EQ(Plays("daily.wav"), 1);
  EXPECT_EQ(FindWindow(QStringLiteral("自动关机")), 0u) << "the schedule showed a note";
  EXPECT_FALSE(logind.Called(QStringLiteral("PowerOff"))) << logind.Calls().join(QStringLiteral(", ")).toStdString();
  // The store is written at the program's pace: the note done, the daily
  // reminder's next alarm tomorrow, the schedule's the next evening.
  EXPECT_TRUE(vcl::WaitUntil(
      [&] {
        return StoredRemind(note.ID).isFinished && StoredRemind(daily.ID).RemindTime == daily.RemindTime + 1 &&
               StoredRemind(shutdown.ID).RemindTime == shutdown.RemindTime + 1;
      },
      5s))
      << "stored: note finished " << StoredRemind(note.ID).isFinished << ", daily at "
      << FormatDateTime("yyyy-mm-dd hh:nn", StoredRemind(daily.ID).RemindTime) << ", shutdown at "
      << FormatDateTime("yyyy-mm-dd hh:nn", StoredRemind(shutdown.ID).RemindTime);
  Stop();
}

INSTANTIATE_TEST_SUITE_P(SleepSignal, MissedAlarmsResumeDesktopTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& Info) {
                           return Info.param ? "Signalled" : "ClockJumpedOnly";
                         });

}  // namespace missed_alarms_desktop
