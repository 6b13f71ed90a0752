#!/usr/bin/env bash
# Fails when an include crosses the architecture's one line:
#   - the platform includes nothing of the shared units or the programs;
#   - the shared units include nothing of the programs;
#   - programs and shared units reach the host only through the platform,
#     so they include no POSIX, curses or libvterm header;
#   - a platform header meant for its own folder is included by no other.
# Tests and their fixtures may use the host directly to set up a scene.
set -uo pipefail
root=${1:?usage: check_layers.sh SOURCE_ROOT}
cd "$root" || exit 2

programs='navigator|installer|title|tools|companions'
host_headers='unistd|fcntl|dirent|termios|signal|poll|pthread|pwd|grp|spawn|curses|ncurses|ncursesw/[a-z_]+|vterm|sys/[a-z_]+'

sources() { # sources of the given folders, tests and fixtures left out
  find "$@" -type f \( -name '*.cpp' -o -name '*.h' \) \
    ! -name '*_test.cpp' ! -name '*_fixture.h' ! -name '*_test_*' 2>/dev/null
}

status=0
report() { # pattern, description, folders...
  local pattern=$1 what=$2
  shift 2
  local hits
  hits=$(sources "$@" | xargs -r grep -nE "$pattern" || true)
  if [ -n "$hits" ]; then
    echo "$what:"
    echo "$hits"
    status=1
  fi
}

existing() { for d in "$@"; do [ -d "$d" ] && echo "$d"; done; }

report "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"(library|$programs)/" \
  "platform code includes a shared unit or a program" platform
report "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($programs)/" \
  "a shared unit includes a program" library
# shellcheck disable=SC2046
report "^[[:space:]]*#[[:space:]]*include[[:space:]]+<($host_headers)\.h>" \
  "a program or shared unit calls the host directly" \
  $(existing navigator installer title tools companions library)

# A platform header whose opening comment keeps it to its own folder
# ("internal to platform/dos", "Inside the console", "Not for use outside")
# is included by that folder only; tests and benchmarks may look inside.
internal_marker='internal to[[:space:]]*$|internal to platform/|Not for use outside|^// Inside the '
for header in $(find platform -name '*.h' | sort); do
  head -3 "$header" | grep -qE "$internal_marker" || continue
  folder=$(dirname "$header")
  # shellcheck disable=SC2046
  hits=$(sources $(existing navigator installer title tools companions library platform) |
    grep -v "^$folder/" | xargs -r grep -nF "#include \"$header\"" || true)
  if [ -n "$hits" ]; then
    echo "a header internal to $folder is included from outside it:"
    echo "$hits"
    status=1
  fi
done

[ $status -eq 0 ] && echo "layers: every include stays on its side"
exit $status
