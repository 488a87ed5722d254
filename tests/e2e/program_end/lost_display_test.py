#!/usr/bin/env python3
"""The display goes away under the real program, on a desktop of its own
(against the demo world): the desktop's X server is killed (TERM and KILL in
turn) at a random moment of the program's start (0.05 to 1 s after it was
started: while the toolkit connects, the main window loads, the catalog is
checked or the station starts), while its catalog check waits for a service
that is slow to answer, while it plays a station with its window dragged to a
random place, and while the check that Power off and on runs again waits for
that slow service. Each time the program ends by itself with status 1, saying
one line and nothing else: that the display went away (or, when the server
was gone before the program reached it, that it cannot open the display). It
never ends by a signal (an abort), never hangs, never waits for its 20 s stop
limit nor for the catalog service's answer; its database, where it has one,
stays intact, the engine leaves nothing in its work folder, and the window's
place is the one it was dragged to (where the next start puts it).

    lost_display_test.py [--runs N] [--during start|catalog-check|playing|power-on-check] [--keep-going]
    (N runs of each kind, default 3; for measuring, counts and every run whatever the one before did)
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
from program import MAIN_TITLE, Program, wait_until  # noqa: E402
from steps import check  # noqa: E402

STATION = steps.station("Ridgeline Rock")
LOST_DISPLAY_LINE = "Tolvarine: the display went away; the program ends."
NO_DISPLAY_LINE = "Tolvarine: cannot open the display"
# The program's end, engine stop included, takes seconds; its stop limit is 20 s.
END_SECONDS = 60
STOP_LIMIT_SECONDS = 20
# When a start-up kill lands, in seconds after the program was started.
START_KILL_SECONDS = (0.05, 1.0)
KINDS = ("start", "catalog-check", "playing", "power-on-check")
# Kinds whose kill comes while a catalog check waits for the held service.
HELD_CHECK_KINDS = ("catalog-check", "power-on-check")
TWIPS_PER_PIXEL = 15


class UnreadProgram(Program):
    """The program whose screen is not read: every run has a desktop of its own,
    while the test's screen reader keeps to the bus of the first."""

    def attach(self, pid):
        self.pid = pid

    def main_window(self, widgets=None):
        """(x, y, width, height) of the main window, as the X server has it."""
        return self.desktop.window_rect(self.pid, MAIN_TITLE)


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


def count(outcomes, outcome):
    outcomes[outcome] = outcomes.get(outcome, 0) + 1


def drag_to_a_random_place(j):
    """Drags the main window to a random place where it shows whole; where it was left (x, y)."""
    x, y, width, height = j.program.main_window()
    screen_width, screen_height = j.desktop.size
    while True:
        to = random.randint(0, screen_width - width), random.randint(0, screen_height - height)
        if abs(to[0] - x) + abs(to[1] - y) >= 40:
            break
    j.program.drag_window(to[0] - x, to[1] - y)
    last = [None]

    def settled():
        now = j.program.main_window()[:2]
        same, last[0] = now == last[0], now
        return now if same else None

    return wait_until("the dragged window settles", settled, 10, interval=0.5)


def power_off_and_on(j, catalog_requests):
    """Power off, then on with the catalog service held: the check power-on runs waits for it."""
    j.program.press("pbPower")
    wait_until("the relay server stops", lambda: j.program.relay_port() is None, 15)
    time.sleep(0.5)  # the power button is locked until the stop has ended
    j.catalog.hold()
    j.program.press("pbPower")
    wait_until("power-on asks the catalog service", lambda: len(j.catalog.requests) > catalog_requests, 20)


def wait_for_the_kill(j, kind, catalog_requests, outcomes):
    """Waits for the moment to kill the X server; where the window was dragged to, if it was."""
    if kind == "start":
        time.sleep(random.uniform(*START_KILL_SECONDS))
        # A quick start may already play: such a kill is counted apart.
        if j.program.relay_listeners() > 0:
            count(outcomes, "already playing")
    elif kind == "catalog-check":
        wait_until("the program asks the catalog service", lambda: len(j.catalog.requests) > catalog_requests, 20)
        time.sleep(random.uniform(0, 1))
    else:
        wait_until("the program plays through its relay", lambda: j.program.relay_listeners() >= 1,
                   steps.TUNE_IN_SECONDS)
        wait_until("the radio server counts the program", lambda: (j.world.listeners(STATION["mount"]) or 0) >= 1, 10)
        if kind == "power-on-check":
            power_off_and_on(j, len(j.catalog.requests))
            time.sleep(random.uniform(0, 1))
            return None
        left_at = drag_to_a_random_place(j)
        # The loss lands anywhere in the stream's work, once the program heard of the move's end.
        time.sleep(random.uniform(0.5, 3))
        return left_at
    return None


def display_goes_away(j, run_number, kind, outcomes):
    j.new_desktop(run_number)
    log = os.path.join(j.program.home, "tolvarine.log")
    before = os.path.getsize(log) if os.path.exists(log) else 0
    catalog_requests = len(j.catalog.requests)
    if kind == "catalog-check":
        j.catalog.hold()  # the check's request waits for an answer (ServiceGate.HOLD_SECONDS)
    try:
        j.program.start(ending.station_file(j.folder, STATION), preexec_fn=ending.as_from_a_terminal)
        started = time.monotonic()
        left_at = wait_for_the_kill(j, kind, catalog_requests, outcomes)
        xvfb = j.desktop._processes[0][1]
        kill = signal.SIGTERM if run_number % 2 else signal.SIGKILL
        at_kill = os.path.getsize(log)
        xvfb.send_signal(kill)
        killed = time.monotonic()
        status = j.program.wait_for_exit(END_SECONDS)
        seconds = time.monotonic() - killed
        catalog_still_silent = j.catalog.holding()
    finally:
        j.catalog.release()
    print("X server %s %.2f s after the start; the program ended %.2f s later with status %s"
          % (kill.name, killed - started, seconds, status), flush=True)
    with open(log, errors="replace") as f:
        f.seek(before)
        said = f.read()
        f.seek(at_kill)
        said_after_kill = f.read()
    count(outcomes, status)
    if status is None:
        j.program.stop()
    check(status is not None, "the program still runs %d s after its display went away" % END_SECONDS)
    check(status == 1, "the program ended with status %s after its display went away; it said:\n%s" % (status, said))
    allowed = (LOST_DISPLAY_LINE, NO_DISPLAY_LINE) if kind == "start" else (LOST_DISPLAY_LINE,)
    lines = [line for line in said.splitlines() if line.startswith(allowed)]
    check(len(lines) == 1, "the program said %d times that the display is gone; it said:\n%s" % (len(lines), said))
    check(said_after_kill.strip() == lines[0].strip(),
          "besides its line, the program said after the display went away:\n%s" % said_after_kill)
    count(outcomes, "no display" if lines[0].startswith(NO_DISPLAY_LINE) else "display went away")
    outcomes["slowest end (s)"] = round(max(seconds, outcomes.get("slowest end (s)", 0)), 1)
    check(seconds < STOP_LIMIT_SECONDS, "the program took %.1f s to end: its stop limit ended it" % seconds)
    check(kind not in HELD_CHECK_KINDS or catalog_still_silent,
          "the program ended only after the catalog service answered (%.1f s after its display went away)" % seconds)
    if kind == "start" and not has_database(j.program):
        return  # ended before it made its database: nothing to look at
    ending.check_left_intact(j.program, "the display's end (X server %s)" % kill.name)
    if left_at:
        stored = j.program.setting("Settings", "ScreenPosition")
        check(stored == "%d:%d" % (left_at[0] * TWIPS_PER_PIXEL, left_at[1] * TWIPS_PER_PIXEL),
              "the stored position is %r, not where the window was dragged to, %s" % (stored, left_at))


def has_database(program):
    try:
        program.database_path()
    except LookupError:
        return False
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--during", choices=KINDS, action="append")
    parser.add_argument("--keep-going", action="store_true")
    options = parser.parse_args()
    kinds = options.during or KINDS
    LostDisplayJourney.keep_going = options.keep_going
    outcomes = {kind: {} for kind in kinds}

    def journey(j):
        number = 0
        for kind in kinds:
            for _ in range(options.runs):
                number += 1
                j.step("display-goes-away-%s-%d" % (kind, number),
                       lambda number=number, kind=kind: display_goes_away(j, number, kind, outcomes[kind]))

    result = run(journey, "e2e_program_end_lost_display", LostDisplayJourney)
    for kind in kinds:
        print("exit statuses after the display went away during the %s (None: still running): %s"
              % (kind, outcomes[kind]), flush=True)
    return 1 if LostDisplayJourney.failed_runs else result


if __name__ == "__main__":
    sys.exit(main())
