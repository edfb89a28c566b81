#!/usr/bin/env python3
"""An outside reading of a folder of documents, with Python's standard library.

  document_tree_oracle.py FOLDER
    walks the folder with os.walk and prints one line per file, sorted: the path relative to the
    folder, a space and the SHA-256 of the file's bytes. Folders print nothing of their own, so
    an empty folder is not seen; symbolic links print "link" and their destination instead.
"""
import hashlib
import os
import sys


def main():
    root = sys.argv[1]
    lines = []
    for folder, folders, files in os.walk(root):
        folders.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            if os.path.islink(path):
                lines.append(relative + " link " + os.readlink(path))
                continue
            with open(path, "rb") as file:
                lines.append(relative + " " + hashlib.sha256(file.read()).hexdigest())
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main()
