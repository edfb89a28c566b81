#!/usr/bin/env python3
"""An outside reading of a document folder, with Python's standard library only.

  store_oracle.py write FOLDER SEED COUNT   writes the root and the first COUNT transactions of the
                                            seed's history into FOLDER (those already there stay)
  store_oracle.py expect FOLDER             prints the root, the tails and the contexts that
                                            applying the folder's transactions gives

A history is a chain with one fork that a join closes: contexts are inserted, renamed and
deleted, each transaction naming an object at most once. Expectations come from the file names
alone (root, tails, order) and the "op" rules: an insert of an existing object updates it, an
update of a missing one inserts it, a delete of a missing one is skipped, and an update replaces
the element's values.
"""
import os
import random
import sys
import zipfile
import xml.etree.ElementTree as ET

NAMESPACE = "http://www.tarvelworks.com/namespace/Vornix/v1"


def history(seed):
    rng = random.Random(seed)
    transactions = [("00000000000000", ["ROOT"], "d0", [("c1", "insert", "start")])]
    live = {"c1"}

    def changes(index, keys):
        chosen = []
        for key in rng.sample(keys, 3):
            name = "n%d%s" % (index, key)
            if key not in live:
                chosen.append((key, "insert", name))
                live.add(key)
            elif rng.random() < 0.3:
                chosen.append((key, "delete", None))
                live.discard(key)
            else:
                chosen.append((key, "update", name))
        return chosen

    everything = ["c%d" % n for n in range(1, 9)]
    for index in range(1, 6):
        transactions.append(("2020010100%04d" % index, ["d%d" % (index - 1)], "d%d" % index,
                             changes(index, everything)))
    # Two branches from d5 on disjoint objects, then a join of both.
    for index in range(6, 8):
        transactions.append(("2020010100%04d" % index, ["d%d" % (index - 1 if index > 6 else 5)], "d%d" % index,
                             changes(index, everything[:4])))
        transactions.append(("2020010100%04d" % (index + 10), ["e%d" % (index - 1) if index > 6 else "d5"],
                             "e%d" % index, changes(index + 10, everything[4:])))
    transactions.append(("20200101000030", ["d7", "e7"], "d8", []))
    for index in range(9, 12):
        transactions.append(("2020010100%04d" % (index + 30), ["d%d" % (index - 1)], "d%d" % index,
                             changes(index + 30, everything)))
    return transactions


def file_name(transaction):
    date, sources, destination, _ = transaction
    return "%s=%s+%s.zip" % (date, "+".join(sorted(sources)), destination)


def write(folder, seed, count):
    os.makedirs(folder, exist_ok=True)
    for transaction in history(seed)[:count + 1]:
        path = os.path.join(folder, file_name(transaction))
        if os.path.exists(path):
            continue
        elements = []
        for key, op, name in transaction[3]:
            attributes = ' id="%s"' % key + ('' if op == "insert" else ' op="%s"' % op)
            body = "" if op == "delete" else "<name>%s</name>" % name
            elements.append("<context%s>%s</context>" % (attributes, body))
        contents = '<vornix xmlns="%s">%s</vornix>' % (NAMESPACE, "".join(elements))
        with zipfile.ZipFile(path + ".tmp", "w") as archive:
            archive.writestr("contents.xml", contents)
        os.rename(path + ".tmp", path)


def expect(folder):
    parsed = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".zip"):
            continue
        date, rest = name[:-4].split("=")
        parts = rest.split("+")
        parsed.append((date, name, parts[:-1], parts[-1]))
    roots = [p for p in parsed if p[0] == "00000000000000"]
    root = roots[0][2][0]
    named_as_source = {source for p in parsed for source in p[2]}
    tails = sorted(p[3] for p in parsed if p[3] not in named_as_source)
    # Application order: a transaction is ready once all its sources are applied; among ready
    # ones the file name decides.
    applied, order, pending = {root}, [], list(parsed)
    while pending:
        ready = sorted((p for p in pending if all(s in applied for s in p[2])), key=lambda p: p[1])
        if not ready:
            raise SystemExit("unreachable transactions")
        order.append(ready[0])
        applied.add(ready[0][3])
        pending.remove(ready[0])
    rows = {}
    for _, name, _, _ in order:
        with zipfile.ZipFile(os.path.join(folder, name)) as archive:
            document = ET.fromstring(archive.read("contents.xml"))
        for element in document:
            key, op = element.get("id"), element.get("op", "insert")
            if op == "delete":
                rows.pop(key, None)
            else:
                rows[key] = element.findtext("{%s}name" % NAMESPACE) or ""
    print("root", root)
    print("tails", " ".join(tails))
    for key in sorted(rows):
        print("row", key, rows[key])


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "expect":
        expect(sys.argv[2])
    else:
        raise SystemExit(__doc__)
