#!/usr/bin/env bash
# Runs every benchmark of a build:  bench/run.sh [BUILD_DIR]   (default: build)
# Google Benchmark binaries first, then the whole-program comparisons.
# Exit 1 when any of them failed or missed a goal.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0

for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 || status=1
done

for s in bench/*_compare.sh; do
  [ -x "$s" ] || continue
  echo "== $(basename "$s")"
  "$s" "$build" || status=1
done
exit $status
