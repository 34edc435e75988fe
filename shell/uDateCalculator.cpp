/*
 * Answers the calendar page's date questions and converts between solar and lunar dates, each time
 * turning the typed numbers into one TDateTime before wording the result. A date that cannot be
 * built ends the call at once with a text that echoes the typed numbers, so the calculations below
 * work on real dates. The functions share no state and may be called in any order.
 */
#include "shell/uDateCalculator.h"

#include <cmath>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/wkDateUtils.h"
#include "wkUnits/wkLunar.h"

namespace {

std::string DateText(TDateTime Date) { return FormatDateTime("YYYY-MM-DD", Date); }

std::string TypedDate(int Year, int Month, int Day) { return Format("%d-%d-%d", {Year, Month, Day}); }

bool BuildDate(int Year, int Month, int Day, TDateTime& Date) { return TryEncodeDate(Year, Month, Day, Date); }

TDateAnswer Answer(std::string Text) { return {true, std::move(Text)}; }
TDateAnswer Refused(std::string Text) { return {false, std::move(Text)}; }

}  // namespace

int DaysOfMonthForSpin(int Year, int Month) {
  if (Month < 1 || Month > 12) return 0;
  return DaysInAMonth(Year, Month);
}

TDateAnswer AnswerDateQuestion(TDateQuestion Question, int Year1, int Month1, int Day1, int Year2, int Month2,
                               int Day2, int Days) {
  TDateTime date1, date2;
  if (!BuildDate(Year1, Month1, Day1, date1)) return Refused("不是有效的日期：" + TypedDate(Year1, Month1, Day1));
  switch (Question) {
    case TDateQuestion::AddDays: {
      const TDateTime result = date1 + Days;
      // The sum is checked before DateText sees it, so a large positive or negative Days ends in a
      // refusal instead of a formatted date outside the years 1 to 9999.
      if (result < EncodeDate(1, 1, 1) || result > EncodeDate(9999, 12, 31)) return Refused("计算结果超出了日期范围");
      // The sign picks the wording and is then dropped: -3 reads as 3 days before, while 0 counts
      // as a forward step and reads as 0 days after.
      return Answer(Days >= 0 ? IntToStr(Days) + "天后的日期为" + DateText(result)
                              : IntToStr(-Days) + "天前的日期为" + DateText(result));
    }
    case TDateQuestion::DaysBetween:
      // The second date is built for this question alone, so an invalid one does not disturb the
      // others.
      if (!BuildDate(Year2, Month2, Day2, date2)) return Refused("不是有效的日期：" + TypedDate(Year2, Month2, Day2));
      // The absolute difference makes the order of the two dates irrelevant, and dates one day
      // apart give 1, not 2.
      return Answer(DateText(date2) + "跟" + DateText(date1) + "间隔" +
                    IntToStr(static_cast<int>(std::llround(std::abs(date2 - date1)))) + "天");
    case TDateQuestion::DayOfYear:
      return Answer(DateText(date1) + "是本年的第" + IntToStr(DayOfYearNumber(date1)) + "天");
    case TDateQuestion::YearAnimal:
      return Answer(FormatDateTime("YYYY", date1) + "年生肖为" + YearAnimalName(date1));
    case TDateQuestion::YearStem:
      return Answer("十大天干为" + YearStemName(date1));
    case TDateQuestion::WeekOfYear:
      return Answer(DateText(date1) + "处于本年的第" + IntToStr(WeekOfTheYear(date1)) + "周");
  }
  return Refused("");
}

TConversion SolarToLunar(int Year, int Month, int Day) {
  TDateTime date;
  if (!BuildDate(Year, Month, Day, date)) return {false, "不是有效的日期：" + TypedDate(Year, Month, Day), ""};
  if (date > EncodeDate(3798, 12, 28)) return {false, "不能大于3798-12-28", ""};
  return {true, DateInfoText(2, date), DateInfoText(3, date)};
}

TConversion LunarToSolar(int Year, int Month, int Day) {
  // The ranges are tested before the conversion is called, and 0 stands for failure both here and
  // as the result of LunarToSolarDate. Day 30 is the upper limit because no lunar month is longer.
  const TDateTime date = Month >= 1 && Month <= 12 && Day >= 1 && Day <= 30 ? LunarToSolarDate(Year, Month, Day) : 0;
  if (date == 0) return {false, "不是有效的农历日期：" + TypedDate(Year, Month, Day), ""};
  return {true, DateInfoText(1, date), DateInfoText(3, date)};
}
