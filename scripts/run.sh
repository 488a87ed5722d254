#!/usr/bin/env bash
# The program's main job: register the engine library in the per-user component
# registry, then start the player. Until the player window exists, it stops
# after the registration and says so.
set -euo pipefail
build=${1:-build}
"$build/regsvr" "$build/libTolvarineStream.so"
if [ -x "$build/tolvarine" ]; then
  exec "$build/tolvarine" "${@:2}"
fi
echo "The engine is registered. The player window is not built yet, so there is nothing more to start."
