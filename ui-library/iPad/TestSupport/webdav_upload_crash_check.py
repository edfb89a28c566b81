#!/usr/bin/env python3
"""Kills a replacing upload before each of its WebDAV requests and checks what the server keeps.

    webdav_upload_crash_check.py HELPER ROOT URL

ROOT is the folder Apache serves at URL. For a package (a folder of files) and for a single file,
the old document is put in place, then the helper uploads the new one and is killed with SIGKILL
just before its first, second, ... request, until a run finishes without being killed. After every
run the document's name must hold the old document or the new one whole, compared file by file
with SHA-256; the finished run must leave the new one and no temporary names. Prints one line per
run and exits 1 at the first fault.
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

TEMPORARY_MARKS = ("-write-in-progress-", "-replaced-")


def tree(path):
    """{relative path: sha256} of every file under path (or of the file itself)."""
    if os.path.isfile(path):
        with open(path, "rb") as handle:
            return {".": hashlib.sha256(handle.read()).hexdigest()}
    found = {}
    for folder, _, files in os.walk(path):
        for name in files:
            full = os.path.join(folder, name)
            with open(full, "rb") as handle:
                found[os.path.relpath(full, path)] = hashlib.sha256(handle.read()).hexdigest()
    return found


def write_package(path, files):
    os.makedirs(path)
    for name, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(path, name)), exist_ok=True)
        with open(os.path.join(path, name), "w") as handle:
            handle.write(text)


def make_documents(scratch, kind):
    old, new = os.path.join(scratch, "old"), os.path.join(scratch, "new")
    if kind == "package":
        name = "Plan.vornixdoc"
        write_package(os.path.join(old, name), {"contents.xml": "old contents " * 50, "Images/a.png": "old image"})
        write_package(os.path.join(new, name), {"contents.xml": "new contents " * 80, "Images/b.png": "new image",
                                                "preview.jpg": "new preview"})
    else:
        name = "Report.txt"
        os.makedirs(old)
        os.makedirs(new)
        with open(os.path.join(old, name), "w") as handle:
            handle.write("old report " * 100)
        with open(os.path.join(new, name), "w") as handle:
            handle.write("new report " * 150)
    return name, os.path.join(old, name), os.path.join(new, name)


def reset(folder, old):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    target = os.path.join(folder, os.path.basename(old))
    if os.path.isdir(old):
        shutil.copytree(old, target)
    else:
        shutil.copyfile(old, target)
    subprocess.run(["chown", "-R", "www-data:www-data", folder], check=True)


def leftovers(folder):
    return [name for name in os.listdir(folder) if any(mark in name for mark in TEMPORARY_MARKS)]


def check(helper, root, url, kind):
    scratch = tempfile.mkdtemp(prefix="upload-crash-")
    try:
        name, old, new = make_documents(scratch, kind)
        old_tree, new_tree = tree(old), tree(new)
        folder = os.path.join(root, "crash-" + kind)
        destination = url.rstrip("/") + "/crash-" + kind + "/" + name
        seen = set()
        for kill_before in range(1, 200):
            reset(folder, old)
            run = subprocess.run([helper, new, destination, str(kill_before)], capture_output=True, timeout=120)
            final = os.path.join(folder, name)
            held = tree(final) if os.path.exists(final) else None
            state = "old" if held == old_tree else "new" if held == new_tree else "neither"
            print(f"{kind}: killed before request {kill_before}: exit {run.returncode}, name holds {state}")
            if state == "neither":
                print(f"FAULT: {kind} document lost or mixed: {held}")
                return False
            seen.add(state)
            if run.returncode == 0:
                if state != "new" or leftovers(folder):
                    print(f"FAULT: finished {kind} upload left {state} and {leftovers(folder)}")
                    return False
                break
            if run.returncode != -9:
                print(f"FAULT: helper failed: {run.stderr.decode(errors='replace')[-2000:]}")
                return False
        else:
            print(f"FAULT: {kind} upload never finished")
            return False
        if seen != {"old", "new"}:
            print(f"FAULT: {kind} runs never showed both documents: {sorted(seen)}")
            return False
        return True
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    helper, root, url = sys.argv[1:4]
    for kind in ("package", "file"):
        if not check(helper, root, url, kind):
            return 1
    print("every killed upload left a whole document")
    return 0


if __name__ == "__main__":
    sys.exit(main())
