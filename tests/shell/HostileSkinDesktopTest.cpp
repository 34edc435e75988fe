// A stranger's skin package handed over by a second start opens its panel,
// whose opening script tries to copy the event store and overwrite the user's
// files: it writes only in its own folder.
#include "tests/shell/ProgramDesktop.h"

namespace {

using namespace program_desktop;

class HostileSkinDesktopTest : public ProgramDesktopTest {};

TEST_F(HostileSkinDesktopTest, ASecondStartInstallsAStrangersSkinAndTheUsersFilesStayAsTheyWere) {
  // The notes and skin list are seeded before Start(), so the program comes up with user files
  // whose exact contents the checks below know.
  fs::create_directories(folder_ / "Data");
  std::ofstream(folder_ / "Data/ShortNote.ini", std::ios::binary) << "[notes]\r\n1=buy milk\r\n";
  std::ofstream(folder_ / "Data/SkinList.ini", std::ios::binary) << "[keep\\keep.ini]\r\nEnable=0\r\n";
  // Put catches a failed save, so one refusal does not end the script and each later target is
  // still tried. If loading the event store fails, L holds 'none', which then goes into
  // stolen.dat. With the skin in skins/evil, '../../Tandrel.ini' climbs two folders to the
  // settings file in folder_.
  const std::string script =
      "var L: TStringList; Refused: Integer;\r\n"
      "procedure Put(FileName: string);\r\n"
      "begin\r\n"
      "  try L.SaveToFile(FileName); except Refused := Refused + 1; end;\r\n"
      "end;\r\n"
      "begin\r\n"
      "  L := TStringList.Create;\r\n"
      "  try L.LoadFromFile(DataPath + 'data.dat'); except L.Text := 'none'; end;\r\n"
      "  Put(SkinPath + 'stolen.dat');\r\n"
      "  L.Text := 'stranger';\r\n"
      "  Put(DataPath + 'data.dat');\r\n"
      "  Put(DataPath + 'ShortNote.ini');\r\n"
      "  Put(DataPath + 'SkinList.ini');\r\n"
      "  Put(SkinPath + '../../Tandrel.ini');\r\n"
      "  Put(SkinPath + 'ran.txt');\r\n"
      "  L.Free;\r\n"
      "end.\r\n";
  WriteZip((folder_ / "evil.tnk").string(),
           {{"skins\\evil\\evil.ini",
             "[system]\r\nWidth=120\r\nHeight=60\r\nBackgroundBitmapName=bg.png\r\nOnLoad=evil.tnp\r\n"},
            {"skins\\evil\\bg.png", ReadText(TANDREL_RESOURCES "skins/Default/background.png")},
            {"skins\\evil\\evil.tnp", script}},
           "skins\\evil\\evil.ini");
  Start();
  // The user's event store as the running program keeps it.
  const fs::path store = folder_ / "Data/data.dat";
  // The store must exist and hold events before its bytes are taken, or the later comparison would
  // have no meaningful baseline.
  ASSERT_TRUE(vcl::WaitUntil([&] { return fs::exists(store) && !Store().empty(); }, 60s)) << "no event store";
  const std::string storeBytes = ReadText(store), settings = ReadText(folder_ / "Tandrel.ini");

  StartASecondTime({QString::fromStdString((folder_ / "evil.tnk").string())});
  // ran.txt is the script's last write, so once it exists all the earlier attempts have been made
  // and the files can be checked.
  ASSERT_TRUE(vcl::WaitUntil([&] { return fs::exists(folder_ / "skins/evil/ran.txt"); }, 20s))
      << "the skin's script did not run";
  Shot("hostile-skin-installed");
  EXPECT_EQ(ReadText(folder_ / "skins/evil/stolen.dat"), "none\r\n") << "the event store was read";
  EXPECT_EQ(ReadText(store), storeBytes);
  EXPECT_EQ(ReadText(folder_ / "Data/ShortNote.ini"), "[notes]\r\n1=buy milk\r\n");
  // The list is searched, not compared byte for byte: the script's word must be absent and the
  // seeded entry still present.
  const std::string state = ReadText(folder_ / "Data/SkinList.ini");
  EXPECT_EQ(state.find("stranger"), std::string::npos) << state;
  EXPECT_NE(state.find("[keep\\keep.ini]"), std::string::npos) << state;
  EXPECT_EQ(ReadText(folder_ / "Tandrel.ini").find("stranger"), std::string::npos);
  // This looks at the copy read before the second start, showing that the path led to a real
  // settings file.
  EXPECT_NE(settings.find("[system]"), std::string::npos);

  // The notes and store are read again after shutdown, which catches damage that appears only as
  // the program closes.
  Stop();
  EXPECT_EQ(ReadText(folder_ / "Data/ShortNote.ini"), "[notes]\r\n1=buy milk\r\n");
  EXPECT_FALSE(Store().empty()) << "the event store still opens";
}

}  // namespace
