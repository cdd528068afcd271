#!/usr/bin/env bash
# ./romsmith's build step (romsmith_build_quietly of cmake/setup.sh) against a
# stand-in cmake: it builds the program's target alone, says one line only
# when something is compiled, names a first build as such, and shows the
# whole output of a failed build.
set -u
SOURCE=$1
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$SCRATCH/bin"
# The stand-in: configuring makes build.ninja; building prints what
# $FAKE_BUILD_OUTPUT holds and ends with $FAKE_BUILD_STATUS; every call is
# recorded.
cat > "$SCRATCH/bin/cmake" << 'FAKE'
#!/usr/bin/env bash
echo "$*" >> "$FAKE_CALLS"
if [ "$1" = --build ]; then
    printf '%b' "$FAKE_BUILD_OUTPUT"
    exit "$FAKE_BUILD_STATUS"
fi
while [ $# -gt 0 ]; do
    [ "$1" = -B ] && { mkdir -p "$2"; : > "$2/build.ninja"; }
    shift
done
echo "-- Configuring done"
FAKE
chmod +x "$SCRATCH/bin/cmake"

# build OUTPUT STATUS: runs the build step on $SCRATCH/build; its standard
# error goes to $SCRATCH/said, its exit code to $SCRATCH/status.
build() {
    : > "$SCRATCH/calls"
    (
        PATH="$SCRATCH/bin:$PATH" FAKE_CALLS="$SCRATCH/calls" FAKE_BUILD_OUTPUT=$1 FAKE_BUILD_STATUS=$2
        export FAKE_CALLS FAKE_BUILD_OUTPUT FAKE_BUILD_STATUS
        ROOT=$SOURCE
        . "$SOURCE/cmake/setup.sh"
        romsmith_build_quietly "$SCRATCH/build"
    ) 2> "$SCRATCH/said"
    echo $? > "$SCRATCH/status"
}

compiled='[1/3] Building CXX object CMakeFiles/romsmith.dir/app/main.cpp.o\n[3/3] Linking CXX executable bin/romsmith\n'

build "$compiled" 0
grep -q -- '--build .* --target romsmith' "$SCRATCH/calls" || fail "the program is not built alone: $(cat "$SCRATCH/calls")"
[ "$(cat "$SCRATCH/said")" = "romsmith: building the program in $SCRATCH/build (its first build; errors are shown in full)" ] ||
    fail "a first build says: $(cat "$SCRATCH/said")"

build "ninja: no work to do.\n" 0
[ -s "$SCRATCH/said" ] && fail "an up-to-date build says: $(cat "$SCRATCH/said")"
[ "$(cat "$SCRATCH/status")" = 0 ] || fail "an up-to-date build ends with $(cat "$SCRATCH/status")"

build "$compiled" 0
grep -q '(after a change; ' "$SCRATCH/said" || fail "a rebuild says: $(cat "$SCRATCH/said")"

build '[1/3] Building CXX object x.o\nFAILED: x.o\nx.cpp:1: error: expected ;\n' 1
grep -q 'x.cpp:1: error: expected ;' "$SCRATCH/said" || fail "a failed build hides its errors: $(cat "$SCRATCH/said")"
[ "$(cat "$SCRATCH/status")" = 2 ] || fail "a failed build ends with $(cat "$SCRATCH/status")"

[ "$failures" -eq 0 ] && echo "quiet build: all good"
exit $((failures > 0))
