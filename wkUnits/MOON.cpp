/*
 * Computes positions of the sun and moon and derives from them moon phases, rise and set times,
 * solar terms and Chinese calendar dates. Public functions turn a TDateTime into a continuous day
 * count with Days, work in UT days or in centuries of dynamical time, and return instants through
 * FromDays. SunAt and MoonAt feed the elongation, the solar longitude and the rise and set search,
 * while the four principal phases come from a series of their own. AstroChineseDate combines both
 * sides: new moons give the month starts, solar terms give the solstice and leap months. Computed
 * lunar spans are cached per thread.
 */
#include "wkUnits/MOON.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/rtl/Math.h"
#include "wkUnits/AstroTerms.h"
#include "wkUnits/ah_math.h"
#include "wkUnits/vsop.h"

namespace {

constexpr double kJulianDayOfDayZero = 2415018.5;  // 1899-12-30 00:00
// As a Julian day this is 2415018.5 + 36526.5 = 2451545.0.
constexpr double kJ2000 = 36526.5;                 // 2000-01-01 12:00 as a day count
constexpr double kDaysPerCentury = 36525.0;
constexpr double kFirstDay = -693593.0;  // 0001-01-01
// The first day past the range; the checks below refuse it.
constexpr double kEndDay = 2958466.0;    // 10000-01-01
constexpr double kKmPerAU = 149597870.0;
constexpr double kEarthRadiusKm = 6378.14;
// This length counts lunations and places their mean instants; kMoonAgeMonth below scales an
// elongation to days.
constexpr double kSynodicMonth = 29.530588861;
constexpr double kMoonAgeMonth = 29.530589;
constexpr double kFirstNewMoon = 2451550.09766 - kJulianDayOfDayZero;  // lunation 0, 2000-01-06
constexpr double kHoursEight = 8.0 / 24.0;
constexpr double kBeijingMeanTime = 0.3233796296;  // 7 h 45 min 40 s

// A date-time as a continuous count of days from 1899-12-30. Before that day
// a date-time keeps its time of day as a positive fraction (-1.25 is
// 1899-12-29 06:00), which the count turns into -0.75.
double Days(TDateTime date) {
  if (date >= 0) return date;
  const double whole = std::trunc(date);
  return whole + (whole - date);
}

// The inverse of Days: -0.75 floors to -1, leaves 0.25 of a day, and becomes -1.25. Rounding down
// keeps that remainder positive, which a negative date-time needs for its time of day.
TDateTime FromDays(double days) {
  if (days >= 0) return days;
  const double whole = std::floor(days);
  return whole - (days - whole);
}

// Espenak and Meeus' polynomials (2006) for TT - UT, in seconds.
double DeltaTSeconds(double days) {
  // A decimal year: day 36526, 2000-01-01 00:00, gives 2000.0. The tests below run upward, so each
  // one relies on the earlier ones having failed. The first two fits take their argument in
  // centuries, the polynomials after them in years from the origin subtracted in the call.
  const double y = 2000.0 + (days - 36526.0) / 365.2425;
  auto poly = [](double t, std::initializer_list<double> c) {
    double sum = 0;
    // Coefficients are listed from the constant term up and summed from the last one down: {2, 3,
    // 4} at t = 10 gives 4, then 43, then 432.
    for (auto it = c.end(); it != c.begin();) sum = sum * t + *--it;
    return sum;
  };
  if (y < 500) return poly(y / 100, {10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521});
  if (y < 1600)
    return poly((y - 1000) / 100, {1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073});
  if (y < 1700) return poly(y - 1600, {120, -0.9808, -0.01532, 1.0 / 7129});
  if (y < 1800) return poly(y - 1700, {8.83, 0.1603, -0.0059285, 0.00013336, -1.0 / 1174000});
  if (y < 1860)
    return poly(y - 1800, {13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272, -0.0000001699,
                           0.000000000875});
  if (y < 1900) return poly(y - 1860, {7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1.0 / 233174});
  if (y < 1920) return poly(y - 1900, {-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197});
  if (y < 1941) return poly(y - 1920, {21.20, 0.84493, -0.076100, 0.0020936});
  if (y < 1961) return poly(y - 1950, {29.07, 0.407, -1.0 / 233, 1.0 / 2547});
  if (y < 1986) return poly(y - 1975, {45.45, 1.067, -1.0 / 260, -1.0 / 718});
  if (y < 2005)
    return poly(y - 2000, {63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599});
  if (y < 2050) return poly(y - 2000, {62.92, 0.32217, 0.005589});
  const double u = (y - 1820) / 100;
  // The last term shrinks to 0 at 2150, so this curve joins the plain parabola below without a
  // jump.
  if (y < 2150) return -20 + 32 * u * u - 0.5628 * (2150 - y);
  return -20 + 32 * u * u;
}

// Julian centuries of dynamical time from J2000.0 at a UT day count.
double CenturiesTT(double days) { return (days + DeltaTSeconds(days) / SecsPerDay - kJ2000) / kDaysPerCentury; }

struct TNutation {
  double Psi, Eps;  // degrees
};

// Forms the five fundamental angles in degrees at T, then adds up the term table: each row's
// multipliers give one argument, whose sine goes into the longitude part and whose cosine goes
// into the obliquity part. T is in centuries of dynamical time.
TNutation NutationAt(double T) {
  const double T2 = T * T, T3 = T2 * T;
  const double D = PutIn360(297.85036 + 445267.111480 * T - 0.0019142 * T2 + T3 / 189474);
  const double M = PutIn360(357.52772 + 35999.050340 * T - 0.0001603 * T2 - T3 / 300000);
  const double Mp = PutIn360(134.96298 + 477198.867398 * T + 0.0086972 * T2 + T3 / 56250);
  const double F = PutIn360(93.27191 + 483202.017538 * T - 0.0036825 * T2 + T3 / 327270);
  const double Omega = PutIn360(125.04452 - 1934.136261 * T + 0.0020708 * T2 + T3 / 450000);
  double psi = 0, eps = 0;
  for (const TNutationTerm& t : NutationTerms) {
    const double arg = t.D * D + t.M * M + t.Mp * Mp + t.F * F + t.Omega * Omega;
    psi += (t.Psi + t.PsiT * T) * SinD(arg);
    eps += (t.Eps + t.EpsT * T) * CosD(arg);
  }
  // One degree is 3600 x 10000 = 3.6e7 table units, so a sum of 36000 is 0.001 degree.
  return {psi / 3.6e7, eps / 3.6e7};  // from 0.0001 arc second
}

double MeanObliquityAt(double T) {
  return 23.0 + 26.0 / 60 + (21.448 - 46.8150 * T - 0.00059 * T * T + 0.001813 * T * T * T) / 3600;
}

// Takes UT and not dynamical time, because this angle follows the actual rotation of the Earth.
// The result is in degrees for Greenwich.
double MeanSiderealTimeAt(double daysUT) {
  const double d = daysUT - kJ2000;
  const double T = d / kDaysPerCentury;
  return PutIn360(280.46061837 + 360.98564736629 * d + 0.000387933 * T * T - T * T * T / 38710000);
}

double ApparentSiderealTimeAt(double daysUT) {
  const double T = CenturiesTT(daysUT);
  const TNutation n = NutationAt(T);
  // Nutation shifts the equinox along the ecliptic; its projection on the equator, taken with the
  // true obliquity, turns mean into apparent sidereal time.
  return PutIn360(MeanSiderealTimeAt(daysUT) + n.Psi * CosD(MeanObliquityAt(T) + n.Eps));
}

// Derives right ascension and declination from the ecliptic position, so Longitude and Latitude
// must already be final. All angles are in degrees. At longitude 90 and latitude 0 the right
// ascension is 90 and the declination equals the obliquity.
void SetEquatorial(TCoordinates& c, double obliquity) {
  const double lon = c.Longitude, lat = c.Latitude;
  c.RightAscension = PutIn360(ArcTan2D(SinD(lon) * CosD(obliquity) - TanD(lat) * SinD(obliquity), CosD(lon)));
  c.Declination = ArcSinD(SinD(lat) * CosD(obliquity) + CosD(lat) * SinD(obliquity) * SinD(lon));
}

TCoordinates SunAt(double T) {
  const TVSOPEarth earth;
  // The VSOP series count in thousands of years, T in centuries.
  const double tau = T / 10;
  const double radius = earth.Radius(tau);
  TCoordinates c{};
  // The series place the Earth as seen from the sun. The sun seen from the Earth lies in the
  // opposite direction, hence 180 degrees more and the latitude with its sign reversed.
  c.Longitude = earth.Longitude(tau) + 180;
  c.Latitude = -earth.Latitude(tau);
  // From the VSOP87 frame to FK5.
  const double lp = c.Longitude - 1.397 * T - 0.00031 * T * T;
  // The longitude correction uses the latitude as it was before its own correction on the next
  // line.
  c.Longitude += (-0.09033 + 0.03916 * (CosD(lp) + SinD(lp)) * TanD(c.Latitude)) / 3600;
  c.Latitude += 0.03916 * (CosD(lp) - SinD(lp)) / 3600;
  const TNutation n = NutationAt(T);
  // Aberration is 20.4898 arc seconds at a distance of 1 AU, about 0.0057 degree, and grows as the
  // distance shrinks. The radius is therefore still needed in AU here.
  c.Longitude = PutIn360(c.Longitude + n.Psi - 20.4898 / 3600 / radius);  // nutation, aberration
  c.Distance = radius * kKmPerAU;
  c.Parallax = ArcSinD(kEarthRadiusKm / c.Distance);
  SetEquatorial(c, MeanObliquityAt(T) + n.Eps);
  return c;
}

// Sums periodic terms around the moon's mean longitude Lp. D, M, Mp and F are the angles the
// tables multiply; A1 to A3 serve the extra terms added afterwards. The result is an apparent
// position, with nutation included, in degrees and kilometres.
TCoordinates MoonAt(double T) {
  const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
  const double Lp = PutIn360(218.3164477 + 481267.88123421 * T - 0.0015786 * T2 + T3 / 538841 - T4 / 65194000);
  const double D = PutIn360(297.8501921 + 445267.1114034 * T - 0.0018819 * T2 + T3 / 545868 - T4 / 113065000);
  const double M = PutIn360(357.5291092 + 35999.0502909 * T - 0.0001536 * T2 + T3 / 24490000);
  const double Mp = PutIn360(134.9633964 + 477198.8675055 * T + 0.0087414 * T2 + T3 / 69699 - T4 / 14712000);
  const double F = PutIn360(93.2720950 + 483202.0175233 * T - 0.0036539 * T2 - T3 / 3526000 + T4 / 863310000);
  const double A1 = PutIn360(119.75 + 131.849 * T);
  const double A2 = PutIn360(53.09 + 479264.290 * T);
  const double A3 = PutIn360(313.45 + 481266.484 * T);
  // Terms with the sun's anomaly shrink with the eccentricity of the Earth's orbit.
  const double E = 1 - 0.002516 * T - 0.0000074 * T2;
  // The power of E follows the size of the multiplier of M: none for 0, E for 1 or -1, E squared
  // for 2 or -2. Cosine and sine terms share the rule.
  auto factor = [E](int m) { return m == 0 ? 1.0 : (m == 1 || m == -1 ? E : E * E); };

  double sl = 0, sr = 0, sb = 0;
  for (const TMoonLRTerm& t : MoonLRTerms) {
    const double arg = t.D * D + t.M * M + t.Mp * Mp + t.F * F;
    sl += t.Sigma_l * factor(t.M) * SinD(arg);
    sr += t.Sigma_r * factor(t.M) * CosD(arg);
  }
  for (const TMoonBTerm& t : MoonBTerms) sb += t.Sigma_b * factor(t.M) * SinD(t.D * D + t.M * M + t.Mp * Mp + t.F * F);
  // Venus, Jupiter and the flattening of the Earth.
  sl += 3958 * SinD(A1) + 1962 * SinD(Lp - F) + 318 * SinD(A2);
  sb += -2235 * SinD(Lp) + 382 * SinD(A3) + 175 * SinD(A1 - F) + 175 * SinD(A1 + F) + 127 * SinD(Lp - Mp) -
        115 * SinD(Lp + Mp);

  const TNutation n = NutationAt(T);
  TCoordinates c{};
  // The sums for longitude and latitude are in millionths of a degree, the one for distance in
  // thousandths of a kilometre. Nutation goes into the longitude alone, since it moves the equinox
  // and not the ecliptic.
  c.Longitude = PutIn360(Lp + sl / 1e6 + n.Psi);
  c.Latitude = sb / 1e6;
  c.Distance = 385000.56 + sr / 1000;
  c.Parallax = ArcSinD(kEarthRadiusKm / c.Distance);
  SetEquatorial(c, MeanObliquityAt(T) + n.Eps);
  return c;
}

double SunLongitudeAt(double daysUT) { return SunAt(CenturiesTT(daysUT)).Longitude; }

// The moon's apparent longitude minus the sun's, 0..360.
double ElongationAt(double daysUT) {
  const double T = CenturiesTT(daysUT);
  return PutIn360(MoonAt(T).Longitude - SunAt(T).Longitude);
}

// The principal phase Quarter (0 new, 1 first quarter, 2 full, 3 last
// quarter) of lunation Lunation, as a UT day count.
double PrincipalPhaseAt(double lunation, int quarter) {
  // Quarters are fractions of a lunation: the full moon of lunation 3 has k = 3.5. The polynomials
  // hold for these fractions, so k must not be rounded. Dividing by 1236.85 lunations per century
  // gives T.
  const double k = lunation + quarter / 4.0;
  const double T = k / 1236.85, T2 = T * T, T3 = T2 * T, T4 = T3 * T;
  double jde = 2451550.09766 + kSynodicMonth * k + 0.00015437 * T2 - 0.000000150 * T3 + 0.00000000073 * T4;
  const double E = 1 - 0.002516 * T - 0.0000074 * T2;
  const double M = PutIn360(2.5534 + 29.10535670 * k - 0.0000014 * T2 - 0.00000011 * T3);
  const double Mp = PutIn360(201.5643 + 385.81693528 * k + 0.0107582 * T2 + 0.00001238 * T3 - 0.000000058 * T4);
  const double F = PutIn360(160.7108 + 390.67050284 * k - 0.0016118 * T2 - 0.00000227 * T3 + 0.000000011 * T4);
  const double Omega = PutIn360(124.7746 - 1.56375588 * k + 0.0020672 * T2 + 0.00000215 * T3);

  // New and full moon share their arguments and differ slightly in the larger coefficients. The
  // quarters have a different set of terms, so an edit to one branch does not carry over to the
  // other.
  if (quarter == 0 || quarter == 2) {
    const bool isNew = quarter == 0;
    jde += (isNew ? -0.40720 : -0.40614) * SinD(Mp) + (isNew ? 0.17241 : 0.17302) * E * SinD(M) +
           (isNew ? 0.01608 : 0.01614) * SinD(2 * Mp) + (isNew ? 0.01039 : 0.01043) * SinD(2 * F) +
           (isNew ? 0.00739 : 0.00734) * E * SinD(Mp - M) - (isNew ? 0.00514 : 0.00515) * E * SinD(Mp + M) +
           (isNew ? 0.00208 : 0.00209) * E * E * SinD(2 * M) - 0.00111 * SinD(Mp - 2 * F) -
           0.00057 * SinD(Mp + 2 * F) + 0.00056 * E * SinD(2 * Mp + M) - 0.00042 * SinD(3 * Mp) +
           0.00042 * E * SinD(M + 2 * F) + 0.00038 * E * SinD(M - 2 * F) - 0.00024 * E * SinD(2 * Mp - M) -
           0.00017 * SinD(Omega) - 0.00007 * SinD(Mp + 2 * M) + 0.00004 * SinD(2 * Mp - 2 * F) +
           0.00004 * SinD(3 * M) + 0.00003 * SinD(Mp + M - 2 * F) + 0.00003 * SinD(2 * Mp + 2 * F) -
           0.00003 * SinD(Mp + M + 2 * F) + 0.00003 * SinD(Mp - M + 2 * F) - 0.00002 * SinD(Mp - M - 2 * F) -
           0.00002 * SinD(3 * Mp + M) + 0.00002 * SinD(4 * Mp);
  } else {
    jde += -0.62801 * SinD(Mp) + 0.17172 * E * SinD(M) - 0.01183 * E * SinD(Mp + M) + 0.00862 * SinD(2 * Mp) +
           0.00804 * SinD(2 * F) + 0.00454 * E * SinD(Mp - M) + 0.00204 * E * E * SinD(2 * M) -
           0.00180 * SinD(Mp - 2 * F) - 0.00070 * SinD(Mp + 2 * F) - 0.00040 * SinD(3 * Mp) -
           0.00034 * E * SinD(2 * Mp - M) + 0.00032 * E * SinD(M + 2 * F) + 0.00032 * E * SinD(M - 2 * F) -
           0.00028 * E * E * SinD(Mp + 2 * M) + 0.00027 * E * SinD(2 * Mp + M) - 0.00017 * SinD(Omega) -
           0.00005 * SinD(Mp - M - 2 * F) + 0.00004 * SinD(2 * Mp + 2 * F) - 0.00004 * SinD(Mp + M + 2 * F) +
           0.00004 * SinD(Mp - 2 * M) + 0.00003 * SinD(Mp + M - 2 * F) + 0.00003 * SinD(3 * M) +
           0.00002 * SinD(2 * Mp - 2 * F) + 0.00002 * SinD(Mp - M + 2 * F) - 0.00002 * SinD(3 * Mp + M);
    const double W = 0.00306 - 0.00038 * E * CosD(M) + 0.00026 * CosD(Mp) - 0.00002 * CosD(Mp - M) +
                     0.00002 * CosD(Mp + M) + 0.00002 * CosD(2 * F);
    // W moves the two quarters in opposite directions: the first becomes later by W, the last
    // earlier by W.
    jde += quarter == 1 ? W : -W;
  }

  // Planetary arguments, common to all phases.
  static constexpr double kA[14][3] = {
      {299.77, 0.107408, 0.000325}, {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164},
      {349.42, 36.412478, 0.000126}, {84.66, 18.206239, 0.000110}, {141.74, 53.303771, 0.000062},
      {207.14, 2.453732, 0.000060}, {154.84, 7.306860, 0.000056}, {34.52, 27.261239, 0.000047},
      {207.19, 0.121824, 0.000042}, {291.34, 1.844379, 0.000040}, {161.72, 24.198154, 0.000037},
      {239.56, 25.513099, 0.000035}, {331.55, 3.592518, 0.000023}};
  for (int i = 0; i < 14; ++i) {
    // The first planetary argument alone has a quadratic part.
    const double arg = kA[i][0] + kA[i][1] * k - (i == 0 ? 0.009173 * T2 : 0.0);
    jde += kA[i][2] * SinD(PutIn360(arg));
  }
  const double daysTT = jde - kJulianDayOfDayZero;
  // The series yields dynamical time. Subtracting Delta T makes it UT, about 64 seconds earlier
  // around the year 2000.
  return daysTT - DeltaTSeconds(daysTT) / SecsPerDay;
}

// The instant of Phase in lunation Lunation: the principal phases from their
// series, the others where the elongation reaches Phase x 45 degrees.
double PhaseAt(double lunation, TMoonPhase phase) {
  const int p = phase;
  // Even phase values are the principal ones, and halving gives the quarter: 4 becomes 2, the full
  // moon.
  if (p % 2 == 0) return PrincipalPhaseAt(lunation, p / 2);
  const double target = p * 45.0;
  // The search starts at the mean instant; for phase 1 that is 29.53 / 8, about 3.69 days after
  // the mean new moon.
  double t = kFirstNewMoon + (lunation + p / 8.0) * kSynodicMonth;
  for (int i = 0; i < 30; ++i) {
    // Turns the angle still missing into days at the moon's mean pace: 10 degrees short means
    // about 0.82 day later. PutIn180 takes the short way round, so the search does not run off
    // into a neighbouring lunation.
    const double step = PutIn180(target - ElongationAt(t)) / 360.0 * kMoonAgeMonth;
    t += step;
    // 1e-7 day is about 0.009 second.
    if (std::fabs(step) < 1e-7) return t;
  }
  throw E_OutOfAlgorithmRange("No TDateTime possible");
}

// An enumeration can hold a value cast from any integer, so the range is tested before the value
// is used in arithmetic.
void CheckPhase(TMoonPhase phase) {
  if (phase < Newmoon || phase > WaningCrescent) throw E_OutOfAlgorithmRange("Invalid TMoonPhase");
}

// The lunation whose mean instant of Phase is the last one at or before Days.
double MeanLunation(double days, TMoonPhase phase) {
  // Ten days after the mean new moon of lunation 0 the result for the new moon is floor(0.34) = 0,
  // but for the full moon floor(0.34 - 0.5) = -1, as that full moon is still to come. The true
  // instants stray from the mean, so callers step on from this estimate.
  return std::floor((days - kFirstNewMoon) / kSynodicMonth - static_cast<int>(phase) / 8.0);
}

// Days within the years 1..9999, where the phase searches work.
double CheckedDays(double days) {
  // Written as a negated condition so that a NaN, which fails both comparisons, is refused as
  // well.
  if (!(days >= kFirstDay && days < kEndDay)) throw E_OutOfAlgorithmRange("No TDateTime possible");
  return days;
}

enum class TSunEvent { Rise, Set, Transit };

// Interpolation between the values of three days; N is the day fraction
// from the middle one.
double Interpolate(const double (&y)[3], double n) {
  // Fits a parabola through the three values: {1, 4, 9} at n = 0.5 gives 4 + 0.25 x (8 + 1) =
  // 6.25.
  const double a = y[1] - y[0], b = y[2] - y[1];
  return y[1] + n / 2 * (a + b + n * (b - a));
}

// Finds the event within the UT day of date, whose time of day is ignored. A first estimate from
// the middle position is refined against positions interpolated between the neighbouring days.
// Longitude counts positive to the west, because the local hour angle is sidereal time minus
// longitude minus right ascension.
double SunEventAt(TDateTime date, double latitude, double longitude, TSunEvent event) {
  constexpr double kAltitude = -0.8333;  // refraction and the sun's radius
  const double day = std::floor(Days(date));
  double ra[3], dec[3];
  for (int i = 0; i < 3; ++i) {
    // The positions belong to 0h UT of the day before, the day itself and the day after, so the
    // day fraction m can be used for interpolation without adding Delta T.
    const TCoordinates c = SunAt(CenturiesTT(day + i - 1));
    ra[i] = c.RightAscension;
    dec[i] = c.Declination;
  }
  // For 359.5, 0.4 and 1.3 degrees the first value becomes -0.5; interpolating the raw numbers
  // would sweep through the whole circle.
  ra[0] = ra[1] + PutIn180(ra[0] - ra[1]);  // continuous across 0h
  ra[2] = ra[1] + PutIn180(ra[2] - ra[1]);
  const double theta0 = ApparentSiderealTimeAt(day);

  // The transit comes when the local hour angle is zero; rising and setting lie the same angle
  // before and after it.
  double m = (ra[1] + longitude - theta0) / 360;
  if (event != TSunEvent::Transit) {
    const double cosH0 =
        (SinD(kAltitude) - SinD(latitude) * SinD(dec[1])) / (CosD(latitude) * CosD(dec[1]));
    // Above 1 the sun stays below the horizon altitude all day, below -1 it stays above it. The
    // negated test refuses a NaN too.
    if (!(cosH0 >= -1 && cosH0 <= 1)) throw E_NoRiseSet("No rises or sets calculable");
    // At the equator with declination 0 the angle is about 90.83 degrees, or 0.252 day on either
    // side of the transit.
    m += (event == TSunEvent::Rise ? -ArcCosD(cosH0) : ArcCosD(cosH0)) / 360;
  }
  auto refine = [&](double start) {
    // This m is local to the lambda. Folding the start into 0 to 1 keeps the search inside the
    // day, though the steps may carry it out again.
    double m = start - std::floor(start);
    for (int i = 0; i < 10; ++i) {
      const double alpha = Interpolate(ra, m), delta = Interpolate(dec, m);
      const double H = PutIn180(theta0 + 360.985647 * m - longitude - alpha);
      double dm;
      if (event == TSunEvent::Transit) {
        // A transit needs hour angle 0, so the remaining angle is converted straight into a part
        // of a day.
        dm = -H / 360;
      } else {
        const double h = ArcSinD(SinD(latitude) * SinD(delta) + CosD(latitude) * CosD(delta) * CosD(H));
        // A Newton step: the altitude error divided by the rate at which the altitude changes with
        // m.
        dm = (h - kAltitude) / (360 * CosD(delta) * CosD(latitude) * SinD(H));
      }
      m += dm;
      if (std::fabs(dm) < 1e-8) break;
    }
    return m;
  };
  m = refine(m);
  // An event just across midnight belongs to the next or the last day: this
  // day's own lies at its other end.
  if (m < 0 || m >= 1) m = refine(m);
  return day + m;
}

// The day (China time) of a UT instant.
double ChinaDay(double daysUT) {
  static const double k1929 = EncodeDate(1929, 1, 1);
  // The offset can decide the date: a UT instant at 16:05 gives 00:05 of the next day with eight
  // hours, but 23:50:40 of the same day with the older offset.
  return std::floor(daysUT + (daysUT >= k1929 ? kHoursEight : kBeijingMeanTime));
}

// The first days (China time) of the lunations, numbered as the new moons.
double MonthStart(double lunation) { return ChinaDay(PrincipalPhaseAt(lunation, 0)); }

double MonthHolding(double day) {
  // The mean new moon may miss the true one by hours, enough to change the day. The two loops
  // correct the estimate until MonthStart(n) <= day < MonthStart(n + 1).
  double n = MeanLunation(day, Newmoon);
  while (MonthStart(n) > day) --n;
  while (MonthStart(n + 1) <= day) ++n;
  return n;
}

// The lunation of the month that holds the winter solstice of Year.
double SolsticeMonth(int year) { return MonthHolding(ChinaDay(Days(SolarTermInstantUT(year, 18)))); }

// In C++ the remainder takes the sign of a: -5 % 60 is -5, which becomes 55 here.
int PositiveMod(int a, int n) { return ((a % n) + n) % n; }

}  // namespace

double DateTimeToJulianDay(TDateTime Date) { return Days(Date) + kJulianDayOfDayZero; }

TDateTime JulianDayToDateTime(double JulianDay) {
  if (JulianDay < 0) throw E_OutOfAlgorithmRange("Negative julian dates not supported");
  const double days = JulianDay - kJulianDayOfDayZero;
  if (!(days >= kFirstDay && days < kEndDay)) throw E_OutOfAlgorithmRange("Invalid year");
  return FromDays(days);
}

double CalendarToJulianDay(int Year, int Month, double Day) {
  if (Year < 1 || Year > 9999) throw E_OutOfAlgorithmRange("Invalid year");
  if (Month < 1 || Month > 12) throw E_OutOfAlgorithmRange("Invalid month");
  // Dates from 1582-10-15 on are Gregorian, earlier ones Julian with a leap year every fourth
  // year. The choice also decides whether the century correction b applies.
  const bool gregorian = Year > 1582 || (Year == 1582 && (Month > 10 || (Month == 10 && Day >= 15)));
  const bool leap = gregorian ? IsLeapYear(Year) : Year % 4 == 0;
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int monthDays = Month == 2 && leap ? 29 : kMonthDays[Month - 1];
  // Day may carry a time of day, so on the 31st values up to just below 32 are accepted.
  if (!(Day >= 1 && Day < monthDays + 1)) throw E_OutOfAlgorithmRange("Invalid day");
  if (Year == 1582 && Month == 10 && Day >= 5 && Day < 15)
    throw E_OutOfAlgorithmRange("Date invalid due to calendar change");
  int y = Year, m = Month;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (m <= 2) {
    --y;
    m += 12;
  }
  const int b = gregorian ? 2 - y / 100 + y / 400 : 0;
  // For 2000-01-01 12:00, y = 1999, m = 13 and b = -13: 2452653 + 428 + 1.5 - 13 - 1524.5 =
  // 2451545.0.
  return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + Day + b - 1524.5;
}

void JulianDayToCalendar(double JulianDay, int& Year, int& Month, double& Day) {
  if (JulianDay < 0) throw E_OutOfAlgorithmRange("Negative julian dates not supported");
  // Julian days begin at noon; adding a half makes the whole part change at midnight and leaves
  // the time of day in f.
  const double z = std::floor(JulianDay + 0.5);
  const double f = JulianDay + 0.5 - z;
  double a = z;
  // Day 2299161 starts 1582-10-15. From there on the dropped Gregorian leap days are put back, so
  // the steps below can work with Julian years.
  if (z >= 2299161) {
    const double alpha = std::floor((z - 1867216.25) / 36524.25);
    a = z + 1 + alpha - std::floor(alpha / 4);
  }
  const double b = a + 1524;
  const double c = std::floor((b - 122.1) / 365.25);
  const double d = std::floor(365.25 * c);
  const double e = std::floor((b - d) / 30.6001);
  // For 2451545.0, e is 14 and c is 6715, giving month 1, year 2000 and Day 1.5.
  const double month = e < 14 ? e - 1 : e - 13;
  const double year = month > 2 ? c - 4716 : c - 4715;
  // Checked before the results are written, so a throw leaves the caller's variables unchanged.
  if (!(year >= 1 && year <= 9999)) throw E_OutOfAlgorithmRange("Invalid year");
  Year = static_cast<int>(year);
  Month = static_cast<int>(month);
  Day = b - d - std::floor(30.6001 * e) + f;
}

double DeltaT(TDateTime Date) { return DeltaTSeconds(Days(Date)); }

void Nutation(TDateTime Date, double& DeltaPsi, double& DeltaEpsilon) {
  const TNutation n = NutationAt(CenturiesTT(Days(Date)));
  DeltaPsi = n.Psi;
  DeltaEpsilon = n.Eps;
}

double MeanObliquity(TDateTime Date) { return MeanObliquityAt(CenturiesTT(Days(Date))); }

double SiderealTime(TDateTime Date) { return ApparentSiderealTimeAt(Days(Date)); }

TCoordinates SunCoordinates(TDateTime Date) { return SunAt(CenturiesTT(Days(Date))); }

TCoordinates MoonCoordinates(TDateTime Date) { return MoonAt(CenturiesTT(Days(Date))); }

// Moves a position seen from the Earth's centre to one seen from a place on its surface. Parallax
// must be filled in, Height is in metres and Longitude counts positive to the west. Right
// ascension and declination change; the ecliptic coordinates, distance and parallax stay those for
// the centre.
void CorrectPosition(TCoordinates& Position, TDateTime Date, double Latitude, double Longitude, double Height) {
  constexpr double kAxisRatio = 0.99664719;
  constexpr double kEarthRadiusM = 6378140.0;
  const double u = ArcTan2D(kAxisRatio * SinD(Latitude), CosD(Latitude));
  const double rhoSin = kAxisRatio * SinD(u) + Height / kEarthRadiusM * SinD(Latitude);
  const double rhoCos = CosD(u) + Height / kEarthRadiusM * CosD(Latitude);
  const double sinPi = SinD(Position.Parallax);
  const double H = SiderealTime(Date) - Longitude - Position.RightAscension;
  const double denominator = CosD(Position.Declination) - rhoCos * sinPi * CosD(H);
  const double dAlpha = ArcTan2D(-rhoCos * sinPi * SinD(H), denominator);
  // Both formulas need the uncorrected declination, so dAlpha and the denominator are computed
  // before it is overwritten.
  Position.Declination = ArcTan2D((SinD(Position.Declination) - rhoSin * sinPi) * CosD(dAlpha), denominator);
  Position.RightAscension = PutIn360(Position.RightAscension + dAlpha);
}

// Finds the first instant strictly after Date; a date exactly on the phase leads to the following
// one. Starting one lunation early leaves room for the difference between mean and true instants.
// A result outside the supported years throws, like such an argument.
TDateTime NextPhase(TDateTime Date, TMoonPhase Phase) {
  CheckPhase(Phase);
  const double days = CheckedDays(Days(Date));
  double n = MeanLunation(days, Phase) - 1;  // its phase lies before Days
  double t = PhaseAt(n, Phase);
  while (t <= days) t = PhaseAt(++n, Phase);
  return FromDays(CheckedDays(t));
}

// The mirror image of NextPhase, except that a phase exactly at Date counts. It starts late and
// walks back.
TDateTime LastPhase(TDateTime Date, TMoonPhase Phase) {
  CheckPhase(Phase);
  const double days = CheckedDays(Days(Date));
  double n = MeanLunation(days, Phase) + 2;  // its phase lies after Days
  double t = PhaseAt(n, Phase);
  while (t > days) t = PhaseAt(--n, Phase);
  return FromDays(CheckedDays(t));
}

// The age is the elongation scaled to a mean month, not the time since the last new moon: 90
// degrees gives about 7.38 days.
double MoonAgeDays(TDateTime Date) { return ElongationAt(Days(Date)) / 360 * kMoonAgeMonth; }

TMoonPhase MoonPhaseIndex(TDateTime Date) {
  // Rounds to the nearest eighth, so each phase spans 45 degrees around its centre. At 350 degrees
  // the quotient 7.78 rounds to 8, and the remainder makes it the new moon, 0.
  return static_cast<TMoonPhase>(Round(MoonAgeDays(Date) / kMoonAgeMonth * 8) % 8);
}

double MoonIlluminatedFraction(TDateTime Date) {
  const double T = CenturiesTT(Days(Date));
  const TCoordinates moon = MoonAt(T), sun = SunAt(T);
  const double cosPsi = CosD(moon.Latitude) * CosD(moon.Longitude - sun.Longitude);
  // Rounding could push the square slightly above 1, and the root of a negative number would be
  // NaN.
  const double sinPsi = std::sqrt(std::max(0.0, 1 - cosPsi * cosPsi));
  // The angle at the moon between sun and Earth. At full moon it is near 0 and the fraction near
  // 1; at new moon it is near 180 and the fraction near 0.
  const double phaseAngle = ArcTan2D(sun.Distance * sinPsi, moon.Distance - sun.Distance * cosPsi);
  return (1 + CosD(phaseAngle)) / 2;
}

TDateTime SunRiseTime(TDateTime Date, double Latitude, double Longitude) {
  return FromDays(SunEventAt(Date, Latitude, Longitude, TSunEvent::Rise));
}

TDateTime SunSetTime(TDateTime Date, double Latitude, double Longitude) {
  return FromDays(SunEventAt(Date, Latitude, Longitude, TSunEvent::Set));
}

TDateTime SunTransitTime(TDateTime Date, double Latitude, double Longitude) {
  return FromDays(SunEventAt(Date, Latitude, Longitude, TSunEvent::Transit));
}

TDateTime SolarTermInstantUT(int Year, int Index) {
  // Index counts steps of 15 degrees of solar longitude from the March equinox: 18 is 270 degrees,
  // the winter solstice.
  const double target = Index * 15.0;
  const double d = Index * 15.218424583333 + 80;
  const double newYear = EncodeDate(Year, 1, 1);
  // Day 80 approximates the equinox. From index 19 on, d passes 365 and the term would fall into
  // the next year, so counting starts a year earlier: index 19 gives 369.15 - 365, early January
  // of Year.
  double t = d > 365 ? newYear - (IsLeapYear(Year - 1) ? 366 : 365) + d : newYear + d;
  // Each step shrinks the error some thirtyfold; the bound is never reached.
  for (int i = 0; i < 50; ++i) {
    const double diff = PutIn180(target - SunLongitudeAt(t));
    if (std::fabs(diff) <= 3e-10) break;
    // The sun moves about one degree a day, and 58 x sin(1 degree) is about 1.01 days. The sine
    // also limits a single step to 58 days.
    t += 58 * SinD(diff);
  }
  return FromDays(t);
}

namespace {

// The lunar months from the solstice month opening a Chinese year to the
// next one's, and its leap month (0 for none), counted from the first.
struct TLunarSpan {
  int year;  // the Gregorian year of the opening solstice
  double first, next;
  int leap;
};

TLunarSpan ComputeSpan(int Year) {
  TLunarSpan span{Year, SolsticeMonth(Year), SolsticeMonth(Year + 1), 0};
  // In a leap span, the first month without a principal term is the leap month.
  if (span.next - span.first != 13) return span;
  // Indices in calendar order, from 300 degrees in January to the solstice in December of Year +
  // 1. The closing solstice falls in the month after the span, so at most eleven terms are left
  // for months 1 to 12 and at least one of these has none.
  static constexpr int kPrincipalTerms[12] = {20, 22, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
  double termDays[12];
  for (int i = 0; i < 12; ++i) termDays[i] = ChinaDay(Days(SolarTermInstantUT(Year + 1, kPrincipalTerms[i])));
  int t = 0;
  for (int j = 1; j <= 12 && span.leap == 0; ++j) {
    const double start = MonthStart(span.first + j), end = MonthStart(span.first + j + 1);
    bool holdsTerm = false;
    // t runs on from month to month, which works because the terms are in time order. A term
    // before the start of month 1 is passed over without counting.
    for (; t < 12 && termDays[t] < end; ++t) holdsTerm = holdsTerm || termDays[t] >= start;
    if (!holdsTerm) span.leap = j;
  }
  return span;
}

// The span of Year, kept for the next days asked for: a month of them takes
// one or two spans, and each costs some thirty solar positions.
const TLunarSpan& SpanOf(int Year) {
  // Zero can mark an empty entry because lunation 0 begins in January 2000 and cannot hold a
  // December solstice.
  thread_local TLunarSpan kept[4] = {};  // none kept has a next month
  thread_local int oldest = 0;
  for (const TLunarSpan& span : kept)
    if (span.year == Year && span.next != 0) return span;
  // Entries are replaced in turn. The returned reference points into this array and a later miss
  // may overwrite it, so the caller must finish with it before asking for another year.
  TLunarSpan& slot = kept[oldest];
  oldest = (oldest + 1) % 4;
  slot = ComputeSpan(Year);
  return slot;
}

}  // namespace

void AstroChineseDate(TChineseDate& ChineseDate, TDateTime Date) {
  const double day = std::floor(Days(Date));
  int year, month, dayOfMonth;
  DecodeDate(FromDays(day), year, month, dayOfMonth);

  // The span from the solstice month that opens the year of Date to the next:
  // the one of the year before, up to the solstice month of Date's year. That
  // one is asked first, since a year's own span needs the next year's
  // solstice (9999 has none); year 1 has none before it.
  const TLunarSpan* span = &SpanOf(year > 1 ? year - 1 : year);
  // The comparison reads the current span before SpanOf is called again.
  if (day >= MonthStart(span->next)) span = &SpanOf(year);
  if (day < MonthStart(span->first)) span = &SpanOf(year - 1);
  const double first = span->first;
  const int leap = span->leap;
  const bool leapYear = span->next - first == 13;

  const double lunation = MonthHolding(day);
  const int index = static_cast<int>(lunation - first);  // 0: the solstice month
  // From the leap month on, one is taken off, so the leap month repeats the number before it. With
  // leap = 4, index 3 and index 4 both count as 3, and index 5 as 4.
  const int counted = leap != 0 && index >= leap ? index - 1 : index;
  // Counting starts at month 11: a count of 0 gives 11, 1 gives 12, 2 gives 1 and 3 gives 2.
  ChineseDate.Month = (counted + 10) % 12 + 1;
  ChineseDate.IsLeapMonth = leap != 0 && index == leap;
  ChineseDate.IsLeapYear = leapYear;
  ChineseDate.Day = static_cast<int32_t>(day - MonthStart(lunation)) + 1;

  // Months 11 and 12 can fall on either side of 1 January. In autumn or December they belong to
  // the Chinese year begun in this Gregorian year, in January or later to the one before.
  const bool newYearBegun = ChineseDate.Month <= 10 || day > EncodeDate(year, 7, 1);
  ChineseDate.EpochYear = year + 2636 + (newYearBegun ? 1 : 0);
  // In June 2024 EpochYear is 4661, which gives cycle 78 and year 41 in it, with stem 0 and branch
  // 4.
  ChineseDate.Cycle = (ChineseDate.EpochYear - 1) / 60 + 1;
  ChineseDate.YearInCycle = (ChineseDate.EpochYear - 1) % 60 + 1;
  ChineseDate.YearStem = static_cast<uint8_t>((ChineseDate.YearInCycle - 1) % 10);
  ChineseDate.YearBranch = static_cast<uint8_t>((ChineseDate.YearInCycle - 1) % 12);
  // 2000-01-01 was the 55th day of the cycle; the month's pair follows its
  // number (the first month is a tiger month) and the year's stem.
  const int dayInCycle = PositiveMod(static_cast<int>(day - EncodeDate(2000, 1, 1)) + 54, 60);
  // For 2000-01-01 dayInCycle is 54, giving stem 4 and branch 6.
  ChineseDate.DayStem = static_cast<uint8_t>(dayInCycle % 10);
  ChineseDate.DayBranch = static_cast<uint8_t>(dayInCycle % 12);
  ChineseDate.MonthBranch = static_cast<uint8_t>((ChineseDate.Month + 1) % 12);
  // Twelve months advance the stems by two a year, hence the doubled year stem: with stem 0, month
  // 1 has stem 2. A leap month gets the same pair as the month whose number it repeats.
  ChineseDate.MonthStem = static_cast<uint8_t>((ChineseDate.YearStem * 2 + ChineseDate.Month + 1) % 10);
}
