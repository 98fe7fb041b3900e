#!/usr/bin/env bash
# Builds the Debian package on Debian 12: installs the build dependencies debian/control names
# (asks sudo when you are not root), then dpkg-buildpackage on a copy of this tree.
#   scripts/package.sh [--out DIR] [--jobs N]
# DIR (default build-deb) receives qarn-player_<version>_amd64.deb and its -dbgsym; install it
# with `sudo apt install ./DIR/qarn-player_<version>_amd64.deb`.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
out="$repo/build-deb"
jobs="$(nproc)"
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) echo "usage: scripts/package.sh [--out DIR] [--jobs N]" >&2; exit 2 ;;
  esac
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# dpkg-buildpackage builds inside the tree and writes beside it: a copy of the sources keeps both
# the checkout and its parent folder clean. Build folders and the history are left out.
stage="$out/stage"
# The staged program folder has no write bit; without root, rm needs it back first.
remove_stage() {
  [ ! -e "$stage" ] || { chmod -R u+w "$stage" && rm -rf "$stage"; }
}
remove_stage
mkdir -p "$stage/qarn-player"
for entry in "$repo"/* "$repo"/.[!.]*; do
  case "$(basename "$entry")" in
    build* | obj-* | .git) ;;
    *) cp -a "$entry" "$stage/qarn-player/" ;;
  esac
done
cd "$stage/qarn-player"

if ! command -v dpkg-checkbuilddeps >/dev/null || ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  apt=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get -q)
  "${apt[@]}" update
  "${apt[@]}" install -y --no-install-recommends build-essential dpkg-dev
  # apt reads the build dependencies from the folder's debian/control.
  "${apt[@]}" build-dep -y --no-install-recommends ./
fi
dpkg-buildpackage -us -uc -b -j"$jobs"

rm -f "$out"/*.deb
mv "$stage"/*.deb "$out"/
remove_stage
ls -1 "$out"/*.deb
