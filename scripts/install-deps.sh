#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs need.
# Idempotent: asks apt only when something is missing, and updates its lists once.
set -euo pipefail

# Several builds may ask at once (parallel worktrees, CI): one asks apt at a time,
# and the check below is made again by whoever waited.
if [ -z "${ZARN_DEPS_LOCKED:-}" ]; then
  exec env ZARN_DEPS_LOCKED=1 flock /tmp/zarn-install-deps.lock "$0" "$@"
fi

packages=(
  g++ cmake ninja-build make pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libncurses-dev libvterm-dev libpng-dev
  hershey-fonts-data console-data
  clang-format
  groff-base dpkg-dev file
  vim-tiny tmux less nnn strace
  xvfb xterm xdotool
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
# sudo drops most of the environment, so the non-interactive front end is
# passed on the command line: no package may stop to ask a question.
run=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  run=(sudo "${run[@]}")
fi
"${run[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
"${run[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
