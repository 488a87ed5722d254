"""What the tests of the program's end share: the program started as a
terminal would start it, on a station given by a station file, and what an
end must leave behind (an intact database, an empty engine work folder)."""

import os
import shutil
import signal
import sqlite3
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "program_journey"))

from desktop import end_with_the_test  # noqa: E402
from steps import check  # noqa: E402
from world import BUILD  # noqa: E402

END_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)
# The engine's own subfolder of the working folder (engine/application/work_files.h).
ENGINE_WORK_FOLDER = ".tolvarine-work"


def as_from_a_terminal():
    """For preexec_fn: TERM, HUP and INT as a terminal leaves them (a test runner
    started in the background may have INT ignored), and the end of the test ends it."""
    for number in END_SIGNALS:
        signal.signal(number, signal.SIG_DFL)
    end_with_the_test()


def station_file(folder, st):
    """A station file naming the station `st` (line 1 its name, line 2 its bitrate)."""
    path = os.path.join(folder, "station.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("%s\n%d\n" % (st["name"], st["bitrate"]))
    return path


def work_files(program):
    """The files left in the engine's work folder. A program that ended before it
    wrote its settings into its new database had no engine running: none."""
    try:
        stored = program.rows("SELECT WorkingDirectory FROM Options")
    except sqlite3.OperationalError as failure:
        if "no such table" not in str(failure):
            raise
        stored = []
    if not stored:
        return []
    folder = os.path.join(stored[0][0], ENGINE_WORK_FOLDER)
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def check_left_intact(program, what):
    """After the program ended: the database passes its check and no work file is left."""
    check(program.rows("PRAGMA integrity_check") == [("ok",)], "the database is damaged after %s" % what)
    left = work_files(program)
    check(not left, "%s left work files behind: %s" % (what, left))


def fresh_folder(test_name, name):
    """The folder `name` in the test's temporary folder, made anew."""
    tmp = os.environ.get("TOLVARINE_TEST_TMP", os.path.join(BUILD, "testhome", test_name, "tmp"))
    folder = os.path.join(tmp, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder
