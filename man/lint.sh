#!/usr/bin/env bash
# Fails when a manual page gives groff any warning or error, as `man` would
# show the page: every warning enabled, the output thrown away.
status=0
for page in "$@"; do
  if ! out=$(LC_ALL=C.UTF-8 groff -ww -z -man -Tutf8 "$page" 2>&1) || [ -n "$out" ]; then
    echo "$page:"
    echo "$out"
    status=1
  fi
done
[ $status -eq 0 ] && echo "manual pages: $# rendered without a warning"
exit $status
