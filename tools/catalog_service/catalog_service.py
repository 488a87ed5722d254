#!/usr/bin/env python3
"""A local catalog service for tests and the demo.

    catalog_service.py --port 8702 [--update-file FILE | --stations FILE
        [--catalog-date "yyyy-mm-dd hh:nn:ss"]] [--update-path PATH]
        [--always-announce] [--log FILE] [--pid-file FILE]

Answers on 127.0.0.1:
  GET /stationmenu/stationinfo.php?SerialNum=..&LastUpdate=..&MaxBitrate=N
      names the update file and its length when the catalog is newer than
      LastUpdate (or always, with --always-announce):
          Tolvarine Menu UpdateFile:[PATH]
          Tolvarine Menu UpdateFile Length:[BYTES]
      and says only "Tolvarine Menu: up to date" otherwise.
  GET PATH (with %20 for spaces) serves the update file.
The update file is --update-file as it stands, or is made from the stations
file (the one the directory service reads) with only the stations at or
below MaxBitrate kbit/s (0 = all); each ceiling has its own PATH. Prints
"listening 127.0.0.1:PORT" once bound; stop it by its process id (SIGTERM).
"""

import os
import re
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
# The stations file and the server scaffolding are shared with the directory service.
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(HERE, "..", "directory_service"))
import service_common  # noqa: E402

SEPARATOR = "~::~"
STATUS_PATH = "/stationmenu/stationinfo.php"
DATE_PATTERN = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")


def make_update_file(stations, catalog_date):
    """The catalog update file: Date, Menu and Stations sections, CR LF lines."""
    menu = {}  # genre -> sub-genres, both in order of first appearance
    placements = {}  # (name, bitrate) -> [(genre, sub-genre), ...]
    for s in stations:
        subgenres = menu.setdefault(s["genre"], [])
        if s["subgenre"] not in subgenres:
            subgenres.append(s["subgenre"])
        pairs = placements.setdefault((s["name"], s["bitrate"]), [])
        if (s["genre"], s["subgenre"]) not in pairs:
            pairs.append((s["genre"], s["subgenre"]))
    lines = [SEPARATOR + "Begin Date" + SEPARATOR, catalog_date, SEPARATOR + "End Date" + SEPARATOR,
             SEPARATOR + "Begin Menu" + SEPARATOR]
    lines += [SEPARATOR.join([genre] + subgenres) for genre, subgenres in menu.items()]
    lines += [SEPARATOR + "End Menu" + SEPARATOR, SEPARATOR + "Begin Stations" + SEPARATOR]
    for (name, bitrate), pairs in placements.items():
        lines.append(SEPARATOR.join([name, str(bitrate)] + [field for pair in pairs for field in pair]))
    lines.append(SEPARATOR + "End Stations" + SEPARATOR)
    return "".join(line + "\r\n" for line in lines).encode("utf-8")


def catalog_date_of(update_file):
    """The first date of the file's Date section, or None."""
    lines = update_file.decode("utf-8", "replace").splitlines()
    markers = [line.strip() for line in lines]
    if SEPARATOR + "Begin Date" + SEPARATOR in markers:
        start = markers.index(SEPARATOR + "Begin Date" + SEPARATOR) + 1
        if start < len(lines) and DATE_PATTERN.match(lines[start].strip()):
            return lines[start].strip()
    return None


class Catalog:
    """The update files on offer, one per bitrate ceiling."""

    def __init__(self, options):
        self.options = options
        self.fixed = None
        if options.update_file:
            with open(options.update_file, "rb") as f:
                self.fixed = f.read()
        else:
            self.stations = service_common.read_stations(options.stations, "")
        self.files = {}  # request path as the server sees it -> bytes
        self.update_for(0)  # the full catalog can be fetched without asking first

    def update_for(self, max_bitrate):
        """(server path, bytes, catalog date) of the update for this ceiling."""
        if self.fixed is not None:
            path, body = self.options.update_path, self.fixed
        else:
            stations = [s for s in self.stations if max_bitrate <= 0 or s["bitrate"] <= max_bitrate]
            body = make_update_file(stations, self.options.catalog_date)
            path = self.options.update_path
            if max_bitrate > 0:
                root, extension = os.path.splitext(path)
                path = "%s %d%s" % (root, max_bitrate, extension)
        self.files[path] = body
        return path, body, catalog_date_of(body)


class CatalogHandler(service_common.LoggingHandler):
    def do_GET(self):
        target = urllib.parse.urlsplit(self.path)
        if target.path == STATUS_PATH:
            self.send_status(urllib.parse.parse_qs(target.query, keep_blank_values=True))
            return
        body = self.server.catalog.files.get(urllib.parse.unquote(self.path))
        if body is None:
            self.send_body(404, b"<html><body>not found</body></html>")
        else:
            self.send_body(200, body, "text/plain")

    def send_status(self, query):
        try:
            max_bitrate = int(query.get("MaxBitrate", ["0"])[0])
        except ValueError:
            max_bitrate = 0
        last_update = query.get("LastUpdate", [""])[0]
        path, body, catalog_date = self.server.catalog.update_for(max_bitrate)
        newer = catalog_date is None or not DATE_PATTERN.match(last_update) or catalog_date > last_update
        if newer or self.server.catalog.options.always_announce:
            reply = "Tolvarine Menu UpdateFile:[%s]\r\nTolvarine Menu UpdateFile Length:[%d]\r\n" % (
                path, len(body))
        else:
            reply = "Tolvarine Menu: up to date\r\n"
        self.send_body(200, reply.encode("utf-8"), "text/plain")


def add_options(parser):
    parser.add_argument("--update-file", metavar="FILE", help="serve this update file as it stands")
    parser.add_argument("--stations", default=service_common.DEFAULT_STATIONS, metavar="FILE",
                        help="make the update file from this stations file (default: the sample)")
    parser.add_argument("--catalog-date", default="2005-06-01 00:00:00",
                        help="the date in a made update file (default %(default)s)")
    parser.add_argument("--update-path", default="/stationmenu/updates/menu update.txt",
                        help="server path of the update file (default %(default)s)")
    parser.add_argument("--always-announce", action="store_true",
                        help="name the update file whatever LastUpdate says")


def main():
    options = service_common.parse_options(__doc__, 8702, add_options)
    if not DATE_PATTERN.match(options.catalog_date):
        raise SystemExit("--catalog-date must read yyyy-mm-dd hh:nn:ss")
    service_common.serve(CatalogHandler, options, catalog=Catalog(options))


if __name__ == "__main__":
    main()
