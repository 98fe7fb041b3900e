#!/usr/bin/env bash
# Installs what the player needs, builds it and starts it in the caller's folder; arguments go
# to the player, so relative paths name files where the command was typed.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/scripts/progress.sh"
build="$repo/build-release"
logs="$build/logs"
mkdir -p "$logs"
(
  cd "$repo"
  stage "installing the packages the player needs" "$logs/deps.log" scripts/deps.sh
  stage "configuring" "$logs/configure.log" \
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQARN_TESTS=OFF -DQARN_BENCH=OFF
  build_stage "$logs/build.log" cmake --build "$build" --target qarn-player -j"$(nproc)"
)
echo "==> starting $build/program/qarn-player"
exec "$build/program/qarn-player" "$@"
