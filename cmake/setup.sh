# Shared by ./romsmith and ./run-tests: install what is missing, then build.
# Sourced, not run; expects ROOT to be the checkout.

ROMSMITH_PACKAGES="g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev libtomlplusplus-dev nlohmann-json3-dev"
# What the lint tests of ./run-tests need (cmake/run-clang-tidy.sh and
# cmake/check-format.sh), beside the build's packages.
ROMSMITH_LINT_PACKAGES="clang-tidy clang-format"

romsmith_install() {
  local missing=()
  local p
  for p in $ROMSMITH_PACKAGES "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "RomSmith needs these Debian packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 2
  fi
  echo "Installing: ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2 || true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2 || {
    echo "apt-get install failed; install these packages and try again: ${missing[*]}" >&2
    exit 2
  }
}

# romsmith_configure DIR [cmake options...]: configures DIR when it has no
# build yet or was configured with other options (then afresh, so an option
# left out does not linger in the cache). Prints nothing when up to date.
romsmith_configure() {
  local dir=$1; shift
  local wanted="$*"
  local recorded="$dir/.romsmith-options"
  if [ -f "$dir/build.ninja" ] && [ -f "$recorded" ] && [ "$(cat "$recorded")" = "$wanted" ]; then
    return 0
  fi
  local fresh=()
  [ -f "$dir/CMakeCache.txt" ] && fresh=(--fresh)
  cmake "${fresh[@]}" -S "$ROOT" -B "$dir" -G Ninja "$@" || return 1
  printf '%s' "$wanted" > "$recorded"
}

# romsmith_build DIR [cmake options...]
romsmith_build() {
  local dir=$1; shift
  romsmith_configure "$dir" "$@" >&2 || exit 2
  cmake --build "$dir" --parallel "$(nproc)" >&2 || exit 2
}

# romsmith_build_quietly DIR: for running the program, the program alone is
# built (./run-tests builds the tests and benchmarks): nothing is said when
# it is up to date, one line when something is compiled, and the whole
# output when the build fails.
romsmith_build_quietly() {
  local dir=$1; shift
  local output why="after a change"
  [ -f "$dir/build.ninja" ] || why="its first build"
  output=$(mktemp)
  if ! romsmith_configure "$dir" "$@" > "$output" 2>&1; then
    cat "$output" >&2; rm -f "$output"; exit 2
  fi
  # The line comes as soon as the first file is compiled; the rest of the
  # output is kept for a failure.
  cmake --build "$dir" --parallel "$(nproc)" --target romsmith 2>&1 | tee "$output" | {
    if grep -Eq -m1 'Building|Linking'; then
      echo "romsmith: building the program in $dir ($why; errors are shown in full)" >&2
      cat > /dev/null
    fi
  }
  local status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || cat "$output" >&2
  rm -f "$output"
  [ "$status" -eq 0 ] || exit 2
}

# romsmith_install_clang: clang and the sanitizer and libFuzzer runtime of
# that same clang version (libclang-rt-N-dev, or libclang-common-N-dev where
# the runtime still comes with it).
romsmith_install_clang() {
  romsmith_install clang
  local major
  major=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  if [ -z "$major" ]; then
    echo "clang is installed but does not tell its version" >&2
    exit 2
  fi
  if apt-cache show "libclang-rt-$major-dev" > /dev/null 2>&1; then
    romsmith_install "libclang-rt-$major-dev"
  else
    romsmith_install "libclang-common-$major-dev"
  fi
}

# romsmith_build_fuzzers DIR: the libFuzzer targets, built with clang and
# the sanitizers (tests/fuzz/README.md); needs romsmith_install_clang.
romsmith_build_fuzzers() {
  local dir=$1
  CC=clang CXX=clang++ romsmith_configure "$dir" \
    -DROMSMITH_FUZZ=ON -DROMSMITH_SANITIZE=ON -DROMSMITH_BENCHMARKS=OFF >&2 || exit 2
  cmake --build "$dir" --parallel "$(nproc)" --target romsmith_fuzzers >&2 || exit 2
}

# --- The 32-bit x86 build (build-i686/) ----------------------------------------
# The program as a static i686 executable, and the unit tests built the
# same way, so that what differs on a 32-bit processor (sizes, 64-bit
# arithmetic, file offsets, times) is tested. Debian's multilib compiler
# with the i386 libraries; toml++ as a header-only library.
ROMSMITH_I686_PACKAGES="g++-multilib libc6-dev:i386 libncurses-dev:i386 libgtest-dev:i386 libgmock-dev:i386"

romsmith_install_i686() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "The 32-bit build needs Debian's i386 packages. Run as root:" >&2
      echo "  dpkg --add-architecture i386 && apt-get update && apt-get install -y $ROMSMITH_I686_PACKAGES" >&2
      exit 2
    fi
    dpkg --add-architecture i386 || exit 2
  fi
  romsmith_install $ROMSMITH_I686_PACKAGES
}

# romsmith_build_i686 DIR TARGET...: needs romsmith_install_i686.
romsmith_build_i686() {
  local dir=$1; shift
  romsmith_configure "$dir" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/i686.cmake" \
    -DCMAKE_PROJECT_INCLUDE="$ROOT/cmake/static/static.cmake" -Dtomlplusplus_DIR="$ROOT/cmake/static" \
    -DROMSMITH_BENCHMARKS=OFF >&2 || exit 2
  cmake --build "$dir" --parallel "$(nproc)" --target "$@" >&2 || exit 2
}

# --- Optional: what the QEMU test (tests/qemu/run.sh) needs -------------------
# Not part of the build. Installs the packages when they are missing and
# this is root; returns 1 after a SKIP line when they cannot be had, so the
# caller goes on without the QEMU test.
# The boot image test also writes a FAT disk (dosfstools) and reads it
# (mtools).
ROMSMITH_QEMU_PACKAGES="qemu-system-x86 busybox-static cpio seabios dosfstools mtools"

romsmith_install_qemu() {
  local missing=()
  local p
  for p in $ROMSMITH_QEMU_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: QEMU test: needs ${missing[*]} (apt-get install -y ${missing[*]} as root)"
    return 1
  fi
  if ! apt-cache policy qemu-system-x86 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq > /dev/null 2>&1 || true
  fi
  if ! apt-cache policy qemu-system-x86 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    echo "SKIP: QEMU test: qemu-system-x86 cannot be installed here"
    return 1
  fi
  echo "Installing for the QEMU test: ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null 2>&1 || {
    echo "SKIP: QEMU test: apt-get install ${missing[*]} failed"
    return 1
  }
}
