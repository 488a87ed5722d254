#!/usr/bin/env python3
"""TERM, HUP and INT end the real program the way its close button does. For
each signal, the program (on its own desktop, against the demo world) plays
a station with REC on, its window is moved, and the signal arrives: the
program keeps the window's place, ends with status 0, leaves nothing in the
engine's work folder and its database intact. A TERM also ends it within
seconds when the options dialog holds a change nobody saves (the change is
not stored), while the start waits for a catalog service that sends its
reply one byte a second, and while the catalog update file comes a byte a
second (the catalog the program had stays as it was, and no part of the file
is left). None of these ends prints anything."""

import os
import signal
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ending  # noqa: E402  (sets up the journey's path)
import steps  # noqa: E402
from journey import Journey, run  # noqa: E402
from program import MAIN_TITLE, wait_until  # noqa: E402
from screen import find_all  # noqa: E402
from steps import check  # noqa: E402
from world import ServiceGate  # noqa: E402

STATION = steps.station("Ridgeline Rock")
# A TERM that nothing holds up ends the program within this many seconds.
PROMPT_END_SECONDS = 10


def start_playing(j):
    j.program.start(ending.station_file(j.folder, STATION), preexec_fn=ending.as_from_a_terminal)
    steps.wait_for_playing(j, STATION)


def log_size(j):
    log = os.path.join(j.program.home, "tolvarine.log")
    return os.path.getsize(log) if os.path.exists(log) else 0


def check_said_nothing(j, since, what):
    with open(os.path.join(j.program.home, "tolvarine.log"), errors="replace") as f:
        f.seek(since)
        said = f.read().strip()
    check(not said, "the program printed during %s:\n%s" % (what, said))


def ends_promptly_with_status_0(j, what):
    asked = time.monotonic()
    os.kill(j.program.pid, signal.SIGTERM)
    status = j.program.wait_for_exit(60)
    took = time.monotonic() - asked
    check(status == 0, "the program did not end with status 0 after a TERM %s (status %s)" % (what, status))
    check(took < PROMPT_END_SECONDS, "the program took %.1f s to end after a TERM %s" % (took, what))


def signal_ends_cleanly(j, number, offset):
    said_from = log_size(j)
    start_playing(j)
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
    check_said_nothing(j, said_from, "a station's play ended by " + number.name)


def term_with_options_changed(j):
    start_playing(j)
    moved = j.program.drag_window(70, -40)
    kept = j.program.setting("Options", "MaxHistoryStations")
    steps.open_options(j)
    other = str(kept + 1)
    def count_box(showing):
        return [w for w in find_all(j.program.widgets(), role="combo box", window=MAIN_TITLE) if w.name == showing]

    boxes = count_box(str(kept))
    check(boxes, "no drop-down list shows the recent stations' count %s" % kept)
    j.desktop.click(boxes[0].centre)
    j.desktop.key("Down")  # one more than the count shown
    j.desktop.key("Return")
    wait_until("the recent stations' count shows " + other, lambda: count_box(other), 5)
    j.snap("options-changed")
    ends_promptly_with_status_0(j, "with the options changed")
    stored = j.program.setting("Settings", "ScreenPosition")
    check(stored == "%d:%d" % (moved[0] * 15, moved[1] * 15),
          "with the options open the stored position is %r, not where the window was left, %s" % (stored, moved[:2]))
    check(j.program.setting("Options", "MaxHistoryStations") == kept,
          "the unsaved change of the recent stations' count was stored")
    ending.check_left_intact(j.program, "a TERM with the options changed")


def term_while_the_catalog_drips(j):
    said_from = log_size(j)
    j.catalog.mode = ServiceGate.DRIP
    asked_before = len(j.catalog.requests)
    try:
        j.program.start(ending.station_file(j.folder, STATION), preexec_fn=ending.as_from_a_terminal)
        wait_until("the start asks the catalog service", lambda: len(j.catalog.requests) > asked_before, 20)
        time.sleep(3)
        j.snap("checking-for-updates")
        check(j.program.running(), "the program ended while the catalog service dripped")
        ends_promptly_with_status_0(j, "while the catalog service drips")
    finally:
        j.catalog.mode = ServiceGate.PASS
    ending.check_left_intact(j.program, "a TERM while the catalog service dripped")
    check_said_nothing(j, said_from, "a start ended while the catalog service dripped")


def term_while_the_update_drips(j):
    def catalog():
        return [j.program.rows("SELECT * FROM %s ORDER BY 1" % table) for table in ("Stations", "StationInfo")]

    said_from = log_size(j)
    kept = catalog()
    check(kept[0], "there is no catalog to keep: an earlier start did not import one")
    place = j.program.setting("Settings", "ScreenPosition")
    update_file = os.path.join(j.program.setting("Options", "WorkingDirectory"), "menuupdate.txt")
    j.catalog.mode = ServiceGate.DRIP_UPDATE
    try:
        j.program.start(ending.station_file(j.folder, STATION), preexec_fn=ending.as_from_a_terminal)
        wait_until('"Downloading Updates" on the screen',
                   lambda: "Downloading Updates" in j.program.dialog_texts("Tolvarine Update"), 30)
        wait_until("the first bytes of the update file", lambda: os.path.exists(update_file), 10)
        time.sleep(2)
        j.snap("downloading-updates")
        os.kill(j.program.pid, signal.SIGTERM)
        status = j.program.wait_for_exit(PROMPT_END_SECONDS)
    finally:
        j.catalog.mode = ServiceGate.PASS
    check(status is not None, "the program still ran %d s after a TERM while the update file dripped"
          % PROMPT_END_SECONDS)
    check(status == 0, "the program did not end with status 0 after a TERM while the update file dripped "
          "(status %s)" % status)
    check(catalog() == kept, "the catalog changed when a TERM cut its update's download short")
    check(j.program.setting("Settings", "ScreenPosition") == place,
          "the window's place was not kept after a TERM during the update's download")
    check(not os.path.exists(update_file), "the cut update file was left: " + update_file)
    ending.check_left_intact(j.program, "a TERM while the update file dripped")
    check_said_nothing(j, said_from, "a start ended while the update file dripped")


class EndingJourney(Journey):
    """The program's ends on a desktop with a panel."""

    panel_height = 32


def journey(j):
    offsets = {"SIGTERM": (-150, -100), "SIGHUP": (120, 90), "SIGINT": (-60, 140)}
    for number in ending.END_SIGNALS:
        j.step(number.name.lower() + "-ends-like-close",
               lambda number=number: signal_ends_cleanly(j, number, offsets[number.name]))
    j.step("term-with-options-changed", lambda: term_with_options_changed(j))
    j.step("term-while-the-catalog-drips", lambda: term_while_the_catalog_drips(j))
    j.step("term-while-the-update-drips", lambda: term_while_the_update_drips(j))


if __name__ == "__main__":
    sys.exit(run(journey, "e2e_program_end_signals", EndingJourney))
