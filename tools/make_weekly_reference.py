#!/usr/bin/python3
"""Weekly reminder occurrences from an independent recurrence engine, written
to tests/data/events/weekly.txt.

Each case is a weekly series (a start, an interval of N weeks, a weekday
list in the store's form: digits 0 Sunday .. 6 Saturday joined by commas)
and a moment; the expected answer is the first occurrence not before the
moment, from dateutil's rrule (weeks starting on Monday, counted from the
start's week; only listed weekdays occur, the start included when listed).

Line: start|N|weekdays|moment|occurrence, date-times as YYYY-MM-DD HH:MM:SS.

Run: python3 tools/make_weekly_reference.py  (needs dateutil, Debian's python3-dateutil)
"""
import datetime
import os
import random

from dateutil.rrule import WEEKLY, MO, TU, WE, TH, FR, SA, SU, rrule

# Store digit -> rrule weekday.
DAYS = {0: SU, 1: MO, 2: TU, 3: WE, 4: TH, 5: FR, 6: SA}


def fmt(t):
    return t.strftime("%Y-%m-%d %H:%M:%S")


def main():
    rng = random.Random(20240520)
    lines = []
    for _ in range(400):
        start = datetime.datetime(2019, 1, 1) + datetime.timedelta(
            days=rng.randrange(0, 8 * 365), minutes=rng.randrange(0, 24 * 60))
        every = rng.choice([1, 1, 1, 2, 2, 3, 4, 9])
        digits = sorted(rng.sample(range(7), rng.randrange(1, 8)))
        moment = start + datetime.timedelta(
            seconds=rng.randrange(-30 * 86400, 3 * 365 * 86400))
        if rng.random() < 0.1:
            moment = start  # exactly at the start
        series = rrule(WEEKLY, interval=every, byweekday=[DAYS[d] for d in digits],
                       dtstart=start, wkst=MO)
        lines.append("|".join([fmt(start), str(every), ",".join(map(str, digits)),
                               fmt(moment), fmt(series.after(moment, inc=True))]))
    out = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "events", "weekly.txt")
    with open(out, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
