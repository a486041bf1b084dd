"""The event log on a full disk: its folder a small tmpfs, mounted in a private mount
namespace, filled up while the gateway logs one row per HTTP request. Every row is written
whole or not at all, and once space is free again the rows that follow are whole too."""

import os
import re
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request

from qarnlib import QARN, Home, stop_process, wait_for

TMPFS_BYTES = 32768
FREE_BYTES = 8192  # left beside the filler: room for the header and some rows
ROW = (rb'<tr bgcolor="#efe4cf"><td><font size=1 color="[0-9A-Fa-f]{6}">\d\d\.\d\d\.\d{4}</font></td>'
       rb'<td><font size=1 color="[0-9A-Fa-f]{6}">\d\d:\d\d:\d\d:\d{3}</font></td>'
       rb'<td><font size=1 color="[0-9A-Fa-f]{6}">[^<]*</font></td></tr>\r\n')

# In the namespace: the tmpfs over the log folder, the filler, then the gateway; the filler
# goes when the test asks, and the log is copied out once the gateway ended. A test that
# stops the script early ends the gateway with it.
SCRIPT = r'''
log="$1"; home="$2"
mount -t tmpfs -o size=%d tmpfs "$log" || exit 97
head -c %d /dev/zero > "$log/fill"
"$3" --home "$home" --headless > "$home/out.txt" 2>&1 &
pid=$!
trap 'kill $pid; exit 1' TERM INT
until [ -e "$home/free" ]; do sleep 0.05; done
rm "$log/fill"; touch "$home/freed"
until [ -e "$home/done" ]; do sleep 0.05; done
kill $pid; wait $pid
cp "$log/qarn.1.htm" "$home/log-copy.htm"
''' % (TMPFS_BYTES, TMPFS_BYTES - FREE_BYTES)


def private_tmpfs_possible():
    with tempfile.TemporaryDirectory() as probe:
        return subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs -o size=4k tmpfs " + probe],
                              capture_output=True).returncode == 0


@unittest.skipUnless(private_tmpfs_possible(), "no private mount namespace with a tmpfs (needs unshare -m and "
                     "the right to mount, as root or with CAP_SYS_ADMIN)")
class LogOnFullDisk(unittest.TestCase):
    def test_rows_are_whole_on_a_full_disk_and_after(self):
        home = Home()
        self.addCleanup(home.remove)
        port, _ = home.use_free_ports()
        os.mkdir(home.file("Log"))
        proc = subprocess.Popen(["unshare", "-m", "sh", "-c", SCRIPT, "sh", home.file("Log"), home.path, QARN])
        self.addCleanup(stop_process, proc)
        wait_for(lambda: "Start GSM interface" in self.output(home) or "disabled" in self.output(home), 15,
                 what="the end of start-up")

        def request(n):
            # A missing page is logged; a long name makes a long row. The pause keeps the
            # lingering connections few.
            url = "http://127.0.0.1:%d/n=%s-%s.htm" % (port, n, "x" * 200)
            with self.assertRaises(urllib.error.HTTPError):
                urllib.request.urlopen(url, timeout=30)
            time.sleep(0.02)

        for n in range(40):
            request(n)
        open(home.file("free"), "w").close()
        wait_for(lambda: os.path.exists(home.file("freed")), 15, what="the filler removed")
        for n in range(5):
            request("after%d" % n)
        open(home.file("done"), "w").close()
        self.assertEqual(proc.wait(30), 0)

        with open(home.file("log-copy.htm"), "rb") as f:
            log = f.read()
        self.assertLess(log.count(b"x" * 200), 40, "the disk was never full")
        body = re.match(rb"(.*?</tr>)(.*)(</table>.*)\Z", log, re.S)
        self.assertIsNotNone(body)
        self.assertEqual(body.group(3), b"</table></body></html>")
        rows = body.group(2)
        torn = re.sub(ROW, b"", rows)
        self.assertEqual(torn, b"", "bytes outside whole rows: %r" % torn[:600])
        for n in range(5):
            self.assertIn(b"n=after%d-" % n, rows)

    @staticmethod
    def output(home):
        try:
            with open(home.file("out.txt"), encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""


if __name__ == "__main__":
    unittest.main()
