"""A test case that talks to qarn-phonesim over the simulator's own line."""

import unittest

from qarnlib import Home, PhoneSim


class SimulatorCase(unittest.TestCase):
    """Each test gets a home of its own; every simulator and line it starts is stopped and
    closed after it. A subclass names the simulator's mode and its kind of line."""

    mode = "siemens"
    line_class = None  # made with the simulator's link path

    def setUp(self):
        self.home = Home()
        self.sims = []
        self.lines = []

    def tearDown(self):
        for line in self.lines:
            line.close()
        for sim in self.sims:
            sim.stop()
        self.home.remove()

    def start(self, **options):
        sim = PhoneSim(self.home, mode=self.mode, **options)
        self.sims.append(sim)
        line = self.line_class(sim.link)
        self.lines.append(line)
        return sim, line
