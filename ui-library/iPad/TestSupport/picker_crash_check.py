#!/usr/bin/env python3
"""Crash checks of the picker's duplicate and of its replacing add.

For each command a fresh tree is made (ROOT/Documents/Notes.txt with the old text, and for the
replacing add ROOT/Incoming/Notes.txt with the new one), the command is run once to the end to
count its file steps, and then again on a fresh tree for each step, killed with SIGKILL on entry
to it (kill_at_file_step). After each kill the documents folder is walked with os.walk: each
document is there once and whole. A duplicate leaves Notes.txt with the old text and at most one
copy, whole; a replacing add leaves Notes.txt alone, with the old text or the new one. Hidden
staging files are the store's own and are not documents.

    picker_crash_check.py HELPER KILLER [--points N] [--seed S]

--points limits the steps killed per command to N (the first, the last and a seeded sample); 0
kills at every step. Prints one line per command and exits 1 when any check fails, printing each
failure.
"""

import os
import subprocess

from document_crash_check import NEW, OLD, check_every_kill, crash_check_arguments, digest, report


def make_tree(root):
    os.makedirs(os.path.join(root, "Documents"))
    os.makedirs(os.path.join(root, "Incoming"))
    os.makedirs(os.path.join(root, "home"))
    with open(os.path.join(root, "Documents", "Notes.txt"), "w") as f:
        f.write(OLD)
    with open(os.path.join(root, "Incoming", "Notes.txt"), "w") as f:
        f.write(NEW)


def run(killer, helper, step, command, root):
    make_tree(root)
    # The leak checker cannot run under the tracer.
    environment = dict(os.environ)
    environment["ASAN_OPTIONS"] = ":".join(filter(None, [environment.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return subprocess.run([killer, str(step), helper, command, root], env=environment,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def documents(root):
    """The visible files below the documents folder, by path relative to it, with their digests."""
    found = {}
    top = os.path.join(root, "Documents")
    for folder, folders, files in os.walk(top):
        folders[:] = [name for name in folders if not name.startswith(".")]
        for name in files:
            if not name.startswith("."):
                full = os.path.join(folder, name)
                with open(full, "rb") as f:
                    found[os.path.relpath(full, top)] = digest(f.read())
    return found


def check_tree(root, command, label, finished):
    failures = []
    old, new = digest(OLD.encode()), digest(NEW.encode())
    found = documents(root)
    if command == "duplicate":
        if found.get("Notes.txt") != old:
            failures.append(f"{label}: Notes.txt is gone or changed")
        copies = {name: d for name, d in found.items() if name != "Notes.txt"}
        if len(copies) > 1 or any(d != old for d in copies.values()):
            failures.append(f"{label}: the copies are not one whole document: {sorted(copies)}")
        if finished and len(copies) != 1:
            failures.append(f"{label}: the finished duplicate left {len(copies)} copies")
    else:
        if set(found) != {"Notes.txt"} or found["Notes.txt"] not in (old, new):
            failures.append(f"{label}: not one whole Notes.txt: {sorted(found)}")
        if finished and found.get("Notes.txt") != new:
            failures.append(f"{label}: the finished add did not replace the document")
    return failures


def main():
    arguments, generator = crash_check_arguments()
    failures = []
    for command in ("duplicate", "replace"):
        def run_at(step, root, command=command):
            return run(arguments.killer, arguments.helper, step, command, root)

        def check(root, label, finished, command=command):
            return check_tree(root, command, label, finished)

        failures += check_every_kill(command, "picker-crash-", arguments.points, generator, run_at, check)
    report(failures)


if __name__ == "__main__":
    main()
