"""Pieces shared by the local directory and catalog services.

A threaded HTTP server bound to 127.0.0.1 that logs the request line and the
header lines of every request exactly as they arrived, announces its port on
standard output, and can write its process id to a file; and the reader of
the stations file that both services take.
"""

import argparse
import http.server
import os
import sys
import threading

DEFAULT_STATIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample_stations.tsv")


class RequestLog:
    """Appends each request head, then an empty line, to a file or stderr."""

    def __init__(self, path):
        self._lock = threading.Lock()
        self._stream = open(path, "a", encoding="latin-1", newline="") if path else sys.stderr

    def write(self, lines):
        with self._lock:
            self._stream.write("".join(line + "\n" for line in lines) + "\n")
            self._stream.flush()


class LoggingHandler(http.server.BaseHTTPRequestHandler):
    """Logs every request head; subclasses answer with send_body."""

    server_version = "LocalService/1.0"
    protocol_version = "HTTP/1.1"

    def parse_request(self):
        ok = super().parse_request()
        lines = [self.raw_requestline.decode("latin-1").rstrip("\r\n")]
        if ok and self.headers is not None:
            lines += ["%s: %s" % (name, value) for name, value in self.headers.raw_items()]
        self.server.request_log.write(lines)
        return ok

    def log_message(self, format, *args):  # the request log replaces the default log
        pass

    def send_body(self, status, body, content_type="text/html"):
        self.close_connection = True
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)


class LocalServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that hangs up early is normal here; keep stderr readable.
        print("request from %s:%d ended: %s" % (client_address + (sys.exc_info()[1],)),
              file=sys.stderr)


def add_common_options(parser, default_port):
    parser.add_argument("--port", type=int, default=default_port,
                        help="port on 127.0.0.1 (0 = any free port; default %(default)s)")
    parser.add_argument("--log", metavar="FILE",
                        help="append each request line and its headers here (default: stderr)")
    parser.add_argument("--pid-file", metavar="FILE", help="write the process id here")


def serve(handler_class, options, **state):
    """Binds, announces "listening 127.0.0.1:PORT" on stdout and serves until killed."""
    server = LocalServer(("127.0.0.1", options.port), handler_class)
    server.request_log = RequestLog(options.log)
    for name, value in state.items():
        setattr(server, name, value)
    if options.pid_file:
        with open(options.pid_file, "w") as f:
            f.write("%d\n" % os.getpid())
    print("listening 127.0.0.1:%d" % server.server_address[1], flush=True)
    server.serve_forever()


def read_stations(path, default_stream_url):
    """Reads a stations file: one station per line, tab-separated fields
    name, bitrate (kbit/s), genre, sub-genre, and optionally format (default
    MP3) and stream address (default: the given one). Spaces around a field
    are not part of it (scripts/demo/check-stations.py reads the file so).
    Empty lines and lines starting with "#" are skipped."""
    stations = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = [field.strip() for field in line.split("\t")]
            if len(fields) < 4 or not fields[1].isdigit():
                raise SystemExit("%s:%d: expected name, bitrate, genre, sub-genre" % (path, number))
            stations.append({
                "name": fields[0],
                "bitrate": int(fields[1]),
                "genre": fields[2],
                "subgenre": fields[3],
                "format": fields[4] if len(fields) > 4 and fields[4] else "MP3",
                "stream_url": fields[5] if len(fields) > 5 and fields[5] else default_stream_url,
            })
    return stations


def parse_options(description, default_port, add_options):
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    add_common_options(parser, default_port)
    add_options(parser)
    return parser.parse_args()
