"""The journey's steps: what a user does, and what must follow. Each takes the
Journey (its desktop, world, gates and program) and raises AssertionError
with a plain sentence when the outcome is wrong."""

import os
import time
import urllib.parse

from desktop import pictures_differ
from program import MAIN_TITLE, wait_until
from screen import find_all
from world import demo_stations, journey_tracks

INITIAL_REFRESH_DATE = "2004-01-01 12:00:00"
TUNE_IN_SECONDS = 30
TRACK_SECONDS = max(int(t["seconds"]) for t in journey_tracks())
OFFLINE = "The requested station is currently offline.  Please choose another station."
RECONNECTING = "Connection Dropped.  Attempting to re-connect..."


def station(name):
    """The demo station as the catalog files it, with its journey tracks."""
    rows = [s for s in demo_stations() if s["name"] == name]
    tracks = [t for t in journey_tracks() if t["mount"] == rows[0]["mount"]]
    artists = []
    for t in tracks:
        if t["artist"] not in artists:
            artists.append(t["artist"])
    return {"name": name, "bitrate": int(rows[0]["bitrate"]), "mount": rows[0]["mount"],
            "genre": rows[0]["genre"], "subgenre": rows[0]["subgenre"],
            "titles": {t["title"]: t["artist"] for t in tracks}, "artists": artists}


def check(condition, message):
    if not condition:
        raise AssertionError(message)


# --- what the program leaves behind ----------------------------------------------------

def recent_station(j):
    rows = j.program.rows("SELECT StationName, Bitrate FROM StationHistory ORDER BY StationIndex")
    return tuple(rows[0]) if rows else None


def record_folder(j):
    return j.program.setting("Options", "MusicDirectory")


def recorded_files(j):
    found = set()
    for folder, _, files in os.walk(record_folder(j)):
        found.update(os.path.join(folder, f) for f in files)
    return found


def cache_is_whole(j):
    """Every indexed track's file is there and every finished track file in the cache is indexed."""
    indexed = {row[3] for row in j.program.cached_tracks()}
    missing = [path for path in indexed if not os.path.isfile(path)]
    check(not missing, "indexed cached tracks without their file: %s" % missing)
    folder = os.path.join(j.program.setting("Options", "WorkingDirectory"), "RewindCache")
    on_disk = {os.path.join(folder, f) for f in os.listdir(folder)} if os.path.isdir(folder) else set()
    return on_disk <= indexed


def wait_until_cache_is_whole(j, seconds=15):
    # A file the engine has just written is indexed when its event has run.
    wait_until("every cached track file is in the cache index", lambda: cache_is_whole(j), seconds)


def wait_for_playing(j, st, seconds=TUNE_IN_SECONDS):
    """The station plays live: the player reached playing, the relay and the radio
    server each have a listener, and it heads the recent list."""
    wait_until("the player plays %s live (track labels shown)" % st["name"], j.program.playing_live, seconds)
    wait_until("the relay has a listener", lambda: j.program.relay_listeners() >= 1, 10)
    wait_until("the radio server counts a listener on " + st["mount"],
               lambda: (j.world.listeners(st["mount"]) or 0) >= 1, 10)
    check(recent_station(j) == (st["name"], st["bitrate"]),
          "the recent list starts with %s, not %s" % (recent_station(j), st["name"]))
    shows_track_of_station(j, st)


def shows_track_of_station(j, st):
    """The title shown is one of the station's, with its artist (read again while a
    title change is being drawn)."""
    shown = {}

    def consistent():
        shown.update(j.program.shown())
        return st["titles"].get(shown.get("lblTrack")) == shown.get("lblArtist")

    wait_until("%s's title with its artist is shown" % st["name"], consistent, 3)


# --- the steps -----------------------------------------------------------------------------

def first_start(j):
    j.program.start()
    j.program.wait_for_message("Select a station to begin.", 40)
    asked = [path for mode, path in j.catalog.requests if "stationinfo.php" in path]
    check(asked, "the program did not ask the catalog service whether a newer catalog exists")
    query = urllib.parse.parse_qs(urllib.parse.urlsplit(asked[0]).query)
    check(query.get("LastUpdate") == [INITIAL_REFRESH_DATE],
          "the first catalog check did not ask with the initial date: " + asked[0])
    check(any("menu" in path and "update" in path for mode, path in j.catalog.requests),
          "the catalog update file was not downloaded: %s" % j.catalog.requests)
    genres = [row[0] for row in j.program.rows("SELECT GenreName FROM Genres ORDER BY GenreName")]
    expected = sorted({s["genre"] for s in demo_stations()})
    check(genres == expected, "the imported genres are %s, not %s" % (genres, expected))
    names = {row[0] for row in j.program.rows("SELECT StationName FROM Stations")}
    check(names == {s["name"] for s in demo_stations()}, "the imported stations are %s" % names)
    check(j.program.setting("StationInfo", "LastRefreshDate") != INITIAL_REFRESH_DATE,
          "the catalog's refresh date was not stored")
    check(j.program.setting("Settings", "CurrentVolumeLevel") == 40, "the first volume is not 40")
    check(j.program.setting("Settings", "RecordMode") == 0, "record mode is on at the first start")
    check(j.program.enabled("pbStation"), "the Station button is not enabled")
    check(not j.program.enabled("pbPreviousTrack"), "Previous Track is enabled with an empty cache")
    check(recent_station(j) is None, "a recent station exists at the first start")


def category_items(j):
    """The category menu's entries as the user sees them, top to bottom."""
    items = ["Search..."]
    if j.program.rows("SELECT 1 FROM StationFavorites"):
        items.append("Favorite Stations")
    if j.program.rows("SELECT 1 FROM StationHistory"):
        items.append("Recent Stations")
    return items + [row[0] for row in j.program.rows("SELECT GenreName FROM Genres ORDER BY GenreName")]


def open_menus_to_station(j, st):
    """STATIONS, then the station's genre and sub-genre: its station menu lists it."""
    check(j.program.enabled("pbStation"), "the Station button is not enabled")
    j.program.press("pbStation")
    j.program.choose_in_menu("Genre Category", category_items(j).index(st["genre"]) + 1)
    subgenres = [row[0] for row in j.program.rows(
        "SELECT SubGenreName FROM SubGenres S, Genres G WHERE S.GenreID = G.GenreID AND G.GenreName = ? "
        "ORDER BY SubGenreName", (st["genre"],))]
    j.program.choose_in_menu("Genre SubCategory", subgenres.index(st["subgenre"]) + 1)
    wait_until("the station menu lists " + st["name"],
               lambda: find_all(j.program.widgets(), role="table cell", name=st["name"]), 10)


def choose_station_in_menu(j, st):
    j.program.click_widget("table cell", st["name"])
    wait_until("the menus close", lambda: not find_all(j.program.widgets(), role="label", name="Genre Category"),
               10)
    wait_for_playing(j, st)


def two_title_changes(j, st):
    seen = [j.program.shown().get("lblTrack")]

    def changed():
        title = j.program.shown().get("lblTrack")
        if title and title != seen[-1]:
            seen.append(title)
        return len(seen) >= 3

    wait_until("two title changes (seen: %s)" % seen, changed, 2 * TRACK_SECONDS + 20, interval=0.5)
    for title in seen[1:]:
        check(title in st["titles"], "the new title %r is not one of the station's" % title)
    shows_track_of_station(j, st)


def go_back_to_newest_cached_track(j):
    """Previous Track while live: the newest cached track plays (the newest when the click
    came; a track cached meanwhile may be it). Its index row."""
    before = j.program.cached_tracks()[0]
    j.program.press("pbPreviousTrack")
    wait_until('the window shows "Cached"', lambda: j.program.shown().get("lblLive") == "Cached", 10)
    after = j.program.cached_tracks()[0]
    title = j.program.shown().get("lblTrack")
    playing = [row for row in (before, after) if row[2] == title]
    check(playing, "Previous Track shows %r, not the newest cached track %r" % (title, before[2]))
    return playing[-1]


def back_to_cached_track(j):
    wait_until("a finished track is in the rewind cache and Previous Track is enabled",
               lambda: j.program.cached_tracks() and j.program.enabled("pbPreviousTrack"), TRACK_SECONDS + 20)
    newest = go_back_to_newest_cached_track(j)
    wait_until("the player reads the cached file " + newest[3], lambda: newest[3] in j.program.open_files(), 10)
    wait_until("the player left the relay", lambda: j.program.relay_listeners() == 0, 10)
    check(j.program.enabled("pbLive"), "Live is not enabled while a cached track plays")


def return_to_live(j):
    j.program.press("pbLive")
    wait_until("the live broadcast plays again", j.program.playing_live, 15)
    wait_until("the relay has a listener again", lambda: j.program.relay_listeners() >= 1, 10)


def capture_cached_track(j, st):
    wait_until("a cached track to go back to", lambda: j.program.enabled("pbPreviousTrack"), 10)
    newest = go_back_to_newest_cached_track(j)
    j.program.press("pbCapture")
    j.program.dialog("Capture")
    j.snap("capture-message")
    text = j.program.answer("Capture")
    check("The current track has been captured." in text, "the capture said: %r" % text)
    artist = newest[1] or "_Unknown Artist_"
    copy = os.path.join(record_folder(j), st["name"], artist, os.path.basename(newest[3]))
    check(os.path.isfile(copy), "the captured track is not at " + copy)
    check(os.path.getsize(copy) == os.path.getsize(newest[3]), "the captured copy differs in size")
    # Recording copies a track only over a smaller file of its name: the copy goes, so that the
    # recording checked next does not depend on which track was captured here.
    os.remove(copy)
    j.program.press("pbLive")
    wait_until("the live broadcast plays again", j.program.playing_live, 15)


def station_line_scrolls(j, station_name, pictures=3, pause=0.7):
    """The station line's pictures a little apart in time all differ, and what it reads
    is part of `station_name`: that name scrolls."""
    shots = []
    for number in range(pictures):
        if number:
            time.sleep(pause)
        shot = os.path.join(j.shots, "%02d-station-line-%d.png" % (j.number, number))
        j.desktop.screenshot(shot, j.program.control_rect("lblStation"))
        shots.append((shot, j.program.shown().get("lblStation", "")))
    texts = ", ".join(repr(text) for _, text in shots)
    still = [(a, b) for (a, _), (b, _) in zip(shots, shots[1:]) if not pictures_differ(a, b)]
    check(not still, "the station line stands still (%s): %s" % (texts, still))
    check(all(text.strip() in station_name for _, text in shots),
          "the station line does not scroll %r: %s" % (station_name, texts))


def previous_while_tuning(j, st):
    """Previous pressed right after choosing the station `st`, while it tunes in (its lookup
    held at the directory): the cached track plays from its file, and once the station has
    arrived the window still says "Cached" and the station line scrolls; Live then plays it."""
    wait_until("a cached track to go back to", lambda: j.program.enabled("pbPreviousTrack"), 10)
    open_menus_to_station(j, st)
    j.directory.hold()
    try:
        j.program.click_widget("table cell", st["name"])
        wait_until("the window shows that it tunes in", lambda: "lblTuning" in j.program.shown(), 10, interval=0.05)
        j.snap("tuning")
        newest = go_back_to_newest_cached_track(j)
        check(j.directory.holding(), "the station's lookup was answered before the cached track played")
        j.snap("cached-while-tuning")
    finally:
        j.directory.release()
    # The station's arrival puts it at the top of the recent list.
    wait_until("the station arrives", lambda: recent_station(j) == (st["name"], st["bitrate"]), TUNE_IN_SECONDS)
    # The station line names the station of the track that plays.
    cached_station = j.program.rows("SELECT StationName FROM RewindCache WHERE CacheTime = ?", (newest[0],))[0][0]
    station_line_scrolls(j, cached_station)
    shown = j.program.shown()
    check(shown.get("lblLive") == "Cached", 'the window says %r, not "Cached"' % shown.get("lblLive"))
    check(newest[3] in j.program.open_files(), "the player does not read the cached file " + newest[3])
    check(j.program.relay_listeners() == 0, "the player listens to the relay while the window says Cached")
    j.snap("cached-after-arrival")
    j.program.press("pbLive")
    wait_for_playing(j, st)


def open_options(j, page=None):
    j.program.press("pbOptions")
    j.program.dialog(MAIN_TITLE)
    if page:
        toolbar = [w for w in find_all(j.program.widgets(), window=MAIN_TITLE) if w.window.role == "dialog"
                   and w.name.strip() == page and w.role in ("push button", "toggle button", "check box")]
        check(toolbar, "the options dialog has no page button " + page)
        j.desktop.click(toolbar[0].centre)
        time.sleep(0.3)


def options_widget(j, role, name):
    found = [w for w in find_all(j.program.widgets(), role=role, name=name, window=MAIN_TITLE)
             if w.window.role == "dialog"]
    check(found, "the options dialog shows no %s %r" % (role, name))
    return found[0]


def close_options(j):
    j.desktop.click(options_widget(j, "push button", "OK").centre)
    wait_until("the options dialog closes",
               lambda: not [w for w in j.program.widgets() if w.window.role == "dialog" and w.window.name == MAIN_TITLE],
               15)


def choose_in_combo(j, window, entry):
    combo = find_all(j.program.widgets(), role="combo box", window=window)
    check(combo, "no drop-down list in " + window)
    j.desktop.click(combo[0].centre)
    j.program.click_widget("list item", entry)


def record_with_inclusion_list(j, st, artist):
    open_options(j, "Recording")
    j.desktop.click(options_widget(j, "label", "Configure").centre)
    restrictions = "Configure Recording Restrictions"
    j.program.dialog(restrictions)
    choose_in_combo(j, restrictions, "Record the following artists")
    j.program.click_widget("push button", "Add Artist", window=restrictions)
    j.program.dialog("Add Artist")
    j.desktop.type(artist)
    j.program.click_widget("push button", "OK", window="Add Artist")
    wait_until("the artist is listed", lambda: find_all(j.program.widgets(), name=artist, window=restrictions), 5)
    j.snap("restrictions")
    j.program.click_widget("push button", "Close", window=restrictions)
    close_options(j)
    check(j.program.setting("Options", "ArtistRestrictionType") == 1, "the restriction type stored is not 1")
    check([r[0] for r in j.program.rows("SELECT ArtistName FROM RestrictionArtists")] == [artist],
          "the stored restriction artists are not [%s]" % artist)

    # The station's playlist loops, so names come again: tracks are told apart
    # by their cache time, recordings by the time they were written.
    cached = j.program.cached_tracks()
    newest_before = cached[0][0] if cached else ""
    switched_at = time.time()
    j.program.press("pbRecord")
    wait_until("record mode is stored", lambda: j.program.setting("Settings", "RecordMode") == 1, 5)

    def finished_after_switch():
        # The engine decides a track's recording when it hands the track over,
        # ten seconds of post-roll after its title ended: the first track to
        # finish after the switch may have been handed over before it.
        rows = [row for row in j.program.cached_tracks() if row[0] > newest_before][:-1]
        return rows if len({row[1] for row in rows}) >= 2 else None

    rows = wait_until("two tracks by both of the station's artists finish with record mode on",
                      finished_after_switch, 4 * TRACK_SECONDS + 20, interval=1)
    expected = [os.path.join(record_folder(j), st["name"], artist, os.path.basename(row[3]))
                for row in rows if row[1] == artist]

    def recorded_since_switch():
        return {path for path in recorded_files(j) if os.path.getmtime(path) >= switched_at}

    # The recording follows the cache copy on the same thread, once the
    # program has taken the cached track in: on a busy machine a while later.
    # The checks below say what is missing after the wait.
    deadline = time.monotonic() + 20
    while not all(path in recorded_since_switch() for path in expected) and time.monotonic() < deadline:
        time.sleep(0.25)
    new = recorded_since_switch()
    artists = {os.path.basename(os.path.dirname(path)) for path in new}
    check(artists == {artist}, "record mode with [%s] included recorded %s" % (artist, sorted(new)))
    for path in expected:
        check(path in new, "the included artist's track %s was not recorded" % path)


def add_favourite_with_preset(j, st, preset):
    open_options(j, "Favorites")
    j.desktop.click(options_widget(j, "label", "Add Current").centre)
    text = j.program.answer("Add Favorite Station")
    check("has been added" in text, "adding the favourite said: %r" % text)
    j.desktop.click(options_widget(j, "label", "Configure").centre)
    favourites = "Configure Favorite Stations"
    j.program.dialog(favourites)
    j.program.click_widget("table cell", st["name"], window=favourites)
    buttons = [w for w in find_all(j.program.widgets(), window=favourites) if w.name.strip() == str(preset)]
    check(buttons, "the favourites dialog has no preset button %d" % preset)
    j.desktop.click(buttons[0].centre)
    wait_until("the preset is listed", lambda: find_all(j.program.widgets(), name=str(preset), window=favourites), 5)
    j.snap("favourites")
    j.program.click_widget("push button", "Close", window=favourites)
    close_options(j)
    rows = j.program.rows("SELECT StationName, Bitrate, PresetNumber FROM StationFavorites")
    check(rows == [(st["name"], st["bitrate"], preset)], "the stored favourites are %s" % rows)


def search_and_start(j, st, words):
    j.program.press("pbStation")
    j.program.choose_in_menu("Genre Category", 1)
    search = "Station Search"
    j.program.dialog(search)
    j.program.click_widget("text", "", window=search)
    j.desktop.type(words)
    j.desktop.key("Return")
    j.program.click_widget("table cell", st["name"], window=search)
    j.snap("search-results")
    j.program.click_widget("push button", "Select", window=search)
    wait_for_playing(j, st)


def start_by_preset(j, st, preset):
    j.desktop.key("ctrl+shift+%d" % preset)
    wait_until("the preset's station heads the recent list", lambda: recent_station(j) == (st["name"], st["bitrate"]),
               TUNE_IN_SECONDS)
    wait_for_playing(j, st)


def move_cache_while_playing(j, st):
    old = j.program.setting("Options", "WorkingDirectory")
    tracks_before = j.program.cached_tracks()
    check(tracks_before, "no cached tracks to move")
    new = os.path.join(j.program.home, "moved cache") + "/"
    open_options(j, "Recording")
    boxes = [w for w in find_all(j.program.widgets(), role="text", window=MAIN_TITLE) if w.text == old]
    check(boxes, "no text box shows the cache folder " + old)
    j.desktop.click(boxes[0].centre)
    j.desktop.key("ctrl+a")
    j.desktop.type(new)
    j.desktop.click(options_widget(j, "push button", "OK").centre)
    j.program.dialog("Cached Files")
    j.snap("create-cache-folder")
    text = j.program.answer("Cached Files", "Yes")
    check("does not exist" in text, "the first question was: %r" % text)
    text = j.program.answer("Cached Files")
    check("will be stopped" in text, "the notice was: %r" % text)
    wait_until("the options dialog closes",
               lambda: not [w for w in j.program.widgets() if w.window.role == "dialog"], 30)
    wait_for_playing(j, st)
    check(j.program.setting("Options", "WorkingDirectory") == new, "the new cache folder was not stored")
    moved = j.program.cached_tracks()
    for row in tracks_before:
        match = [r for r in moved if r[0] == row[0]]
        check(match and match[0][3] == os.path.join(new, "RewindCache", os.path.basename(row[3])),
              "the cached track %s was not moved: %s" % (row[3], match))
        check(os.path.isfile(match[0][3]), "the moved file %s is missing" % match[0][3])
        check(not os.path.exists(row[3]), "the old file %s is still there" % row[3])
    wait_until_cache_is_whole(j)


def power_off(j, st):
    j.program.press("pbPower")
    wait_until("the relay server stops", lambda: j.program.relay_port() is None, 15)
    wait_until("the radio server has no listener on " + st["mount"], lambda: j.world.listeners(st["mount"]) == 0, 15)
    check(not j.program.enabled("pbStation"), "the Station button stays enabled with the power off")
    check("lblTrack" not in j.program.shown(), "the track labels still show with the power off")


def power_on(j, st):
    j.program.press("pbPower")
    wait_for_playing(j, st)


def move_and_close(j):
    j.moved_to = j.program.drag_window(-200, -150)[:2]
    j.program.press("pbClose")
    status = j.program.wait_for_exit(30)
    check(status == 0, "the program did not end cleanly after Close (status %s)" % status)
    stored = j.program.setting("Settings", "ScreenPosition")
    check(stored == "%d:%d" % (j.moved_to[0] * 15, j.moved_to[1] * 15),
          "the stored position %r is not where the window was left, %s" % (stored, j.moved_to))
    check(j.program.rows("PRAGMA integrity_check") == [("ok",)], "the database is damaged after the close")
    wait_until_cache_is_whole(j, 1)


def start_again(j, st):
    j.program.start()
    wait_until("the window opens where it was left", lambda: (j.program.main_window() or (0, 0))[:2] == j.moved_to,
               40)
    wait_for_playing(j, st)
