#!/usr/bin/env bash
# Whole-program comparison of start-up, seven interleaved runs each, medians
# (and ranges) compared as ratios in this one run:
#   ZARN start to its title in a directory of 20 files against nnn's start
#   there; COMMAND.COM /C ver against sh -c true; the largest process's peak
#   memory against nnn's; and ZARN's whole tree while the title shows
#   against nnn. Exit 1 when a ratio misses its goal. nnn comes from
#   scripts/install-deps.sh; nothing is installed here.
#
#   bench/startup_compare.sh [BUILD_DIR]   (default: build)
set -euo pipefail

build=${1:-build}
driver=$(cd "$build/bench" && pwd)/startup_compare
dist=$(cd "$build/dist" && pwd)
[ -x "$driver" ] || { echo "build $build/bench/startup_compare first (cmake --build $build --target startup_compare)"; exit 2; }
[ -x "$dist/ZARN.EXE" ] && [ -x "$dist/ZARNINIT.EXE" ] && [ -x "$dist/COMMAND.COM" ] ||
  { echo "build the distribution first"; exit 2; }
command -v nnn >/dev/null || { echo "nnn is missing: run scripts/install-deps.sh"; exit 2; }

work=$(mktemp -d -t zarn-startup-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/small"
(cd "$work/small" && seq -f 'f%06g.txt' 0 19 | xargs touch)

for _ in 1 2 3 4 5 6 7; do
  "$driver" zarn "$dist/ZARN.EXE" "$work/small" >>"$work/zarn"
  "$driver" nnn "$work/small" >>"$work/nnn"
  (cd "$work/small" && "$driver" exec "$dist/COMMAND.COM" /C ver) >>"$work/ver"
  (cd "$work/small" && "$driver" exec sh -c true) >>"$work/sh"
done

# shellcheck source=bench/compare.sh
source "$(dirname "$0")/compare.sh"

compare "start to title / nnn start" ms "$(stats "$work/zarn" 1)" "$(stats "$work/nnn" 1)" 1.5
compare "COMMAND.COM /C ver / sh -c true" ms "$(stats "$work/ver" 1)" "$(stats "$work/sh" 1)" 1.5
compare "largest process peak / nnn" KB "$(stats "$work/zarn" 2)" "$(stats "$work/nnn" 2)" 1.2
compare "tree while the title shows / nnn" KB "$(stats "$work/zarn" 3)" "$(stats "$work/nnn" 3)" 2
exit $status
