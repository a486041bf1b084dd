"""Texts whose every part names itself, and the count of the parts the simulated phones
received, read by python3-gammu: m0007p2 is part 2 of message 7."""

import collections
import re

import gammu

PART_TEXT = 153  # GSM 7-bit septets of one part of a concatenated message
TAG = re.compile(r"^(m\d{4}p\d)")


def tagged_text(message, parts):
    """PARTS parts of 153 plain characters, each beginning with its tag."""
    return "".join(("m%04dp%d" % (message, n)).ljust(PART_TEXT, "x") for n in range(1, parts + 1))


def single_text(message):
    """One short part tagged as part 1."""
    return "m%04dp1 short" % message


def received_parts(sims):
    """How often each tag reached the phones of SIMS."""
    counts = collections.Counter()
    for sim in sims:
        for unit in sim.submitted():
            text = gammu.DecodePDU(bytes.fromhex(unit), SMSC=True)["Text"]
            counts[TAG.match(text).group(1)] += 1
    return counts
