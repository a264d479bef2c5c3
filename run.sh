#!/usr/bin/env bash
# Set up a fresh machine, build everything and start the calibration program
# in its windows, in a working folder of its own (build/work).
source "$(dirname "$0")/scripts/common.sh"
install_packages
build_all
WORK="$BUILD/work"
mkdir -p "$WORK" || fail "making $WORK"
[ -f "$WORK/vux.ini" ] || cp "$ROOT/calibration_program/default_vux.ini" "$WORK/vux.ini" || fail "writing $WORK/vux.ini"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  fail "no display to show the windows on: run it in a desktop session (or set DISPLAY)"
fi
step "starting P_kivo in $WORK"
cd "$WORK"
exec "$BUILD/bin/P_kivo" "$@"
