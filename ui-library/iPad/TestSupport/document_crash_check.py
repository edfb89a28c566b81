#!/usr/bin/env python3
"""Crash checks of a document's save, autosave and close.

For each operation a fresh tree is made (a container with a text document in its Documents
folder), the operation is run once to the end to count its file steps, and then again on a fresh
tree for each step, killed with SIGKILL on entry to it (kill_at_file_step). After each kill the
tree is walked with os.walk: the document must be there and whole, its SHA-256 that of the old
text or of the new one, and every preview file that is not empty must be a JPEG that jpeginfo
finds sound.

    document_crash_check.py HELPER KILLER [--points N] [--seed S]

--points limits the steps killed per operation to N (the first, the last and a seeded sample);
0 kills at every step.
Prints one line per operation and exits 1 when any check fails, printing each failure.
"""

import argparse
import hashlib
import os
import random
import subprocess
import sys
import tempfile

OLD = "the old text of the document\n" * 40
NEW = "the new text, longer than the old one\n" * 60


def digest(data):
    return hashlib.sha256(data).hexdigest()


def make_tree(root):
    home = os.path.join(root, "home")
    documents = os.path.join(home, "Documents")
    os.makedirs(documents)
    path = os.path.join(documents, "Notes.txt")
    with open(path, "w") as f:
        f.write(OLD)
    return home, path


def run(killer, helper, step, operation, root):
    home, path = make_tree(root)
    # The leak checker cannot run under the tracer.
    environment = dict(os.environ)
    environment["ASAN_OPTIONS"] = ":".join(filter(None, [environment.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    result = subprocess.run([killer, str(step), helper, operation, path, NEW, home], env=environment,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return result, home, path


def check_tree(home, path, label):
    failures = []
    allowed = {digest(OLD.encode()), digest(NEW.encode())}
    found = False
    for folder, _, files in os.walk(home):
        for name in files:
            full = os.path.join(folder, name)
            if full == path:
                found = True
                with open(full, "rb") as f:
                    if digest(f.read()) not in allowed:
                        failures.append(f"{label}: the document is torn")
            elif name.endswith(".jpg") and os.path.getsize(full) > 0:
                check = subprocess.run(["jpeginfo", "-c", full], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                if check.returncode != 0 or "ERROR" in check.stdout or "WARNING" in check.stdout:
                    failures.append(f"{label}: preview {name} is not a sound JPEG: {check.stdout.strip()}")
    if not found:
        failures.append(f"{label}: the document is gone")
    return failures


def chosen_steps(steps, points, generator):
    if points == 0 or steps <= points:
        return list(range(steps))
    sample = set(generator.sample(range(1, steps - 1), points - 2))
    return sorted(sample | {0, steps - 1})


def check_every_kill(name, prefix, points, generator, run_at, check):
    """Runs NAME once to the end on a fresh tree to count its file steps, then on a fresh tree for
    each chosen step, killed on entry to it. run_at(step, root) runs it and answers the process;
    check(root, label, full) answers the failures of the tree, full telling the run to the end.
    Prints the summary line and answers the failures."""
    with tempfile.TemporaryDirectory(prefix=prefix) as root:
        result = run_at(-1, root)
        if result.returncode != 0:
            return [f"{name}: the full run failed: {result.stderr.strip()[-400:]}"]
        steps = int(result.stdout.strip().splitlines()[-1])
        failures = check(root, f"{name} to the end", True)
    killed = 0
    for step in chosen_steps(steps, points, generator):
        with tempfile.TemporaryDirectory(prefix=prefix) as root:
            result = run_at(step, root)
            if result.returncode not in (0, 9):
                failures.append(f"{name} step {step}: the helper failed: {result.stderr.strip()[-400:]}")
                continue
            killed += result.returncode == 9
            failures += check(root, f"{name} killed at step {step}", result.returncode == 0)
    print(f"{name}: {steps} file steps, {killed} kills checked")
    return failures


def crash_check_arguments():
    """Reads HELPER KILLER [--points N] [--seed S]; answers them and the seeded generator of the
    sample, the seed printed first so that a failure can be played again."""
    parser = argparse.ArgumentParser()
    parser.add_argument("helper")
    parser.add_argument("killer")
    parser.add_argument("--points", type=int, default=0)
    parser.add_argument("--seed", type=int, default=0)
    arguments = parser.parse_args()
    print(f"seed {arguments.seed}")
    return arguments, random.Random(arguments.seed)


def report(failures):
    for failure in failures:
        print("FAILED " + failure)
    sys.exit(1 if failures else 0)


def main():
    arguments, generator = crash_check_arguments()
    failures = []
    for operation in ("save", "autosave", "close"):
        def run_at(step, root, operation=operation):
            return run(arguments.killer, arguments.helper, step, operation, root)[0]

        def check(root, label, full, operation=operation):
            home = os.path.join(root, "home")
            path = os.path.join(home, "Documents", "Notes.txt")
            found = check_tree(home, path, label)
            if full and label.endswith("to the end"):
                with open(path, "rb") as f:
                    if f.read() != NEW.encode():
                        found.append(f"{operation}: the full run did not save the new text")
            return found

        failures += check_every_kill(operation, "document-crash-", arguments.points, generator, run_at, check)
    report(failures)


if __name__ == "__main__":
    main()
