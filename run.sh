#!/usr/bin/env bash
# Set up a fresh machine, build everything and start a program in its
# windows, in a working folder of its own (build/work), on the built-in
# simulated stand:
#   ./run.sh [RESOURCE [POSITION]]        the front panel in its host, kivo_host
#   ./run.sh panel [RESOURCE [POSITION]]  the same
#   ./run.sh P_kivo [ARGS]                the calibration program P_kivo
source "$(dirname "$0")/scripts/common.sh"
install_packages
build_all
WORK="$BUILD/work"
mkdir -p "$WORK" || fail "making $WORK"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  fail "no display to show the windows on: run it in a desktop session (or set DISPLAY)"
fi
cd "$WORK"
if [ "${1:-}" = "P_kivo" ]; then
  shift
  [ -f "$WORK/vux.ini" ] || cp "$ROOT/calibration_program/default_vux.ini" "$WORK/vux.ini" || fail "writing $WORK/vux.ini"
  step "starting P_kivo in $WORK"
  exec "$BUILD/bin/P_kivo" "$@"
fi
[ "${1:-}" = "panel" ] && shift
step "starting kivo_host in $WORK"
exec "$BUILD/bin/kivo_host" "$@"
