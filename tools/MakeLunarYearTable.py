#!/usr/bin/python3
"""Prints the lunar year table (four bytes per Gregorian year 1901..2050) and
the leap-month table (lunar years 1900..2100) as C++ initialisers.

Source: the published 16-bit table of the lunar years 1900..2100 below.
Bits 15..4 are months 1..12 (set: 30 days, clear: 29); the low four bits are
the leap month (0: none); 15 there means no leap month and that the year
before has a 30-day leap month (else a leap month has 29 days).

Each four-byte entry describes the 16 lunar months from the one in progress
on 1 January (slot 0): byte 0 is bit 7 set for a 12th month (clear for an
11th) with the lunar day of 1 January in bits 0..6; bytes 1 and 2 are the
length mask, slot 0 in bit 15 (set: 30 days); byte 3 is the leap month of
the lunar year that begins in that Gregorian year. Slot i covers the days k
(0 = 1 January) with offset < k <= offset + length; slots of the lunar year
2051 and later stay 0.

One word is corrected (CORRECTIONS): for 1914 the table starts the 10th month
on 18 November, but the new moon fell at 23:47 Beijing mean time on 17
November, the time that the rules of GB/T 33661-2017 take for 1928 and
before (UT+8 would give the 18th); the table itself follows Beijing mean
time wherever else the two differ (1906-04-23, 1916-02-03, 1920-11-10).

Run: /usr/bin/python3 tools/MakeLunarYearTable.py
"""
import datetime

WORDS = """
4BD8 4AE0 A570 54D5 D260 D950 5554 56AF 9AD0 55D2
4AE0 A5B6 A4D0 D250 D295 B54F D6A0 ADA2 95B0 4977
497F A4B0 B4B5 6A50 6D40 AB54 2B6F 9570 52F2 4970
6566 D4A0 EA50 6A95 5ADF 2B60 86E3 92EF C8D7 C95F
D4A0 D8A6 B55F 56A0 A5B4 25DF 92D0 D2B2 A950 B557
6CA0 B550 5355 4DAF A5B0 4573 52BF A9A8 E950 6AA0
AEA6 AB50 4B60 AAE4 A570 5260 F263 D950 5B57 56A0
96D0 4DD5 4AD0 A4D0 D4D4 D250 D558 B540 B6A0 95A6
95BF 49B0 A974 A4B0 B27A 6A50 6D40 AF46 AB60 9570
4AF5 4970 64B0 74A3 EA50 6B58 5AC0 AB60 96D5 92E0
C960 D954 D4A0 DA50 7552 56A0 ABB7 25D0 92D0 CAB5
A950 B4A0 BAA4 AD50 55D9 4BA0 A5B0 5176 52BF A930
7954 6AA0 AD50 5B52 4B60 A6E6 A4E0 D260 EA65 D530
5AA0 76A3 96D0 4AFB 4AD0 A4D0 D0B6 D25F D520 DD45
B5A0 56D0 55B2 49B0 A577 A4B0 AA50 B255 6D2F ADA0
4B63 937F 49F8 4970 64B0 68A6 EA5F 6B20 A6C4 AAEF
92E0 D2E3 C960 D557 D4A0 DA50 5D55 56A0 A6D0 55D4
52D0 A9B8 A950 B4A0 B6A6 AD50 55A0 ABA4 A5B0 52B0
B273 6930 7337 6AA0 AD50 4B55 4B6F A570 54E4 D260
E968 D520 DAA0 6AA6 56DF 4AE0 A9D4 A4D0 D150 F252
D520 C08B
"""
FIRST_YEAR = 1900
# 1914: 9th month 29 days, 10th month 30 days (from 17 November).
CORRECTIONS = {1914: 0xD255}
NEW_YEAR_1900 = datetime.date(1900, 1, 31)


def words():
    w = [int(w, 16) for w in WORDS.split()]
    for year, word in CORRECTIONS.items():
        w[year - FIRST_YEAR] = word
    return w


def lunar_months():
    """(first day, lunar year, month, leap, length) of every month of 1900..2100."""
    w = words()
    months = []
    day = NEW_YEAR_1900
    for i in range(2100 - FIRST_YEAR + 1):
        leap = w[i] & 15
        leap = 0 if leap == 15 else leap
        for m in range(1, 13):
            length = 30 if w[i] >> (16 - m) & 1 else 29
            months.append((day, FIRST_YEAR + i, m, False, length))
            day += datetime.timedelta(days=length)
            if m == leap:
                length = 30 if w[i + 1] & 15 == 15 else 29
                months.append((day, FIRST_YEAR + i, m, True, length))
                day += datetime.timedelta(days=length)
    return months


def year_entry(year, months):
    """The four bytes of Gregorian year `year`."""
    jan1 = datetime.date(year, 1, 1)
    first = max(i for i, m in enumerate(months) if m[0] <= jan1)
    start, _, number, _, _ = months[first]
    assert number in (11, 12)
    byte0 = (0x80 if number == 12 else 0) | ((jan1 - start).days + 1)
    mask = 0
    for slot in range(16):
        m = months[first + slot]
        if m[1] <= 2050 and m[4] == 30:
            mask |= 1 << (15 - slot)
    leap = leap_month(year)
    if leap:  # the leap month begins within the year
        assert any(m[1] == year and m[3] and m[0].year == year for m in months)
    return [byte0, mask >> 8, mask & 0xFF, leap]


def leap_month(year):
    nibble = words()[year - FIRST_YEAR] & 15
    return 0 if nibble == 15 else nibble


def rows(values, per_row, fmt):
    lines = []
    for i in range(0, len(values), per_row):
        lines.append("    " + ", ".join(fmt(v) for v in values[i:i + per_row]) + ",")
    return "\n".join(lines)


def main():
    months = lunar_months()
    entries = [year_entry(y, months) for y in range(1901, 2051)]
    print("// LunarYearTable, 1901..2050")
    print(rows(entries, 4, lambda e: "{" + ", ".join("0x%02X" % b for b in e) + "}"))
    nibbles = [w & 15 for w in words()[:2100 - FIRST_YEAR + 1]]
    print("// LeapMonthTable, 1900..2100")
    print(rows(nibbles, 10, str))


if __name__ == "__main__":
    main()
