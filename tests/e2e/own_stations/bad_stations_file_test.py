#!/usr/bin/env python3
"""A bad station list for `make run STATIONS=FILE` (scripts/run.sh --stations
FILE): one line names the file and the line, and nothing starts: no process,
no registration, no folder of the run."""

import os
import shutil
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "program_journey"))

from launcher import Launcher  # noqa: E402
from world import BUILD, SOURCE  # noqa: E402

TMP = os.environ.get("TOLVARINE_TEST_TMP", "/tmp")
CHECK = os.path.join(SOURCE, "scripts", "demo", "check-stations.py")
GOOD = b"Good Station\t128\tRock\tClassic Rock\tMP3\thttp://127.0.0.1:9/good\n"


class BadStationsFileTest(unittest.TestCase):
    def setUp(self):
        self.folder = os.path.join(TMP, "bad-stations-file")
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)

    def test_a_bad_file_gets_one_line_and_nothing_starts(self):
        cases = [
            # what, the file's content (None: no file; "/": a folder), the line named (None: the whole file),
            # and what the line says, where it matters
            ("no such file", None, None, ""),
            ("a folder", "/", None, ""),
            ("only comments", b"# name\tbitrate\tgenre\tsub-genre\tformat\tstream address\n\n", None, ""),
            ("five columns", b"# mine\n" + GOOD + b"Short\t128\tRock\tClassic Rock\tMP3\n", 3, ""),
            ("an empty genre", GOOD + GOOD.replace(b"Rock\tClassic", b"\tClassic"), 2, ""),
            ("a bitrate that is not a whole number", GOOD.replace(b"128", b"12.5"), 1, ""),
            ("an https address", GOOD + b"\n" + GOOD.replace(b"http:", b"https:"), 3, "not HTTPS"),
            ("a scheme in capitals", GOOD.replace(b"http:", b"HTTP:"), 1, '"http://" written in lower case'),
            ("not UTF-8", GOOD + GOOD.replace(b"Good", b"G\xf6od"), 2, ""),
        ]
        for what, content, line, said in cases:
            with self.subTest(what):
                case = os.path.join(self.folder, what.replace(" ", "-"))
                home, run_tmp = os.path.join(case, "home"), os.path.join(case, "tmp")
                os.makedirs(home)
                os.makedirs(run_tmp)
                stations = os.path.join(case, "my stations.tsv")
                if content == "/":
                    os.makedirs(stations)
                elif content is not None:
                    with open(stations, "wb") as f:
                        f.write(content)
                launcher = Launcher(dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                                         TMPDIR=run_tmp), case)
                status, output = launcher.run(stations, timeout=60)
                self.assertNotEqual(status, 0, output)
                lines = output.splitlines()
                self.assertEqual(len(lines), 1, output)
                self.assertTrue(lines[0].startswith(stations), lines[0])
                if line is None:
                    self.assertNotIn(", line ", lines[0])
                else:
                    self.assertIn(", line %d: " % line, lines[0])
                self.assertIn(said, lines[0])
                self.assertEqual(os.listdir(home), [], "the run made or registered something")
                self.assertEqual(os.listdir(run_tmp), [], "the run made its folder")
                self.assertEqual(launcher.started(), {}, "processes of the run are left")

    def test_one_station_on_two_lines_has_one_address(self):
        """The player tells stations apart by name and bitrate: filed under two
        genres, a station is fine; with two addresses, one could never be heard."""
        other_genre = GOOD.replace(b"Rock\tClassic Rock", b"Oldies\tSixties")
        cases = [
            # what, the second line, the check's verdict (None: fine)
            ("the same address under another genre", other_genre.replace(b"http:", b"  http:"), None),
            ("another address", other_genre.replace(b"/good", b"/other"),
             ', lines 1 and 3: "Good Station" at 128 kbit/s has two stream addresses '
             '("http://127.0.0.1:9/good" and "http://127.0.0.1:9/other")'),
        ]
        for what, second, verdict in cases:
            with self.subTest(what):
                stations = os.path.join(self.folder, what.replace(" ", "-") + ".tsv")
                with open(stations, "wb") as f:
                    f.write(GOOD + b"# the same station again\n" + second)
                done = subprocess.run([sys.executable, CHECK, stations], capture_output=True, text=True, timeout=60)
                if verdict is None:
                    self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))
                else:
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertEqual(done.stdout, "")
                    self.assertTrue(done.stderr.startswith(stations + verdict), done.stderr)
                    self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)

    def test_make_takes_a_relative_file_from_the_folder_it_was_run_in(self):
        for given, passed in (("mine.tsv", os.path.join(self.folder, "mine.tsv")), ("/else/mine.tsv", "/else/mine.tsv"),
                              ("", None)):
            with self.subTest(given):
                done = subprocess.run(["make", "-n", "-C", SOURCE, "run", "STATIONS=" + given, "BUILD=" + BUILD],
                                      cwd=self.folder, env=dict(os.environ, PWD=self.folder), capture_output=True,
                                      text=True, timeout=60, check=True)
                runs = [line for line in done.stdout.splitlines() if line.startswith("scripts/run.sh")]
                stations = "--stations '%s' " % passed if passed else ""
                self.assertEqual(runs, ["scripts/run.sh %s%s" % (stations, BUILD)])


if __name__ == "__main__":
    unittest.main(verbosity=2)
