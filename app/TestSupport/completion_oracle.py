#!/usr/bin/env python3
"""Reads what transaction zips say of the tasks' completion, with Python's standard library.

  completion_oracle.py ZIP...
    prints, for each task element of each zip's contents.xml, in order,
    "task ID OP completed=VALUE": OP is the element's op ("insert" when it has none), VALUE the
    text of its completed element, the task's dateCompleted ("-" when it has none: an update
    carries the whole task, so a missing date is a cleared one).
"""
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

NAMESPACE = "{http://www.tarvelworks.com/namespace/Vornix/v1}"


def main(paths):
    for path in paths:
        with zipfile.ZipFile(path) as archive:
            root = ElementTree.fromstring(archive.read("contents.xml"))
        for element in root:
            if element.tag != NAMESPACE + "task":
                continue
            completed = element.find(NAMESPACE + "completed")
            value = "-" if completed is None else (completed.text or "")
            print("task %s %s completed=%s" % (element.get("id"), element.get("op", "insert"), value))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    main(sys.argv[1:])
