#!/usr/bin/env python3
"""The program journey: the real tolvarine, started on its own desktop
against the demo world, driven only by mouse and keyboard at screen
positions, from a first start with an empty database to a close and a start
again. Each step checks what the user sees (the window's texts as a screen
reader reads them, screenshots) and what the program leaves behind (the
per-user database, the files, the relay and the radio server's listeners)."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import steps  # noqa: E402
from journey import run  # noqa: E402


def journey(j):
    station = steps.station("Ridgeline Rock")
    j.step("first-start", lambda: steps.first_start(j))
    j.step("menus-by-genre", lambda: steps.open_menus_to_station(j, station))
    j.step("hear-station", lambda: steps.choose_station_in_menu(j, station))
    j.step("two-title-changes", lambda: steps.two_title_changes(j, station))
    j.step("back-to-cached-track", lambda: steps.back_to_cached_track(j))
    j.step("return-to-live", lambda: steps.return_to_live(j))
    j.step("capture-cached-track", lambda: steps.capture_cached_track(j, station))
    included = station["artists"][0]
    j.step("record-only-one-artist", lambda: steps.record_with_inclusion_list(j, station, included))
    j.step("add-favourite-with-preset", lambda: steps.add_favourite_with_preset(j, station, 3))
    j.step("previous-while-tuning", lambda: steps.previous_while_tuning(j, steps.station("Copper Kettle Jazz")))
    j.step("search-and-start", lambda: steps.search_and_start(j, steps.station("Paper Lantern Pop"), "lantern"))
    j.step("preset-key", lambda: steps.start_by_preset(j, station, 3))
    j.step("move-cache-while-playing", lambda: steps.move_cache_while_playing(j, station))
    j.step("power-off", lambda: steps.power_off(j, station))
    j.step("power-on", lambda: steps.power_on(j, station))
    j.step("move-and-close", lambda: steps.move_and_close(j))
    j.step("start-again", lambda: steps.start_again(j, station))


if __name__ == "__main__":
    sys.exit(run(journey, "e2e_program_journey"))
