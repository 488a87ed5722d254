"""The demo world of `make run` (scripts/demo), with the journey's short
tracks, and what the journey does to it from outside: stopping a station's
source and starting it again, and a gate in front of the directory and the
catalog service that can turn them faulty."""

import http.client
import io
import http.server
import json
import os
import subprocess
import sys
import threading
import time
import urllib.parse

from desktop import stop_pid

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("TOLVARINE_SOURCE_DIR", os.path.abspath(os.path.join(HERE, "..", "..", "..")))
BUILD = os.environ.get("TOLVARINE_BINARY_DIR", os.path.join(SOURCE, "build"))
TRACKS = os.path.join(HERE, "journey_tracks.tsv")
sys.path.insert(0, os.path.join(SOURCE, "tools", "demo_world"))
from demo_tables import read_table  # noqa: E402


def journey_tracks():
    return read_table(TRACKS, ("mount", "artist", "title", "seconds", "style", "root", "bpm", "chords"))


def demo_stations():
    """[{name, bitrate, genre, subgenre, format, mount}] in the world's order."""
    return read_table(os.path.join(SOURCE, "tools", "demo_world", "stations.tsv"),
                      ("name", "bitrate", "genre", "subgenre", "format", "mount"))


class World:
    def __init__(self, state):
        self.state = state
        self.env = {}

    def start(self):
        started = subprocess.run([os.path.join(SOURCE, "scripts", "demo", "start-world.sh"), "--build", BUILD,
                                  "--cache", os.path.join(BUILD, "demo-journey"), "--state", self.state,
                                  "--tracks", TRACKS], capture_output=True, text=True, timeout=180)
        if started.returncode != 0:
            raise RuntimeError("the demo world did not start:\n" + started.stderr)
        self.env = dict(line.split("=", 1) for line in started.stdout.splitlines() if "=" in line)

    def stop(self):
        subprocess.run([os.path.join(SOURCE, "scripts", "demo", "stop-world.sh"), self.state], timeout=60)

    @property
    def icecast_port(self):
        return int(self.env["DEMO_ICECAST_PORT"])

    def listeners(self, mount):
        """How many listeners the radio server counts on the mount (None: mount not on the air)."""
        return self.listeners_on_the_air().get(mount)

    def listeners_on_the_air(self):
        """{mount: listeners} of every mount on the air, as the radio server counts them."""
        connection = http.client.HTTPConnection("127.0.0.1", self.icecast_port, timeout=5)
        try:
            connection.request("GET", "/status-json.xsl")
            status = json.loads(connection.getresponse().read().decode("utf-8", "replace"))
        finally:
            connection.close()
        sources = status.get("icestats", {}).get("source", [])
        if isinstance(sources, dict):
            sources = [sources]
        return {urllib.parse.urlsplit(source.get("listenurl", "")).path: int(source.get("listeners", 0))
                for source in sources}

    # --- a station's source -------------------------------------------------------

    def _source_pid(self, mount):
        name = "source-" + mount.strip("/")
        with open(os.path.join(self.state, "pids")) as f:
            pids = [int(pid) for pid, process in (line.split() for line in f if line.strip()) if process == name]
        return pids[-1] if pids else None

    def stop_station(self, mount):
        """Takes the station off the air: its source ends and the server drops its listeners."""
        pid = self._source_pid(mount)
        if pid is None:
            raise RuntimeError("no source runs for " + mount)
        stop_pid(pid)

    def start_station(self, mount):
        """Puts the station on the air again, as start-world.sh did (noted in its pids file)."""
        name = "source-" + mount.strip("/")
        config = os.path.join(self.state, "ezstream-%s.xml" % mount.strip("/"))
        with open(os.path.join(self.state, name + ".out"), "ab") as log:
            source = subprocess.Popen(["setsid", "ezstream", "-c", config], stdout=log, stderr=subprocess.STDOUT,
                                      stdin=subprocess.DEVNULL)
        with open(os.path.join(self.state, "pids"), "a") as f:
            f.write("%d %s\n" % (source.pid, name))
        deadline = time.monotonic() + 15
        while self.listeners(mount) is None:
            if time.monotonic() > deadline:
                raise RuntimeError("the station on %s did not come back on the air" % mount)
            time.sleep(0.2)


class ServiceGate:
    """An HTTP front on 127.0.0.1 that the program takes for the directory or
    the catalog service. It passes requests to the real service, or, when told,
    answers garbage, cuts the catalog download off half-way, sends its reply
    one byte a second, sends only the catalog update file a byte a second, or
    holds every request until it is released."""

    PASS, GARBAGE, CUT_DOWNLOAD, DRIP, DRIP_UPDATE = "pass", "garbage", "cut download", "drip", "drip update"
    # A dripping reply gives up after this many bytes, whoever still listens.
    DRIP_BYTES = 90
    # A held request is passed on after this at the latest: before the engine's
    # lookup gives up on a silent server (ten seconds).
    HOLD_SECONDS = 8

    def __init__(self, target_host_port):
        self.target = target_host_port
        self.mode = self.PASS
        self.requests = []
        self._open = threading.Event()
        self._open.set()
        self._held_at = 0.0
        gate = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def log_message(self, *args):
                pass

            def do_GET(self):
                gate.requests.append((gate.mode, self.path))
                gate._open.wait(gate.HOLD_SECONDS)
                status, headers, body = gate._forward(self.path, self.headers)
                if gate.mode == gate.DRIP or (gate.mode == gate.DRIP_UPDATE and b"~::~Begin" in body):
                    self._drip(status, body)
                elif gate.mode == gate.GARBAGE:
                    self._reply(200, {"Content-Type": "text/html"}, b"\x00\xff<<<garbage>>> ]][[ File1= \r\n" * 40)
                elif gate.mode == gate.CUT_DOWNLOAD and b"~::~Begin" in body:
                    # The full length is promised; the connection ends half-way.
                    self.send_response(status)
                    self.send_header("Content-Length", str(len(body)))
                    self.send_header("Content-Type", headers.get("Content-Type", "text/plain"))
                    self.end_headers()
                    self.wfile.write(body[:len(body) // 2])
                    self.wfile.flush()
                    self.close_connection = True
                else:
                    self._reply(status, headers, body)

            def _drip(self, status, body):
                # The header at once, then the body a byte a second: the
                # client hears from the server all the time and never gives up.
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", "text/plain")
                    self.end_headers()
                    for byte in body[:gate.DRIP_BYTES]:
                        self.wfile.write(bytes([byte]))
                        self.wfile.flush()
                        time.sleep(1)
                except OSError:
                    self._client_gone()
                self.close_connection = True

            def _reply(self, status, headers, body):
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", headers.get("Content-Type", "text/plain"))
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                except OSError:
                    self._client_gone()

            def _client_gone(self):
                # The program ended while its request was answered: nothing more to send.
                self.wfile = io.BytesIO()
                self.close_connection = True

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    @property
    def address(self):
        return "127.0.0.1:%d" % self.server.server_address[1]

    def start(self):
        self.thread.start()

    def hold(self):
        """Requests from now on wait until release(), HOLD_SECONDS at the most."""
        self._held_at = time.monotonic()
        self._open.clear()

    def holding(self):
        return not self._open.is_set() and time.monotonic() - self._held_at < self.HOLD_SECONDS

    def release(self):
        self._open.set()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def _forward(self, path, headers):
        host, port = self.target.split(":")
        connection = http.client.HTTPConnection(host, int(port), timeout=10)
        try:
            connection.request("GET", path, headers={k: v for k, v in headers.items() if k.lower() != "host"})
            reply = connection.getresponse()
            return reply.status, dict(reply.getheaders()), reply.read()
        finally:
            connection.close()
