#!/usr/bin/env python3
"""Checks of the conflict screen against the files it leaves, written without the program's code.

For each case a fresh container is built: the package Documents/Plan.vpkg, and in the versions
folder (Library/Versions, one folder per file named by its escaped path, one folder per version
holding the copy under the file's name beside "<identifier>.plist") two or three conflict
versions with known bytes, saving computers and dates. The helper lists the screen's rows, which
must name each version's computer and date in order (the file itself first, then the conflicts
oldest first). It then keeps the rows of the case: afterwards os.walk and SHA-256 must find in
Documents exactly the kept versions, the first at the file's name and the others under counter
names, and no unresolved conflict version. Then the keep is run again on fresh trees and killed
with SIGKILL at chosen file steps: every kept version must survive, whole, as a document or as a
conflict version still waiting, and every document must be a whole version. The steps killed are
those of the keep: the helper's start, which reads the tree and shows the screen, comes before.

    conflict_keep_check.py HELPER KILLER [--points N] [--seed S]

--points limits the steps killed per case to N (the first, the last and a seeded sample); 0
kills at every step of the keep. Exits 1 when any check fails, printing each failure.
"""

import concurrent.futures
import datetime
import hashlib
import os
import plistlib
import socket
import subprocess
import tempfile

from document_crash_check import chosen_steps, crash_check_arguments, report

NAME = "Plan.vpkg"
COMPUTERS = ["Studio Desktop", "Travel Laptop", "Kitchen Tablet"]


def pattern(label, size):
    seed = hashlib.sha256(label.encode()).digest()
    return (seed * (size // len(seed) + 1))[:size]


# Each version's package: a large part and a small one, different in every version.
def package(label):
    return {"contents.bin": pattern(label + " contents", 60000 + len(label)), "info.txt": label.encode()}


def write_package(path, files):
    os.makedirs(path)
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


def package_digest(path):
    """The digest of a package by its files' names and SHA-256s; None when it is not whole."""
    entries = []
    for folder, _, names in os.walk(path):
        for name in names:
            full = os.path.join(folder, name)
            with open(full, "rb") as f:
                entries.append((os.path.relpath(full, path), hashlib.sha256(f.read()).hexdigest()))
    return hashlib.sha256(repr(sorted(entries)).encode()).hexdigest()


def files_digest(files):
    entries = [(name, hashlib.sha256(data).hexdigest()) for name, data in files.items()]
    return hashlib.sha256(repr(sorted(entries)).encode()).hexdigest()


def escaped(path):
    return path.replace("%", "%25").replace("/", "%2F")


def build(root, conflicts):
    """The container with the file and its conflict versions; answers the home and the versions'
    labels in row order."""
    home = os.path.join(root, "home")
    documents = os.path.join(home, "Documents")
    write_package(os.path.join(documents, NAME), package("current"))
    # Noon UTC, so that the dates read the same in every time zone near it; the property lists
    # take dates without a zone as UTC.
    noon = datetime.datetime(2023, 3, 8, 12, 0, 0)
    stamp = noon.replace(tzinfo=datetime.timezone.utc).timestamp()
    os.utime(os.path.join(documents, NAME), (stamp, stamp))
    versions = os.path.join(home, "Library", "Versions", escaped(os.path.join(documents, NAME)))
    labels = ["current"]
    for index in range(conflicts):
        label = f"conflict {index + 1}"
        identifier = f"9{index}-python-{index}"
        write_package(os.path.join(versions, identifier, NAME), package(label))
        with open(os.path.join(versions, identifier + ".plist"), "wb") as f:
            plistlib.dump({"SavingComputerName": COMPUTERS[index],
                           "ModificationDate": noon + datetime.timedelta(days=index + 1),
                           "Conflict": True, "Resolved": False}, f, fmt=plistlib.FMT_XML)
        labels.append(label)
    return home, labels


def waiting_versions(home):
    """The digests of the conflict versions still unresolved."""
    documents = os.path.join(home, "Documents")
    versions = os.path.join(home, "Library", "Versions", escaped(os.path.join(documents, NAME)))
    waiting = []
    if not os.path.isdir(versions):
        return waiting
    for entry in os.listdir(versions):
        if not entry.endswith(".plist"):
            continue
        with open(os.path.join(versions, entry), "rb") as f:
            info = plistlib.load(f)
        copy = os.path.join(versions, entry[:-len(".plist")], NAME)
        if info.get("Conflict") and not info.get("Resolved") and os.path.isdir(copy):
            waiting.append(package_digest(copy))
    return waiting


def documents_of(home):
    """Name to digest of each document in the documents folder (staging and hidden entries aside)."""
    documents = os.path.join(home, "Documents")
    return {name: package_digest(os.path.join(documents, name))
            for name in sorted(os.listdir(documents)) if not name.startswith(".")}


def run(command, home):
    environment = dict(os.environ, VORNIX_HOME=home, VORNIX_CLOUD="off")
    # The leak check cannot run in a process that the killer traces.
    environment["ASAN_OPTIONS"] = ":".join(filter(None, [environment.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300, env=environment)


def check_listing(helper, conflicts, failures):
    with tempfile.TemporaryDirectory(prefix="conflict-list-") as root:
        home, _ = build(root, conflicts)
        result = run([helper, "list", home, "Plan"], home)
        if result.returncode != 0:
            failures.append(f"list {conflicts}: the helper failed: {result.stderr.strip()[-400:]}")
            return
        rows = [line.split("|") for line in result.stdout.strip().splitlines()]
        expected = [socket.gethostname()] + COMPUTERS[:conflicts]
        if [row[0] for row in rows] != [f"Modified on {computer}" for computer in expected]:
            failures.append(f"list {conflicts}: rows {rows}")
        for day, row in zip(range(8, 8 + conflicts + 1), rows):
            if len(row) != 2 or "2023" not in row[1] or str(day) not in row[1]:
                failures.append(f"list {conflicts}: the date of {row} is not March {day}, 2023")
        print(f"list {conflicts}: {len(rows)} rows")


def check_kept(home, labels, rows, what):
    failures = []
    kept = [files_digest(package(labels[row])) for row in sorted(rows)]
    found = documents_of(home)
    expected_names = [NAME] + [f"Plan {counter}.vpkg" for counter in range(2, len(kept) + 1)]
    if sorted(found) != sorted(expected_names):
        failures.append(f"{what}: documents {sorted(found)}, expected {expected_names}")
    elif [found[name] for name in expected_names] != kept:
        failures.append(f"{what}: the documents do not hold the kept versions in row order")
    if waiting_versions(home):
        failures.append(f"{what}: conflict versions are left unresolved")
    return failures


def check_after_kill(home, labels, rows, what):
    failures = []
    every = {files_digest(package(label)): label for label in labels}
    found = documents_of(home)
    waiting = waiting_versions(home)
    for name, digest in found.items():
        if digest not in every:
            failures.append(f"{what}: {name} is not a whole version")
    if NAME not in found:
        failures.append(f"{what}: the file is gone")
    for row in rows:
        digest = files_digest(package(labels[row]))
        if digest not in found.values() and digest not in waiting:
            failures.append(f"{what}: kept version {labels[row]} is lost")
    return failures


def kill_at(arguments, conflicts, rows, name, step):
    """Kills the keep at the step in a fresh tree; answers whether it was killed and the failures."""
    with tempfile.TemporaryDirectory(prefix="conflict-keep-") as root:
        home, labels = build(root, conflicts)
        result = run([arguments.killer, str(step), arguments.helper, "keep", home, "Plan"] + [str(row) for row in rows], home)
        if result.returncode not in (0, 9):
            return False, [f"{name} step {step}: the helper failed: {result.stderr.strip()[-400:]}"]
        return result.returncode == 9, check_after_kill(home, labels, rows, f"{name} killed at step {step}")


CASES = [(2, [1]), (2, [2, 0]), (2, [0, 1, 2]), (3, [3]), (3, [3, 1]), (3, [2, 0, 3, 1])]


def main():
    arguments, generator = crash_check_arguments()
    failures = []
    for conflicts in (2, 3):
        check_listing(arguments.helper, conflicts, failures)
    for conflicts, rows in CASES:
        name = f"keep rows {rows} of {conflicts + 1}"
        keep = ["keep", None, "Plan"] + [str(row) for row in rows]
        with tempfile.TemporaryDirectory(prefix="conflict-keep-") as root:
            home, labels = build(root, conflicts)
            keep[1] = home
            result = run([arguments.killer, "-1", arguments.helper] + keep, home)
            if result.returncode != 0:
                failures.append(f"{name}: the full run failed: {result.stderr.strip()[-400:]}")
                continue
            steps = int(result.stdout.strip().splitlines()[-1])
            failures += check_kept(home, labels, rows, name)
        with tempfile.TemporaryDirectory(prefix="conflict-keep-") as root:
            home, labels = build(root, conflicts)
            result = run([arguments.killer, "-1", arguments.helper, "taps", home, "Plan"] + keep[3:], home)
            if result.returncode != 0:
                failures.append(f"{name}: the run up to the keep failed: {result.stderr.strip()[-400:]}")
                continue
            first = int(result.stdout.strip().splitlines()[-1])
        steps_killed = [first + step for step in chosen_steps(steps - first, arguments.points, generator)]
        # Each kill in a tree of its own, a few at a time.
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            outcomes = list(pool.map(lambda step: kill_at(arguments, conflicts, rows, name, step), steps_killed))
        killed = sum(1 for was_killed, _ in outcomes if was_killed)
        for _, found in outcomes:
            failures += found
        print(f"{name}: {steps - first} file steps of the keep, {killed} kills checked")
    report(failures)


if __name__ == "__main__":
    main()
