#pragma once
// The reference tables in tests/data/astro: made by tools/astro_reference.py
// with PyEphem 4.1.4 (see the script for what each file holds).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "tests/TestSupport.h"

using TAstroRow = std::vector<std::string>;

// The rows of a table without its comment lines, each split at blanks.
inline std::vector<TAstroRow> ReadAstroTable(const std::string& name) {
  std::ifstream in(TestDataFile("astro/" + name));
  std::vector<TAstroRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    TAstroRow row;
    for (std::string f; fields >> f;) row.push_back(f);
    rows.push_back(row);
  }
  return rows;
}

// The Julian day of a reference instant ("YYYY-MM-DD", "HH:MM:SS.s").
inline double ReferenceJulianDay(const std::string& date, const std::string& time) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  std::sscanf(date.c_str(), "%d-%d-%d", &y, &mo, &d);
  std::sscanf(time.c_str(), "%d:%d:%lf", &h, &mi, &s);
  return EncodeDate(y, mo, d) + 2415018.5 + (h * 3600 + mi * 60 + s) / SecsPerDay;
}

// "YYYY-MM-DD" and "HH:MM:SS.s" as a date-time; before 1899-12-30 the time
// of day is the fraction's magnitude, as everywhere in the runtime.
inline TDateTime ParseInstant(const std::string& date, const std::string& time = "00:00:00") {
  const double days = ReferenceJulianDay(date, time) - 2415018.5;
  const double day = std::floor(days);
  return day >= 0 ? days : day - (days - day);
}
