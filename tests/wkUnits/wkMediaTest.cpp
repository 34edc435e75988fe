// The player controllers against fake players on a private session bus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/rtl/Files.h"
#include "tests/FakePlayers.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMedia_Foobar.h"
#include "wkUnits/wkMedia_TTPlayer.h"
#include "wkUnits/wkMedia_Winamp.h"

namespace {

using namespace std::chrono_literals;

// Waits until no launched player of Bus is awaited any more.
bool Settled(const std::string& Bus) { return vcl::WaitUntil([&] { return !win::AwaitingPlayer(Bus); }, 5s); }

// Each controller gets a bus name of its own, so waiting for, quitting or inspecting one fake
// player does not touch the other two.
const std::string kWinampBus = "org.mpris.MediaPlayer2.test_winamp";
const std::string kTTPlayerBus = "org.mpris.MediaPlayer2.test_ttplayer";
const std::string kFoobarBus = "org.mpris.MediaPlayer2.test_foobar";

// Points the three global player places at the fake player program for one test. The fixture is
// built anew for each test, and so is its TFakePlayers.
class MediaTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = {g_WinampPlayer, g_TTPlayerPlayer, g_FoobarPlayer};
    // The last number is the launch wait in milliseconds: a launched player that takes longer than
    // 3000 ms to appear is no longer awaited.
    g_WinampPlayer = {kWinampBus, TFakePlayers::Program(), 3000};
    g_TTPlayerPlayer = {kTTPlayerBus, TFakePlayers::Program(), 3000};
    g_FoobarPlayer = {kFoobarBus, TFakePlayers::Program(), 3000};
  }
  // The restore matters even for tests that assign nothing themselves, since TTPlayerStart may
  // replace g_TTPlayerPlayer.Program. It runs after a failed ASSERT in the test body too.
  void TearDown() override {
    g_WinampPlayer = saved_[0];
    g_TTPlayerPlayer = saved_[1];
    g_FoobarPlayer = saved_[2];
  }
  TFakePlayers players;

 private:
  // In the order Winamp, TTPlayer, Foobar; TearDown reads it by index.
  std::vector<win::TPlayerPlace> saved_;
};

struct TCommandCase {
  const char* name;
  std::function<void()> command;
  const char* status;  // the player's status before
  const char* sent;
};

// One player is started for the whole table, so its status carries over from case to case and each
// case first brings it to the status it names. A failed ASSERT leaves only this helper; the
// calling test goes on with its own checks.
void RunCommands(TFakePlayers& players, const std::string& Bus, const std::vector<TCommandCase>& cases) {
  ASSERT_TRUE(players.Start(Bus, "Stopped"));
  for (const TCommandCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " while " + c.status);
    // The status the case starts from.
    if (std::string(c.status) == "Playing") win::PlayerCall(Bus, win::TPlayerMethod::Play);
    // Only Playing and Stopped are brought about here. A case naming another status would wait for
    // it without any call that leads there.
    if (std::string(c.status) == "Stopped") win::PlayerCall(Bus, win::TPlayerMethod::Stop);
    ASSERT_TRUE(vcl::WaitUntil([&] { return win::PlayerStatus(Bus) == c.status; }, std::chrono::seconds(5)));
    // Must come after the wait: the Play or Stop used as preparation would otherwise stand in the
    // log beside the command's own call.
    players.ClearCalls();
    c.command();
    // The whole log is compared, one line per call, so a second call fails the case just as a
    // wrong one does.
    EXPECT_EQ(players.Calls(c.sent), c.sent);
  }
}

TEST_F(MediaTest, WinampCommandsReachARunningPlayer) {
  RunCommands(players, kWinampBus,
              {{"prev", WinampPrev, "Stopped", "Previous\n"},
               {"play", WinampPlay, "Stopped", "Play\n"},
               {"play/pause", WinampPlayPause, "Stopped", "Play\n"},
               {"play/pause", WinampPlayPause, "Playing", "Pause\n"},
               {"pause", WinampPause, "Playing", "Pause\n"},
               {"stop", WinampStop, "Playing", "Stop\n"},
               {"next", WinampNext, "Stopped", "Next\n"}});
  EXPECT_TRUE(IsWinampRunning());
  EXPECT_TRUE(WinampStart(false));
}

TEST_F(MediaTest, TTPlayerCommandsReachARunningPlayer) {
  RunCommands(players, kTTPlayerBus,
              {{"prev", TTPlayerPrev, "Stopped", "Previous\n"},
               {"play", TTPlayerPlay, "Stopped", "Play\n"},
               {"play/pause", TTPlayerPlayPause, "Stopped", "Play\n"},
               {"play/pause", TTPlayerPlayPause, "Playing", "Pause\n"},
               {"pause", TTPlayerPause, "Playing", "Pause\n"},
               {"stop", TTPlayerStop, "Playing", "Stop\n"},
               {"next", TTPlayerNext, "Stopped", "Next\n"}});
  // The table's last case sent Next to a stopped player, which leaves it stopped.
  EXPECT_EQ(TTPlayerGetState(), kTTPlayerStopped);
  win::PlayerCall(kTTPlayerBus, win::TPlayerMethod::Play);
  EXPECT_EQ(TTPlayerGetState(), kTTPlayerPlaying);
  win::PlayerCall(kTTPlayerBus, win::TPlayerMethod::Pause);
  EXPECT_EQ(TTPlayerGetState(), kTTPlayerPaused);
}

// Play, play/pause and pause are one switch: it toggles.
TEST_F(MediaTest, FoobarCommandsReachARunningPlayer) {
  RunCommands(players, kFoobarBus,
              {{"prev", FoobarPrev, "Stopped", "Previous\n"},
               {"play", FoobarPlay, "Stopped", "Play\n"},
               {"play", FoobarPlay, "Playing", "Pause\n"},
               {"play/pause", FoobarPlayPause, "Stopped", "Play\n"},
               {"play/pause", FoobarPlayPause, "Playing", "Pause\n"},
               {"pause", FoobarPause, "Playing", "Pause\n"},
               {"pause", FoobarPause, "Stopped", "Play\n"},
               {"stop", FoobarStop, "Playing", "Stop\n"},
               {"next", FoobarNext, "Stopped", "Next\n"}});
  players.ClearCalls();
  // A command line switch that is none of the player's calls: nothing may reach the bus.
  FoobarRun("/quit");
  EXPECT_EQ(players.Calls(""), "");
}

// The player appears after 300 ms, well within the 3000 ms wait, so the command that caused the
// launch is still delivered.
TEST_F(MediaTest, WinampIsLaunchedAndSentTheCommandWhenItAppearsExceptForAPause) {
  players.Prepare(kWinampBus, "Stopped", 300);
  WinampPlayPause();
  EXPECT_EQ(players.Calls("Play\n"), "Play\n");
  EXPECT_TRUE(IsWinampRunning());

  TFakePlayers::Quit(kWinampBus);
  players.ClearCalls();
  players.Prepare(kWinampBus, "Playing", 0);
  WinampPause();
  // Without this wait an empty log could merely mean that the player had not come up yet.
  ASSERT_TRUE(Settled(kWinampBus));
  EXPECT_TRUE(IsWinampRunning()) << "the pause starts the player";
  EXPECT_EQ(players.Calls(""), "") << "and is dropped";
  WinampNext();
  EXPECT_EQ(players.Calls("Next\n"), "Next\n");
}

// After a launch the command is sent only if the player comes up Playing, and play or play/pause
// not even then, as it already plays. So Next gives "Next\n" when Playing and nothing when
// Stopped.
TEST_F(MediaTest, TTPlayerAfterALaunchTakesOnlyWhatAPlayingPlayerCanUse) {
  struct Case {
    const char* status;
    std::function<void()> command;
    const char* sent;
  } cases[] = {{"Playing", TTPlayerNext, "Next\n"}, {"Stopped", TTPlayerNext, ""},
               {"Playing", TTPlayerPlay, ""},       {"Playing", TTPlayerPlayPause, ""},
               {"Playing", TTPlayerStop, "Stop\n"}, {"Paused", TTPlayerPrev, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Each case needs an absent player; one left from the case before would take the command
    // directly, with no launch involved.
    TFakePlayers::Quit(kTTPlayerBus);
    players.ClearCalls();
    players.Prepare(kTTPlayerBus, c.status, 100);
    c.command();
    ASSERT_TRUE(Settled(kTTPlayerBus));
    // Shows that an empty log comes from a dropped command and not from a failed launch.
    EXPECT_TRUE(win::PlayerRunning(kTTPlayerBus));
    EXPECT_EQ(players.Calls(c.sent), c.sent);
  }
}

// Unlike TTPlayer, a player that comes up Stopped still gets the Next.
TEST_F(MediaTest, FoobarIsLaunchedForItsSwitch) {
  players.Prepare(kFoobarBus, "Stopped", 200);
  FoobarNext();
  EXPECT_EQ(players.Calls("Next\n"), "Next\n");
}

TEST_F(MediaTest, StartWithoutLaunchOnlyLooks) {
  EXPECT_FALSE(TTPlayerStart(false)) << "a program alone is no TTPlayer";
  EXPECT_TRUE(WinampStart(false)) << "a Winamp program is enough";
  EXPECT_TRUE(FoobarStart(false));
  EXPECT_FALSE(win::PlayerRunning(kTTPlayerBus) || win::PlayerRunning(kWinampBus) || win::PlayerRunning(kFoobarBus));
  // TTPlayer's place is left alone, since its check above fails even with a program that exists.
  g_WinampPlayer.Program = g_FoobarPlayer.Program = "/no/such/player";
  EXPECT_FALSE(WinampStart(false));
  EXPECT_FALSE(FoobarStart(false));
  ASSERT_TRUE(players.Start(kTTPlayerBus, "Stopped"));
  EXPECT_TRUE(TTPlayerStart(false));
}

// A program that never offers the player's bus name: the launch holds the
// caller up not at all, is awaited only to its deadline, and nothing is
// sent.
TEST_F(MediaTest, ALaunchIsAwaitedOnlyToItsDeadlineWithoutHoldingUpTheCaller) {
  // The "true" command exits at once without taking a bus name, so only the deadline can end the
  // waiting.
  g_WinampPlayer.Program = g_TTPlayerPlayer.Program = g_FoobarPlayer.Program = "true";
  g_WinampPlayer.LaunchWaitMs = g_TTPlayerPlayer.LaunchWaitMs = g_FoobarPlayer.LaunchWaitMs = 300;
  for (const auto& [command, bus] : std::vector<std::pair<std::function<void()>, std::string>>{
           {WinampNext, kWinampBus}, {TTPlayerNext, kTTPlayerBus}, {FoobarNext, kFoobarBus}}) {
    SCOPED_TRACE(bus);
    const auto started = std::chrono::steady_clock::now();
    command();
    // The limit lies below the 300 ms launch wait, so a command that sat the wait out would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 200ms);
    EXPECT_TRUE(win::AwaitingPlayer(bus));
    ASSERT_TRUE(Settled(bus));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 300ms);
    // Stays below the fixture's 3000 ms, so a wait that ignored the shortened LaunchWaitMs would
    // be noticed.
    EXPECT_LT(took, 2500ms);
  }
  EXPECT_EQ(players.Calls(""), "");
  EXPECT_FALSE(IsWinampRunning());
}

// A player slower to appear than its launch wait: a play/pause starts it
// once and returns at once; once it is there the next play/pause reaches it.
TEST_F(MediaTest, APlayPauseStartsASlowPlayerOnceWithoutHoldingUpTheCaller) {
  TempDir dir;
  const std::string launches = dir / "launches", launcher = dir / "player";
  // Appends one line per launch, so the file counts the launches, and then turns into the fake
  // player by exec.
  WriteBytes(launcher, "#!/bin/sh\necho start >> '" + launches + "'\nexec '" + TFakePlayers::Program() + "'\n");
  std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  g_WinampPlayer.Program = launcher;
  g_WinampPlayer.LaunchWaitMs = 300;
  players.Prepare(kWinampBus, "Stopped", 900);
  const auto started = std::chrono::steady_clock::now();
  WinampPlayPause();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 200ms);
  // Comes within the 300 ms wait and must not launch a second player; the single "start" line
  // below proves it.
  WinampPlayPause();  // while it is awaited
  ASSERT_TRUE(vcl::WaitUntil([] { return IsWinampRunning(); }, 5s));
  EXPECT_EQ(ReadBytes(launches), "start\n");
  // The player appears after 900 ms but was awaited for 300 ms only, so the play/pause that
  // launched it is dropped.
  EXPECT_EQ(players.Calls(""), "") << "it came after its launch wait";
  WinampPlayPause();
  EXPECT_EQ(players.Calls("Play\n"), "Play\n");
  EXPECT_EQ(ReadBytes(launches), "start\n");
}

// TTPlayer's program: the current one, else the TTPlayerPath setting, else
// its name on the PATH; the one that starts becomes the current one.
TEST_F(MediaTest, TTPlayerFallsBackToItsSettingThenToItsNameOnThePath) {
  TempDir dir;
  // getenv gives null for an unset variable, and a std::string must not be made from null.
  const std::string savedIni = g_IniFile, savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  g_IniFile = dir / "Tandrel.ini";
  ForceDirectories(dir / "bin");
  std::filesystem::create_symlink(TFakePlayers::Program(), dir / "bin/qmmp");
  // The file exists but has no execute permission, so the setting names something that cannot be
  // started and the search goes on to the PATH.
  const std::string notAProgram = dir / "player.txt";
  WriteBytes(notAProgram, "");
  // The last field is the Program expected afterwards; empty means that nothing could be started.
  struct Case {
    std::string name, setting, path, started;
  } cases[] = {{"the setting", TFakePlayers::Program(), savedPath, TFakePlayers::Program()},
               {"the name on the PATH", notAProgram, dir / "bin", "qmmp"},
               {"none", notAProgram, dir.Path(), ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakePlayers::Quit(kTTPlayerBus);
    // Set again for every case because a successful start overwrites it. The directory does not
    // exist, so the current program always fails first.
    g_TTPlayerPlayer.Program = dir / "uninstalled/player";
    WriteBytes(g_IniFile, "[system]\r\nTTPlayerPath=" + c.setting + "\r\n");
    // In the last case the PATH is the temporary directory itself, while qmmp lies in its bin
    // subdirectory and is not found.
    setenv("PATH", c.path.c_str(), 1);
    players.Prepare(kTTPlayerBus, "Playing", 100);
    EXPECT_EQ(TTPlayerStart(true), !c.started.empty());
    ASSERT_TRUE(Settled(kTTPlayerBus));
    EXPECT_EQ(win::PlayerRunning(kTTPlayerBus), !c.started.empty());
    // A failed start leaves the current program as it was.
    EXPECT_EQ(g_TTPlayerPlayer.Program, c.started.empty() ? dir / "uninstalled/player" : c.started);
  }
  setenv("PATH", savedPath.c_str(), 1);
  g_IniFile = savedIni;
}

}  // namespace
