#!/usr/bin/env python3
"""An HTTP proxy on loopback that injects faults between a sync client and its WebDAV server.

Usage: fault_proxy.py LISTEN_PORT UPSTREAM_PORT [RULE...]
A rule is METHOD:N:ACTION: the N-th request (counting from 1) with that method (or "*" for any)
gets the ACTION instead of reaching the server: a status number (answered with an empty body),
"drop" (the connection is closed unanswered), "truncate" (the request reaches the server but only
the first half of its answer reaches the client before the connection closes), "hold" (the
request reaches the server, but its answer is kept from the client until the file that
FAULT_PROXY_RELEASE names exists; "held N" is logged once the answer is in hand) or "kill" (the
client process that sent the request is killed with SIGKILL; the request never reaches the
server). Every other request is forwarded on a connection of its own, with Host and Destination
pointed at the server, and its answer relayed whole; the client's connection is then closed.
With FAULT_PROXY_LOG set, each request is appended to that file as "N METHOD PATH". Stops on
SIGTERM.
"""
import asyncio
import glob
import os
import re
import signal
import sys

REASONS = {404: "Not Found", 412: "Precondition Failed", 500: "Internal Server Error", 502: "Bad Gateway",
           503: "Service Unavailable", 507: "Insufficient Storage"}


class Rules:
    def __init__(self, texts):
        self.rules = []
        for text in texts:
            method, count, action = text.split(":")
            self.rules.append((method.upper(), int(count), action))
        self.seen = {}

    def action_for(self, method):
        self.seen[method] = self.seen.get(method, 0) + 1
        self.seen["*"] = self.seen.get("*", 0) + 1
        for rule_method, count, action in self.rules:
            if self.seen.get(rule_method, 0) == count and rule_method in (method, "*"):
                return action
        return None


def client_process(writer):
    """The process holding the client's end of the connection, found through /proc."""
    port = writer.get_extra_info("peername")[1]
    listen = writer.get_extra_info("sockname")[1]
    inode = None
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if int(fields[1].split(":")[1], 16) == port and int(fields[2].split(":")[1], 16) == listen:
                inode = fields[9]
    if inode is None:
        return None
    for link in glob.glob("/proc/[0-9]*/fd/*"):
        try:
            if os.readlink(link) == "socket:[%s]" % inode:
                return int(link.split("/")[2])
        except OSError:
            continue
    return None


async def read_request(reader, writer):
    head = await reader.readuntil(b"\r\n\r\n")
    length = 0
    lines = []
    for line in head.split(b"\r\n"):
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
        if name.strip().lower() == b"expect" and value.strip().lower() == b"100-continue":
            # The client waits for this before it sends the body; the server is not asked again.
            writer.write(b"HTTP/1.1 100 Continue\r\n\r\n")
            await writer.drain()
            continue
        lines.append(line)
    body = await reader.readexactly(length) if length else b""
    return b"\r\n".join(lines), body


def rewrite_head(head, listen_port, upstream_port):
    lines = head.split(b"\r\n")
    out = []
    for line in lines:
        name = line.partition(b":")[0].strip().lower()
        if name in (b"host", b"destination"):
            line = re.sub(rb"127\.0\.0\.1:%d" % listen_port, b"127.0.0.1:%d" % upstream_port, line)
        elif name == b"connection":
            continue
        out.append(line)
    # The head ends with two empty items; ask the server to close after its answer.
    out.insert(1, b"Connection: close")
    return b"\r\n".join(out)


def log_line(text):
    if os.environ.get("FAULT_PROXY_LOG"):
        with open(os.environ["FAULT_PROXY_LOG"], "a") as log:
            log.write(text + "\n")


async def handle(reader, writer, rules, listen_port, upstream_port):
    try:
        head, body = await read_request(reader, writer)
        method = head.split(b" ", 1)[0].decode("ascii", "replace").upper()
        action = rules.action_for(method)
        number = rules.seen["*"]
        log_line("%d %s %s" % (number, method, head.split(b" ", 2)[1].decode("ascii", "replace")))
        if action == "drop":
            return
        if action == "kill":
            pid = client_process(writer)
            if pid is not None and pid != os.getpid():
                os.kill(pid, 9)
            return
        if action not in (None, "truncate", "hold"):
            status = int(action)
            writer.write(("HTTP/1.1 %d %s\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                          % (status, REASONS.get(status, "Injected"))).encode("ascii"))
            await writer.drain()
            return
        up_reader, up_writer = await asyncio.open_connection("127.0.0.1", upstream_port)
        up_writer.write(rewrite_head(head, listen_port, upstream_port) + body)
        await up_writer.drain()
        if action == "truncate":
            answer = await up_reader.read()
            writer.write(answer[:len(answer) // 2])
            await writer.drain()
            up_writer.close()
            return
        if action == "hold":
            answer = await up_reader.read()
            up_writer.close()
            log_line("held %d" % number)
            while not os.path.exists(os.environ["FAULT_PROXY_RELEASE"]):
                await asyncio.sleep(0.02)
            writer.write(answer)
            await writer.drain()
            return
        while True:
            chunk = await up_reader.read(65536)
            if not chunk:
                break
            writer.write(chunk)
            await writer.drain()
        up_writer.close()
    except (asyncio.IncompleteReadError, ConnectionError):
        pass
    finally:
        writer.close()


async def main():
    listen_port, upstream_port = int(sys.argv[1]), int(sys.argv[2])
    rules = Rules(sys.argv[3:])
    server = await asyncio.start_server(lambda r, w: handle(r, w, rules, listen_port, upstream_port),
                                        "127.0.0.1", listen_port)
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    async with server:
        await stop.wait()


asyncio.run(main())
