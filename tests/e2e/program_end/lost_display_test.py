#!/usr/bin/env python3
"""The display goes away under the real program: it plays a station on a
desktop of its own (against the demo world), and the desktop's X server is
killed (TERM and KILL in turn). Each time the program ends by itself, with
one line saying the display went away and a status that is not 0, never by a
signal (an abort) and never hanging; its database stays intact and the engine
leaves nothing in its work folder.

    lost_display_test.py [--runs N] [--keep-going]
    (N runs, default 3; for measuring, a count and every run whatever the one before did)
"""

import argparse
import os
import random
import signal
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ending  # noqa: E402  (sets up the journey's path)
import steps  # noqa: E402
from desktop import Desktop  # noqa: E402
from journey import Journey, StepFailed, run  # noqa: E402
from program import Program, wait_until  # noqa: E402
from steps import check  # noqa: E402

STATION = steps.station("Ridgeline Rock")
LOST_DISPLAY_LINE = "Tolvarine: the display went away; the program ends."
# The program's end, engine stop included, takes seconds; a hang is far longer.
END_SECONDS = 60


class UnreadProgram(Program):
    """The program whose screen is not read: every run has a desktop of its own,
    while the test's screen reader keeps to the bus of the first."""

    def attach(self, pid):
        self.pid = pid


class LostDisplayJourney(Journey):
    """The world and its gates once; a new desktop (and program) for every run."""

    keep_going = False
    failed_runs = []

    def new_desktop(self, run_number):
        if self.desktop is not None:
            self.desktop.stop()
        self.desktop = Desktop(os.path.join(self.folder, "desktop-%d" % run_number))
        self.desktop.start()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.desktop.bus_address
        os.environ["DISPLAY"] = self.desktop.display
        home = self.program.home
        self.program = UnreadProgram(self.desktop, home, self.directory.address, self.catalog.address)

    def step(self, name, work, known_fault=None):
        # No screenshot of a screen that has gone: the step itself is the record.
        self.number += 1
        started = time.monotonic()
        try:
            work()
        except Exception as failure:  # noqa: BLE001 - reported with the run's name
            self._note(name, "FAILED", time.monotonic() - started)
            self.failed_runs.append(name)
            if not self.keep_going:
                raise StepFailed("run %d failed: %s" % (self.number, failure)) from failure
            print("run %d failed: %s" % (self.number, failure), flush=True)
            if self.program.running():
                self.program.stop()
            return
        self._note(name, "passed", time.monotonic() - started)


def display_goes_away(j, run_number, outcomes):
    j.new_desktop(run_number)
    log = os.path.join(j.program.home, "tolvarine.log")
    before = os.path.getsize(log) if os.path.exists(log) else 0
    j.program.start(ending.station_file(j.folder, STATION), preexec_fn=ending.as_from_a_terminal)
    wait_until("the program plays through its relay", lambda: j.program.relay_listeners() >= 1, steps.TUNE_IN_SECONDS)
    wait_until("the radio server counts the program", lambda: (j.world.listeners(STATION["mount"]) or 0) >= 1, 10)
    time.sleep(random.uniform(0, 3))  # the loss lands anywhere in the stream's work
    xvfb = j.desktop._processes[0][1]
    kill = signal.SIGTERM if run_number % 2 else signal.SIGKILL
    at_kill = os.path.getsize(log)
    xvfb.send_signal(kill)
    status = j.program.wait_for_exit(END_SECONDS)
    with open(log, errors="replace") as f:
        f.seek(before)
        said = f.read()
        f.seek(at_kill)
        said_after_kill = f.read()
    outcomes[status] = outcomes.get(status, 0) + 1
    if status is None:
        j.program.stop()
    check(status is not None, "the program still runs %d s after its display went away" % END_SECONDS)
    check(status > 0, "the program ended by signal %s after its display went away; it said:\n%s" % (-status, said))
    lines = [line for line in said.splitlines() if LOST_DISPLAY_LINE in line]
    check(len(lines) == 1, "the program said %d times that the display went away; it said:\n%s" % (len(lines), said))
    check(said_after_kill.strip() == lines[0].strip(),
          "besides its line, the program said after the display went away:\n%s" % said_after_kill)
    ending.check_left_intact(j.program, "the display's end (X server %s)" % kill.name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep-going", action="store_true")
    options = parser.parse_args()
    runs = options.runs
    LostDisplayJourney.keep_going = options.keep_going
    outcomes = {}

    def journey(j):
        for number in range(1, runs + 1):
            j.step("display-goes-away-%d" % number, lambda number=number: display_goes_away(j, number, outcomes))

    result = run(journey, "e2e_program_end_lost_display", LostDisplayJourney)
    print("exit statuses after the display went away (None: still running): %s" % outcomes, flush=True)
    return 1 if LostDisplayJourney.failed_runs else result


if __name__ == "__main__":
    sys.exit(main())
