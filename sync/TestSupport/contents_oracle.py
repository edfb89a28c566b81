#!/usr/bin/env python3
"""An outside reading and writing of transaction contents, with Python's standard library only.

  contents_oracle.py describe FILE.xml   prints what a reader finds in a contents document
  contents_oracle.py zip FILE.zip        prints the entries of a transaction zip and checks them
  contents_oracle.py write FOLDER        writes documents of every element form into FOLDER
"""
import io
import sys
import zipfile
import xml.etree.ElementTree as ET

NAMESPACE = "http://www.tarvelworks.com/namespace/Vornix/v1"


def describe(path):
    data = open(path, "rb").read()
    data.decode("utf-8")  # the whole document is UTF-8
    namespaces = []
    root = None
    for event, item in ET.iterparse(io.BytesIO(data), events=("start-ns", "start")):
        if event == "start-ns":
            namespaces.append(item[1])
        elif root is None:
            root = item
    # The namespace declaration must come first: ElementTree reports it before the attributes,
    # and the start tag shows where it stands.
    if not data.split(b"<vornix", 1)[1].startswith(b' xmlns="'):
        raise SystemExit("xmlns is not the first attribute")
    print("namespace", " ".join(namespaces))
    print("root-attributes", " ".join(root.attrib.keys()))
    root = ET.fromstring(data)
    print("root", root.tag)
    for child in root:
        tag = child.tag.split("}")[-1]
        op = child.get("op")
        if op == "insert":
            raise SystemExit("insert written as an op attribute")
        print("object", tag, child.get("id"), op or "-", len(list(child)))
    print("indented", "yes" if b"\n  <" in data else "no")


def check_zip(path):
    with zipfile.ZipFile(path) as archive:
        bad = archive.testzip()
        if bad is not None:
            raise SystemExit("bad CRC in " + bad)
        for info in archive.infolist():
            if info.is_dir():
                raise SystemExit("folder entry " + info.filename)
            print("entry", info.filename, archive.read(info.filename)[:40].decode("utf-8", "replace").split("\n")[0])


def element(parent, tag, text=None, **attributes):
    made = ET.SubElement(parent, tag, {key.replace("_", "-"): value for key, value in attributes.items()})
    if text is not None:
        made.text = text
    return made


def document(namespace=NAMESPACE):
    root = ET.Element("vornix")
    root.set("xmlns", namespace)
    root.set("app-id", "org.example.other-device")
    root.set("app-version", "99")
    return root


def save(root, path):
    ET.ElementTree(root).write(path, encoding="UTF-8", xml_declaration=True)


def write(folder):
    # Every entity with each of its elements, in the order the vocabulary gives.
    root = document()
    setting = element(root, "setting", id="DueSoonInterval")
    element(setting, "added", "2012-05-14T08:00:00.000Z", order="3")
    plist = element(setting, "plist", version="1.0")
    element(plist, "integer", "7200")
    context = element(root, "context", id="c1")
    element(context, "added", "2012-05-14T08:00:00.000Z")
    element(context, "modified", "2012-05-15T08:00:00.000Z")
    element(context, "name", "Errands")
    element(context, "rank", "5")
    element(context, "hidden", "true")
    element(context, "prohibits-next-action", "true")
    element(context, "location", name="Shop", latitude="51.5", longitude="-0.25", radius="0.5",
            notificationFlags="1")
    sub = element(root, "context", id="c2")
    element(sub, "context", idref="c1")
    element(sub, "name", "Shop")
    folder_element = element(root, "folder", id="f1")
    element(folder_element, "name", "Work")
    element(folder_element, "rank", "-2")
    project = element(root, "task", id="p1")
    info = element(project, "project")
    element(info, "folder", idref="f1")
    element(info, "singleton", "true")
    element(info, "last-review", "2012-05-14T00:00:00.000Z")
    element(info, "next-review", "2012-06-01T00:00:00.000Z")
    element(info, "review-interval", "~2w")
    element(info, "status", "inactive")
    element(project, "name", "Plan")
    element(project, "rank", "0")
    action = element(root, "task", id="a1")
    element(action, "task", idref="p1")
    element(action, "added", "2012-05-14T09:00:00.000Z", order="2")
    element(action, "name", "Buy milk")
    note = element(action, "note")
    text = element(note, "text")
    paragraph = element(text, "p")
    run = element(paragraph, "run")
    element(run, "lit", "two  spaces")
    element(action, "rank", "1")
    element(action, "context", idref="c2")
    element(action, "start", "2012-05-16T09:00:00.000Z")
    element(action, "due", "2012-05-17T17:00:00.000Z")
    element(action, "completed", "2012-05-17T10:00:00.000Z")
    element(action, "estimated-minutes", "15")
    element(action, "order", "parallel")
    element(action, "flagged", "true")
    element(action, "completed-by-children", "true")
    element(action, "repetition-rule", "FREQ=WEEKLY;INTERVAL=1")
    element(action, "repetition-method", "start-after-completion")
    inbox = element(root, "task", id="i1")
    element(inbox, "inbox")
    element(inbox, "name", "Call back")
    attachment = element(root, "attachment", id="att1")
    element(attachment, "task", idref="a1")
    element(attachment, "added", "2012-05-14T09:00:00.000Z")
    element(attachment, "name", "receipt.png")
    element(attachment, "preview-image", "iVBORw0KGgo=")
    perspective = element(root, "perspective", id="ps1")
    plist = element(perspective, "plist", version="1.0")
    dictionary = element(plist, "dict")
    element(dictionary, "key", "name")
    element(dictionary, "string", "Today")
    save(root, folder + "/entities.xml")

    # Older forms, summaries, unknown and misplaced elements, duplicates.
    root = document()
    old = element(root, "task", id="o1")
    old_info = element(old, "project")
    element(old_info, "review-interval", type="month", count="3")
    element(old, "name", "Old project")
    repeat = element(root, "task", id="o2")
    element(repeat, "name", "Old repeat")
    element(repeat, "actual-minutes", "30")
    element(repeat, "repeat", "@2d")
    summary = element(repeat, "summary")
    element(summary, "children-count", "4")
    element(summary, "blocked")
    owner = element(root, "attachment", id="o3")
    element(owner, "owner-idref", "o2")
    element(owner, "name", "old owner")
    element(root, "gizmo", id="u1")
    misplaced = element(root, "task", id="u2")
    element(misplaced, "rank", "3")
    element(misplaced, "name", "after rank")
    first = element(root, "context", id="d1")
    element(first, "name", "first")
    second = element(root, "context", id="d1")
    element(second, "name", "second")
    save(root, folder + "/older.xml")

    # An identifier referred to as a context and then given as a task.
    root = document()
    referring = element(root, "task", id="m1")
    element(referring, "context", idref="m2")
    element(root, "task", id="m2")
    save(root, folder + "/mismatch.xml")

    root = document(NAMESPACE.replace("/v1", "/v2"))
    element(root, "context", id="n1")
    save(root, folder + "/newer.xml")


if __name__ == "__main__":
    command, argument = sys.argv[1], sys.argv[2]
    {"describe": describe, "zip": check_zip, "write": write}[command](argument)
