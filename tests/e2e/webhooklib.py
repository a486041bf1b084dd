"""A real webhook receiver for the end-to-end tests, and SMS-DELIVER units of concatenated
messages to drop into a simulator's inbox."""

import hashlib
import hmac
import http.server
import json
import threading
import time


class WebhookReceiver:
    """http.server on a loopback port chosen at run time. Each request takes the next of the
    planned answers ("refuse": 503, "hang": sleeps hang_s before answering 200, "ok": 200;
    "ok" once the plan is used up); every request is kept with its headers and body, and the
    ones answered 200 are the deliveries."""

    def __init__(self, secret, hang_s=3.0, port=0):
        self.secret = secret.encode()
        self.hang_s = hang_s
        self.plan = []
        self.requests = []  # (answer, headers dict, body bytes)
        self.lock = threading.Lock()
        receiver = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                with receiver.lock:
                    answer = receiver.plan.pop(0) if receiver.plan else "ok"
                    receiver.requests.append((answer, dict(self.headers), body))
                if answer == "hang":
                    time.sleep(receiver.hang_s)
                status = 503 if answer == "refuse" else 200
                self.send_response(status)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self):
        return "http://127.0.0.1:%d/hook" % self.port

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def signature_ok(self, headers, body):
        expected = "sha256=" + hmac.new(self.secret, body, hashlib.sha256).hexdigest()
        return hmac.compare_digest(headers.get("X-Qarn-Signature", ""), expected)

    def delivered(self):
        """The bodies answered 200, decoded, in the order they came, once per delivery id."""
        with self.lock:
            seen, events = set(), []
            for answer, headers, body in self.requests:
                if answer == "refuse":
                    continue
                event = json.loads(body)
                if event["delivery"] not in seen:
                    seen.add(event["delivery"])
                    events.append(event)
            return events

    def received(self):
        return [e["message"] for e in self.delivered() if e["event"] == "message.received"]

    def states(self, message_id):
        return [e["message"]["state"] for e in self.delivered()
                if e["event"] == "message.status" and e["message"]["id"] == message_id]

    def all_requests(self):
        with self.lock:
            return list(self.requests)


def _semi_octets(digits):
    digits = digits + ("F" if len(digits) % 2 else "")
    return "".join(digits[i + 1] + digits[i] for i in range(0, len(digits), 2))


def deliver_unit(sender, text, reference=None, count=1, sequence=1, second=0, wide_reference=False):
    """An SMS-DELIVER (hex, empty centre field) from international number SENDER with TEXT in
    UCS2, part SEQUENCE of COUNT under REFERENCE (8-bit, or 16-bit when wide_reference),
    stamped 25.12.26 12:00:SECOND in zone +0."""
    number = sender.lstrip("+")
    header = ""
    if reference is not None:
        if wide_reference:
            header = "060804%04X%02X%02X" % (reference, count, sequence)
        else:
            header = "050003%02X%02X%02X" % (reference, count, sequence)
    data = header + text.encode("utf-16-be").hex().upper()
    first = "40" if header else "00"
    stamp = _semi_octets("2612251200%02d" % second) + "00"
    return ("00" + first + "%02X91" % len(number) + _semi_octets(number) + "0008" + stamp +
            "%02X" % (len(data) // 2) + data)
