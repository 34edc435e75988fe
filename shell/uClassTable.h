#pragma once
// The class timetable file: an RSS document whose first Options element
// holds the course names and the number of morning, afternoon and evening
// periods, whose first ColRowValue element holds each weekday's courses, and
// whose channel's first seven items tell Monday to Sunday in text.
#include <array>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace xml {
class TXmlDocument;
}

inline constexpr int ClassDays = 7;
// The most periods of one part of the day, and the widest period column.
inline constexpr int MaxClassPeriods = 10;
inline constexpr int MaxClassWidth = 100;

// A timetable document without the nodes it needs, or with a count that is
// no whole number from 0 to MaxClassPeriods.
class EClassTable : public Exception {
 public:
  using Exception::Exception;
};

struct TClassTable {
  std::vector<std::string> Courses;
  int AMs = 0, PMs = 0, NMs = 0, SWidth = 0;
  // Monday to Sunday: the morning periods, then the afternoon ones, then the
  // evening ones.
  std::array<std::vector<std::string>, ClassDays> Days;
};

// A course name or cell as the file joins it: each ";" becomes the
// full-width "；", so the lists split where they were joined.
std::string ClassText(const std::string& Text);
// A period's text: ClassText of the cell, or "—" when it is empty or blanks.
std::string PeriodText(const std::string& Cell);

// Day's (0 Monday .. 6 Sunday) periods joined by ";", its title and its
// description, from the table's counts; a period the day's list lacks is
// empty.
struct TClassDayText {
  std::string Week, Title, Description;
};
TClassDayText ClassDayText(const TClassTable& Table, int Day);

// The table of Doc, the days' lists as they stand (they may lack periods).
// Raises EClassTable.
TClassTable ReadClassTable(xml::TXmlDocument& Doc);
// Table written into Doc: the settings, the days' lists, and the titles and
// descriptions of the channel's first seven items; every other node stays.
// Raises EClassTable (Doc then unchanged).
void WriteClassTable(xml::TXmlDocument& Doc, const TClassTable& Table);

// A document with the options the timetable is read and written with.
void PrepareClassTableDocument(xml::TXmlDocument& Doc);
