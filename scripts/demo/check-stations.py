#!/usr/bin/env python3
"""Checks a user's own stations file before the world serves it:

    check-stations.py FILE

One station per line, six columns separated by tabs: name, bitrate (a whole
number of kbit/s), genre, sub-genre, format, stream address (http://...).
Empty lines and lines starting with "#" are skipped. A file that is fine
passes in silence; otherwise one line naming the file (and the line) goes to
standard error and the exit status is 1.
"""

import re
import sys

COLUMNS = ("name", "bitrate", "genre", "sub-genre", "format", "stream address")
BITRATE = re.compile(r"^[0-9]+$")
LARGEST_BITRATE = 2**31 - 1  # the catalog keeps bitrates as 32-bit numbers


class BadFile(Exception):
    pass


def line_fault(text):
    """What is wrong with one station line, or None."""
    fields = text.split("\t")
    if len(fields) != len(COLUMNS):
        return "expected six columns separated by tabs (%s), found %d" % (", ".join(COLUMNS), len(fields))
    for column, field in zip(COLUMNS, fields):
        if not field.strip():
            return "the %s is empty" % column
    bitrate = fields[1].strip()
    if not BITRATE.match(bitrate) or int(bitrate) > LARGEST_BITRATE:
        return 'the bitrate "%s" is not a whole number of kbit/s' % bitrate
    address = fields[5].strip()
    if not address.startswith("http://") or address == "http://":
        return ('the stream address "%s" is not an http:// address (stations must send MP3 over ICY/HTTP,'
                " not HTTPS)" % address)
    return None


def check(path):
    try:
        with open(path, "rb") as f:
            content = f.read()
    except FileNotFoundError:
        raise BadFile("%s: there is no such file" % path)
    except OSError as error:
        raise BadFile("%s: cannot be read (%s)" % (path, error.strerror))
    stations = 0
    for number, raw in enumerate(content.split(b"\n"), 1):
        try:
            text = raw.decode("utf-8-sig" if number == 1 else "utf-8").rstrip("\r")
        except UnicodeDecodeError:
            raise BadFile("%s, line %d: is not UTF-8 text" % (path, number))
        if not text.strip() or text.startswith("#"):
            continue
        fault = line_fault(text)
        if fault:
            raise BadFile("%s, line %d: %s" % (path, number, fault))
        stations += 1
    if stations == 0:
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
