#!/usr/bin/env python3
"""Reminders written as iCalendar to-dos with the icalendar library, put into the reminders
store's folder, and what capture into the inbox should make of them, worked out independently.

  reminders_oracle.py write STORE_FOLDER LIST_IDENTIFIER
    Reads the to-dos back from their iCalendar text and writes "<LIST_IDENTIFIER>.calendar",
    the store's property-list form of a reminders list holding them. Prints the expectation:
    "task NAME|DUE|RULE|METHOD" for each to-do that becomes an inbox action and "left UID" for
    each that stays in the list, each group sorted. DUE is the due moment as
    YYYY-MM-DDTHH:MM:SSZ (empty without one), RULE the repetition text, METHOD "fixed" with a
    rule.

  reminders_oracle.py read CACHE STORE_FOLDER LIST_IDENTIFIER
    The same lines for what happened: the inbox actions of the SQLite cache and the reminders
    the list's file still holds.
"""
import datetime
import os
import plistlib
import sqlite3
import sys

import icalendar

REFERENCE = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)
UTC = datetime.timezone.utc
FREQUENCIES = {"DAILY": 0, "WEEKLY": 1, "MONTHLY": 2, "YEARLY": 3}


def todos_ics():
    def at(day, hour, minute=0):
        return datetime.datetime(2026, 3, day, hour, minute, tzinfo=UTC)

    calendar = icalendar.Calendar()
    calendar.add("prodid", "-//reminders oracle//")
    calendar.add("version", "2.0")

    def todo(uid, summary, **parts):
        item = icalendar.Todo()
        item.add("uid", uid)
        item.add("summary", summary)
        for name in ("due", "description", "status"):
            if name in parts:
                item.add(name, parts[name])
        for rule in parts.get("rrules", []):
            item.add("rrule", rule)
        for attendee in parts.get("attendees", []):
            item.add("attendee", attendee)
        for trigger in parts.get("alarms", []):
            alarm = icalendar.Alarm()
            alarm.add("action", "DISPLAY")
            alarm.add("description", summary)
            alarm.add("trigger", trigger)
            item.add_component(alarm)
        calendar.add_component(item)

    todo("plain", "Call the plumber")
    todo("due", "Pay the rent", due=at(12, 9))
    todo("due-and-alarm", "File the taxes", due=at(14, 17, 30), alarms=[at(13, 8)])
    todo("alarm", "Water the plants", alarms=[at(11, 7, 15)])
    todo("relative", "Book the table", alarms=[datetime.timedelta(minutes=-15)])
    todo("noted", "Pick up the parcel", description="ticket 4411, counter 3")
    todo("weekly", "Take out the bins", due=at(16, 19), rrules=[{"freq": "WEEKLY", "interval": 2, "count": 5}])
    todo("monthly", "Check the smoke alarm", rrules=[{"freq": "MONTHLY", "count": 12}])
    todo("yearly", "Renew the insurance", rrules=[{"freq": "YEARLY", "interval": 1}])
    todo("done", "Buy stamps", status="COMPLETED")
    todo("shared", "Plan the trip", attendees=["mailto:ann@example.com"])
    todo("two-rules", "Stretch", rrules=[{"freq": "DAILY"}, {"freq": "WEEKLY"}])
    todo("two-alarms", "Dentist", alarms=[at(18, 8), at(18, 9)])
    return calendar.to_ical()


def read_todos(text):
    todos = []
    for component in icalendar.Calendar.from_ical(text).walk("VTODO"):
        due = component.decoded("due") if "due" in component else None
        alarms = []
        for alarm in component.walk("VALARM"):
            trigger = alarm.decoded("trigger")
            if isinstance(trigger, datetime.timedelta):
                alarms.append(("relative", trigger.total_seconds()))
            else:
                alarms.append(("absolute", trigger.astimezone(UTC)))
        rules = component.get("rrule", [])
        if not isinstance(rules, list):
            rules = [rules]
        attendees = component.get("attendee", [])
        if not isinstance(attendees, list):
            attendees = [attendees]
        todos.append({
            "uid": str(component.get("uid")),
            "title": str(component.get("summary")),
            "notes": str(component.get("description")) if "description" in component else None,
            "due": due.astimezone(UTC) if due is not None else None,
            "completed": str(component.get("status", "")).upper() == "COMPLETED",
            "attendees": [str(a) for a in attendees],
            "alarms": alarms,
            "rules": [{"freq": r["FREQ"][0], "interval": r.get("INTERVAL", [1])[0], "count": r.get("COUNT", [None])[0]}
                      for r in rules],
        })
    return todos


def store_item(todo):
    item = {"Identifier": todo["uid"], "Title": todo["title"]}
    if todo["notes"] is not None:
        item["Notes"] = todo["notes"]
    if todo["completed"]:
        item["Completed"] = True
    if todo["due"] is not None:
        due = todo["due"]
        item["DueDate"] = {"Year": due.year, "Month": due.month, "Day": due.day, "Hour": due.hour,
                           "Minute": due.minute}
    if todo["attendees"]:
        item["Attendees"] = [a.replace("mailto:", "") for a in todo["attendees"]]
    if todo["alarms"]:
        item["Alarms"] = [{"AbsoluteDate": value.replace(tzinfo=None)} if kind == "absolute"
                          else {"RelativeOffset": value} for kind, value in todo["alarms"]]
    if todo["rules"]:
        rules = []
        for rule in todo["rules"]:
            stored = {"Frequency": FREQUENCIES[rule["freq"]], "Interval": rule["interval"]}
            if rule["count"]:
                stored["OccurrenceCount"] = rule["count"]
            rules.append(stored)
        item["RecurrenceRules"] = rules
    return item


def moment_text(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ") if moment is not None else ""


def rule_text(rule):
    text = "FREQ=%s" % rule["freq"]
    if rule["interval"] != 1:
        text += ";INTERVAL=%d" % rule["interval"]
    if rule["count"]:
        text += ";COUNT=%d" % rule["count"]
    return text


def expectation(todos):
    tasks, left = [], []
    for todo in todos:
        absolute = [value for kind, value in todo["alarms"] if kind == "absolute"]
        if todo["completed"] or todo["attendees"] or len(absolute) > 1 or len(todo["rules"]) > 1:
            left.append(todo["uid"])
            continue
        due = todo["due"] or (absolute[0] if absolute else None)
        rule = rule_text(todo["rules"][0]) if todo["rules"] else ""
        tasks.append("%s|%s|%s|%s" % (todo["title"], moment_text(due), rule, "fixed" if rule else ""))
    return tasks, left


def report(tasks, left):
    for line in sorted(tasks):
        print("task", line)
    for uid in sorted(left):
        print("left", uid)


def write(folder, identifier):
    todos = read_todos(todos_ics())
    contents = {"Identifier": identifier, "Title": "Reminders", "EntityType": 1,
                "Items": [store_item(todo) for todo in todos]}
    path = os.path.join(folder, identifier + ".calendar")
    with open(path + ".new", "wb") as file:
        plistlib.dump(contents, file)
    os.replace(path + ".new", path)
    report(*expectation(todos))


def read(cache, folder, identifier):
    connection = sqlite3.connect("file:%s?mode=ro" % cache, uri=True)
    tasks = []
    for name, due, rule, method in connection.execute(
            "SELECT name, dateDue, repetitionRuleString, repetitionMethodString FROM Task WHERE inInbox = 1"):
        moment = REFERENCE + datetime.timedelta(seconds=due) if due is not None else None
        tasks.append("%s|%s|%s|%s" % (name, moment_text(moment), rule or "", method or ""))
    with open(os.path.join(folder, identifier + ".calendar"), "rb") as file:
        items = plistlib.load(file).get("Items", [])
    report(tasks, [item["Identifier"] for item in items])


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(*sys.argv[2:4])
    else:
        read(*sys.argv[2:5])
