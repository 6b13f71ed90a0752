#!/usr/bin/env bash
# Whole-program comparison: OGLE and less +G showing the last page of the same
# 1 GB text file, each timed from its start until that page is on the screen
# (OGLE gets End typed at once), five runs each, interleaved, the medians
# compared. OGLE on a 4 KB file (three pages) is timed too: it reads only
# what it shows, so the size of the file should not matter. less must be installed
# (scripts/install-deps.sh); nothing is installed here.
#
#   bench/viewer_compare.sh [BUILD_DIR]   (default: build)
set -euo pipefail

build=${1:-build}
driver=$build/bench/viewer_compare
ogle=$(cd "$build/dist" && pwd)/OGLE.EXE
[ -x "$driver" ] || { echo "build $driver first (cmake --build $build --target viewer_compare)"; exit 2; }
[ -x "$ogle" ] || { echo "build OGLE.EXE first"; exit 2; }
command -v less >/dev/null || { echo "less is missing: run scripts/install-deps.sh"; exit 2; }

work=$(mktemp -d -t zarn-viewer-XXXXXX)
trap 'rm -rf "$work"' EXIT

# 2^24 lines of 64 bytes: 1 GiB, the last line numbered so it shows once.
filler=$(printf '%47s' '' | tr ' ' '.')
seq -f "line %010.0f $filler" 1 16777216 >"$work/big.txt"
seq -f "line %010.0f $filler" 1 64 >"$work/small.txt"
last=$(tail -n1 "$work/big.txt")
small_last=$(tail -n1 "$work/small.txt")

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/ogle" ; : >"$work/less" ; : >"$work/ogle_small"
for _ in 1 2 3 4 5; do
  "$driver" ogle "$ogle" "$work" BIG.TXT "$last" | awk '{ print $2 }' >>"$work/ogle"
  "$driver" less "$work" big.txt "$last" | awk '{ print $2 }' >>"$work/less"
  "$driver" ogle "$ogle" "$work" SMALL.TXT "$small_last" | awk '{ print $2 }' >>"$work/ogle_small"
done
ogle_ms=$(median <"$work/ogle")
less_ms=$(median <"$work/less")
small_ms=$(median <"$work/ogle_small")
printf '%-14s %8s ms\n' "OGLE 1 GB" "$ogle_ms" "less +G 1 GB" "$less_ms" "OGLE 4 KB" "$small_ms"
awk -v o="$ogle_ms" -v l="$less_ms" -v s="$small_ms" \
  'BEGIN { printf "ratio less / OGLE: %.2f; OGLE 1 GB / 4 KB: %.2f\n", l / o, o / s }'
if awk -v o="$ogle_ms" -v l="$less_ms" 'BEGIN { exit !(o <= l / 2) }'; then
  echo "time: OGLE takes at most half of less's"
else
  echo "time: OGLE takes more than half of less's"
  exit 1
fi
