#pragma once
// The Chinese months and solar terms of the astronomical reference in
// tests/data/astro (see AstroTestData.h), in the shape the lunar calendar's
// tests compare with.
#include <string>
#include <vector>

#include "tests/wkUnits/AstroTestData.h"

struct TReferenceMonth {
  TDateTime firstDay;
  int lunarYear, month;
  bool leap;
};

struct TReferenceTerm {
  int year, angleIndex;  // angle index 0 (0 degrees) .. 23 (345 degrees)
  TDateTime instantUT;
};

// Every Chinese month of 1849-10..2151-11, each with the lunar year it
// belongs to: a lunar year begins with its (not leap) 1st month.
inline std::vector<TReferenceMonth> ReferenceMonths() {
  std::vector<TReferenceMonth> months;
  int lunarYear = 0;
  for (const TAstroRow& r : ReadAstroTable("chinese_months.txt")) {
    TReferenceMonth m{ParseInstant(r[0]), 0, std::stoi(r[1]), r.size() > 2};
    const int year = std::stoi(r[0].substr(0, 4));
    if (months.empty() || (m.month == 1 && !m.leap)) lunarYear = year;  // the file begins in a 9th month
    m.lunarYear = lunarYear;
    months.push_back(m);
  }
  return months;
}

// The 24 terms of every Gregorian year from firstYear to lastYear.
inline std::vector<TReferenceTerm> ReferenceTerms(int firstYear, int lastYear) {
  std::vector<TReferenceTerm> terms;
  for (const TAstroRow& r : ReadAstroTable("solar_terms.txt")) {
    const int year = std::stoi(r[0]);
    if (year >= firstYear && year <= lastYear) terms.push_back({year, std::stoi(r[1]), ParseInstant(r[2], r[3])});
  }
  return terms;
}
