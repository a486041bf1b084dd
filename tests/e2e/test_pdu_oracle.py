"""The SMS codec against an independent one (python3-gammu): units the gateway builds decode
there to the same number, text, coding and header, and delivered units it encodes parse here.
The independent decoder refuses an empty SMS-centre field (01 00), so submits here carry a
centre number; the empty form is covered by the unit tests. Status reports the independent
decoder reads give the same reference, recipient, times and status here. Fast and single-threaded, so the
sanitizer builds run it against their own tool: QARN-SANITIZE."""

import binascii
import datetime
import os
import subprocess
import unittest

import gammu

TOOL = os.path.join(os.environ.get("QARN_BUILD", "build"), "tests", "sms", "qarn-pdu-tool")
CENTRE = "+79001234567"

CODING_8BIT, CODING_7BIT, CODING_UCS2 = 0, 1, 2
UDH_NONE, UDH_CONCAT, UDH_PORT, UDH_OTHER = 0, 1, 5, 6


def build_submit(number, coding, text, udh="-", message_class=0, validity=1440, centre=CENTRE):
    """Our unit as octets, and the octets of its SMS-centre field."""
    out = subprocess.run([TOOL, "submit", centre, number, str(coding), str(message_class), udh,
                          str(validity), text], stdout=subprocess.PIPE, check=True, timeout=30)
    hex_text, centre_octets = out.stdout.decode().split()
    return binascii.unhexlify(hex_text), int(centre_octets)


def parse_deliver(octets):
    """Our parse of a delivered unit as a dict, or None when refused."""
    out = subprocess.run([TOOL, "deliver", binascii.hexlify(octets).decode()],
                         stdout=subprocess.PIPE, timeout=30)
    if out.returncode == 1:
        return None
    out.check_returncode()
    fields = dict(line.split("=", 1) for line in out.stdout.decode().splitlines())
    fields["text"] = binascii.unhexlify(fields["text"]).decode("utf-16-be")
    fields["udh"] = binascii.unhexlify(fields["udh"])
    for name in ("coding", "udhkind"):
        fields[name] = int(fields[name])
    return fields


def concat_header(ref, parts, part):
    return bytes([5, 0, 3, ref, parts, part])


class SubmitDecodesInTheOracle(unittest.TestCase):
    CASES = [
        # name, number, coding, text, header, class, validity, oracle coding, oracle text
        ("7-bit ASCII, international", "+12345678901", CODING_7BIT, "Hello, world! @$_ 0123",
         b"", 0, 1440, "Default_No_Compression", "Hello, world! @$_ 0123"),
        ("7-bit national number", "12345", CODING_7BIT, "abc", b"", 0, 60,
         "Default_No_Compression", "abc"),
        ("7-bit at 160 septets", "+4930123456", CODING_7BIT, "x" * 160, b"", 0, 1440,
         "Default_No_Compression", "x" * 160),
        ("7-bit outside the alphabet becomes ?", "+4930123456", CODING_7BIT, "[a]{b}~^\\", b"",
         0, 1440, "Default_No_Compression", "?a??b????"),
        ("UCS2 Cyrillic, high octet first", "+79161234567", CODING_UCS2, "Привет, мир", b"", 0,
         1440, "Unicode_No_Compression", "Привет, мир"),
        ("UCS2 at 70 characters", "+79161234567", CODING_UCS2, "Ж" * 70, b"", 0, 1440,
         "Unicode_No_Compression", "Ж" * 70),
        ("8-bit class 1", "+4930123456", CODING_8BIT, "\x01\x02AZ", b"", 1, 1440, "8bit",
         b"\x01\x02AZ"),
        ("7-bit concatenation part after one fill bit", "+12345678901", CODING_7BIT,
         "p" * 139 + "q", concat_header(0x2A, 3, 2), 0, 1440, "Default_No_Compression",
         "p" * 139 + "q"),
        ("7-bit concatenation part at 153 septets", "+12345678901", CODING_7BIT, "0123456789" * 15
         + "abc", concat_header(7, 2, 1), 0, 1440, "Default_No_Compression",
         "0123456789" * 15 + "abc"),
        ("UCS2 concatenation part", "+79161234567", CODING_UCS2, "Ю" * 64 + "я",
         concat_header(0xFF, 2, 2), 0, 1440, "Unicode_No_Compression", "Ю" * 64 + "я"),
        ("8-bit after a port header", "+4930123456", CODING_8BIT, "\x7f\x10?",
         bytes([6, 5, 4, 0x0B, 0x84, 0x23, 0xF0]), 1, 1440, "8bit", b"\x7f\x10?"),
    ]

    def test_fields_match(self):
        for (name, number, coding, text, udh, cls, validity, oracle_coding,
             oracle_text) in self.CASES:
            with self.subTest(name):
                octets, centre_octets = build_submit(number, coding, text,
                                                     binascii.hexlify(udh).decode() or "-", cls,
                                                     validity)
                self.assertEqual(centre_octets, 8)
                sms = gammu.DecodePDU(octets, SMSC=True)
                self.assertEqual(sms["Type"], "Submit")
                self.assertEqual(sms["SMSC"]["Number"], CENTRE)
                self.assertEqual(sms["Number"], number)
                self.assertEqual(sms["Coding"], oracle_coding)
                self.assertEqual(sms["Text"], oracle_text)
                self.assertEqual(sms["Class"], cls if cls else -1)
                self.assertEqual(sms["UDH"]["Text"], udh)
                if udh[:2] == b"\x05\x00":
                    self.assertEqual(sms["UDH"]["Type"], "ConcatenatedMessages")
                    self.assertEqual(sms["UDH"]["ID8bit"], udh[3])
                    self.assertEqual(sms["UDH"]["AllParts"], udh[4])
                    self.assertEqual(sms["UDH"]["PartNumber"], udh[5])
                elif not udh:
                    self.assertEqual(sms["UDH"]["Type"], "NoUDH")

    def test_validity_periods(self):
        for minutes, oracle in [(60, "60M"), (720, "720M"), (1440, "1440M"), (2880, "2D"),
                                (20160, "14D"), (100800, "10W"), (635041, "3D")]:
            with self.subTest(minutes=minutes):
                octets, _ = build_submit("+12345", CODING_7BIT, "v", validity=minutes)
                self.assertEqual(gammu.DecodePDU(octets, SMSC=True)["SMSC"]["Validity"], oracle)

    def test_centre_forms(self):
        octets, centre_octets = build_submit("+12345", CODING_7BIT, "c", centre="")
        self.assertEqual(octets[:2], b"\x01\x00")
        self.assertEqual(centre_octets, 2)
        octets, centre_octets = build_submit("+12345", CODING_7BIT, "c", centre="0123")
        self.assertEqual(centre_octets, 4)
        self.assertEqual(gammu.DecodePDU(octets, SMSC=True)["SMSC"]["Number"], "0123")


class OracleDeliverParses(unittest.TestCase):
    STAMP = datetime.datetime(2003, 3, 12, 14, 5, 9)

    def template(self):
        sms = gammu.DecodePDU(binascii.unhexlify(
            "07912143658709F111000B912143658709F10000A705E8329BFD06"), SMSC=True)
        sms.update(Type="Deliver", Number="+79161234567", DateTime=self.STAMP)
        return sms

    def deliver(self, coding, text, udh=None, cls=-1, number="+79161234567"):
        sms = self.template()
        sms.update(Coding=coding, Text=text, Class=cls, Number=number)
        if udh is not None:
            sms["UDH"] = udh
        return gammu.EncodePDU(sms, Layout="Deliver")

    @staticmethod
    def concat(ref, parts, part):
        return {"Type": "ConcatenatedMessages", "Text": concat_header(ref, parts, part),
                "ID8bit": ref, "ID16bit": -1, "PartNumber": part, "AllParts": parts}

    def test_units_parse(self):
        cases = [
            # name, coding, text, header, class, our coding, our text
            ("7-bit", "Default_No_Compression", "Hello @ $ _ 0123", None, -1, CODING_7BIT,
             "Hello @ $ _ 0123"),
            ("7-bit at 160 septets", "Default_No_Compression", "y" * 160, None, -1,
             CODING_7BIT, "y" * 160),
            ("7-bit concatenation part", "Default_No_Compression", "z" * 152 + "!",
             self.concat(0x33, 2, 1), -1, CODING_7BIT, "z" * 152 + "!"),
            ("UCS2", "Unicode_No_Compression", "Привет, мир", None, -1, CODING_UCS2,
             "Привет, мир"),
            ("UCS2 concatenation part", "Unicode_No_Compression", "Ж" * 67,
             self.concat(0x01, 3, 3), -1, CODING_UCS2, "Ж" * 67),
            ("8-bit class 1", "8bit", b"\x01\x02\xff", None, 1, CODING_8BIT, "\x01\x02\xff"),
            ("8-bit class 2 concatenation part", "8bit", b"\x10" * 20, self.concat(9, 2, 2), 2,
             CODING_8BIT, "\x10" * 20),
        ]
        for name, coding, text, udh, cls, our_coding, our_text in cases:
            with self.subTest(name):
                parsed = parse_deliver(self.deliver(coding, text, udh, cls))
                self.assertIsNotNone(parsed)
                self.assertEqual(parsed["centre"], "+12345678901")
                self.assertEqual(parsed["sender"], "+79161234567")
                self.assertEqual(parsed["coding"], our_coding)
                self.assertEqual(parsed["time"], "12.03.2003 14:05:09")
                self.assertEqual(parsed["zone"], "0")
                self.assertEqual(parsed["text"], our_text)
                if udh is None:
                    self.assertEqual(parsed["udhkind"], UDH_NONE)
                else:
                    self.assertEqual(parsed["udhkind"], UDH_CONCAT)
                    self.assertEqual(parsed["udh"], udh["Text"])

    def test_national_sender(self):
        parsed = parse_deliver(self.deliver("Default_No_Compression", "n", number="12345"))
        self.assertEqual(parsed["sender"], "12345")

    def test_8bit_without_class_reads_as_7bit(self):
        # DCS 04 is outside F4..F7 / FC..FF, so its octets are read as septets.
        octets = self.deliver("8bit", b"AB")
        self.assertEqual(octets[-11], 0x04)
        parsed = parse_deliver(octets)
        self.assertEqual(parsed["coding"], CODING_7BIT)

    def test_truncated_unit_is_refused(self):
        octets = self.deliver("Unicode_No_Compression", "Привет")
        self.assertIsNotNone(parse_deliver(octets))
        self.assertIsNone(parse_deliver(octets[:-1]))


def semi_octets(digits):
    digits += "F" * (len(digits) % 2)
    return bytes(int(digits[i + 1] + digits[i], 16) for i in range(0, len(digits), 2))


def time_stamp(moment, zone_quarters):
    zone = semi_octets("%02d" % abs(zone_quarters))[0] | (0x08 if zone_quarters < 0 else 0)
    return semi_octets(moment.strftime("%y%m%d%H%M%S")) + bytes([zone])


def status_report(reference, recipient, centre_time, discharge_time, status):
    smsc = b"\x91" + semi_octets(CENTRE[1:])
    digits = recipient.lstrip("+")
    address = bytes([len(digits), 0x91 if recipient.startswith("+") else 0x81]) + semi_octets(digits)
    return (bytes([len(smsc)]) + smsc + bytes([0x06, reference]) + address + time_stamp(centre_time, 12) +
            time_stamp(discharge_time, -8) + bytes([status]))


def parse_report(octets):
    out = subprocess.run([TOOL, "report", binascii.hexlify(octets).decode()], stdout=subprocess.PIPE, timeout=30)
    if out.returncode == 1:
        return None
    out.check_returncode()
    return dict(line.split("=", 1) for line in out.stdout.decode().splitlines())


class StatusReportsMatchTheOracle(unittest.TestCase):
    def test_fields_and_status_classes(self):
        taken = datetime.datetime(2026, 12, 25, 20, 19, 54)
        cases = [  # reference, recipient, status, our outcome
            (0, "+79101234567", 0x00, "delivered"), (255, "+4930123456", 0x01, "delivered"),
            (17, "89161234567", 0x21, "pending"), (128, "+12345", 0x46, "failed"),
            (1, "+79101234567", 0x62, "failed"), (2, "+79101234567", 0x80, "failed"),
        ]
        for reference, recipient, status, outcome in cases:
            with self.subTest(status=status):
                discharged = taken + datetime.timedelta(minutes=reference + 1)
                octets = status_report(reference, recipient, taken, discharged, status)
                oracle = gammu.DecodePDU(octets, SMSC=True)
                self.assertEqual(oracle["Type"], "Status_Report")
                ours = parse_report(octets)
                self.assertIsNotNone(ours)
                self.assertEqual(int(ours["reference"]), oracle["MessageReference"])
                self.assertEqual(ours["recipient"], oracle["Number"])
                self.assertEqual(int(ours["status"]), oracle["DeliveryStatus"])
                self.assertEqual(ours["outcome"], outcome)
                self.assertEqual(ours["centre_time"], oracle["DateTime"].strftime("%d.%m.%Y %H:%M:%S") + " 3")
                self.assertEqual(ours["discharge_time"],
                                 oracle["SMSCDateTime"].strftime("%d.%m.%Y %H:%M:%S") + " -2")

    def test_cut_units_are_refused(self):
        octets = status_report(5, "+79101234567", datetime.datetime(2026, 1, 2, 3, 4, 5),
                               datetime.datetime(2026, 1, 2, 3, 4, 6), 0)
        for size in (len(octets) - 1, len(octets) - 8, 12):
            self.assertIsNone(parse_report(octets[:size]), size)


if __name__ == "__main__":
    unittest.main()
