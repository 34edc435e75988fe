// A reminder added through the editor fires with its note and sound; packages
// given on the command line and by a second start open their panels.
#include "tests/shell/ProgramDesktop.h"

namespace {

using namespace program_desktop;

TEST_F(ProgramDesktopTest, AReminderAddedInTheEditorFiresAtItsMinuteWithItsNoteAndSound) {
  const unsigned long mainWindow = StartInEnglish();
  ASSERT_NE(mainWindow, 0u) << "the main window did not open";
  ASSERT_TRUE(Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), N(int(mainWindow))}));

  // The reminder's minute: the first that starts at least 15 s from now, on
  // today's date (near midnight, after it).
  std::time_t due = 0;
  ASSERT_TRUE(vcl::WaitUntil(
      [&] {
        const std::time_t now = Seconds();
        due = (now + 15 + 59) / 60 * 60;
        return Local(due).tm_yday == Local(now).tm_yday;
      },
      100s));
  const std::tm at = Local(due);
  char hour[3], minute[3];
  std::snprintf(hour, sizeof hour, "%02d", at.tm_hour);
  std::snprintf(minute, sizeof minute, "%02d", at.tm_min);
  const std::string caption = std::string("Dentist at ") + hour + ":" + minute;

  ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("F7")}));
  const unsigned long editor = WaitForWindow(QStringLiteral("^Remind$"), 20s);
  ASSERT_NE(editor, 0u) << "F7 opened no editor";
  // The controls at their places on the editor's first page.
  ASSERT_TRUE(ClickAt(editor, 150, 58));  // the caption
  ASSERT_TRUE(
      Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QString::fromStdString(caption)}));
  ASSERT_TRUE(ClickAt(editor, 302, 166));  // the start time's minutes
  // The hour's section, typed over; a full hour moves on to the minutes.
  ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("shift+Tab")}));
  ASSERT_TRUE(Xdo({QStringLiteral("type"), QString::fromLatin1(hour) + QString::fromLatin1(minute)}));
  ASSERT_TRUE(ClickAt(editor, 26, 351));  // play the sound
  Shot("editor");
  ASSERT_TRUE(ClickAt(editor, 329, 434));  // OK
  ASSERT_TRUE(vcl::WaitUntil([&] { return FindWindow(QStringLiteral("^Remind$")) == 0; }, 10s))
      << "the editor did not close";
  ASSERT_LT(Seconds(), due) << "the reminder was saved after its minute";

  // The start as the store writes it: at the minute, to the second.
  const std::string start = FloatToStr(RoundToSecond(EncodeDate(at.tm_year + 1900, at.tm_mon + 1, at.tm_mday) +
                                                     EncodeTime(at.tm_hour, at.tm_min, 0, 0)));
  ASSERT_TRUE(vcl::WaitUntil([&] { return Store().find(caption) != std::string::npos; }, 10s))
      << "the reminder is not in the store";
  EXPECT_NE(Store().find(start), std::string::npos) << Store();

  // A note bears its reminder's line of the list ("[hh:mm] " and the caption).
  const unsigned long note = WaitForWindow(QString::fromStdString("^\\[[0-9:]+\\] " + caption + "$"),
                                           std::chrono::seconds(due - Seconds() + 30));
  ASSERT_NE(note, 0u) << "no note window";
  EXPECT_GE(Seconds(), due) << "the note came before its minute";
  EXPECT_LE(Seconds(), due + 20);
  Shot("note");
  const fs::path played = folder_ / "lib/played.txt";
  const std::string sound = (folder_ / "Res/Sounds/").string();
  EXPECT_TRUE(vcl::WaitUntil([&] { return ReadText(played).find("play " + sound) != std::string::npos; }, 10s))
      << ReadText(played);

  Stop();
}

TEST_F(ProgramDesktopTest, PackagesOnTheCommandLineAndFromASecondStartOpenTheirPanelsBesideTheSideBarsDockedOne) {
  const auto skin = [](const char* Name) {
    const std::string ini = "[system]\r\nWidth=120\r\nHeight=60\r\nBackgroundBitmapName=bg.png\r\n";
    const std::string folder = std::string("skins\\") + Name + "\\";
    return std::vector<TRawEntry>{{folder + Name + ".ini", ini},
                                  {folder + "bg.png", ReadText(TANDREL_RESOURCES "skins/Default/background.png")}};
  };
  WriteZip((folder_ / "First.tnk").string(), skin("First"), "skins\\First\\First.ini");
  WriteZip((folder_ / "Second.tnk").string(), skin("Second"), "skins\\Second\\Second.ini");
  // The side bar is shown at start and holds the clock saved docked.
  std::ofstream(folder_ / "Tandrel.ini", std::ios::app) << "ifShowFrmSidebar=1\r\n";
  fs::create_directories(folder_ / "Data");
  std::ofstream(folder_ / "Data/SkinList.ini", std::ios::binary)
      << "[指针时钟\\clock.ini]\r\nEnable=1\r\nDocked=1\r\nLeft=10\r\nTop=300\r\n";
  Start({QStringLiteral("First.tnk")});
  const auto state = [&] { return ReadText(folder_ / "Data/SkinList.ini"); };
  ASSERT_TRUE(vcl::WaitUntil([&] { return state().find("[first\\first.ini]\r\nEnable=1") != std::string::npos; }, 60s))
      << state();
  // Laid out in the side bar: below its head, 40 pixels from the top.
  const std::string stateFile = (folder_ / "Data/SkinList.ini").string();
  EXPECT_TRUE(vcl::WaitUntil(
      [&] { return win::GetPrivateProfileString("指针时钟\\clock.ini", "Top", "", stateFile) == "40"; }, 10s))
      << state();

  StartASecondTime({QString::fromStdString((folder_ / "Second.tnk").string())});
  EXPECT_TRUE(vcl::WaitUntil(
      [&] { return state().find("[second\\second.ini]\r\nEnable=1") != std::string::npos; }, 20s))
      << state();
  EXPECT_TRUE(fs::exists(folder_ / "skins/Second/bg.png"));
  Shot("packages-and-side-bar");

  Stop();
}

}  // namespace
