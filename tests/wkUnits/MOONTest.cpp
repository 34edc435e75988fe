/*
 * Checks the astronomy routines in two ways: against single worked examples with tight tolerances,
 * and against whole reference tables, where each loop keeps the largest difference, prints it and
 * holds it to a limit. The routines take and return date-times in UT, while many reference values
 * are given at dynamical time, so the helpers at the top convert between the two with DeltaT
 * before anything is compared. Differences between instants are taken as Julian days, which run
 * evenly through 1899. The later tests build on the earlier quantities: positions, then moon
 * phases and solar terms, then sun events and Chinese dates.
 */
#include "wkUnits/MOON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/wkUnits/AstroTestData.h"
#include "wkUnits/ah_math.h"

// Worked examples are those of J. Meeus, Astronomical Algorithms (2nd ed.);
// the reference tables are PyEphem's (tests/data/astro, made by
// tools/astro_reference.py with PyEphem 4.1.4).

namespace {

// Date-times must not be subtracted directly when they may lie before 1899-12-30, because there
// the fraction counts forwards while the day number is negative. Julian days have no such break.
double JD(TDateTime t) { return DateTimeToJulianDay(t); }

// Seconds from a reference instant to one of ours: as they stand (UT), and
// at the same dynamical time (each taken with its own TT - UT).
double SecondsUT(TDateTime ours, double referenceJD) { return (JD(ours) - referenceJD) * SecsPerDay; }
// Adding each side's own TT - UT turns both instants into dynamical time. If ours is 10 s later in
// UT, with 64 s against the reference's 70 s, the difference is 10 + 64 - 70 = 4 s.
double SecondsTT(TDateTime ours, double referenceJD, const std::string& referenceDeltaT) {
  return SecondsUT(ours, referenceJD) + DeltaT(ours) - std::stod(referenceDeltaT);
}

// The UT instant of a Julian day of dynamical time.
TDateTime FromDynamical(double jde) {
  // DeltaT wants a UT instant, which is the unknown here, so the dynamical time serves as the
  // first guess.
  double jd = jde;
  // Each round starts again from jde and only refines the DeltaT that is subtracted; starting from
  // jd would subtract it three times. DeltaT changes so slowly that three rounds are plenty.
  for (int i = 0; i < 3; ++i) jd = jde - DeltaT(JulianDayToDateTime(jd)) / SecsPerDay;
  return JulianDayToDateTime(jd);
}

// The UT instant whose dynamical time is that of a row of positions.txt,
// which PyEphem reached with its own TT - UT: compares the models without
// the difference of the two TT - UT estimates.
TDateTime SameDynamicalTime(const TAstroRow& position) {
  // With 70 s in column 10 and 64 s from DeltaT, the result is 6 s later than the row's UT, and 6
  // + 64 gives the row's 70 s again. DeltaT is taken at the unshifted instant, which makes no
  // noticeable difference over a few seconds.
  const double jd = ReferenceJulianDay(position[0], position[1]);
  return JulianDayToDateTime(jd + (std::stod(position[10]) - DeltaT(JulianDayToDateTime(jd))) / SecsPerDay);
}

// E cannot be deduced from the argument, so callers name it. An exception of another type passes
// through and fails the test, and a call that raises nothing returns a text that matches no
// expected message.
template <class E>
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message;
  }
  return "(nothing raised)";
}

}  // namespace

// The examples of Meeus' chapter 7, the days on both sides of the 1582 reform
// and a leap day of the Julian calendar.
TEST(MOONTest, JulianDaysOfCalendarDates) {
  // Julian days begin at noon, so 0h of a date ends in .5 and 2000-01-01.5 is the whole number
  // 2451545. The two dates of October 1582 are ten numbers apart in the calendar but follow each
  // other as Julian days. 1500-02-29 exists only because years before the reform follow the Julian
  // rule.
  struct Case {
    int year, month;
    double day, jd;
  } cases[] = {
      {1957, 10, 4.81, 2436116.31}, {333, 1, 27.5, 1842713.0},  {2000, 1, 1.5, 2451545.0},
      {1999, 1, 1.0, 2451179.5},    {1987, 1, 27.0, 2446822.5}, {1987, 6, 19.5, 2446966.0},
      {1988, 1, 27.0, 2447187.5},   {1988, 6, 19.5, 2447332.0}, {1900, 1, 1.0, 2415020.5},
      {1600, 1, 1.0, 2305447.5},    {1600, 12, 31.0, 2305812.5}, {837, 4, 10.3, 2026871.8},
      {1582, 10, 4.0, 2299159.5},   {1582, 10, 15.0, 2299160.5}, {1500, 2, 29.0, 2268991.5},
  };
  for (const Case& c : cases) {
    // A double near 2.4 million has steps of about 5e-10, so 1e-9 allows hardly more than
    // rounding.
    EXPECT_NEAR(CalendarToJulianDay(c.year, c.month, c.day), c.jd, 1e-9) << c.year << "-" << c.month;
    int year = 0, month = 0;
    double day = 0;
    JulianDayToCalendar(c.jd, year, month, day);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    // The way back is held to 1e-6 day, about 0.09 s.
    EXPECT_NEAR(day, c.day, 1e-6);
  }
}

TEST(MOONTest, DateTimesAsJulianDays) {
  // Exact comparison is possible here because halves have an exact binary form.
  EXPECT_EQ(DateTimeToJulianDay(EncodeDate(2000, 1, 1) + 0.5), 2451545.0);
  EXPECT_EQ(DateTimeToJulianDay(0), 2415018.5);
  // Before 1899-12-30 the date-time's fraction is still the time of day.
  const TDateTime morning1850 = ParseInstant("1850-01-01", "06:00:00");
  // 06:00 on 1850-01-01 is stored as -18260.25, not -18259.75. Simply adding 2415018.5 would give
  // 2396758.25, half a day before the right 2396758.75, so the conversion has to treat the
  // fraction separately from the day.
  EXPECT_NEAR(DateTimeToJulianDay(morning1850), CalendarToJulianDay(1850, 1, 1.25), 1e-9);
  EXPECT_NEAR(JulianDayToDateTime(CalendarToJulianDay(1850, 1, 1.25)), morning1850, 1e-9);
  EXPECT_NEAR(JulianDayToDateTime(2451545.25), EncodeDate(2000, 1, 1) + 0.75, 1e-9);
}

TEST(MOONTest, JulianDayErrors) {
  // The cases sit just outside the valid ranges. 1700-02-29 fails under the Gregorian rule
  // although 1500-02-29 is accepted above, and day 14.9 still belongs to the 14th, the last day
  // dropped by the reform.
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { CalendarToJulianDay(0, 1, 1); }, "Invalid year"},
      {[] { CalendarToJulianDay(10000, 1, 1); }, "Invalid year"},
      {[] { CalendarToJulianDay(2000, 0, 1); }, "Invalid month"},
      {[] { CalendarToJulianDay(2000, 13, 1); }, "Invalid month"},
      {[] { CalendarToJulianDay(2000, 1, 0.5); }, "Invalid day"},
      {[] { CalendarToJulianDay(2001, 2, 29); }, "Invalid day"},
      {[] { CalendarToJulianDay(1700, 2, 29); }, "Invalid day"},
      {[] { CalendarToJulianDay(2000, 4, 31); }, "Invalid day"},
      {[] { CalendarToJulianDay(1582, 10, 5); }, "Date invalid due to calendar change"},
      {[] { CalendarToJulianDay(1582, 10, 14.9); }, "Date invalid due to calendar change"},
      {[] {
         int y, m;
         double d;
         JulianDayToCalendar(-0.5, y, m, d);
       },
       "Negative julian dates not supported"},
      {[] {
         int y, m;
         double d;
         // Zero is not negative, so it passes the first check and has to fail on the year instead.
         JulianDayToCalendar(0, y, m, d);  // 4713 BC
       },
       "Invalid year"},
      {[] { JulianDayToDateTime(-1); }, "Negative julian dates not supported"},
      {[] { JulianDayToDateTime(1e7); }, "Invalid year"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOf<E_OutOfAlgorithmRange>(c.call), c.message);
}

TEST(MOONTest, NutationObliquityAndSiderealTime) {
  // Example 22.a: 1987 April 10, 0h dynamical time.
  const TDateTime td = FromDynamical(2446895.5);
  // Both angles come back in degrees; the factor 3600 below turns them into arcseconds.
  double psi = 0, eps = 0;
  Nutation(td, psi, eps);
  EXPECT_NEAR(psi * 3600, -3.788, 0.005);
  EXPECT_NEAR(eps * 3600, 9.443, 0.005);
  EXPECT_NEAR(MeanObliquity(td), 23 + 26.0 / 60 + 27.407 / 3600, 0.001 / 3600);
  // Example 12.a: 1987 April 10, 0h UT: 13h10m46.1351s.
  EXPECT_NEAR(SiderealTime(EncodeDate(1987, 4, 10)) / 15 * 3600, 13 * 3600 + 10 * 60 + 46.1351, 0.001);
}

TEST(MOONTest, SunAgreesWithTheReference) {
  double worst = 0;
  for (const TAstroRow& r : ReadAstroTable("positions.txt")) {
    const TCoordinates sun = SunCoordinates(SameDynamicalTime(r));
    // The difference is folded around zero before its size is taken: 359.9999 against 0.0001
    // degrees is 0.72", not almost a full circle.
    worst = std::max(worst, std::fabs(PutIn180(sun.Longitude - std::stod(r[2]))) * 3600);
  }
  std::printf("largest difference of the sun's apparent longitude: %.3f\"\n", worst);
  // The sun moves about 0.041" a second, so 0.8" corresponds to some 20 s in the instant of a
  // solar term.
  EXPECT_LT(worst, 0.8);
}

TEST(MOONTest, MoonOfTheWorkedExamples) {
  // Examples 47.a and 48.a: 1992 April 12, 0h dynamical time.
  const TDateTime td = FromDynamical(2448724.5);
  const TCoordinates moon = MoonCoordinates(td);
  EXPECT_NEAR(moon.Longitude, 133.167265, 3e-6);
  EXPECT_NEAR(moon.Latitude, -3.229126, 1e-6);
  EXPECT_NEAR(moon.Distance, 368409.7, 0.1);
  // The parallax follows from the distance: the arcsine of 6378.14 / 368409.7 is 0.99199 degrees,
  // so the two fields must stay in step.
  EXPECT_NEAR(moon.Parallax, 0.991990, 1e-6);
  EXPECT_NEAR(moon.RightAscension, 134.688470, 1e-5);
  EXPECT_NEAR(moon.Declination, 13.768368, 1e-5);
  EXPECT_NEAR(MoonIlluminatedFraction(td), 0.6786, 1e-4);
}

TEST(MOONTest, MoonAgreesWithTheReference) {
  double worstLon = 0, worstLat = 0, worstKm = 0, worstFraction = 0;
  for (const TAstroRow& r : ReadAstroTable("positions.txt")) {
    const TDateTime t = SameDynamicalTime(r);
    const TCoordinates moon = MoonCoordinates(t);
    worstLon = std::max(worstLon, std::fabs(PutIn180(moon.Longitude - std::stod(r[6]))) * 3600);
    // Latitude stays within a few degrees of zero and needs no folding, unlike the longitude
    // above.
    worstLat = std::max(worstLat, std::fabs(moon.Latitude - std::stod(r[7])) * 3600);
    worstKm = std::max(worstKm, std::fabs(moon.Distance - std::stod(r[8])));
    worstFraction = std::max(worstFraction, std::fabs(MoonIlluminatedFraction(t) - std::stod(r[9])));
  }
  std::printf("largest difference of the moon: longitude %.2f\", latitude %.2f\", distance %.2f km, "
              "illuminated fraction %.5f\n", worstLon, worstLat, worstKm, worstFraction);
  // The moon gains about 0.55" a second, so 15" is roughly 27 s of its motion.
  EXPECT_LT(worstLon, 15);
  EXPECT_LT(worstLat, 6);
  EXPECT_LT(worstKm, 10);
  EXPECT_LT(worstFraction, 0.0005);
}

TEST(MOONTest, TopocentricPositionOfTheWorkedExample) {
  // Example 40.a: Mars from Palomar, 2003 August 28, 3h17m UT.
  TCoordinates mars{};
  mars.RightAscension = 339.530208;
  mars.Declination = -15.771083;
  // The parallax at one astronomical unit, 8.794", is scaled by the distance of 0.37276 units,
  // which gives about 23.6".
  mars.Parallax = ArcSinD(SinD(8.794 / 3600) / 0.37276);
  const double latitude = 33 + 21.0 / 60 + 22.0 / 3600;
  const double longitude = (7 + 47.0 / 60 + 27.0 / 3600) * 15;  // west
  // The position is corrected in place. Longitude counts positive to the west throughout these
  // tests, and the last argument is the height in metres.
  CorrectPosition(mars, EncodeDate(2003, 8, 28) + EncodeTime(3, 17, 0, 0), latitude, longitude, 1706);
  // A full circle is 86400 s of time, hence 240 s a degree. The input stands at 81487.25 s and the
  // expected value at 81488.54 s, so the correction itself is only 1.29 s.
  EXPECT_NEAR(mars.RightAscension * 240, (22 * 60 + 38) * 60 + 8.54, 0.01);  // seconds of time
  EXPECT_NEAR(mars.Declination * 3600, -(15 * 3600 + 46 * 60 + 30.0), 0.1);
}

TEST(MOONTest, PhasesOfTheWorkedExamples) {
  // Example 49.a: the new moon of 1977 February; 49.b: the first last
  // quarter of 2044.
  EXPECT_NEAR(JD(NextPhase(EncodeDate(1977, 2, 10), Newmoon)) + DeltaT(EncodeDate(1977, 2, 18)) / SecsPerDay,
              2443192.65118, 1e-5);
  EXPECT_NEAR(JD(NextPhase(EncodeDate(2044, 1, 1), LastQuarter)) + DeltaT(EncodeDate(2044, 1, 21)) / SecsPerDay,
              2467636.49186, 1e-5);
}

TEST(MOONTest, NewMoonsAgreeWithTheReference) {
  const std::vector<TAstroRow> rows = ReadAstroTable("new_moons.txt");
  // A shortened table would otherwise pass with fewer comparisons.
  ASSERT_EQ(rows.size(), 1880u);
  double worstUT = 0, worstTT = 0;
  for (const TAstroRow& r : rows) {
    const double reference = ReferenceJulianDay(r[0], r[1]);
    // Two days is far more than the expected error and far less than a month, so the search must
    // meet the row's own new moon.
    const TDateTime next = NextPhase(ParseInstant(r[0], r[1]) - 2, Newmoon);
    // Searching backwards from the other side must end on exactly the same value, not merely a
    // close one.
    EXPECT_EQ(LastPhase(ParseInstant(r[0], r[1]) + 2, Newmoon), next);
    worstUT = std::max(worstUT, std::fabs(SecondsUT(next, reference)));
    worstTT = std::max(worstTT, std::fabs(SecondsTT(next, reference, r[2])));
  }
  std::printf("largest difference of the new moons 1900..2051: %.1f s (%.1f s at the same dynamical time)\n",
              worstUT, worstTT);
  EXPECT_LT(worstUT, 60);
}

TEST(MOONTest, PhaseSearchesBracketTheDate) {
  const TDateTime dates[] = {EncodeDate(1850, 5, 17) + 0.3, EncodeDate(2024, 2, 10), EncodeDate(2100, 12, 31) + 0.9};
  for (const TDateTime date : dates) {
    // The loop relies on the eight phases being numbered 0 to 7 in the order of the month; p / 8.0
    // below uses the same numbering.
    for (int p = Newmoon; p <= WaningCrescent; ++p) {
      const TMoonPhase phase = static_cast<TMoonPhase>(p);
      const TDateTime next = NextPhase(date, phase), last = LastPhase(date, phase);
      // The two searches share the date without overlap: LastPhase may return the date itself,
      // NextPhase must return something later. The checks at the found instant below confirm this.
      EXPECT_LE(JD(last), JD(date)) << p;
      EXPECT_GT(JD(next), JD(date)) << p;
      // Single months differ from the mean by up to about a third of a day, hence the wide
      // tolerance.
      EXPECT_NEAR(JD(next) - JD(last), 29.53, 0.4) << p;
      EXPECT_EQ(LastPhase(next, phase), next) << p;
      EXPECT_NEAR(JD(NextPhase(next, phase)) - JD(next), 29.53, 0.4) << p;
      // The moon's age at the instant: p eighths of the month (the series of
      // the principal phases and the moon's own agree within a minute).
      const double ageError = PutIn180((MoonAgeDays(next) / 29.530589 - p / 8.0) * 360) / 360 * 29.530589;
      // Odd p are the phases between the principal ones and must match the age to 0.09 s; even p
      // may differ by 1e-3 day, about 86 s.
      EXPECT_NEAR(ageError, 0, p % 2 ? 1e-6 : 1e-3) << p;
    }
  }
}

TEST(MOONTest, PhaseErrors) {
  for (int p : {-1, 8}) {
    EXPECT_EQ(MessageOf<E_OutOfAlgorithmRange>([p] { NextPhase(EncodeDate(2024, 1, 1), static_cast<TMoonPhase>(p)); }),
              "Invalid TMoonPhase");
    EXPECT_EQ(MessageOf<E_OutOfAlgorithmRange>([p] { LastPhase(EncodeDate(2024, 1, 1), static_cast<TMoonPhase>(p)); }),
              "Invalid TMoonPhase");
  }
  // The date itself is valid, but the next full moon would fall after the year 9999; the case
  // below does the same before year 1.
  EXPECT_EQ(MessageOf<E_OutOfAlgorithmRange>([] { NextPhase(EncodeDate(9999, 12, 31) + 0.999, Fullmoon); }),
            "No TDateTime possible");
  EXPECT_EQ(MessageOf<E_OutOfAlgorithmRange>([] { LastPhase(EncodeDate(1, 1, 1), WaxingGibbous); }),
            "No TDateTime possible");
  EXPECT_EQ(MessageOf<E_OutOfAlgorithmRange>([] { NextPhase(1e300, Newmoon); }), "No TDateTime possible");
  // NaN makes every ordered comparison false, so a check that only asks whether a value is too
  // small or too large would let it through.
  EXPECT_EQ(MessageOf<E_OutOfAlgorithmRange>([] { LastPhase(NAN, Newmoon); }), "No TDateTime possible");
}

TEST(MOONTest, PhaseIndexAgeAndLightAtTheMainPhases) {
  const TDateTime dates[] = {EncodeDate(1860, 3, 1), EncodeDate(1999, 8, 1), EncodeDate(2024, 6, 1),
                             EncodeDate(2077, 11, 20)};
  for (const TDateTime date : dates) {
    // Every moment of the UT day of a new moon counts as new moon.
    const double newMoonDay = std::floor(JD(NextPhase(date, Newmoon)) - 0.5) + 0.5;
    for (double f : {0.0, 0.5, 0.999}) EXPECT_EQ(MoonPhaseIndex(JulianDayToDateTime(newMoonDay + f)), Newmoon);
    const TDateTime newMoon = NextPhase(date, Newmoon);
    // Just before the new moon the age is close to a full month, so the shorter way round is
    // measured.
    EXPECT_LT(std::min(MoonAgeDays(newMoon), 29.530589 - MoonAgeDays(newMoon)), 0.001);
    // The moon can pass some 5 degrees above or below the sun, which leaves about 0.002 of it lit
    // even at new moon.
    EXPECT_LT(MoonIlluminatedFraction(newMoon), 0.005);

    const TDateTime full = NextPhase(date, Fullmoon);
    // The shift goes through Julian days because the 1860 date lies where adding to a date-time
    // directly would go wrong.
    for (double shift : {-0.5, 0.0, 0.5}) EXPECT_EQ(MoonPhaseIndex(JulianDayToDateTime(JD(full) + shift)), Fullmoon);
    EXPECT_NEAR(MoonAgeDays(full), 29.530589 / 2, 0.001);
    EXPECT_GT(MoonIlluminatedFraction(full), 0.995);

    EXPECT_EQ(MoonPhaseIndex(NextPhase(date, FirstQuarter)), FirstQuarter);
    EXPECT_EQ(MoonPhaseIndex(NextPhase(date, LastQuarter)), LastQuarter);
    EXPECT_NEAR(MoonIlluminatedFraction(NextPhase(date, FirstQuarter)), 0.5, 0.01);
  }
}

TEST(MOONTest, SolarTermsAgreeWithTheReference) {
  const std::vector<TAstroRow> rows = ReadAstroTable("solar_terms.txt");
  // 251 years, 1850 to 2100, with 24 terms each.
  ASSERT_EQ(rows.size(), 251u * 24);
  double worstInside = 0, worstOutside = 0, worstTT = 0;
  for (const TAstroRow& r : rows) {
    const int year = std::stoi(r[0]), index = std::stoi(r[1]);
    const double reference = ReferenceJulianDay(r[2], r[3]);
    const TDateTime instant = SolarTermInstantUT(year, index);
    // The reference picks which maximum this row updates. Only the inner years are held to a limit
    // in UT; outside them the two TT - UT estimates drift apart, so those rows are judged through
    // worstTT.
    double& worst = year >= 1901 && year <= 2050 ? worstInside : worstOutside;
    worst = std::max(worst, std::fabs(SecondsUT(instant, reference)));
    worstTT = std::max(worstTT, std::fabs(SecondsTT(instant, reference, r[4])));
  }
  std::printf("largest difference of the solar terms: %.1f s in 1901..2050, %.1f s in 1850..1900 and "
              "2051..2100 (%.1f s at the same dynamical time)\n", worstInside, worstOutside, worstTT);
  EXPECT_LT(worstInside, 60);
  EXPECT_LT(worstTT, 30);
}

TEST(MOONTest, SolarTermsOf2024) {
  int h, m, s, ms;
  const TDateTime equinox = SolarTermInstantUT(2024, 0);
  EXPECT_EQ(std::floor(equinox), EncodeDate(2024, 3, 20));
  DecodeTime(equinox, h, m, s, ms);
  // Hours and minutes are packed into one number: 306 means 03:06.
  EXPECT_EQ(h * 100 + m, 306);
  const TDateTime springBegins = SolarTermInstantUT(2024, 21);  // 315 degrees
  EXPECT_EQ(std::floor(springBegins), EncodeDate(2024, 2, 4));
  // Half a minute is added before the seconds are dropped, so 08:26:31 would read as 827.
  DecodeTime(springBegins + 30 * OneSecond, h, m, s, ms);  // to the nearest minute
  EXPECT_EQ(h * 100 + m, 827);
  // 285 degrees falls in January of the year, 270 degrees in its December.
  EXPECT_EQ(std::floor(SolarTermInstantUT(2024, 19)), EncodeDate(2024, 1, 5));
  EXPECT_EQ(std::floor(SolarTermInstantUT(2024, 18)), EncodeDate(2024, 12, 21));
}

TEST(MOONTest, SunEventsAgreeWithTheReference) {
  double worst = 0;
  int compared = 0;
  for (const TAstroRow& r : ReadAstroTable("sun_events.txt")) {
    const TDateTime day = ParseInstant(r[0]);
    const double latitude = std::stod(r[1]), longitude = std::stod(r[2]);
    // The order must match the table's columns 3, 4 and 5, since i selects both the function and
    // the column.
    const std::function<TDateTime()> events[] = {[&] { return SunRiseTime(day, latitude, longitude); },
                                                 [&] { return SunTransitTime(day, latitude, longitude); },
                                                 [&] { return SunSetTime(day, latitude, longitude); }};
    for (int i = 0; i < 3; ++i) {
      // A dash means the reference has no such event on that day. The count below makes sure
      // enough real times remain.
      if (r[3 + i] == "-") continue;
      worst = std::max(worst, std::fabs(SecondsUT(events[i](), ReferenceJulianDay(r[0], r[3 + i]))));
      ++compared;
    }
  }
  std::printf("largest difference of %d sunrise, transit and sunset times: %.1f s\n", compared, worst);
  EXPECT_GT(compared, 200);
  EXPECT_LT(worst, 15);
}

TEST(MOONTest, SunEventsLieInTheUTDay) {
  const TDateTime day = EncodeDate(2024, 2, 4);
  struct Place {
    double latitude, longitude;
  } places[] = {{39.9, -116.4}, {34.05, 118.24}, {-33.9, -151.2}, {0, 0}};
  for (const Place& p : places) {
    // The 0.7 and 0.2 show that only the day of the argument matters, not its time.
    for (const TDateTime t : {SunRiseTime(day + 0.7, p.latitude, p.longitude), SunTransitTime(day, p.latitude, p.longitude),
                              SunSetTime(day + 0.2, p.latitude, p.longitude)}) {
      EXPECT_GE(t, day) << p.longitude;
      EXPECT_LT(t, day + 1) << p.longitude;
    }
  }
  // Far east of Greenwich the rise of the UT day falls in its evening: the
  // next local morning.
  const TDateTime rise = SunRiseTime(day, 39.9, -116.4);
  EXPECT_GT(rise, day + 20.0 / 24);
  const TDateTime local = rise + 8.0 / 24;
  EXPECT_EQ(std::floor(local), day + 1);
  EXPECT_GT(local - std::floor(local), 7.0 / 24);
  EXPECT_LT(local - std::floor(local), 7.5 / 24);
}

TEST(MOONTest, NoRiseOrSetInPolarDayAndNight) {
  for (const TDateTime day : {EncodeDate(2024, 6, 21), EncodeDate(2024, 12, 21)}) {
    EXPECT_EQ(MessageOf<E_NoRiseSet>([day] { SunRiseTime(day, 80, -15); }), "No rises or sets calculable");
    EXPECT_EQ(MessageOf<E_NoRiseSet>([day] { SunSetTime(day, 80, -15); }), "No rises or sets calculable");
    const TDateTime noon = SunTransitTime(day, 80, -15);
    // Noon comes an hour before 12h UT at 15 degrees east, even when the sun does not rise or set.
    // The 0.02 day, about 29 minutes, leaves room for the equation of time.
    EXPECT_NEAR(noon - day, 11.0 / 24, 0.02);
  }
}

TEST(MOONTest, ChineseDatesAroundTheLeapMonthOf2023) {
  struct Case {
    TDateTime date;
    int month, day;
    bool leap;
    int epochYear, monthStem, monthBranch;
  } cases[] = {
      {EncodeDate(2023, 1, 21), 12, 30, false, 4659, 9, 1},  // 壬寅 year, 癸丑 month
      {EncodeDate(2023, 1, 22), 1, 1, false, 4660, 0, 2},    // 癸卯 year, 甲寅 month
      {EncodeDate(2023, 3, 21), 2, 30, false, 4660, 1, 3},
      {EncodeDate(2023, 3, 22) + 0.99, 2, 1, true, 4660, 1, 3},
      {EncodeDate(2023, 4, 19), 2, 29, true, 4660, 1, 3},
      {EncodeDate(2023, 4, 20), 3, 1, false, 4660, 2, 4},
      {EncodeDate(2034, 1, 1), 11, 11, true, 4670, 0, 0},  // the leap month carried over from 2033
  };
  for (const Case& c : cases) {
    TChineseDate d{};
    AstroChineseDate(d, c.date);
    const std::string at = DateToStr(c.date);
    EXPECT_EQ(d.Month, c.month) << at;
    EXPECT_EQ(d.Day, c.day) << at;
    EXPECT_EQ(d.IsLeapMonth, c.leap) << at;
    // This holds even on 2023-01-21, in the year before the one with the leap month. The flag thus
    // does not follow EpochYear; it fits the span from one 11th month to the next.
    EXPECT_TRUE(d.IsLeapYear) << at;
    EXPECT_EQ(d.EpochYear, c.epochYear) << at;
    // Both count from 1: 4660 gives 4659 / 60 + 1 = 78 and 4659 % 60 + 1 = 40.
    EXPECT_EQ(d.Cycle, (c.epochYear - 1) / 60 + 1) << at;
    EXPECT_EQ(d.YearInCycle, (c.epochYear - 1) % 60 + 1) << at;
    EXPECT_EQ(d.MonthStem, c.monthStem) << at;
    // Stems and branches count from 0. The branch is (month + 1) % 12, so month 11 gives 0, and a
    // leap month keeps the pillar of the month it repeats.
    EXPECT_EQ(d.MonthBranch, c.monthBranch) << at;
  }
  TChineseDate d{};
  AstroChineseDate(d, EncodeDate(2023, 1, 22));
  EXPECT_EQ(d.YearInCycle, 40);  // 癸卯
  EXPECT_EQ(d.YearStem, 9);
  EXPECT_EQ(d.YearBranch, 3);
  AstroChineseDate(d, EncodeDate(2024, 6, 1));
  EXPECT_FALSE(d.IsLeapYear);
}

TEST(MOONTest, ChineseDayPillars) {
  // 1949-10-01 was a 甲子 day and 1900-01-01 a 甲戌 day.
  struct Case {
    TDateTime date;
    int inCycle;
  } cases[] = {{EncodeDate(1949, 10, 1), 0}, {EncodeDate(1900, 1, 1), 10}, {EncodeDate(1899, 12, 31), 9},
               {EncodeDate(1850, 1, 1) - 0.75, 48}, {EncodeDate(2023, 1, 22), 16}, {EncodeDate(2100, 12, 31), 43}};
  for (const Case& c : cases) {
    TChineseDate d{};
    AstroChineseDate(d, c.date);
    // Stem and branch together fix the place in the cycle of 60: 48 gives stem 8 and branch 0.
    EXPECT_EQ(d.DayStem, c.inCycle % 10) << DateToStr(c.date);
    EXPECT_EQ(d.DayBranch, c.inCycle % 12) << DateToStr(c.date);
  }
}

// Every month of 1850..1900 and 2051..2100 (the years that no table serves)
// begins on the reference's day with its number and leap mark, and the day
// before it closes the month before.
TEST(MOONTest, ChineseMonthsAgreeWithTheReference) {
  const std::vector<TAstroRow> rows = ReadAstroTable("chinese_months.txt");
  int compared = 0;
  // Starts at the second row because each month is also compared with the one before it.
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::string& start = rows[i][0];
    // The dates are compared as text, which works for four-digit years: "1900-12-22" sorts before
    // "1901", while "1901-01-20" sorts after it.
    if (!((start >= "1850" && start < "1901") || (start >= "2051" && start < "2101"))) continue;
    const TDateTime first = ParseInstant(start), previous = ParseInstant(rows[i - 1][0]);
    TChineseDate d{};
    AstroChineseDate(d, first);
    EXPECT_EQ(d.Day, 1) << start;
    EXPECT_EQ(d.Month, std::stoi(rows[i][1])) << start;
    EXPECT_EQ(d.IsLeapMonth, rows[i].size() > 2) << start;
    AstroChineseDate(d, first - 1);
    // The last day's number is the length of the previous month, 29 or 30.
    EXPECT_EQ(d.Day, static_cast<int>(first - previous)) << start;
    ++compared;
  }
  // 101 years hold about 1249 months.
  EXPECT_GT(compared, 1200);
}
