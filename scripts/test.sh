#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test on a private X server
# and sound server. QARN_SANITIZE=1 builds and runs with ASan and UBSan. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/progress.sh

build=build-test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${QARN_SANITIZE:-0}" = "1" ]; then
  build=build-asan
  # The benchmarks are never run from here; the first pass's build still compiles them.
  flags=(-DCMAKE_BUILD_TYPE=Debug -DQARN_SANITIZE=ON -DQARN_BENCH=OFF)
  # The display and audio driver libraries keep allocations until exit; leaks are not ours.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
logs="$PWD/$build/logs"
mkdir -p "$logs"
stage "installing the packages the tests need" "$logs/deps.log" scripts/deps.sh --test
stage "configuring $build" "$logs/configure.log" cmake -S . -B "$build" "${flags[@]}"
build_stage "$logs/build.log" cmake --build "$build" -j"$(nproc)"

echo "==> starting a private X server, window manager, tray and sound server"
source scripts/session.sh
start_private_session
echo "==> running the tests"
ctest --test-dir "$build" --output-on-failure -j2 "$@"
