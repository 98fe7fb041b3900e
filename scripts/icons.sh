#!/usr/bin/env bash
# Draws the icon's PNG sizes (desktop/icons/<n>x<n>/) from its SVG again; run it after changing
# the SVG and commit the pictures. Installs rsvg-convert when it is missing.
set -euo pipefail
cd "$(dirname "$0")/../desktop/icons"
if ! command -v rsvg-convert >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y --no-install-recommends librsvg2-bin
fi
svg=org.example.qarn.Player.svg
for dir in */; do
  size=${dir%%x*}
  rsvg-convert --width "$size" --height "$size" "$svg" --output "${dir}org.example.qarn.Player.png"
  echo "drew ${dir}org.example.qarn.Player.png"
done
