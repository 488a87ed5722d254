"""The harness of a journey: its own desktop, the demo world behind two
service gates, the program in a fresh home, and the steps, run in order.
Each step ends with a screenshot (screenshots/<journey>/NN-step.png in the
build folder); the first step whose outcome is wrong ends the journey with its
message. A step marked with a known fault of the program (the notes name it)
may fail without ending the journey; it is reported as such, and a pass of
such a step is reported too, so that the mark can go."""

import os
import shutil
import sys
import time
import traceback

from desktop import Desktop
from program import Program
from screen import windows
from world import BUILD, ServiceGate, World


class StepFailed(AssertionError):
    pass


class Journey:
    def __init__(self, name):
        self.name = name
        tmp = os.environ.get("TOLVARINE_TEST_TMP", os.path.join(BUILD, "testhome", name, "tmp"))
        self.folder = os.path.join(tmp, name)
        self.shots = os.path.join(BUILD, "screenshots", name.replace("e2e_program_", "").replace("_", "-"))
        self.number = 0
        self.results = []  # (number, name, outcome, seconds)
        self.desktop = self.world = self.directory = self.catalog = self.program = None

    # --- set-up and tear-down ------------------------------------------------------------

    def __enter__(self):
        self.start_desktop()
        self.world = World(os.path.join(self.folder, "world"))
        self.world.start()
        self.directory = ServiceGate(self.world.env["TOLVARINE_DIRECTORY_HOST"])
        self.catalog = ServiceGate(self.world.env["TOLVARINE_CATALOG_HOST"])
        self.directory.start()
        self.catalog.start()
        self.program = Program(self.desktop, os.path.join(self.folder, "home"), self.directory.address,
                               self.catalog.address)
        self.program.register_engine()
        return self

    # A panel of this height along the bottom, as most desktops have; None: none.
    panel_height = None

    def start_desktop(self):
        """A fresh folder and screenshots, and the desktop the test and the program share."""
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.shots, ignore_errors=True)
        os.makedirs(self.shots)
        self.desktop = Desktop(os.path.join(self.folder, "desktop"))
        self.desktop.start()
        # The test reads the screen through the same accessibility bus as the program.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.desktop.bus_address
        os.environ["DISPLAY"] = self.desktop.display
        if self.panel_height:
            self.desktop.start_panel(self.panel_height)

    def __exit__(self, *failure):
        for stop in (lambda: self.program and self.program.stop(), lambda: self.directory and self.directory.stop(),
                     lambda: self.catalog and self.catalog.stop(), lambda: self.world and self.world.stop(),
                     lambda: self.desktop and self.desktop.stop()):
            try:
                stop()
            except Exception:  # noqa: BLE001 - every stop is tried
                traceback.print_exc()
        self.report()
        return False

    # --- steps -------------------------------------------------------------------------------

    def step(self, name, work, known_fault=None):
        """Runs one step and takes its screenshot. `known_fault`: the fault in the notes
        that makes this step fail for now."""
        self.number += 1
        shot = os.path.join(self.shots, "%02d-%s.png" % (self.number, name))
        started = time.monotonic()
        print("step %02d %s ..." % (self.number, name), flush=True)
        error = None
        try:
            work()
        except Exception as failure:  # noqa: BLE001 - reported below with the step's name
            error = failure
            detail = traceback.format_exc()
        seconds = time.monotonic() - started
        try:
            self.park_pointer()
            self.desktop.screenshot(shot)
        except Exception:  # noqa: BLE001 - a missing screenshot does not hide the outcome
            traceback.print_exc()
        crashed = self.program.process is not None and self.program.exit_status() not in (None, 0)
        if error is None and known_fault:
            self._note(name, "PASSED although marked with known fault: %s (remove the mark)" % known_fault, seconds)
        elif error is None:
            self._note(name, "passed", seconds)
        elif known_fault and not crashed:
            self._note(name, "failed as expected (%s): %s" % (known_fault, error), seconds)
        else:
            self._note(name, "FAILED", seconds)
            if crashed:
                detail += "\nthe program ended with status %s; its output:\n%s" % (
                    self.program.exit_status(), self.program_output())
            else:
                detail += self.what_was_shown()
            raise StepFailed("step %02d %s failed: %s\n%s" % (self.number, name, error, detail))

    def park_pointer(self):
        """The pointer goes to the screen's corner, so that no tooltip hides what the step shows."""
        self.desktop.move((self.desktop.size[0] - 1, self.desktop.size[1] - 1))
        time.sleep(0.4)

    def snap(self, name):
        """A screenshot in the middle of the current step (a dialog, a message)."""
        self.park_pointer()
        self.desktop.screenshot(os.path.join(self.shots, "%02d-%s.png" % (self.number, name)))

    def _note(self, name, outcome, seconds):
        self.results.append((self.number, name, outcome, seconds))
        print("step %02d %s: %s (%.1f s)" % (self.number, name, outcome, seconds), flush=True)

    def what_was_shown(self):
        """What the screen showed when a step failed (the main window's labels, the open
        windows) and what the program printed: the screenshot is not always at hand."""
        try:
            labels = self.program.shown()
            titles = sorted({window.name for window in windows(self.program.widgets())})
        except Exception as failure:  # noqa: BLE001 - the step's own failure is the one reported
            return "\n(the screen could not be read: %s)" % failure
        try:
            streams = "%d on the relay; the radio server's mounts and listeners: %s" % (
                self.program.relay_listeners(), self.world.listeners_on_the_air())
        except Exception as failure:  # noqa: BLE001 - as above
            streams = "(not known: %s)" % failure
        return "\nthe main window showed: %s\nthe open windows: %s\nlisteners: %s\nthe program printed:\n%s" % (
            labels, titles, streams, self.program_output() or "(nothing)")

    def program_output(self):
        try:
            with open(os.path.join(self.program.home, "tolvarine.log"), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def report(self):
        passed = sum(1 for r in self.results if r[2] == "passed")
        failed = sum(1 for r in self.results if r[2] == "FAILED" or r[2].startswith("PASSED although"))
        expected = len(self.results) - passed - failed
        print("\n%s: screenshots in %s" % (self.name, self.shots))
        for number, name, outcome, seconds in self.results:
            print("  %02d %-32s %6.1f s  %s" % (number, name, seconds, outcome.split("\n")[0][:150]))
        print("%d passed, %d failed%s" % (passed, failed, ", %d skipped" % expected if expected else ""), flush=True)


def run(journey_steps, name, harness=Journey):
    """Runs the journey (in `harness`, a Journey or a kind of it); the exit status of the test program."""
    sys.dont_write_bytecode = True
    journey = harness(name)
    try:
        with journey:
            journey_steps(journey)
    except StepFailed as failure:
        print(failure, file=sys.stderr, flush=True)
        return 1
    # A step that passes while marked with a known fault fails the run: the mark must go.
    return 1 if any(outcome.startswith("PASSED although") for _, _, outcome, _ in journey.results) else 0
