#!/usr/bin/env python3
"""TERM, HUP and INT end the real program the way its close button does. For
each signal, the program (on its own desktop, against the demo world) plays
a station with REC on, its window is moved, and the signal arrives: the
program keeps the window's place, ends with status 0, leaves nothing in the
engine's work folder and its database intact."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ending  # noqa: E402  (sets up the journey's path)
import steps  # noqa: E402
from journey import run  # noqa: E402
from program import wait_until  # noqa: E402
from steps import check  # noqa: E402

STATION = steps.station("Ridgeline Rock")


def signal_ends_cleanly(j, number, offset):
    j.program.start(ending.station_file(j.folder, STATION), preexec_fn=ending.as_from_a_terminal)
    steps.wait_for_playing(j, STATION)
    if j.program.setting("Settings", "RecordMode") != 1:
        j.program.press("pbRecord")
        wait_until("record mode is stored", lambda: j.program.setting("Settings", "RecordMode") == 1, 5)
    moved = j.program.drag_window(*offset)
    j.snap("before-" + number.name.lower())
    os.kill(j.program.pid, number)
    status = j.program.wait_for_exit(60)
    check(status == 0, "the program did not end with status 0 after %s (status %s)" % (number.name, status))
    stored = j.program.setting("Settings", "ScreenPosition")
    check(stored == "%d:%d" % (moved[0] * 15, moved[1] * 15),
          "after %s the stored position is %r, not where the window was left, %s" % (number.name, stored, moved[:2]))
    ending.check_left_intact(j.program, number.name)


def journey(j):
    offsets = {"SIGTERM": (-150, -100), "SIGHUP": (120, 90), "SIGINT": (-60, 140)}
    for number in ending.END_SIGNALS:
        j.step(number.name.lower() + "-ends-like-close",
               lambda number=number: signal_ends_cleanly(j, number, offsets[number.name]))


if __name__ == "__main__":
    sys.exit(run(journey, "e2e_program_end_signals"))
