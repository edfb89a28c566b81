#!/usr/bin/env python3
"""The due-soon calendar file against the store it was made from, each worked out independently.

  due_soon_calendar_oracle.py expected CACHE NOW ZONE
    From the SQLite cache: the remaining actions (not completed, in the inbox or in an active
    project) due from the start of today in ZONE to the start of the fourteenth day after it
    (NOW in seconds since 2001-01-01 UTC), soonest first, and the alarm the document's setting
    "ReminderCalendarAlarmIndex" chooses. Prints one line per action:
    UID|DUE|SUMMARY|TRIGGER, DUE as YYYY-MM-DD HH:MM:SS in UTC, SUMMARY "Due: " and the name as
    a JSON string, TRIGGER the alarm's offset in seconds.

  due_soon_calendar_oracle.py file ICS
    The same lines read from the calendar file with the icalendar library, in the file's order,
    after checking the calendar's name and that each event is a moment in UTC with one alarm.
"""
import datetime
import json
import plistlib
import sqlite3
import sys
import zoneinfo

import icalendar

REFERENCE = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)
WINDOW_DAYS = 14
# Minutes before the due moment for each alarm choice; any other choice alarms an hour before.
ALARM_MINUTES = [0, 5, 15, 30, 60]


def line(uid, due, summary, trigger_seconds):
    return "%s|%s|%s|%d" % (uid, due.astimezone(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S"),
                            json.dumps(summary), trigger_seconds)


def alarm_index(connection):
    row = connection.execute("SELECT valueData FROM Setting WHERE persistentIdentifier = 'ReminderCalendarAlarmIndex'")
    found = row.fetchone()
    return plistlib.loads(found[0]) if found and found[0] is not None else 0


def expected(cache, now_seconds, zone_name):
    zone = zoneinfo.ZoneInfo(zone_name)
    now = REFERENCE + datetime.timedelta(seconds=float(now_seconds))
    today = now.astimezone(zone).date()
    start = datetime.datetime(today.year, today.month, today.day, tzinfo=zone)
    last = today + datetime.timedelta(days=WINDOW_DAYS)
    end = datetime.datetime(last.year, last.month, last.day, tzinfo=zone)

    connection = sqlite3.connect("file:%s?mode=ro" % cache, uri=True)
    index = alarm_index(connection)
    minutes = ALARM_MINUTES[index] if 0 <= index < len(ALARM_MINUTES) else 60
    due = []
    for uid, name, due_seconds in connection.execute(
            "SELECT persistentIdentifier, name, effectiveDateDue FROM Task "
            "WHERE dateCompleted IS NULL AND effectiveDateDue IS NOT NULL "
            "AND (inInbox = 1 OR effectiveContainingProjectInfoActive = 1)"):
        moment = REFERENCE + datetime.timedelta(seconds=due_seconds)
        if start <= moment < end:
            due.append((moment, uid, name))
    for moment, uid, name in sorted(due):
        print(line(uid, moment, "Due: " + name, -60 * minutes))


def read_file(path):
    with open(path, "rb") as file:
        calendar = icalendar.Calendar.from_ical(file.read())
    assert str(calendar["X-WR-CALNAME"]) == "Vornix Reminders"
    for event in calendar.walk("VEVENT"):
        start = event.decoded("DTSTART")
        assert start.utcoffset() == datetime.timedelta(0), start
        assert event.decoded("DTEND") == start
        alarms = event.walk("VALARM")
        assert len(alarms) == 1
        trigger = alarms[0].decoded("TRIGGER")
        print(line(str(event["UID"]), start, event.decoded("SUMMARY").decode("utf-8"), trigger.total_seconds()))


if __name__ == "__main__":
    if sys.argv[1] == "expected":
        expected(*sys.argv[2:5])
    else:
        read_file(sys.argv[2])
