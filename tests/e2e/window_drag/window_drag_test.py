#!/usr/bin/env python3
"""Moving the real program's main window with the mouse, on a virtual screen
with a window manager (openbox) and a panel along the bottom (trayer, which
holds the program's icon). A click on the window's face, a quick one (press
and release with no pause, as a touchpad's tap sends them) or a slow one,
leaves the window where it is, also while the pointer goes on moving with no
button held; so does a flick (press, a quick move and release with no pause);
a drag moves the window by the way the pointer went, and the window stays
where it was dropped. The program runs without a station
directory or catalog service: moving its window needs none. Screenshots of
every step go to screenshots/window-drag."""

import os
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "program_journey"))

from journey import Journey, run  # noqa: E402
from program import MAIN_TITLE, Program, wait_until  # noqa: E402
from steps import check  # noqa: E402

PANEL_HEIGHT = 32
AWAY_STEP = (20, 14)  # after a click the pointer goes this way eight times, no button held
DRAG_STEP = (-11, -7)  # a drag takes the pointer this way twenty times
DRAG_STEPS = 20
FLICK = (-40, -30)  # a flick takes the pointer this way at once


class DragDesk(Journey):
    """The desktop with its panel, and the program on it."""

    def __enter__(self):
        self.start_desktop()
        self.desktop.start_panel(PANEL_HEIGHT)
        self.program = Program(self.desktop, os.path.join(self.folder, "home"), None, None)
        self.program.register_engine()
        self.program.start()
        return self

    def __exit__(self, *failure):
        if self.program is not None:
            self.program.stop()
        return super().__exit__(*failure)


def place(j):
    """Where the main window's top-left corner is now, as the X server has it
    (the largest of the program's windows of that name: its icon is another)."""
    return j.desktop.window_rect(j.program.pid, MAIN_TITLE)[:2]


def grip(j):
    """A point on the window's face: the glass just below the status line."""
    x, y = place(j)
    left, top, width, height = j.program.layout["lblMessage"]
    return x + left + width // 2, y + top + height + 4


def settled(j):
    """The window's place once it has stopped moving."""
    last = [None]

    def still():
        now = place(j)
        same, last[0] = now == last[0], now
        return now if same else None

    return wait_until("the main window settles", still, 20, interval=0.5)


def stays(j, where, what):
    """The window is at `where` and stays there for a while."""
    for _ in range(6):
        now = place(j)
        check(now == where, "%s: the window went from %s to %s" % (what, where, now))
        time.sleep(0.25)


def walk(j, start, step, count):
    """The pointer goes from `start` `count` times `step` further; where it ends."""
    for i in range(1, count + 1):
        j.desktop.move((start[0] + step[0] * i, start[1] + step[1] * i))
        time.sleep(0.03)
    return start[0] + step[0] * count, start[1] + step[1] * count


def move_away(j, start):
    walk(j, start, AWAY_STEP, 8)


def rest_on_grip(j):
    """The pointer rests on the window's face, as a hand does before it clicks."""
    point = grip(j)
    j.desktop.move(point)
    time.sleep(0.2)
    return point


def holding_the_button(j, work):
    """The left button goes down, `work` runs after a moment, the button goes up."""
    j.desktop.xdotool("mousedown", 1)
    time.sleep(0.2)
    result = work()
    j.desktop.xdotool("mouseup", 1)
    return result


def window_shows(j):
    wait_until("the main window shows", j.program.main_window, 30)
    j.start = settled(j)


def quick_click_leaves_the_window(j):
    point = rest_on_grip(j)
    j.desktop.xdotool("mousedown", 1, "mouseup", 1)  # no pause between
    move_away(j, point)
    stays(j, j.start, "a quick click, then the pointer moved")


def slow_click_leaves_the_window(j):
    point = rest_on_grip(j)
    holding_the_button(j, lambda: time.sleep(0.2))
    move_away(j, point)
    stays(j, j.start, "a slow click, then the pointer moved")


def flick_leaves_no_move_running(j):
    """Press, a quick move and release with no pause: the button is up before
    the window manager could take the pointer."""
    point = rest_on_grip(j)
    j.desktop.xdotool("mousedown", 1, "mousemove_relative", "--", FLICK[0], FLICK[1], "mouseup", 1)
    time.sleep(0.5)
    left_at = place(j)
    move_away(j, (point[0] + FLICK[0], point[1] + FLICK[1]))
    stays(j, left_at, "a flick, then the pointer moved")
    j.start = left_at


def drag_moves_the_window(j):
    point = rest_on_grip(j)
    end = holding_the_button(j, lambda: walk(j, point, DRAG_STEP, DRAG_STEPS))
    # The window moves by the drag, less the way the pointer went before the
    # move began: at most its first step, which is longer than the drag distance.
    dragged = (end[0] - point[0], end[1] - point[1])

    def moved_by_the_drag():
        now = place(j)
        moved = (now[0] - j.start[0], now[1] - j.start[1])
        return all(abs(m - d) <= abs(s) for m, d, s in zip(moved, dragged, DRAG_STEP)) and now

    dropped = wait_until("the window moves by the drag of %s" % (dragged,), moved_by_the_drag, 10)
    move_away(j, end)
    stays(j, dropped, "a drag, then the pointer moved on")


def journey(j):
    j.step("window-shows", lambda: window_shows(j))
    j.step("quick-click-leaves-the-window", lambda: quick_click_leaves_the_window(j))
    j.step("slow-click-leaves-the-window", lambda: slow_click_leaves_the_window(j))
    j.step("flick-leaves-no-move-running", lambda: flick_leaves_no_move_running(j))
    j.step("drag-moves-the-window", lambda: drag_moves_the_window(j))


if __name__ == "__main__":
    sys.exit(run(journey, "e2e_window_drag", DragDesk))
