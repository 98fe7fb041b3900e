#!/usr/bin/env bash
# Installs what the player needs, builds it and starts it in the caller's folder; arguments go
# to the player, so relative paths name files where the command was typed.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! (
  cd "$repo"
  scripts/deps.sh
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQARN_TESTS=OFF -DQARN_BENCH=OFF
  cmake --build build-release --target qarn-player -j"$(nproc)"
) >"$log" 2>&1; then
  cat "$log" >&2
  echo "scripts/run.sh: the build failed (output above)" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
exec "$repo/build-release/program/qarn-player" "$@"
