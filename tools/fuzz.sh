#!/usr/bin/env bash
# Runs every libFuzzer program of build-fuzz (tools/build.sh fuzz): first on the inputs of
# earlier findings (fuzz/regressions/<program>/, each must pass), then for SECONDS seconds
# each (default 60), as many at once as PLUME_JOBS allows. The seeds in fuzz/corpus/ are
# copied to build-fuzz/corpus/, where the inputs found meanwhile collect; a crashing input is
# kept as build-fuzz/findings/<program>-crash-* and the run fails.
# The mutations follow a fixed seed (PLUME_FUZZ_SEED, default 1), so that a run repeats the
# inputs of the run before it on a fresh corpus; PLUME_FUZZ_SEED=0 picks a new seed each run,
# for long searches.
#   tools/fuzz.sh [SECONDS] [PROGRAM...]     e.g. PLUME_FUZZ_SEED=0 tools/fuzz.sh 3600 fuzz_emf
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${PLUME_FUZZ_SECONDS:-60}}
seed=${PLUME_FUZZ_SEED:-1}
shift || true
jobs=${PLUME_JOBS:-$(nproc)}
build=build-fuzz
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for p in "$build"/fuzz/fuzz_*; do
    [ -x "$p" ] && programs+=("$(basename "$p")")
  done
fi
[ ${#programs[@]} -gt 0 ] || { echo "no fuzz programs in $build/fuzz" >&2; exit 1; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/findings" "$build/logs"

failed=0
passed=0
for p in "${programs[@]}"; do
  regressions=fuzz/regressions/$p
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if "$build/fuzz/$p" "$regressions"/* >"$build/logs/$p-regressions.log" 2>&1; then
      echo "regressions $p: ok"
    else
      echo "regressions $p: FAILED (see $build/logs/$p-regressions.log)"
      failed=$((failed + 1))
    fi
  fi
done

run() {
  local p=$1
  local corpus=$build/corpus/$p
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$p" ] && cp -n fuzz/corpus/"$p"/* "$corpus"/ 2>/dev/null || true
  "$build/fuzz/$p" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -max_len=4096 -seed="$seed" -print_final_stats=1 -artifact_prefix="$build/findings/$p-" \
    >"$build/logs/$p.log" 2>&1
}

pids=()
names=()
for p in "${programs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run "$p" &
  pids+=($!)
  names+=("$p")
done
for i in "${!pids[@]}"; do
  p=${names[$i]}
  if wait "${pids[$i]}"; then
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$p.log" | grep -o '[0-9]*$' || true)
    echo "fuzz $p: ok, ${execs:-?} inputs in ${seconds}s"
    passed=$((passed + 1))
  else
    echo "fuzz $p: FINDING (log: $build/logs/$p.log)"
    grep -E "ERROR|fuzz check failed|SUMMARY|Test unit written" "$build/logs/$p.log" | head -5 || true
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
