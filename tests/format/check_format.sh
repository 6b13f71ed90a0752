#!/usr/bin/env bash
# Fails when a tracked C++ file is not as `make format` would leave it, so an
# unformatted file is caught by the test run of whoever wrote it.
set -uo pipefail
root=${1:?usage: check_format.sh SOURCE_ROOT CLANG_FORMAT}
clang_format=${2:?usage: check_format.sh SOURCE_ROOT CLANG_FORMAT}
cd "$root" || exit 2

git ls-files -z '*.cpp' '*.h' | xargs -0 -r "$clang_format" --dry-run -Werror || {
  echo "format: the files above differ from clang-format's layout; run make format"
  exit 1
}
echo "format: every tracked .cpp and .h is formatted"
