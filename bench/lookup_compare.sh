#!/usr/bin/env bash
# Whole-program comparison: COMMAND.COM /C NOSUCH, and /C TYPE of a file that
# is there, against /C ver in a directory of 1,000,000 files, once the
# session has read it: each run boots
# a session in that directory, reads it once (IF EXIST), then starts the
# command processor 20 times as its child with each line; host timestamps
# before and after the 20 give the time of one. Seven interleaved runs,
# medians (and ranges) compared as a ratio; exit 1 when it misses its goal.
#
#   bench/lookup_compare.sh [BUILD_DIR]   (default: build)
set -euo pipefail

build=${1:-build}
dist=$(cd "$build/dist" && pwd)
[ -x "$dist/COMMAND.COM" ] || { echo "build the distribution first"; exit 2; }

work=$(mktemp -d -t zarn-lookup-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/big" "$work/batch"
(cd "$work/big" && seq -f 'f%06g.txt' 0 999999 | xargs touch)
# The batch files lie apart, so the big directory holds nothing else.
declare -A lines=([nosuch]=nosuch [ver]=ver [found]='type f000017.txt')
for line in "${!lines[@]}"; do
  {
    printf 'if exist nosuch.xyz echo x\r\n'
    printf 'date +%%%%s%%%%N\r\n'
    for _ in $(seq 20); do printf 'command /c %s\r\n' "${lines[$line]}"; done
    printf 'date +%%%%s%%%%N\r\n'
  } >"$work/batch/$line.bat"
done

# Microseconds one child took, from the two timestamps the batch printed.
one_run() {
  (cd "$work/big" && ZARN_DRIVES="C=$work" "$dist/COMMAND.COM" /C "C:\\BATCH\\$1.BAT" 2>/dev/null) |
    tr -d '\r' | grep -E '^[0-9]{15,}$' | awk 'NR == 1 { a = $1 } NR == 2 { print int(($1 - a) / 20000) }'
}
for _ in 1 2 3 4 5 6 7; do
  one_run nosuch >>"$work/nosuch"
  one_run ver >>"$work/ver"
  one_run found >>"$work/found"
done

# shellcheck source=bench/compare.sh
source "$(dirname "$0")/compare.sh"
compare "/C NOSUCH / /C ver, 1,000,000 files" us "$(stats "$work/nosuch")" "$(stats "$work/ver")" 2
compare "/C TYPE F000017.TXT / /C ver, 1,000,000" us "$(stats "$work/found")" "$(stats "$work/ver")" 2
exit $status
