#!/usr/bin/env python3
"""Dialogs opened over a main window that sits low on the screen: the real
tolvarine on a virtual screen of 1280x800 with a window manager (openbox) and
a panel along the bottom edge (trayer, which keeps its strip free of
windows). The main window's saved position puts it at 704,456, just above
the panel; the cached tracks list, Station Search and the options each open
whole above the panel, title bar and border included, and still over the
main window; so does a message over the options. From the second dialog
on, the program also asks the window manager for such a place (openbox
moves a dialog asked for under the panel; other window managers keep it
there). Screenshots go to screenshots/dialog-placement in the build folder."""

import os
import shutil
import sqlite3
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "program_journey"))

from desktop import Desktop, end_with_the_test, stop_pid  # noqa: E402
from program import MAIN_TITLE, Program, wait_until  # noqa: E402
from world import BUILD, SOURCE  # noqa: E402

SCREEN = (1280, 800)
PANEL_HEIGHT = 32
MAIN_AT = (704, 456)
TWIPS_PER_PIXEL = 15
NAME = "e2e_dialog_placement"


class Failed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


class Scene:
    """The desktop with its panel, a catalog service, and the program in a fresh home."""

    def __init__(self):
        tmp = os.environ.get("TOLVARINE_TEST_TMP", os.path.join(BUILD, "testhome", NAME, "tmp"))
        self.folder = os.path.join(tmp, NAME)
        self.shots = os.path.join(BUILD, "screenshots", "dialog-placement")
        self.desktop = self.catalog = self.program = None

    def __enter__(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.shots, ignore_errors=True)
        os.makedirs(self.shots)
        self.desktop = Desktop(os.path.join(self.folder, "desktop"), *SCREEN)
        self.desktop.start()
        # The test reads the screen through the same accessibility bus as the program.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.desktop.bus_address
        os.environ["DISPLAY"] = self.desktop.display
        self.desktop.start_panel(PANEL_HEIGHT)
        self.catalog, catalog_address = self.start_catalog_service()
        self.program = Program(self.desktop, os.path.join(self.folder, "home"), None, catalog_address)
        self.program.register_engine()
        return self

    def __exit__(self, *failure):
        for process in (self.program, self.catalog):
            try:
                if isinstance(process, Program):
                    process.stop()
                elif process is not None and process.poll() is None:
                    stop_pid(process.pid)
            except Exception:  # noqa: BLE001 - every stop is tried
                traceback.print_exc()
        if self.desktop:
            self.desktop.stop()
        return False

    def start(self, command, name, stdout=None):
        log = open(os.path.join(self.folder, name + ".log"), "ab")
        return subprocess.Popen(command, env=self.desktop.environment(), stdin=subprocess.DEVNULL,
                                stdout=stdout or log, stderr=log, preexec_fn=end_with_the_test)

    def start_catalog_service(self):
        """The catalog service on a free port, with the sample stations; (process, host:port)."""
        process = self.start([sys.executable, os.path.join(SOURCE, "tools", "catalog_service", "catalog_service.py"),
                              "--port", "0"], "catalog", stdout=subprocess.PIPE)
        line = process.stdout.readline().decode().strip()
        check(line.startswith("listening "), "the catalog service did not start: %r" % line)
        return process, line.split()[1]

    def x(self, *command):
        """What an X tool prints (nothing when it finds nothing)."""
        return subprocess.run(list(command), env=self.desktop.environment(), capture_output=True, text=True,
                              timeout=30).stdout

    def framed_window(self, title, asked=False):
        """(x, y, width, height) of the shown window titled `title` with the frame the window manager
        draws around it, or None while it is not framed yet. The main window has the same title;
        the one with a frame is the dialog. With `asked`, the place the program asked for (its
        position hint), with the same frame around it."""
        for window in self.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title).split():
            extents = self.x("xprop", "-id", window, "_NET_FRAME_EXTENTS").partition("=")[2]
            if not extents.strip():
                continue
            left, right, top, bottom = (int(v) for v in extents.split(","))
            if top == 0:
                continue
            info = self.x("xwininfo", "-id", window)
            field = {line.split(":")[0].strip(): line.split(":")[1].strip() for line in info.splitlines()
                     if ":" in line}
            x, y = int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"])
            width, height = int(field["Width"]), int(field["Height"])
            if asked:
                hints = self.x("xprop", "-id", window, "WM_NORMAL_HINTS")
                place = [line.partition(":")[2] for line in hints.splitlines() if "specified location" in line]
                check(place, "%s has no position of the program's own: %r" % (title, hints))
                x, y = (int(v) for v in place[0].split(","))
            return x - left, y - top, width + left + right, height + top + bottom
        return None


def prepare_home(program):
    """The first start makes the database and imports the catalog; then, with the program
    closed, the saved position puts the main window low on the screen and one cached track
    enables the cached tracks list."""
    program.start()
    program.wait_for_message("Select a station to begin.", 40)
    program.press("pbClose")
    check(program.wait_for_exit(30) is not None, "the program did not end after Exit")
    connection = sqlite3.connect(program.database_path())
    try:
        connection.execute("UPDATE Settings SET ScreenPosition = ?",
                           ("%d:%d" % (MAIN_AT[0] * TWIPS_PER_PIXEL, MAIN_AT[1] * TWIPS_PER_PIXEL),))
        connection.execute(
            "INSERT INTO RewindCache (CacheTime, Genre, Artist, Track, DurationSec, Bitrate, StationName, "
            "StationWebAddress, FilePath) VALUES ('2005-06-01 10:20:30', 'Jazz Smooth Jazz', 'Artist', 'Track', "
            "180, 128000, 'Night Owl Jazz & Blues', '', ?)",
            (os.path.join(program.home, "cache", "Artist - Track.mp3"),))
        connection.commit()
    finally:
        connection.close()


def whole_above_the_panel(frame):
    x, y, width, height = frame
    return x >= 0 and y >= 0 and x + width <= SCREEN[0] and y + height <= SCREEN[1] - PANEL_HEIGHT


def expect_whole_above_the_panel(scene, title, shot, owner, asked_whole=True):
    """Waits for the window's frame, saves the screenshot, and checks where the frame lies:
    whole above the panel, and as near centred over its owner as that allows. With `asked_whole`,
    also where the program asked for it: a window manager may keep a window there. (The
    program knows the frame of a session's first dialog only once it is shown.)"""
    wait_until('the framed window "%s"' % title, lambda: scene.framed_window(title), 15)
    time.sleep(0.5)  # let the server draw it
    scene.desktop.screenshot(os.path.join(scene.shots, shot + ".png"))
    if asked_whole:
        asked = scene.framed_window(title, asked=True)
        check(whole_above_the_panel(asked), "%s was asked for at %s, out of the area above the panel" % (title, asked))
    frame = scene.framed_window(title)
    left, top, right, bottom = 0, 0, SCREEN[0], SCREEN[1] - PANEL_HEIGHT
    check(whole_above_the_panel(frame), "%s at %s runs out of the area above the panel" % (title, frame))
    x, y, width, height = frame
    for start, length, owner_start, owner_length, low, high, axis in (
            (x, width, owner[0], owner[2], left, right, "across"), (y, height, owner[1], owner[3], top, bottom, "down")):
        centred = owner_start + owner_length // 2 - length // 2
        nearest = min(max(centred, low), high - length)
        # Half a title bar of leeway down: the frame is centred, and where a window manager
        # puts the frame of a window that is not shown yet is not known before.
        check(abs(start - nearest) <= (12 if axis == "down" else 1),
              "%s at %s is not as near centred %s over %s as it can be" % (title, frame, axis, owner))
    return frame


def main():
    with Scene() as scene:
        program = scene.program
        prepare_home(program)
        program.start()
        program.wait_for_message("Select a station to begin.", 40)
        main_window = wait_until("the main window", program.main_window, 15)
        check(main_window[:2] == MAIN_AT, "the main window is at %s, not at %s" % (main_window[:2], MAIN_AT))
        scene.desktop.screenshot(os.path.join(scene.shots, "01-main-window-low.png"))

        program.press("pbGoBack")
        expect_whole_above_the_panel(scene, "Cached Files", "02-cached-tracks", main_window, asked_whole=False)
        program.click_widget("push button", "Close", window="Cached Files")
        wait_until("the cached tracks list closes", lambda: scene.framed_window("Cached Files") is None, 10)

        program.press("pbStation")
        program.choose_in_menu("Genre Category", 1)
        expect_whole_above_the_panel(scene, "Station Search", "03-station-search", main_window)
        program.desktop.key("Escape")
        wait_until("Station Search closes", lambda: scene.framed_window("Station Search") is None, 10)

        program.press("pbOptions")
        options = expect_whole_above_the_panel(scene, MAIN_TITLE, "04-options", main_window)
        # A message over the options, which lie against the panel: no station plays.
        program.click_widget("label", "Add Current", window=MAIN_TITLE)
        expect_whole_above_the_panel(scene, "Add Favorite Station", "05-message-over-options", options)
        program.answer("Add Favorite Station")
        program.desktop.key("Escape")
        wait_until("the options close", lambda: scene.framed_window(MAIN_TITLE) is None, 10)
    print("passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failed as failure:
        print("FAILED: %s" % failure)
        sys.exit(1)
