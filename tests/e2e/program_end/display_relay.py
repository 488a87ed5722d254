"""A display of the test's own in front of a real X server, to take the
display away from a program at the moment the test chooses. The program
connects to it as to its X display (":M", the Unix socket of a display number
the relay holds) and the relay passes every byte on, both ways, to the
server's own socket. A cut closes every connection through it at once, both
ends, and refuses new ones, as a server that goes away does. It comes when the
test says, or when one connection (counted in the order they came: 0 the
first) has had a chosen number of bytes from the server, counted from the end
of the server's answer to its set-up (the first reply, whose length depends on
the server's screens)."""

import os
import random
import selectors
import socket
import struct
import threading

X11_SOCKETS = "/tmp/.X11-unix"
# The server's answer to a set-up: 8 bytes, the second half-word of which
# after the first 6 counts the 4-byte units that follow.
SETUP_HEAD = 8


def socket_path(number):
    return os.path.join(X11_SOCKETS, "X%d" % number)


class HeldDisplayNumber:
    """A display number that no X server takes while the test holds its lock
    file (servers skip a display whose lock names a running process). Nothing
    serves it unless the holder does."""

    def __enter__(self):
        for _ in range(100):
            number = random.randrange(3000, 9000)
            lock = "/tmp/.X%d-lock" % number
            if os.path.exists(socket_path(number)):
                continue
            try:
                fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                continue
            os.write(fd, b"%10d\n" % os.getpid())
            os.close(fd)
            self.lock, self.number, self.name = lock, number, ":%d" % number
            return self
        raise RuntimeError("no free display number to hold")

    def __exit__(self, *failure):
        os.remove(self.lock)
        return False


class _Connection:
    def __init__(self, program, server):
        self.program, self.server = program, server
        self.sent = b""  # the program's first bytes: its byte order
        self.head = b""  # the first bytes of the server's answer to the set-up
        self.received = 0
        self.closed_by_program = False

    def setup_bytes(self):
        """The length of the server's answer to the set-up, once its head has come."""
        if len(self.head) < SETUP_HEAD or not self.sent:
            return None
        order = "<" if self.sent[:1] == b"l" else ">"
        return SETUP_HEAD + 4 * struct.unpack(order + "H", self.head[6:8])[0]


class DisplayRelay:
    def __init__(self, server_display):
        self.server = socket_path(int(server_display.lstrip(":").partition(".")[0]))
        self.display = None
        self.cut_done = threading.Event()
        self._cut_at = None  # (connection, bytes after the set-up)
        self._cut_now = False
        self._ending = False
        self._connections = []  # in the order they came
        self._selector = selectors.DefaultSelector()

    # --- what the test says and sees -----------------------------------------------------

    def cut_at(self, connection, after_setup):
        """Cuts once connection `connection` has had `after_setup` bytes beyond the server's answer to its
        set-up (a negative count: that many short of its end); the connection gets no more."""
        self._cut_at = (connection, after_setup)

    def cut(self):
        """Cuts now; returns once it is done."""
        self._cut_now = True
        self._wake_write.send(b"!")
        if not self.cut_done.wait(10):
            raise RuntimeError("the display relay did not cut its connections")

    def received(self):
        """The bytes each connection has had from the server, in the order the connections came."""
        return [connection.received for connection in list(self._connections)]

    def closed_by_program(self, connection):
        """The program has closed connection `connection` (counted as for cut_at)."""
        connections = list(self._connections)
        return connection < len(connections) and connections[connection].closed_by_program

    # --- start and stop -----------------------------------------------------------------

    def start(self):
        """Starts relaying on a display number of its own (`display`)."""
        self._number = HeldDisplayNumber().__enter__()
        self.display = self._number.name
        # Programs try the abstract socket of the display first, then its file.
        self._listeners = []
        for address in ("\0" + socket_path(self._number.number), socket_path(self._number.number)):
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(address)
            listener.listen(16)
            self._listeners.append(listener)
            self._selector.register(listener, selectors.EVENT_READ, "accept")
        self._wake_read, self._wake_write = socket.socketpair()
        self._selector.register(self._wake_read, selectors.EVENT_READ, "wake")
        self._thread = threading.Thread(target=self._run, name="display relay", daemon=True)
        self._thread.start()
        return self

    def stop(self):
        """Cuts what is still connected, stops, and lets the display number go."""
        self._ending = True
        self._wake_write.send(b"!")
        self._thread.join(10)
        self._cut()
        self._selector.close()
        self._wake_read.close()
        self._wake_write.close()
        os.remove(socket_path(self._number.number))
        self._number.__exit__()

    # --- the relay's thread -------------------------------------------------------------

    def _run(self):
        while not self._ending:
            for key, _ in self._selector.select():
                if key.data == "wake":
                    self._wake_read.recv(64)
                    if self._cut_now:
                        self._cut()
                elif key.data == "accept":
                    self._accept(key.fileobj)
                else:
                    self._pass_on(*key.data)

    def _accept(self, listener):
        if listener.fileno() < 0:  # cut meanwhile
            return
        program, _ = listener.accept()
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            server.connect(self.server)
        except OSError:  # the server itself has gone
            program.close()
            server.close()
            return
        connection = _Connection(program, server)
        self._connections.append(connection)
        self._selector.register(program, selectors.EVENT_READ, (connection, False))
        self._selector.register(server, selectors.EVENT_READ, (connection, True))

    def _pass_on(self, connection, from_server):
        source, target = (connection.server, connection.program) if from_server else \
            (connection.program, connection.server)
        try:
            data = source.recv(65536)
        except OSError:
            data = b""
        if not data:  # one end closed: so does the other
            connection.closed_by_program = connection.closed_by_program or not from_server
            self._close(connection)
            return
        cut_here = False
        if from_server:
            connection.head += data[:SETUP_HEAD - len(connection.head)]
            limit = self._limit(connection)
            if limit is not None:
                cut_here = connection.received + len(data) >= limit
                data = data[:max(limit - connection.received, 0)]
            connection.received += len(data)
        else:
            connection.sent = connection.sent or data[:1]
        try:
            target.sendall(data)
        except OSError:
            self._close(connection)
        if cut_here:
            self._cut()

    def _limit(self, connection):
        """How many bytes from the server the connection may have before the cut; None: no end."""
        if not self._cut_at or self._connections.index(connection) != self._cut_at[0]:
            return None
        setup = connection.setup_bytes()
        return None if setup is None else setup + self._cut_at[1]

    def _close(self, connection):
        for end in (connection.program, connection.server):
            if end.fileno() >= 0:
                self._selector.unregister(end)
                end.close()

    def _cut(self):
        for listener in self._listeners:
            self._selector.unregister(listener)
            listener.close()
        self._listeners = []
        for connection in self._connections:
            self._close(connection)
        self.cut_done.set()
