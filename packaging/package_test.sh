#!/usr/bin/env bash
# `make package`, then the package unpacked into a scratch root: its layout is
# that of make install under /usr, its zarn-dos runs COMMAND.COM from there,
# and its Depends names the package of every shared library the programs link.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -uo pipefail
src=$1 build=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

make -s -C "$src" BUILD="$build" package >"$scratch/make.log" 2>&1 ||
  { cat "$scratch/make.log"; fail "make package"; }
deb=$build/zarn_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"
dpkg -x "$deb" "$scratch/root" || fail "dpkg -x"

for file in usr/bin/zarn usr/bin/zarn-dos usr/bin/zarn-keys usr/lib/zarn/ZARN.EXE \
  usr/lib/zarn/ZARNINIT.EXE usr/lib/zarn/COMMAND.COM usr/share/man/man1/zarn.1 \
  usr/share/man/man1/zarn-dos.1; do
  [ -e "$scratch/root/$file" ] || fail "the package has no /$file"
done

mkdir "$scratch/home"
out=$(cd "$scratch/home" && env -u ZARN_DIST -u ZARN_SESSION_FD ZARN_DRIVES="C=$scratch/home" \
  "$scratch/root/usr/bin/zarn-dos" /C ver </dev/null 2>&1) || fail "zarn-dos /C ver: $out"
grep -q "ZARN DOS command processor" <<<"$out" || fail "zarn-dos /C ver printed: $out"

# Every library a program links directly (the others come with those), by the
# package that holds it on this machine.
depends=$(dpkg-deb -f "$deb" Depends)
for program in "$scratch"/root/usr/lib/zarn/*; do
  file -b "$program" | grep -q '^ELF' || continue
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  ldd "$program" | awk '/=> \// { print $1, $3 }' | while read -r soname library; do
    grep -qxF "$soname" <<<"$needed" || continue
    owner=$(dpkg -S "$(readlink -f "$library")" 2>/dev/null || dpkg -S "$library" 2>/dev/null)
    package=${owner%%:*}
    [ -n "$package" ] || continue
    sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" | grep -qxF "$package" ||
      { echo "FAIL: $(basename "$program") links $library of $package, not in Depends: $depends"; exit 1; }
  done || exit 1
done
echo "package: $(basename "$deb") runs unpacked and depends on: $depends"
