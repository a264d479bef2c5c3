#!/usr/bin/env bash
# Set up a fresh machine, build everything and run every test.
source "$(dirname "$0")/scripts/common.sh"
install_packages
build_all
step "running the tests"
cd "$BUILD"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)" || fail "tests"
step "build and tests took ${SECONDS} s"

# Everything once more with AddressSanitizer and UndefinedBehaviorSanitizer.
# A report ends the process that makes it with its own exit code, 86 for
# memory faults and leaks, 87 for undefined behaviour, so it fails its test
# whether it is a test program or a P_kivo that a test runs (children inherit
# these options).
SANITIZE_START=$SECONDS
build_in "$SANITIZE_BUILD" -DKIVO_SANITIZE=ON -DKIVO_BUILD_BENCH=OFF
step "running the tests with the sanitizers"
cd "$SANITIZE_BUILD"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=86:detect_stack_use_after_return=1"
ASAN_OPTIONS+=":check_initialization_order=1:strict_init_order=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87"
# The plain pass's test times order the tests here too, the longest first.
if [ -f "$BUILD/Testing/Temporary/CTestCostData.txt" ] && [ ! -f Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p Testing/Temporary && cp "$BUILD/Testing/Temporary/CTestCostData.txt" Testing/Temporary/
fi
# Tests labelled realwin drive real windows under a window manager; their
# timing-bound waits belong to the plain pass only, as does the long run
# (longrun) whose memory figure is the plain allocator's.
ctest --output-on-failure -j "$(nproc)" -LE 'realwin|longrun' || fail "tests with the sanitizers"
step "sanitizer build and tests took $((SECONDS - SANITIZE_START)) s, all of test.sh ${SECONDS} s"
