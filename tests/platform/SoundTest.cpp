// Sound files played to their end and the media player, on the machine's
// device (the tests' private runtime folder holds no sound server, so there
// is no audio output) and on the recording one.
#include "platform/win/Sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

#include "platform/rtl/Files.h"
#include "tests/RecordingSoundDevice.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Plays files both on the machine's device, where each play is expected to fail quickly, and on a
// recording device that logs calls and makes no sound. The SoundTest fixture installs the
// recording device and creates the files, and its tests compare the device's log with what they
// asked for. Playback there ends only when a test calls FinishPlayback, so a completion and its
// OnNotify callback come at a known point. The last test needs no device and checks which
// addresses MediaSource accepts.
std::chrono::milliseconds Elapsed(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since);
}

TEST(SoundDevice, WithoutAudioOutputNothingPlaysAndNothingWaits) {
  TempDir dir;
  WriteBytes(dir / "tone.wav", WaveFile(300));
  WriteBytes(dir / "text.wav", "no sound in here");
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& file : {dir / "tone.wav", dir / "text.wav", dir / "missing.wav"})
    EXPECT_FALSE(win::PlaySoundSync(file)) << file;
  // Starts as true, so the check below passes only if the worker really stored false; the join
  // makes the store visible here.
  bool playedOnWorker = true;
  std::thread([&] { playedOnWorker = win::PlaySoundSync(dir / "tone.wav"); }).join();
  EXPECT_FALSE(playedOnWorker);

  win::TMediaPlayer player;
  player.SetFileName(dir / "tone.wav");
  EXPECT_FALSE(player.Open());
  player.Play();
  EXPECT_TRUE(player.Stopped());
  // One limit covers all the plays above, four synchronous and one through the player, so a wait
  // in any of them shows up here.
  EXPECT_LT(Elapsed(start), 2s);
}

// Whether the library is mapped into this process.
bool Mapped(const std::string& library) {
  // Linux lists one mapping per line here, with the path at its end. The leading slash anchors the
  // match at the start of a file name, while a longer version suffix after the name still matches.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/" + library) != std::string::npos) return true;
  return false;
}

// The sound module, and Qt Multimedia with it, comes with the first play on
// the machine's device: not while another device is installed, nor for a
// file that is missing.
TEST(SoundDevice, TheMachinesDeviceIsLoadedByTheFirstPlayThatReachesIt) {
  // A first load can be seen just once per process, so the result would say nothing if the library
  // were already mapped.
  if (Mapped("libtandrel-sound.so")) GTEST_SKIP() << "an earlier test of this process played on the machine";
  TempDir dir;
  WriteBytes(dir / "tone.wav", WaveFile(300));
  EXPECT_FALSE(Mapped("libQt6Multimedia.so.6"));
  {
    // The device is in place for this scope only; after the closing brace, plays go to the
    // machine's device again.
    TRecordingSoundDevice device;
    EXPECT_TRUE(win::PlaySoundSync(dir / "tone.wav"));
    win::TMediaPlayer player;
    player.SetFileName(dir / "tone.wav");
    EXPECT_TRUE(player.Open());
  }
  // This has to run before the play of tone.wav below, which maps the library for good as far as
  // this test is concerned.
  EXPECT_FALSE(win::PlaySoundSync(dir / "missing.wav"));
  EXPECT_FALSE(Mapped("libtandrel-sound.so"));

  // Still false for want of an audio output, so the return value cannot show that the device was
  // reached; the mappings can.
  EXPECT_FALSE(win::PlaySoundSync(dir / "tone.wav"));
  EXPECT_TRUE(Mapped("libtandrel-sound.so"));
  EXPECT_TRUE(Mapped("libQt6Multimedia.so.6"));
}

// Gives each test two sound files and a fresh recording device. The constructor body runs after
// both members exist, so it can already use dir.
class SoundTest : public testing::Test {
 protected:
  SoundTest() {
    ForceDirectories(dir / "Sounds");
    // Empty files will do, because the recording device reports success without needing any sound
    // data.
    for (const char* name : {"Chime.wav", "Alarm.wav"}) WriteBytes(File(name), "");
  }
  // The spelling on disk, which is how the device logs a file however the caller wrote its name.
  std::string File(const std::string& name) { return NativePath(dir / ("Sounds/" + name)); }

  // Declared before the device and therefore destroyed after it, so the folder outlives the
  // device.
  TempDir dir;
  TRecordingSoundDevice device;
};

TEST_F(SoundTest, SyncPlaysFindTheFileFromAnyThread) {
  // Wrong case and a backslash still lead to Sounds/Chime.wav, and the log below holds the real
  // spelling.
  EXPECT_TRUE(win::PlaySoundSync(dir / "SOUNDS\\chime.WAV"));
  bool playedOnWorker = false;
  std::thread([&] { playedOnWorker = win::PlaySoundSync(dir / "Sounds/Alarm.wav"); }).join();
  EXPECT_TRUE(playedOnWorker);
  EXPECT_FALSE(win::PlaySoundSync(dir / "Sounds/Missing.wav"));
  EXPECT_FALSE(win::PlaySoundSync(""));
  // Four plays but two entries: the missing file and the empty name fail before they reach the
  // device.
  EXPECT_EQ(device.SyncPlayed(), (std::vector<std::string>{File("Chime.wav"), File("Alarm.wav")}));

  // The file exists, so the false result now comes from the device's refusal.
  device.SetPlayable(false);
  EXPECT_FALSE(win::PlaySoundSync(dir / "Sounds/Chime.wav"));
}

TEST_F(SoundTest, APlayerPlaysStopsAndRewindsItsFile) {
  win::TMediaPlayer player;
  // A list and not a flag, so that a surplus notification would be noticed too.
  std::vector<bool> notified;
  player.OnNotify = [&](bool successful) { notified.push_back(successful); };
  // The play leaves no entry in the call list, which begins with the open.
  player.Play();  // nothing is open yet
  player.SetFileName(dir / "sounds\\ALARM.wav");
  ASSERT_TRUE(player.Open());
  EXPECT_TRUE(player.Stopped());
  player.Play();
  EXPECT_FALSE(player.Stopped());
  player.Stop();
  EXPECT_TRUE(player.Stopped());
  player.Rewind();
  player.Play();
  device.FinishPlayback();
  EXPECT_TRUE(player.Stopped());
  // One entry for two plays: Stop ended the first without a notification, and only the completed
  // second one reported.
  EXPECT_EQ(notified, std::vector<bool>{true});
  const std::string alarm = File("Alarm.wav");
  EXPECT_EQ(device.PlayerCalls(), (std::vector<std::string>{"open " + alarm, "play " + alarm, "stop " + alarm,
                                                            "rewind " + alarm, "play " + alarm}));
}

TEST_F(SoundTest, OpeningClosesTheFileBefore) {
  win::TMediaPlayer player;
  player.SetFileName(dir / "Sounds/Alarm.wav");
  ASSERT_TRUE(player.Open());
  player.Play();
  player.SetFileName(dir / "Sounds/Chime.wav");
  ASSERT_TRUE(player.Open());
  EXPECT_TRUE(player.Stopped());
  player.SetFileName(dir / "Sounds/Missing.wav");
  // A failed open still closes Chime.wav and leaves the player with no file, so the Play that
  // follows logs nothing.
  EXPECT_FALSE(player.Open());
  player.Play();
  EXPECT_TRUE(player.Stopped());
  const std::string alarm = File("Alarm.wav"), chime = File("Chime.wav");
  EXPECT_EQ(device.PlayerCalls(), (std::vector<std::string>{"open " + alarm, "play " + alarm, "close " + alarm,
                                                            "open " + chime, "close " + chime}));
}

TEST_F(SoundTest, AnOwnerLoopsOnlyAfterASuccessfulCompletion) {
  win::TMediaPlayer player;
  // The handler calls back into the player while the completion is still being reported.
  player.OnNotify = [&](bool successful) { player.PlayAgainAfterCompletion(successful); };
  player.SetFileName(dir / "Sounds/Chime.wav");
  ASSERT_TRUE(player.Open());
  player.Play();
  device.FinishPlayback();
  // The handler has already rewound and restarted the file by the time FinishPlayback returns.
  EXPECT_FALSE(player.Stopped());
  // With false the handler's call does nothing, so the log ends at the second play.
  device.FinishPlayback(false);
  EXPECT_TRUE(player.Stopped());
  const std::string chime = File("Chime.wav");
  EXPECT_EQ(device.PlayerCalls(),
            (std::vector<std::string>{"open " + chime, "play " + chime, "rewind " + chime, "play " + chime}));
}

TEST_F(SoundTest, ANotificationMayOpenAnotherFile) {
  win::TMediaPlayer player;
  // Replaces the file from inside that same file's completion, so the player must cope with Open
  // and Play during its own callback.
  player.OnNotify = [&](bool) {
    player.SetFileName(dir / "Sounds/Alarm.wav");
    if (player.Open()) player.Play();
  };
  player.SetFileName(dir / "Sounds/Chime.wav");
  ASSERT_TRUE(player.Open());
  player.Play();
  device.FinishPlayback();
  EXPECT_FALSE(player.Stopped());
  EXPECT_EQ(device.PlayerCalls().back(), "play " + File("Alarm.wav"));
}

}  // namespace

namespace {

TEST(MediaSourceTest, StreamsAndExistingFilesPlayNothingElseDoes) {
  TempDir dir;
  ForceDirectories(dir / "Clips");
  WriteBytes(dir / "Clips/Song.wav", "");
  const std::string song = "file://" + NativePath(dir / "Clips/Song.wav");
  struct Case {
    std::string address, source;
  } cases[] = {
      {"http://radio.example/live", "http://radio.example/live"},
      {"HTTPS://radio.example/a b?x=1", "https://radio.example/a%20b?x=1"},
      {"rtsp://tv.example:554/ch1", "rtsp://tv.example:554/ch1"},
      {"rtsps://tv.example/ch1", "rtsps://tv.example/ch1"},
      {dir / "clips\\SONG.wav", song},
      {dir / "Clips/Missing.wav", ""},
      {dir / "Clips", ""},
      {"file://" + NativePath(dir / "Clips/Song.wav"), ""},
      {"mms://radio.example/live", ""},
      {"ftp://radio.example/a.mp3", ""},
      {"javascript:alert(1)", ""},
      {"http:///nohost", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(win::MediaSource(c.address), c.source) << c.address;
}

}  // namespace
