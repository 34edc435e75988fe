#pragma once
// The astronomical reference of the Chinese calendar in tests/data/lunar,
// made by tools/MakeLunarReference.py (see there): PyEphem's new moons and
// solar terms, months numbered by the rules of GB/T 33661-2017 in China time
// (UT+8 from 1929, Beijing mean time UT+7h45m40s before).
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "tests/TestSupport.h"

struct TReferenceMonth {
  TDateTime firstDay;
  int lunarYear, month;
  bool leap;
};

struct TReferenceTerm {
  int year, angleIndex;  // angle index 0 (0 degrees) .. 23 (345 degrees)
  TDateTime instantUT;
};

inline std::vector<std::string> ReferenceLines(const std::string& name) {
  std::ifstream in(TestDataFile("lunar/" + name));
  if (!in) throw std::runtime_error("missing reference file " + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

inline TDateTime ParseDate(const std::string& iso) {
  return EncodeDate(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)), std::stoi(iso.substr(8, 2)));
}

inline TDateTime ParseTime(const std::string& hms) {
  return EncodeTime(std::stoi(hms.substr(0, 2)), std::stoi(hms.substr(3, 2)), std::stoi(hms.substr(6, 2)), 0);
}

// Lunar months of the lunar years 1900..2100, and the 1st month of 2101.
inline std::vector<TReferenceMonth> ReferenceMonths() {
  std::vector<TReferenceMonth> months;
  for (const std::string& line : ReferenceLines("LunarMonths.txt")) {
    std::istringstream fields(line);
    std::string first;
    int leap;
    TReferenceMonth m{};
    fields >> first >> m.lunarYear >> m.month >> leap;
    m.firstDay = ParseDate(first);
    m.leap = leap != 0;
    months.push_back(m);
  }
  return months;
}

// The 24 terms of every Gregorian year 1901..2050.
inline std::vector<TReferenceTerm> ReferenceTerms() {
  std::vector<TReferenceTerm> terms;
  for (const std::string& line : ReferenceLines("SolarTerms.txt")) {
    std::istringstream fields(line);
    std::string date, time;
    TReferenceTerm t{};
    fields >> t.year >> t.angleIndex >> date >> time;
    t.instantUT = ParseDate(date) + ParseTime(time);
    terms.push_back(t);
  }
  return terms;
}
