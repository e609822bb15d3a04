#!/usr/bin/env python3
"""Asks for PATH COUNT times, one request after the other, on one keep-alive
connection to 127.0.0.1:PORT, reading each answer whole (header, then
Content-Length bytes); fails on any status but 200. A fixed number of
requests is what an instruction count per request needs."""
import socket
import sys

port, count, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
request = ("GET %s HTTP/1.1\r\nHost: x\r\nUser-Agent: cost\r\nAccept: */*\r\n\r\n" % path).encode()
s = socket.create_connection(("127.0.0.1", port))
buffer = b""
for _ in range(count):
    s.sendall(request)
    while b"\r\n\r\n" not in buffer:
        buffer += s.recv(65536)
    head, buffer = buffer.split(b"\r\n\r\n", 1)
    status = head.split(b" ", 2)[1]
    if status != b"200":
        sys.exit("status %s" % status.decode())
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(buffer) < length:
        buffer += s.recv(65536)
    buffer = buffer[length:]
s.close()
