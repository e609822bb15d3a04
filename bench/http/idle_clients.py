#!/usr/bin/env python3
"""Idle keep-alive clients for the memory benchmark: opens COUNT connections
to 127.0.0.1:PORT (from 127.0.0.2, 127.0.0.3, ... in turns, so no address
runs out of ports), asks for PATH once on each and reads the answer, then
prints "ready N" (N connections answered and kept open) and holds them
until standard input closes, when it prints how many the server closed
meanwhile."""
import select
import socket
import sys

port, count, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
request = ("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % path).encode()
addresses = 50

sockets = []
for i in range(count):
    s = socket.socket()
    s.bind(("127.0.0.%d" % (2 + i % addresses), 0))
    s.connect(("127.0.0.1", port))
    s.sendall(request)
    sockets.append(s)

# One answer per connection: the header's end, then Content-Length bytes.
pending = {s.fileno(): [s, b""] for s in sockets}
answered = 0
poller = select.epoll()
for s in sockets:
    poller.register(s.fileno(), select.EPOLLIN)
while pending:
    events = poller.poll(30)
    if not events:
        break
    for fd, _ in events:
        entry = pending.get(fd)
        if entry is None:
            continue
        data = entry[0].recv(65536)
        if not data:
            del pending[fd]
            poller.unregister(fd)
            continue
        entry[1] += data
        head, sep, body = entry[1].partition(b"\r\n\r\n")
        if not sep:
            continue
        length = 0
        for line in head.split(b"\r\n"):
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        if len(body) >= length:
            answered += 1
            del pending[fd]
            poller.unregister(fd)
print("ready %d" % answered, flush=True)
sys.stdin.read()
closed = 0
for s in sockets:
    s.setblocking(False)
    try:
        if s.recv(1) == b"":
            closed += 1
    except BlockingIOError:
        pass
    except OSError:
        closed += 1
print("closed %d" % closed, flush=True)
