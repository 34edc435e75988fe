/*
 * Checks the conversion between percents and 16-bit volumes, and the reading, setting and muting
 * of mixer lines through a fake mixer. A test gives a named control its raw range and value or
 * makes a step fail, then calls the functions. Results are judged by the return value, the raw
 * values written to the control and the recorded message boxes. The longest test walks through
 * many raw ranges to show that a step of one percent moves the reading on coarse and fine cards
 * alike.
 */
#include "wkUnits/funVolume.h"

#include <gtest/gtest.h>

#include "tests/FakeMixer.h"
#include "tests/RecordedBoxes.h"

namespace {

class VolumeTest : public testing::Test {
 protected:
  // Called for its side effect: looking the name up creates the control, so a test starts with a
  // Master line. The members are built before this body runs, so mixer is ready.
  VolumeTest() { Master(); }
  TFakeMixerControl& Master() { return mixer.Controls["Master"]; }
  TFakeMixer mixer;
  TRecordedBoxes boxes;
};

TEST_F(VolumeTest, PercentsAndVolumesMeetAtEveryPercent) {
  for (int percent = 0; percent <= 100; ++percent) {
    SCOPED_TRACE(percent);
    const uint16_t volume = VolumeOfPercent(percent);
    EXPECT_EQ(PercentOfVolume(volume), percent);
    // VolumeOfPercent gives the lowest volume that reads as percent, so one less has to read as
    // percent - 1. Volume 0 has nothing below it and is left out.
    if (volume > 0) {
      EXPECT_EQ(PercentOfVolume(volume - 1), percent - 1) << "the smallest that reads so";
    }
  }
  EXPECT_EQ(VolumeOfPercent(100), 65535);
  // Percents outside 0 to 100 are clamped to the ends.
  EXPECT_EQ(VolumeOfPercent(120), 65535);
  EXPECT_EQ(VolumeOfPercent(-3), 0);
}

TEST_F(VolumeTest, LinesReadTheirOwnControlsScaledToTheFullRange) {
  struct Case {
    uint8_t line;
    const char* control;
    long low, high, raw;
    uint16_t volume;
  } cases[] = {{0, "Master", 0, 31, 31, 65535}, {0, "Master", 0, 31, 0, 0},       {1, "Mic", 0, 3, 1, 21845},
               {2, "PCM", 0, 255, 128, 32896}, {3, "Synth", -6400, 0, -3200, 32767}, {0, "Master", 0, 100, 250, 65535}};
  // The raw value is scaled from Low..High to 0..65535 and cut to a whole number: 1 of 0..3 gives
  // 65535 / 3 = 21845, and -3200 of -6400..0 gives 32767.5, so 32767. A raw value above High, such
  // as 250 of 100, reads as full volume.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control + std::to_string(c.raw));
    // Leaves the case's line as the only one, so that asking for another line has to find nothing.
    mixer.Controls.clear();
    TFakeMixerControl& control = mixer.Controls[c.control];
    control.Low = c.low;
    control.High = c.high;
    control.Raw = c.raw;
    EXPECT_EQ(GetMixerVolume(c.line), c.volume);
    EXPECT_EQ(GetMixerVolume(c.line == 0 ? 2 : 0), std::nullopt) << "another line has no control here";
  }
  // Line numbers end at 3; a higher one gives no value and no message.
  EXPECT_EQ(GetMixerVolume(4), std::nullopt);
  EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(VolumeTest, NoMixerIsAClearResultAndShowsNothing) {
  Master().Raw = 100;
  // A machine without a mixer gives -1 from the setters, while another error of opening, such as
  // 13 below, is passed on unchanged.
  mixer.OpenResult = win::kNoMixer;
  EXPECT_EQ(GetMixerVolume(0), std::nullopt);
  EXPECT_EQ(SetMixerVolume(0, 1000), -1);
  EXPECT_EQ(SetMixerMute(0, true), -1);
  mixer.OpenResult = 13;
  EXPECT_EQ(SetMixerVolume(0, 1000), 13) << "the error of opening";
  EXPECT_EQ(SetMixerMute(0, true), 13);
  EXPECT_TRUE(Master().Sets.empty());
  EXPECT_TRUE(Master().Switches.empty());
  EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(VolumeTest, MissingControlsAndRefusalsShowTheirMessageOncePerCall) {
  mixer.Controls.clear();
  EXPECT_EQ(SetMixerVolume(0, 100), 0) << "no such line: nothing shown";
  EXPECT_TRUE(boxes.Shown.empty());

  // The line exists but lacks both of its controls. The setters still return 0, so the message box
  // is the only sign of failure.
  Master().HasVolume = false;
  Master().Switch = false;
  EXPECT_EQ(GetMixerVolume(0), std::nullopt);
  EXPECT_EQ(SetMixerVolume(0, 100), 0);
  EXPECT_EQ(SetMixerMute(0, true), 0);
  EXPECT_EQ(boxes.Shown, (std::vector<std::string>{"|GetLineInfo Error", "|GetLineInfo Error", "|GetLineInfo Error"}));

  boxes.Shown.clear();
  Master().HasVolume = true;
  Master().Readable = false;
  Master().Settable = false;
  // On 0..3, 30000 lies at 30000 / 65535 * 3 = 1.37, so the nearest step is 1.
  Master().High = 3;
  EXPECT_EQ(GetMixerVolume(0), std::nullopt);
  EXPECT_EQ(SetMixerVolume(0, 30000), 0);
  // The setter's own failed reading adds no box: the first message belongs to GetMixerVolume and
  // the second to SetMixerVolume.
  EXPECT_EQ(boxes.Shown, (std::vector<std::string>{"|GetControlDetails Error", "|SetControlDetails Error"}));
  EXPECT_EQ(Master().Sets, std::vector<long>{1}) << "an unknown volume takes the nearest step";
}

TEST_F(VolumeTest, MuteSetsTheSwitchOffAndOn) {
  EXPECT_EQ(SetMixerMute(0, true), 0);
  // On is the opposite of muted: muting turns it off.
  EXPECT_FALSE(Master().On);
  EXPECT_EQ(SetMixerMute(0, false), 0);
  EXPECT_TRUE(Master().On);
}

// From every percent a card can read, a step of one percent up or down moves
// the reading that way, and no further than to the card's step nearest the
// wanted percent.
TEST_F(VolumeTest, OnePercentStepsMoveOnEveryRange) {
  struct Range {
    long low, high;
  } ranges[] = {{0, 1}, {0, 3}, {0, 7}, {0, 31}, {0, 64}, {0, 100}, {0, 255}, {-6400, 0}, {0, 65535}, {0, 200000}};
  // Probes a raw value through GetMixerVolume and puts the old one back, so looking at
  // neighbouring steps does not disturb the step under test. The result is dereferenced unchecked,
  // so the control must be readable.
  const auto percentAt = [&](long raw) {
    const long was = Master().Raw;
    Master().Raw = raw;
    const int percent = PercentOfVolume(*GetMixerVolume(0));
    Master().Raw = was;
    return percent;
  };
  for (const Range& r : ranges) {
    Master().Low = r.low;
    Master().High = r.high;
    // Kept across the percents: readings do not fall as raw values rise, so the search goes on
    // from the last step instead of starting again at the bottom.
    long start = r.low;
    for (int from = 0; from <= 100; ++from) {
      // The card's step that reads as the lowest percent at or above from.
      while (start < r.high && percentAt(start) < from) ++start;
      const int percent = percentAt(start);
      SCOPED_TRACE(std::to_string(r.low) + ".." + std::to_string(r.high) + " at " + std::to_string(percent) + "%");
      for (const int step : {+1, -1}) {
        const int wanted = percent + step;
        if (wanted < 0 || wanted > 100) continue;
        Master().Raw = start;
        SetMixerVolume(0, VolumeOfPercent(wanted));
        const long raw = Master().Raw;
        if (step > 0) {
          EXPECT_GE(percentAt(raw), wanted);
          // Only a move of more than one raw step can overshoot. On 0..3, going from 0% to 1%
          // lands on raw 1, about a third, and nothing lies between.
          if (raw - 1 > start) {
            EXPECT_LT(percentAt(raw - 1), wanted) << "no further than needed";
          }
        } else {
          EXPECT_LE(percentAt(raw), wanted);
          if (raw + 1 < start) {
            EXPECT_GE(percentAt(raw + 1), wanted) << "no further than needed";
          }
        }
      }
      // The top step has been tried, and a higher from would only repeat it.
      if (start == r.high) break;
    }
  }
  EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(VolumeTest, TheSameVolumeKeepsTheStep) {
  Master().High = 3;
  Master().Raw = 2;
  // 43690 is 2 * 21845, the exact reading of raw 2 on 0..3, so the write puts the same step back.
  EXPECT_EQ(SetMixerVolume(0, 43690), 0);
  EXPECT_EQ(Master().Sets, std::vector<long>{2});
}

}  // namespace
