#!/usr/bin/env python3
"""Outside readings for the item editors' tests, with Python's standard library only.

  editors_oracle.py transaction ZIP
    one line "ENTITY OP ID" per element of the transaction's contents.xml, each followed by
    "  TAG VALUE" for its child elements (VALUE is the text, or "@ID" for a reference).
  editors_oracle.py task CACHE NAME
    the cache's row of the task of that name as
    "name|flagged|inInbox|context name|parent name|project status", "-" for none; "missing" when
    no task has the name.
  editors_oracle.py candidates CACHE KIND MOVED SHOW_DROPPED
    the destinations a move picker offers for the object MOVED (its persistent identifier) of
    KIND "context", "folder" or "action", walked depth first in rank order (then date added)
    over the cache's tables, as "LEVEL:NAME" lines. Dropped contexts and folders are walked only
    when SHOW_DROPPED is 1; the moved object and its descendants, and completed actions, never.
  editors_oracle.py parked PLIST
    the parked quick entries of a preferences file: "count N", then per entry key in number
    order "KEY name=NAME note=NOTE flagged=FLAG" and "  attachment NAME NUMBER" per attachment.
  editors_oracle.py members ZIP
    the member names of a zip archive, sorted, one a line.
"""
import plistlib
import sqlite3
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

NAMESPACE = "{http://www.tarvelworks.com/namespace/Vornix/v1}"


def transaction(path):
    with zipfile.ZipFile(path) as archive:
        root = ElementTree.fromstring(archive.read("contents.xml"))
    for element in root:
        print(element.tag.replace(NAMESPACE, ""), element.get("op") or "insert", element.get("id"))
        for child in element:
            value = "@" + child.get("idref") if child.get("idref") is not None else (child.text or "")
            print(" ", child.tag.replace(NAMESPACE, ""), value.strip())


def connect(cache):
    return sqlite3.connect("file:%s?mode=ro" % cache, uri=True)


def task(cache, name):
    db = connect(cache)
    row = db.execute(
        "SELECT t.name, t.flagged, t.inInbox, c.name, p.name, pi.status FROM Task t "
        "LEFT JOIN Context c ON c.persistentIdentifier = t.context "
        "LEFT JOIN Task p ON p.persistentIdentifier = t.parent "
        "LEFT JOIN ProjectInfo pi ON pi.pk = p.projectInfo "
        "WHERE t.name = ?", (name,)).fetchone()
    print("missing" if row is None else "|".join("-" if value is None else str(value) for value in row))


def walk(rows, parent, level, moved, lines):
    """rows: (id, name, parent, rank, dateAdded, kept) tuples."""
    children = sorted((row for row in rows if row[2] == parent), key=lambda row: (row[3], row[4] or 0))
    for identifier, name, _, _, _, kept in children:
        if identifier == moved or not kept:
            continue
        lines.append("%d:%s" % (level, name))
        walk(rows, identifier, level + 1, moved, lines)


def candidates(cache, kind, moved, show_dropped):
    db = connect(cache)
    lines = []
    if kind in ("context", "folder"):
        table = "Context" if kind == "context" else "Folder"
        rows = [(i, n, p, r, d, bool(a) or show_dropped) for i, n, p, r, d, a in db.execute(
            "SELECT persistentIdentifier, name, parent, rank, dateAdded, active FROM %s" % table)]
        walk(rows, None, 1, moved, lines)
    else:
        # Within the moved action's project, or among the inbox items when it has none.
        project, in_inbox = db.execute(
            "SELECT containingProjectInfo, inInbox FROM Task WHERE persistentIdentifier = ?", (moved,)).fetchone()
        rows = [(i, n, p, r, d, c is None) for i, n, p, r, d, c in db.execute(
            "SELECT persistentIdentifier, name, parent, rank, dateAdded, dateCompleted FROM Task")]
        if in_inbox or project is None:
            top = [row for row in rows if db.execute(
                "SELECT inInbox AND parent IS NULL FROM Task WHERE persistentIdentifier = ?", (row[0],)).fetchone()[0]]
            for identifier, name, _, _, _, kept in sorted(top, key=lambda row: (row[3], row[4] or 0)):
                if identifier == moved or not kept:
                    continue
                lines.append("1:%s" % name)
                walk(rows, identifier, 2, moved, lines)
        else:
            (root,) = db.execute("SELECT task FROM ProjectInfo WHERE pk = ?", (project,)).fetchone()
            walk(rows, root, 1, moved, lines)
    for line in lines:
        print(line)


def parked(path):
    with open(path, "rb") as handle:
        defaults = plistlib.load(handle)
    print("count", defaults.get("QuickEntryCount", 0))
    keys = sorted((key for key in defaults if key.startswith("QuickEntry-")), key=lambda key: int(key[11:]))
    for key in keys:
        entry = defaults[key]
        print(key, "name=%s" % entry.get("name", ""), "note=%s" % entry.get("plainTextNote", ""),
              "flagged=%s" % entry.get("flagged", False))
        for attachment in entry.get("attachments", []):
            print("  attachment", attachment.get("name"), attachment.get("attachmentNumber"))


def members(path):
    with zipfile.ZipFile(path) as archive:
        for name in sorted(archive.namelist()):
            print(name)


def main(arguments):
    commands = {
        "transaction": (transaction, 1),
        "task": (task, 2),
        "candidates": (lambda cache, kind, moved, dropped: candidates(cache, kind, moved, dropped == "1"), 4),
        "parked": (parked, 1),
        "members": (members, 1),
    }
    if not arguments or arguments[0] not in commands or len(arguments) - 1 != commands[arguments[0]][1]:
        raise SystemExit(__doc__)
    function, _ = commands[arguments[0]]
    function(*arguments[1:])


if __name__ == "__main__":
    main(sys.argv[1:])
