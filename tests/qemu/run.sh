#!/usr/bin/env bash
# The program on real PCs: QEMU's pc (440FX + PIIX3) and q35 (Q35 + ICH9)
# machines under TCG, each with a writable system flash whose chip codes are
# those of an Intel-command chip of the tables. Inside each guest RomSmith
# runs with --hardware=native: it saves the BIOS, saves the CMOS settings
# and flashes a new image; then the host compares the flash file with that
# image. Nothing of the native backend ever runs on this machine: the static
# binary (a test build, with the hooks that show the backend's refusals)
# and a small helper that drops CAP_SYS_BOOT are only packed into the
# guest's initramfs.
#
#   tests/qemu/run.sh [--install]
#
# --install: install the Debian packages the test needs (as root).
# Prints "SKIP: ..." and exits 0 when the tools are missing. Exits 1 when a
# check failed. Bounded: each boot by QEMU_BOOT_TIMEOUT seconds (900: three
# whole flashes of about two minutes each under TCG, longer on a loaded
# machine), the whole test by QEMU_TOTAL_TIMEOUT (1200). A guest console silent
# for QEMU_WAKE_AFTER seconds (30) has its serial port woken; one silent for
# QEMU_STALL_TIMEOUT seconds (300) has stalled: its tasks are dumped, and it
# boots once more.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE=$ROOT/tests/qemu
WORK=${ROMSMITH_QEMU_WORK:-$ROOT/build/qemu}
BOOT_TIMEOUT=${QEMU_BOOT_TIMEOUT:-900}
TOTAL_TIMEOUT=${QEMU_TOTAL_TIMEOUT:-1200}
STALL_TIMEOUT=${QEMU_STALL_TIMEOUT:-300}
WAKE_AFTER=${QEMU_WAKE_AFTER:-30}
MACHINES=${QEMU_MACHINES:-pc q35}
# The guest's clock: the time-stamp counter, which TCG reads cheaply, so a
# busy wait on clock_gettime costs microseconds, not a trip to the HPET.
GUEST_CLOCK=${QEMU_GUEST_CLOCK-clocksource=tsc tsc=reliable}

TEST_NAME="QEMU test"
. "$HERE/common.sh"

if [ "${1:-}" = --install ]; then
    . "$ROOT/cmake/setup.sh"
    romsmith_install_qemu || exit 0
fi

for tool in qemu-system-x86_64 cpio dpkg-deb apt-get cmake ninja cc; do
    command -v "$tool" > /dev/null || skip "$tool is not installed"
done
BUSYBOX=/bin/busybox
file -L "$BUSYBOX" 2>/dev/null | grep -q 'statically linked' || skip "no static busybox (busybox-static)"
[ -f "$SEABIOS" ] || skip "no SeaBIOS image (seabios)"
[ -f /usr/lib/x86_64-linux-gnu/libc.a ] || skip "no static C library (libc6-dev)"

mkdir -p "$WORK" || die "cannot create $WORK"

# --- the static binary --------------------------------------------------------
echo "QEMU test: building a static binary"
# The test build has the hooks that show the backend's refusals
# (ROMSMITH_TEST_HOOKS), which a shipped program never has.
if [ ! -f "$WORK/build/build.ninja" ] || ! grep -q '^ROMSMITH_TEST_HOOKS:BOOL=ON' "$WORK/build/CMakeCache.txt"; then
    cmake -S "$ROOT" -B "$WORK/build" -G Ninja -DROMSMITH_BENCHMARKS=OFF -DROMSMITH_TEST_HOOKS=ON \
        -DCMAKE_PROJECT_INCLUDE="$ROOT/cmake/static/static.cmake" -Dtomlplusplus_DIR="$ROOT/cmake/static" \
        > "$WORK/cmake.log" 2>&1 || die "cmake failed (see $WORK/cmake.log)"
fi
cmake --build "$WORK/build" --target romsmith > "$WORK/build.log" 2>&1 || die "build failed (see $WORK/build.log)"
BINARY=$WORK/build/bin/romsmith
file "$BINARY" | grep -q 'statically linked' || die "$BINARY is not statically linked"
# The guest's helper that runs a program without CAP_SYS_BOOT.
DROP_BOOT=$WORK/drop_boot_capability
cc -static -O2 -Wall -Wextra -Werror -o "$DROP_BOOT" "$HERE/drop_boot_capability.c" > "$WORK/helper.log" 2>&1 ||
    die "the helper did not build (see $WORK/helper.log)"
# The host's check of the guest's --json result against the schema.
CHECK_RESULT=$WORK/check_result
c++ -std=c++20 -O1 -Wall -Wextra -Werror -I "$ROOT/tests" -o "$CHECK_RESULT" "$HERE/check_result.cpp" \
    > "$WORK/check_result.log" 2>&1 || die "the result check did not build (see $WORK/check_result.log)"

# --- a Debian kernel, unpacked from its package without installing it -----------
KERNEL=$(ls "$WORK"/kernel/boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1)
if [ -z "$KERNEL" ]; then
    echo "QEMU test: fetching a Debian kernel"
    package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
    if [ -z "$package" ] && [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq > /dev/null 2>&1
        package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
    fi
    [ -n "$package" ] || skip "cannot find the versioned linux-image package"
    rm -rf "$WORK/kernel" && mkdir -p "$WORK/kernel" || die "cannot create $WORK/kernel"
    (cd "$WORK/kernel" && apt-get download -q -o APT::Sandbox::User=root "$package" > download.log 2>&1) ||
        skip "apt-get download $package failed (see $WORK/kernel/download.log)"
    dpkg-deb --fsys-tarfile "$WORK"/kernel/"$package"_*.deb | tar -x -C "$WORK/kernel" ./boot ||
        die "cannot unpack $package"
    rm -f "$WORK"/kernel/*.deb
    KERNEL=$(ls "$WORK"/kernel/boot/vmlinuz-* | sort -V | tail -n 1)
fi
echo "QEMU test: kernel $(basename "$KERNEL")"

# --- the images ---------------------------------------------------------------------
IMAGES=$WORK/images
mkdir -p "$IMAGES"
make_new_image "$IMAGES/new.bin"
# The network card's expansion ROM: 64 KB, a ROM header and a pattern.
{ printf '\x55\xaa\x80'; head -c 65533 "$SEABIOS"; } > "$IMAGES/card.rom"

# --- the initramfs ------------------------------------------------------------------
ROOTFS=$WORK/rootfs
rm -rf "$ROOTFS" && mkdir -p "$ROOTFS"/{bin,dev,proc,sys,run,tmp} || die "cannot create $ROOTFS"
cp "$BUSYBOX" "$ROOTFS/bin/busybox"
cp "$HERE/guest/init" "$ROOTFS/init"
cp "$HERE/guest/keys" "$ROOTFS/keys"
cp "$HERE/guest/menu-keys" "$ROOTFS/menu-keys"
cp "$HERE/guest/card-keys" "$ROOTFS/card-keys"
cp "$HERE/guest/scan-keys" "$ROOTFS/scan-keys"
strip -o "$ROOTFS/romsmith" "$BINARY" 2>/dev/null || cp "$BINARY" "$ROOTFS/romsmith"
cp "$DROP_BOOT" "$ROOTFS/drop_boot_capability"
cp "$IMAGES/new.bin" "$ROOTFS/new.bin"
chmod 755 "$ROOTFS/init" "$ROOTFS/romsmith" "$ROOTFS/drop_boot_capability"
(cd "$ROOTFS" && find . | sort | cpio -o -H newc --quiet) > "$WORK/initramfs.cpio" || die "cpio failed"

# --- the guests ---------------------------------------------------------------------
# in_order LOG PREFIX TEXT...: lines starting with PREFIX hold the texts in
# that order (each after the one before).
in_order() {
    local log=$1 prefix=$2; shift 2
    grep -a -F -- "$prefix" "$log" | tr -d '\r' | awk -v texts="$(printf '%s\n' "$@")" '
        BEGIN { n = split(texts, want, "\n"); if (want[n] == "") n--; i = 1 }
        i <= n && index($0, want[i]) { i++ }
        END { exit !(i > n) }'
}
line() { grep -a -F -- "$2" "$1" | head -n 1 | tr -d '\r'; }

# One boot of a guest, bounded by LIMIT seconds, with its console watched.
# Under TCG the guest's serial port now and then loses its transmit
# interrupt: the console's output stops, and whatever writes to it (the
# guest's script) sleeps for good, every task asleep and no timer armed.
# Any interrupt of the port sends the rest, so after WAKE_AFTER seconds of
# silence, and every WAKE_AFTER seconds while it lasts, a blank goes to the
# port's input, which the guest neither reads nor echoes. A console silent
# for STALL_TIMEOUT seconds all the same has stalled: its tasks are dumped
# by SysRq over the serial line (a break, then a key), for the record, the
# guest is stopped and $WORK/MACHINE.stalled says so.
boot_once() { # boot_once MACHINE LIMIT
    local machine=$1 limit=$2 log=$WORK/$1.console flash=$WORK/$1.flash.bin input=$WORK/$1.input
    cp "$SEABIOS" "$flash"
    rm -f "$input" "$WORK/$machine.stalled" && mkfifo "$input" || { echo 124 > "$WORK/$machine.rc"; return; }
    local t0=$(date +%s)
    timeout --kill-after=10 "$limit" qemu-system-x86_64 -machine "$machine" -accel tcg -m 512M -smp 1 \
        -nographic -no-reboot -nic none \
        -drive if=pflash,format=raw,file="$flash" \
        -global driver=cfi.pflash01,property=id1,value=$MAKER_CODE \
        -global driver=cfi.pflash01,property=id3,value=$DEVICE_CODE \
        -device e1000,addr=03.0,romfile="$IMAGES/card.rom" \
        -device pci-bridge,addr=05.0,chassis_nr=1 \
        -kernel "$KERNEL" -initrd "$WORK/initramfs.cpio" \
        -append "console=ttyS0 panic=-1 quiet sysrq_always_enabled $GUEST_CLOCK romsmith_qemu_guest=1" \
        < "$input" > "$log" 2>&1 &
    local qemu=$! keys size=-1 now silent=0 woken=0 request
    # The serial line's input, kept open: the blanks, QEMU's monitor escape
    # (Ctrl-A) and SysRq's keys go through it. A guest that has just ended
    # closes it: a write then fails instead of ending this watch.
    exec {keys}> "$input"
    trap '' PIPE
    while kill -0 "$qemu" 2> /dev/null; do
        sleep 5
        now=$(stat -c %s "$log" 2> /dev/null || echo 0)
        if [ "$now" = "$size" ]; then silent=$((silent + 5)); else silent=0 size=$now; fi
        if [ "$silent" -gt 0 ] && [ $((silent % WAKE_AFTER)) -eq 0 ]; then
            printf ' ' >&"$keys" 2> /dev/null && woken=$((woken + 1))
        fi
        [ "$silent" -ge "$STALL_TIMEOUT" ] || continue
        echo "stalled after $(( $(date +%s) - t0 )) s, $silent s without output" > "$WORK/$machine.stalled"
        # SysRq 7 lets the dump past "quiet"'s console level, then t dumps.
        for request in 7 t; do
            printf '\001b' >&"$keys" 2> /dev/null
            sleep 1
            printf '%s' "$request" >&"$keys" 2> /dev/null
            sleep 2
        done
        sleep 10
        kill "$qemu" 2> /dev/null
        break
    done
    wait "$qemu"
    echo $? > "$WORK/$machine.rc"
    exec {keys}>&-
    trap - PIPE
    rm -f "$input"
    echo $(( $(date +%s) - t0 )) > "$WORK/$machine.seconds"
    echo "$woken" > "$WORK/$machine.woken"
}

# Each guest runs in the background; both fit the time bound together. A
# guest that stalled boots once more, on a fresh flash; the stalled console
# is kept beside the new one.
boot() { # boot MACHINE
    local machine=$1 attempt left limit
    for attempt in 1 2; do
        left=$(( TOTAL_TIMEOUT - $(elapsed) ))
        limit=$(( BOOT_TIMEOUT < left ? BOOT_TIMEOUT : left ))
        if [ "$limit" -le 10 ]; then
            echo "out of time" >> "$WORK/$machine.console"
            echo 124 > "$WORK/$machine.rc"
            return
        fi
        boot_once "$machine" "$limit"
        [ -f "$WORK/$machine.stalled" ] && [ "$attempt" = 1 ] || return
        mv "$WORK/$machine.console" "$WORK/$machine.stalled-console"
        mv "$WORK/$machine.stalled" "$WORK/$machine.stalled-once"
    done
}

checks() { # checks MACHINE
    local machine=$1 log=$WORK/$1.console flash=$WORK/$1.flash.bin
    local rc seconds expected_sha end_line
    rc=$(cat "$WORK/$machine.rc" 2>/dev/null || echo none)
    seconds=$(cat "$WORK/$machine.seconds" 2>/dev/null || echo "?")
    echo "QEMU test: $machine guest ran $seconds s (qemu exit $rc), console in $log;" \
        "its serial port was woken $(cat "$WORK/$machine.woken" 2>/dev/null || echo 0) times after a silence"
    if [ -f "$WORK/$machine.stalled-once" ]; then
        echo "QEMU test: $machine guest's first boot $(cat "$WORK/$machine.stalled-once"); it booted again." \
            "Its console, with the tasks SysRq showed: $WORK/$machine.stalled-console"
        grep -a "^GUEST" "$WORK/$machine.stalled-console" | tail -n 1 | sed "s/^/  $machine stalled after: /"
        # The tasks of the guest's own scripts and of the program, with their
        # call traces, from SysRq's dump.
        tr -d '\r' < "$WORK/$machine.stalled-console" | awk -v machine="$machine" '
            /task:/ { show = match($0, /task:(init|sh|romsmith|sed|grep|usleep|sleep) /) }
            show && (/task:|RIP:|\+0x/) && shown < 100 { print "  " machine " stalled: " $0; shown++ }'
    fi
    expected_sha=$(sha256sum "$SEABIOS" | cut -d' ' -f1)
    end_line=$(printf -- '-%.0s' {1..78})
    check "$machine: guest powered off by itself" test "$rc" = 0 -a ! -f "$WORK/$machine.stalled"
    check "$machine: guest checks passed (QEMU, marker)" has "$log" "GUEST guest ok"
    check "$machine: -SAVE -QUIT ended with exit code 0" has "$log" "GUEST save rc=0"
    check "$machine: chip identified as $CHIP_TEXT" has "$log" "Flash ROM chip detected: $CHIP_TEXT"
    check "$machine: CMOS size 128 bytes" has "$log" "CMOS size detected: 128b"
    check "$machine: saved image equals the host's flash file" \
        test "$(line "$log" "GUEST save size=")" = "GUEST save size=$(stat -c %s "$SEABIOS") sha256=$expected_sha"
    check "$machine: the save log ends with its end line" \
        test "$(line "$log" "GUEST save last-log-line:")" = "GUEST save last-log-line: $end_line"
    check "$machine: --verify of the saved image ended with exit code 0" \
        bash -c "grep -a -q 'GUEST verify-same rc=0' '$log' &&
                 grep -a -q 'GUEST verify-same log: .*The chip holds saved.bin' '$log'"
    check "$machine: --verify of a changed copy ended with exit code 7 and the verify detail" \
        bash -c "grep -a -q 'GUEST verify-changed rc=7' '$log' &&
                 grep -a -q 'GUEST verify-changed log: .*Verify FAILED at 00001000' '$log' &&
                 grep -a -q 'GUEST verify-changed log: .*The chip does not hold /tmp/verify-changed.bin' '$log'"
    check "$machine: --verify opened the gate for detection and closed it before the compare" \
        in_order "$log" "GUEST verify-changed log: " "Flash write access on" "System ROM selected" \
            "Flash write access off" "Comparing the chip with" "Exiting RomSmith..."
    check "$machine: --verify opened the gate once only" \
        test "$(grep -a -c 'GUEST verify-changed log: .*Flash write access on' "$log")" = 1
    grep -a "^GUEST json result: " "$log" | tr -d '\r' | sed 's/^GUEST json result: //' > "$WORK/$machine.result.json"
    check "$machine: --json of a comparison that differs: exit code 7, written whole to the schema" \
        bash -c "grep -a -q 'GUEST json rc=7' '$log' &&
                 '$CHECK_RESULT' '$ROOT/docs/result.schema.json' '$WORK/$machine.result.json'"
    check "$machine: --json names the native backend, the chip and where the chip first differs" \
        bash -c "grep -q '\"backend\": \"native\"' '$WORK/$machine.result.json' &&
                 grep -q '\"exit_code\": 7' '$WORK/$machine.result.json' &&
                 grep -q '\"first_difference\": 4096' '$WORK/$machine.result.json' &&
                 grep -q '\"name\": \"${CHIP_TEXT#* } ' '$WORK/$machine.result.json'"
    check "$machine: -CMOSS saved 114 bytes" has "$log" "GUEST cmos size=114"
    check "$machine: -PCIROM -SAVE -QUIT ended with exit code 0" has "$log" "GUEST card rc=0"
    check "$machine: the card was chosen with the keys and its ROM mapped" has "$log" "PCI expansion ROM at 00:03:00 selected"
    check "$machine: the saved card ROM equals the card's ROM file" \
        test "$(line "$log" "GUEST card size=")" = "GUEST card size=65536 sha256=$(sha256sum "$IMAGES/card.rom" | cut -d' ' -f1)"
    check "$machine: the menus ran on the keys and quit (exit code 0)" \
        test "$(line "$log" "GUEST menu rc=")" = "GUEST menu rc=0"
    check "$machine: the menus ran in interactive mode" has "$log" "RomSmith running in interactive mode"
    check "$machine: the write gate reads closed while the menus wait for a key" \
        has "$log" "GUEST wait gate while the menus wait for a key: closed"
    check "$machine: the waiting menus ended on Escape (exit code 0)" has "$log" "GUEST wait rc=0"
    check "$machine: a second run meanwhile was refused: the machine is in use (exit code 2)" \
        bash -c "grep -a -q 'GUEST second rc=2' '$log' &&
                 grep -a -q 'GUEST second stderr: .*/run/romsmith.lock: the machine is in use by another run of RomSmith' '$log'"
    check "$machine: the second run wrote nothing" test "$(line "$log" "GUEST second wrote:")" = "GUEST second wrote: "
    check "$machine: the write gate reads open while the chip is written" \
        has "$log" "GUEST term gate during the write: open"
    check "$machine: the gate opened for detection, closed, opened for the write and closed after it" \
        in_order "$log" "GUEST flash log: " "Flash write access on" "System ROM selected" "Flash write access off" \
            "Flashing BIOS including BootBlock" "Flash write access on" "Flashing 262144b long BIOS image to 0" \
            "Flash write access off" "Flashing completed successfully" "Exiting RomSmith..."
    check "$machine: --dry-run -E ended with exit code 0" has "$log" "GUEST dryrun rc=0"
    check "$machine: the dry run verified on the twin and wrote nothing" \
        bash -c "grep -a -q 'GUEST dryrun log: .*Dry run: verification passed' '$log' &&
                 grep -a -q 'GUEST dryrun log: .*Dry run: the chip was not written' '$log'"
    check "$machine: the dry run's result equals the new image" \
        test "$(line "$log" "GUEST dryrun result")" = "GUEST dryrun result sha256=$(sha256sum "$IMAGES/new.bin" | cut -d' ' -f1)"
    check "$machine: an all-FFh image was refused (exit code 1)" \
        bash -c "grep -a -q 'GUEST erased rc=1' '$log' && grep -a -q 'GUEST erased log: .*Image refused: every byte of the image is FFh' '$log'"
    check "$machine: -BASE 00100000 was refused (exit code 1)" \
        bash -c "grep -a -q 'GUEST ram rc=1' '$log' && grep -a -q 'GUEST ram log: .*Chip base 00100000 is not flash' '$log'"
    check "$machine: -BASE FF800000 (the lock registers) was refused (exit code 1)" \
        bash -c "grep -a -q 'GUEST fwh rc=1' '$log' &&
                 grep -a -q 'GUEST fwh log: .*Chip base FF800000 is not flash: it lies outside the flash \(window\|range the chipset decodes,\) FF[0-9A-F]*-FFFFFFFF' '$log'"
    local run
    for run in nochip nochipjedec; do
        check "$machine: $run: -BASE FFC00000, where no chip is, was refused or failed within seconds (exit code 1)" \
            bash -c "grep -a -q 'GUEST $run rc=1' '$log' &&
                     grep -a -q 'GUEST $run log: .*\(Chip base FFC00000 is not flash\|No chip answers at FFC00000\)' '$log' &&
                     grep -a -q 'GUEST $run seconds=[0-9] \|GUEST $run seconds=[1-5][0-9] ' '$log'"
        check "$machine: $run: that run left the gate closed" \
            bash -c "grep -a -q 'GUEST $run seconds=.* gate at the end: \(closed\|none\)' '$log'"
        check "$machine: $run: and its log ends with its end line" \
            test "$(line "$log" "GUEST $run last-log-line:")" = "GUEST $run last-log-line: $end_line"
    done
    check "$machine: -SAVE of a window that is not flash ended with exit code 1 and no file" \
        bash -c "grep -a -q 'GUEST refusedsave rc=1' '$log' && grep -a -q 'GUEST refusedsave file: none' '$log'"
    check "$machine: after them the chip still holds SeaBIOS" \
        test "$(line "$log" "GUEST unchanged sha256=")" = "GUEST unchanged sha256=$expected_sha"
    check "$machine: nothing was archived before the real flash" has "$log" "GUEST archives before the flash: 0"
    check "$machine: SIGTERM during -E ended the run as Ctrl-Break (exit code 255)" has "$log" "GUEST term rc=255"
    check "$machine: the SIGTERM run's log ends with its end line" \
        test "$(line "$log" "GUEST term last-log-line:")" = "GUEST term last-log-line: $end_line"
    check "$machine: the flash under way when SIGTERM came was verified" \
        bash -c "grep -a -q 'GUEST term log: .*Flashing completed successfully' '$log'"
    local after_term
    after_term=$(line "$log" "GUEST after-term sha256=")
    check "$machine: after SIGTERM the chip holds the new image or the old one" \
        bash -c "[ '$after_term' = 'GUEST after-term sha256=$(sha256sum "$IMAGES/new.bin" | cut -d' ' -f1)' ] ||
                 [ '$after_term' = 'GUEST after-term sha256=$expected_sha' ]"
    check "$machine: the SIGTERM run archived the chip as it was before" \
        test "$(line "$log" "GUEST term archive sha256=")" = "GUEST term archive sha256=$expected_sha"
    check "$machine: -E flashed and verified (exit code 0)" has "$log" "GUEST flash rc=0"
    check "$machine: the flash archived the chip as it was before" \
        test "$(line "$log" "GUEST flash archive sha256=")" = "GUEST flash archive ${after_term#GUEST after-term }"
    check "$machine: the flash log ends with its end line" \
        test "$(line "$log" "GUEST flash last-log-line:")" = "GUEST flash last-log-line: $end_line"
    check "$machine: SIGKILL during -E left the gate open and its record in /run, mode 600" \
        bash -c "grep -a -q 'GUEST killed gate after the kill: open' '$log' &&
                 grep -a -q 'GUEST killed record after the kill: [1-9][0-9]* lines, mode 600' '$log'"
    check "$machine: the next run restored the recorded closed state first and said so" \
        in_order "$log" "GUEST recovered log: " "A run that died left flash write access on: restoring what it recorded" \
            "restored to" "Flash write access on" "Flash write access off" "Exiting RomSmith..."
    check "$machine: after that run the gate reads closed and the record is gone (exit code 0)" \
        bash -c "grep -a -q 'GUEST recovered rc=0' '$log' && grep -a -q 'GUEST recovered gate at the end: closed' '$log' &&
                 grep -a -q 'GUEST recovered record: removed' '$log'"
    check "$machine: a gate left open without a record: the next run said it found it on" \
        bash -c "grep -a -q 'GUEST unrecorded gate after the kill: open' '$log' && grep -a -q 'GUEST found-open rc=0' '$log' &&
                 grep -a -q 'GUEST found-open log: .*write access was already on (left by another program or a run that died)' '$log'"
    check "$machine: and closed it to the method's closed value, no record left" \
        bash -c "grep -a -q 'GUEST found-open .* reads [0-9A-F]*, the closed value' '$log' &&
                 grep -a -q 'GUEST found-open record: removed' '$log'"
    # The kill may land before the block was erased: then the chip still
    # holds the image and the run says so.
    check "$machine: then the chip holds the image again (exit code 0)" \
        bash -c "grep -a -q 'GUEST unrecorded-back rc=0' '$log' &&
                 grep -a -q 'GUEST unrecorded-back log: .*\(Flashing completed successfully\|The chip already holds this image\)' '$log'"
    check "$machine: a flash killed after its journal entry was written left the entry unfinished" \
        bash -c "grep -a -q 'GUEST journal-killed rc=137' '$log' && ! grep -a -q 'GUEST journal-killed entry: none' '$log'"
    check "$machine: the next run named the unfinished flash and its archive" \
        bash -c "grep -a -q 'GUEST journal-told log: .*Unfinished flash found: begun .* on the mainboard, chip .*the chip as it was is in ' '$log'"
    local journal_archive
    journal_archive=$(line "$log" "GUEST journal archive sha256=")
    check "$machine: --restore flashed the archive back and the chip holds it (exit code 0)" \
        bash -c "grep -a -q 'GUEST journal-restore rc=0' '$log' && [ '$journal_archive' != 'GUEST journal archive sha256=' ] &&
                 [ '$(line "$log" "GUEST journal-after sha256=")' = 'GUEST journal-after ${journal_archive#GUEST journal archive }' ]"
    check "$machine: after it the entry is finished and no run names it" \
        bash -c "grep -a -q 'GUEST journal-after entry: 1 finished' '$log' && ! grep -a -q 'GUEST journal-after log: .*Unfinished flash' '$log'"
    check "$machine: -E of the image the chip holds wrote nothing (exit code 0)" \
        bash -c "grep -a -q 'GUEST again rc=0' '$log' &&
                 grep -a -q 'GUEST again log: .*The chip already holds this image: nothing was written' '$log' &&
                 ! grep -a -q 'GUEST again log: .*Flashing [0-9]*b long' '$log'"
    check "$machine: -E of the image the chip holds archived nothing" has "$log" "GUEST again archives: unchanged"
    check "$machine: an image one block apart wrote that block and verified (exit code 0)" \
        bash -c "grep -a -q 'GUEST changed rc=0' '$log' &&
                 grep -a -q 'GUEST changed out: 1 of 5 blocks changed' '$log' &&
                 grep -a -q 'GUEST changed out: Verification passed' '$log' &&
                 grep -a -q 'GUEST changed-back rc=0' '$log' &&
                 grep -a -q 'GUEST changed-back out: 1 of 5 blocks changed' '$log'"
    check "$machine: --json told that flash: native backend, its verification, archive, journal, exit code 0" \
        bash -c "grep -a -q 'GUEST changed json: .*\"backend\": \"native\"' '$log' &&
                 grep -a -q 'GUEST changed json: .*\"outcome\": \"Verification passed\"' '$log' &&
                 grep -a -q 'GUEST changed json:   \"archive\": \"/run/romsmith/data/romsmith/backups/.*_system_897C.bin\"' '$log' &&
                 grep -a -q 'GUEST changed json:   \"journal\": \"/run/romsmith/data/romsmith/flash-journal/.*_system_897C.flash-journal\"' '$log' &&
                 grep -a -q 'GUEST changed json:   \"exit_code\": 0,' '$log'"
    check "$machine: the host's flash file now equals the new image" cmp -s "$flash" "$IMAGES/new.bin"
    check "$machine: every PCI configuration register reads its old value" has "$log" "GUEST config restored"
    check "$machine: the method's registers read their old values" \
        bash -c "grep -a -q 'GUEST register .* its value before' '$log' && ! grep -a -q 'no device reads' '$log'"
    grep -a "GUEST register " "$log" | sed "s/^GUEST /  $machine: /"
    check "$machine: with rtc_cmos bound the backend refused to start (exit code 2)" \
        bash -c "grep -a -q 'GUEST drivers rc=2' '$log' && grep -a -q 'GUEST drivers stderr: .*rtc_cmos is bound to .* unbind' '$log'"
    check "$machine: -CTFLASH without a port was refused (exit code 2)" \
        bash -c "grep -a -q 'GUEST ctflash rc=2' '$log' && grep -a -q \"GUEST ctflash stderr: .*-CTFLASH needs the card's port\" '$log'"
    check "$machine: the test build's writes to CFBh and 70h (doublewords) and CF9h were refused and counted" \
        bash -c "grep -a -q 'GUEST hook rc=0' '$log' &&
                 grep -a -q 'GUEST hook stderr: romsmith: the native backend refused 3 accesses; the last: output to port 0CF9, which is not on the allow-list' '$log'"
    check "$machine: a doubleword to the CMOS index 70h was refused by the test hook" \
        has "$log" "GUEST hook stderr: romsmith test: doubleword write to port 0070: refused: output to port 0070 as a doubleword, a width it is not open for"
    check "$machine: -CTFLASH 3F4 without the floppy driver was refused (exit code 2)" \
        bash -c "grep -a -q 'GUEST ctflash-floppy driver: absent' '$log' && grep -a -q 'GUEST ctflash-floppy rc=2' '$log' &&
                 grep -a -q 'GUEST ctflash-floppy stderr: .*port 03F4, given with -CTFLASH, belongs to the floppy controller' '$log'"
    check "$machine: the card scan sized the card's ROM register with its enable bit clear (read back through sysfs)" \
        bash -c "grep -a -q 'GUEST scan stderr: romsmith test: 00:03.0 register 30 written FFFFFFFE, reads FFFF0000' '$log' &&
                 ! grep -a -E -q 'GUEST scan stderr: romsmith test: .* reads [0-9A-F]{7}[13579BDF],' '$log'"
    check "$machine: the card scan left the bridge alone" \
        has "$log" "PCI function 00:05:00 has a type-01 header (a bridge): not probed"
    check "$machine: the card scan ended on Escape (exit code 0)" has "$log" "GUEST scan rc=0"
    check "$machine: -REBOOT that cannot restart ended through the exit chain (exit code 1)" \
        bash -c "grep -a -q 'GUEST reboot rc=1' '$log' && grep -a -q 'GUEST reboot stderr: .*PID namespace of its own' '$log'"
    check "$machine: that run's log ends with its end line" \
        test "$(line "$log" "GUEST reboot last-log-line:")" = "GUEST reboot last-log-line: $end_line"
    check "$machine: --dry-run -E -REBOOT left the restart out (exit code 0)" \
        bash -c "grep -a -q 'GUEST dryreboot rc=0' '$log' && ! grep -a -q 'GUEST dryreboot stderr: .*restarted' '$log'"
    check "$machine: that run said so and ended through the exit procedures" \
        in_order "$log" "GUEST dryreboot log: " "Dry run: verification passed" \
            "Dry run: the restart (-REBOOT) was left out" "Exiting RomSmith..." "Turning off logging"
    check "$machine: and its log ends with its end line" \
        test "$(line "$log" "GUEST dryreboot last-log-line:")" = "GUEST dryreboot last-log-line: $end_line"
    check "$machine: -REBOOT without CAP_SYS_BOOT was refused (exit code 1)" \
        bash -c "grep -a -q 'GUEST nocap rc=1' '$log' &&
                 grep -a -q 'GUEST nocap stderr: .*-REBOOT needs CAP_SYS_BOOT, which this process does not hold' '$log'"
    check "$machine: that run closed the gate and ended through the exit procedures" \
        in_order "$log" "GUEST nocap log: " "Flash write access on" "Flash write access off" \
            "The chip already holds this image" "Exiting RomSmith..." "Turning off logging"
    check "$machine: and its log ends with its end line" \
        test "$(line "$log" "GUEST nocap last-log-line:")" = "GUEST nocap last-log-line: $end_line"
    check "$machine: no other access was refused" \
        bash -c "! grep -a -v 'GUEST drivers\|GUEST ctflash\|GUEST reboot\|GUEST erased\|GUEST hook\|GUEST second\|GUEST nocap\|GUEST nochip\|GUEST refusedsave' '$log' |
                 grep -a -q 'refused'"
    case $machine in
        pc) check "pc: chipset identified as Intel Natoma 440FX" has "$log" "Chipset detected: Intel Natoma 440FX" ;;
        q35) check "q35: chipset identified as (8086,29C0,00) + i82801IB ICH9" \
                 has "$log" "Chipset detected: (8086,29C0,00) + i82801IB ICH9" ;;
    esac
    grep -a -F "Chipset detected:" "$log" | head -n 1 | sed "s/^GUEST save log: [0-9:.]*: /  $machine: /"
    grep -a -E "GUEST flash log: .*(Flashing BIOS|Flashing completed)" "$log" | sed "s/^GUEST flash log: /  $machine: /"
    phases "$machine" "$log"
}

# The seconds of each phase of the guest's -E, from the times of its log
# lines: where a real machine's time goes (docs/performance.md).
phases() { # phases MACHINE LOG
    grep -a "^GUEST flash log: [0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "$2" | tr -d '\r' | awk -v machine="$1" '
        function at(t,  p) { split(t, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
        function mark(name) {
            if (last != "") {
                d = now - last; if (d < 0) d += 86400
                out = out sprintf("%s%s %.2f s", out == "" ? "" : ", ", name, d)
            }
            last = now
        }
        {
            sub(/^GUEST flash log: /, ""); now = at(substr($0, 1, 11))
            if ($0 ~ /RomSmith .* started:/) mark("")
            else if ($0 ~ /Flash ROM detection complete/) mark("start-up and detection")
            else if ($0 ~ /Flashing BIOS/) mark("until the write")
            else if ($0 ~ /long BIOS image to/) mark("erase and program")
            else if ($0 ~ /Flashing completed/) mark("verify")
        }
        END { if (out != "") printf "  %s: -E phases: %s\n", machine, out }'
}

rm -f "$WORK"/*.rc "$WORK"/*.seconds "$WORK"/*.woken "$WORK"/*.stalled "$WORK"/*.stalled-once "$WORK"/*.stalled-console
for machine in $MACHINES; do boot "$machine" & done
wait
for machine in $MACHINES; do checks "$machine"; done
echo "QEMU test: $passed checks passed, $failed failed, $(elapsed) s"
[ "$failed" -eq 0 ]
