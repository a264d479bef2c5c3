#!/usr/bin/env bash
# Set up a fresh machine, build everything and run the calibration program.
source "$(dirname "$0")/scripts/common.sh"
install_packages
build_all
if [ -x "$BUILD/bin/P_kivo" ]; then
  step "starting P_kivo"
  cd "$BUILD/bin"
  exec ./P_kivo "$@"
fi
step "built everything; there is no program to run yet"
