#!/usr/bin/python3
"""The gateway's memory while logged-in SNPP clients send long DATA texts.

Starts the built gateway headless in a temporary home, lets parallel clients log in, name a
pager and send a DATA text of many 3000-byte lines each, then prints the gateway's resident
memory before and its peak (VmHWM) after, with the reply each DATA got. The text past
SnppMaxMessage is dropped as it comes, so the peak stays near the idle figure.

Usage: load_snpp_data.py --build DIR [--clients 25] [--megabytes 8] [--brief]
"""

import os
import shutil
import socket
import sys
import tempfile
import threading

from load_snpp import (free_port, load_arguments, read_line, run_config, start_gateway, status_field, stop_gateway,
                       wait_port)

LINE = b"x" * 3000 + b"\r\n"


def send_data(port, megabytes, replies):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=30) as sock:
            pending = b""
            _greeting, pending = read_line(sock, pending)
            for command in (b"LOGI admin qom\r\n", b"PAGE 79021234567\r\n", b"DATA\r\n"):
                sock.sendall(command)
                _reply, pending = read_line(sock, pending)
            for _ in range(megabytes * (1 << 20) // len(LINE)):
                sock.sendall(LINE)
            sock.sendall(b".\r\n")
            reply, pending = read_line(sock, pending)
            replies.append(reply.decode())
    except OSError as error:
        replies.append("failed: %s" % error)


def measure(qarn, clients, megabytes):
    home = tempfile.mkdtemp(prefix="qarn-load-data-") + "/"
    port = free_port()
    try:
        run_config(qarn, home, "SnppPort", str(port))
        run_config(qarn, home, "HttpPort", str(free_port()))
        proc = start_gateway(qarn, home)
        try:
            if not wait_port(port, proc):
                print("snpp data load: not measured, the gateway did not serve SNPP")
                return 1
            before_kib = status_field(proc.pid, "VmRSS")
            replies = []
            senders = [threading.Thread(target=send_data, args=(port, megabytes, replies)) for _ in range(clients)]
            for sender in senders:
                sender.start()
            for sender in senders:
                sender.join()
            peak_kib = status_field(proc.pid, "VmHWM")
            print("snpp data load: %d clients x %d MiB: gateway RSS %.1f MiB before, peak %.1f MiB; replies %s"
                  % (clients, megabytes, before_kib / 1024.0, peak_kib / 1024.0, sorted(set(replies))))
            return 0 if len(replies) == clients else 1
        finally:
            stop_gateway(proc)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = load_arguments(__doc__, 25)
    parser.add_argument("--megabytes", type=int, default=8)
    args = parser.parse_args()
    return measure(os.path.join(args.build, "qarn"), args.clients, 1 if args.brief else args.megabytes)


if __name__ == "__main__":
    sys.exit(main())
