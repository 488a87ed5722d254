#!/usr/bin/env bash
# Runs every benchmark of the build folder given as $1 (the bench_* programs
# and the bench/*.sh scripts, which get the build folder as $1), shows what
# each prints, and ends with one table of their results: each result's
# summary line ("BENCH program|measure|reference|min|median|max|goal", see
# bench/bench_measure.h and bench/README.md), with whether its median meets
# the goal; a row whose goal is "-" is information and held to nothing. A
# benchmark that fails or prints no summary line says so there.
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

# The table: one row per summary line, in the order the benchmarks ran; a
# row for each benchmark that failed or printed none.
summary() {
  local output name
  for output in "$outputs"/*; do
    [ -f "$output" ] || continue
    name=$(basename "$output")
    if ! grep -q '^BENCH ' "$output"; then
      echo "$name|(no summary line)|-|-|-|-|-"
    fi
    grep '^BENCH ' "$output" | sed 's/^BENCH //'
  done
}

echo
echo "== benchmarks (ratio = measure / reference, runs of both in the same run; the median is held to the goal)"
summary | awk -F'|' -v failed=" ${failed[*]} " '
  function met(median, goal,   limit) {
    if (goal == "-") return median == "-" ? "no result" : "information, no goal"
    if (median == "-") return "no result"
    limit = goal
    sub(/^[<>]= */, "", limit)
    if (goal ~ /^<=/) return median + 0 <= limit + 0 ? "met" : "NOT met"
    if (goal ~ /^>=/) return median + 0 >= limit + 0 ? "met" : "NOT met"
    return "?"
  }
  {
    row[NR, 1] = $1; row[NR, 2] = $2; row[NR, 3] = $3
    row[NR, 4] = $4 " / " $5 " / " $6
    row[NR, 5] = $7
    row[NR, 6] = met($5, $7)
    if (index(failed, " " $1 " ")) row[NR, 6] = row[NR, 6] " (benchmark failed)"
    rows = NR
  }
  END {
    split("benchmark|measure|reference|ratio min / median / max|goal|met", head, "|")
    for (c = 1; c <= 6; ++c) width[c] = length(head[c])
    for (r = 1; r <= rows; ++r)
      for (c = 1; c <= 6; ++c) if (length(row[r, c]) > width[c]) width[c] = length(row[r, c])
    line = ""
    for (c = 1; c <= 6; ++c) line = line sprintf("%-" width[c] "s  ", head[c])
    sub(/ +$/, "", line)
    print line
    line = ""
    for (c = 1; c <= 6; ++c) { dashes = sprintf("%" width[c] "s", ""); gsub(/ /, "-", dashes); line = line dashes "  " }
    sub(/ +$/, "", line)
    print line
    for (r = 1; r <= rows; ++r) {
      line = ""
      for (c = 1; c <= 6; ++c) line = line sprintf("%-" width[c] "s  ", row[r, c])
      sub(/ +$/, "", line)
      print line
    }
  }'
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
fi
exit $status
