#!/usr/bin/env python3
"""Makes the demo world's tracks once and keeps them.

    make_tracks.py --synth PROGRAM --cache DIR [--tracks FILE] [--jobs N]

Reads the track list (default: tracks.tsv next to this script) and makes one
MP3 file per track, DIR/tracks/<station>/"Artist - Title.mp3" (stereo,
44.1 kHz, 128 kbit/s constant, no tags: the streaming source takes the title
from the file name), and one playlist per station, DIR/tracks/<station>.m3u.
PROGRAM (tolvarine_demo_synth) plays each track's style, key, tempo and
chords; ffmpeg encodes it.

The files are made again only when the track list or the sources of this
folder changed; otherwise the earlier ones are kept. Runs that start at once
wait for each other. Prints "tracks ready in DIR/tracks ...".
"""

import argparse
import concurrent.futures
import fcntl
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EDGE_SILENCE_SECONDS = 0.8  # at each end: two tracks in a row are parted by twice this


def read_tracks(path):
    """Tracks in list order: dicts with mount, artist, title, seconds, style, root, bpm, chords."""
    tracks = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 8 or "/" in fields[1] + fields[2]:
                raise SystemExit("%s:%d: expected mount, artist, title, seconds, style, root, bpm, chords"
                                 " (no \"/\" in a name)" % (path, number))
            tracks.append(dict(zip(("mount", "artist", "title", "seconds", "style", "root", "bpm", "chords"),
                                   fields)))
    return tracks


def station_folder(mount):
    return mount.strip("/")


def file_name(track):
    return "%s - %s.mp3" % (track["artist"], track["title"])


def make_track(synth, track, path):
    """Plays the track with the synthesiser straight into ffmpeg; an error text, or None."""
    play = subprocess.Popen([synth, track["style"], track["root"], track["bpm"], track["chords"], track["seconds"],
                             str(EDGE_SILENCE_SECONDS)], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    encode = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                             "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", "pipe:0",
                             "-c:a", "libmp3lame", "-b:a", "128k", "-map_metadata", "-1",
                             "-id3v2_version", "0", "-write_xing", "0", "-fflags", "+bitexact", path],
                            stdin=play.stdout, capture_output=True, text=True)
    play.stdout.close()
    played = play.wait()
    if played != 0:
        return "%s: %s" % (file_name(track), play.stderr.read().decode(errors="replace").strip())
    if encode.returncode != 0:
        return "%s: %s" % (file_name(track), encode.stderr.strip())
    return None


def recipe_key(tracks_path):
    """Changes whenever the files made would change."""
    digest = hashlib.sha256()
    sources = sorted(glob.glob(os.path.join(HERE, "*.cpp")) + glob.glob(os.path.join(HERE, "*.h")))
    for path in [os.path.abspath(__file__), tracks_path] + sources:
        with open(path, "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()[:16]


def make_all(synth, tracks, folder, final_folder, jobs):
    """Makes every track in `folder`; the playlists name the files as they will lie in `final_folder`."""
    playlists = {}
    work = []
    for track in tracks:
        station = station_folder(track["mount"])
        os.makedirs(os.path.join(folder, station), exist_ok=True)
        work.append((track, os.path.join(folder, station, file_name(track))))
        playlists.setdefault(station, []).append(os.path.join(final_folder, station, file_name(track)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        errors = [e for e in pool.map(lambda item: make_track(synth, *item), work) if e]
    if errors:
        raise SystemExit("could not make the demo tracks:\n" + "\n".join(errors))
    for station, paths in playlists.items():
        with open(os.path.join(folder, station + ".m3u"), "w", encoding="utf-8") as f:
            f.write("".join(path + "\n" for path in paths))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--synth", required=True, metavar="PROGRAM", help="the built tolvarine_demo_synth")
    parser.add_argument("--cache", required=True, metavar="DIR", help="the folder that keeps the tracks")
    parser.add_argument("--tracks", default=os.path.join(HERE, "tracks.tsv"), metavar="FILE")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    options = parser.parse_args()

    cache = os.path.abspath(options.cache)
    final_folder = os.path.join(cache, "tracks")
    stamp = os.path.join(final_folder, ".recipe")
    tracks = read_tracks(options.tracks)
    key = recipe_key(options.tracks)
    os.makedirs(cache, exist_ok=True)
    with open(os.path.join(cache, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # a second run waits here, then finds the tracks made
        if os.path.exists(stamp):
            with open(stamp) as f:
                if f.read().strip() == key:
                    print("tracks ready in %s (kept from an earlier run)" % final_folder, flush=True)
                    return
        started = time.monotonic()
        building = final_folder + ".new"
        shutil.rmtree(building, ignore_errors=True)
        make_all(os.path.abspath(options.synth), tracks, building, final_folder, max(1, options.jobs))
        with open(os.path.join(building, ".recipe"), "w") as f:
            f.write(key + "\n")
        shutil.rmtree(final_folder, ignore_errors=True)
        os.rename(building, final_folder)
        print("tracks ready in %s (%d made in %.1f s)" % (final_folder, len(tracks), time.monotonic() - started),
              flush=True)


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    main()
