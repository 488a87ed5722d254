# Shared by the demo world's scripts (sourced).

# running PID: the process has not ended, from one look at it: no such
# process, or one in state Z (ended, waiting to be reaped by its parent) or X
# (being removed), has ended.
running() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [[ ${stat%% *} != [ZX] ]]
}

# A job this shell started in the background is looked at and signalled
# through bash's job table, never through its pid alone: bash reaps an ended
# child at any moment (in its SIGCHLD handler), after which the pid is free
# for another process. `wait PID` still gives a reaped job's status.

# job_running PID: bash has not reaped the job started as PID.
job_running() {
  local pids
  pids=$(jobs -rp)
  [[ $'\n'$pids$'\n' == *$'\n'$1$'\n'* ]]
}

# signal_job SIGNAL PID: signals the job started as PID unless bash has reaped
# it (`kill %N` checks that while no reaping can come in between).
signal_job() {
  local line pattern="^\[([0-9]+)\][-+ ]+$2 "
  while IFS= read -r line; do
    if [[ $line =~ $pattern ]]; then
      kill -s "$1" "%${BASH_REMATCH[1]}" 2>/dev/null || true
      return 0
    fi
  done <<<"$(jobs -l)"
}
