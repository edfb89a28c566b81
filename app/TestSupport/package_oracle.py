#!/usr/bin/env python3
"""An outside reading of the application's document package, with Python's standard library.

  package_oracle.py PACKAGE CACHE
    prints "zips N" and "roots N" (transactions whose name starts with the root date), then the
    objects that applying the zips in the order of their history leaves, one line each as "ENTITY|NAME" sorted
    (tasks, folders and contexts), and "completed|NAME" for each of those tasks that has a
    completion date; then "cache-task NAME" for each task row of the SQLite cache and
    "cache-completed NAME" for each of them with a completion date.
"""
import os
import re
import sqlite3
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

NAMESPACE = "{http://www.tarvelworks.com/namespace/Vornix/v1}"
ROOT_DATE = "00000000000000="
# DATE=PREVIOUS[+PREVIOUS...]+IDENTIFIER.zip
TRANSACTION_NAME = re.compile(r"^\d{14}=([A-Za-z0-9_+-]+)\+([A-Za-z0-9_-]+)\.zip$")


def text_of(element, tag):
    found = element.find(NAMESPACE + tag)
    return None if found is None else (found.text or "")


def apply_zip(path, state):
    """state maps (entity, id) to [name, completion date or None]."""
    with zipfile.ZipFile(path) as archive:
        root = ElementTree.fromstring(archive.read("contents.xml"))
    for element in root:
        entity = element.tag.replace(NAMESPACE, "")
        key = (entity, element.get("id"))
        operation = element.get("op")
        if operation == "delete":
            state.pop(key, None)
            continue
        name = text_of(element, "name")
        # An update carries the whole object: a completion date it lacks has been cleared.
        completed = text_of(element, "completed") or None
        if operation == "update":
            if key in state:
                if name is not None:
                    state[key][0] = name
                state[key][1] = completed
            continue
        state[key] = [name or "", completed]


def in_history_order(names):
    """Each transaction after the ones it follows, as its name says. The date in a name is no
    guide: saves made in the same second carry the same one, and the identifiers after it then
    decide the names' order."""
    parsed = {}
    for name in names:
        match = TRANSACTION_NAME.match(name)
        parsed[name] = (match.group(1).split("+"), match.group(2)) if match else ([], name)
    made = {identifier for _, identifier in parsed.values()}
    applied, ordered = set(), []
    waiting = sorted(names)
    while waiting:
        ready = [name for name in waiting
                 if all(previous in applied or previous not in made for previous in parsed[name][0])]
        if not ready:
            raise SystemExit("the transactions' history has a cycle: %s" % waiting)
        for name in ready:
            applied.add(parsed[name][1])
            ordered.append(name)
            waiting.remove(name)
    return ordered


def main(package, cache):
    zips = in_history_order([name for name in os.listdir(package) if name.endswith(".zip")])
    print("zips", len(zips))
    print("roots", sum(1 for name in zips if name.startswith(ROOT_DATE)))
    state = {}
    for name in zips:
        apply_zip(os.path.join(package, name), state)
    lines = ["%s|%s" % (entity, name) for (entity, _), (name, _) in state.items()]
    lines += ["completed|%s" % name for (entity, _), (name, completed) in state.items()
              if entity == "task" and completed]
    for line in sorted(lines):
        print(line)
    connection = sqlite3.connect("file:%s?mode=ro" % cache, uri=True)
    rows = connection.execute("SELECT name, dateCompleted IS NOT NULL FROM Task ORDER BY name").fetchall()
    for name, _ in rows:
        print("cache-task", name or "")
    for name, completed in rows:
        if completed:
            print("cache-completed", name or "")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
