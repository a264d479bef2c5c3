# Shared set-up of run.sh and test.sh: install what is missing, configure, build.
# Every step says what it does and stops the script loudly when it fails.

set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KIVO_BUILD_DIR:-$ROOT/build}"
# The AddressSanitizer and UndefinedBehaviorSanitizer build of test.sh.
SANITIZE_BUILD="${KIVO_SANITIZE_BUILD_DIR:-$ROOT/build-asan}"

step() { printf '\n==> %s\n' "$*"; }
fail() { printf '\n*** FAILED: %s\n' "$*" >&2; exit 1; }

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6gui6 qt6-translations-l10n libfftw3-dev
  # The spectrum benchmark times the same transform in Debian's numpy.
  python3-numpy
  fonts-dejavu-core
  # The real-window tests: an X server, a window manager, input events,
  # the accessibility bus and its Python bindings, screenshots.
  xvfb openbox xdotool x11-utils dbus dbus-x11 at-spi2-core python3-pyatspi imagemagick
)
# The fuzz build of bench/fuzz.sh: clang and its libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Installs what is missing of PACKAGES and of the packages given as arguments.
install_packages() {
  step "checking packages"
  local missing=()
  local p
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "all packages present"
    return
  fi
  step "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq || fail "apt-get update"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || fail "apt-get install ${missing[*]}"
}

# Configures and builds the tree in the folder $1; further arguments go to
# cmake as they are (e.g. -DKIVO_SANITIZE=ON).
build_in() {
  local dir="$1"
  shift
  step "configuring in $dir"
  # A machine that has ccache (a developer's, not a fresh one) rebuilds
  # through it.
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" \
    || fail "cmake configure in $dir"
  step "building in $dir"
  cmake --build "$dir" -j "$(nproc)" || fail "build in $dir"
}

build_all() { build_in "$BUILD"; }
