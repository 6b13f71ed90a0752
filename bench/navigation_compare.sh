#!/usr/bin/env bash
# Whole-program comparison: ZARN and nnn entering the same directory of
# 100,000 files in one run (time from Enter to the first file shown, and peak
# resident memory), and the bytes a highlight move within a page sends to the
# terminal. nnn comes from scripts/install-deps.sh; nothing is installed here.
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

mkdir -p "$work/parent/big" "$work/small"
(cd "$work/parent/big" && seq -f 'f%06g.txt' 0 99999 | xargs touch)
(cd "$work/small" && seq -f 'f%06g.txt' 0 19 | xargs touch)

read -r _ zarn_ms zarn_kb < <("$driver" enter zarn "$zarn" "$work/parent" big)
read -r _ nnn_ms nnn_kb < <("$driver" enter nnn "$work/parent" big)
printf '%-6s %10s ms %8s KB peak resident\n' ZARN "$zarn_ms" "$zarn_kb" nnn "$nnn_ms" "$nnn_kb"

status=0
if awk -v z="$zarn_ms" -v n="$nnn_ms" 'BEGIN { exit !(z <= n / 2) }'; then
  echo "time: ZARN takes at most half of nnn's"
else
  echo "time: ZARN takes more than half of nnn's"; status=1
fi
if [ "$zarn_kb" -le "$nnn_kb" ]; then
  echo "memory: ZARN holds no more than nnn"
else
  echo "memory: ZARN holds more than nnn"; status=1
fi
"$driver" bytes "$zarn" "$work/small" || status=1
exit $status
