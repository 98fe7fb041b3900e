#!/usr/bin/env bash
# Installs the packages the player needs, builds it and installs it:
#   scripts/install.sh [--prefix P]      (default /usr/local; asks sudo when P is not yours)
# The program goes to P/lib/qarn-player, a link to it to P/bin/qarn-player, the menu entry,
# file types and icons under P/share. scripts/uninstall.sh removes exactly those files.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
prefix=/usr/local
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix="$2"; shift 2 ;;
    --prefix=*) prefix="${1#--prefix=}"; shift ;;
    *) echo "usage: scripts/install.sh [--prefix P]" >&2; exit 2 ;;
  esac
done
cd "$repo"
scripts/deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQARN_TESTS=OFF -DQARN_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build build-release -j"$(nproc)"

SUDO=""
probe="$prefix"
while [ ! -e "$probe" ]; do probe="$(dirname "$probe")"; done
[ -w "$probe" ] || SUDO="sudo"
$SUDO cmake --install build-release
scripts/desktop-caches.sh "$prefix"
echo "Installed in $prefix; scripts/uninstall.sh removes it (it reads build-release/install_manifest.txt)."
