#!/usr/bin/env python3
"""Stands in for the program that scripts/run.sh runs (TOLVARINE_PROGRAM), for
the way it ends. The first argument says what it does on TERM; it writes the
file the second names once it is ready for the TERM.

  ends     its main thread ends at once and its last thread up to 0.3 s later,
           as a program with threads ends
  ignores  goes on as if nothing came
  hangs    its main thread ends, but another thread goes on (an end that hangs)
"""

import ctypes
import os
import random
import signal
import sys
import threading
import time


def end_the_main_thread_only():
    ctypes.CDLL(None).pthread_exit(None)


def on_term(*_):
    if sys.argv[1] == "ends":
        tail = random.uniform(0, 0.3)
        threading.Thread(target=lambda: (time.sleep(tail), os._exit(0))).start()
    else:
        threading.Thread(target=lambda: time.sleep(120)).start()
    end_the_main_thread_only()


signal.signal(signal.SIGTERM, signal.SIG_IGN if sys.argv[1] == "ignores" else on_term)
with open(sys.argv[2], "w") as ready:
    ready.write("ready\n")
while True:
    time.sleep(1)
