#!/usr/bin/env python3
"""Independent checks of the cloud question and the document migration it starts.

answer PREFERENCES true|false
    The user-defaults file (read with plistlib) holds "TQSDocumentStoreUserWantsUbiquity" with
    the value given.
moved LOCAL CLOUD NAME=TEXT...
    os.walk over both folders finds each document's bytes (by SHA-256) in exactly one place,
    whole, under its name or under the same name in the cloud.
copied LOCAL CLOUD NAME...
    Each document is in both folders under its name, both copies equal by SHA-256.
"""
import hashlib
import os
import plistlib
import sys


def fail(message):
    print(message)
    sys.exit(1)


def digest(data):
    return hashlib.sha256(data).hexdigest()


def walk(folder):
    """Relative path -> SHA-256 of every regular file under the folder."""
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = digest(f.read())
    return found


def check_answer(preferences, expected):
    want = expected == "true"
    for name in sorted(os.listdir(preferences)):
        if name.endswith(".plist"):
            with open(os.path.join(preferences, name), "rb") as f:
                values = plistlib.load(f)
            if "TQSDocumentStoreUserWantsUbiquity" in values:
                value = values["TQSDocumentStoreUserWantsUbiquity"]
                if value is not want:
                    fail("recorded %r, expected %r" % (value, want))
                return
    fail("no recorded answer in %s" % preferences)


def check_moved(local, cloud, documents):
    places = {"local": walk(local), "cloud": walk(cloud)}
    for document in documents:
        name, _, text = document.partition("=")
        expected = digest(text.encode())
        holders = [where for where, files in places.items() if expected in files.values()]
        if len(holders) != 1:
            fail("%s found whole in %r" % (name, holders))
        files = places[holders[0]]
        if files.get(name) != expected and files.get(os.path.basename(name)) != expected:
            fail("%s is in %s under another name" % (name, holders[0]))


def check_copied(local, cloud, names):
    here, there = walk(local), walk(cloud)
    for name in names:
        if name not in here or name not in there:
            fail("%s missing: local %s, cloud %s" % (name, name in here, name in there))
        if here[name] != there[name]:
            fail("%s differs between the copies" % name)


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "answer" and len(argv) == 4:
        check_answer(argv[2], argv[3])
    elif command == "moved" and len(argv) >= 5:
        check_moved(argv[2], argv[3], argv[4:])
    elif command == "copied" and len(argv) >= 5:
        check_copied(argv[2], argv[3], argv[4:])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
