#!/usr/bin/env python3
"""Crash checks of the document store's operations.

For each operation, a fresh tree is built (local documents, a cloud container, sources to add, an
inbox), the operation is run once to the end under strace, which lists its file steps, and the
outcome is checked against what the operation promises. Then the operation is run again on a fresh
tree for each chosen step and killed with SIGKILL on entry to that step (kill_at_file_step traces
every thread of the helper). After each kill the tree is walked with os.walk and every document
hashed with SHA-256: each document must be whole (its bytes are those of a document of the tree,
never a torn copy) and present as often as the operation allows (a move leaves it exactly once,
a copy once or twice, a replacement either the old or the new). Then a new store is opened over
the tree, after which no staged copy (nor a file version's copy beside its file) may be left, and
the same holds again.

    document_store_crash_check.py HELPER KILLER [--points N] [--seed S] [--operation NAME]...

--points limits the steps killed per operation to N (the first, the last and a seeded sample);
0 kills at every step. Exits 1 when any check fails, printing each failure.
"""

import argparse
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

STAGING_PREFIX = ".tqs-staged-"
# The copy that putting a file version in place makes beside the file.
VERSION_COPY = re.compile(r"^\..+\.version-\d+$")


def is_staged(name):
    return name.startswith(STAGING_PREFIX) or VERSION_COPY.match(name) is not None
CLOUD = "home/Cloud/com.example.documents/Documents"
TRACED_CALLS = ("fsync,fdatasync,renameat,renameat2,linkat,unlinkat,fchmod,fchmodat,mkdirat,ftruncate,truncate,"
                "copy_file_range,sendfile,openat,open,creat,rename,link,unlink,chmod,mkdir")
WRITING_OPEN = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC")


def pattern(label, size):
    seed = hashlib.sha256(label.encode()).digest()
    return (seed * (size // len(seed) + 1))[:size]


# The documents of the tree by label: a file's bytes, or a package's files.
DOCUMENTS = {
    "plan": pattern("plan", 40000),
    "album": {"a.bin": pattern("album a", 70000), "b.bin": pattern("album b", 3000)},
    "day": pattern("day", 500),
    "shared": pattern("shared", 9000),
    "photos": {"x.bin": pattern("photos x", 50000), "y.bin": pattern("photos y", 10)},
    "new": pattern("new", 1200),
    "replacement": pattern("replacement", 42000),
    "newalbum": {"a.bin": pattern("new album a", 60000), "c.bin": pattern("new album c", 100)},
    "handed": pattern("handed", 2500),
    "zipped": {"inside.bin": pattern("zipped inside", 30000), "sub/more.bin": pattern("zipped more", 700)},
    "theirs": pattern("theirs", 41000),
    "other": pattern("other", 39000),
}


def write_document(path, contents):
    if isinstance(contents, dict):
        for name, data in contents.items():
            write_document(os.path.join(path, name), data)
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(contents)


def digest_of(contents):
    if isinstance(contents, dict):
        lines = sorted(f"{name}\0{hashlib.sha256(data).hexdigest()}\n" for name, data in contents.items())
        return hashlib.sha256("".join(lines).encode()).hexdigest()
    return hashlib.sha256(contents).hexdigest()


LABEL_OF_DIGEST = {digest_of(contents): label for label, contents in DOCUMENTS.items()}


def digest_at(path):
    if not os.path.isdir(path):
        with open(path, "rb") as file:
            return hashlib.sha256(file.read()).hexdigest()
    contents = {}
    for folder, _, files in os.walk(path):
        for name in files:
            full = os.path.join(folder, name)
            with open(full, "rb") as file:
                contents[os.path.relpath(full, path)] = file.read()
    return digest_of(contents)


def build_tree(root):
    write_document(os.path.join(root, "Documents/Plan.vdoc"), DOCUMENTS["plan"])
    write_document(os.path.join(root, "Documents/Album.vpkg"), DOCUMENTS["album"])
    write_document(os.path.join(root, "Documents/Trip.folder/Day.vdoc"), DOCUMENTS["day"])
    write_document(os.path.join(root, CLOUD, "Shared.vdoc"), DOCUMENTS["shared"])
    write_document(os.path.join(root, CLOUD, "Photos.vpkg"), DOCUMENTS["photos"])
    write_document(os.path.join(root, "Sources/New.vdoc"), DOCUMENTS["new"])
    write_document(os.path.join(root, "Sources/Plan.vdoc"), DOCUMENTS["replacement"])
    write_document(os.path.join(root, "Sources/Album.vpkg"), DOCUMENTS["newalbum"])
    write_document(os.path.join(root, "Sources/theirs"), DOCUMENTS["theirs"])
    write_document(os.path.join(root, "Sources/other"), DOCUMENTS["other"])
    write_document(os.path.join(root, "Inbox/Handed.vdoc"), DOCUMENTS["handed"])
    with zipfile.ZipFile(os.path.join(root, "Inbox/Handed.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("Zipped.vpkg/", b"")
        for name, data in DOCUMENTS["zipped"].items():
            archive.writestr("Zipped.vpkg/" + name, data)
    os.makedirs(os.path.join(root, "tmp"))


BASE = {"plan": (1, 1), "album": (1, 1), "day": (1, 1), "shared": (1, 1), "photos": (1, 1)}


def counts(changes=None, **named):
    allowed = dict(BASE)
    allowed.update(changes or {})
    allowed.update(named)
    return allowed


# Per operation: how often each document may be present over both scopes at any crash point
# (a tuple of labels counts them together), the paths that always hold one of some documents,
# and where the documents are once the operation has run to its end.
OPERATIONS = {
    "add0": (counts(new=(0, 1)), {}, {"Documents/New.vdoc": "new"}),
    "add1": (counts({"plan": (0, 1), "replacement": (0, 1), ("plan", "replacement"): (1, 1)}),
             {"Documents/Plan.vdoc": ("plan", "replacement")}, {"Documents/Plan.vdoc": "replacement"}),
    "add2": (counts(replacement=(0, 1)), {"Documents/Plan.vdoc": ("plan",)},
             {"Documents/Plan.vdoc": "plan", "Documents/Plan 2.vdoc": "replacement"}),
    "add-package": (counts(newalbum=(0, 1)), {}, {"Documents/Album 2.vpkg": "newalbum"}),
    "move": (counts(), {}, {"Documents/Trip.folder/Plan 2.vdoc": "plan"}),
    "rename": (counts(), {}, {"Documents/Albums.vpkg": "album"}),
    "rename-case": (counts(), {}, {"Documents/PLAN.vdoc": "plan"}),
    "delete": (counts(plan=(0, 1)), {}, {"Documents/Plan.vdoc": None}),
    # With cloud access on, handed-over documents go into the cloud.
    "inbox-file": (counts(handed=(0, 1)), {}, {CLOUD + "/Handed.vdoc": "handed"}),
    "inbox-zip": (counts(zipped=(0, 1)), {}, {CLOUD + "/Zipped.vpkg": "zipped"}),
    "cloud-in": (counts(), {}, {CLOUD + "/Plan.vdoc": "plan"}),
    "cloud-out": (counts(), {}, {"Documents/Shared.vdoc": "shared"}),
    "migrate-copy": (counts(plan=(1, 2), album=(1, 2), day=(1, 2)), {},
                     {CLOUD + "/Trip.folder/Day.vdoc": "day"}),
    "migrate-move": (counts(), {}, {"Documents/Shared.vdoc": "shared", "Documents/Photos.vpkg": "photos"}),
    "resolve-1": (counts({"plan": (0, 1), "theirs": (0, 1), ("plan", "theirs"): (1, 1)}),
                  {"Documents/Plan.vdoc": ("plan", "theirs")}, {"Documents/Plan.vdoc": "theirs"}),
    "resolve-2": (counts(theirs=(0, 1)), {"Documents/Plan.vdoc": ("plan",)},
                  {"Documents/Plan.vdoc": "plan", "Documents/Plan 2.vdoc": "theirs"}),
    "resolve-all": (counts(plan=(1, 2), theirs=(0, 1), other=(0, 1)), {"Documents/Plan.vdoc": ("plan", "theirs")},
                    {"Documents/Plan.vdoc": "theirs", "Documents/Plan 2.vdoc": "plan", "Documents/Plan 3.vdoc": "other"}),
}


# How often documents are present once the operation has run to its end, where a path cannot say
# it: the uniqueness pass after a migration by copying renames one of each pair, either one.
FINAL_COUNTS = {"migrate-copy": {"plan": 2, "album": 2, "day": 2}}


def walk_scope(root, scope):
    """The documents of a scope as (relative path, label or None), and the staged names met."""
    documents, staged = [], []
    top = os.path.join(root, scope)
    for folder, folders, files in os.walk(top):
        for name in list(folders):
            path = os.path.join(folder, name)
            if is_staged(name):
                staged.append(os.path.relpath(path, root))
                folders.remove(name)
            elif name.endswith(".vpkg"):
                documents.append((os.path.relpath(path, root), LABEL_OF_DIGEST.get(digest_at(path))))
                folders.remove(name)
        for name in files:
            path = os.path.join(folder, name)
            if is_staged(name):
                staged.append(os.path.relpath(path, root))
            else:
                documents.append((os.path.relpath(path, root), LABEL_OF_DIGEST.get(digest_at(path))))
    return documents, staged


def check_tree(root, operation, when):
    allowed, always, _ = OPERATIONS[operation]
    failures = []
    documents, staged = [], []
    for scope in ("Documents", CLOUD):
        found, met = walk_scope(root, scope)
        documents += found
        staged += met
    present = {}
    for path, label in documents:
        if label is None:
            failures.append(f"{when}: {path} is no whole document")
        present[label] = present.get(label, 0) + 1
    for labels, (least, most) in allowed.items():
        together = labels if isinstance(labels, tuple) else (labels,)
        count = sum(present.get(label, 0) for label in together)
        if not least <= count <= most:
            failures.append(f"{when}: {'+'.join(together)} present {count} times, not {least} to {most}")
    for label in present:
        if label is not None and label not in allowed:
            failures.append(f"{when}: {label} turned up in a scope")
    by_path = dict(documents)
    for path, labels in always.items():
        if by_path.get(path) not in labels:
            failures.append(f"{when}: {path} holds {by_path.get(path)}, not one of {labels}")
    # Nothing of the documents' bytes outside the scopes, the sources and the inbox, whose
    # contents stay; the temporary folder may hold what a crash left of an extraction.
    for folder, _, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        top = relative.split(os.sep)[0]
        if top in ("Documents", "Sources", "Inbox", "tmp") or top.startswith("document-store-bundle-") or relative.startswith(CLOUD) or \
                relative.startswith(os.path.join("home", "Library")):
            continue
        for name in files:
            failures.append(f"{when}: {os.path.join(relative, name)} lies outside the scopes")
    for source in ("Sources/New.vdoc", "Sources/Plan.vdoc", "Inbox/Handed.vdoc", "Inbox/Handed.zip"):
        if not os.path.exists(os.path.join(root, source)):
            failures.append(f"{when}: {source} was taken away")
    if operation.startswith("resolve-"):
        kept = set()
        for folder, _, files in os.walk(os.path.join(root, "home/Library/Versions")):
            kept.update(LABEL_OF_DIGEST.get(digest_at(os.path.join(folder, name))) for name in files if not name.endswith(".plist"))
        for label in ("theirs", "other"):
            if label not in kept:
                failures.append(f"{when}: the kept version {label} is gone")
    return failures, staged, by_path


def run(helper, root, operation, killer=None, step=None, strace_log=None):
    command = [helper, root, operation]
    if killer:
        command = [killer, str(step)] + command
    if strace_log:
        command = ["strace", "-f", "-qq", "-o", strace_log, "-e", "trace=" + TRACED_CALLS] + command
    environment = dict(os.environ)
    if killer or strace_log:
        # The leak checker cannot work in a traced process.
        environment["ASAN_OPTIONS"] = ":".join(filter(None, [environment.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300, env=environment)


def listed_steps(log):
    """The file steps strace saw: calls that change files, and opens that may write."""
    steps = []
    with open(log) as lines:
        for line in lines:
            call = re.match(r"\d+\s+(\w+)\(", line)
            if not call or "resumed>" in line:
                continue
            if call.group(1) == "openat" and not WRITING_OPEN.search(line):
                continue
            steps.append(line.split(None, 1)[1].strip()[:160])
    return steps


def fresh_tree(helper, base, operation):
    root = tempfile.mkdtemp(prefix=operation + "-", dir=base)
    build_tree(root)
    if operation.startswith("resolve-"):
        prepared = run(helper, root, "prepare-conflicts")
        if prepared.returncode != 0:
            raise RuntimeError("cannot give the document its conflict versions: " + prepared.stderr)
    return root


def check_operation(helper, killer, base, operation, points, rng):
    failures = []
    root = fresh_tree(helper, base, operation)
    log = os.path.join(base, operation + ".strace")
    finished = run(helper, root, operation, strace_log=log)
    if finished.returncode != 0:
        return [f"{operation}: the operation failed when run to its end: {finished.stderr.strip()[-2000:]}"]
    steps = listed_steps(log)
    found, staged, by_path = check_tree(root, operation, f"{operation} finished")
    failures += found
    for path, label in OPERATIONS[operation][2].items():
        if by_path.get(path) != label:
            failures.append(f"{operation} finished: {path} holds {by_path.get(path)}, not {label}")
    for label, count in FINAL_COUNTS.get(operation, {}).items():
        if list(by_path.values()).count(label) != count:
            failures.append(f"{operation} finished: {label} present {list(by_path.values()).count(label)} times, not {count}")
    if staged:
        failures.append(f"{operation} finished: staged copies left: {staged}")
    if os.listdir(os.path.join(root, "tmp")):
        failures.append(f"{operation} finished: the temporary folder keeps {os.listdir(os.path.join(root, 'tmp'))}")
    shutil.rmtree(root)

    counted = run(helper, fresh_tree(helper, base, operation + "-count"), operation, killer=killer, step=-1)
    if counted.returncode != 0:
        return failures + [f"{operation}: counting its steps failed: {counted.stderr.strip()[-2000:]}"]
    total = int(counted.stdout.split()[-1])
    chosen = list(range(total))
    if points and total > points:
        chosen = sorted({0, total - 1} | set(rng.sample(range(1, total - 1), max(points - 2, 0))))
    print(f"{operation}: {total} file steps ({len(steps)} listed by strace), killed at {chosen}", flush=True)
    for step in chosen:
        root = fresh_tree(helper, base, operation)
        killed = run(helper, root, operation, killer=killer, step=step)
        if killed.returncode not in (0, 9):
            failures.append(f"{operation} step {step}: {killed.stderr.strip()[-2000:]}")
            continue
        what = steps[step] if step < len(steps) else "?"
        found, _, _ = check_tree(root, operation, f"{operation} killed at step {step} ({what})")
        failures += found
        reopened = run(helper, root, "open")
        if reopened.returncode != 0:
            failures.append(f"{operation} step {step}: a new store could not open the tree: {reopened.stderr.strip()[-2000:]}")
            continue
        found, staged, _ = check_tree(root, operation, f"{operation} killed at step {step}, reopened")
        failures += found
        if staged:
            failures.append(f"{operation} killed at step {step}: a new store left staged copies {staged}")
        shutil.rmtree(root)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("helper")
    parser.add_argument("killer")
    parser.add_argument("--points", type=int, default=0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--operation", action="append", choices=sorted(OPERATIONS))
    arguments = parser.parse_args()
    if not shutil.which("strace"):
        print("strace is needed to list the file steps", file=sys.stderr)
        return 1
    rng = random.Random(arguments.seed)
    print(f"seed {arguments.seed}", flush=True)
    failures = []
    with tempfile.TemporaryDirectory(prefix="document-store-crash-") as base:
        for operation in arguments.operation or list(OPERATIONS):
            failures += check_operation(arguments.helper, arguments.killer, base, operation, arguments.points, rng)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
