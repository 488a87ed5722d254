#!/usr/bin/env bash
# The program's main job. Until the player window exists this registers the
# engine library (when it has been built) and says what is there to run.
set -euo pipefail
build=${1:-build}
if [ -x "$build/tolvarine" ]; then
  [ -x "$build/regsvr" ] && [ -f "$build/libTolvarineStream.so" ] && "$build/regsvr" "$build/libTolvarineStream.so"
  exec "$build/tolvarine" "${@:2}"
fi
echo "The player program is not built yet: this build holds the platform layers and their tests."
