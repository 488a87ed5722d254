"""The faults the journey brings from outside while the program runs: a
station taken off the air, a directory answering garbage, a catalog download
cut off, the record folder replaced by a file, the database locked by another
process, and a close asked for in the middle of a station change. Each step
checks the outcome the user is promised: a message where one is due, no
crash, no finished track lost, and a program that goes on working."""

import os
import shutil
import subprocess
import sys
import time

from program import MAIN_TITLE, wait_until
from screen import find_all, windows
from steps import (OFFLINE, RECONNECTING, TRACK_SECONDS, cache_is_whole, check, choose_station_in_menu,
                   go_back_to_newest_cached_track, open_menus_to_station, record_folder, recorded_files,
                   wait_for_playing, wait_until_cache_is_whole)


def still_running(j):
    check(j.program.running(), "the program ended (status %s)" % j.program.exit_status())


def station_off_the_air(j, st):
    j.world.stop_station(st["mount"])
    j.program.wait_for_message(RECONNECTING, 20)
    j.snap("reconnecting")
    check(j.program.enabled("pbStation"), "the Station button is disabled while the station is away")
    time.sleep(3)  # a few reconnect attempts meet a missing station
    still_running(j)
    j.world.start_station(st["mount"])
    wait_for_playing(j, st, 40)


def directory_garbage(j, st):
    j.directory.mode = j.directory.GARBAGE
    open_menus_to_station(j, st)
    j.program.click_widget("table cell", st["name"])
    j.program.wait_for_message(OFFLINE, 30)
    j.snap("offline")
    check(j.program.enabled("pbStation"), "the Station button is disabled after the failed lookup")
    check(j.program.relay_port() is None, "the relay still runs although no station was found")
    still_running(j)
    # Usable again as soon as the directory is: the same choice now plays.
    j.directory.mode = j.directory.PASS
    open_menus_to_station(j, st)
    choose_station_in_menu(j, st)


def record_folder_replaced_by_file(j, st):
    """Record mode on, then the record folder becomes a file; the track that finishes
    meanwhile stays in the cache, and the folder is put back afterwards."""
    folder = record_folder(j).rstrip("/")
    j.program.press("pbRecord")
    wait_until("record mode is stored", lambda: j.program.setting("Settings", "RecordMode") == 1, 5)
    shutil.rmtree(folder, ignore_errors=True)
    with open(folder, "w") as f:
        f.write("not a folder\n")
    j.record_folder = folder
    # Tracks are told apart by their cache time: the station's playlist loops, so names come again.
    cached = j.program.cached_tracks()
    j.cached_before_fault = cached[0][0] if cached else ""


def record_folder_outcome(j, st):
    def full_track_finished():
        # The first track after tuning in is heard only in part and never recorded.
        rows = [row for row in j.program.cached_tracks() if row[0] > j.cached_before_fault]
        return rows if len(rows) >= (1 if j.cached_before_fault else 2) else None

    # A first track heard for less than twenty seconds is not kept at all: up to four
    # track lengths until a second one has finished.
    rows = wait_until("a whole track finishes while the record folder is a file", full_track_finished,
                      4 * TRACK_SECONDS + 20, interval=1)
    time.sleep(1)
    still_running(j)
    with open(j.record_folder) as f:
        check(f.read() == "not a folder\n", "the file in the record folder's place was changed")
    for row in rows:
        check(os.path.isfile(row[3]), "the finished track %s is lost from the cache" % row[3])
    wait_until_cache_is_whole(j)
    # The user puts the folder back and captures the track that could not be recorded.
    os.remove(j.record_folder)
    os.makedirs(j.record_folder)
    newest = go_back_to_newest_cached_track(j)
    j.program.press("pbCapture")
    text = j.program.answer("Capture")
    check("has been captured" in text, "the capture said: %r" % text)
    check(any(path.endswith(os.path.basename(newest[3])) for path in recorded_files(j)),
          "the captured track is not in the record folder")
    j.program.press("pbLive")
    wait_until("the live broadcast plays again", j.program.playing_live, 15)


ASK_SECONDS = 4
# The lock is held until the test lets it go (or, should the test die, for a
# minute at most): an answer that comes back meanwhile came from a window that
# kept running its events while the database was locked, however loaded the
# machine is.
HOLD_LOCK = """
import select, sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=10)
db.execute("BEGIN EXCLUSIVE")
print("locked", flush=True)
select.select([sys.stdin], [], [], 60)
db.execute("COMMIT")
"""


def database_locked(j):
    """Another process holds the database while the user sets the volume."""
    level = 6
    holder = subprocess.Popen([sys.executable, "-c", HOLD_LOCK, j.program.database_path()],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        check(holder.stdout.readline().strip() == "locked", "the database could not be locked from outside")
        asked_at = time.monotonic()
        j.program.press("pbVolLevel%d" % level)
        answers = []
        while time.monotonic() - asked_at < ASK_SECONDS:
            answers.append(j.program.screen.answer_time())
            time.sleep(0.2)
        print("  the window answered in %s s while the database was locked" % ", ".join(
            "%.2f" % a if a is not None else "-" for a in answers), flush=True)
        # A window held by the lock does not answer at all: the accessibility
        # call gives up after its own 4 s.
        check(None not in answers, "the window did not answer while the database was locked: %s" % answers)
        check(holder.poll() is None, "the database was let go before the window was asked")
        j.snap("while-locked")
    finally:
        holder.stdin.close()
        holder.wait(timeout=20)
    wait_until("the volume chosen while the database was locked is stored",
               lambda: j.program.setting("Settings", "CurrentVolumeLevel") == (level + 1) * 10, 10)
    still_running(j)


def catalog_download_cut_off(j, st):
    genres = j.program.rows("SELECT GenreID, GenreName FROM Genres ORDER BY GenreID")
    stations = j.program.rows("SELECT SubGenreID, StationName, Bitrate FROM Stations ORDER BY StationID")
    refreshed = j.program.setting("StationInfo", "LastRefreshDate")
    j.catalog.mode = j.catalog.CUT_DOWNLOAD
    downloads = len(j.catalog.requests)
    j.program.press("pbPower")
    wait_until("the power goes off", lambda: not j.program.enabled("pbStation"), 10)
    j.program.press("pbPower")
    wait_until("the catalog download starts",
               lambda: any("menu" in p and mode == j.catalog.CUT_DOWNLOAD for mode, p in j.catalog.requests[downloads:]),
               20)

    def message_or_playing():
        # A message about the failed download, or the station playing again without one.
        widgets = j.program.widgets()
        for window in windows(widgets):
            if window.name != MAIN_TITLE or window.role == "dialog":
                if [w for w in widgets if w.window is window and w.role == "push button"]:
                    return window
        return j.program.playing_live()

    shown = wait_until("the program gets over the cut-off download", message_or_playing, 40)
    if shown is not True:
        j.snap("download-failed")
        text = " ".join(j.program.dialog_texts(shown.name))
        j.program.answer(shown.name)
        check("not downloaded completely" in text, "the cut-off download was reported as: %r" % text)
    j.catalog.mode = j.catalog.PASS
    wait_for_playing(j, st)
    check(j.program.rows("SELECT GenreID, GenreName FROM Genres ORDER BY GenreID") == genres,
          "the genres changed after a cut-off download")
    check(j.program.rows("SELECT SubGenreID, StationName, Bitrate FROM Stations ORDER BY StationID") == stations,
          "the stations changed after a cut-off download")
    check(j.program.setting("StationInfo", "LastRefreshDate") == refreshed,
          "the refresh date changed although the download was cut off")
    open_menus_to_station(j, st)
    close_menus(j)


def close_menus(j):
    """Escape closes one menu at a time, from the innermost."""
    for _ in range(4):
        if not find_all(j.program.widgets(), role="label", name="Genre Category"):
            return
        j.desktop.key("Escape")
        time.sleep(0.3)
    check(False, "Escape does not close the station menus")


def close_during_station_change(j, st):
    open_menus_to_station(j, st)
    j.program.click_widget("table cell", st["name"])
    # While "Please wait, tuning into your selection..." shows, the old station is being
    # stopped and the new one looked up and started: the close is asked for then.
    wait_until("the window shows that it tunes in", lambda: "lblTuning" in j.program.shown(), 10, interval=0.05)
    j.program.press("pbClose")
    status = j.program.wait_for_exit(40)
    check(status == 0, "the program did not end cleanly (status %s)" % status)
    check(j.program.rows("PRAGMA integrity_check") == [("ok",)], "the database is damaged")
    check(cache_is_whole(j), "a finished track file is missing from the cache index")
