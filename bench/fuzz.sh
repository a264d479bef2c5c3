#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang + libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of their own and runs each for
# a bounded time, then says per target how many inputs it ran and whether it
# found anything.
#
#   bench/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS is the time of each target (default 60); TARGETs are vux_ini,
# vux_cfg, stand_file, stand_state, formula, wfm, panel_cfg and language
# (default: all). Environment:
#   KIVO_FUZZ_BUILD_DIR  the build folder (default build-fuzz)
#   KIVO_FUZZ_PARALLEL=1 run the targets at the same time, one process each
#   KIVO_FUZZ_JOBS       build jobs (default: the number of cores)
#   KIVO_FUZZ_FLAGS      further libFuzzer flags, e.g. "-max_len=8192"
# In the build folder: fuzz/corpus/<target> (the corpus grown from the seeds
# of fuzz/corpus/<target>), fuzz/artifacts/<target> (inputs that crashed,
# leaked or hung) and fuzz/logs/<target>.log. The script fails when a target
# found something.
source "$(dirname "$0")/../scripts/common.sh"

ALL_TARGETS=(vux_ini vux_cfg stand_file stand_state formula wfm panel_cfg language)
SECONDS_EACH="${1:-60}"
if ! [[ "$SECONDS_EACH" =~ ^[1-9][0-9]*$ ]]; then
  fail "the time of each target is a number of seconds, not \"$SECONDS_EACH\""
fi
shift $(( $# > 0 ? 1 : 0 ))
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=("${ALL_TARGETS[@]}")
for i in "${!TARGETS[@]}"; do
  TARGETS[i]="${TARGETS[i]#fuzz_}"
  [[ " ${ALL_TARGETS[*]} " == *" ${TARGETS[$i]} "* ]] \
    || fail "no fuzz target \"${TARGETS[$i]}\" (there are: ${ALL_TARGETS[*]})"
done

FUZZ_BUILD="${KIVO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${KIVO_FUZZ_JOBS:-$(nproc)}"
read -r -a EXTRA_FLAGS <<< "${KIVO_FUZZ_FLAGS:-}"

install_packages "${FUZZ_PACKAGES[@]}"

step "configuring in $FUZZ_BUILD"
cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKIVO_BUILD_FUZZ=ON -DKIVO_BUILD_TESTS=OFF -DKIVO_BUILD_BENCH=OFF \
  || fail "cmake configure in $FUZZ_BUILD"
step "building the fuzz targets"
cmake --build "$FUZZ_BUILD" -j "$JOBS" --target "${TARGETS[@]/#/fuzz_}" || fail "build in $FUZZ_BUILD"

# The targets write their scratch files (replaced with a flush to disk, as
# the program does) into the temporary folder: memory when there is one.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

OUT="$FUZZ_BUILD/fuzz"
mkdir -p "$OUT/logs" || fail "making $OUT"

# Runs one target; its log goes to fuzz/logs/<target>.log, the names of the
# artifacts that were there before to fuzz/logs/<target>.before.
run_target() {
  local t="$1"
  local corpus="$OUT/corpus/$t" artifacts="$OUT/artifacts/$t" log="$OUT/logs/$t.log"
  local dict=()
  mkdir -p "$corpus" "$artifacts"
  ls -A "$artifacts" > "$OUT/logs/$t.before"
  [ -f "$ROOT/fuzz/dict/$t.dict" ] && dict=("-dict=$ROOT/fuzz/dict/$t.dict")
  local start end rc=0
  start=$(date +%s)
  "$FUZZ_BUILD/bin/fuzz_$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -timeout=20 \
    "${dict[@]}" -artifact_prefix="$artifacts/" "${EXTRA_FLAGS[@]}" \
    "$corpus" "$ROOT/fuzz/corpus/$t" > "$log" 2>&1 &
  local pid=$!
  wait "$pid" || rc=$?
  end=$(date +%s)
  # The target's scratch folder (fuzz/fuzz_support.h).
  rm -rf "${TMPDIR:-/tmp}/kivo_fuzz_$pid"
  echo "$rc $((end - start))" > "$OUT/logs/$t.result"
}

if [ "${KIVO_FUZZ_PARALLEL:-0}" = 1 ]; then
  step "running ${TARGETS[*]} at the same time, ${SECONDS_EACH} s each"
  pids=()
  for t in "${TARGETS[@]}"; do
    run_target "$t" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
else
  for t in "${TARGETS[@]}"; do
    step "running fuzz_$t for ${SECONDS_EACH} s"
    run_target "$t"
  done
fi

step "results (logs in $OUT/logs)"
found=0
for t in "${TARGETS[@]}"; do
  read -r rc secs < "$OUT/logs/$t.result"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$OUT/logs/$t.log" | tail -n 1)
  new=$(comm -13 <(sort "$OUT/logs/$t.before") <(ls -A "$OUT/artifacts/$t" | sort))
  if [ "$rc" -eq 0 ] && [ -z "$new" ]; then
    verdict="nothing found"
  else
    found=1
    verdict="FOUND something (exit status $rc)"
    while read -r f; do
      [ -z "$f" ] || verdict+=" $OUT/artifacts/$t/$f"
    done <<< "$new"
  fi
  printf '%-18s %12s executions in %5s s  %s\n' "fuzz_$t" "${runs:-?}" "$secs" "$verdict"
done
[ "$found" -eq 0 ] || fail "a fuzz target found something: see its log and artifacts"
