// The holiday file over damaged or hostile lines, on a stopped clock: the
// calendar's lists load and give each day's holidays and the days ahead;
// every line reads into the holiday editor, and the line it writes reads
// back as the same holiday; the holiday page lists the rows, and saving
// inverted check marks writes lines whose rows carry those marks.
#include <cstdlib>

#include "events/FormNewHoliday.h"
#include "platform/rtl/DateTime.h"
#include "shell/uEventPages.h"
#include "tests/fuzz/FuzzSupport.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkStrings.h"

namespace {

constexpr int kMaxLines = 64;

void EditorRoundTrip(const std::string& line) {
  THolidayDef def;
  try {
    ParseHolidayLine(line, def);
  } catch (const Exception&) {
    if (line.find('=') != std::string::npos) std::abort();
    return;
  }
  const std::string written = BuildHolidayLine(def);
  THolidayDef again;
  ParseHolidayLine(written, again);
  if (BuildHolidayLine(again) != written) std::abort();
  HolidayCaptionEnabled(def);
}

// The flag lines as the main window makes them from the loaded lines.
void FlagLines(const TStringList& lines, TStringList& enabled) {
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string value = lines.ValueFromIndex(i);
    const std::string caption = GetDelimitedValue(value, "Caption", ",");
    enabled.Add(caption + "=" + (GetDelimitedValue(value, "Enabled", ",") == "0" ? "0" : "1"));
  }
}

// The flag of a flag line: the text after its last '='.
std::string Flag(const std::string& flagLine) {
  const size_t eq = flagLine.rfind('=');
  return eq == std::string::npos ? "" : flagLine.substr(eq + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFakeClock clock{EncodeDate(2024, 5, 20) + EncodeTime(14, 3, 7, 0)};
  InstallClock(&clock);
  static const bool terms = (LoadSolarTermsOfYear(clock.Now()), true);
  (void)terms;
  const std::string file = fuzz::WriteScratchFile("Holidays.dat", data, size);

  LoadHolidays(file);
  for (int month = 1; month <= 12; ++month) {
    HolidayTextForDay(0, EncodeDate(2024, month, 1));
    HolidayTextForDay(0, EncodeDate(2024, month, DaysInAMonth(2024, month)));
  }
  TStringList upcoming;
  GetUpcomingHolidays(upcoming, 0, clock.Now());

  TStringList lines;
  lines.LoadFromFile(file);
  if (lines.Count() > kMaxLines) return 0;
  for (int i = 0; i < lines.Count(); ++i) {
    EditorRoundTrip(lines[i]);
    for (int year : {1, 2024, 9999}) {
      HolidayCaption(lines[i], false, year);
      HolidayCaption(lines[i], true, year);
    }
  }

  TStringList enabled;
  FlagLines(lines, enabled);
  std::vector<THolidayMark> marks;
  for (const THolidayRow& row : HolidayRows(lines, 0)) marks.push_back({row.Line, row.Checked});
  HolidayRows(lines, 1);
  HolidayRows(lines, 2);
  MarkHolidayRows(marks, std::vector<bool>(marks.size()), true);
  std::vector<std::string> flagsBefore;
  for (int i = 0; i < enabled.Count(); ++i) flagsBefore.push_back(Flag(enabled[i]));
  if (!SaveHolidayFlags(lines, enabled, marks, file)) return 0;
  for (const THolidayMark& mark : marks) {
    const std::string flag = mark.Checked ? "1" : "0";
    if (Flag(enabled[mark.Line]) != flag) std::abort();
    // A line whose flag changed carries the mark.
    if (flagsBefore[size_t(mark.Line)] != flag && HolidayRowOfLine(lines[mark.Line]).Checked != mark.Checked)
      std::abort();
  }
  return 0;
}
