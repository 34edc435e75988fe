#!/usr/bin/python3
"""Astronomical reference of the Chinese calendar, written to tests/data/lunar.

Computes, with PyEphem (Debian's python3-ephem), the new moons and the solar
terms and from them the Chinese months by the rules of GB/T 33661-2017:
  - days are counted in China time: UT+8 from 1929 on, Beijing mean time
    (UT+7h45m40s) for 1928 and before;
  - a month begins on the day of a new moon;
  - the month that holds the winter solstice is the 11th month;
  - when 13 months lie between two 11th months, the first of them that holds
    no principal term (sun at a multiple of 30 degrees) is the leap month and
    takes the number of the month before it.

The sun's apparent longitude is the astrometric longitude precessed to the
equinox of date plus nutation (the four main IAU 1980 terms) and aberration
(-20.4898"/R); it meets the published equinox and solstice instants of
2023-2024 within a few seconds.

Writes:
  LunarMonths.txt  one line per lunar month of the lunar years 1900..2100
                   (and the 1st month of 2101, which ends the last one):
                   first day (China time), lunar year, month, leap flag,
                   and the China time of the new moon;
  SolarTerms.txt   one line per solar term of the Gregorian years 1901..2050:
                   year, angle index (0 = 0 degrees, the March equinox, ..
                   23 = 345 degrees; all within that year), instant in UT.

Run: /usr/bin/python3 tools/MakeLunarReference.py  (about a minute)
"""
import bisect
import datetime
import math
import os

import ephem

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "lunar")
EPOCH = datetime.datetime(1899, 12, 31, 12)  # ephem.Date 0


def to_datetime(d):
    return EPOCH + datetime.timedelta(days=float(d))


def china_time(d):
    """The China civil time of an instant."""
    t = to_datetime(d) + datetime.timedelta(hours=8)
    if t.year <= 1928:
        t = to_datetime(d) + datetime.timedelta(hours=7, minutes=45, seconds=40)
    return t


def nutation_longitude(d):
    """Nutation in longitude (arc seconds), main IAU 1980 terms."""
    t = (float(d) + 2415020.0 - 2451545.0) / 36525.0
    node = math.radians(125.04452 - 1934.136261 * t)
    sun = math.radians(280.4665 + 36000.7698 * t)
    moon = math.radians(218.3165 + 481267.8813 * t)
    return (-17.20 * math.sin(node) - 1.32 * math.sin(2 * sun)
            - 0.23 * math.sin(2 * moon) + 0.21 * math.sin(2 * node))


def sun_longitude(d):
    """The sun's apparent geocentric longitude in degrees."""
    s = ephem.Sun(d, epoch=ephem.J2000)
    ecl = ephem.Ecliptic(ephem.Equatorial(s.a_ra, s.a_dec, epoch=ephem.J2000), epoch=d)
    return math.degrees(ecl.lon) + (nutation_longitude(d) - 20.4898 / s.earth_distance) / 3600.0


def solar_term(year, angle):
    """The instant (ephem.Date, UT) in Gregorian year `year` when the sun
    reaches `angle` degrees."""
    days = (angle - 0.0) / 360.0 * 365.2422
    if angle >= 285:  # January to March
        days -= 365.2422
    d = ephem.Date(ephem.Date((year, 3, 20)) + days)
    for _ in range(30):
        diff = (angle - sun_longitude(d) + 180.0) % 360.0 - 180.0
        d = ephem.Date(d + diff / 360.0 * 365.2422)
        if abs(diff) < 1e-8:
            break
    assert to_datetime(d).year == year, (year, angle)
    return d


def main():
    # New moons from well before lunar 1900 to well after lunar 2100.
    new_moons = []
    d = ephem.Date((1899, 10, 1))
    while to_datetime(d).year < 2102:
        d = ephem.next_new_moon(d)
        new_moons.append(d)
        d = ephem.Date(d + 1)
    starts = [china_time(m).date() for m in new_moons]

    # Principal terms (multiples of 30 degrees) from 1899 to 2101, by day.
    principal = set()
    solstice = {}
    for year in range(1899, 2102):
        for angle in range(0, 360, 30):
            day = china_time(solar_term(year, angle)).date()
            principal.add(day)
            if angle == 270:
                solstice[year] = day

    def month_of(day):
        """Index of the month that holds `day`."""
        return bisect.bisect_right(starts, day) - 1

    def holds_principal(i):
        day = starts[i]
        while day < starts[i + 1]:
            if day in principal:
                return True
            day += datetime.timedelta(days=1)
        return False

    # Number every month between the 11th months of 1899 and 2101.
    numbered = {}  # month index -> (number, leap)
    for year in range(1899, 2101):
        first, last = month_of(solstice[year]), month_of(solstice[year + 1])
        leap_year = last - first == 13
        leap_seen = False
        number = 11
        numbered[first] = (11, False)
        for i in range(first + 1, last):
            if leap_year and not leap_seen and not holds_principal(i):
                leap_seen = True
                numbered[i] = (number, True)
                continue
            number = number % 12 + 1
            numbered[i] = (number, False)
        assert number == 10 and leap_seen == leap_year, year

    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "LunarMonths.txt"), "w") as f:
        f.write("# first day, lunar year, month, leap, China time of the new moon\n")
        lunar_year = None
        for i in sorted(numbered):
            number, leap = numbered[i]
            if number == 1 and not leap:
                lunar_year = starts[i].year
            if lunar_year is None:
                continue
            f.write("%s %d %d %d %s\n" % (starts[i].isoformat(), lunar_year, number, int(leap),
                                          china_time(new_moons[i]).strftime("%H:%M:%S")))
            if lunar_year == 2101:  # the 1st month of 2101 ends the 12th of 2100
                break
    with open(os.path.join(OUT, "SolarTerms.txt"), "w") as f:
        f.write("# Gregorian year, angle index (degrees / 15), instant (UT)\n")
        for year in range(1901, 2051):
            for index in range(24):
                t = to_datetime(solar_term(year, index * 15))
                f.write("%d %d %s\n" % (year, index, t.strftime("%Y-%m-%d %H:%M:%S")))


if __name__ == "__main__":
    main()
