#!/usr/bin/env bash
# Builds the engine's parser fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each from its seed corpus for a bounded time.
#
#   tests/fuzz/run.sh BUILD_DIR [TARGET...]     (default: every *_fuzz.cpp here)
#
# FUZZ_SECONDS (default 25) bounds each run; CXX_FUZZ names the compiler.
# Everything is written under BUILD_DIR/fuzz/<target>/; the seed corpus in the
# source tree is only read. Exits non-zero when a target fails to build or
# finds a crash, a leak, undefined behaviour, a hang or a memory blow-up.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build_dir=${1:?usage: run.sh BUILD_DIR [TARGET...]}
shift
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
seconds=${FUZZ_SECONDS:-25}
cxx=${CXX_FUZZ:-clang++}

# The engine sources each target is linked from.
engine_sources() {
  case "$1" in
    icy_header) echo engine/stream/icy_header.cpp engine/stream/station_text.cpp engine/stream/text_scan.cpp ;;
    stream_title) echo engine/stream/stream_title.cpp engine/stream/station_text.cpp engine/stream/text_scan.cpp ;;
    directory_page) echo engine/web/station_directory_page.cpp engine/stream/text_scan.cpp ;;
    catalog_reply) echo engine/web/catalog_reply.cpp engine/stream/text_scan.cpp ;;
    *) return 1 ;;
  esac
}

# Longest input per target: a directory page is far longer than a header line.
max_len() {
  case "$1" in
    directory_page) echo 32768 ;;
    *) echo 8192 ;;
  esac
}

if [ $# -eq 0 ]; then
  set -- $(cd "$here" && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
fi

command -v "$cxx" >/dev/null || { echo "fuzz: $cxx not found (clang is in scripts/install-deps.sh)" >&2; exit 1; }

status=0
for target in "$@"; do
  sources=$(engine_sources "$target") || { echo "fuzz: no target named $target" >&2; exit 1; }
  work="$build_dir/fuzz/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
  binary="$work/${target}_fuzz"

  echo "fuzz: building $target"
  (cd "$source_dir" && "$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined \
      -fno-sanitize-recover=all -Wall -Wextra -Werror -Wno-unused-parameter -I"$source_dir" \
      "$here/${target}_fuzz.cpp" $sources -o "$binary")

  echo "fuzz: running $target for ${seconds}s"
  # New inputs go to the work corpus (the first folder); the seeds are only read.
  if (cd "$work" && TMPDIR="$work/tmp" \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=quarantine_size_mb=64 \
      "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -max_len="$(max_len "$target")" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
        "$work/corpus" "$here/corpus/$target" >"$work/fuzz.log" 2>&1); then
    echo "fuzz: $target passed ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/fuzz.log" | grep -o '[0-9]*$') runs)"
  else
    status=1
    echo "fuzz: $target FAILED; the input that broke it:" >&2
    ls -l "$work/artifacts" >&2
    tail -n 60 "$work/fuzz.log" >&2
  fi
done
exit $status
