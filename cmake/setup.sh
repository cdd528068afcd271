# Shared by ./romsmith and ./run-tests: install what is missing, then build.
# Sourced, not run; expects ROOT to be the checkout.

ROMSMITH_PACKAGES="g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev libtomlplusplus-dev"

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

# romsmith_build DIR [cmake options...]
romsmith_build() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >&2 || exit 2
  fi
  cmake --build "$dir" --parallel "$(nproc)" >&2 || exit 2
}
