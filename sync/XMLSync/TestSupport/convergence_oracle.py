#!/usr/bin/env python3
"""An outside reading of what several devices synced, with Python's standard library only.

  convergence_oracle.py expect ARCHIVE          prints the rows that applying the transactions in
                                                ARCHIVE (every save any device acknowledged, and
                                                the joins) in the history's order gives
  convergence_oracle.py rows DATABASE           prints the rows a device's cache holds
  convergence_oracle.py hints DATABASE FOLDER   prints each attachment whose transaction hint
                                                names no transaction of FOLDER

Rows: "task KEY|NAME|PARENT|CONTEXT|COMPLETED" (COMPLETED is "done" or empty) and
"attachment KEY|TASK|NAME", sorted. An insert of an existing object replaces it, as does an
update (of a missing one too); a reference inserts only what is missing; a delete of a missing
object is skipped.
"""
import gzip
import os
import re
import sqlite3
import sys
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "TestSupport"))
from transaction_oracle import application_order  # noqa: E402

NAME = re.compile(r"^(\d{14})=([A-Za-z0-9_+-]+)\+([A-Za-z0-9_-]+)\.zip$")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def idref(element, tag):
    for child in element:
        if local(child.tag) == tag and child.get("idref"):
            return child.get("idref")
    return ""


def text(element, tag):
    for child in element:
        if local(child.tag) == tag:
            return child.text or ""
    return None


def row(element):
    kind = local(element.tag)
    if kind == "task":
        return "task %s|%s|%s|%s|%s" % (element.get("id"), text(element, "name") or "", idref(element, "task"),
                                        idref(element, "context"), "done" if text(element, "completed") else "")
    if kind == "attachment":
        return "attachment %s|%s|%s" % (element.get("id"), idref(element, "task"), text(element, "name") or "")
    return None


def contents(path):
    with zipfile.ZipFile(path) as archive:
        data = archive.read("contents.xml")
    return ET.fromstring(gzip.decompress(data) if data[:2] == b"\x1f\x8b" else data)


def expect(folder):
    transactions = []
    for name in os.listdir(folder):
        match = NAME.match(name)
        if match:
            transactions.append({"name": name, "date": match.group(1), "sources": match.group(2).split("+"),
                                 "dest": match.group(3)})
    roots = [t for t in transactions if t["sources"] == ["ROOT"]]
    if len(roots) != 1:
        raise SystemExit("the archive holds %d roots" % len(roots))
    transactions.remove(roots[0])
    transactions.insert(0, roots[0])
    order = application_order(transactions, "ROOT")
    if len(order) != len(transactions):
        missing = sorted(t["name"] for t in transactions if t not in order)
        raise SystemExit("transactions outside the history: %s" % missing)
    state = {}
    for transaction in order:
        for element in contents(os.path.join(folder, transaction["name"])):
            line = row(element)
            if line is None:
                continue
            key = (local(element.tag), element.get("id"))
            op = element.get("op", "insert")
            if op == "delete":
                state.pop(key, None)
            elif op == "reference":
                state.setdefault(key, line)
            else:
                state[key] = line
    for line in sorted(state.values()):
        print(line)


def rows(path):
    connection = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    lines = ["task %s|%s|%s|%s|%s" % (key, name or "", parent or "", context or "", "done" if done else "")
             for key, name, parent, context, done in connection.execute(
                 "SELECT persistentIdentifier, name, parent, context, dateCompleted IS NOT NULL FROM Task")]
    lines += ["attachment %s|%s|%s" % (key, task or "", name or "")
              for key, task, name in connection.execute("SELECT persistentIdentifier, task, name FROM Attachment")]
    for line in sorted(lines):
        print(line)


def hints(path, folder):
    present = {NAME.match(n).group(3) for n in os.listdir(folder) if NAME.match(n)}
    present |= {n for n in os.listdir(folder) if NAME.match(n)}
    connection = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    for key, hint in connection.execute("SELECT persistentIdentifier, containingTransactionHint FROM Attachment"):
        if hint and hint not in present:
            print("attachment %s names %s" % (key, hint))


if __name__ == "__main__":
    if sys.argv[1:2] == ["expect"] and len(sys.argv) == 3:
        expect(sys.argv[2])
    elif sys.argv[1:2] == ["rows"] and len(sys.argv) == 3:
        rows(sys.argv[2])
    elif sys.argv[1:2] == ["hints"] and len(sys.argv) == 4:
        hints(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit(__doc__)
