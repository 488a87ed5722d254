#!/usr/bin/env python3
"""scripts/run.sh given one TERM: it gives the program 10 seconds to end and
says it killed the program only when it did. A stand-in program
(stand_in_program.py, as TOLVARINE_PROGRAM) ends on TERM as the program does,
ignores it, or ends its main thread while another thread hangs on; the run
serves a station list (so no radio server starts) and needs no screen."""

import os
import signal
import sys
import time
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "own_stations"))

import ending  # noqa: E402  (sets up the journey's path)
from desktop import stop_pid  # noqa: E402
from launcher import Launcher  # noqa: E402
from program import wait_until  # noqa: E402

STAND_IN = os.path.join(HERE, "stand_in_program.py")
KILLED = "The program did not end within 10 seconds: it is killed."
GRACE_SECONDS = 10
# The grace, then the world's stop (up to 5 s), with room for a busy machine.
END_SECONDS = 30


class StandInLauncher(Launcher):
    """scripts/run.sh running the stand-in, which is told what to do on TERM."""

    def __init__(self, environment, folder, on_term, ready_file):
        super().__init__(environment, folder)
        self.stand_in_arguments = [on_term, ready_file]

    def command(self, stations_file):
        return super().command(stations_file) + self.stand_in_arguments


class OneTermToTheRunScript(unittest.TestCase):
    def setUp(self):
        self.folder = ending.fresh_folder("e2e_program_end_run_script_grace", "run-script-grace")
        self.stations = os.path.join(self.folder, "stations.tsv")
        with open(self.stations, "w", encoding="utf-8") as f:
            f.write("Night Ferry\t128\tMy Picks\tEvenings\tMP3\thttp://127.0.0.1:9/night-ferry\n")

    def run_once(self, on_term, case):
        folder = os.path.join(self.folder, case)
        home = os.path.join(folder, "home")
        os.makedirs(os.path.join(folder, "tmp"))
        # The stand-in needs no screen: a DISPLAY keeps run.sh from starting one.
        environment = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                           XDG_CONFIG_HOME=os.path.join(home, "config"), TMPDIR=os.path.join(folder, "tmp"),
                           DISPLAY=":stand-in", TOLVARINE_PROGRAM=STAND_IN)
        ready = os.path.join(folder, "stand-in-ready")
        launcher = StandInLauncher(environment, folder, on_term, ready)
        self.addCleanup(self.stop_what_is_left, launcher)
        launcher.start(self.stations)

        def stand_in_ready():
            self.assertIsNone(launcher.process.poll(), "scripts/run.sh ended:\n" + launcher.output())
            return os.path.exists(ready)

        wait_until("scripts/run.sh starts the stand-in", stand_in_ready, 60)
        os.kill(launcher.process.pid, signal.SIGTERM)
        termed = time.monotonic()
        while launcher.process.poll() is None and time.monotonic() - termed < END_SECONDS:
            time.sleep(0.1)
        took = time.monotonic() - termed
        self.assertIsNotNone(launcher.process.poll(), "scripts/run.sh had not ended %d s after the TERM:\n%s"
                             % (END_SECONDS, launcher.output()))
        self.assertEqual(launcher.process.returncode, 143, launcher.output())
        self.assertEqual(launcher.started(), {}, "left running:\n" + launcher.output())
        return launcher.output(), took

    @staticmethod
    def stop_what_is_left(launcher):
        if launcher.process.poll() is None:
            stop_pid(launcher.process.pid, grace=20)
        for pid in launcher.started():
            stop_pid(pid, grace=1)

    def test_the_program_is_said_to_be_killed_only_when_it_is(self):
        cases = [
            # on TERM the stand-in..., how many runs, and whether it is killed after the grace
            ("ends", 3, False),
            ("ignores", 1, True),
            ("hangs", 1, True),
        ]
        for on_term, runs, killed in cases:
            for run in range(runs):
                with self.subTest(on_term=on_term, run=run):
                    output, took = self.run_once(on_term, "%s-%d" % (on_term, run))
                    self.assertEqual(output.splitlines().count(KILLED), 1 if killed else 0, output)
                    if killed:
                        self.assertGreaterEqual(took, GRACE_SECONDS - 1, "killed before its grace was over")


if __name__ == "__main__":
    unittest.main()
