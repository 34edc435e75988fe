#!/usr/bin/python3
"""Reference tables for the astronomy tests, computed with PyEphem.

Usage: tools/astro_reference.py [OUTPUT_FOLDER]     (default tests/data/astro)

Needs Debian's python3-ephem (apt-get install python3-ephem); the tests only
read the files written here, so the build never needs it. Every file starts
with comment lines naming the ephem version. All instants are UT; the number
after an instant is ephem's own TT - UT in seconds at that instant.

  solar_terms.txt  year, index (longitude index x 15 degrees, 19..23 in
                   January to March of the year), instant: 1850..2100
  new_moons.txt    every new moon instant of 1900..2051
  positions.txt    at 400 instants of 1800..2200: the sun's apparent longitude,
                   the Earth's heliocentric longitude, latitude and radius,
                   the moon's apparent longitude, latitude, distance and
                   illuminated fraction, ephem's TT - UT
  sun_events.txt   sunrise, transit and sunset within a UT day, for places
                   given as latitude and longitude (west positive)
  chinese_months.txt  the first day of every Chinese month of 1849..2151 with
                   its number and a leap mark, by the rules of GB/T 33661-2017
                   in China time (UT + 8 h; Beijing mean time, UT + 7 h 45 min
                   40 s, before 1929)
"""
import math
import os
import random
import sys

import ephem

SECOND = 1.0 / 86400
SUN = ephem.Sun()
MOON = ephem.Moon()


def header(f, what):
    f.write('# %s\n# computed by tools/astro_reference.py with PyEphem %s\n' % (what, ephem.__version__))


def iso(d):
    """An ephem date as 'YYYY-MM-DD HH:MM:SS.s' (UT)."""
    y, mo, da, h, mi, s = ephem.Date(round(float(d) * 864000) / 864000.0).tuple()
    s = round(s, 1)
    return '%04d-%02d-%02d %02d:%02d:%04.1f' % (y, mo, da, h, mi, s)


def delta_t(d):
    return ephem.delta_t(ephem.Date(d))


def ecliptic(body, d):
    body.compute(d)
    return ephem._libastro.eq_ecl(ephem.Date(d), body.g_ra, body.g_dec)


def sun_longitude(d):
    return math.degrees(ecliptic(SUN, d)[0])


def plus_minus_180(a):
    return (a + 180.0) % 360.0 - 180.0


def solar_term(year, index):
    """The instant in Gregorian year `year` when the sun's longitude is index x 15."""
    target = index * 15.0
    guess = ephem.Date('%d/3/20' % year) + (index if index < 19 else index - 24) * 15.2184
    f = lambda d: plus_minus_180(sun_longitude(d) - target)
    return ephem.newton(f, guess, guess + 0.01, precision=SECOND / 100)


def new_moons(first, last):
    d = ephem.Date(first)
    out = []
    while True:
        d = ephem.next_new_moon(d)
        if d >= ephem.Date(last):
            return out
        out.append(d)


def write_solar_terms(folder):
    with open(os.path.join(folder, 'solar_terms.txt'), 'w') as f:
        header(f, 'year index instant(UT) deltaT(s)')
        for year in range(1850, 2101):
            for index in range(24):
                d = solar_term(year, index)
                f.write('%d %d %s %.1f\n' % (year, index, iso(d), delta_t(d)))


def write_new_moons(folder):
    with open(os.path.join(folder, 'new_moons.txt'), 'w') as f:
        header(f, 'new moon instant(UT) deltaT(s)')
        for d in new_moons('1900/1/1', '2052/1/1'):
            f.write('%s %.1f\n' % (iso(d), delta_t(d)))


def write_positions(folder):
    rnd = random.Random(20240320)
    start, end = ephem.Date('1800/1/1'), ephem.Date('2200/1/1')
    with open(os.path.join(folder, 'positions.txt'), 'w') as f:
        header(f, 'instant(UT) sun_apparent_lon earth_L earth_B earth_R(AU) moon_lon moon_lat moon_km moon_fraction deltaT(s)')
        for _ in range(400):
            d = ephem.Date(start + rnd.random() * (end - start))
            d = ephem.Date(round(float(d) * 86400) / 86400.0)  # whole seconds
            slon = sun_longitude(d)
            # Longitudes from the apparent right ascension and declination; the
            # moon's latitude is ephem's own ecliptic one (a conversion with the
            # mean obliquity would shift it by the nutation in obliquity).
            mlon, mlat = ecliptic(MOON, d)[0], MOON.hlat
            f.write('%s %.7f %.7f %.9f %.8f %.6f %.6f %.1f %.5f %.2f\n' % (
                iso(d), slon, math.degrees(SUN.hlon), math.degrees(SUN.hlat), SUN.earth_distance,
                math.degrees(mlon), math.degrees(mlat), MOON.earth_distance * ephem.meters_per_au / 1000,
                MOON.phase / 100, delta_t(d)))


PLACES = [  # name, latitude, longitude (west positive)
    ('Beijing', 39.9042, -116.4074), ('Urumqi', 43.8256, -87.6168), ('Harbin', 45.8038, -126.5350),
    ('Sanya', 18.2528, -109.5120), ('Greenwich', 51.4769, 0.0), ('Quito', -0.1807, 78.4678),
    ('Sydney', -33.8688, -151.2093), ('Reykjavik', 64.1466, 21.9426), ('Equator east', 0.0, -116.4),
]
EVENT_DATES = ['1950/6/21', '1988/3/20', '2000/1/1', '2024/2/4', '2024/9/22', '2024/12/21', '2035/7/15',
               '2050/11/5', '2099/4/1']


def write_sun_events(folder):
    with open(os.path.join(folder, 'sun_events.txt'), 'w') as f:
        header(f, 'UT-day latitude longitude(west+) rise transit set (UT; "-" where the day holds none or '
                  'it lies within 20 minutes of midnight)')
        for day in EVENT_DATES:
            d0 = ephem.Date(day)
            for _, lat, lon in PLACES:
                obs = ephem.Observer()
                obs.lat, obs.lon = str(lat), str(-lon)
                obs.elevation, obs.pressure, obs.horizon = 0, 0, '-0:50'
                times = []
                for event in (obs.next_rising, obs.next_transit, obs.next_setting):
                    obs.date = d0
                    try:
                        t = event(SUN) if event == obs.next_transit else event(SUN, use_center=True)
                    except ephem.CircumpolarError:
                        t = d0 + 2
                    inside = d0 + 20 * ephem.minute < t < d0 + 1 - 20 * ephem.minute
                    times.append(iso(t)[11:] if inside else '-')
                f.write('%s %.4f %.4f %s\n' % (iso(d0)[:10], lat, lon, ' '.join(times)))


def china_day(d):
    """The China-time civil day of a UT instant, as a day count."""
    d = float(d)
    offset = 8 / 24.0 if d >= float(ephem.Date('1929/1/1')) else (7 * 3600 + 45 * 60 + 40) / 86400.0
    return math.floor(d + offset + 0.5)  # ephem days start at noon


def day_text(n):
    return iso(ephem.Date(n - 0.5))[:10]


def write_chinese_months(folder):
    starts = [china_day(d) for d in new_moons('1848/10/1', '2153/3/1')]
    principal = {}  # year -> china days of its principal terms, by longitude/30
    for year in range(1848, 2153):
        principal[year] = [china_day(solar_term(year, 2 * i)) for i in range(12)]
    months = []  # (start day, number, leap)
    for year in range(1848, 2152):
        solstice, next_solstice = principal[year][9], principal[year + 1][9]  # 270 degrees
        first = max(i for i, s in enumerate(starts) if s <= solstice)
        last = max(i for i, s in enumerate(starts) if s <= next_solstice)
        terms = sorted(t for y in (year, year + 1) for t in principal[y] if solstice < t <= next_solstice)
        leap_index = None
        if last - first == 13:
            for j in range(first + 1, last):
                if not any(starts[j] <= t < starts[j + 1] for t in terms):
                    leap_index = j
                    break
        number = 11
        for j in range(first, last):
            if j == leap_index:  # takes the number of the month before it
                months.append((starts[j], (number - 2) % 12 + 1, True))
                continue
            months.append((starts[j], number, False))
            number = number % 12 + 1
    with open(os.path.join(folder, 'chinese_months.txt'), 'w') as f:
        header(f, 'first day of the month, month number, L for a leap month')
        for start, number, leap in months:
            if '1849-10' <= day_text(start) < '2151-12':
                f.write('%s %d%s\n' % (day_text(start), number, ' L' if leap else ''))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'tests', 'data', 'astro')
    os.makedirs(folder, exist_ok=True)
    for write in (write_positions, write_sun_events, write_new_moons, write_solar_terms, write_chinese_months):
        write(folder)
        print('wrote', write.__name__[6:])


if __name__ == '__main__':
    main()
