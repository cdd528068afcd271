#!/usr/bin/env bash
# The boot image (./make-boot-image) on a Pentium II with 64 MB: QEMU's pc
# machine (440FX + PIIX3) with a writable system flash holding SeaBIOS and
# a FAT disk. The first boot, from the image as a CD, finds ROMSMITH.CMD
# on the disk, flashes NEW.BIN and powers off; the host then reads the disk
# and the flash file. The second boot, from the image as a hard disk (as
# written to a USB stick), has no command file: the menus come up, their
# screen is mirrored on the serial port, and keys typed on the guest's
# keyboard quit them and power the guest off. The native backend runs only
# inside the guest.
#
#   tests/qemu/boot-image.sh
#
# Prints "SKIP: ..." and exits 0 when the tools are missing; exits 1 when a
# check failed. Each boot is bounded by BOOT_IMAGE_TIMEOUT seconds (600).
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=${ROMSMITH_BOOT_IMAGE_WORK:-$ROOT/build/qemu-boot}
BOOT_TIMEOUT=${BOOT_IMAGE_TIMEOUT:-600}
TEST_NAME="boot image test"
. "$ROOT/tests/qemu/common.sh"

for tool in qemu-system-i386 mkfs.fat mcopy mdir mdel; do
    command -v "$tool" > /dev/null || skip "$tool is not installed"
done
[ -f "$SEABIOS" ] || skip "no SeaBIOS image (seabios)"

mkdir -p "$WORK" || die "cannot create $WORK"
echo "boot image test: ./make-boot-image"
if ! "$ROOT/make-boot-image" > "$WORK/make-boot-image.log" 2>&1; then
    # Not root, and packages to install: what ./make-boot-image says.
    grep -q "Run as root" "$WORK/make-boot-image.log" && skip "$(grep -A1 "Run as root" "$WORK/make-boot-image.log" | tail -n 1)"
    die "make-boot-image failed (see $WORK/make-boot-image.log)"
fi
ISO=$ROOT/build/boot/romsmith.iso
ISO_SIZE=$(stat -c %s "$ISO")
echo "boot image test: $ISO, $((ISO_SIZE / 1024)) KB"
make_new_image "$WORK/new.bin"

# A 32 MB disk with one FAT partition from 1 MB, as a USB stick comes.
DISK=$WORK/disk.img
PART=$DISK@@1M
rm -f "$DISK"
truncate -s 32M "$DISK"
# The partition table: one entry, type 0Ch (FAT32 with LBA, the type
# mkfs.fat's sticks carry), from sector 2048 to the end.
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
{ printf '\x00\xfe\xff\xff\x0c\xfe\xff\xff'; le32 2048; le32 $((32 * 2048 - 2048)); } |
    dd of="$DISK" bs=1 seek=446 conv=notrunc status=none
printf '\x55\xaa' | dd of="$DISK" bs=1 seek=510 conv=notrunc status=none
mkfs.fat -F 16 -n ROMSMITH --offset 2048 "$DISK" $((31 * 1024)) > "$WORK/mkfs.log" 2>&1 || die "mkfs.fat failed"
export MTOOLS_SKIP_CHECK=1
mcopy -i "$PART" "$WORK/new.bin" ::NEW.BIN || die "mcopy failed"
printf -- '-LOG -E NEW.BIN --poweroff\r\n' > "$WORK/ROMSMITH.CMD"
mcopy -i "$PART" "$WORK/ROMSMITH.CMD" ::ROMSMITH.CMD || die "mcopy failed"

FLASH=$WORK/flash.bin
cp "$SEABIOS" "$FLASH"
# boot NAME MEDIA...: the guest, its serial port in NAME.serial; exit code
# in NAME.rc, seconds in NAME.seconds.
boot() {
    local name=$1; shift
    local t0
    t0=$(date +%s)
    timeout --kill-after=10 "$BOOT_TIMEOUT" qemu-system-i386 -machine pc -cpu pentium2 -m 64 -accel tcg -smp 1 \
        -display none -vga std -no-reboot -nic none \
        -drive if=pflash,format=raw,file="$FLASH" \
        -global driver=cfi.pflash01,property=id1,value=$MAKER_CODE \
        -global driver=cfi.pflash01,property=id3,value=$DEVICE_CODE \
        -serial file:"$WORK/$name.serial" "$@" < /dev/null > "$WORK/$name.qemu" 2>&1
    echo $? > "$WORK/$name.rc"
    echo $(($(date +%s) - t0)) > "$WORK/$name.seconds"
}

# --- the first boot: the command file -----------------------------------------------
echo "boot image test: boot from the image as a CD, with ROMSMITH.CMD"
boot command -drive file="$DISK",format=raw,if=ide,index=0 -drive file="$ISO",format=raw,if=ide,index=2,media=cdrom -boot d
echo "boot image test: the guest ran $(cat "$WORK/command.seconds") s (qemu exit $(cat "$WORK/command.rc"))"
OUT_FILE=$WORK/ROMSMITH.OUT
rm -f "$OUT_FILE"
mcopy -n -i "$PART" ::ROMSMITH.OUT "$OUT_FILE" 2> /dev/null
archive=$(mdir -b -i "$PART" ::ROMSMITH/BACKUPS 2> /dev/null | grep -a '_system_' | head -n 1)
rm -f "$WORK/archive.bin"
[ -n "$archive" ] && mcopy -n -i "$PART" "$archive" "$WORK/archive.bin"
check "command: the guest powered off by itself" test "$(cat "$WORK/command.rc")" = 0
check "command: the image booted the kernel and found the disk" has "$WORK/command.serial" "romsmith-boot: Working on /dev/sda1"
check "command: the kernel's rtc_cmos was unbound" has "$WORK/command.serial" "Unbound the kernel driver rtc_cmos"
check "command: ROMSMITH.OUT was written beside ROMSMITH.CMD" test -s "$OUT_FILE"
check "command: ROMSMITH.OUT says the flash verified" \
    bash -c "grep -a -q 'Verification passed' '$OUT_FILE' && grep -a -q 'Flashing completed successfully' '$OUT_FILE'"
check "command: ROMSMITH.OUT ends with exit code 0" \
    bash -c "tail -n 1 '$OUT_FILE' | grep -q '^RomSmith ended with exit code 0'"
check "command: the archive on the disk holds the flash from before" cmp -s "$WORK/archive.bin" "$SEABIOS"
check "command: the flash file holds NEW.BIN" cmp -s "$FLASH" "$WORK/new.bin"
check "command: the log went to the disk" bash -c "mdir -b -i '$PART' :: | grep -q ROMSMITH.LOG"

# --- the second boot: the menus ------------------------------------------------------
# Keys come through QEMU's monitor (sendkey: the PC keyboard), each when
# the serial port shows that the guest waits for it.
echo "boot image test: boot from the image as a hard disk, without ROMSMITH.CMD"
mdel -i "$PART" ::ROMSMITH.CMD
# The new image is no BIOS the guest could start from.
cp "$SEABIOS" "$FLASH"
MONITOR=$WORK/monitor
rm -f "$MONITOR.in" "$MONITOR.out"
mkfifo "$MONITOR.in" "$MONITOR.out"
SERIAL=$WORK/menus.serial
rm -f "$SERIAL"
boot menus -drive file="$ISO",format=raw,if=ide,index=0 -drive file="$DISK",format=raw,if=ide,index=1 -boot c \
    -monitor pipe:"$MONITOR" &
guest=$!
cat "$MONITOR.out" > "$WORK/monitor.log" &
exec 3> "$MONITOR.in"
# wait_for TEXT: until the serial port has shown TEXT, or the guest ended.
wait_for() {
    while ! grep -a -q -F -- "$1" "$SERIAL" 2> /dev/null; do
        kill -0 $guest 2> /dev/null || return 1
        sleep 1
    done
}
wait_for "Flash BIOS image INCLUDING bootblock" && sleep 2 && echo "sendkey esc" >&3
wait_for "R: run RomSmith again" && sleep 1 && echo "sendkey p" >&3
wait $guest
exec 3>&-
echo "boot image test: the guest ran $(cat "$WORK/menus.seconds") s (qemu exit $(cat "$WORK/menus.rc"))"
check "menus: the image booted from a hard disk and found the disk with the ROMSMITH folder" \
    has "$SERIAL" "romsmith-boot: Working on /dev/sdb1"
check "menus: the serial port mirrored the menus" has "$SERIAL" "Flash BIOS image INCLUDING bootblock"
check "menus: Escape ended the program (exit code 0)" has "$SERIAL" "RomSmith ended with exit code 0"
check "menus: P powered the guest off" \
    bash -c "grep -a -q 'romsmith-boot: Powering off' '$SERIAL' && [ \"\$(cat '$WORK/menus.rc')\" = 0 ]"
check "the image is at most 64 MB" test "$ISO_SIZE" -le $((64 * 1024 * 1024))
echo "boot image test: $passed checks passed, $failed failed, $(elapsed) s"
[ "$failed" -eq 0 ]
