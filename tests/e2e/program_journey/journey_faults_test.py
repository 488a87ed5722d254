#!/usr/bin/env python3
"""The program journey with faults from outside: the real tolvarine on its
own desktop against the demo world, driven by mouse and keyboard, while the
test takes a station off the air, makes the directory answer garbage, cuts
the catalog download off, replaces the record folder by a file, locks the
database from another process and asks for a close in the middle of a
station change. Each fault ends with the promised message or outcome, no
crash, no finished track lost, and a program that goes on working."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fault_steps as faults  # noqa: E402
import steps  # noqa: E402
from journey import run  # noqa: E402


def journey(j):
    ambient = steps.station("Glasshouse Ambient")
    jazz = steps.station("Copper Kettle Jazz")
    rock = steps.station("Ridgeline Rock")
    j.step("first-start", lambda: steps.first_start(j))
    j.step("menus-by-genre", lambda: steps.open_menus_to_station(j, ambient))
    j.step("hear-station", lambda: steps.choose_station_in_menu(j, ambient))
    j.step("record-folder-becomes-file", lambda: faults.record_folder_replaced_by_file(j, ambient))
    j.step("database-locked", lambda: faults.database_locked(j))
    j.step("track-kept-and-captured", lambda: faults.record_folder_outcome(j, ambient))
    j.step("station-off-the-air", lambda: faults.station_off_the_air(j, ambient))
    j.step("directory-garbage", lambda: faults.directory_garbage(j, jazz))
    j.step("catalog-download-cut-off", lambda: faults.catalog_download_cut_off(j, jazz))
    j.step("close-during-station-change", lambda: faults.close_during_station_change(j, rock))


if __name__ == "__main__":
    sys.exit(run(journey, "e2e_program_journey_faults"))
