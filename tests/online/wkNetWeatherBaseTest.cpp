// The weather record, its cache file read for other todays, merging, the day
// change and the small weather routines, on fixture files in a temp folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "online/wkNetWeatherBase.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkGlobals.h"

namespace {

// A fully known part, day and today whose values tell where they came from.
TDayPartInfo MakePart(int Seed, const std::string& Tag) {
  TDayPartInfo p;
  // The remainder keeps the condition within 0 to 37, so a made part never carries 38, the code
  // for no data. Seed 100 gives 100 % 38 = 24.
  p.wType = static_cast<TWeatherCondition>(Seed % 38);
  p.Desc = Tag + " desc " + IntToStr(Seed);
  p.Wind = {Tag + " dir", Tag + " level", Seed + 1};
  p.ppcp = Seed * 2;
  p.hmid = Seed * 3;
  return p;
}

// The three parts take neighbouring seeds and their own tag, so swapped parts show up in a
// comparison. MakeDay(0, "file") has hi 20, low -20 and wind speeds 1, 2 and 3 for am, pm and
// night.
TDayInfo MakeDay(int Seed, const std::string& Tag) {
  TDayInfo d;
  d.hi = Seed + 20;
  d.low = Seed - 20;
  d.am = MakePart(Seed, Tag + " am");
  d.pm = MakePart(Seed + 1, Tag + " pm");
  d.night = MakePart(Seed + 2, Tag + " night");
  return d;
}

// The wind, the moon and the reserved texts are left at their defaults. WeatherSections writes no
// keys for them either, which is why a loaded [Today] can be compared with this value as a whole.
TTodayInfo MakeToday(int Seed, const std::string& Tag) {
  TTodayInfo t;
  t.Lsup = Tag + " 10:30";
  t.Tmp = Seed;
  t.flik = Seed - 2;
  t.desc = Tag + " 晴";
  t.wType = static_cast<TWeatherCondition>(Seed % 38);
  t.bar = {Tag + " 1012", Tag + " rising"};
  t.hmid = Seed + 40;
  // A half is exact in binary, so seed 30 gives precisely the 30.5 that WeatherSections writes as
  // fixed text, and the records can be compared with ==.
  t.vis = Seed + 0.5;
  // The value runs from 1 to 10. It must not be 0, because merging takes a uv of 0 for no data.
  t.uv = {Seed % 10 + 1, Tag + " strong"};
  t.dewp = Seed - 10;
  return t;
}

// A record holding known values everywhere a reader may write.
TWeatherInfo Kept() {
  TWeatherInfo info;
  info.City = {"北京", "54511", "weathertekoni", "Other"};
  info.LastUpdate = EncodeDate(2020, 1, 1);
  info.Today = MakeToday(7, "kept");
  // Seeds from 100 up stay clear of the small seeds used for file and source days, so a day left
  // alone cannot be mistaken for one that was written.
  for (int i = 0; i < MaxWeatherDays; ++i) info.Days[i] = MakeDay(100 + i, "kept");
  info.DayNums = 4;
  info.CacheFile = "/kept.nwi";
  return info;
}

// The part's name goes before each key, as in am_wType or night_Wind_Speed, because all three
// parts share one [Dayn] section. The condition is written by name, not by number.
std::string PartLines(const std::string& Name, const TDayPartInfo& p) {
  return Name + "_wType=" + ConditionName(p.wType) + "\r\n" + Name + "_Desc=" + p.Desc + "\r\n" + Name +
         "_Wind_Direction=" + p.Wind.Direction + "\r\n" + Name + "_Wind_Level=" + p.Wind.Level + "\r\n" + Name +
         "_Wind_Speed=" + IntToStr(p.Wind.Speed) + "\r\n" + Name + "_ppcp=" + IntToStr(p.ppcp) + "\r\n" + Name +
         "_hmid=" + IntToStr(p.hmid) + "\r\n";
}

// The sections a source writes: [Today] from MakeToday(30, "file"), [Dayn]
// from MakeDay(n, "file").
std::string WeatherSections(int Days) {
  const TTodayInfo t = MakeToday(30, "file");
  // The vis text is fixed and belongs to seed 30, so another seed here needs another text. Icon,
  // like sunrise in the day sections, has no field in the expected records: a load has to pass
  // over such keys.
  std::string text = "[Today]\r\nLsup=" + t.Lsup + "\r\nTmp=" + IntToStr(t.Tmp) + "\r\nflik=" + IntToStr(t.flik) +
                     "\r\ndesc=" + t.desc + "\r\nwType=" + ConditionName(t.wType) + "\r\nbar_Value=" + t.bar.Value +
                     "\r\nbar_Desc=" + t.bar.Desc + "\r\nhmid=" + IntToStr(t.hmid) +
                     "\r\nvis=30.5\r\nuv_value=" + IntToStr(t.uv.Value) + "\r\nuv_Desc=" + t.uv.Desc +
                     "\r\ndewp=" + IntToStr(t.dewp) + "\r\nIcon=ignored.png\r\n";
  for (int n = 0; n < Days; ++n) {
    const TDayInfo d = MakeDay(n, "file");
    text += "[Day" + IntToStr(n) + "]\r\nhi=" + IntToStr(d.hi) + "\r\nlow=" + IntToStr(d.low) + "\r\n" +
            PartLines("am", d.am) + PartLines("pm", d.pm) + PartLines("night", d.night) + "sunrise=06:01\r\n";
  }
  return text;
}

// A TDateTime counts days, with the time as a fraction. 10:30 is 0.4375, exact in binary, so the
// value survives the way through text and can be compared with ==. The fraction also provides the
// decimal point that the notation test replaces.
const TDateTime kDownload = EncodeDate(2026, 3, 10) + EncodeTime(10, 30, 0, 0);

// Gives the cache tests a temp folder and a clock that stands still. Loading compares the file's
// LastUpdate with today, so the results depend on the installed clock and not on the day the tests
// run.
class WeatherBaseTest : public testing::Test {
 protected:
  void SetUp() override {
    // The clock shows 12:30 on the download day, so a file stamped kDownload counts as today's
    // unless a test moves the clock.
    clock.Set(kDownload + EncodeTime(2, 0, 0, 0));
    InstallClock(&clock);
  }
  // The installed pointer leads to a member of the fixture, so it has to be withdrawn before the
  // fixture is destroyed.
  void TearDown() override { InstallClock(nullptr); }

  // Returns the full path, ready for LoadWeatherCache. Calls without a name write the same file
  // again, and the loops over cases rely on the new text replacing the old.
  std::string Write(const std::string& Text, const std::string& Name = "WeatherInfo.ini") {
    WriteBytes(dir / Name, Text);
    return dir / Name;
  }
  // Both values are passed as text so that a test can also write empty or unreadable ones.
  std::string System(const std::string& LastUpdate, const std::string& DayNums) {
    return "[system]\r\nLastUpdate=" + LastUpdate + "\r\nDayNums=" + DayNums + "\r\n";
  }

  TempDir dir;
  TFakeClock clock;
};

TEST_F(WeatherBaseTest, ADefaultRecordAndAClearedOneHoldTheNoDataValues) {
  const TWeatherInfo none;
  EXPECT_EQ(none.LastUpdate, 0);
  EXPECT_EQ(none.DayNums, 0);
  // 0 is the code of Sunny and also a real temperature, so a zeroed record would look like
  // weather. That is why no data has its own values, 38 and -9999.
  EXPECT_EQ(none.Today.wType, 38) << "not Sunny";
  EXPECT_EQ(none.Today.Tmp, -9999) << "not 0 degrees";
  EXPECT_EQ(none.Today.flik, -9999);
  EXPECT_EQ(none.Today.uv.Value, -9999);
  EXPECT_EQ(none.Today.wind.Speed, -9999);
  EXPECT_EQ(none.Today.vis, -9999.0);
  EXPECT_EQ(none.Today.dewp, -9999);
  EXPECT_EQ(none.Today.desc, "");
  for (const TDayInfo& d : none.Days) {
    EXPECT_EQ(d.hi, -9999);
    EXPECT_EQ(d.low, -9999);
    for (const TDayPartInfo* p : {&d.am, &d.pm, &d.night}) {
      EXPECT_EQ(p->wType, 38);
      EXPECT_EQ(p->Wind.Speed, -9999);
      EXPECT_EQ(p->ppcp, -9999);
      EXPECT_EQ(p->hmid, -9999);
    }
  }
  EXPECT_EQ(none.City.Plugins, "WeatherTekoni");

  TWeatherInfo info = Kept();
  // Kept() leaves these fields at their defaults. They are filled here because otherwise the
  // comparison could not tell whether clearing reaches them.
  info.Today.wind = {"N", "3", 12};
  info.Today.moon = {"a", "b"};
  info.Days[5].Reserved1 = "r";
  ClearWeatherInfo(info);
  // The expected record is a default one with three fields carried over, so the comparison also
  // demands that LastUpdate goes back to 0 and that all days are emptied.
  TWeatherInfo expected;
  expected.City = Kept().City;
  expected.DayNums = Kept().DayNums;
  expected.CacheFile = Kept().CacheFile;
  EXPECT_EQ(info, expected) << "City, DayNums and CacheFile stay";

  TDayPartInfo part = MakePart(3, "x");
  ClearDayPartInfo(part);
  EXPECT_EQ(part, TDayPartInfo{});
  TDayInfo day = MakeDay(3, "x");
  ClearDayInfo(day);
  EXPECT_EQ(day, TDayInfo{});
  TTodayInfo today = MakeToday(3, "x");
  ClearTodayInfo(today);
  EXPECT_EQ(today, TTodayInfo{});
}

// The same ten-day file read on the days around its download: today's values
// only on its own day (or before it, when the clock is behind), the days
// counted from today, nothing else touched.
TEST_F(WeatherBaseTest, ACacheFileIsReadForTodayFromTwoDaysBeforeToTwelveDaysAfter) {
  const std::string file = Write(System(FloatToStr(kDownload), "10") + WeatherSections(10));
  for (int offset = -2; offset <= 12; ++offset) {
    SCOPED_TRACE("today = download + " + IntToStr(offset) + " days");
    // The time of day moves to 13:30, three hours past the download time, so the offset equals the
    // number of whole days gone by.
    clock.Set(kDownload + offset + EncodeTime(3, 0, 0, 0));
    TWeatherInfo info = Kept();
    LoadWeatherCache(file, info);

    EXPECT_EQ(info.LastUpdate, kDownload);
    EXPECT_EQ(info.DayNums, 10);
    EXPECT_EQ(info.City, Kept().City);
    EXPECT_EQ(info.CacheFile, Kept().CacheFile);
    // A clock behind the download counts as no days elapsed, so offsets -2 and -1 expect the same
    // result as 0.
    const int elapsed = std::max(offset, 0);
    EXPECT_EQ(info.Today, elapsed == 0 ? MakeToday(30, "file") : Kept().Today);
    for (int r = 0; r < MaxWeatherDays; ++r) {
      SCOPED_TRACE("Days[" + IntToStr(r) + "]");
      // Loading shifts the file's days to today. At offset 3, Days[0] is the file's Day3 and
      // Days[6] its Day9, while Days[7] to Days[9] keep what they held. From offset 10 on no day
      // is written, though DayNums still reads 10.
      EXPECT_EQ(info.Days[r], r + elapsed < 10 ? MakeDay(r + elapsed, "file") : Kept().Days[r]);
    }
  }
}

TEST_F(WeatherBaseTest, AReadWritesTheNoDataValuesOfWhatTheFileLacks) {
  // Each bad value stands for one kind of failure: sunny misses the exact case and becomes 38,
  // while far and fast are not numbers and become -9999.
  const std::string file = Write(System(FloatToStr(kDownload), "2") +
                                 "[Today]\r\nTmp=5\r\nwType=sunny\r\nvis=far\r\n"
                                 "[Day0]\r\nhi=12\r\nam_wType=Snow\r\nam_Wind_Speed=fast\r\n");
  TWeatherInfo info = Kept();
  LoadWeatherCache(file, info);
  // Expected is a default record plus Tmp, not Kept() plus Tmp: once a section is read, its
  // missing keys overwrite the old values. Keeping old values is the task of MergeWeatherInfo.
  TTodayInfo today;
  today.Tmp = 5;
  EXPECT_EQ(info.Today, today) << "a condition is read with its case; a bad vis is -9999.0";
  TDayInfo day0;
  day0.hi = 12;
  day0.am.wType = 21;
  EXPECT_EQ(info.Days[0], day0);
  EXPECT_EQ(info.Days[1], TDayInfo{}) << "a missing section reads as no data";
  // DayNums is 2, so this day lies outside the count and is not touched. Days[1] lies inside it
  // and is emptied although its section is absent.
  EXPECT_EQ(info.Days[2], Kept().Days[2]);
}

TEST_F(WeatherBaseTest, DayNumsOfTheFileDecidesHowManyDaysAreRead) {
  struct Case {
    std::string name, system;
    int dayNums;
  };
  const std::string last = "LastUpdate=" + FloatToStr(kDownload) + "\r\n";
  // A missing key means 3 days, but a key that is empty or not a number means 0. Numbers are held
  // between 0 and 10, so -2 becomes 0 and 15 becomes 10.
  const std::vector<Case> cases = {
      {"missing", "[system]\r\n" + last, 3},
      {"four", "[system]\r\n" + last + "DayNums=4\r\n", 4},
      {"fifteen", "[system]\r\n" + last + "DayNums=15\r\n", 10},
      {"negative", "[system]\r\n" + last + "DayNums=-2\r\n", 0},
      {"not a number", "[system]\r\n" + last + "DayNums=three\r\n", 0},
      {"empty", "[system]\r\n" + last + "DayNums=\r\n", 0},
      {"zero", "[system]\r\n" + last + "DayNums=0\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Twelve sections are written, more than the record can hold, so the fifteen case is stopped
    // by the limit of 10 and not by the end of the file.
    const std::string file = Write(c.system + WeatherSections(12));
    TWeatherInfo info = Kept();
    LoadWeatherCache(file, info);
    EXPECT_EQ(info.DayNums, c.dayNums);
    for (int r = 0; r < MaxWeatherDays; ++r)
      EXPECT_EQ(info.Days[r], r < c.dayNums ? MakeDay(r, "file") : Kept().Days[r]) << "Days[" << r << "]";
  }
}

TEST_F(WeatherBaseTest, LastUpdateIsReadInEitherDecimalNotation) {
  struct Case {
    std::string text;
    TDateTime expected;
  };
  const std::string point = FloatToStr(kDownload);
  std::string comma = point;
  // Only the separator changes, so both texts must load as the same moment. A text with both
  // separators, such as 1.234,5, is no number and gives 0.
  comma[comma.find('.')] = ',';
  for (const Case& c : std::vector<Case>{
           {point, kDownload}, {comma, kDownload}, {"46000", 46000}, {"yesterday", 0}, {"1.234,5", 0}, {"", 0}}) {
    SCOPED_TRACE(c.text);
    TWeatherInfo info = Kept();
    LoadWeatherCache(Write(System(c.text, "3") + WeatherSections(3)), info);
    EXPECT_EQ(info.LastUpdate, c.expected);
    // Both sides are booleans: Today must still equal the kept one exactly when the stamp is not
    // kDownload. 46000 is a valid stamp but of an earlier day, so it leaves Today alone just as an
    // unreadable one does.
    EXPECT_EQ(info.Today == Kept().Today, c.expected != kDownload) << "today's values only from today's file";
  }
}

// A missing file differs from a missing section: the record stays as it was, and nothing is
// overwritten with no-data values.
TEST_F(WeatherBaseTest, AMissingFileChangesNothing) {
  TWeatherInfo info = Kept();
  LoadWeatherCache(dir / "none.ini", info);
  EXPECT_EQ(info, Kept());
}

TEST_F(WeatherBaseTest, AFileDownloadedLaterTodayOrInTheFutureCountsAsToday) {
  // The clock was behind when the source wrote the file.
  for (TDateTime last : {kDownload + 0.4, kDownload + 1, kDownload + 3000}) {
    SCOPED_TRACE(FloatToStr(last));
    TWeatherInfo info = Kept();
    // With the clock at 12:30, the stamps are 20:06 the same day, the next day and 3000 days
    // ahead. None may give a negative shift, so Day0 still lands in Days[0].
    LoadWeatherCache(Write(System(FloatToStr(last), "3") + WeatherSections(3)), info);
    EXPECT_EQ(info.Today.Tmp, 30);
    EXPECT_EQ(info.Days[0], MakeDay(0, "file"));
    EXPECT_EQ(info.Days[2], MakeDay(2, "file"));
  }
}

// A loaded scratch record merged into the kept one, value by value.
TEST_F(WeatherBaseTest, MergingCopiesOnlyTheValuesThatHoldData) {
  struct Case {
    std::string name;
    std::function<void(TWeatherInfo&)> source;    // changes a no-data record
    std::function<void(TWeatherInfo&)> expected;  // changes Kept() into the result
  };
  // The rules shown: Tmp and flik are copied only as a pair, a wind is copied as a whole, and
  // other values are copied one by one when they hold data. 0 is data for temperatures,
  // visibility, humidity, dew point and ppcp, but not for uv.
  const std::vector<Case> cases = {
      {"nothing known", [](TWeatherInfo&) {}, [](TWeatherInfo&) {}},
      {"LastUpdate", [](TWeatherInfo& s) { s.LastUpdate = 46000.25; },
       [](TWeatherInfo& d) { d.LastUpdate = 46000.25; }},
      {"Tmp without flik", [](TWeatherInfo& s) { s.Today.Tmp = 3; }, [](TWeatherInfo&) {}},
      {"flik without Tmp", [](TWeatherInfo& s) { s.Today.flik = 3; }, [](TWeatherInfo&) {}},
      {"Tmp with flik",
       [](TWeatherInfo& s) {
         s.Today.Tmp = 0;
         s.Today.flik = -3;
       },
       [](TWeatherInfo& d) {
         d.Today.Tmp = 0;
         d.Today.flik = -3;
       }},
      {"texts",
       [](TWeatherInfo& s) {
         s.Today.Lsup = "11:00";
         s.Today.desc = "阴";
         s.Today.bar.Desc = "falling";
       },
       [](TWeatherInfo& d) {
         d.Today.Lsup = "11:00";
         d.Today.desc = "阴";
         d.Today.bar.Desc = "falling";
       }},
      {"reserved and moon texts",
       [](TWeatherInfo& s) {
         s.Today.Reserved2 = "r2";
         s.Today.moon.Reserved1 = "m1";
         s.Days[1].Reserved3 = "d3";
       },
       [](TWeatherInfo& d) {
         d.Today.Reserved2 = "r2";
         d.Today.moon.Reserved1 = "m1";
         d.Days[1].Reserved3 = "d3";
       }},
      {"condition", [](TWeatherInfo& s) { s.Today.wType = 0; }, [](TWeatherInfo& d) { d.Today.wType = 0; }},
      {"visibility 0", [](TWeatherInfo& s) { s.Today.vis = 0; }, [](TWeatherInfo& d) { d.Today.vis = 0; }},
      {"uv 0 is no data", [](TWeatherInfo& s) { s.Today.uv.Value = 0; }, [](TWeatherInfo&) {}},
      {"uv 1", [](TWeatherInfo& s) { s.Today.uv.Value = 1; }, [](TWeatherInfo& d) { d.Today.uv.Value = 1; }},
      {"humidity and dew point 0",
       [](TWeatherInfo& s) {
         s.Today.hmid = 0;
         s.Today.dewp = 0;
       },
       [](TWeatherInfo& d) {
         d.Today.hmid = 0;
         d.Today.dewp = 0;
       }},
      {"wind speed 5 with empty texts copies the empty texts",
       [](TWeatherInfo& s) {
         // One known value makes the whole wind count as known, so the kept direction and level
         // are replaced by empty texts. This avoids pairing a new speed with an old direction.
         s.Today.wind.Speed = 5;
         s.Days[0].pm.Wind.Speed = 5;
       },
       [](TWeatherInfo& d) {
         d.Today.wind = {"", "", 5};
         d.Days[0].pm.Wind = {"", "", 5};
       }},
      {"wind speed 0 without texts is no data", [](TWeatherInfo& s) { s.Days[0].am.Wind.Speed = 0; },
       [](TWeatherInfo&) {}},
      {"a wind level alone goes with the no-data speed", [](TWeatherInfo& s) { s.Days[0].night.Wind.Level = "3级"; },
       [](TWeatherInfo& d) {
         // The speed is replaced as well: the kept night wind of Days[0] has speed 103, from seed
         // 102, and ends up with the no-data value.
         d.Days[0].night.Wind = {"", "3级", DEF_NULLVALUE};
       }},
      {"day values",
       [](TWeatherInfo& s) {
         s.Days[2].low = 0;
         s.Days[2].am.wType = 5;
         s.Days[2].pm.ppcp = 0;
         s.Days[2].night.Desc = "雪";
       },
       [](TWeatherInfo& d) {
         d.Days[2].low = 0;
         d.Days[2].am.wType = 5;
         d.Days[2].pm.ppcp = 0;
         d.Days[2].night.Desc = "雪";
       }},
      {"City and CacheFile never",
       [](TWeatherInfo& s) {
         s.City = {"上海", "58367", "WeatherCom", "X"};
         s.CacheFile = "/other.nwi";
       },
       [](TWeatherInfo&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWeatherInfo src;
    // Merging looks only at days below the source's DayNums. Three covers Days[0] to Days[2], the
    // highest index used by the cases, and is less than the 4 in Kept(), so the expected DayNums
    // does not change.
    src.DayNums = 3;
    c.source(src);
    TWeatherInfo dest = Kept(), expected = Kept();
    c.expected(expected);
    MergeWeatherInfo(dest, src);
    EXPECT_EQ(dest, expected);
  }
}

TEST_F(WeatherBaseTest, MergingTakesTheSourcesDaysAndNeverShrinksDayNums) {
  struct Case {
    int destDays, srcDays, expectedDays, mergedDays;
  };
  // DayNums becomes the larger of the two counts, while the source's count decides which days are
  // merged. 4 <- -1 merges none, and 0 <- 14 merges the ten that the array holds.
  for (const Case& c : std::vector<Case>{{10, 3, 10, 3}, {2, 5, 5, 5}, {4, 0, 4, 0}, {4, -1, 4, 0}, {0, 14, 14, 10}}) {
    SCOPED_TRACE(IntToStr(c.destDays) + " <- " + IntToStr(c.srcDays));
    TWeatherInfo src, dest = Kept();
    // Days past the source's count are filled too, so merging one day too many would be noticed.
    for (int i = 0; i < MaxWeatherDays; ++i) src.Days[i] = MakeDay(i, "src");
    src.DayNums = c.srcDays;
    dest.DayNums = c.destDays;
    MergeWeatherInfo(dest, src);
    EXPECT_EQ(dest.DayNums, c.expectedDays);
    for (int i = 0; i < MaxWeatherDays; ++i)
      EXPECT_EQ(dest.Days[i], i < c.mergedDays ? MakeDay(i, "src") : Kept().Days[i]) << "Days[" << i << "]";
  }
}

// The usual use: a scratch record cleared, the file loaded into it, merged
// into the kept one; what the source left out keeps its last value.
TEST_F(WeatherBaseTest, AShorterDownloadMergedOverTheKeptWeatherLeavesTheRest) {
  TWeatherInfo kept;
  // The file is one day old, so its Day1 becomes Days[0] and its Day9 becomes Days[8]. Days[9] has
  // no counterpart in the file and stays without data.
  LoadWeatherCache(Write(System(FloatToStr(kDownload - 1), "10") + WeatherSections(10), "old.ini"), kept);
  // The remaining checks build on this shift, so the test stops here if it failed.
  ASSERT_EQ(kept.Days[8], MakeDay(9, "file"));
  const std::string fresh =
      Write(System(FloatToStr(kDownload), "2") + "[Day0]\r\nhi=1\r\nlow=-1\r\n[Day1]\r\nhi=2\r\nam_wType=Fog\r\n");
  TWeatherInfo scratch;
  // A new record is already empty. The call matters when a scratch record is used again, because
  // loading leaves days past DayNums as they were and merging would then copy old values.
  ClearWeatherInfo(scratch);
  LoadWeatherCache(fresh, scratch);
  MergeWeatherInfo(kept, scratch);

  EXPECT_EQ(kept.LastUpdate, kDownload);
  EXPECT_EQ(kept.DayNums, 10);
  EXPECT_EQ(kept.Today, TTodayInfo{}) << "yesterday's file gave no current values, nor did today's";
  EXPECT_EQ(kept.Days[0].hi, 1);
  EXPECT_EQ(kept.Days[0].low, -1);
  // The new [Day0] has no am keys, so the scratch part holds no data and the part from yesterday's
  // Day1 remains.
  EXPECT_EQ(kept.Days[0].am, MakeDay(1, "file").am);
  EXPECT_EQ(kept.Days[1].hi, 2);
  EXPECT_EQ(kept.Days[1].low, MakeDay(2, "file").low);
  EXPECT_EQ(kept.Days[1].am.wType, 26);
  EXPECT_EQ(kept.Days[1].am.Desc, MakeDay(2, "file").am.Desc);
  // The new file counts 2 days, so these are still yesterday's, one place further on. The loop
  // ends at 8 because Days[9] was not filled by either file.
  for (int i = 2; i < 9; ++i) EXPECT_EQ(kept.Days[i], MakeDay(i + 1, "file"));
}

TEST_F(WeatherBaseTest, TheDayChangeMovesTheForecastAndAClockSetBackClearsTodayOnly) {
  struct Case {
    int days;
    int moved;  // Days[n] then holds the old Days[n + moved]
  };
  // The shift is held between 0 and 10: negative counts move nothing, and 25 empties the forecast
  // just as 10 does. Today is cleared in all cases, even for 0 days.
  for (const Case& c : std::vector<Case>{{-5, 0}, {-1, 0}, {0, 0}, {1, 1}, {3, 3}, {9, 9}, {10, 10}, {25, 10}}) {
    SCOPED_TRACE(c.days);
    TWeatherInfo info = Kept();
    ShiftWeatherDays(info, c.days);
    EXPECT_EQ(info.Today, TTodayInfo{});
    EXPECT_EQ(info.LastUpdate, Kept().LastUpdate);
    EXPECT_EQ(info.DayNums, Kept().DayNums);
    EXPECT_EQ(info.City, Kept().City);
    // For 3 days, Days[0] takes the old Days[3] and Days[6] the old Days[9], while Days[7] to
    // Days[9] become empty. DayNums is not lowered along with them.
    for (int n = 0; n < MaxWeatherDays; ++n)
      EXPECT_EQ(info.Days[n], n + c.moved < MaxWeatherDays ? Kept().Days[n + c.moved] : TDayInfo{})
          << "Days[" << n << "]";
  }
}

TEST(WeatherConditionTest, NamesAndCodesGoBothWays) {
  // The range includes 38: its name NA is found in no other way than as the fallback, which leads
  // back to 38.
  for (int code = 0; code <= 38; ++code) {
    SCOPED_TRACE(code);
    const std::string name = ConditionName(code);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(ConditionCode(name), code);
  }
  EXPECT_EQ(ConditionName(0), "Sunny");
  // The names serve as text in cache files and are matched exactly, so this spelling has to stay
  // as it is for such files to be read.
  EXPECT_EQ(ConditionName(13), "Lightening");
  EXPECT_EQ(ConditionName(31), "Night_Clear");
  EXPECT_EQ(ConditionName(37), "Night_Snow");
  for (int outside : {38, 39, 255, -1}) EXPECT_EQ(ConditionName(outside), "NA") << outside;
  EXPECT_EQ(ConditionCode("Night_Snow"), 37);
  for (const char* other : {"sunny", "SUNNY", "", "NA", " Sunny", "Rain2"})
    EXPECT_EQ(ConditionCode(other), 38) << other;
}

TEST(WeatherRoutinesTest, MilesPerHourGiveTheWindLevel) {
  struct Case {
    int mph, level;
  };
  // Neighbouring speeds are chosen on both sides of a step: 7 mph is 11.27 km/h and level 2, 8 mph
  // is 12.87 km/h and level 3. Negative speeds end at level 0 and very high ones at 12.
  for (const Case& c : std::vector<Case>{{-20, 0},
                                         {0, 0},
                                         {1, 1},    // 1.61 km/h
                                         {3, 1},    // 4.83
                                         {4, 2},    // 6.44
                                         {7, 2},    // 11.27
                                         {8, 3},    // 12.87
                                         {12, 3},   // 19.31
                                         {13, 4},   // 20.92
                                         {24, 5},   // 38.62
                                         {25, 6},   // 40.23
                                         {54, 9},   // 86.90
                                         {55, 10},  // 88.51
                                         {73, 11},  // 117.48
                                         {74, 12},  // 119.09
                                         {500, 12}}) {
    EXPECT_EQ(MilePerHourToWindLevel(c.mph), c.level) << c.mph << " mph";
  }
}

TEST(WeatherRoutinesTest, ThePartOfTheDayFollowsTheHour) {
  struct Case {
    int hour, minute, part;
  };
  const TDateTime day = EncodeDate(2026, 6, 1);
  // Part 0 runs from 5:00, part 1 from 13:00 and part 2 from 19:00 across midnight to 4:59. The
  // pairs sit on the last minute before a change and the first one after it.
  for (const Case& c : std::vector<Case>{
           {0, 0, 2}, {4, 59, 2}, {5, 0, 0}, {12, 59, 0}, {13, 0, 1}, {18, 59, 1}, {19, 0, 2}, {23, 59, 2}}) {
    EXPECT_EQ(DayPart(day + EncodeTime(c.hour, c.minute, 0, 0)), c.part) << c.hour << ":" << c.minute;
  }
  TFakeClock clock(day + EncodeTime(14, 0, 0, 0));
  InstallClock(&clock);
  EXPECT_EQ(DayPart(), 1) << "0 is now";
  clock.Set(day + EncodeTime(21, 0, 0, 0));
  EXPECT_EQ(DayPart(0), 2);
  // This test has no fixture to withdraw the clock, and the pointer must not outlive the local
  // object it leads to.
  InstallClock(nullptr);
}

TEST(WeatherRoutinesTest, ChineseForecastTextsGiveTheirDayAndNightConditions) {
  struct Case {
    std::string text, day, night;
  };
  // The text before 转 gives the day and the text after it the night; without 转 one text serves for
  // both. Of a range such as 小雨-中雨 the part after the hyphen counts, hence Rain and not RainLight.
  // An unknown or absent word gives an empty name.
  for (const Case& c : std::vector<Case>{{"多云转晴", "CloudyMostly", "Night_Clear"},
                                         {"小雨", "RainLight", "RainLight"},
                                         {"晴", "Sunny", "Night_Clear"},
                                         {"阴转小雨-中雨", "Cloudy", "Rain"},
                                         {"雷阵雨转大雪", "", "Night_Snow"},
                                         {"大雨-暴雨转阵雨", "Lightening", "Night_Thunderstorms"},
                                         {"晴转", "Sunny", ""},
                                         {"转晴", "", "Night_Clear"},
                                         {"冰雹转雨加雪转晴", "Hail", ""},
                                         {"大风", "", ""},
                                         {"Sunny", "", ""},
                                         {"", "", ""}}) {
    SCOPED_TRACE(c.text);
    // The old texts show that both results are written even when nothing is recognised, so a
    // caller does not keep a former condition.
    std::string day = "old", night = "old";
    DescToWeatherTypeStr(c.text, day, night);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(night, c.night);
  }
  // The flag asks for the night name, which may differ in more than its prefix: 阴 is Cloudy by day
  // but Night_CloudyMostly by night.
  EXPECT_EQ(DescWordToWeatherType("阴", false), "Cloudy");
  EXPECT_EQ(DescWordToWeatherType("阴", true), "Night_CloudyMostly");
  EXPECT_EQ(DescWordToWeatherType("风", true), "Night_Clear");
  EXPECT_EQ(DescWordToWeatherType("寒冷", false), "Frigid");
  EXPECT_EQ(DescWordToWeatherType("晴 ", false), "") << "compared whole";
}

// Points the global g_AppPath at a temp folder, because ReadWeatherPlugin takes only a name and
// finds its folder from there. The old path is put back afterwards, since other tests in the same
// program share the global.
class WeatherFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    savedAppPath = g_AppPath;
    g_AppPath = dir.Path();
  }
  void TearDown() override { g_AppPath = savedAppPath; }

  TempDir dir;
  std::string savedAppPath;
};

TEST_F(WeatherFilesTest, AnIconSetMapsConditionsToPicturesOfItsOwnFolder) {
  // The folder name ends with a slash because the icon's file name is appended to it directly.
  const std::string set = dir / "Default/";
  ForceDirectories(set);
  WriteBytes(set + "weather.ini",
             "[setting]\r\nSunny=sun\r\nnight_snow=snow-n\r\nRain=../../escape\r\nFog=sub/fog\r\nHaze=\r\n");
  struct Case {
    int condition;
    std::string file;
  };
  // Keys are found without regard to case, so night_snow serves 37. A value that contains a path
  // is not used: 26 is Fog, and sub/fog gives na.png, as do conditions without an entry and codes
  // out of range such as 200.
  for (const Case& c : std::vector<Case>{{0, "sun.png"},
                                         {37, "snow-n.png"},
                                         {5, "na.png"},
                                         {38, "na.png"},
                                         {200, "na.png"},
                                         {7, "na.png"},
                                         {26, "na.png"},
                                         {27, "na.png"}}) {
    EXPECT_EQ(WeatherIconFile(c.condition, set), set + c.file) << c.condition;
  }
  // The result is only a path. No picture exists in either folder here, so a caller cannot take
  // the name as proof of a file.
  EXPECT_EQ(WeatherIconFile(0, dir / "NoSuchSet/"), dir / "NoSuchSet/na.png");
}

TEST_F(WeatherFilesTest, APluginsDescriptionIsReadFromThePluginFolder) {
  ForceDirectories(dir / "Plugins/Weather");
  WriteBytes(dir / "Plugins/Weather/OpenMeteo.ini",
             "[system]\r\nCaption=Open-Meteo\r\nAuthor=Tandrel\r\nCodeType=LatLon\r\nDesc=天气预报\r\n");
  WriteBytes(dir / "Plugins/Weather/Bare.ini", "[other]\r\nCaption=no\r\n");
  // From Plugins/Weather, ../../Outside would lead to this very file. Because it exists and has a
  // [system] section, the false expected below comes from refusing the name, not from a missing
  // file.
  WriteBytes(dir / "Outside.ini", "[system]\r\nCaption=outside\r\n");

  TWeatherPlugin plugin;
  ASSERT_TRUE(ReadWeatherPlugin("OpenMeteo", plugin));
  // The third field is the name that was asked for; the file has no key for it.
  EXPECT_EQ(plugin, (TWeatherPlugin{"Open-Meteo", "Tandrel", "OpenMeteo", "LatLon", "天气预报"}));
  // An existing file without a [system] section still counts as read. Its texts come back empty
  // and replace those of the plugin read before.
  ASSERT_TRUE(ReadWeatherPlugin("Bare", plugin));
  EXPECT_EQ(plugin, (TWeatherPlugin{"", "", "Bare", "", ""}));

  const TWeatherPlugin before{"c", "a", "n", "t", "d"};
  for (const char* name : {"Missing", "", "../../Outside", "..\\..\\Outside", "/etc/passwd"}) {
    SCOPED_TRACE(name);
    // Filled anew for each name, so the check after it shows that a failed read leaves the
    // caller's record alone.
    plugin = before;
    EXPECT_FALSE(ReadWeatherPlugin(name, plugin));
    EXPECT_EQ(plugin, before);
  }
}

TEST_F(WeatherFilesTest, AStationCodeComesFromThePlainTable) {
  const std::string table = dir / "WeatherCityCode.ini";
  WriteBytes(table, "[stations]\r\n北京=54511\r\nShanghai=58367\r\n[other]\r\n广州=59287\r\n");
  struct Case {
    std::string city, code;
  };
  // Only [stations] is searched, so 广州 in another section gives nothing. City names match without
  // regard to case, and an unknown or empty one gives an empty code.
  for (const Case& c : std::vector<Case>{{"北京", "54511"}, {"shanghai", "58367"}, {"广州", ""}, {"", ""}})
    EXPECT_EQ(ReadStationCode(c.city, table), c.code) << c.city;
  EXPECT_EQ(ReadStationCode("北京", dir / "none.ini"), "");
}

TEST_F(WeatherFilesTest, AnEncipheredTableGivesTheFirstValueOfItsKeyWithoutRegardToCase) {
  const std::string table = dir / "QQCityCode.dat";
  // ReadEncryptedValue is given no pass phrase, so the table has to be written with the one it
  // uses itself. The lines hold a name twice in different case and one line without an equals
  // sign.
  ASSERT_TRUE(EncryptTextToFile(table, "北京=101010100\r\nShangHai=101020100\nno line\r\nshanghai=second\r\n",
                                g_CityCodePassPhrase));
  EXPECT_EQ(ReadBytes(table).find("101010100"), std::string::npos) << "the table is not plain text";
  struct Case {
    std::string key, value;
  };
  // SHANGHAI matches both spellings and takes the earlier line, 101020100, not second. A line
  // without an equals sign gives no value even when its whole text is asked for.
  for (const Case& c :
       std::vector<Case>{{"北京", "101010100"}, {"SHANGHAI", "101020100"}, {"no line", ""}, {"广州", ""}})
    EXPECT_EQ(ReadEncryptedValue(c.key, table), c.value) << c.key;

  EXPECT_EQ(ReadEncryptedValue("北京", dir / "none.dat"), "");
  const std::string other = dir / "other.dat";
  ASSERT_TRUE(EncryptTextToFile(other, "北京=101010100\r\n", g_DataPassPhrase));
  EXPECT_EQ(ReadEncryptedValue("北京", other), "") << "another pass phrase deciphers to nothing usable";
  // Three bytes are no complete enciphered table. The result is an empty text, the same as for a
  // missing file or an unknown key, so callers cannot tell these apart.
  WriteBytes(dir / "short.dat", "abc");
  EXPECT_EQ(ReadEncryptedValue("北京", dir / "short.dat"), "");
}

}  // namespace
