#!/usr/bin/env bash
# Runs every benchmark program of the build folder given as $1 (bench_* targets
# and bench/*.sh scripts) and prints their ratios.
set -uo pipefail
build=${1:-build}
status=0
for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" || status=1
done
for script in bench/*.sh; do
  [ -f "$script" ] || continue
  echo "== $(basename "$script")"
  bash "$script" "$build" || status=1
done
exit $status
