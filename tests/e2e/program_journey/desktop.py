"""A desktop of the test's own: a virtual screen (Xvfb on a display number it
picks itself), the openbox window manager, and a private D-Bus session whose
accessibility bus lets the test read the screen as a screen reader does.
Mouse and keyboard go through xdotool (the X test extension). Every process
started here is stopped by its process id."""

import ctypes
import os
import signal
import subprocess
import time

_PR_SET_PDEATHSIG = 1


def end_with_the_test():
    """For preexec_fn: the process gets SIGTERM when the test process dies (killed by a timeout)."""
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def processes_with(field, value):
    """Ids of the running processes whose /proc stat field `field` (counted after
    the command name: 1 the parent, 3 the session) is `value`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rpartition(")")[2].split()
        except OSError:
            continue
        if len(fields) > 4 and int(fields[field]) == value and fields[0] != "Z":
            found.append(int(entry))
    return found


def session_members(session_id):
    """Process ids whose session is `session_id` (the D-Bus daemon started its helpers there)."""
    return processes_with(3, session_id)


def stop_pid(pid, grace=5.0):
    """SIGTERM, then SIGKILL after `grace` seconds; reaps it when it is our child."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        try:
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                return
        except ChildProcessError:
            if not os.path.exists("/proc/%d" % pid):
                return
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    except (ProcessLookupError, ChildProcessError):
        pass


class Desktop:
    def __init__(self, folder, width=1280, height=800):
        self.folder = folder
        self.size = (width, height)
        self.display = None
        self.bus_address = None
        self._processes = []  # (name, Popen) in start order
        self._bus = None

    # --- start and stop ---------------------------------------------------------

    def start(self):
        os.makedirs(self.folder, exist_ok=True)
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.size,
                                 "-nolisten", "tcp"], pass_fds=(write_end,),
                                stdout=self._log("xvfb"), stderr=subprocess.STDOUT, start_new_session=True,
                                preexec_fn=end_with_the_test)
        os.close(write_end)
        self._processes.append(("Xvfb", xvfb))
        number = self._read_line(read_end, 15, "Xvfb did not say its display number")
        self.display = ":" + number

        read_end, write_end = os.pipe()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
                               pass_fds=(write_end,), stdout=self._log("dbus"), stderr=subprocess.STDOUT,
                               start_new_session=True, env=self.environment(), preexec_fn=end_with_the_test)
        os.close(write_end)
        self._processes.append(("dbus-daemon", bus))
        self._bus = bus
        self.bus_address = self._read_line(read_end, 15, "the D-Bus session did not start")

        self._start_window_manager()

    def start_panel(self, height):
        """A panel of `height` along the bottom edge with a notification area (trayer), whose strip
        the window manager keeps free of windows; stopped with the desktop. Returns once the work
        area leaves the strip out."""
        panel = subprocess.Popen(["trayer", "--edge", "bottom", "--height", str(height), "--SetDockType", "true",
                                  "--SetPartialStrut", "true", "--transparent", "false", "--tint", "0x3c3f44"],
                                 stdout=self._log("trayer"), stderr=subprocess.STDOUT, start_new_session=True,
                                 env=self.environment(), preexec_fn=end_with_the_test)
        self._processes.append(("trayer", panel))
        expected = (0, 0, self.size[0], self.size[1] - height)
        deadline = time.monotonic() + 15
        while self.work_area() != expected:
            if time.monotonic() > deadline or panel.poll() is not None:
                raise RuntimeError("the panel's strip was not taken off the work area (it is %s)" % (self.work_area(),))
            time.sleep(0.1)

    def work_area(self):
        """The root window's first work area (x, y, width, height), as the window manager publishes it."""
        found = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], env=self.environment(), capture_output=True,
                               text=True).stdout.partition("=")[2]
        values = [int(v) for v in found.replace(",", " ").split()[:4]]
        return tuple(values) if len(values) == 4 else None

    def stop(self):
        # The accessibility bus and registry were started by the D-Bus daemon in its session.
        helpers = session_members(self._bus.pid) if self._bus and self._bus.poll() is None else []
        for name, process in reversed(self._processes):
            if process.poll() is None:
                stop_pid(process.pid)
        for pid in helpers:
            if pid != self._bus.pid:
                stop_pid(pid, grace=2.0)
        self._processes.clear()

    def environment(self, **extra):
        """The environment of a program that runs on this desktop."""
        env = dict(os.environ)
        if self.display:
            env["DISPLAY"] = self.display
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(extra)
        return env

    def _log(self, name):
        return open(os.path.join(self.folder, name + ".log"), "ab")

    @staticmethod
    def _read_line(fd, seconds, failure):
        deadline = time.monotonic() + seconds
        data = b""
        os.set_blocking(fd, False)
        try:
            while b"\n" not in data:
                if time.monotonic() > deadline:
                    raise RuntimeError(failure)
                try:
                    chunk = os.read(fd, 256)
                except BlockingIOError:
                    time.sleep(0.05)
                    continue
                if not chunk:
                    raise RuntimeError(failure)
                data += chunk
        finally:
            os.close(fd)
        return data.decode().strip()

    def _start_window_manager(self):
        # On a loaded machine openbox now and then ends during its own start;
        # it is started once more before the desktop gives up.
        for _ in range(2):
            openbox = subprocess.Popen(["openbox"], stdout=self._log("openbox"), stderr=subprocess.STDOUT,
                                       start_new_session=True, env=self.environment(),
                                       preexec_fn=end_with_the_test)
            self._processes.append(("openbox", openbox))
            if self._window_manager_runs(openbox):
                return
        raise RuntimeError("openbox did not start")

    def _window_manager_runs(self, openbox):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and openbox.poll() is None:
            found = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.environment(),
                                   capture_output=True, text=True)
            if "window id" in found.stdout:
                return True
            time.sleep(0.1)
        return False

    # --- mouse, keyboard, screen ---------------------------------------------------

    def xdotool(self, *arguments):
        done = subprocess.run(["xdotool"] + [str(a) for a in arguments], env=self.environment(),
                              capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (" ".join(map(str, arguments)), done.stderr.strip()))
        return done.stdout

    def click(self, point, button=1):
        # The pointer rests on the spot first, as a hand would, so that hover
        # tracking (menus) sees where it is.
        self.xdotool("mousemove", point[0], point[1])
        time.sleep(0.15)
        self.xdotool("click", button)

    def move(self, point):
        self.xdotool("mousemove", point[0], point[1])

    def drag(self, start, end):
        self.xdotool("mousemove", start[0], start[1])
        time.sleep(0.1)
        self.xdotool("mousedown", 1)
        time.sleep(0.2)
        steps = 10
        for i in range(1, steps + 1):
            self.xdotool("mousemove", start[0] + (end[0] - start[0]) * i // steps,
                         start[1] + (end[1] - start[1]) * i // steps)
            time.sleep(0.03)
        self.xdotool("mouseup", 1)

    def key(self, *keys):
        self.xdotool("key", "--delay", 60, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 40, text)

    def window_rect(self, pid, title):
        """(x, y, width, height) of the largest shown window of process `pid` named `title`, as the
        X server has it (a program hears of a window manager's move only at the move's end)."""
        try:
            found = self.xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--name", title).split()
        except RuntimeError:  # xdotool fails a search that finds nothing
            found = []
        windows = []
        for window in found:
            try:
                geometry = self.xdotool("getwindowgeometry", "--shell", window)
            except RuntimeError:  # gone since the search
                continue
            shell = dict(line.split("=", 1) for line in geometry.split())
            width, height = int(shell["WIDTH"]), int(shell["HEIGHT"])
            windows.append((width * height, int(shell["X"]), int(shell["Y"]), width, height))
        if not windows:
            raise LookupError('no window "%s" of process %d shows' % (title, pid))
        return max(windows)[1:]

    def screenshot(self, path, rect=None):
        """The whole screen, or the rectangle (x, y, width, height) of it, as a picture file."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        crop = ["-crop", "%dx%d+%d+%d" % (rect[2], rect[3], rect[0], rect[1]), "+repage"] if rect else []
        subprocess.run(["import", "-window", "root"] + crop + [path], env=self.environment(), check=True,
                       timeout=30, capture_output=True)


def pictures_differ(first, second):
    """True when two pictures of one size differ in any pixel."""
    done = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True,
                          timeout=30)
    if done.returncode > 1:
        raise RuntimeError("compare %s %s: %s" % (first, second, done.stderr.strip()))
    return done.returncode == 1
