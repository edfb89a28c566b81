#!/usr/bin/env python3
"""Events made with the icalendar library, written into the calendar store's folder, and the
forecast's rules worked out for them independently.

  calendar_oracle.py STORE_FOLDER ZONE YYYY-MM-DD START_HOUR END_HOUR
    Writes "1-ics.calendar" (the store's property-list form of the events read back from their
    iCalendar text) and prints, for the day, "hour H NAMES" for each hour some event covers and
    "lane NAME L" for each event whose bar shows between the strip's hours.
"""
import datetime
import math
import os
import plistlib
import sys
import zoneinfo

import icalendar


def events_ics(day, zone):
    def at(offset_days, hour, minute=0):
        d = day + datetime.timedelta(days=offset_days)
        # Written in UTC: the library's own zone handling predates zoneinfo.
        return datetime.datetime(d.year, d.month, d.day, hour, minute, tzinfo=zone).astimezone(datetime.timezone.utc)

    specs = [
        ("all-day", day, day + datetime.timedelta(days=1), None),
        ("cancelled", at(0, 10), at(0, 11), "CANCELLED"),
        ("overnight", at(-1, 22), at(0, 8, 30), None),
        ("previous-evening", at(-1, 23), at(0, 0), None),
        ("zero-length", at(0, 9), at(0, 9), None),
        ("nine-to-ten", at(0, 9), at(0, 10), None),
        ("half-nine", at(0, 9, 30), at(0, 10, 15), None),
        ("late", at(0, 23, 30), at(1, 1), None),
        ("meeting-a", at(0, 14), at(0, 15), None),
        ("meeting-b", at(0, 14), at(0, 15), None),
        ("meeting-c", at(0, 13, 45), at(0, 14, 15), None),
    ]
    calendar = icalendar.Calendar()
    calendar.add("prodid", "-//forecast oracle//")
    calendar.add("version", "2.0")
    for uid, start, end, status in specs:
        event = icalendar.Event()
        event.add("uid", uid)
        event.add("summary", uid)
        event.add("dtstart", start)
        event.add("dtend", end)
        if status:
            event.add("status", status)
        calendar.add_component(event)
    return calendar.to_ical()


def utc(value, zone):
    if isinstance(value, datetime.datetime):
        return value.astimezone(datetime.timezone.utc)
    return datetime.datetime(value.year, value.month, value.day, tzinfo=zone).astimezone(datetime.timezone.utc)


def read_events(text, zone):
    events = []
    for component in icalendar.Calendar.from_ical(text).walk("VEVENT"):
        start = component.decoded("dtstart")
        end = component.decoded("dtend")
        events.append({
            "uid": str(component.get("uid")),
            "all_day": not isinstance(start, datetime.datetime),
            "start": utc(start, zone),
            "end": utc(end, zone),
            "cancelled": str(component.get("status", "")).upper() == "CANCELLED",
        })
    return events


def write_store_file(folder, events):
    items = [{
        "Identifier": e["uid"], "Title": e["uid"],
        "StartDate": e["start"].replace(tzinfo=None), "EndDate": e["end"].replace(tzinfo=None),
        "AllDay": e["all_day"], "Status": 3 if e["cancelled"] else 0,
    } for e in events]
    contents = {"Identifier": "ics", "Title": "From iCalendar", "EntityType": 0, "Color": "#3366ff", "Items": items}
    with open(os.path.join(folder, "1-ics.calendar"), "wb") as out:
        plistlib.dump(contents, out)


def hours_of_day(moment, zone):
    local = moment.astimezone(zone)
    return local.hour + local.minute / 60


def main(folder, zone_name, day_text, start_hour, end_hour):
    zone = zoneinfo.ZoneInfo(zone_name)
    day = datetime.date.fromisoformat(day_text)
    start_hour, end_hour = int(start_hour), int(end_hour)
    events = read_events(events_ics(day, zone), zone)
    write_store_file(folder, events)

    begin = datetime.datetime(day.year, day.month, day.day, tzinfo=zone)
    following = day + datetime.timedelta(days=1)
    end_of_day = datetime.datetime(following.year, following.month, following.day, tzinfo=zone)
    shown = [e for e in events if not e["cancelled"] and e["end"] > begin and e["start"] < end_of_day]
    shown.sort(key=lambda e: (e["start"], e["end"], e["uid"]))

    by_hour = {}
    for e in shown:
        if e["all_day"]:
            hours = range(24)
        else:
            s = 0 if e["start"] <= begin else hours_of_day(e["start"], zone)
            t = 24 if e["end"] >= end_of_day else hours_of_day(e["end"], zone)
            first = math.floor(s)
            hours = range(first, min(24, first + max(1, math.ceil(t) - first)))
        for hour in hours:
            by_hour.setdefault(hour, []).append(e["uid"])
    for hour in sorted(by_hour):
        print("hour", hour, ",".join(by_hour[hour]))

    lanes = max([len(by_hour.get(h, [])) for h in range(start_hour, end_hour)] + [0])
    used = [[False] * lanes for _ in range(25)]
    for e in shown:
        before = e["start"] < begin
        after = e["end"] > end_of_day
        if e["all_day"]:
            s, t = (-1 if before else 0), (25 if after else 24)
        else:
            s = -1 if before else (0 if e["start"] == begin else hours_of_day(e["start"], zone))
            t = 25 if after else (24 if e["end"] == end_of_day else hours_of_day(e["end"], zone))
            t = max(t, s)
        if t <= start_hour or s >= end_hour:
            continue
        low, high = max(s, 0), min(t, 24)
        covered = [k for k in range(math.floor(low), 25) if k <= high and (k == low or k < high)] or [math.floor(low)]
        lane = next((l for l in range(lanes) if all(not used[k][l] for k in covered)), lanes)
        if lane < lanes:
            for k in covered:
                used[k][lane] = True
        print("lane", e["uid"], lane)


if __name__ == "__main__":
    main(*sys.argv[1:6])
