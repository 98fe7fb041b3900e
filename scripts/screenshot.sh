#!/usr/bin/env bash
# Takes the README's picture of the player: the program from BUILD (default build) in a copy of
# its folder, on the private X server, with a short playlist, playing.
#   scripts/screenshot.sh [BUILD]      writes docs/player.png
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
source "$repo/scripts/session.sh"
start_private_session
work="$(mktemp -d)"
trap 'rm -rf "$work"; stop_private_session' EXIT
cp -r "$build/program" "$work/program"
rm -f "$work/program/qarn-player.INI" "$work/program/Last.qpl"
mkdir "$work/music"
for name in "Morning Rain" "Harbour Lights" "Slow Train"; do
  ffmpeg -loglevel error -f lavfi -i "sine=frequency=330:duration=200" -ac 2 \
    "$work/music/$name.mp3"
done
printf '[Init]\nSavePlayList=1\n' >"$work/program/qarn-player.INI"
printf '%s\n' "$work/music/Morning Rain.mp3" "$work/music/Harbour Lights.mp3" \
  "$work/music/Slow Train.mp3" "$work/program/samples/OdeToJoy.mid" >"$work/list.qpl"
"$work/program/qarn-player" "$work/list.qpl" &
player=$!
# The main window is the widest of the player's windows with its title (the tray icon's is
# small).
window=""
for _ in $(seq 100); do
  best=0
  for w in $(xdotool search --onlyvisible --pid "$player" --name '^Qarn_player$' 2>/dev/null); do
    width="$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')"
    if [ "${width:-0}" -gt "$best" ]; then best="$width"; window="$w"; fi
  done
  [ "$best" -gt 150 ] && break
  window=""
  sleep 0.1
done
[ -n "$window" ] || { echo "scripts/screenshot.sh: the window did not show" >&2; exit 1; }
sleep 3 # a few seconds played: the position bar and the time left have moved
mkdir -p "$repo/docs"
import -window "$window" -frame "$repo/docs/player.png"
kill "$player"
wait "$player" || true
echo "Wrote docs/player.png"
