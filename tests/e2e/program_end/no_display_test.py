#!/usr/bin/env python3
"""The real program started where it has no display it can use: with DISPLAY
unset, naming a display that no X server serves, and naming a screen that a
real X server (of one screen) does not have. Each time it says one line on
stderr naming what it could not open, ends with status 1 (not by a signal: no
abort, no core) and makes nothing in its home or data folders."""

import os
import subprocess
import sys
import unittest
import warnings

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ending  # noqa: E402  (sets up the journey's path)
from desktop import Desktop  # noqa: E402
from display_relay import HeldDisplayNumber  # noqa: E402
from world import BUILD  # noqa: E402

MAKE_RUN = "; `make run` runs the program on a virtual screen where there is none."


class NoDisplay(unittest.TestCase):
    def setUp(self):
        # The desktop stops its processes by their ids, not through their handles.
        warnings.simplefilter("ignore", ResourceWarning)
        self.folder = ending.fresh_folder("e2e_program_end_no_display", "no-display")

    def start_without_display(self, display):
        """Runs the program with DISPLAY set to `display` (None: unset) in an empty home;
        its status, stderr and stdout. The data folders lie inside the home, not yet made."""
        home = os.path.join(self.folder, "home-%s" % (display or "unset").strip(":"))
        os.makedirs(home)
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        environment.update({folder: os.path.join(home, name) for folder, name in (
            ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
            ("XDG_RUNTIME_DIR", "runtime"), ("TMPDIR", "tmp"))}, HOME=home)
        if display is not None:
            environment["DISPLAY"] = display
        done = subprocess.run([os.path.join(BUILD, "tolvarine")], env=environment, cwd=home,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        self.assertEqual(os.listdir(home), [], "the program made files without a display")
        return done.returncode, done.stderr, done.stdout

    def test_one_line_and_status_1_without_a_display(self):
        one_screen = Desktop(os.path.join(self.folder, "desktop"))
        one_screen.start()
        self.addCleanup(one_screen.stop)
        with HeldDisplayNumber() as dead:  # nothing serves it
            no_such_screen = one_screen.display + ".7"
            rows = ((None, "Tolvarine: no display is set" + MAKE_RUN),
                    (dead.name, 'Tolvarine: cannot open the display "%s"' % dead.name + MAKE_RUN),
                    (no_such_screen, 'Tolvarine: cannot open the display "%s"' % no_such_screen + MAKE_RUN))
            for display, line in rows:
                with self.subTest(display=display or "unset"):
                    status, said, printed = self.start_without_display(display)
                    self.assertEqual(status, 1, "status %s; it said:\n%s" % (status, said))
                    self.assertEqual(said, line + "\n")
                    self.assertEqual(printed, "")


if __name__ == "__main__":
    unittest.main()
