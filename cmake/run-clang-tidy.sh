#!/usr/bin/env bash
# cmake/run-clang-tidy.sh BUILD_DIR [FOLDER...]: the checks of .clang-tidy
# over the source files of the build in BUILD_DIR (its
# compile_commands.json) that lie in the FOLDERs (src, app and bench when
# none is named; the tests' files take about three times as long, so they
# are checked by hand: cmake/run-clang-tidy.sh build tests), nproc files at
# a time. Fails on any finding; each is printed with its check.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: cmake/run-clang-tidy.sh BUILD_DIR [FOLDER...]}
shift
folders=${*:-src app bench}
if ! command -v clang-tidy > /dev/null; then
  echo "clang-tidy is not installed (apt-get install clang-tidy)" >&2
  exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "$build/compile_commands.json is missing: configure the build first" >&2
  exit 2
fi
sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep -E "^$ROOT/(${folders// /|})/" | sort -u |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2> >(grep -v ' warnings\{0,1\} generated\.$' >&2)
