// The services the panels ask of the shell: the run command, the CD door,
// the outside-player dispatch (fake players on a private session bus) and
// the city coordinates.
#include <gtest/gtest.h>
#include <linux/cdrom.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/win/CdDoor.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "shell/PubLib.h"
#include "tests/FakePlayers.h"
#include "tests/RecordedBoxes.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkMedia_Foobar.h"
#include "wkUnits/wkMedia_TTPlayer.h"
#include "wkUnits/wkMedia_Winamp.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// One recorded program start. The defaulted comparison lets whole vectors of starts be compared
// with EXPECT_EQ.
struct TStarted {
  std::string Program;
  std::vector<std::string> Args;
  bool operator==(const TStarted&) const = default;
};

// Puts recorders in place of the desktop's opener and the program starter. A run command reaches
// one of them or neither, so the two lists together show which way it went. Nothing is really
// opened or started.
class RunCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both recorders hold this fixture's address, so TearDown must remove them before the fixture
    // is destroyed.
    win::InstallShellOpener([this](const std::string& Target) {
      opened.push_back(Target);
      return true;
    });
    win::InstallProgramStarter([this](const std::string& Program, const std::vector<std::string>& Args) {
      started.push_back({Program, Args});
      return true;
    });
  }
  void TearDown() override {
    win::InstallShellOpener(nullptr);
    win::InstallProgramStarter(nullptr);
  }
  TempDir dir;
  std::vector<std::string> opened;
  std::vector<TStarted> started;
};

// The keyword may stand anywhere and in any letter case, and the target runs from the first
// keyword to the closing bracket. A target that names a program as a whole is started without
// arguments; other targets go to the opener unsplit, so "my tool /x" is opened and not run. An
// empty target, a missing bracket or another keyword does nothing.
TEST_F(RunCommandTest, TheTargetAfterTheKeywordStartsOrOpens) {
  const std::string tool = dir / "my tool";
  WriteBytes(tool, "#!/bin/sh\n");
  // The execute permission makes this file a program. The notes file does not get it and so goes
  // to the opener.
  chmod(tool.c_str(), 0755);
  WriteBytes(dir / "my notes.txt", "notes");
  struct Case {
    std::string command;
    std::vector<std::string> opened;
    std::vector<TStarted> started;
  } cases[] = {
      {"<!Run=true>", {}, {{"true", {}}}},
      {"<!run=true>", {}, {{"true", {}}}},
      {"<!RUN=" + tool + ">", {}, {{tool, {}}}},
      {"<!Run=" + tool + " /x>", {tool + " /x"}, {}},
      {"<!Run=" + dir / "my notes.txt" + ">", {dir / "my notes.txt"}, {}},
      {"<!Run=https://a.example/x y>", {"https://a.example/x y"}, {}},
      {"<!Run=mailto:me@example.org>", {"mailto:me@example.org"}, {}},
      {"go <!Run=true>", {}, {{"true", {}}}},
      {"<!Run=a <!Run=b>", {"a <!Run=b"}, {}},
      {"<!Run=>", {}, {}},
      {"<!Run=", {}, {}},
      {"<!Fin=true>", {}, {}},
      {"true", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The recorders append, so both lists are emptied to keep one case's calls out of the next.
    opened.clear();
    started.clear();
    RunCommand(c.command);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(started, c.started);
  }
}

// /dev/cdrom is asked first, and /dev/sr0 only when the first is not there. With both present a
// single request is made. The result is the error number of the last device asked: 0 when it
// worked, EBUSY from a busy sr0, ENOENT when neither exists.
TEST(CDDoorTest, TheFirstDriveThereTakesTheDoorsRequest) {
  struct Case {
    bool open;
    std::set<std::string> drives;  // devices present, answering 0
    int busy;                      // the answer of /dev/sr0 when present
    std::vector<std::string> asked;
    int result;
  } cases[] = {
      {true, {"/dev/cdrom", "/dev/sr0"}, 0, {"/dev/cdrom eject"}, 0},
      {false, {"/dev/cdrom"}, 0, {"/dev/cdrom close"}, 0},
      {true, {"/dev/sr0"}, 0, {"/dev/cdrom eject", "/dev/sr0 eject"}, 0},
      {false, {"/dev/sr0"}, EBUSY, {"/dev/cdrom close", "/dev/sr0 close"}, EBUSY},
      {true, {}, 0, {"/dev/cdrom eject", "/dev/sr0 eject"}, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.back());
    std::vector<std::string> asked;
    win::InstallCdDriveIoctl([&](const std::string& Device, unsigned long Request) {
      // A request other than eject or close is noted with a question mark, which matches no
      // expected entry and so fails the case.
      asked.push_back(Device + (Request == CDROMEJECT ? " eject" : Request == CDROMCLOSETRAY ? " close" : " ?"));
      if (!c.drives.count(Device)) return ENOENT;
      return Device == "/dev/sr0" ? c.busy : 0;
    });
    EXPECT_EQ(CDDoor(c.open), c.result);
    EXPECT_EQ(asked, c.asked);
  }
  win::InstallCdDriveIoctl(nullptr);
}

// Points the program and language folders at a temporary tree holding the Chinese and English
// folders, both without a coordinates file at first. Each test then writes the files it needs. The
// paths and the weather city are globals and are put back afterwards.
class CityCoordinatesTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = {g_AppPath, g_LangPath};
    g_AppPath = dir.Path();
    // The slash at the end is needed, because file names are appended to this path by plain
    // addition.
    g_LangPath = dir / "Lang/Chinese/";
    ForceDirectories(g_LangPath);
    ForceDirectories(dir / "Lang/English/");
  }
  void TearDown() override {
    g_AppPath = saved_[0];
    g_LangPath = saved_[1];
    g_WeatherInfo = TWeatherInfo{};
  }
  static std::pair<double, double> Coordinates(const std::string& City) {
    // The start values differ from the defaults, so a lookup that left its arguments untouched
    // could not pass for one that fell back to the defaults.
    double latitude = 1, longitude = 1;
    GetCityCoordinates(latitude, longitude, City);
    return {latitude, longitude};
  }
  TempDir dir;

 private:
  std::vector<std::string> saved_;
};

// What an unknown city gets. Longitude counts west as positive, so a place in the east such as
// this one has a negative value.
const std::pair<double, double> kDefault{39.54, -116.23};

// The steps build on each other: first no file, then the English one, then the language folder's
// own. Once the last exists the English file is no longer consulted, so "Beijing", found a moment
// ago, falls back to the default.
TEST_F(CityCoordinatesTest, TheLanguageFoldersFileElseTheEnglishOne) {
  EXPECT_EQ(Coordinates("Beijing"), kDefault) << "no file at all";
  WriteBytes(dir / "Lang/English/CityAstronomy.dat", ReadBytes(ResourceFile("Lang/English/CityAstronomy.dat")));
  EXPECT_EQ(Coordinates("Beijing"), std::make_pair(39.9075, -116.3972)) << "longitude west positive";
  EXPECT_EQ(Coordinates("sydney"), std::make_pair(-33.8679, -151.2073)) << "letter case ignored";
  EXPECT_EQ(Coordinates("Rio de Janeiro"), std::make_pair(-22.9064, 43.1822));
  EXPECT_EQ(Coordinates("Atlantis"), kDefault);

  WriteBytes(g_LangPath + "CityAstronomy.dat", ReadBytes(ResourceFile("Lang/Chinese/CityAstronomy.dat")));
  EXPECT_EQ(Coordinates("北京"), std::make_pair(39.9075, -116.3972));
  EXPECT_EQ(Coordinates("Beijing"), kDefault) << "only the language folder's file is read";
  g_WeatherInfo.City.Name = "上海";
  EXPECT_EQ(Coordinates(""), std::make_pair(31.2222, -121.4581)) << "'' is the weather city";
}

// The latitude is read first, and a bad one gives up the whole entry: "north,-100" yields both
// defaults although -100 is a number. With a good latitude and a bad or missing longitude, 30.5 is
// kept and just the longitude is the default. Spaces around the numbers do no harm.
TEST_F(CityCoordinatesTest, ValuesThatAreNoNumbersKeepTheirDefaults) {
  // The leading brace marks the file as plain text. That first line is itself no city, as the last
  // case checks.
  WriteBytes(g_LangPath + "CityAstronomy.dat",
             "{ test }\r\nA=30.5,-100.25\r\nB=north,-100\r\nC=30.5,west\r\nD=30.5\r\nE= 12.5 , 7 \r\nF=\r\n");
  struct Case {
    const char* city;
    std::pair<double, double> coordinates;
  } cases[] = {{"A", {30.5, -100.25}}, {"B", kDefault},          {"C", {30.5, kDefault.second}},
               {"D", {30.5, kDefault.second}}, {"E", {12.5, 7}}, {"F", kDefault},
               {"{ test }", kDefault}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.city);
    EXPECT_EQ(Coordinates(c.city), c.coordinates);
  }
}

TEST_F(CityCoordinatesTest, AFileNotBeginningWithABraceIsEnciphered) {
  // This file begins without a brace, so the lookup deciphers it with the same pass phrase before
  // searching for the city.
  ASSERT_TRUE(EncryptTextToFile(g_LangPath + "CityAstronomy.dat", "Oslo=59.91,-10.75\r\n", g_DataPassPhrase));
  EXPECT_EQ(Coordinates("Oslo"), std::make_pair(59.91, -10.75));
  WriteBytes(g_LangPath + "CityAstronomy.dat", "Oslo=59.91,-10.75\r\n");
  EXPECT_EQ(Coordinates("Oslo"), kDefault) << "plain text without the brace is not read as such";
}

// MPRIS players are reached by their name on the session bus. The settings point the three player
// kinds at these names, so the fakes are addressed and not a player in real use.
const std::string kWinampBus = "org.mpris.MediaPlayer2.dispatch_winamp";
const std::string kTTPlayerBus = "org.mpris.MediaPlayer2.dispatch_ttplayer";
const std::string kFoobarBus = "org.mpris.MediaPlayer2.dispatch_foobar";

// Sends player commands to fake players on the bus. The player comes from the skin's setting, then
// from the main settings, and failing both from detection. The three player places are globals
// that a command can change, so copies are kept and restored in TearDown.
class DispatchTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = {g_WinampPlayer, g_TTPlayerPlayer, g_FoobarPlayer};
    savedIni_ = g_IniFile;
    // Must come before the calls to Main below, which write into whatever file this global names.
    g_IniFile = dir / "Tandrel.ini";
    // No player program on this machine, unless a test names one.
    for (win::TPlayerPlace* place : {&g_WinampPlayer, &g_TTPlayerPlayer, &g_FoobarPlayer}) {
      // A path to no file keeps the tests from starting a player. A test that wants one started
      // names the fake program through a path key.
      place->Program = dir / "no-such-player";
      place->LaunchWaitMs = 3000;
    }
    Main("WinampBusName", kWinampBus);
    Main("TTPlayerBusName", kTTPlayerBus);
    Main("FoobarBusName", kFoobarBus);
  }
  void TearDown() override {
    g_WinampPlayer = saved_[0];
    g_TTPlayerPlayer = saved_[1];
    g_FoobarPlayer = saved_[2];
    g_IniFile = savedIni_;
  }
  void Main(const std::string& Key, const std::string& Value) {
    win::TIniFile(g_IniFile).WriteString("system", Key, Value);
  }
  // Writes a skin file naming the player and returns its path. The same file is used again at
  // every call, so an earlier path now leads to the latest player.
  std::string Skin(const std::string& Player) {
    const std::string file = dir / "skin.ini";
    WriteBytes(file, "[system]\r\nMediaPlayer=" + Player + "\r\n");
    return file;
  }
  TempDir dir;
  TFakePlayers players;
  TRecordedBoxes boxes;

 private:
  std::vector<win::TPlayerPlace> saved_;
  std::string savedIni_;
};

// The cases run in order against one player whose state carries over. It begins stopped, so the
// first PlayPause becomes Play, and the second finds it playing and becomes Pause. Letter case
// does not matter, and the unknown Rewind sends nothing.
TEST_F(DispatchTest, TheSkinsPlayerComesBeforeTheMainSettings) {
  ASSERT_TRUE(players.Start(kWinampBus, "Stopped"));
  Main("MediaPlayer", "foobar");
  struct Case {
    const char* command;
    const char* sent;
  } cases[] = {{"PlayPause", "Play\n"}, {"playpause", "Pause\n"}, {"Play", "Play\n"}, {"Pause", "Pause\n"},
               {"Stop", "Stop\n"},      {"Prev", "Previous\n"},  {"NEXT", "Next\n"},  {"Rewind", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    players.ClearCalls();
    MediaPlayerCommand(c.command, Skin("Winamp"));
    EXPECT_EQ(players.Calls(c.sent), c.sent);
  }
  EXPECT_FALSE(win::PlayerRunning(kFoobarBus));

  players.ClearCalls();
  // Without a readable skin the main settings decide, and they name foobar. The Winamp fake is
  // still running but must not get the command in its place.
  MediaPlayerCommand("next", dir / "no-such-skin.ini");
  EXPECT_FALSE(win::PlayerRunning(kFoobarBus)) << "the main settings' foobar has no program here";
  EXPECT_EQ(players.Calls(""), "");
  EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(DispatchTest, APathKeyNamingAFileIsThePlayersProgram) {
  // Sets up the fake without starting it; it is the command that has to launch the program.
  players.Prepare(kFoobarBus, "Stopped", 100);
  Main("MediaPlayer", "foobar");
  Main("FoobarPath", dir / "missing-player");
  MediaPlayerCommand("next", "");
  EXPECT_EQ(players.Calls(""), "") << "a path to no file keeps the program";
  Main("FoobarPath", TFakePlayers::Program());
  MediaPlayerCommand("next", "");
  EXPECT_EQ(players.Calls("Next\n"), "Next\n");
  // The path key has changed the global place itself and not just this one launch.
  EXPECT_EQ(g_FoobarPlayer.Program, TFakePlayers::Program());
}

// A TTPlayer program that is gone (its path key names no program any more)
// gives way to the player's name on the PATH.
TEST_F(DispatchTest, ATTPlayerPathThatIsNoProgramFallsBackToTheNameOnThePath) {
  // Copied into a string because the pointer from getenv may no longer be valid after setenv.
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ForceDirectories(dir / "bin");
  // The fake program under the name that the fallback looks for. PATH is cut down to this folder
  // below, so no installed qmmp can be found.
  std::filesystem::create_symlink(TFakePlayers::Program(), dir / "bin/qmmp");
  // An existing file without execute permission, so the path key leads to something that is there
  // but cannot be started.
  WriteBytes(dir / "player.txt", "");
  Main("MediaPlayer", "ttplayer");
  Main("TTPlayerPath", dir / "player.txt");
  setenv("PATH", (dir / "bin").c_str(), 1);
  players.Prepare(kTTPlayerBus, "Playing", 100);
  MediaPlayerCommand("next", "");
  EXPECT_EQ(players.Calls("Next\n"), "Next\n");
  EXPECT_EQ(g_TTPlayerPlayer.Program, "qmmp");
  // Put back by hand. The checks above are EXPECTs, which do not leave the test, so this line is
  // reached even when one fails.
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_TRUE(boxes.Shown.empty());
}

// Detection goes two ways. First a running player is found on the bus and its name stored in the
// settings. Then, with none running and the setting emptied, a player counts as found because its
// program exists.
TEST_F(DispatchTest, WithoutSettingsTheFoundPlayerIsDetectedAndRemembered) {
  ASSERT_TRUE(players.Start(kTTPlayerBus, "Playing"));
  MediaPlayerCommand("stop", "");
  EXPECT_EQ(players.Calls("Stop\n"), "Stop\n");
  EXPECT_EQ(win::TIniFile(g_IniFile).ReadString("system", "MediaPlayer", "?"), "ttplayer");

  Main("MediaPlayer", "");
  TFakePlayers::Quit(kTTPlayerBus);
  Main("WinampPath", TFakePlayers::Program());
  // A start value that is no player name, so the check below shows that detection really wrote its
  // result.
  std::string player = "?";
  MediaPlayerCommand("rewind", "");  // applies the settings, sends nothing
  DetectMediaPlayer(player);
  EXPECT_EQ(player, "winamp") << "its program is there";
  EXPECT_FALSE(win::PlayerRunning(kWinampBus)) << "detection starts nothing";
  EXPECT_TRUE(boxes.Shown.empty());
}

// Neither the skin nor the main settings name a player, and none of the three programs exists, so
// detection fails. The user gets one warning.
TEST_F(DispatchTest, NoPlayerAtAllWarnsAndLeavesTheSettingEmpty) {
  Main("MediaPlayer", "");
  MediaPlayerCommand("play", Skin(""));
  EXPECT_EQ(boxes.Shown, std::vector<std::string>{GetLangString("rsWarning") + "|" +
                                                  GetLangString("rsIvalidMediaPlayerPath")});
  const win::TIniFile ini(g_IniFile);
  // Tells a key that is there but empty from a missing one. The default "?" in the read below
  // serves the same end.
  EXPECT_TRUE(ini.ValueExists("system", "MediaPlayer"));
  EXPECT_EQ(ini.ReadString("system", "MediaPlayer", "?"), "");
}

// Unlike a missing player, this setting is accepted in silence: no warning, no detection, and the
// Winamp fake that is running gets no command.
TEST_F(DispatchTest, TheWindowsMediaPlayerSettingDrivesNothing) {
  ASSERT_TRUE(players.Start(kWinampBus, "Stopped"));
  MediaPlayerCommand("play", Skin("windowsmediaplayer"));
  EXPECT_EQ(players.Calls(""), "");
  EXPECT_TRUE(boxes.Shown.empty());
}

}  // namespace
