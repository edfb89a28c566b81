#!/usr/bin/env python3
"""An outside computation of the due-soon notifications, and an outside reading of the journal
that the system's local-notification scheduler keeps.

  due_soon_oracle.py expected CACHE NOW ZONE COALESCE_SECONDS LIMIT FOREGROUND
    From the SQLite cache: the remaining actions (not completed, in the inbox or in an active
    project) due from the start of today in ZONE to the start of the fourteenth day after it and
    later than NOW (seconds since 2001-01-01 UTC), soonest first; each group opens at an action
    due COALESCE_SECONDS or more after the group's first and is named by that first action; at
    most LIMIT groups. Prints "FIRE|BODY" per notification, FIRE in whole seconds since 2001,
    BODY "Due: NAME" or "Due: NAME (and N more)", with " [foreground]" when FOREGROUND is 1.

  due_soon_oracle.py journal JOURNAL
    The scheduled notifications of the journal (an XML property list) in the same form, in the
    journal's order.
"""
import datetime
import plistlib
import sqlite3
import sys
import zoneinfo

REFERENCE = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)
WINDOW_DAYS = 14


def seconds(moment):
    return round((moment - REFERENCE).total_seconds())


def local_midnight(day, zone):
    return datetime.datetime(day.year, day.month, day.day, tzinfo=zone)


def expected(cache, now_seconds, zone_name, coalesce, limit, foreground):
    zone = zoneinfo.ZoneInfo(zone_name)
    now = REFERENCE + datetime.timedelta(seconds=float(now_seconds))
    coalesce = float(coalesce)
    limit = int(limit)
    foreground = foreground == "1"
    today = now.astimezone(zone).date()
    start = local_midnight(today, zone)
    end = local_midnight(today + datetime.timedelta(days=WINDOW_DAYS), zone)

    connection = sqlite3.connect("file:%s?mode=ro" % cache, uri=True)
    rows = connection.execute(
        "SELECT name, effectiveDateDue FROM Task "
        "WHERE dateCompleted IS NULL AND effectiveDateDue IS NOT NULL "
        "AND (inInbox = 1 OR effectiveContainingProjectInfoActive = 1)")
    due = []
    for name, due_seconds in rows:
        moment = REFERENCE + datetime.timedelta(seconds=due_seconds)
        if start <= moment < end and moment > now:
            due.append((moment, name))
    due.sort()

    groups = []
    for moment, name in due:
        if groups and coalesce > 0 and (moment - groups[-1][0]).total_seconds() < coalesce:
            groups[-1][2] += 1
            continue
        if len(groups) == limit:
            break
        groups.append([moment, name, 0])
    for moment, name, more in groups:
        body = "Due: %s" % name if more == 0 else "Due: %s (and %d more)" % (name, more)
        print("%d|%s%s" % (seconds(moment), body, " [foreground]" if foreground else ""))


def journal(path):
    with open(path, "rb") as file:
        entries = plistlib.load(file)
    for notification in entries.get("scheduled", []):
        fire = notification["fireDate"].replace(tzinfo=datetime.timezone.utc)
        info = notification.get("userInfo", {})
        flag = " [foreground]" if info.get("DueSoonTaskNotificationScheduledInForeground") else ""
        print("%d|%s%s" % (seconds(fire), notification["alertBody"], flag))


if __name__ == "__main__":
    if sys.argv[1] == "expected":
        expected(*sys.argv[2:8])
    else:
        journal(sys.argv[2])
