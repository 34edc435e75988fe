// The spoken clock's sequences, and announcements played on their threads
// through the recording sound device.
#include "wkUnits/wkVoiceClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>

#include "platform/rtl/Files.h"
#include "platform/vcl/Threads.h"
#include "tests/RecordingSoundDevice.h"
#include "tests/TestSupport.h"

namespace {

using Names = std::vector<std::string>;

// mode 0 speaks the time, 1 strikes the hour and 2 the half hour; 3 stands for a mode that plays
// nothing. names are sound files without folder or extension, in playing order.
struct SequenceCase {
  bool use24Hour;
  int mode, hour, minute, second;
  Names names;
};

Names Tolls(int count) { return Names(count, "toll"); }

// head is taken by value, so the caller's list is not changed by the insert.
Names Join(Names head, const Names& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(VoiceClockSequence, SpeaksAndStrikesTheTime) {
  // In the 12-hour form, hours 0 to 6 are "am0", 7 to 12 "am1", 13 to 18 "pm" and 19 to 23 "em".
  // Hours 1 and 2 have names without a zero, "t1" and "t2", while minutes use "t01" and "t02".
  // Minutes are said as tens and units, so 35 is "t30", "t05"; whole tens need one name, and
  // minute 0 is left out with its "min". The 24-hour form says 20 as "t20", "t00" but 10 and 12 as
  // one name.
  const SequenceCase cases[] = {
      // 12-hour form: the part of the day, the hour, the minutes
      {false, 0, 8, 5, 0, {"timenow", "am1", "t08", "point", "t00", "t05", "min"}},
      {false, 0, 8, 10, 0, {"timenow", "am1", "t08", "point", "t10", "min"}},
      {false, 0, 8, 20, 0, {"timenow", "am1", "t08", "point", "t20", "min"}},
      {false, 0, 8, 35, 0, {"timenow", "am1", "t08", "point", "t30", "t05", "min"}},
      {false, 0, 14, 0, 0, {"timenow", "pm", "t2", "point"}},
      {false, 0, 0, 30, 0, {"timenow", "am0", "t00", "point", "t30", "min"}},
      {false, 0, 1, 0, 0, {"timenow", "am0", "t1", "point"}},
      {false, 0, 6, 0, 59, {"timenow", "am0", "t06", "point"}},
      {false, 0, 7, 0, 0, {"timenow", "am1", "t07", "point"}},
      {false, 0, 12, 0, 0, {"timenow", "am1", "t12", "point"}},
      {false, 0, 13, 0, 0, {"timenow", "pm", "t1", "point"}},
      {false, 0, 18, 1, 0, {"timenow", "pm", "t06", "point", "t00", "t01", "min"}},
      {false, 0, 19, 9, 0, {"timenow", "em", "t07", "point", "t00", "t09", "min"}},
      {false, 0, 23, 59, 0, {"timenow", "em", "t11", "point", "t50", "t09", "min"}},
      // 24-hour form
      {true, 0, 14, 0, 0, {"timenow", "t10", "t04", "point"}},
      {true, 0, 13, 0, 0, {"timenow", "t10", "t03", "point"}},
      {true, 0, 19, 0, 0, {"timenow", "t10", "t09", "point"}},
      {true, 0, 20, 0, 0, {"timenow", "t20", "t00", "point"}},
      {true, 0, 23, 45, 0, {"timenow", "t20", "t03", "point", "t40", "t05", "min"}},
      {true, 0, 1, 0, 0, {"timenow", "t1", "point"}},
      {true, 0, 2, 0, 0, {"timenow", "t2", "point"}},
      {true, 0, 0, 0, 0, {"timenow", "t00", "point"}},
      {true, 0, 3, 0, 0, {"timenow", "t03", "point"}},
      {true, 0, 10, 10, 0, {"timenow", "t10", "point", "t10", "min"}},
      {true, 0, 12, 2, 0, {"timenow", "t12", "point", "t00", "t02", "min"}},
      // the hour chime strikes the hour about to begin; the half hour once
      {false, 1, 11, 59, 45, Join({"westminster"}, Tolls(12))},
      {false, 1, 23, 59, 45, Join({"westminster"}, Tolls(12))},
      {true, 1, 12, 59, 45, Join({"westminster"}, Tolls(1))},
      {false, 1, 0, 59, 45, Join({"westminster"}, Tolls(1))},
      {false, 1, 7, 59, 45, Join({"westminster"}, Tolls(8))},
      {false, 2, 16, 30, 0, {"toll"}},
      {false, 3, 16, 30, 0, {}},
  };
  for (const SequenceCase& c : cases) {
    // The date is there to show that the sequence depends on the time of day alone. For the chime,
    // 23:59:45 must give 12 tolls and 12:59:45 one, even in the 24-hour form.
    const TDateTime time = EncodeDate(2024, 5, 17) + EncodeTime(c.hour, c.minute, c.second, 0);
    EXPECT_EQ(VoiceClockSequence(c.use24Hour, c.mode, time), c.names)
        << "mode " << c.mode << (c.use24Hour ? " 24h " : " 12h ") << c.hour << ":" << c.minute;
  }
}

// Every name a sequence can hold, for both forms and all three modes.
std::set<std::string> AllSoundNames() {
  std::set<std::string> names;
  // Goes through all 1440 minutes of a day, so a name used at just one time is found too. The set
  // keeps each name once.
  for (int minute = 0; minute < 24 * 60; ++minute)
    for (bool use24Hour : {false, true})
      for (int mode : {0, 1, 2})
        for (const std::string& name :
             VoiceClockSequence(use24Hour, mode, EncodeTime(minute / 60, minute % 60, 0, 0)))
          names.insert(name);
  return names;
}

// A new name in the sequences without its wav file among the program's sounds fails here.
TEST(VoiceClockSequence, TheProgramsSoundsHoldEveryName) {
  const std::string folder = ResourceFile("Res/Sounds/VoiceTime/");
  for (const std::string& name : AllSoundNames()) EXPECT_TRUE(FileExists(folder + name + ".wav")) << name;
}

// Announcements on their threads, from a sound folder of empty files (the
// recording device plays nothing) named with '\' and another case.
class VoiceClockTest : public testing::Test {
 protected:
  VoiceClockTest() {
    ForceDirectories(dir / "Sounds/VoiceTime");
    for (const std::string& name : AllSoundNames()) WriteBytes(dir / ("Sounds/VoiceTime/" + name + ".wav"), "");
  }
  // The body runs before the members are destroyed, so speaking ends while the device and the
  // folder still exist. Release comes first: a test that stopped early may have left the device
  // held, and the wait would then run out.
  ~VoiceClockTest() override {
    device.Release();
    EXPECT_TRUE(vcl::WaitUntil([] { return !VoiceClockSpeaking(); }, std::chrono::seconds(5)));
  }
  // Waits for count files played by the announcements started.
  Names Played(size_t count) {
    // count is the total since the fixture was built, not since the last call, and the names
    // returned start from the first file too.
    EXPECT_TRUE(device.WaitForSyncPlays(count));
    return device.SyncPlayedNames();
  }
  TDateTime At(int hour, int minute, int second = 0) {
    return EncodeDate(2024, 5, 17) + EncodeTime(hour, minute, second, 0);
  }

  TempDir dir;
  // Built from dir, which must therefore be declared before it.
  const std::string soundDir = dir.Path() + "SOUNDS\\voicetime\\";
  TRecordingSoundDevice device;
};

TEST_F(VoiceClockTest, AnAnnouncementPlaysItsFilesOnItsThread) {
  StartVoiceClock(soundDir, false, 0, At(8, 35));
  const Names spoken{"timenow", "am1", "t08", "point", "t30", "t05", "min"};
  EXPECT_EQ(Played(spoken.size()), spoken);
  // The path must have the folder's spelling on disk, although soundDir names it in another case
  // and with backslashes.
  EXPECT_EQ(device.SyncPlayed().front(), NativePath(dir / "Sounds/VoiceTime/timenow.wav"));
}

// 12:59:45 strikes once, which the real time would hardly give. Played waits for both files, so
// the time has been read before the fake clock is taken out.
TEST_F(VoiceClockTest, TimeZeroIsNow) {
  TFakeClock clock(At(12, 59, 45));
  InstallClock(&clock);
  StartVoiceClock(soundDir, true, 1, 0);
  EXPECT_EQ(Played(2), (Names{"westminster", "toll"}));
  InstallClock(nullptr);
}

TEST_F(VoiceClockTest, ASpeakRequestWhileSpeakingPlaysNothingButChimesDo) {
  // Holding the device keeps the first announcement inside "timenow", so the requests that follow
  // surely meet one that is still speaking.
  device.Hold();
  StartVoiceClock(soundDir, true, 0, At(14, 0));
  ASSERT_TRUE(device.WaitForSyncPlays(1));
  EXPECT_TRUE(VoiceClockSpeaking());
  // Runs Execute on a thread of its own, since a request that waited its turn instead of giving up
  // would block the test here.
  auto second = std::async(std::launch::async, [&] {
    TPlayClockVoiceTimeThread request;
    request.SoundDir = soundDir;
    request.Time = At(9, 0);
    request.Execute();
  });
  const bool dropped = second.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  // The future's destructor waits for its thread. Without this release, the failed ASSERT below
  // would return and hang, as the fixture's own release comes later.
  if (!dropped) device.Release();
  ASSERT_TRUE(dropped) << "the second request waited to be spoken";
  StartVoiceClock(soundDir, true, 2, At(9, 30));
  ASSERT_TRUE(device.WaitForSyncPlays(2));
  device.Release();
  // Five files are the four of 14:00 plus one toll. The toll was seen while "timenow" was held, so
  // it has to be second; nothing of the 9:00 request may appear.
  const Names played = Played(5);
  EXPECT_EQ(Names(played.begin(), played.begin() + 2), (Names{"timenow", "toll"}));
  EXPECT_EQ(Names(played.begin() + 2, played.end()), (Names{"t10", "t04", "point"}));
  // The last file being played does not yet mean the thread is done. Starting the next
  // announcement too early could get it dropped like the one above.
  ASSERT_TRUE(vcl::WaitUntil([] { return !VoiceClockSpeaking(); }, std::chrono::seconds(5)));

  StartVoiceClock(soundDir, false, 0, At(9, 0));  // speaking is free again
  // Nine is the five files so far and the four of 9:00 in the 12-hour form.
  EXPECT_EQ(Played(9), (Names{"timenow", "toll", "t10", "t04", "point", "timenow", "am1", "t09", "point"}));
}

}  // namespace
