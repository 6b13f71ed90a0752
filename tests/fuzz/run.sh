#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build: `run.sh BUILD 0` runs each over its
# seed corpus once (a regression run: a crash that came back fails it);
# `run.sh BUILD SECONDS` fuzzes each for that time, growing a working corpus in
# BUILD/corpus (the seeds in the tree stay as they are). Crashes go to
# BUILD/artifacts. Exits non-zero when any target failed.
set -uo pipefail

# Absolute: the targets that start a DOS session change their working directory.
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/artifacts"
failed=0
for seeds in "$here"/corpus/*/; do
  name=$(basename "$seeds")
  target="$build/tests/fuzz/${name}_fuzz"
  if [ ! -x "$target" ]; then
    echo "fuzz: $name: no target $target" >&2
    failed=1
    continue
  fi
  options=(-artifact_prefix="$build/artifacts/$name-" -print_final_stats=1)
  if [ "$seconds" -eq 0 ]; then
    "$target" "${options[@]}" -runs=0 "$seeds" >"$build/artifacts/$name.log" 2>&1
  else
    work="$build/corpus/$name"
    mkdir -p "$work"
    "$target" "${options[@]}" -max_total_time="$seconds" "$work" "$seeds" \
      >"$build/artifacts/$name.log" 2>&1
  fi
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/artifacts/$name.log" |
    grep -o '[0-9]*$')
  if [ $status -eq 0 ]; then
    echo "fuzz: $name: ${runs:-?} runs, no crash"
  else
    echo "fuzz: $name FAILED (see $build/artifacts/$name.log)" >&2
    tail -n 30 "$build/artifacts/$name.log" >&2
    failed=1
  fi
done
exit $failed
