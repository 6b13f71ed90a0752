#!/usr/bin/env bash
# ZARN.EXE in a real xterm on a virtual X display of its own: the navigator
# shows, Alt-letters act (Alt-U drops the marks, Alt-M then finds none), EXIT
# ends it, and the shell afterwards scrolls to the bottom row. Run at 80 x 24
# (the 24-row view), at 80 x 24 where xterm may grow the window (it must be
# given back), and at 80 x 25; and KEYS.EXE with the extended key reports.
#
# The screen is read back through xterm's own print-immediate action, bound
# to a key that only this test sends.
#
# Usage: xterm_smoke_test.sh DIST_DIR
set -euo pipefail

dist=$(cd "$1" && pwd)
for tool in Xvfb xterm xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

case_name="start"
work=$(mktemp -d "${TMPDIR:-/tmp}/zarn-xterm-XXXXXX")
xvfb=""
xterm_pid=""
cleanup() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  cat "$work/zarn.log" "$work/xterm.log" >&2 2>/dev/null || true
  if [ -f "$work/screen" ]; then
    echo "--- screen ---" >&2
    cat "$work/screen" >&2
  fi
  exit 1
}

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# The display answers before anything is started on it.
for _ in $(seq 100); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getmouselocation >/dev/null || { echo "display $DISPLAY does not answer" >&2; exit 1; }

mkdir -p "$work/c/work"
: >"$work/c/work/a.txt"
: >"$work/c/work/b.txt"

xterm_alive() {
  [ -n "$xterm_pid" ] && kill -0 "$xterm_pid" 2>/dev/null
}

# The screen now, into $work/screen; false when xterm wrote none in time.
dump() {
  rm -f "$work"/dump*
  xterm_alive || fail "xterm is gone"
  xdotool key ctrl+shift+F12
  for _ in $(seq 50); do
    local file
    file=$(ls "$work"/dump* 2>/dev/null | head -n1 || true)
    if [ -n "$file" ]; then
      # Written in one go, but give it the moment to be complete.
      sleep 0.05
      cp "$file" "$work/screen"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to a minute: the machine may be loaded.
wait_for() {
  local text=$1
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if dump && grep -qF -- "$text" "$work/screen"; then
      return 0
    fi
    sleep 0.3
  done
  fail "\"$text\" never showed"
}

rows_shown() {
  wc -l <"$work/screen"
}

# Waits up to a minute until the screen passes the check (a function of no
# arguments reading $work/screen): xterm shows output some time after the
# program wrote it.
wait_until() {
  local check=$1 what=$2
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if dump && "$check"; then
      return 0
    fi
    sleep 0.3
  done
  fail "$what"
}

# start_xterm ROWS xterm-argument...: an xterm of 80 x ROWS at the top left,
# with the screen-dump key, once its window is there.
start_xterm() {
  local rows=$1
  shift
  LC_ALL=C.UTF-8 xterm -u8 -geometry "80x$rows+0+0" \
    -xrm '*VT100.translations: #override Ctrl Shift <Key>F12: print-immediate()' \
    -xrm "*printFileImmediate: $work/dump" -xrm '*printAttributes: 0' -xrm '*saveLines: 0' \
    "$@" 2>"$work/xterm.log" &
  xterm_pid=$!
  for _ in $(seq 300); do
    xdotool search --pid "$xterm_pid" >/dev/null 2>&1 && break
    xterm_alive || fail "xterm did not start"
    sleep 0.1
  done
  # Keys go to the window under the pointer: there is no window manager. The
  # pointer moves in, so that the window sees it come.
  xdotool mousemove 500 700 mousemove 10 10
}

has_expected_rows() {
  [ "$(rows_shown)" -eq "$expected_rows" ]
}

shell_scrolled() {
  has_expected_rows && [ "$(tail -n1 "$work/screen")" = 40 ] &&
    [ "$(tail -n2 "$work/screen" | head -n1)" = 39 ]
}

# The title: the mosaic of symbols, whose quadrants the half-block view never uses,
# or that view's full blocks.
shows_title() {
  grep -qE -- '█|▖|▗|▘|▝' "$work/screen"
}

# run_case NAME ROWS ROWS_WHILE_RUNNING [xterm resource...]
run_case() {
  case_name=$1
  local rows=$2 running=$3
  shift 3
  rm -f "$work/status" "$work/done" "$work/screen"
  cat >"$work/inner.sh" <<EOF
cd "$work/c/work"
ZARN_DRIVES="C=$work/c" "$dist/ZARN.EXE" 2>"$work/zarn.log"
echo \$? >"$work/status"
printf '%s' "\$(seq 1 40)"
: >"$work/done"
exec sleep 600
EOF
  local resources=()
  for r in "$@"; do
    resources+=(-xrm "$r")
  done
  start_xterm "$rows" "${resources[@]}" -e sh "$work/inner.sh"

  wait_until shows_title "the title never showed"
  xdotool key space
  wait_for "<R>emember dir"
  expected_rows=$running
  wait_until has_expected_rows "not $running rows while running"

  # A file is marked, Alt-U drops the marks, and Alt-M finds none.
  xdotool key Right plus alt+u alt+m
  wait_for "No items have been marked."
  # Keys are taken in order: Tab's command line gets the EXIT.
  xdotool key space Tab
  xdotool type EXIT
  xdotool key Return

  for _ in $(seq 600); do
    [ -f "$work/done" ] && break
    xterm_alive || fail "xterm is gone"
    sleep 0.1
  done
  [ -f "$work/done" ] || fail "ZARN did not end after EXIT"
  [ "$(cat "$work/status")" = 0 ] || fail "exit code $(cat "$work/status")"
  # Given back its size, and the shell's output scrolled up to the bottom row.
  expected_rows=$rows
  wait_until shell_scrolled "not $rows rows with 39 and 40 on the bottom two"

  kill "$xterm_pid" 2>/dev/null || true
  wait "$xterm_pid" 2>/dev/null || true
  xterm_pid=""
  echo "ok: $case_name"
}

# KEYS.EXE with the extended key reports: xterm tells Ctrl-I and Ctrl-M from
# Tab and Enter once asked for modifyOtherKeys level 2. Afterwards the shell
# asks xterm for its level: the one it had before, xterm's default or a level
# 2 of its configuration, which ZARN must not lower.
# keys_case NAME LEVEL_BEFORE [xterm resource...]
keys_case() {
  case_name=$1
  local level=$2
  shift 2
  local resources=()
  for r in "$@"; do
    resources+=(-xrm "$r")
  done
  rm -f "$work/screen" "$work/level"
  cat >"$work/keys.sh" <<EOF
ZARN_KEYS=extended "$dist/KEYS.EXE"
stty raw -echo
printf '\033[?4m'
IFS= read -r -s -d m -t 10 reply
stty sane
printf '%s\n' "\${reply#?}" >"$work/level"
exec sleep 600
EOF
  start_xterm 25 "${resources[@]}" -e bash "$work/keys.sh"
  wait_for "Keys"
  xdotool key ctrl+i ctrl+m
  wait_for "key 0D 32"
  grep -qF "key 09 17" "$work/screen" || fail "Ctrl-I came as Tab"
  # Two presses of Esc, not the start of one sequence.
  xdotool key Escape
  sleep 0.2
  xdotool key Escape
  for _ in $(seq 300); do
    [ -s "$work/level" ] && break
    xterm_alive || fail "xterm is gone"
    sleep 0.1
  done
  local got
  got=$(cat "$work/level" 2>/dev/null || true)
  # xterm answers level 0 with or without the number.
  if [ "$got" != "[>4;$level" ] && { [ "$level" != 0 ] || [ "$got" != "[>4" ]; }; then
    fail "modifyOtherKeys after KEYS: \"$got\", not level $level"
  fi
  kill "$xterm_pid" 2>/dev/null || true
  wait "$xterm_pid" 2>/dev/null || true
  xterm_pid=""
  echo "ok: $case_name"
}

run_case "80x24, window stays" 24 24 '*allowWindowOps: false'
run_case "80x24, window grows" 24 25 '*allowWindowOps: true'
run_case "80x25" 25 25
keys_case "extended keys" 0
keys_case "extended keys, xterm at level 2" 2 '*modifyOtherKeys: 2'
