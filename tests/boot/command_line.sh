#!/usr/bin/env bash
# The boot image's reading of ROMSMITH.CMD (packaging/boot/command-line.sh),
# in the shell the image runs it with (busybox sh, else sh): the words the
# program gets, --poweroff taken out, and nothing of the line run by the
# shell, since the file comes from any stick.
#
#   tests/boot/command_line.sh SOURCE_DIR
set -u
SOURCE=$(cd "${1:?usage: command_line.sh SOURCE_DIR}" && pwd) || exit 1
READER=$SOURCE/packaging/boot/command-line.sh
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
SHELL_RUN=(sh)
command -v busybox > /dev/null && SHELL_RUN=(busybox sh)

# The words as the program receives them, one [word] each, then the
# POWEROFF decision; run in WORK, where a file named like a glob's match
# lies to show that * stays a word.
cat > "$WORK/show.sh" << 'SHOW'
. "$1"
command_words "$2"
set -f
# shellcheck disable=SC2086 # split as the init splits it
set -- $WORDS
set +f
for word in "$@"; do printf '[%s]' "$word"; done
echo " poweroff=$POWEROFF"
SHOW
touch "$WORK/NEW.BIN"

failed=0
# case LINE EXPECTED: LINE (printf format) as ROMSMITH.CMD gives EXPECTED.
case_of() {
    local line=$1 expected=$2 got
    printf -- "$line" > "$WORK/ROMSMITH.CMD"
    got=$(cd "$WORK" && "${SHELL_RUN[@]}" show.sh "$READER" ROMSMITH.CMD 2>&1)
    if [ "$got" != "$expected" ]; then
        echo "FAIL: ROMSMITH.CMD $(printf %q "$(printf -- "$line")")"
        echo "  expected: $expected"
        echo "  got:      $got"
        failed=1
    fi
}
case_of '-LOG -E NEW.BIN --poweroff\r\n' '[-LOG][-E][NEW.BIN] poweroff=yes'
case_of '-LOG -E NEW.BIN\r\n' '[-LOG][-E][NEW.BIN] poweroff=no'
case_of '\t-SAVE  OLD.BIN\t-QUIT   --poweroff  \r\n-E NEW.BIN\r\n' '[-SAVE][OLD.BIN][-QUIT] poweroff=yes'
case_of '--poweroff -LOG\n' '[--poweroff][-LOG] poweroff=no'
case_of '--poweroff' ' poweroff=yes'
case_of '' ' poweroff=no'
# A file saved by Notepad: a byte-order mark before the first word.
case_of '\357\273\277-LOG -E NEW.BIN --poweroff\r\n' '[-LOG][-E][NEW.BIN] poweroff=yes'
case_of '\357\273\277\r\n' ' poweroff=no'
case_of '-E *.BIN ?EW.BIN' '[-E][*.BIN][?EW.BIN] poweroff=no'
case_of '-SAVE "OLD FILE.BIN" '"'"'A B'"'"' --keys=@\\\\e\n' "[-SAVE][\"OLD][FILE.BIN\"]['A][B'][--keys=@\\\\e] poweroff=no"
# Shell syntax in the line stays the program's words, and runs nothing.
case_of '-LOG $(touch RAN1) `touch RAN2`; touch RAN3 | touch RAN4 && touch RAN5 >RAN6 ${HOME}\n' \
    '[-LOG][$(touch][RAN1)][`touch][RAN2`;][touch][RAN3][|][touch][RAN4][&&][touch][RAN5][>RAN6][${HOME}] poweroff=no'
for ran in "$WORK"/RAN*; do
    [ -e "$ran" ] || continue
    echo "FAIL: a command of ROMSMITH.CMD was run: ${ran##*/} exists"
    failed=1
done
[ "$failed" -eq 0 ] && echo "command_line: all cases passed (${SHELL_RUN[*]})"
exit "$failed"
