#!/usr/bin/env bash
# Starts the demo world on the loopback interface and returns once it answers:
# an icecast2 server with one mount point per demo station, an ezstream source
# per station looping its tracks, the station directory (station name ->
# playlist -> mount address) and the catalog service (a catalog update that
# files the same stations under their genres).
#
#   scripts/demo/start-world.sh [--build DIR] [--cache DIR] [--state DIR]
#
#   --build DIR  the build folder (default: build); its tools/tolvarine_demo_synth
#                makes the tracks
#   --cache DIR  where the tracks are made at the first run and kept
#                (default: BUILD/demo)
#   --state DIR  this world's folder: configurations, logs, the pids and the
#                env file (default: a new folder under /tmp)
#   --tracks FILE  another track list for the same mounts (default:
#                tools/demo_world/tracks.tsv); give it a --cache of its own
#
# Every port is chosen free at run time. When everything answers, it writes
# STATE/world.env (KEY=VALUE lines: TOLVARINE_DIRECTORY_HOST and
# TOLVARINE_CATALOG_HOST as host:port, DEMO_ICECAST_PORT, DEMO_STATIONS_FILE,
# DEMO_STATE_DIR, DEMO_ICECAST_DIR, DEMO_PIDS) and prints it. Stop the world
# with scripts/demo/stop-world.sh STATE, which ends each process by its pid.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/processes.sh"
source_dir=$(cd "$here/../.." && pwd)
world_data="$source_dir/tools/demo_world"
build=build
cache=
state=
track_list=
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    --state) state=$2; shift 2 ;;
    --tracks) track_list=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--cache DIR] [--state DIR] [--tracks FILE]" >&2; exit 2 ;;
  esac
done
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

# --- the tracks ---------------------------------------------------------------
synth="$build/tools/tolvarine_demo_synth"
[ -x "$synth" ] || fail "$synth is missing: build first (make run builds it)"
python3 "$world_data/make_tracks.py" --synth "$synth" --cache "$cache" ${track_list:+--tracks "$track_list"} >&2 ||
  fail "could not make the tracks"
tracks="$(cd "$cache" && pwd)/tracks"

# --- the stations: name, bitrate, genre, sub-genre, format, mount -------------
mapfile -t station_lines < <(grep -v '^#' "$world_data/stations.tsv" | grep -v '^[[:space:]]*$')
declare -A station_of_mount=()
mounts=()
for line in "${station_lines[@]}"; do
  IFS=$'\t' read -r name bitrate genre subgenre format mount <<<"$line"
  if [ -z "${station_of_mount[$mount]+set}" ]; then
    station_of_mount[$mount]="$name"$'\t'"$bitrate"$'\t'"$genre"
    mounts+=("$mount")
  fi
done

# --- icecast2 -------------------------------------------------------------------
# Its folder lies under /tmp: run as root, the server runs as "nobody" (it
# refuses root) and must reach the folder.
icecast_dir=$(mktemp -d /tmp/tolvarine-demo-icecast-XXXXXX)
echo "$icecast_dir" >"$state/icecast-dir"
mkdir -p "$icecast_dir/log"
source_password=demo-source-$RANDOM$RANDOM

write_icecast_config() {
  cat >"$icecast_dir/icecast.xml" <<EOF
<icecast>
<limits><clients>100</clients><sources>$((${#mounts[@]} + 2))</sources></limits>
<authentication><source-password>$source_password</source-password>
<admin-user>admin</admin-user><admin-password>demo-admin-$RANDOM$RANDOM</admin-password></authentication>
<hostname>127.0.0.1</hostname>
<listen-socket><port>$1</port><bind-address>127.0.0.1</bind-address></listen-socket>
<paths><basedir>$icecast_dir</basedir><logdir>$icecast_dir/log</logdir>
<webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>
<logging><errorlog>error.log</errorlog><accesslog>access.log</accesslog><loglevel>2</loglevel></logging>
<security><chroot>0</chroot></security>
</icecast>
EOF
}

icecast_command=(icecast2 -c "$icecast_dir/icecast.xml")
if [ "$(id -u)" -eq 0 ]; then
  nobody_uid=$(id -u nobody 2>/dev/null) || fail "running as root needs the user \"nobody\" for icecast2"
  nobody_gid=$(id -g nobody)
  icecast_command=(setpriv --reuid="$nobody_uid" --regid="$nobody_gid" --clear-groups "${icecast_command[@]}")
fi

status_page() { curl -s --max-time 2 "http://127.0.0.1:$icecast_port/status-json.xsl"; }
icecast_answers() { status_page | grep -q '"icestats"'; }

# A port found free may be taken by someone else before the server binds it;
# a server that cannot bind ends at once, and the next try takes another port.
icecast_pid=
for attempt in 1 2 3; do
  icecast_port=$(free_port)
  write_icecast_config "$icecast_port"
  [ "$(id -u)" -eq 0 ] && chown -R "$nobody_uid:$nobody_gid" "$icecast_dir"
  start icecast "${icecast_command[@]}"
  if wait_for 10 "$started_pid" icecast_answers; then icecast_pid=$started_pid; break; fi
  kill "$started_pid" 2>/dev/null || true
done
[ -n "$icecast_pid" ] || fail "icecast2 did not start"
say "icecast2 on 127.0.0.1:$icecast_port (pid $icecast_pid)"

# --- one ezstream source per station -----------------------------------------
xml_text() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' <<<"$1"; }

for mount in "${mounts[@]}"; do
  IFS=$'\t' read -r name bitrate genre <<<"${station_of_mount[$mount]}"
  playlist="$tracks/${mount#/}.m3u"
  [ -f "$playlist" ] || fail "no tracks for the station on $mount ($playlist)"
  config="$state/ezstream-${mount#/}.xml"
  (
    umask 077 # ezstream refuses a configuration that others can read
    cat >"$config" <<EOF
<ezstream>
<servers><server><hostname>127.0.0.1</hostname><port>$icecast_port</port><password>$source_password</password></server></servers>
<streams><stream><mountpoint>$(xml_text "$mount")</mountpoint><format>MP3</format><public>No</public>
<stream_name>$(xml_text "$name")</stream_name><stream_genre>$(xml_text "$genre")</stream_genre>
<stream_description>Tolvarine demo station</stream_description>
<stream_bitrate>$bitrate</stream_bitrate><stream_samplerate>44100</stream_samplerate><stream_channels>2</stream_channels>
</stream></streams>
<intakes><intake><type>playlist</type><filename>$(xml_text "$playlist")</filename><stream_once>No</stream_once></intake></intakes>
</ezstream>
EOF
  )
  start "source-${mount#/}" ezstream -c "$config"
done

mount_served() { status_page | grep -q "\"listenurl\":\"http://127.0.0.1:$icecast_port$1\""; }
for mount in "${mounts[@]}"; do
  wait_for 15 "$icecast_pid" mount_served "$mount" || fail "the station on $mount did not come on the air"
done
say "${#mounts[@]} stations on the air"

# --- the directory and the catalog service ------------------------------------
stations_file="$state/stations.tsv"
{
  echo "# name	bitrate	genre	sub-genre	format	stream address"
  for line in "${station_lines[@]}"; do
    IFS=$'\t' read -r name bitrate genre subgenre format mount <<<"$line"
    printf '%s\t%s\t%s\t%s\t%s\thttp://127.0.0.1:%s%s\n' "$name" "$bitrate" "$genre" "$subgenre" "$format" \
      "$icecast_port" "$mount"
  done
} >"$stations_file"

announced_port() { sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$state/$1.out" | head -n 1; }
has_port() { [ -n "$(announced_port "$1")" ]; }

start directory python3 "$source_dir/tools/directory_service/directory_service.py" --port 0 \
  --stations "$stations_file" --log "$state/directory-requests.log"
wait_for 15 "$started_pid" has_port directory || fail "the directory service did not start"
directory_port=$(announced_port directory)

# The catalog names its update whatever date the program asks about, so the
# program always takes the demo catalog, even after another catalog.
start catalog python3 "$source_dir/tools/catalog_service/catalog_service.py" --port 0 --always-announce \
  --stations "$stations_file" --log "$state/catalog-requests.log"
wait_for 15 "$started_pid" has_port catalog || fail "the catalog service did not start"
catalog_port=$(announced_port catalog)

{
  printf 'TOLVARINE_DIRECTORY_HOST=%q\n' "127.0.0.1:$directory_port"
  printf 'TOLVARINE_CATALOG_HOST=%q\n' "127.0.0.1:$catalog_port"
  printf 'DEMO_ICECAST_PORT=%q\n' "$icecast_port"
  printf 'DEMO_STATIONS_FILE=%q\n' "$stations_file"
  printf 'DEMO_STATE_DIR=%q\n' "$state"
  printf 'DEMO_ICECAST_DIR=%q\n' "$icecast_dir"
  printf 'DEMO_PIDS=%s\n' "$(cut -d' ' -f1 "$state/pids" | paste -sd,)"
} >"$state/world.env.new"
mv "$state/world.env.new" "$state/world.env"
cat "$state/world.env"
