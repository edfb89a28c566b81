#!/usr/bin/env python3
"""An outside reading of transaction logs, with Python's standard library only.

  transaction_oracle.py build BASE SEED...  writes, for each seed, a random branching log of
                                            transaction zips into BASE/seed-SEED and prints
                                            "seed SEED", its history and the tasks that applying
                                            it transaction by transaction gives
  transaction_oracle.py rows DATABASE...    prints "database PATH" and the tasks each cache holds

History lines: "root ID", "tails ID..." (sorted), "order ID..." (destinations in application
order). Task lines: "task ID|NAME|PARENT|CONTEXT", sorted, empty for no value.
"""
import os
import random
import sqlite3
import string
import sys
import zipfile

NAMESPACE = "http://www.tarvelworks.com/namespace/Vornix/v1"
ALPHABET = string.ascii_letters + string.digits + "-_"
ROOT_DATE = "00000000000000"
ADDED = "<added>2012-01-01T00:00:00.000Z</added>"


def identifier(rng):
    return "".join(rng.choice(ALPHABET) for _ in range(11))


def task_element(key, op, name=None, parent=None, context=None):
    attributes = ' id="%s"' % key + ("" if op == "insert" else ' op="%s"' % op)
    if op == "delete":
        return "<task%s/>" % attributes
    inner = ('<task idref="%s"/>' % parent if parent else "") + ADDED + "<name>%s</name>" % name
    inner += '<context idref="%s"/>' % context if context else ""
    return "<task%s>%s</task>" % (attributes, inner)


def context_element(key, name):
    return '<context id="%s">%s<name>%s</name></context>' % (key, ADDED, name)


def write_zip(folder, name, elements):
    document = '<?xml version="1.0" encoding="utf-8"?>\n<vornix xmlns="%s">%s</vornix>' % (
        NAMESPACE, "".join(text for text, _ in elements))
    with zipfile.ZipFile(folder + "/" + name, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("contents.xml", document)


def random_operations(rng, leaves, containers, contexts, serial):
    """A few operations on distinct leaf tasks. Containers and contexts are never deleted, so no
    branch refers to an object that another branch removed."""
    chosen = set()
    operations = []
    for _ in range(rng.randint(1, 3)):
        kind = rng.choice(["insert", "update", "update", "delete", "reference"])
        if kind == "insert":
            key = "l%d" % len(leaves)
            leaves.append(key)
        else:
            key = rng.choice(leaves)
        if key in chosen:
            continue
        chosen.add(key)
        values = ("%s-%d" % (key, serial), rng.choice(containers), rng.choice(contexts + [None]))
        text = task_element(key, kind, *values) if kind != "delete" else task_element(key, kind)
        operations.append((text, (kind, key, values)))
    return operations


def apply(state, operation):
    kind, key, values = operation
    if kind == "delete":
        state.pop(key, None)
    elif kind == "reference":
        state.setdefault(key, values)
    else:
        state[key] = values


def application_order(transactions, root):
    known = {root}
    ready = [transactions[0]]
    order = []
    while True:
        candidates = [t for t in ready if all(s in known for s in t["sources"])]
        if not candidates:
            return order
        chosen = min(candidates, key=lambda t: (t["date"], t["name"]))
        ready.remove(chosen)
        order.append(chosen)
        known.add(chosen["dest"])
        for t in transactions:
            if chosen["dest"] in t["sources"] and t not in ready and t not in order:
                ready.append(t)


def build(folder, seed):
    os.makedirs(folder)
    print("seed", seed)
    rng = random.Random(seed)
    root, first = identifier(rng), identifier(rng)
    contexts, containers, leaves = ["c0", "c1"], ["p0", "p1"], []
    elements = [(context_element(c, "context " + c), ("insert", c, None)) for c in contexts]
    elements += [(task_element(p, "insert", "project " + p), ("insert", p, ("project " + p, None, None)))
                 for p in containers]
    for _ in range(3):
        key = "l%d" % len(leaves)
        leaves.append(key)
        values = (key, rng.choice(containers), rng.choice(contexts + [None]))
        elements.append((task_element(key, "insert", *values), ("insert", key, values)))
    transactions = [{"name": "%s=%s+%s.zip" % (ROOT_DATE, root, first), "sources": [root], "dest": first,
                     "date": ROOT_DATE, "elements": elements}]
    for serial in range(rng.randint(6, 14)):
        destinations = [t["dest"] for t in transactions]
        sourced = {s for t in transactions for s in t["sources"]}
        tails = [d for d in destinations if d not in sourced]
        if len(tails) >= 2 and rng.random() < 0.35:
            sources = sorted(rng.sample(tails, 2))
        else:
            sources = [rng.choice(destinations)]
        dest = identifier(rng)
        # Few distinct seconds, so that concurrent saves often share one.
        date = "2012010100000%d" % rng.randint(0, 4)
        transactions.append({"name": "%s=%s+%s.zip" % (date, "+".join(sources), dest), "sources": sources,
                             "dest": dest, "date": date,
                             "elements": random_operations(rng, leaves, containers, contexts, serial)})
    for t in transactions:
        write_zip(folder, t["name"], t["elements"])

    order = application_order(transactions, root)
    sourced = {s for t in transactions for s in t["sources"]}
    print("root", root)
    print("tails", " ".join(sorted(t["dest"] for t in transactions if t["dest"] not in sourced)))
    print("order", " ".join(t["dest"] for t in order))
    state = {}
    for t in order:
        for _, operation in t["elements"]:
            if operation[2] is not None:
                apply(state, operation)
    for key in sorted(state):
        name, parent, context = state[key]
        print("task %s|%s|%s|%s" % (key, name, parent or "", context or ""))


def rows(path):
    print("database", path)
    connection = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    for key, name, parent, context in connection.execute(
            "SELECT persistentIdentifier, name, parent, context FROM Task ORDER BY persistentIdentifier"):
        print("task %s|%s|%s|%s" % (key, name or "", parent or "", context or ""))


if __name__ == "__main__":
    if sys.argv[1:2] == ["build"] and len(sys.argv) >= 4:
        for seed in sys.argv[3:]:
            build(os.path.join(sys.argv[2], "seed-" + seed), int(seed))
    elif sys.argv[1:2] == ["rows"] and len(sys.argv) >= 3:
        for path in sys.argv[2:]:
            rows(path)
    else:
        raise SystemExit(__doc__)
