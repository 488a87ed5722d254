"""What the program shows, read as a screen reader reads it (AT-SPI over the
test's own D-Bus session): each window with its labels, buttons, text boxes,
lists and where each lies on the screen. The test looks here for the texts a
user would read and for the places a user would click; it never reaches into
the program."""

import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


class Widget:
    """One accessible object as it stood when the snapshot was taken."""

    def __init__(self, role, name, rect, showing, enabled, depth, window, text=""):
        self.role = role
        self.name = name
        self.text = text  # what a text box holds
        self.rect = rect  # (x, y, width, height) on the screen
        self.showing = showing
        self.enabled = enabled
        self.depth = depth
        self.window = window  # the top-level Widget it belongs to (itself for a window)

    @property
    def centre(self):
        x, y, w, h = self.rect
        return x + w // 2, y + h // 2

    def __repr__(self):
        return "%s %r @%s%s" % (self.role, self.name, self.rect, "" if self.enabled else " (disabled)")


def _rect(accessible):
    extents = accessible.get_extents(Atspi.CoordType.SCREEN)
    return extents.x, extents.y, extents.width, extents.height


class Screen:
    """The accessibility tree of one program, found by its process id."""

    def __init__(self, pid):
        # Calls into a program that does not answer give up after a few
        # seconds instead of the library's default of 25.
        Atspi.set_timeout(4000, 15000)
        self.pid = pid

    def _application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(i)
            try:
                if application is not None and application.get_process_id() == self.pid:
                    application.set_cache_mask(Atspi.Cache.NONE)
                    return application
            except GLib.Error:
                continue
        return None

    def registered(self):
        try:
            return self._application() is not None
        except GLib.Error:
            return False

    def snapshot(self):
        """Every showing object of every showing window, parents before children. A window
        that goes while it is being read (a notice closing) makes the walk start again."""
        for attempt in range(3):
            try:
                return self._snapshot()
            except GLib.Error as error:
                failure = error
        raise LookupError("the program's windows could not be read: %s" % failure)

    def _snapshot(self):
        application = self._application()
        if application is None:
            raise LookupError("the program (pid %d) is not on the accessibility bus" % self.pid)
        application.clear_cache()
        found = []
        for i in range(application.get_child_count()):
            window = application.get_child_at_index(i)
            if window is not None:
                self._walk(window, 0, None, found)
        return found

    def _walk(self, accessible, depth, window, found):
        states = accessible.get_state_set()
        showing = states.contains(Atspi.StateType.SHOWING)
        if not showing:
            return
        role = accessible.get_role_name()
        text = ""
        if role == "text":
            text = Atspi.Text.get_text(accessible, 0, -1) or ""
        widget = Widget(role, accessible.get_name() or "", _rect(accessible), showing,
                        states.contains(Atspi.StateType.ENABLED) or states.contains(Atspi.StateType.SENSITIVE),
                        depth, window, text)
        if window is None:
            widget.window = widget
        found.append(widget)
        for i in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(i)
            if child is not None:
                self._walk(child, depth + 1, widget.window, found)

    def answer_time(self):
        """Seconds the program takes to answer one question about its first window
        (the state of it); None when it does not answer at all."""
        try:
            application = self._application()
            window = application.get_child_at_index(0)
            started = time.monotonic()
            window.clear_cache()
            window.get_state_set()
            window.get_extents(Atspi.CoordType.SCREEN)
            return (time.monotonic() - started) / 2
        except (GLib.Error, AttributeError):
            return None


def windows(widgets):
    return [w for w in widgets if w.window is w]


def find_all(widgets, role=None, name=None, window=None, inside=None):
    """The showing widgets with that role and name (exact), in window `window` (its title)
    and within the rectangle `inside`."""
    result = []
    for w in widgets:
        if role is not None and w.role != role:
            continue
        if name is not None and w.name != name:
            continue
        if window is not None and w.window.name != window:
            continue
        if inside is not None:
            x, y, width, height = inside
            cx, cy = w.centre
            if not (x <= cx < x + width and y <= cy < y + height):
                continue
        result.append(w)
    return result
