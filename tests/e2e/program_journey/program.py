"""The real tolvarine program on the test's desktop, and what a user can do
with it and see of it: where its controls lie (the skin's layout and the
menus' constants, read from the source), clicks and keys at those places,
the texts it shows (read through the accessibility bus), and what it leaves
behind: the per-user database, the files on disk and its sockets."""

import glob
import json
import os
import re
import sqlite3
import subprocess
import time

from desktop import end_with_the_test, stop_pid
from screen import Screen, find_all, windows
from world import BUILD, SOURCE

MAIN_TITLE = "Tolvarine Streaming Media Recorder"
LABELS = ("lblTuning", "lblMessage", "lblLive", "lblBitrate", "lblTrack", "lblArtist", "lblStation")


def header_constants(path, names):
    """The values of `static constexpr int NAME = N;` (or `inline constexpr`) in a source header."""
    with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
        text = f.read()
    values = {}
    for name in names:
        found = re.search(r"constexpr int %s = (\d+);" % name, text)
        if not found:
            raise LookupError("%s has no constant %s" % (path, name))
        values[name] = int(found.group(1))
    return values


MENU = {**header_constants("player/menus/menu_item_window.h", ("kItemHeight", "kItemLeft", "kItemsTopGap")),
        **header_constants("player/menus/menu_look.h", ("kTitleLeft", "kTitleTop", "kTitleHeight"))}


def wait_until(what, condition, seconds, interval=0.25):
    """condition()'s first true value within `seconds`; else AssertionError naming `what`."""
    deadline = time.monotonic() + seconds
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except (LookupError, OSError, sqlite3.Error) as error:
            last_error = error
        if time.monotonic() > deadline:
            raise AssertionError("%s: not within %d s%s" % (what, seconds,
                                                             " (%s)" % last_error if last_error else ""))
        time.sleep(interval)


# --- sockets and open files ----------------------------------------------------------

def _socket_inodes(pid):
    inodes = set()
    for fd in glob.glob("/proc/%d/fd/*" % pid):
        try:
            target = os.readlink(fd)
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    return inodes


def _tcp_rows():
    rows = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as f:
            next(f)
            for line in f:
                fields = line.split()
                rows.append({"local_port": int(fields[1].rsplit(":", 1)[1], 16),
                             "remote_port": int(fields[2].rsplit(":", 1)[1], 16),
                             "state": fields[3], "inode": fields[9]})
    return rows


class Program:
    def __init__(self, desktop, home, directory_host, catalog_host):
        self.desktop = desktop
        self.home = home
        self.directory_host = directory_host
        self.catalog_host = catalog_host
        self.process = None
        self.pid = None
        self.screen = None
        with open(os.path.join(SOURCE, "resources", "skin", "layout.json")) as f:
            layout = json.load(f)
        self.layout = {**layout["buttons"], **layout["labels"]}
        for folder in ("data", "config", "runtime"):
            os.makedirs(os.path.join(home, folder), exist_ok=True)
        os.chmod(os.path.join(home, "runtime"), 0o700)

    # --- the process -----------------------------------------------------------------

    def environment(self, **extra):
        """The program's environment; the service hosts only where they were given
        (a launcher that starts its own services sets them itself)."""
        services = {name: host for name, host in (("TOLVARINE_DIRECTORY_HOST", self.directory_host),
                                                  ("TOLVARINE_CATALOG_HOST", self.catalog_host)) if host}
        return self.desktop.environment(
            HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
            XDG_CONFIG_HOME=os.path.join(self.home, "config"), XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"),
            QT_QPA_PLATFORM="xcb",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", TOLVARINE_AUDIO_SINK="fakesink sync=true", **services, **extra)

    def register_engine(self):
        subprocess.run([os.path.join(BUILD, "regsvr"), os.path.join(BUILD, "libTolvarineStream.so")],
                       env=self.environment(), check=True, capture_output=True, timeout=30)

    def start(self, *arguments, preexec_fn=end_with_the_test):
        """Starts the program with `arguments` (a station file); `preexec_fn` runs in the child first."""
        log = open(os.path.join(self.home, "tolvarine.log"), "ab")
        self.process = subprocess.Popen([os.path.join(BUILD, "tolvarine"), *arguments], env=self.environment(),
                                        stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                        preexec_fn=preexec_fn)
        self.attach(self.process.pid)

    def attach(self, pid):
        """Reads the screen of the program running as `pid` (this one's, or one a launcher started)."""
        self.pid = pid
        self.screen = Screen(pid)
        wait_until("the program is on the accessibility bus", self.screen.registered, 20)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def exit_status(self):
        return None if self.process is None else self.process.poll()

    def wait_for_exit(self, seconds):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.running():
            stop_pid(self.process.pid, grace=10)

    # --- the main window ---------------------------------------------------------------

    def widgets(self):
        return self.screen.snapshot()

    def main_window(self, widgets=None):
        """(x, y, width, height) of the shown main window, or None."""
        for window in windows(widgets if widgets is not None else self.widgets()):
            if window.name == MAIN_TITLE and window.role != "dialog" and window.rect[2] > 0:
                return window.rect
        return None

    def control_rect(self, name, window=None):
        x, y = (window or self.main_window())[:2]
        left, top, width, height = self.layout[name]
        return x + left, y + top, width, height

    def press(self, name):
        """A left click in the middle of a main-window control (pbStation, pbVolLevel3, ...)."""
        x, y, width, height = self.control_rect(name)
        self.desktop.click((x + width // 2, y + height // 2))

    def drag_window(self, dx, dy):
        """Drags the main window by its glass below the status line; where it went (x, y, w, h)."""
        x, y = self.main_window()[:2]
        skin = self.layout["lblMessage"]
        grab = (x + skin[0] + skin[2] // 2, y + skin[1] + skin[3] + 4)
        self.desktop.drag(grab, (grab[0] + dx, grab[1] + dy))
        return wait_until("the window moves with the mouse",
                          lambda: (self.main_window() or (x, y))[:2] != (x, y) and self.main_window(), 5)

    def shown(self):
        """{label: text} of the main window's labels that are showing, found where the skin places them."""
        widgets = self.widgets()
        window = self.main_window(widgets)
        if window is None:
            return {}
        texts = {}
        for name in LABELS:
            rect = self.control_rect(name, window)
            for label in find_all(widgets, role="label", window=MAIN_TITLE):
                if label.rect == rect:
                    texts[name] = label.name
        return texts

    def enabled(self, name):
        rect = self.control_rect(name)
        found = [w for w in self.widgets() if w.rect == rect and w.window.name == MAIN_TITLE]
        if not found:
            raise LookupError("%s is not on the screen" % name)
        return found[0].enabled

    def message(self):
        return self.shown().get("lblMessage", "")

    def wait_for_message(self, text, seconds):
        return wait_until('the status line reads "%s"' % text, lambda: self.message() == text, seconds)

    def playing_live(self):
        """The track labels show and the live broadcast is selected (the player reached playing)."""
        shown = self.shown()
        return shown.get("lblLive") == "Live" and bool(shown.get("lblTrack")) and "lblMessage" not in shown

    # --- menus and dialogs --------------------------------------------------------------

    def menu_item_point(self, title, index):
        """Where to point at item `index` (1 = first) of the menu titled `title`."""
        found = find_all(self.widgets(), role="label", name=title)
        if not found:
            raise LookupError('no menu titled "%s" is open' % title)
        x = found[-1].rect[0] - MENU["kTitleLeft"]
        y = found[-1].rect[1] - MENU["kTitleTop"]
        top = MENU["kTitleHeight"] + MENU["kItemsTopGap"] + (index - 1) * MENU["kItemHeight"]
        return x + MENU["kItemLeft"] + 30, y + top + MENU["kItemHeight"] // 2

    def choose_in_menu(self, title, index):
        wait_until('the menu "%s"' % title, lambda: find_all(self.widgets(), role="label", name=title), 10)
        self.desktop.click(self.menu_item_point(title, index))

    def click_widget(self, role, name, window=None, seconds=10):
        """A click on the showing widget with that role and name (in the window titled `window`)."""
        widget = wait_until('%s "%s"%s' % (role, name, " in " + window if window else ""),
                            lambda: (find_all(self.widgets(), role=role, name=name, window=window) or [None])[0],
                            seconds)
        self.desktop.click(widget.centre)
        return widget

    def dialog(self, title, seconds=10):
        """The shown dialog or message box titled `title`."""
        def found():
            for window in windows(self.widgets()):
                if window.name == title and window.role in ("dialog", "alert", "frame", "window", "filler") \
                        and not (title == MAIN_TITLE and window.role != "dialog"):
                    return window
            return None
        return wait_until('the window "%s"' % title, found, seconds)

    def dialog_texts(self, title):
        return [w.name for w in self.widgets() if w.window.name == title and w.role == "label" and w.name]

    def answer(self, title, button="OK", seconds=10):
        """Reads the message box titled `title`, presses its button, and returns its text."""
        self.dialog(title, seconds)
        texts = " ".join(self.dialog_texts(title))
        for name in (button, "&" + button):
            if find_all(self.widgets(), role="push button", name=name, window=title):
                self.click_widget("push button", name, window=title)
                return texts
        raise LookupError('the window "%s" has no button %s' % (title, button))

    # --- what it leaves behind -----------------------------------------------------------

    @property
    def data_folder(self):
        return os.path.join(self.home, "data", "Tolvarine")

    def database_path(self):
        found = glob.glob(os.path.join(self.data_folder, "Database", "Tolvarine_*.db"))
        if not found:
            raise LookupError("no per-user database yet")
        return found[0]

    def rows(self, sql, parameters=()):
        connection = sqlite3.connect("file:%s?mode=ro" % self.database_path(), uri=True, timeout=10)
        try:
            return connection.execute(sql, parameters).fetchall()
        finally:
            connection.close()

    def setting(self, table, column):
        return self.rows("SELECT %s FROM %s" % (column, table))[0][0]

    def cached_tracks(self):
        """[(CacheTime, Artist, Track, FilePath)] newest first, as the store indexes them."""
        return self.rows("SELECT CacheTime, Artist, Track, FilePath FROM RewindCache ORDER BY CacheTime DESC")

    def relay_port(self):
        """The port the engine's relay server listens on, or None."""
        mine = _socket_inodes(self.pid)
        for row in _tcp_rows():
            if row["state"] == "0A" and row["inode"] in mine and 16025 <= row["local_port"] < 16125:
                return row["local_port"]
        return None

    def relay_listeners(self):
        """How many connections the relay server has accepted and still holds."""
        port = self.relay_port()
        if port is None:
            return 0
        mine = _socket_inodes(self.pid)
        return sum(1 for row in _tcp_rows()
                   if row["state"] == "01" and row["local_port"] == port and row["inode"] in mine)

    def open_files(self):
        files = []
        for fd in glob.glob("/proc/%d/fd/*" % self.pid):
            try:
                files.append(os.readlink(fd))
            except OSError:
                pass
        return files
