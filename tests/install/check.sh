#!/usr/bin/env bash
# Installs the build into a scratch prefix and packs it as a .deb (never
# installed here): the program, its man page and its bash completion must be
# where Linux tools keep them, the man page must render, the completion
# complete, and the package name its runtime dependencies.
set -u
BUILD=$1
SOURCE=$2
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$BUILD" --prefix "$SCRATCH/prefix" > "$SCRATCH/install.txt" 2>&1 || { cat "$SCRATCH/install.txt"; fail "cmake --install"; }
for file in bin/romsmith share/man/man1/romsmith.1.gz share/bash-completion/completions/romsmith share/doc/romsmith/copyright; do
    [ -f "$SCRATCH/prefix/$file" ] || fail "not installed: $file"
done
"$SCRATCH/prefix/bin/romsmith" --version | grep -q '^RomSmith ' || fail "the installed program does not run"
"$SCRATCH/prefix/bin/romsmith" --help | grep -q -- '--hardware=emulated' || fail "--help does not name --hardware=emulated"
gzip -t "$SCRATCH/prefix/share/man/man1/romsmith.1.gz" 2> /dev/null || fail "the man page is not compressed"
grep -q '^Copyright: ' "$SCRATCH/prefix/share/doc/romsmith/copyright" || fail "the copyright file names no copyright"

if command -v man > /dev/null; then
    page=$(MANWIDTH=80 man --warnings -l "$SCRATCH/prefix/share/man/man1/romsmith.1.gz" 2> "$SCRATCH/man.err")
    [ -s "$SCRATCH/man.err" ] && { cat "$SCRATCH/man.err"; fail "man page warnings"; }
    for section in NAME SYNOPSIS "HOST OPTIONS" "PROGRAM OPTIONS" "THE DEFAULT MACHINE AND PROFILES" \
                   "REAL MACHINES" FILES "EXIT STATUS" EXAMPLES; do
        grep -q "^$section\$" <<< "$page" || fail "man page without section $section"
    done
    # Every host option --help lists, and the values it names.
    help_options=$("$SCRATCH/prefix/bin/romsmith" --help | sed -n 's/^  \(--[a-z-]*=\{0,1\}[a-z-]*\).*/\1/p')
    for option in --screen=plain $help_options; do
        grep -q -- "$option" <<< "$page" || fail "man page does not describe $option"
    done
else
    echo "SKIP: man is not installed (./run-tests installs man-db)"
fi

complete_word() {
    bash -c 'source "$1"; COMP_LINE="romsmith $2"; COMP_POINT=${#COMP_LINE}; COMP_WORDBREAKS=" "; _romsmith; printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$SCRATCH/prefix/share/bash-completion/completions/romsmith" "$1"
}
while IFS='|' read -r word expected; do
    complete_word "$word" | grep -qx -- "$expected" || fail "completion of '$word' lacks '$expected': $(complete_word "$word" | tr '\n' ' ')"
done << 'CASES'
--scr|--screen=
--screen=pl|--screen=plain
--ass|--assume=
-sav|-SAVE
/chip|/CHIPLIST
CASES

(cd "$BUILD" && cpack -G DEB -B "$SCRATCH/package" > "$SCRATCH/cpack.txt" 2>&1) || { cat "$SCRATCH/cpack.txt"; fail "cpack -G DEB"; }
deb=$(ls "$SCRATCH"/package/*.deb 2> /dev/null | head -1)
if [ -z "$deb" ]; then
    fail "no .deb made"
else
    info=$(dpkg-deb --info "$deb")
    for dependency in libncursesw6 libtomlplusplus3 libstdc++6 libc6; do
        grep -q "^ Depends:.*$dependency" <<< "$info" || fail "Depends lacks $dependency: $(grep Depends <<< "$info")"
    done
    maintainer=$(sed -n 's/^ Maintainer: //p' <<< "$info")
    expected_maintainer=$(sed -n 's/^ROMSMITH_MAINTAINER:STRING=//p' "$BUILD/CMakeCache.txt")
    [ -n "$expected_maintainer" ] || expected_maintainer=$(git -C "$SOURCE" log -1 '--format=%an <%ae>')
    [ "$maintainer" = "$expected_maintainer" ] || fail "Maintainer is '$maintainer', not '$expected_maintainer'"
    contents=$(dpkg-deb --contents "$deb")
    for file in ./usr/bin/romsmith ./usr/share/man/man1/romsmith.1.gz ./usr/share/bash-completion/completions/romsmith \
                ./usr/share/doc/romsmith/copyright; do
        grep -q " $file\$" <<< "$contents" || fail "the package lacks $file"
    done
fi
[ "$failures" -eq 0 ] && echo "install and package: all good"
exit $((failures > 0))
