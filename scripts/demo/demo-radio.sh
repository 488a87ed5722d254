# The demo stations' part of the demo world (sourced by start-world.sh, whose
# helpers and variables it uses): their tracks, an icecast2 server with one
# mount point per station, an ezstream source per station looping its tracks,
# and the stations file of the directory and the catalog with each station's
# mount address. Sets icecast_port and icecast_dir.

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

# --- the stations file: name, bitrate, genre, sub-genre, format, stream address --
{
  echo "# name	bitrate	genre	sub-genre	format	stream address"
  for line in "${station_lines[@]}"; do
    IFS=$'\t' read -r name bitrate genre subgenre format mount <<<"$line"
    printf '%s\t%s\t%s\t%s\t%s\thttp://127.0.0.1:%s%s\n' "$name" "$bitrate" "$genre" "$subgenre" "$format" \
      "$icecast_port" "$mount"
  done
} >"$stations_file"

