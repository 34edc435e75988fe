// The texts of fares and travel times.
#include <gtest/gtest.h>

#include <string>

#include "online/uTravel.h"

namespace {

TEST(TravelTextsTest, AFareShowsADashUnlessItIsANumberAboveNought) {
  struct Case {
    const char* value;
    const char* shown;
  };
  for (const Case& c : {Case{"0", "-"}, Case{"0.0", "-"}, Case{"abc", "-"}, Case{"", "-"}, Case{"-5", "-"},
                        Case{"-0.5", "-"}, Case{"12.5", "12.5"}, Case{"12", "12"}, Case{"12.0", "12"},
                        Case{"98.25", "98.3"}, Case{"0.4", "0.4"}, Case{"1461", "1461"}, Case{"nan", "-"},
                        Case{"inf", "-"}})
    EXPECT_EQ(FormatFare(c.value), c.shown) << c.value;
}

TEST(TravelTextsTest, MinutesBetweenTimesComparesTheTimesAsNumbers) {
  struct Case {
    const char* from;
    const char* to;
    int minutes;
  };
  for (const Case& c : {Case{"9:30", "10:15", 45}, Case{"23:50", "00:20", 30}, Case{"10:00", "10:30", 30},
                        Case{"09:58", "10:05", 7}, Case{"8:05", "10:00", 115}, Case{"12:00", "12:00", 0},
                        Case{"10:15", "9:30", 1395}, Case{"", "10:30", 0}, Case{"10:00", "", 0},
                        Case{"----", "20:05", 0}, Case{"10:60", "11:00", 0}, Case{"10:5", "11:00", 0},
                        Case{"1030", "11:00", 0}, Case{"a:30", "11:00", 0}, Case{"10:30:00", "11:00", 0},
                        Case{"-1:30", "11:00", 0}})
    EXPECT_EQ(MinutesBetweenTimes(c.from, c.to), c.minutes) << c.from << " -> " << c.to;
}

TEST(TravelTextsTest, AnElapsedTimeMayPassADay) {
  EXPECT_EQ(TimeTextMinutes("0:00"), 0);
  EXPECT_EQ(TimeTextMinutes("14:50"), 890);
  EXPECT_EQ(TimeTextMinutes("25:05"), 1505);
  EXPECT_EQ(TimeTextMinutes("100:00"), 6000);
  EXPECT_EQ(TimeTextMinutes(":30"), -1);
  EXPECT_EQ(TimeTextMinutes("5"), -1);
}

}  // namespace
