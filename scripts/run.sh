#!/usr/bin/env bash
# The program's main job, on a machine with or without internet: registers
# the engine library in the per-user component registry, starts the demo
# world on the loopback interface (scripts/demo: a radio server with a few
# stations, the station directory and the catalog service), points the
# program at it and runs the program. Without a display the program runs on a
# virtual screen, of which a screenshot is saved every few seconds. Everything
# started here is stopped by its pid when the program ends, on Ctrl-C or on
# TERM: the program first (TERM, which closes it as its close button does, so
# that it keeps its state), then the world and the screen. A program that has
# not ended after a few seconds is killed.
#
#   scripts/run.sh [--stations FILE] [BUILD_DIR [PROGRAM ARGUMENTS...]]
#
# --stations FILE: the directory and the catalog serve the user's own
# stations (see scripts/demo/check-stations.py) instead of the demo ones, and
# no radio server is started. A bad FILE stops the run before anything starts.
#
# TOLVARINE_PROGRAM names another program to run in the world instead of
# BUILD_DIR/tolvarine (for trying the world out).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/demo/processes.sh"
# How long the program has to close (power off, database compacted) after TERM.
program_grace_seconds=10
own_stations=
if [ "${1:-}" = --stations ]; then
  own_stations=${2:?usage: $0 [--stations FILE] [BUILD_DIR [PROGRAM ARGUMENTS...]]}
  shift 2
  python3 "$here/demo/check-stations.py" "$own_stations" || exit 1
fi
build=${1:-build}
"$build/regsvr" "$build/libTolvarineStream.so"

demo="$build/demo"
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
state=$(mktemp -d "${TMPDIR:-/tmp}/tolvarine-demo-XXXXXX")
program_pid=
screen_pids=()

# The program closes while the radio, the directory and the screen are still
# there; one that has not ended in time is killed.
stop_program() {
  [ -n "$program_pid" ] || return 0
  signal_job TERM "$program_pid"
  local deadline=$((SECONDS + program_grace_seconds)) kill_sent= status=0
  while job_running "$program_pid"; do
    if [ $SECONDS -ge $deadline ]; then
      signal_job KILL "$program_pid"
      kill_sent=yes
      break
    fi
    sleep 0.1
  done
  wait "$program_pid" 2>/dev/null || status=$?
  # A program that ended by itself just as the grace ran out was not killed.
  if [ -n "$kill_sent" ] && [ "$status" -eq $((128 + 9)) ]; then
    echo "The program did not end within $program_grace_seconds seconds: it is killed." >&2
  fi
}

stop_everything() {
  # A second Ctrl-C does not cut the stop short: it ends within seconds.
  trap - EXIT
  trap '' INT TERM
  stop_program
  "$here/demo/stop-world.sh" "$state" || true
  for pid in "${screen_pids[@]}"; do signal_job TERM "$pid"; done
  for pid in "${screen_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$state"
}
trap stop_everything EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A virtual screen (Xvfb on a display number it picks itself) with a window
# manager when one is installed, and a screenshot of it every few seconds.
# The screen and its window manager run in sessions of their own: a Ctrl-C
# meant for this script would end them at once, under the running program.
start_virtual_screen() {
  local screenshot="$demo/screenshot.png"
  setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$state/display" >"$state/xvfb.out" 2>&1 &
  screen_pids+=($!)
  local deadline=$((SECONDS + 10))
  until [ -s "$state/display" ]; do
    job_running "${screen_pids[0]}" && [ $SECONDS -lt $deadline ] || {
      cat "$state/xvfb.out" >&2
      echo "Xvfb did not start" >&2
      exit 1
    }
    sleep 0.1
  done
  export DISPLAY=":$(tr -dc 0-9 <"$state/display")"
  if command -v openbox >/dev/null; then
    setsid openbox >"$state/openbox.out" 2>&1 &
    screen_pids+=($!)
  fi
  rm -f "$screenshot"
  command -v import >/dev/null || echo "imagemagick's import is missing: no screenshots (scripts/install-deps.sh installs it)"
  (
    while sleep 3; do
      import -window root "png:$screenshot.new" 2>/dev/null && mv -f "$screenshot.new" "$screenshot"
    done
  ) &
  screen_pids+=($!)
  echo "No display: the program runs on a virtual screen ($DISPLAY); a screenshot of it is saved every 3 seconds to"
  echo "  $screenshot"
}

# No sound device and no sound server: the program plays to a silent sink in
# real time instead of failing to open one.
no_sound_output() {
  local runtime=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}
  [ ! -e /dev/snd ] && [ ! -S "$runtime/pulse/native" ] && [ ! -S "$runtime/pipewire-0" ]
}

"$here/demo/start-world.sh" --build "$build" --cache "$demo" --state "$state" \
  ${own_stations:+--stations "$own_stations"} >/dev/null
TOLVARINE_DIRECTORY_HOST=$(sed -n 's/^TOLVARINE_DIRECTORY_HOST=//p' "$state/world.env")
TOLVARINE_CATALOG_HOST=$(sed -n 's/^TOLVARINE_CATALOG_HOST=//p' "$state/world.env")
export TOLVARINE_DIRECTORY_HOST TOLVARINE_CATALOG_HOST
if [ -n "$own_stations" ]; then
  echo "Your stations ($own_stations) are served: station directory $TOLVARINE_DIRECTORY_HOST," \
    "catalog $TOLVARINE_CATALOG_HOST, stations:"
else
  echo "The demo world is on the air: station directory $TOLVARINE_DIRECTORY_HOST, catalog $TOLVARINE_CATALOG_HOST, stations:"
fi
# Spaces around a column are not part of it, as the directory serves it.
awk -F'\t' '!/^#/ && NF >= 6 {
    for (i = 1; i <= NF; i++) gsub(/^ +| +$/, "", $i)
    if (!($1 in url)) { order[++n] = $1; url[$1] = $6 }
    filed[$1] = filed[$1] ", " $3 "/" $4 }
  END { for (i = 1; i <= n; i++) printf "  %s (%s): %s\n", order[i], substr(filed[order[i]], 3), url[order[i]] }' \
  "$state/stations.tsv"

program=${TOLVARINE_PROGRAM:-$build/tolvarine}
if [ ! -x "$program" ]; then
  echo "The engine is registered. The player program is not built yet: the demo world stays on the air until Ctrl-C."
  sleep infinity &
  program_pid=$!
  wait "$program_pid" || true
  exit 0
fi

[ -n "${DISPLAY:-}" ] || start_virtual_screen
if [ -z "${TOLVARINE_AUDIO_SINK:-}" ] && no_sound_output; then
  export TOLVARINE_AUDIO_SINK="fakesink sync=true"
  echo "No sound device: the program plays silently."
fi
arguments=("${@:2}")
# A first start knows no station yet: it is given the world's first station as
# a station file (name, bitrate), so that it plays at once. Later starts play
# the station heard last, as the program does by itself.
database_folder="${XDG_DATA_HOME:-$HOME/.local/share}/Tolvarine/Database"
if [ ${#arguments[@]} -eq 0 ] && ! compgen -G "$database_folder/*.db" >/dev/null; then
  awk -F'\t' '!/^#/ && NF >= 2 { for (i = 1; i <= 2; i++) gsub(/^ +| +$/, "", $i); print $1; print $2; exit }' "$state/stations.tsv" \
    >"$state/first-station.txt"
  arguments=("$state/first-station.txt")
  echo "First start: the program tunes into $(head -n 1 "$state/first-station.txt")."
fi
"$program" "${arguments[@]}" &
program_pid=$!
status=0
wait "$program_pid" || status=$?
program_pid=
exit "$status"
