#!/usr/bin/env python3
"""Reads what transaction zips say of the tasks' completion, with Python's standard library.

  completion_oracle.py ZIP...
    prints, for each task element of each zip's contents.xml, in order,
    "task ID OP dateCompleted=VALUE": OP is the element's op ("insert" when it has none), VALUE
    the text of its dateCompleted ("" for an empty element, "-" when the element has none).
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
            completed = element.find(NAMESPACE + "dateCompleted")
            value = "-" if completed is None else (completed.text or "")
            print("task %s %s dateCompleted=%s" % (element.get("id"), element.get("op", "insert"), value))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    main(sys.argv[1:])
