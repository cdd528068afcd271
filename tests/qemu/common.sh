# Shared by the QEMU tests (run.sh, boot-image.sh): sourced, not run;
# expects ROOT and TEST_NAME ("QEMU test").

SEABIOS=/usr/share/seabios/bios-256k.bin
# The chip the system flash answers as: Intel 28F002-T, 256 KB, Intel
# commands.
MAKER_CODE=0x89
DEVICE_CODE=0x7c
CHIP_TEXT="Intel 28F002-T"

START=$(date +%s)
skip() { echo "SKIP: $TEST_NAME: $*"; exit 0; }
die() { echo "$TEST_NAME: $*" >&2; exit 1; }
elapsed() { echo $(( $(date +%s) - START )); }

passed=0
failed=0
check() { # check DESCRIPTION COMMAND...
    local what=$1; shift
    if "$@"; then echo "  ok    $what"; passed=$((passed + 1)); else echo "  FAIL  $what"; failed=$((failed + 1)); fi
}
has() { grep -a -qF -- "$2" "$1"; }

# make_new_image FILE: an image that differs from SeaBIOS in every byte
# and has no FFh byte: the emulated flash clears only 4 KB per erase, and a
# program overwrites, so only a byte that is programmed lands (the program
# skips FFh bytes).
make_new_image() {
    tr '\000-\375\376\377' '\001-\376\000\001' < "$SEABIOS" > "$1"
    if LC_ALL=C grep -q $'\xff' "$1"; then die "the new image has an FFh byte"; fi
}
