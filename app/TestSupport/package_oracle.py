#!/usr/bin/env python3
"""An outside reading of the application's document package, with Python's standard library.

  package_oracle.py PACKAGE CACHE
    prints "zips N" and "roots N" (transactions whose name starts with the root date), then the
    objects that applying the zips in name order leaves, one line each as "ENTITY|NAME" sorted
    (tasks, folders and contexts), then "cache-task NAME" for each task row of the SQLite cache.
"""
import os
import sqlite3
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

NAMESPACE = "{http://www.tarvelworks.com/namespace/Vornix/v1}"
ROOT_DATE = "00000000000000="


def apply_zip(path, state):
    with zipfile.ZipFile(path) as archive:
        root = ElementTree.fromstring(archive.read("contents.xml"))
    for element in root:
        entity = element.tag.replace(NAMESPACE, "")
        key = (entity, element.get("id"))
        operation = element.get("op")
        if operation == "delete":
            state.pop(key, None)
            continue
        name = element.find(NAMESPACE + "name")
        if operation == "update":
            if name is not None and key in state:
                state[key] = name.text or ""
            continue
        state[key] = name.text if name is not None and name.text else ""


def main(package, cache):
    zips = sorted(name for name in os.listdir(package) if name.endswith(".zip"))
    print("zips", len(zips))
    print("roots", sum(1 for name in zips if name.startswith(ROOT_DATE)))
    state = {}
    for name in zips:
        apply_zip(os.path.join(package, name), state)
    for line in sorted("%s|%s" % (entity, value) for (entity, _), value in state.items()):
        print(line)
    connection = sqlite3.connect("file:%s?mode=ro" % cache, uri=True)
    for (name,) in connection.execute("SELECT name FROM Task ORDER BY name"):
        print("cache-task", name or "")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
