#!/usr/bin/env python3
"""The demo world as the program meets it: starts scripts/demo/start-world.sh,
looks up every demo station in the directory, follows its playlist to the
station and tunes in with ICY metadata, reads the catalog update, and stops
the world by its pids."""

import http.client
import os
import re
import shutil
import socket
import subprocess
import sys
import time
import unittest
import urllib.parse

sys.dont_write_bytecode = True
SOURCE = os.environ.get("TOLVARINE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..", ".."))
BUILD = os.environ.get("TOLVARINE_BINARY_DIR", os.path.join(SOURCE, "build"))
TMP = os.environ.get("TOLVARINE_TEST_TMP", "/tmp")
WORLD_DATA = os.path.join(SOURCE, "tools", "demo_world")
sys.path.insert(0, os.path.join(SOURCE, "tools", "demo_world"))
from demo_tables import read_table  # noqa: E402
TUNE_IN_SECONDS = 8


def demo_stations():
    """name -> {"bitrate", "mount", "pairs": [(genre, sub-genre), ...]} as the world is meant to be."""
    stations = {}
    for row in read_table(os.path.join(WORLD_DATA, "stations.tsv"),
                          ("name", "bitrate", "genre", "subgenre", "format", "mount")):
        station = stations.setdefault(row["name"], {"bitrate": row["bitrate"], "mount": row["mount"], "pairs": []})
        station["pairs"].append((row["genre"], row["subgenre"]))
    return stations


def demo_titles(mount):
    rows = read_table(os.path.join(WORLD_DATA, "tracks.tsv"), ("mount", "artist", "title"))
    return {"%s - %s" % (row["artist"], row["title"]) for row in rows if row["mount"] == mount}


def http_get(host_port, path):
    host, port = host_port.split(":")
    connection = http.client.HTTPConnection(host, int(port), timeout=10)
    try:
        connection.request("GET", path)
        reply = connection.getresponse()
        return reply.status, reply.read()
    finally:
        connection.close()


class IcyListener:
    """One listener on a mount: the reply head, then metadata blocks as they come."""

    def __init__(self, port, mount):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TUNE_IN_SECONDS)
        self.sock.sendall(("GET %s HTTP/1.0\r\nIcy-MetaData:1\r\n\r\n" % mount).encode())
        self.buffer = b""
        head = self._until(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        self.status_line = lines[0]
        self.headers = {k.strip().lower(): v.strip() for k, _, v in (line.partition(":") for line in lines[1:] if line)}

    def _until(self, marker):
        while marker not in self.buffer:
            self._more()
        head, _, self.buffer = self.buffer.partition(marker)
        return head

    def _take(self, count):
        while len(self.buffer) < count:
            self._more()
        taken, self.buffer = self.buffer[:count], self.buffer[count:]
        return taken

    def _more(self):
        data = self.sock.recv(65536)
        if not data:
            raise ConnectionError("the station ended the stream")
        self.buffer += data

    def audio_and_title(self, deadline):
        """The audio before the first non-empty metadata block, and that block's StreamTitle."""
        metaint = int(self.headers["icy-metaint"])
        audio = b""
        while time.monotonic() < deadline:
            audio += self._take(metaint)
            metadata = self._take(self._take(1)[0] * 16).rstrip(b"\0").decode("utf-8", "replace")
            found = re.search(r"StreamTitle='(.*?)';", metadata)
            if found:
                return audio, found.group(1)
        raise TimeoutError("no StreamTitle within %d s" % TUNE_IN_SECONDS)

    def close(self):
        self.sock.close()


def first_mp3_frame(audio):
    """(kbit/s, Hz, channels) of the first MPEG-1 layer III frame header followed by another one."""
    bitrates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    rates = [44100, 48000, 32000]
    for i in range(len(audio) - 4):
        if audio[i] != 0xFF or audio[i + 1] & 0xFE != 0xFA:
            continue
        bitrate_index, rate_index = audio[i + 2] >> 4, (audio[i + 2] >> 2) & 3
        if bitrate_index in (0, 15) or rate_index == 3:
            continue
        length = 144000 * bitrates[bitrate_index] // rates[rate_index] + ((audio[i + 2] >> 1) & 1)
        if audio[i + length:i + length + 2][:1] == b"\xff":
            return bitrates[bitrate_index], rates[rate_index], 1 if audio[i + 3] >> 6 == 3 else 2
    return None


def parse_update_file(text):
    """{section: [line fields]} of a catalog update file."""
    sections, current = {}, None
    for line in text.split("\r\n"):
        marker = re.fullmatch(r"~::~(Begin|End) (\w+)~::~", line.strip())
        if marker:
            current = marker.group(2) if marker.group(1) == "Begin" else None
            sections.setdefault(marker.group(2), [])
        elif current:
            sections[current].append(line.split("~::~"))
    return sections


def start_world(state):
    """Starts a world in a fresh `state` folder; its world.env as a dict."""
    shutil.rmtree(state, ignore_errors=True)
    started = subprocess.run([os.path.join(SOURCE, "scripts", "demo", "start-world.sh"), "--build", BUILD,
                              "--cache", os.path.join(BUILD, "demo"), "--state", state],
                             capture_output=True, text=True, timeout=100)
    if started.returncode != 0:
        raise AssertionError("the world did not start:\n" + started.stderr)
    return dict(line.split("=", 1) for line in started.stdout.splitlines() if "=" in line)


def stop_world(state):
    subprocess.run([os.path.join(SOURCE, "scripts", "demo", "stop-world.sh"), state], timeout=30, check=True)


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False


class DemoWorldTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.state = os.path.join(TMP, "demo-world")
        cls.env = start_world(cls.state)
        cls.stations = demo_stations()

    @classmethod
    def tearDownClass(cls):
        stop_world(cls.state)

    def test_world_env_names_the_services(self):
        for key in ("TOLVARINE_DIRECTORY_HOST", "TOLVARINE_CATALOG_HOST"):
            self.assertRegex(self.env[key], r"^127\.0\.0\.1:\d+$")
        self.assertRegex(self.env["DEMO_PIDS"], r"^\d+(,\d+)+$")
        self.assertTrue(os.path.isfile(self.env["DEMO_STATIONS_FILE"]))

    def test_each_station_is_found_and_plays_with_titles(self):
        self.assertGreaterEqual(len(self.stations), 3)
        for name, station in self.stations.items():
            with self.subTest(station=name):
                url = self.look_up(name, station["bitrate"])
                self.assertEqual(url, "http://127.0.0.1:%s%s" % (self.env["DEMO_ICECAST_PORT"], station["mount"]))
                target = urllib.parse.urlsplit(url)
                listener = IcyListener(target.port, target.path)
                try:
                    self.assertRegex(listener.status_line, r"^(HTTP/1\.[01]|ICY) 200")
                    self.assertEqual(listener.headers.get("icy-name"), name)
                    self.assertEqual(listener.headers.get("icy-br"), station["bitrate"])
                    self.assertGreater(int(listener.headers["icy-metaint"]), 0)
                    audio, title = listener.audio_and_title(time.monotonic() + TUNE_IN_SECONDS)
                finally:
                    listener.close()
                self.assertIn(title, demo_titles(station["mount"]))
                self.assertEqual(first_mp3_frame(audio), (int(station["bitrate"]), 44100, 2))

    def look_up(self, name, bitrate):
        """The stream address the directory gives for the station, as the engine finds it."""
        status, page = http_get(self.env["TOLVARINE_DIRECTORY_HOST"],
                                "/directory/?s=%s&numresult=100" % urllib.parse.quote(name))
        self.assertEqual(status, 200)
        rows = re.findall(r'<a href="([^"]*)"><font size="2">Listen</font></a>.*?target="_blank">(.*?)</a>'
                          r'.*?<font size="2">\d+/100</font>.*?<font size="2">(\d+)</font>.*?<font size="2">(\w+)</font>',
                          page.decode("utf-8"), re.S)
        links = [link for link, row_name, row_bitrate, form in rows
                 if row_name == name and row_bitrate == bitrate and form.upper() == "MP3"]
        self.assertEqual(len(links), 1, "directory rows for %s: %s" % (name, rows))
        status, playlist = http_get(self.env["TOLVARINE_DIRECTORY_HOST"], links[0])
        self.assertEqual(status, 200)
        found = re.search(r"^File1=(http://\S+)\r?$", playlist.decode("utf-8"), re.M)
        self.assertIsNotNone(found, playlist)
        return found.group(1)

    def test_catalog_files_the_same_stations(self):
        catalog = self.env["TOLVARINE_CATALOG_HOST"]
        status, reply = http_get(catalog, "/stationmenu/stationinfo.php?SerialNum=demo-test"
                                          "&LastUpdate=2030-01-01%2000:00:00&MaxBitrate=0")
        self.assertEqual(status, 200)
        reply = reply.decode("utf-8")
        path = re.search(r"Tolvarine Menu UpdateFile:.*?\[(.*?)\]", reply).group(1)
        length = int(re.search(r"Tolvarine Menu UpdateFile Length:.*?\[(\d+)\]", reply).group(1))
        status, update = http_get(catalog, path.replace(" ", "%20"))
        self.assertEqual((status, len(update)), (200, length))

        sections = parse_update_file(update.decode("utf-8"))
        self.assertRegex(sections["Date"][0][0], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        menu = {fields[0]: fields[1:] for fields in sections["Menu"]}
        listed = {}
        for fields in sections["Stations"]:
            pairs = list(zip(fields[2::2], fields[3::2]))
            listed[fields[0]] = {"bitrate": fields[1], "pairs": pairs}
            for genre, subgenre in pairs:
                self.assertIn(subgenre, menu.get(genre, []), "%s is filed under a sub-genre the menu lacks" % fields[0])
        self.assertEqual(listed, {name: {"bitrate": s["bitrate"], "pairs": s["pairs"]}
                                  for name, s in self.stations.items()})
        self.assertGreaterEqual(len(menu), 3)


class StopWorldTest(unittest.TestCase):
    """Runs last (unittest orders classes by name): after the stop, every pid has ended."""

    def test_stop_ends_every_process_and_removes_the_server_folder(self):
        state = os.path.join(TMP, "demo-world-stopped")
        env = start_world(state)
        pids = [int(pid) for pid in env["DEMO_PIDS"].split(",")]
        self.assertTrue(any(running(pid) for pid in pids))
        stop_world(state)
        self.assertEqual([pid for pid in pids if running(pid)], [])
        self.assertFalse(os.path.exists(env["DEMO_ICECAST_DIR"]))
        self.assertFalse(os.path.exists(os.path.join(state, "world.env")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
