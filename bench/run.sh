#!/usr/bin/env bash
# Runs every benchmark of a build:  bench/run.sh [BUILD_DIR]   (default: build)
# Google Benchmark binaries first, then the whole-program comparisons.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done

for s in bench/*_compare.sh; do
  [ -x "$s" ] || continue
  echo "== $(basename "$s")"
  "$s" "$build"
done
