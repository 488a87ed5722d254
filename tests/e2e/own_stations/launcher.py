"""scripts/run.sh as `make run STATIONS=FILE` starts it, seen from outside:
every process it starts carries a mark in its environment, so that the test
can tell which processes the run started and whether any of them is left."""

import os
import subprocess
import uuid

from desktop import end_with_the_test, processes_with
from world import BUILD, SOURCE

RUN_SCRIPT = os.path.join(SOURCE, "scripts", "run.sh")
MARK = "OWN_STATIONS_TEST_RUN"


def processes_marked(mark):
    """{pid: command name} of the running processes whose environment holds the mark."""
    wanted = ("%s=%s" % (MARK, mark)).encode()
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if wanted not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/stat" % entry) as f:
                name, _, rest = f.read().rpartition(")")
            if rest.split()[0] != "Z":
                found[int(entry)] = name.partition("(")[2]
        except OSError:
            continue
    return found


class Launcher:
    """One run of scripts/run.sh [--stations FILE] BUILD in a session of its own
    (a Ctrl-C in its terminal reaches its whole process group)."""

    def __init__(self, environment, folder):
        self.mark = uuid.uuid4().hex
        self.environment = dict(environment, **{MARK: self.mark})
        self.log_path = os.path.join(folder, "run.log")
        self.process = None

    def run(self, stations_file, timeout):
        """Runs to its end; (exit status, output)."""
        done = subprocess.run(self.command(stations_file), env=self.environment, capture_output=True, text=True,
                              timeout=timeout, stdin=subprocess.DEVNULL)
        return done.returncode, done.stdout + done.stderr

    def start(self, stations_file):
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen(self.command(stations_file), env=self.environment, stdout=log,
                                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                            start_new_session=True, preexec_fn=end_with_the_test)

    @staticmethod
    def command(stations_file):
        return [RUN_SCRIPT] + (["--stations", stations_file] if stations_file else []) + [BUILD]

    def program_pid(self):
        """The tolvarine that the run started, or None."""
        program = os.path.realpath(os.path.join(BUILD, "tolvarine"))
        for pid in processes_with(1, self.process.pid):  # its children
            try:
                if os.path.realpath("/proc/%d/exe" % pid) == program:
                    return pid
            except OSError:
                continue
        return None

    def started(self):
        return processes_marked(self.mark)

    def output(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except OSError:
            return ""
