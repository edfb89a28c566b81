#!/usr/bin/env python3
"""The transaction files of a database on a WebDAV server beside those of a device's package,
read with Python's standard library alone.

  transactions_oracle.py URL USER PASSWORD PACKAGE
    lists the server's folder URL with PROPFIND (Basic authentication), fetches each zip file
    there with GET and compares it, name and bytes, with the package's zip files. Prints
    "server N" and "device N", then "only-server NAME", "only-device NAME" and "differs NAME"
    for each disagreement, sorted.
"""
import base64
import hashlib
import os
import sys
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ElementTree

DAV = "{DAV:}"


def request(url, authorization, method="GET", depth=None):
    headers = {"Authorization": authorization}
    if depth is not None:
        headers["Depth"] = depth
    with urllib.request.urlopen(urllib.request.Request(url, method=method, headers=headers)) as answer:
        return answer.read()


def server_digests(folder, authorization):
    listing = ElementTree.fromstring(request(folder, authorization, "PROPFIND", "1"))
    digests = {}
    for response in listing.iter(DAV + "response"):
        path = urllib.parse.unquote(response.find(DAV + "href").text)
        name = path.rstrip("/").rsplit("/", 1)[-1]
        if name.endswith(".zip"):
            body = request(urllib.parse.urljoin(folder, urllib.parse.quote(name)), authorization)
            digests[name] = hashlib.sha256(body).hexdigest()
    return digests


def device_digests(package):
    digests = {}
    for name in os.listdir(package):
        if name.endswith(".zip"):
            with open(os.path.join(package, name), "rb") as zip_file:
                digests[name] = hashlib.sha256(zip_file.read()).hexdigest()
    return digests


def main(url, user, password, package):
    folder = url if url.endswith("/") else url + "/"
    authorization = "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
    server = server_digests(folder, authorization)
    device = device_digests(package)
    print("server", len(server))
    print("device", len(device))
    for name in sorted(set(server) | set(device)):
        if name not in device:
            print("only-server", name)
        elif name not in server:
            print("only-device", name)
        elif server[name] != device[name]:
            print("differs", name)


if __name__ == "__main__":
    main(*sys.argv[1:5])
