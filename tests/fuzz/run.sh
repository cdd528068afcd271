#!/usr/bin/env bash
# Runs one fuzz target of a fuzz build:
#   tests/fuzz/run.sh BUILD_DIR NAME [libFuzzer options...]
# NAME is the target without "_fuzz" (command_line, machine_profile, ...).
# The corpus grows in BUILD_DIR/fuzz-corpus/NAME, starting from the seeds;
# with ROMSMITH_FUZZ_FRESH=1 it starts from the seeds alone in a scratch
# folder, so a run of a fixed number of executions is the same each time.
# A crash leaves its input in BUILD_DIR/fuzz-artifacts/.
set -eu
build=$(cd "$1" && pwd)
name=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
artifacts=$build/fuzz-artifacts/
mkdir -p "$artifacts"
if [ "${ROMSMITH_FUZZ_FRESH:-0}" = 1 ]; then
  corpus=$(mktemp -d "${TMPDIR:-/tmp}/romsmith-corpus-XXXXXX")
  trap 'rm -rf "$corpus"' EXIT
else
  corpus=$build/fuzz-corpus/$name
  mkdir -p "$corpus"
fi
seeds=()
[ -d "$here/seeds/$name" ] && seeds+=("$here/seeds/$name")
# The sample machines are profiles to start from.
[ "$name" = machine_profile ] && seeds+=("$here/../machines")
"$build/${name}_fuzz" "$corpus" "${seeds[@]}" -artifact_prefix="$artifacts" "$@"
