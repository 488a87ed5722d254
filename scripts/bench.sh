#!/usr/bin/env bash
# Runs every benchmark of the build folder given as $1 (the bench_* programs
# and the bench/*.sh scripts, which get the build folder as $1), shows what
# each prints, and ends with one summary: every line that gives a ratio,
# under the benchmark it came from. Each such line names the reference it was
# measured against in the same run (see bench/README.md).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
outputs=$(mktemp -d)
trap 'rm -rf "$outputs"' EXIT
status=0
failed=()

run() {  # name command...
  local name=$1
  shift
  echo "== $name"
  if ! "$@" 2>&1 | tee "$outputs/$name"; then
    status=1
    failed+=("$name")
  fi
}

for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  run "$(basename "$program")" "$program"
done
for script in "$root"/bench/*.sh; do
  [ -f "$script" ] || continue
  run "$(basename "$script" .sh)" bash "$script" "$build"
done

echo
echo "== ratios (each against its reference, measured in the same run)"
for output in "$outputs"/*; do
  [ -f "$output" ] || continue
  grep -i 'ratio' "$output" | sed -e 's/^[[:space:]]*//' -e "s|^|$(basename "$output"): |"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
fi
exit $status
