#!/usr/bin/env python3
"""`make run` ended with Ctrl-C: scripts/run.sh (with no display, so on a
virtual screen of its own) plays a station of a radio server on 127.0.0.1
through its directory and catalog service; a Ctrl-C in its terminal has the
program keep its state (its window's place) before the world stops, and the
run ends within seconds with nothing of it left running."""

import os
import signal
import sys
import time
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "own_stations"))

import ending  # noqa: E402  (sets up the journey's path)
from desktop import stop_pid  # noqa: E402
from launcher import Launcher  # noqa: E402
from program import Program, wait_until  # noqa: E402
from world import World  # noqa: E402

MOUNT = "/ridgeline"
# A Ctrl-C gives the program some seconds to close, then the world's stop takes a few.
END_SECONDS = 40


class CtrlCKeepsTheProgramsState(unittest.TestCase):
    def setUp(self):
        self.folder = ending.fresh_folder("e2e_program_end_run_script", "run-script")
        self.world = World(os.path.join(self.folder, "radio"))
        self.world.start()
        self.addCleanup(self.world.stop)
        stations = os.path.join(self.folder, "stations.tsv")
        with open(stations, "w", encoding="utf-8") as f:
            f.write("# name\tbitrate\tgenre\tsub-genre\tformat\tstream address\n")
            f.write("Night Ferry\t128\tMy Picks\tEvenings\tMP3\thttp://127.0.0.1:%d%s\n" % (self.world.icecast_port, MOUNT))
        self.stations = stations
        home = os.path.join(self.folder, "home")
        self.program = Program(None, home, None, None)
        run_tmp = os.path.join(self.folder, "run-tmp")
        os.makedirs(run_tmp)
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        environment.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                           XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
                           TMPDIR=run_tmp, TOLVARINE_AUDIO_SINK="fakesink sync=true")
        self.launcher = Launcher(environment, self.folder)

    def tearDown(self):
        if self.launcher.process is not None and self.launcher.process.poll() is None:
            stop_pid(self.launcher.process.pid, grace=30)
            print("scripts/run.sh said:\n" + self.launcher.output()[-3000:], flush=True)

    def test_ctrl_c_keeps_the_programs_state_and_ends_everything(self):
        self.launcher.start(self.stations)

        def program_started():
            self.assertIsNone(self.launcher.process.poll(), "scripts/run.sh ended:\n" + self.launcher.output())
            return self.launcher.program_pid()

        self.program.pid = wait_until("scripts/run.sh starts the program", program_started, 60)
        wait_until("the program plays through its relay", lambda: self.program.relay_listeners() >= 1, 90)
        wait_until("the radio server counts the program", lambda: (self.world.listeners(MOUNT) or 0) >= 1, 15)
        time.sleep(2)  # a track is under way

        os.killpg(self.launcher.process.pid, signal.SIGINT)  # as a Ctrl-C in its terminal
        status = self.launcher.process.wait(timeout=END_SECONDS)
        self.assertEqual(status, 130, self.launcher.output()[-3000:])
        position = self.program.setting("Settings", "ScreenPosition")
        self.assertRegex(position or "", r"^\d+:\d+$", "the window's place was not kept: " + self.launcher.output())
        ending.check_left_intact(self.program, "Ctrl-C")
        self.assertEqual(self.launcher.started(), {}, "left running after Ctrl-C")


if __name__ == "__main__":
    unittest.main()
