#!/usr/bin/env bash
# Fails when a source file under src/, app/, tests/ or bench/ is not laid out
# as .clang-format says, and names each place. To lay a file out:
# clang-format -i FILE.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v clang-format > /dev/null; then
  echo "clang-format is not installed (apt-get install clang-format)" >&2
  exit 2
fi
cd "$ROOT" || exit 2
find src app tests bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z |
  xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run -Werror
