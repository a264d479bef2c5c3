#!/usr/bin/env bash
# Draws the pictures of the windows again and refreshes docs/pictures with
# those the documents show: builds, runs every test that draws one (the
# label `pictures`: offscreen windows and the real-window tests), then copies
# their drawings over docs/pictures and removes the pictures there that no
# document shows, and last runs ./test.sh's check
# `pictures.docs_show_todays_windows`, which draws them all again and fails
# while docs/pictures and the drawings part.
source "$(dirname "$0")/common.sh"
install_packages
build_all
step "drawing the pictures"
cd "$BUILD"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)" -L pictures || fail "the tests that draw the pictures"
step "refreshing docs/pictures"
bin/picture_check --refresh || fail "refreshing docs/pictures"
# The check draws every picture once more: a picture its test does not draw
# the same twice would fail the next test run, and fails here.
step "drawing them again and holding docs/pictures against the second drawing"
ctest --output-on-failure -j "$(nproc)" -R '^pictures\.docs_show_todays_windows$' \
  || fail "docs/pictures against a second drawing"
