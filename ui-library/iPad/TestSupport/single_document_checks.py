#!/usr/bin/env python3
"""Independent checks of what the single-document application leaves on disk.

launch PREFERENCES DOCUMENTS WELCOME_URL
    The user-defaults file (read with plistlib) says the samples were copied and holds the launch
    action that reopens Welcome; os.stat shows Welcome as the newest document.
inbox DOCUMENTS KEPT IMPORTED KEPT_TEXT IMPORTED_TEXT
    os.walk finds the refused file alone in "Inbox" and the imported one among the documents,
    each with the content it was handed over with.
"""
import hashlib
import os
import plistlib
import sys


def fail(message):
    print(message)
    sys.exit(1)


def defaults(folder):
    found = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".plist"):
            with open(os.path.join(folder, name), "rb") as f:
                values = plistlib.load(f)
            if "SampleDocumentsHaveBeenCopiedToUserDocuments" in values:
                found = values
    return found


def check_launch(preferences, documents, welcome_url):
    values = defaults(preferences)
    if values.get("SampleDocumentsHaveBeenCopiedToUserDocuments") is not True:
        fail("samples not recorded as copied: %r" % values)
    if values.get("YJINextLaunchAction") != ["open", welcome_url]:
        fail("launch action %r" % values.get("YJINextLaunchAction"))
    times = {name: os.stat(os.path.join(documents, name)).st_mtime_ns
             for name in os.listdir(documents) if os.path.isfile(os.path.join(documents, name))}
    newest = max(times, key=times.get)
    if newest != "Welcome.txt":
        fail("newest is %s: %r" % (newest, times))


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def check_inbox(documents, kept, imported, kept_text, imported_text):
    kept_sha = hashlib.sha256(kept_text.encode()).hexdigest()
    imported_sha = hashlib.sha256(imported_text.encode()).hexdigest()
    inbox = []
    elsewhere = []
    for root, _, files in os.walk(documents):
        for name in files:
            path = os.path.join(root, name)
            (inbox if os.path.basename(root) == "Inbox" else elsewhere).append(path)
    if [os.path.basename(p) for p in inbox] != [kept]:
        fail("inbox holds %r" % inbox)
    if sha(inbox[0]) != kept_sha:
        fail("the refused file changed")
    matches = [p for p in elsewhere if os.path.basename(p) == imported]
    if len(matches) != 1 or sha(matches[0]) != imported_sha:
        fail("imported copies %r" % matches)


if __name__ == "__main__":
    if sys.argv[1] == "launch":
        check_launch(*sys.argv[2:5])
    elif sys.argv[1] == "inbox":
        check_inbox(*sys.argv[2:7])
    else:
        fail("unknown check " + sys.argv[1])
    print("ok")
