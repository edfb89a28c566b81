#!/usr/bin/env python3
"""An outside reading of a document store's folder, with Python's standard library.

  document_store_oracle.py build FOLDER
    makes a tree of documents in FOLDER: ".vdoc" files, ".vpkg" packages, group folders with the
    extension "folder", an "Inbox", plain subfolders, files of no known type, files the store's
    test delegate refuses ("not-..."), and symbolic links inside and out of the folder.
  document_store_oracle.py change FOLDER STEP
    changes the tree the way a user would (STEP 1: add, remove and retouch documents; STEP 2: move
    documents into and out of group folders and remove a group).
  document_store_oracle.py model FOLDER
    prints what a store over FOLDER should hold, computed with os.walk and os.stat: a line
    "item PATH DATE" per document (PATH relative to the folder with symbolic links resolved,
    DATE the modification time in seconds since 1970 with three decimals), "group NAME PATH" per
    member of a group, and "top PATH" or "top group NAME" per top-level item; sorted.
  document_store_oracle.py days
    prints moments around the edges of local days, one a line "NOW DATE KIND DETAIL": NOW and
    DATE in seconds since 1970, KIND "today", "yesterday" or "other" as datetime counts the days
    between them, DETAIL the date's time as "h:MM" on a 12-hour clock for the first two and its
    year and day of the month for the others.
"""
import datetime
import os
import shutil
import sys


def write(path, text="document"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def build(root):
    write(os.path.join(root, "Plan.vdoc"))
    write(os.path.join(root, "Plan 2.vdoc"))
    write(os.path.join(root, "Notes", "Meeting.vdoc"))
    write(os.path.join(root, "Notes", "Deeper", "Old.vdoc"))
    write(os.path.join(root, "Album.vpkg", "contents.xml"))
    write(os.path.join(root, "Album.vpkg", "Inner.vdoc"))
    write(os.path.join(root, "Trip.folder", "Day 1.vdoc"))
    write(os.path.join(root, "Trip.folder", "Day 2.vdoc"))
    write(os.path.join(root, "Trip.folder", "Photos.vpkg", "contents.xml"))
    write(os.path.join(root, "Work.FOLDER", "Budget.vdoc"))
    write(os.path.join(root, "Inbox", "Handed over.vdoc"))
    write(os.path.join(root, "Notes", "INBOX", "Also handed over.vdoc"))
    write(os.path.join(root, "readme.zzz"))
    write(os.path.join(root, "not-a-document.vdoc"))
    outside = os.path.join(os.path.dirname(root), "Outside")
    write(os.path.join(outside, "Elsewhere.vdoc"))
    os.symlink(os.path.join(outside, "Elsewhere.vdoc"), os.path.join(root, "Elsewhere link.vdoc"))
    os.symlink(outside, os.path.join(root, "Outside link"))
    os.symlink(os.path.join(root, "Plan.vdoc"), os.path.join(root, "Notes", "Plan link.vdoc"))
    os.symlink(root, os.path.join(root, "Notes", "Loop"))


def change(root, step):
    if step == "1":
        write(os.path.join(root, "Trip.folder", "Day 3.vdoc"))
        write(os.path.join(root, "Album.vpkg", "more.xml"))
        os.remove(os.path.join(root, "Plan 2.vdoc"))
        os.utime(os.path.join(root, "Notes", "Meeting.vdoc"), (1500000000.25, 1500000000.25))
        write(os.path.join(root, "Fresh.vdoc"))
    elif step == "2":
        os.rename(os.path.join(root, "Fresh.vdoc"), os.path.join(root, "Work.FOLDER", "Fresh.vdoc"))
        os.rename(os.path.join(root, "Trip.folder", "Day 1.vdoc"), os.path.join(root, "Day 1.vdoc"))
        shutil.rmtree(os.path.join(root, "Trip.folder"))
        os.makedirs(os.path.join(root, "Empty.folder"))


def is_document_file(name):
    return name.lower().endswith(".vdoc") and not name.startswith("not-")


def is_package(name):
    return name.lower().endswith(".vpkg")


def is_group(name):
    return name.lower().endswith(".folder")


def model(root):
    real_root = os.path.realpath(root)
    documents = {}
    for folder, folders, files in os.walk(root):
        if os.path.basename(folder).lower() == "inbox":
            folders[:] = []
            continue
        entries = []
        for name in list(folders):
            path = os.path.join(folder, name)
            if name.lower() == "inbox" or os.path.islink(path) or is_package(name):
                folders.remove(name)
            if name.lower() != "inbox" and (is_package(name) or os.path.islink(path)):
                entries.append(name)
        entries.extend(name for name in files if name.lower() != "inbox")
        for name in entries:
            path = os.path.join(folder, name)
            real = os.path.realpath(path)
            if not real.startswith(real_root + os.sep) or not os.path.exists(real):
                continue
            if os.path.isdir(real) and not is_package(name):
                continue
            if not (is_document_file(name) or is_package(name)):
                continue
            status = os.stat(real)
            documents[os.path.relpath(real, real_root)] = status.st_mtime_ns / 1e9
    lines = []
    groups = set()
    for path, date in documents.items():
        lines.append("item %s %.3f" % (path, date))
        parent = os.path.dirname(path)
        if is_group(parent):
            lines.append("group %s %s" % (os.path.basename(parent), path))
            groups.add(os.path.basename(parent))
        else:
            lines.append("top " + path)
    lines.extend("top group " + name for name in groups)
    for line in sorted(lines):
        print(line)


def days():
    nows = [datetime.datetime(2026, 3, 15, 0, 0, 1), datetime.datetime(2026, 3, 15, 12, 0),
            datetime.datetime(2026, 3, 15, 23, 59, 59), datetime.datetime(2026, 1, 1, 0, 0, 30),
            datetime.datetime(2026, 11, 1, 23, 30)]
    walls = [datetime.time(0, 0, 0), datetime.time(0, 0, 1), datetime.time(12, 30), datetime.time(23, 59, 59)]
    for now_wall in nows:
        now = now_wall.timestamp()
        for shift in (-2, -1, 0, 1):
            for wall in walls:
                moment = datetime.datetime.combine(now_wall.date() + datetime.timedelta(days=shift), wall).timestamp()
                apart = (datetime.datetime.fromtimestamp(moment).date() - datetime.datetime.fromtimestamp(now).date()).days
                local = datetime.datetime.fromtimestamp(moment)
                if apart in (0, -1):
                    detail = "%d:%02d" % (local.hour % 12 or 12, local.minute)
                    kind = "today" if apart == 0 else "yesterday"
                else:
                    detail = "%d %d" % (local.year, local.day)
                    kind = "other"
                print("%d %d %s %s" % (now, moment, kind, detail))


def main():
    command = sys.argv[1]
    if command == "days":
        days()
        return
    root = sys.argv[2]
    if command == "build":
        build(root)
    elif command == "change":
        change(root, sys.argv[3])
    else:
        model(root)


if __name__ == "__main__":
    main()
