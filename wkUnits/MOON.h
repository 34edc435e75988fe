#pragma once
// Sun and moon: apparent positions, moon phases, rise and set times, the
// instants of the solar terms and the astronomical Chinese calendar.
// Date-times are universal time (UT); the positions are computed in
// dynamical time, which lies DeltaT seconds ahead.
#include <cstdint>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

// A date or an argument that the algorithms cannot serve.
class E_OutOfAlgorithmRange : public Exception {
 public:
  using Exception::Exception;
};

// The sun does not rise or set that day (polar day or night).
class E_NoRiseSet : public Exception {
 public:
  using Exception::Exception;
};

enum TMoonPhase {
  Newmoon,
  WaxingCrescrent,
  FirstQuarter,
  WaxingGibbous,
  Fullmoon,
  WaningGibbous,
  LastQuarter,
  WaningCrescent
};

// Julian day of a date-time (the date-time's own day count, continuous
// before 1899-12-30 too), and back. JulianDayToDateTime raises
// E_OutOfAlgorithmRange for a negative Julian day or one outside the years
// 1..9999.
double DateTimeToJulianDay(TDateTime Date);
TDateTime JulianDayToDateTime(double JulianDay);
// Julian day of a calendar date: the Julian calendar up to 1582-10-04, the
// Gregorian from 1582-10-15. Day may carry the time of day as its fraction.
// Raises E_OutOfAlgorithmRange for a year outside 1..9999, a month or day
// that does not exist, or a day of the reform gap.
double CalendarToJulianDay(int Year, int Month, double Day);
// The calendar date of a Julian day, in the same calendars.
void JulianDayToCalendar(double JulianDay, int& Year, int& Month, double& Day);

// Dynamical time minus universal time at Date, in seconds.
double DeltaT(TDateTime Date);

// Nutation in longitude and in obliquity, and the mean obliquity of the
// ecliptic, in degrees.
void Nutation(TDateTime Date, double& DeltaPsi, double& DeltaEpsilon);
double MeanObliquity(TDateTime Date);
// Greenwich apparent sidereal time, degrees 0..360.
double SiderealTime(TDateTime Date);

// An apparent geocentric position of date; angles in degrees.
struct TCoordinates {
  double Longitude, Latitude;          // ecliptic
  double RightAscension, Declination;  // equatorial, true equator
  double Distance;                     // km
  double Parallax;                     // equatorial horizontal parallax
};
TCoordinates SunCoordinates(TDateTime Date);
TCoordinates MoonCoordinates(TDateTime Date);
// Turns RightAscension and Declination into those seen from a place:
// Latitude north positive, Longitude west positive (degrees), Height in
// metres above sea level.
void CorrectPosition(TCoordinates& Position, TDateTime Date, double Latitude, double Longitude, double Height);

// The phase instants nearest to Date: the first one after Date, and the last
// one at or before it. Raise E_OutOfAlgorithmRange ("Invalid TMoonPhase",
// "No TDateTime possible").
TDateTime NextPhase(TDateTime Date, TMoonPhase Phase);
TDateTime LastPhase(TDateTime Date, TMoonPhase Phase);

// Days since the last new moon, by the apparent elongation.
double MoonAgeDays(TDateTime Date);
TMoonPhase MoonPhaseIndex(TDateTime Date);
double MoonIlluminatedFraction(TDateTime Date);  // 0..1

// The instant of sunrise, sunset or transit within the UT day of Date.
// Latitude north positive; Longitude west positive, so eastern longitudes
// are negative. Rise and set raise E_NoRiseSet for polar day or night.
TDateTime SunRiseTime(TDateTime Date, double Latitude, double Longitude);
TDateTime SunSetTime(TDateTime Date, double Latitude, double Longitude);
TDateTime SunTransitTime(TDateTime Date, double Latitude, double Longitude);

// The instant (UT) when the sun's apparent longitude is Index x 15 degrees
// (Index 0..23, 0 at the March equinox); Index 19..23 are those in January
// to March of Year.
TDateTime SolarTermInstantUT(int Year, int Index);

// A day of the Chinese calendar. IsLeapYear: the span from the month of one
// winter solstice to the month of the next holds 13 months. Stems and
// branches are 0-based (0 is the first stem and the branch of the rat).
struct TChineseDate {
  int32_t Cycle;
  int32_t YearInCycle;  // 1..60
  int32_t EpochYear;
  int32_t Month;  // 1..12
  bool IsLeapMonth;
  bool IsLeapYear;
  int32_t Day;
  uint8_t YearBranch, YearStem;
  uint8_t DayBranch, DayStem;
  uint8_t MonthBranch, MonthStem;
};
// The Chinese date of Date's day (days begin at midnight China time). Raises
// EConvertError for a day whose Chinese year begins before year 1 or ends
// after 9999 (from the solstice month of 9999 on).
void AstroChineseDate(TChineseDate& ChineseDate, TDateTime Date);
