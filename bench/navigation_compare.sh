#!/usr/bin/env bash
# Whole-program comparison: ZARN and nnn entering the same directory of
# 100,000 and of 1,000,000 files, seven interleaved runs each (time from
# Enter to the first file shown, and peak resident memory), medians (and
# ranges) compared as ratios against their goals; ZARN entering the directory
# of 1,000,000 a second time and coming back to it from the command line,
# against its own first entry in the same run; and the bytes a highlight
# move within a page sends to the terminal. Exit 1 when a goal is missed.
# nnn comes from scripts/install-deps.sh; nothing is installed here.
#
#   bench/navigation_compare.sh [BUILD_DIR]   (default: build)
set -euo pipefail

build=${1:-build}
driver=$build/bench/navigation_compare
zarn=$(cd "$build/dist" && pwd)/ZARN.EXE
[ -x "$driver" ] || { echo "build $driver first (cmake --build $build --target navigation_compare)"; exit 2; }
[ -x "$zarn" ] || { echo "build ZARN.EXE first"; exit 2; }
[ -x "$build/dist/ZARNINIT.EXE" ] || { echo "build ZARNINIT.EXE first (its title comes up at ZARN's start)"; exit 2; }

command -v nnn >/dev/null || { echo "nnn is missing: run scripts/install-deps.sh"; exit 2; }

work=$(mktemp -d -t zarn-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/100000/big" "$work/1000000/big" "$work/small"
(cd "$work/100000/big" && seq -f 'f%06g.txt' 0 99999 | xargs touch)
(cd "$work/1000000/big" && seq -f 'f%06g.txt' 0 999999 | xargs touch)
(cd "$work/small" && seq -f 'f%06g.txt' 0 19 | xargs touch)

for _ in 1 2 3 4 5 6 7; do
  for files in 100000 1000000; do
    "$driver" enter zarn "$zarn" "$work/$files" big | tail -1 >>"$work/zarn-$files"
    "$driver" enter nnn "$work/$files" big | tail -1 >>"$work/nnn-$files"
  done
  "$driver" again "$zarn" "$work/1000000" big | tail -1 >>"$work/zarn-again"
done

# shellcheck source=bench/compare.sh
source "$(dirname "$0")/compare.sh"

compare "enter 100,000 files / nnn" ms "$(stats "$work/zarn-100000" 2)" "$(stats "$work/nnn-100000" 2)" 0.15
compare "enter 1,000,000 files / nnn" ms "$(stats "$work/zarn-1000000" 2)" "$(stats "$work/nnn-1000000" 2)" 0.1
compare "peak at 1,000,000 files / nnn" KB "$(stats "$work/zarn-1000000" 3)" "$(stats "$work/nnn-1000000" 3)" 0.5
compare "second entry / first entry" ms "$(stats "$work/zarn-again" 2)" "$(stats "$work/zarn-again" 1)" 0.5
compare "back from command line / first entry" ms "$(stats "$work/zarn-again" 3)" "$(stats "$work/zarn-again" 1)" 0.5
"$driver" bytes "$zarn" "$work/small" || status=1
exit $status
