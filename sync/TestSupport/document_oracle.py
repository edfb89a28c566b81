#!/usr/bin/env python3
"""Reads what the document exporters and the pasteboard writer produce, with Python's standard
library only.

  document_oracle.py export SOURCE COPY   replays the transaction log of the SOURCE folder and checks
                                          that COPY holds one root standing for it; prints "ok"
  document_oracle.py pasteboard FILE      prints the roots, the references and each attachment's
                                          inline file as "name=<decoded bytes>"
"""
import base64
import os
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

NAME = re.compile(r"^(\d{14})=([A-Za-z0-9_+-]+)\+([A-Za-z0-9_-]+)\.zip$")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def transactions(folder):
    names = [n for n in os.listdir(folder) if NAME.match(n)]
    return sorted(names, key=lambda n: (NAME.match(n).group(1), n))


def canonical(element):
    copy = ET.fromstring(ET.tostring(element))
    copy.attrib.pop("op", None)
    for node in copy.iter():
        node.tail = (node.tail or "").strip() or None
        node.text = (node.text or "").strip() or None
    return ET.tostring(copy)


def replay(folder):
    """Each live object's last element, and the transaction whose zip last carried its files."""
    state, files = {}, {}
    for name in transactions(folder):
        with zipfile.ZipFile(os.path.join(folder, name)) as archive:
            root = ET.fromstring(archive.read("contents.xml"))
            for element in root:
                identifier, op = element.get("id"), element.get("op", "insert")
                if op == "delete":
                    state.pop(identifier, None)
                elif op != "reference" or identifier not in state:
                    state[identifier] = element
            carried = {}
            for entry in archive.namelist():
                parts = entry.split("/")
                if len(parts) > 2 and parts[0] == "data":
                    carried.setdefault(parts[1], []).append((entry, archive.read(entry)))
            files.update(carried)
    return state, files


def check_export(source, copy):
    names = transactions(copy)
    if len(os.listdir(copy)) != 1 or len(names) != 1:
        return "copy holds %r" % sorted(os.listdir(copy))
    match = NAME.match(names[0])
    log = transactions(source)
    source_root, last = NAME.match(log[0]), NAME.match(log[-1])
    if match.group(1) != "0" * 14 or match.group(2) != source_root.group(2) or match.group(3) != last.group(3):
        return "root %s does not continue %s ... %s" % (names[0], log[0], log[-1])
    state, files = replay(source)
    with zipfile.ZipFile(os.path.join(copy, names[0])) as archive:
        written = ET.fromstring(archive.read("contents.xml"))
        got = {element.get("id"): element for element in written}
        if any(element.get("op") for element in written):
            return "an element has an operation"
        if set(got) != set(state):
            return "objects %s, log %s" % (sorted(got), sorted(state))
        for identifier, element in state.items():
            if canonical(element) != canonical(got[identifier]):
                return "%s differs: %s / %s" % (identifier, canonical(got[identifier]), canonical(element))
        entries = {}
        for entry in archive.namelist():
            parts = entry.split("/")
            if len(parts) > 2 and parts[0] == "data":
                entries.setdefault(parts[1], []).append((entry, archive.read(entry)))
        expected = {k: v for k, v in files.items() if k in state}
        if entries != expected:
            return "files %r, log %r" % (entries, expected)
    return "ok"


def describe_pasteboard(path):
    root = ET.parse(path).getroot()
    roots = [e.get("idref") for e in root if local(e.tag) == "root"]
    references = sorted(e.get("id") for e in root if e.get("op") == "reference")
    lines = ["roots=" + " ".join(roots), "references=" + " ".join(references)]
    for element in root:
        if local(element.tag) != "attachment":
            continue
        name = element.find("{*}flat-file-name")
        contents = element.find("{*}flat-file-contents")
        if name is not None and contents is not None:
            lines.append("%s=%s" % (name.text, base64.b64decode(contents.text or "").decode("utf-8")))
    return "\n".join(lines)


if __name__ == "__main__":
    if sys.argv[1] == "export":
        print(check_export(sys.argv[2], sys.argv[3]))
    elif sys.argv[1] == "pasteboard":
        print(describe_pasteboard(sys.argv[2]))
    else:
        sys.exit("unknown command " + sys.argv[1])
