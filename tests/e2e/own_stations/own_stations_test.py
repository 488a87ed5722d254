#!/usr/bin/env python3
"""A user's own station list, as `make run STATIONS=FILE` plays it. A radio
server on 127.0.0.1 stands for stations on the internet: FILE lists two of
its stations by their addresses alone, under names and genres of the user's
(the second with spaces around its columns, as a hand-written file may have).
scripts/run.sh serves FILE through the directory and the catalog service and
starts the real program on the test's desktop. The program tunes into FILE's
first station at its first start, finds the other one in its station menus,
plays it and caches its tracks; a Ctrl-C ends everything the run started."""

import os
import signal
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "program_journey"))

import steps  # noqa: E402
from desktop import stop_pid  # noqa: E402
from journey import Journey, run  # noqa: E402
from launcher import Launcher  # noqa: E402
from program import Program, wait_until  # noqa: E402
from steps import check  # noqa: E402
from world import World, journey_tracks  # noqa: E402


def own_station(name, genre, subgenre, mount):
    """A station of the radio server as the user lists it, with the titles it plays."""
    titles = {t["title"]: t["artist"] for t in journey_tracks() if t["mount"] == mount}
    return {"name": name, "bitrate": 128, "genre": genre, "subgenre": subgenre, "mount": mount, "titles": titles}


FIRST = own_station("Harbour Night Radio", "My Picks", "Evenings", "/glasshouse")
CHOSEN = own_station("Lighthouse Rock", "My Picks", "Loud", "/ridgeline")


class OwnStationsJourney(Journey):
    """The desktop and a radio server (the demo world's, of which only the
    addresses of two mounts are used); the program comes from scripts/run.sh."""

    def __enter__(self):
        self.start_desktop()
        self.world = World(os.path.join(self.folder, "radio"))
        self.world.start()
        self.stations_file = os.path.join(self.folder, "my stations.tsv")
        with open(self.stations_file, "w", encoding="utf-8") as f:
            f.write("# name\tbitrate\tgenre\tsub-genre\tformat\tstream address\n")
            for st, pad in ((FIRST, ""), (CHOSEN, " ")):
                address = "http://127.0.0.1:%d%s" % (self.world.icecast_port, st["mount"])
                columns = (st["name"], str(st["bitrate"]), st["genre"], st["subgenre"], "MP3", address)
                f.write("\t".join(pad + column + pad for column in columns) + "\n")
        self.program = Program(self.desktop, os.path.join(self.folder, "home"), None, None)
        self.run_tmp = os.path.join(self.folder, "run-tmp")
        os.makedirs(self.run_tmp)
        self.launcher = Launcher(self.program.environment(TMPDIR=self.run_tmp), self.folder)
        return self

    def __exit__(self, *failure):
        if self.launcher.process is not None and self.launcher.process.poll() is None:
            stop_pid(self.launcher.process.pid, grace=30)
        if any(failure):
            print("scripts/run.sh said:\n" + self.launcher.output()[-3000:], flush=True)
        return super().__exit__(*failure)


def first_start_plays_first_station(j):
    j.launcher.start(j.stations_file)

    def program_started():
        check(j.launcher.process.poll() is None, "scripts/run.sh ended with status %s" % j.launcher.process.poll())
        return j.launcher.program_pid()

    j.program.attach(wait_until("scripts/run.sh starts the program", program_started, 60))
    steps.wait_for_playing(j, FIRST)
    genres = [row[0] for row in j.program.rows("SELECT GenreName FROM Genres")]
    check(genres == [FIRST["genre"]], "the imported genres are %s, not the file's" % genres)
    names = {row[0] for row in j.program.rows("SELECT StationName FROM Stations")}
    check(names == {FIRST["name"], CHOSEN["name"]}, "the imported stations are %s, not the file's" % names)


def its_tracks_land_in_the_rewind_cache(j, st):
    def cached_of_station():
        return [row for row in j.program.cached_tracks()
                if st["titles"].get(row[2]) == row[1] and os.path.isfile(row[3])]

    wait_until("a track of %s lands in the rewind cache" % st["name"], cached_of_station,
               2 * steps.TRACK_SECONDS + 30, interval=1)
    steps.wait_until_cache_is_whole(j)


def ctrl_c_stops_everything(j):
    started = j.launcher.started()
    check(j.program.pid in started, "the program is not among the run's processes %s" % started)
    check(len(started) >= 3, "the directory and the catalog service are not among the run's processes %s" % started)
    radio = {"icecast2", "ezstream"} & set(started.values())
    check(not radio, "the run started a radio server of its own: %s" % started)
    os.killpg(j.launcher.process.pid, signal.SIGINT)  # as a Ctrl-C in its terminal
    status = j.launcher.process.wait(timeout=60)
    check(status == 130, "scripts/run.sh ended with status %s after Ctrl-C" % status)
    left = j.launcher.started()
    check(not left, "left running after Ctrl-C: %s" % left)
    check(os.listdir(j.run_tmp) == [], "the run left its folder behind: %s" % os.listdir(j.run_tmp))


def journey(j):
    j.step("first-start-plays-first-station", lambda: first_start_plays_first_station(j))
    j.step("menus-list-own-station", lambda: steps.open_menus_to_station(j, CHOSEN))
    j.step("hear-own-station", lambda: steps.choose_station_in_menu(j, CHOSEN))
    j.step("its-tracks-in-rewind-cache", lambda: its_tracks_land_in_the_rewind_cache(j, CHOSEN))
    j.step("ctrl-c-stops-everything", lambda: ctrl_c_stops_everything(j))


if __name__ == "__main__":
    sys.exit(run(journey, "e2e_own_stations", OwnStationsJourney))
