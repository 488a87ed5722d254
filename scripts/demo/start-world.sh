#!/usr/bin/env bash
# Starts the demo world on the loopback interface and returns once it answers:
# an icecast2 server with one mount point per demo station, an ezstream source
# per station looping its tracks, the station directory (station name ->
# playlist -> mount address) and the catalog service (a catalog update that
# files the same stations under their genres). With --stations, the directory
# and the catalog serve the user's own stations instead, and no radio server
# is started.
#
#   scripts/demo/start-world.sh [--build DIR] [--cache DIR] [--state DIR]
#                               [--tracks FILE | --stations FILE]
#
#   --build DIR  the build folder (default: build); its tools/tolvarine_demo_synth
#                makes the tracks
#   --cache DIR  where the tracks are made at the first run and kept
#                (default: BUILD/demo)
#   --state DIR  this world's folder: configurations, logs, the pids and the
#                env file (default: a new folder under /tmp)
#   --tracks FILE  another track list for the same mounts (default:
#                tools/demo_world/tracks.tsv); give it a --cache of its own
#   --stations FILE  the user's own stations (name, bitrate, genre, sub-genre,
#                format, stream address; tab-separated, "#" starts a comment),
#                checked by check-stations.py before anything starts
#
# Every port is chosen free at run time. When everything answers, it writes
# STATE/world.env (KEY=VALUE lines: TOLVARINE_DIRECTORY_HOST and
# TOLVARINE_CATALOG_HOST as host:port, DEMO_STATIONS_FILE, DEMO_STATE_DIR,
# DEMO_PIDS, and with the demo stations DEMO_ICECAST_PORT and DEMO_ICECAST_DIR)
# and prints it. Stop the world with scripts/demo/stop-world.sh STATE, which
# ends each process by its pid.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/processes.sh"
source_dir=$(cd "$here/../.." && pwd)
world_data="$source_dir/tools/demo_world"
build=build
cache=
state=
track_list=
own_stations=
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    --state) state=$2; shift 2 ;;
    --tracks) track_list=$2; shift 2 ;;
    --stations) own_stations=$2; shift 2 ;;
    *)
      echo "usage: $0 [--build DIR] [--cache DIR] [--state DIR] [--tracks FILE | --stations FILE]" >&2
      exit 2
      ;;
  esac
done
# A bad stations file stops here, before anything is made or started.
[ -z "$own_stations" ] || python3 "$here/check-stations.py" "$own_stations" || exit 1
cache=${cache:-$build/demo}
if [ -n "$state" ]; then mkdir -p "$state"; else state=$(mktemp -d /tmp/tolvarine-demo-XXXXXX); fi
state=$(cd "$state" && pwd)
# A world that still runs from this folder is stopped first.
[ ! -f "$state/pids" ] || "$here/stop-world.sh" "$state"
rm -f "$state/world.env" "$state/pids" "$state/icecast-dir"

say() { echo "demo world: $*" >&2; }

fail() {
  say "$*"
  for log in "$state"/*.out "${icecast_dir:-/nonexistent}/log/error.log"; do
    [ -f "$log" ] && { echo "--- $log" >&2; tail -n 15 "$log" >&2; }
  done
  "$here/stop-world.sh" "$state" >&2 || true
  exit 1
}

# Starts a service in a session of its own (so that a Ctrl-C meant for the
# program reaches it only through stop-world.sh) and notes its pid.
start() {
  local name=$1
  shift
  setsid "$@" >"$state/$name.out" 2>&1 </dev/null &
  echo "$! $name" >>"$state/pids"
  started_pid=$!
}

# wait_for SECONDS PID COMMAND...: until COMMAND succeeds; fails when the
# process PID has ended or the time is up.
wait_for() {
  local deadline=$((SECONDS + $1)) pid=$2
  shift 2
  until "$@"; do
    running "$pid" || return 1
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

stations_file="$state/stations.tsv"
if [ -n "$own_stations" ]; then
  # The services read the user's stations from the world's folder (a
  # byte-order mark and carriage returns taken off).
  sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$own_stations" >"$stations_file" || fail "could not copy $own_stations"
else
  . "$here/demo-radio.sh"
fi

# --- the directory and the catalog service ------------------------------------
announced_port() { sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$state/$1.out" | head -n 1; }
has_port() { [ -n "$(announced_port "$1")" ]; }

start directory python3 "$source_dir/tools/directory_service/directory_service.py" --port 0 \
  --stations "$stations_file" --log "$state/directory-requests.log"
wait_for 15 "$started_pid" has_port directory || fail "the directory service did not start"
directory_port=$(announced_port directory)

# The catalog names its update whatever date the program asks about, so the
# program always takes this world's catalog, even after another catalog.
start catalog python3 "$source_dir/tools/catalog_service/catalog_service.py" --port 0 --always-announce \
  --stations "$stations_file" --log "$state/catalog-requests.log"
wait_for 15 "$started_pid" has_port catalog || fail "the catalog service did not start"
catalog_port=$(announced_port catalog)

{
  printf 'TOLVARINE_DIRECTORY_HOST=%q\n' "127.0.0.1:$directory_port"
  printf 'TOLVARINE_CATALOG_HOST=%q\n' "127.0.0.1:$catalog_port"
  [ -n "$own_stations" ] || printf 'DEMO_ICECAST_PORT=%q\n' "$icecast_port"
  printf 'DEMO_STATIONS_FILE=%q\n' "$stations_file"
  printf 'DEMO_STATE_DIR=%q\n' "$state"
  [ -n "$own_stations" ] || printf 'DEMO_ICECAST_DIR=%q\n' "$icecast_dir"
  printf 'DEMO_PIDS=%s\n' "$(cut -d' ' -f1 "$state/pids" | paste -sd,)"
} >"$state/world.env.new"
mv "$state/world.env.new" "$state/world.env"
cat "$state/world.env"
