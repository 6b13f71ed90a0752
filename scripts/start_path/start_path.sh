#!/usr/bin/env bash
# Writes cmake/start_path.ld: the code that runs from ZARN's start until its
# title shows (ZARN.EXE, COMMAND.COM, ZARNINIT.EXE, in a directory of 20
# files), linked first and together. The kernel maps a program's code in
# blocks of 64 KB around each page a process touches, so code that runs at
# the start but lies spread among code that never runs keeps nearly all of
# a static program resident. Run it again when the start's code has changed
# much: code it does not list is linked after it, and what it lists but the
# programs no longer have is passed over.
#
#   scripts/start_path/start_path.sh [BUILD_DIR]   (default: build, a release build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target trace_start zarn zarninit command_com
dist=$(cd "$build/dist" && pwd)
maps=$(cd "$build/maps" && pwd)
tracer=$(cd "$build/scripts/start_path" && pwd)/trace_start

work=$(mktemp -d -t zarn-start-path-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/small"
(cd "$work/small" && seq -f 'f%06g.txt' 0 19 | xargs touch)

# The tree needs a terminal of 80 x 25: script(1) gives it one, whose input
# stays open and silent. Once the title's cells have reached the terminal
# (its blocks and half blocks) and the tree has had time to settle, the
# tracer is stopped. Every instruction traps, so the title takes minutes.
exec {silent}< <(exec sleep 1800 >/dev/null 2>&1)
silence=$!
trap 'kill "$silence" 2>/dev/null; rm -rf "$work"' EXIT
(cd "$work/small" &&
  env -u ZARN_SESSION_FD -u ZARN_CHILD_TERMINAL -u ZARN_GRAPHICS_VIEW -u TMUX -u STY \
    ZARN_DRIVES="C=$work/small" TERM=xterm-256color \
    script -qfec "stty rows 25 cols 80; echo \$\$ >'$work/tracer'; exec '$tracer' '$work/ran' '$dist/ZARN.EXE'" \
    "$work/screen" <&"$silent" >/dev/null) &
tree=$!
for _ in $(seq 1800); do
  [ "$(grep -oE '▀|▄|█' "$work/screen" 2>/dev/null | wc -l)" -ge 400 ] && break
  kill -0 "$tree" 2>/dev/null || break
  sleep 1
done
sleep 30
kill -TERM "$(cat "$work/tracer")" 2>/dev/null || true
wait "$tree" || true
[ -s "$work/ran" ] || { echo "nothing traced" >&2; exit 1; }

{
  echo "/* Written by scripts/start_path/start_path.sh: the code that runs from"
  echo "   ZARN's start to its title, linked first (see that script). */"
  echo "SECTIONS"
  echo "{"
  echo "  .text.start_path : {"
  # What the list held stays: one trace's timing takes one set of branches,
  # another's others, and a section no longer linked is passed over.
  { grep '^    ' cmake/start_path.ld || true
  for program in ZARN.EXE COMMAND.COM ZARNINIT.EXE; do
    grep -F "$dist/$program " "$work/ran" | awk '{ print $2 }' >"$work/$program.ran"
    # Each code section of the link map that holds an offset that ran, as
    # the linker script names it: archive:member(section) or *object(section).
    awk -v ran="$work/$program.ran" '
      function hex(s,   i, v) {
        v = 0
        s = tolower(s)
        sub(/^0x/, "", s)
        for (i = 1; i <= length(s); ++i) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
        return v
      }
      function keep(name, start, size, file,   pattern) {
        if (size <= 0) return
        if (match(file, /[^\/]+\.a\(/)) {
          pattern = "*" substr(file, RSTART, RLENGTH - 1) ":" substr(file, RSTART + RLENGTH)
          sub(/\)$/, "", pattern)
        } else {
          sub(/.*\//, "", file)
          pattern = "*" file
        }
        n++
        from[n] = start; to[n] = start + size; rule[n] = pattern "(" name ")"
      }
      /^\.[^ ]/ { text = ($1 ~ /^\.text/); pending = ""; next }
      !text { next }
      /^ \.text[^ ]* +0x[0-9a-f]+ +0x[0-9a-f]+ / { keep($1, hex($2), hex($3), $4); pending = ""; next }
      /^ \.text[^ ]*$/ { pending = $1; next }
      pending != "" && /^ +0x[0-9a-f]+ +0x[0-9a-f]+ / { keep(pending, hex($1), hex($2), $3); pending = ""; next }
      END {
        while ((getline line < ran) > 0) {
          a = hex(line)
          lo = 1; hi = n
          while (lo < hi) { mid = int((lo + hi + 1) / 2); if (from[mid] <= a) lo = mid; else hi = mid - 1 }
          if (n > 0 && from[lo] <= a && a < to[lo]) hit[lo] = 1
        }
        for (i = 1; i <= n; ++i) if (i in hit) print "    " rule[i]
      }' "$maps/$program.map"
  done; } | awk '!seen[$0]++'
  echo "  }"
  echo "}"
  echo "INSERT BEFORE .text;"
} >"$work/start_path.ld"
mv "$work/start_path.ld" cmake/start_path.ld
echo "cmake/start_path.ld: $(grep -c '^    ' cmake/start_path.ld) sections"
