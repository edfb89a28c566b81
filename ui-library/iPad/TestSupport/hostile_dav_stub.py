#!/usr/bin/env python3
"""A WebDAV server on loopback that lists files outside the folder asked for.

    hostile_dav_stub.py

Prints its port on the first line of its output, then serves until killed. A PROPFIND of
/NAME/ lists the folder, one plain file "ok.txt" in it and one hostile entry chosen by NAME:

    dotdot    /dotdot/%2E%2E/outside.txt     a ".." that decodes below the folder
    absolute  /outside.txt                   a file outside the folder
    host      http://localhost:PORT/host/x   the same path on another host name
    nested    /nested/sub/%2E%2E/%2E%2E/outside.txt

A GET of ok.txt answers "ok"; any other GET answers "hostile" (so that anything else fetched would
show).
"""
import http.server
import sys

HOSTILE = {
    "dotdot": "/dotdot/%2E%2E/outside.txt",
    "absolute": "/outside.txt",
    "nested": "/nested/sub/%2E%2E/%2E%2E/outside.txt",
}


def response(href, collection, length=0):
    kind = "<D:collection/>" if collection else ""
    size = "" if collection else f"<D:getcontentlength>{length}</D:getcontentlength>"
    return (f"<D:response><D:href>{href}</D:href><D:propstat><D:prop><D:resourcetype>{kind}</D:resourcetype>"
            f"{size}<D:getlastmodified>Fri, 18 Dec 2026 08:00:00 GMT</D:getlastmodified></D:prop>"
            f"<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *arguments):
        pass

    def do_PROPFIND(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        name = self.path.strip("/").split("/")[0]
        hostile = HOSTILE.get(name, f"http://localhost:{self.server.server_port}/{name}/x.txt")
        body = ('<?xml version="1.0" encoding="utf-8"?><D:multistatus xmlns:D="DAV:">'
                + response(f"/{name}/", True) + response(f"/{name}/ok.txt", False, 2)
                + response(hostile, False, 7) + "</D:multistatus>").encode()
        self.send_response(207)
        self.send_header("Content-Type", 'application/xml; charset="utf-8"')
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        body = b"ok" if self.path.endswith("/ok.txt") else b"hostile"
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
