#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) in build-fuzz and runs each for the
# given seconds (default 30) on its corpus and dictionary. Fails on any crash, leak, timeout or
# out-of-memory; the input that caused it is left in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh [seconds] [target...]      QARN_FUZZ_JOBS=2 runs two targets at a time
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
scripts/deps.sh --fuzz

build=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DQARN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >/dev/null
cmake --build "$build" -j"$(nproc)"

targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets <"$build/fuzz-targets.txt"
# Every target tests/fuzz/CMakeLists.txt adds is in the list (the theme scheme file's joins there).

# The picture targets start a GUI application: fontconfig and the platform plugin keep
# allocations until exit, so leaks are not looked for there. The core targets look for leaks.
no_leaks=" fuzz_picture fuzz_metafile "
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Qt makes a runtime folder in the temporary directory when it is given none, and leaves it.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

run_one() {
  local t=$1 work="$build/corpus-run/$1" out="$build/findings/$1" log="$build/logs/$1.log"
  mkdir -p "$work" "$out" "$(dirname "$log")"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
    -print_final_stats=1 -artifact_prefix="$out/")
  [ -f "tests/fuzz/dict/$t.dict" ] && args+=(-dict="tests/fuzz/dict/$t.dict")
  local leaks=1
  [[ "$no_leaks" == *" $t "* ]] && leaks=0
  if ASAN_OPTIONS="detect_leaks=$leaks" "$build/tests/fuzz/$t" "${args[@]}" "$work" \
    "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    echo "$t: clean, $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') runs," \
      "$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')"
  else
    echo "$t: FAILED (see $log and $out/)"
    grep -E 'ERROR|runtime error|check failed|SUMMARY' "$log" | head -5
    return 1
  fi
}

failed=0
jobs="${QARN_FUZZ_JOBS:-1}"
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
