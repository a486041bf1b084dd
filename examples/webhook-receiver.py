# A receiver of the gateway's webhooks that checks their signature.
# Run: WEBHOOK_SECRET='the WebhookSecret' python3 webhook-receiver.py 9000
# and store WebhookUrl http://127.0.0.1:9000/ and the same WebhookSecret in the gateway.
import hashlib
import hmac
import http.server
import os
import sys

SECRET = os.environ.get("WEBHOOK_SECRET", "").encode()


class Hook(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        mac = "sha256=" + hmac.new(SECRET, body, hashlib.sha256).hexdigest()
        ok = hmac.compare_digest(mac, self.headers.get("X-Qarn-Signature", ""))
        print(self.headers.get("X-Qarn-Event"), self.headers.get("X-Qarn-Delivery"),
              body.decode() if ok else "BAD SIGNATURE", flush=True)
        self.send_response(200 if ok else 403)
        self.end_headers()


port = int(sys.argv[1]) if len(sys.argv) > 1 else 9000
http.server.HTTPServer(("127.0.0.1", port), Hook).serve_forever()
