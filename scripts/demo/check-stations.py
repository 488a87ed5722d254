#!/usr/bin/env python3
"""Checks a user's own stations file before the world serves it:

    check-stations.py FILE

One station per line, six columns separated by tabs: name, bitrate (a whole
number of kbit/s), genre, sub-genre, format, stream address (http://...).
Spaces around a column do not count: the directory and the catalog service
serve every column trimmed. Empty lines and lines starting with "#" are
skipped. The player tells stations apart by name and bitrate, so two lines
with the same name and bitrate are one station (filed under two genres, say)
and must have the same address. A file that is fine passes in silence;
otherwise one line naming the file (and the line or lines) goes to standard
error and the exit status is 1.
"""

import re
import sys

COLUMNS = ("name", "bitrate", "genre", "sub-genre", "format", "stream address")
BITRATE = re.compile(r"^[0-9]+$")
LARGEST_BITRATE = 2**31 - 1  # the catalog keeps bitrates as 32-bit numbers
SCHEME = "http://"


class BadFile(Exception):
    pass


class LineFault(Exception):
    pass


def station_of(text):
    """The station on one line as the services serve it: {column: trimmed text}."""
    fields = [field.strip() for field in text.split("\t")]
    if len(fields) != len(COLUMNS):
        raise LineFault("expected six columns separated by tabs (%s), found %d" % (", ".join(COLUMNS), len(fields)))
    station = dict(zip(COLUMNS, fields))
    for column in COLUMNS:
        if not station[column]:
            raise LineFault("the %s is empty" % column)
    bitrate = station["bitrate"]
    if not BITRATE.match(bitrate) or int(bitrate) > LARGEST_BITRATE:
        raise LineFault('the bitrate "%s" is not a whole number of kbit/s' % bitrate)
    address = station["stream address"]
    # The player finds a station's address in its playlist by a lower-case "http://".
    if address.lower().startswith(SCHEME) and not address.startswith(SCHEME):
        raise LineFault('the stream address "%s" must start with "%s" written in lower case' % (address, SCHEME))
    if not address.startswith(SCHEME) or address == SCHEME:
        raise LineFault('the stream address "%s" is not an http:// address (stations must send MP3 over ICY/HTTP,'
                         " not HTTPS)" % address)
    return station


def twin_fault(path, first, number, station):
    """The line for two lines that give one station two addresses."""
    first_number, first_station = first
    return ('%s, lines %d and %d: "%s" at %d kbit/s has two stream addresses ("%s" and "%s"); the player tells'
            " stations apart by name and bitrate, so give one of them another name"
            % (path, first_number, number, station["name"], int(station["bitrate"]), first_station["stream address"],
               station["stream address"]))


def check(path):
    try:
        with open(path, "rb") as f:
            content = f.read()
    except FileNotFoundError:
        raise BadFile("%s: there is no such file" % path)
    except OSError as error:
        raise BadFile("%s: cannot be read (%s)" % (path, error.strerror))
    first_lines = {}  # (name, bitrate) -> (line number, station) of its first line
    for number, raw in enumerate(content.split(b"\n"), 1):
        try:
            text = raw.decode("utf-8-sig" if number == 1 else "utf-8").rstrip("\r")
        except UnicodeDecodeError:
            raise BadFile("%s, line %d: is not UTF-8 text" % (path, number))
        if not text.strip() or text.startswith("#"):
            continue
        try:
            station = station_of(text)
        except LineFault as fault:
            raise BadFile("%s, line %d: %s" % (path, number, fault))
        first = first_lines.setdefault((station["name"], int(station["bitrate"])), (number, station))
        if first[1]["stream address"] != station["stream address"]:
            raise BadFile(twin_fault(path, first, number, station))
    if not first_lines:
        raise BadFile("%s: lists no station" % path)


def main():
    if len(sys.argv) != 2:
        print("usage: %s FILE" % sys.argv[0], file=sys.stderr)
        return 2
    try:
        check(sys.argv[1])
    except BadFile as fault:
        print(fault, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
