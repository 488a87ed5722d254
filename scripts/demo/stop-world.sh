#!/usr/bin/env bash
# Stops a demo world that scripts/demo/start-world.sh started:
#
#   scripts/demo/stop-world.sh STATE_DIR
#
# Ends each of its processes by the pid noted in STATE_DIR/pids (SIGTERM,
# then SIGKILL after five seconds), and removes the server's folder under
# /tmp. A pid is only signalled while it still runs one of this world's
# commands, so a pid that the system has since given to another process is
# left alone. The state folder, with the logs, is kept.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

state=${1:?usage: $0 STATE_DIR}
[ -d "$state" ] || exit 0
state=$(cd "$state" && pwd)
icecast_dir=$(cat "$state/icecast-dir" 2>/dev/null || true)

# Its command line names this world's state or server folder.
ours() {
  local command
  command=$(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null) || return 1
  [[ "$command" == *"$state/"* ]] || { [ -n "$icecast_dir" ] && [[ "$command" == *"$icecast_dir/"* ]]; }
}

pids=()
if [ -f "$state/pids" ]; then
  while read -r pid _; do
    [[ "$pid" =~ ^[0-9]+$ ]] && running "$pid" && ours "$pid" && pids+=("$pid")
  done <"$state/pids"
fi

for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
deadline=$((SECONDS + 5))
for pid in "${pids[@]}"; do
  while running "$pid" && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  if running "$pid" && ours "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
done

if [ -n "$icecast_dir" ] && [[ "$icecast_dir" == /tmp/tolvarine-demo-icecast-* ]]; then
  rm -rf "$icecast_dir"
fi
rm -f "$state/world.env"
