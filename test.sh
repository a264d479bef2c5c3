#!/usr/bin/env bash
# Set up a fresh machine, build everything and run every test.
source "$(dirname "$0")/scripts/common.sh"
install_packages
build_all
step "running the tests"
cd "$BUILD"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)" || fail "tests"
