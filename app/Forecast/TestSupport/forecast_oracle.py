#!/usr/bin/env python3
"""An outside bucketing of the forecast's remaining inbox actions, from the SQLite cache.

  forecast_oracle.py CACHE NOW ZONE DUE_SOON_SECONDS
    NOW is in seconds since 2001-01-01 UTC (the cache's own timestamps), ZONE a tz database
    name. Prints "segment I COUNT BADGE" for the nine segments: the past, seven days from
    today, and the future up to the first of the month a year after the eighth day. BADGE is 1
    when some action of the segment is overdue, else 2 when one is due soon and startable, else 0;
    the future has no badge with a due-soon interval under a week.
"""
import datetime
import sqlite3
import sys
import zoneinfo

REFERENCE = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)


def instant(seconds):
    return REFERENCE + datetime.timedelta(seconds=seconds)


def local_midnight(day, zone):
    return datetime.datetime(day.year, day.month, day.day, tzinfo=zone)


def main(cache, now_seconds, zone_name, due_soon):
    zone = zoneinfo.ZoneInfo(zone_name)
    now = instant(float(now_seconds))
    due_soon = float(due_soon)
    today = now.astimezone(zone).date()
    eighth = today + datetime.timedelta(days=7)
    month = eighth.month + 12
    future_end = local_midnight(datetime.date(eighth.year + (month - 1) // 12, (month - 1) % 12 + 1, 1), zone)
    bounds = [None] + [local_midnight(today + datetime.timedelta(days=i), zone) for i in range(8)] + [future_end]

    connection = sqlite3.connect("file:%s?mode=ro" % cache, uri=True)
    rows = connection.execute(
        "SELECT effectiveDateDue, effectiveDateToStart FROM Task "
        "WHERE dateCompleted IS NULL AND inInbox = 1 AND effectiveDateDue IS NOT NULL")
    segments = [[] for _ in range(9)]
    for due_seconds, start_seconds in rows:
        due = instant(due_seconds)
        start = instant(start_seconds) if start_seconds is not None else None
        for index in range(9):
            low, high = bounds[index], bounds[index + 1]
            if (low is None or due >= low) and due < high:
                segments[index].append((due, start))
                break
    for index, actions in enumerate(segments):
        badge = 0
        low = bounds[index]
        if actions and (low is None or low <= now) and any(due < now for due, _ in actions):
            badge = 1
        elif any(now <= due <= now + datetime.timedelta(seconds=due_soon) and (start is None or start < now)
                 for due, start in actions):
            badge = 2
        if index == 8 and due_soon < 7 * 86400:
            badge = 0
        print("segment", index, len(actions), badge)


if __name__ == "__main__":
    main(*sys.argv[1:5])
