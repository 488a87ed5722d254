#!/usr/bin/env python3
"""The display goes away under the real program, on a desktop of its own
(against the demo world): at exact places of the toolkit's start, while the
start-up's media check is held (as on a first start, whose media framework
scans its plugins), while its catalog check waits for a service that is slow
to answer, while it plays a station with its window dragged to a random
place, and while the check that Power off and on runs again waits for that
slow service. In the first two a display relay
cuts the program's connections (its own check of the display, and the
toolkit's): in the toolkit's start once the toolkit's has had a chosen number
of bytes from the server. Otherwise the desktop's X server is killed (TERM and
KILL in turn). Each time the program ends by itself with status 1, saying one
line and nothing else: that the display went away. It never ends by a signal
(an abort, a fault), never hangs, never waits for its 20 s stop limit nor for
the held media check or catalog service; its database, where it has one,
stays intact, the engine leaves nothing in its work folder, and the window's
place is the one it was dragged to (where the next start puts it).

    lost_display_test.py [--runs N] [--during start|media-check|catalog-check|playing|power-on-check]
                         [--keep-going]
    (N runs of each kind, default 3, the start's going through its places in turn; for
    measuring, counts and every run whatever the one before did)
"""

import argparse
import os
import random
import signal
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ending  # noqa: E402  (sets up the journey's path)
import steps  # noqa: E402
from desktop import Desktop  # noqa: E402
from display_relay import DisplayRelay  # noqa: E402
from journey import Journey, StepFailed, run  # noqa: E402
from program import MAIN_TITLE, Program, wait_until  # noqa: E402
from steps import check  # noqa: E402

STATION = steps.station("Ridgeline Rock")
LOST_DISPLAY_LINE = "Tolvarine: the display went away; the program ends."
# The program's end, engine stop included, takes seconds; its stop limit is 20 s.
END_SECONDS = 60
STOP_LIMIT_SECONDS = 20
# The places of the start where the display goes: the toolkit's connection
# (the program's second; the first is its own check of the display) has had
# this many bytes from the server when the relay cuts, counted from the end of
# the server's answer to its set-up.
TOOLKIT_CONNECTION = 1
START_SECONDS = 20
START_CUTS = (
    ("in the toolkit's set-up", -1000),  # the toolkit reports that it cannot connect, and aborts
    ("at the toolkit's first requests", 0),  # the X library's handler for a broken connection
    ("in the toolkit's first replies", 2000),  # the toolkit reads a reply that never came
)
KINDS = ("start", "media-check", "catalog-check", "playing", "power-on-check")
# Kinds whose kill comes while a catalog check waits for the held service.
HELD_CHECK_KINDS = ("catalog-check", "power-on-check")
TWIPS_PER_PIXEL = 15


class UnreadProgram(Program):
    """The program whose screen is not read: every run has a desktop of its own,
    while the test's screen reader keeps to the bus of the first. `extra` goes
    into its environment (a relay in front of the desktop's display)."""

    def __init__(self, *arguments):
        super().__init__(*arguments)
        self.extra = {}

    def attach(self, pid):
        self.pid = pid

    def environment(self, **extra):
        return super().environment(**self.extra, **extra)

    def main_window(self, widgets=None):
        """(x, y, width, height) of the main window, as the X server has it."""
        return self.desktop.window_rect(self.pid, MAIN_TITLE)


class HeldPluginScan:
    """The start-up's media check held, as on a first start whose media
    framework scans its plugins: the framework gets a plugin registry of the
    run's own to build, and a stand-in for its plugin scanner that waits until
    it is released (after HOLD_SECONDS at the latest), then runs the real one."""

    HOLD_SECONDS = 8
    STAND_IN = """#!/bin/sh
: > "$0.held"
waited=0
while [ ! -e "$0.released" ] && [ $waited -lt 600 ]; do sleep 0.05; waited=$((waited + 1)); done
exec "%s" "$@"
"""

    def __init__(self, folder):
        os.makedirs(folder, exist_ok=True)
        self.stand_in = os.path.join(folder, "plugin-scanner")
        scanners = subprocess.run(["pkg-config", "--variable=pluginscannerdir", "gstreamer-1.0"], check=True,
                                  capture_output=True, text=True).stdout.strip()
        with open(self.stand_in, "w") as f:
            f.write(self.STAND_IN % os.path.join(scanners, "gst-plugin-scanner"))
        os.chmod(self.stand_in, 0o755)
        self.environment = {"GST_REGISTRY_1_0": os.path.join(folder, "registry.bin"),
                            "GST_PLUGIN_SCANNER_1_0": self.stand_in}
        self._timer = threading.Timer(self.HOLD_SECONDS, self.release)
        self._timer.start()

    def scanning(self):
        return os.path.exists(self.stand_in + ".held")

    def holding(self):
        return not os.path.exists(self.stand_in + ".released")

    def release(self):
        self._timer.cancel()
        open(self.stand_in + ".released", "w").close()


class LostDisplayJourney(Journey):
    """The world and its gates once; a new desktop (and program) for every run."""

    keep_going = False
    failed_runs = []

    relay = plugin_scan = None

    def new_desktop(self, run_number):
        self.stop_relay()
        if self.desktop is not None:
            self.desktop.stop()
        self.desktop = Desktop(os.path.join(self.folder, "desktop-%d" % run_number))
        self.desktop.start()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.desktop.bus_address
        os.environ["DISPLAY"] = self.desktop.display
        home = self.program.home
        self.program = UnreadProgram(self.desktop, home, self.directory.address, self.catalog.address)

    def stop_relay(self):
        if self.relay is not None:
            self.relay.stop()
            self.relay = None

    def __exit__(self, *failure):
        self.stop_relay()
        return super().__exit__(*failure)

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


def start_cut(run_number):
    return START_CUTS[run_number % len(START_CUTS)]


def relay_the_display(j, kind, run_number):
    """For a run of the start or the media check: the program is to start on a relay in front of the
    desktop's display (the start's cuts at the run's place), the media check's with that check held. The
    relay ends with the run's desktop."""
    j.plugin_scan = None
    if kind not in ("start", "media-check"):
        return
    j.relay = DisplayRelay(j.desktop.display).start()
    j.program.extra["DISPLAY"] = j.relay.display
    if kind == "start":
        j.relay.cut_at(TOOLKIT_CONNECTION, start_cut(run_number)[1])
    else:
        j.plugin_scan = HeldPluginScan(os.path.join(j.folder, "media-check-%d" % run_number))
        j.program.extra.update(j.plugin_scan.environment)


def take_the_display_away(j, kind, run_number, catalog_requests, log):
    """Once the program has started: what takes its display away, the size of its log just before, and
    where its window was dragged to (None: it was not)."""
    if kind == "start":
        at_cut = os.path.getsize(log)
        check(j.relay.cut_done.wait(START_SECONDS), "the toolkit's connection did not come to the cut %s within %d s "
              "(the connections had %s bytes from the server)" % (start_cut(run_number)[0], START_SECONDS,
                                                                  j.relay.received()))
        return "display cut %s" % start_cut(run_number)[0], at_cut, None
    if kind == "media-check":
        wait_until("the media framework scans its plugins", j.plugin_scan.scanning, START_SECONDS)
        wait_until("the program has closed its own check's connection to the display (the toolkit's is watched)",
                   lambda: j.relay.closed_by_program(0), START_SECONDS)
        at_cut = os.path.getsize(log)
        j.relay.cut()
        return "display cut while the media check is held", at_cut, None
    left_at = wait_for_the_kill(j, kind, catalog_requests)
    xvfb = j.desktop._processes[0][1]
    kill = signal.SIGTERM if run_number % 2 else signal.SIGKILL
    at_kill = os.path.getsize(log)
    xvfb.send_signal(kill)
    return "X server %s" % kill.name, at_kill, left_at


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


def wait_for_the_kill(j, kind, catalog_requests):
    """Waits for the moment to kill the X server; where the window was dragged to, if it was."""
    if kind == "catalog-check":
        wait_until("the program asks the catalog service", lambda: len(j.catalog.requests) > catalog_requests, 20)
        time.sleep(random.uniform(0, 1))
        return None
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


def display_goes_away(j, run_number, kind, outcomes):
    j.new_desktop(run_number)
    log = os.path.join(j.program.home, "tolvarine.log")
    before = os.path.getsize(log) if os.path.exists(log) else 0
    catalog_requests = len(j.catalog.requests)
    if kind == "catalog-check":
        j.catalog.hold()  # the check's request waits for an answer (ServiceGate.HOLD_SECONDS)
    relay_the_display(j, kind, run_number)
    try:
        j.program.start(ending.station_file(j.folder, STATION), preexec_fn=ending.as_from_a_terminal)
        started = time.monotonic()
        how, at_kill, left_at = take_the_display_away(j, kind, run_number, catalog_requests, log)
        killed = time.monotonic()
        status = j.program.wait_for_exit(END_SECONDS)
        seconds = time.monotonic() - killed
        catalog_still_silent = j.catalog.holding()
        media_check_still_held = j.plugin_scan is None or j.plugin_scan.holding()
    finally:
        j.catalog.release()
        if j.plugin_scan is not None:
            j.plugin_scan.release()
    print("%s %.2f s after the start; the program ended %.2f s later with status %s"
          % (how, killed - started, seconds, status), flush=True)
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
    lines = [line for line in said.splitlines() if line.startswith(LOST_DISPLAY_LINE)]
    check(len(lines) == 1, "the program said %d times that the display is gone; it said:\n%s" % (len(lines), said))
    check(said_after_kill.strip() == lines[0].strip(),
          "besides its line, the program said after the display went away:\n%s" % said_after_kill)
    outcomes["slowest end (s)"] = round(max(seconds, outcomes.get("slowest end (s)", 0)), 1)
    check(seconds < STOP_LIMIT_SECONDS, "the program took %.1f s to end: its stop limit ended it" % seconds)
    check(kind not in HELD_CHECK_KINDS or catalog_still_silent,
          "the program ended only after the catalog service answered (%.1f s after its display went away)" % seconds)
    check(media_check_still_held,
          "the program ended only after its media check was let go (%.1f s after its display went away)" % seconds)
    if kind in ("start", "media-check") and not has_database(j.program):
        return  # ended before it made its database: nothing to look at
    ending.check_left_intact(j.program, "the display's end (%s)" % how)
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
