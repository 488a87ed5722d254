#!/usr/bin/env python3
"""A local station directory for tests and the demo.

    directory_service.py --port 8701 --stream-url http://127.0.0.1:8000/stream
        [--stations FILE] [--log FILE] [--pid-file FILE]

Answers on 127.0.0.1:
  GET /directory/?s=TEXT&numresult=N  a result page listing, in the stations
      file's order, at most N stations whose name holds TEXT (any letter case)
  GET /directory/playlist.pls?id=K    a playlist whose File1 is station K's
      stream address
Anything else gets a 404 page. Prints "listening 127.0.0.1:PORT" once bound;
stop it by its process id (SIGTERM).
"""

import html
import os
import sys
import urllib.parse

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import service_common  # noqa: E402

PAGE_HEAD = """<html><head><title>Station directory</title></head><body>
<table><tr><td><form action="/directory/">Search: <input name="s" value="{query}"></form></td></tr>
<tr><td>Stations matching your search</td></tr></table>
<table width="100%" cellspacing="0">
<tr><td>#</td><td></td><td>Listen</td><td></td><td>[Genre] Station</td><td></td><td>Listeners</td><td></td><td>Bitrate</td><td></td><td>Type</td></tr>
<tr><td colspan="11"><hr></td></tr>
"""

# One station: eleven cells (number, -, playlist link, -, name, -, listeners,
# -, bitrate, -, format), then a row of its own with what is playing.
STATION_ROWS = """<tr><td align="right"><font size="2">{number}.</font></td>
<td><font size="2">&nbsp;</font></td>
<td><a href="/directory/playlist.pls?id={id}"><font size="2">Listen</font></a></td>
<td><font size="2">&nbsp;</font></td>
<td><font size="2"><a href="http://127.0.0.1/" target="_blank">{name}</a></font></td>
<td><font size="2">&nbsp;</font></td>
<td align="center"><font size="2">{listeners}/100</font></td>
<td><font size="2">&nbsp;</font></td>
<td align="center"><font size="2">{bitrate}</font></td>
<td><font size="2">&nbsp;</font></td>
<td align="center"><font size="2">{format}</font></td></tr>
<tr><td colspan="11"><font size="1">Now playing: music</font></td></tr>
"""

PAGE_TAIL = """<tr><td colspan="11" align="center">{count} station(s) found</td></tr>
</table></body></html>
"""

PLAYLIST = "[playlist]\r\nnumberofentries=1\r\nFile1={url}\r\nTitle1={name}\r\nLength1=-1\r\nVersion=2\r\n"


def unique_stations(stations):
    """One directory entry per station, whatever the genres it is filed under."""
    seen, entries = set(), []
    for station in stations:
        key = (station["name"], station["bitrate"], station["format"], station["stream_url"])
        if key not in seen:
            seen.add(key)
            entries.append(station)
    return entries


class DirectoryHandler(service_common.LoggingHandler):
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        if url.path == "/directory/":
            self.send_body(200, self.result_page(query).encode("utf-8"))
        elif url.path == "/directory/playlist.pls":
            self.send_playlist(query.get("id", [""])[0])
        else:
            self.send_body(404, b"<html><body>not found</body></html>")

    def result_page(self, query):
        text = query.get("s", [""])[0]
        try:
            limit = int(query.get("numresult", ["100"])[0])
        except ValueError:
            limit = 100
        matches = [(i, s) for i, s in enumerate(self.server.stations)
                   if text.lower() in s["name"].lower()][:max(limit, 0)]
        # Names go into the page as they are: the player compares them byte for byte.
        rows = [STATION_ROWS.format(number=n, id=i, name=s["name"], listeners=(7 * i) % 100,
                                    bitrate=s["bitrate"], format=s["format"])
                for n, (i, s) in enumerate(matches, 1)]
        return (PAGE_HEAD.format(query=html.escape(text)) + "".join(rows)
                + PAGE_TAIL.format(count=len(matches)))

    def send_playlist(self, station_id):
        stations = self.server.stations
        if not station_id.isdigit() or int(station_id) >= len(stations):
            self.send_body(404, b"<html><body>no such station</body></html>")
            return
        station = stations[int(station_id)]
        body = PLAYLIST.format(url=station["stream_url"], name=station["name"])
        self.send_body(200, body.encode("utf-8"), "audio/x-scpls")


def add_options(parser):
    parser.add_argument("--stream-url", default="http://127.0.0.1:8000/stream",
                        help="stream address of every station without one of its own")
    parser.add_argument("--stations", default=service_common.DEFAULT_STATIONS, metavar="FILE",
                        help="stations file (default: the sample next to this script)")


def main():
    options = service_common.parse_options(__doc__, 8701, add_options)
    stations = unique_stations(service_common.read_stations(options.stations, options.stream_url))
    service_common.serve(DirectoryHandler, options, stations=stations)


if __name__ == "__main__":
    main()
