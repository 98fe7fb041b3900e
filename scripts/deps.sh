#!/usr/bin/env bash
# Installs the Debian packages the player needs to build and run; with --test, also what the
# tests need (X server, window manager, tray host, sound server, ffmpeg for fixtures, debhelper
# and lintian for the package); with --fuzz, the compiler and libFuzzer for scripts/fuzz.sh (both
# flags may be given).
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

build_pkgs=(
  build-essential cmake pkg-config clang-format help2man
  qt6-base-dev libgl-dev
  libmpv-dev libfluidsynth-dev timgm6mb-soundfont
  libcdio-dev libpulse-dev
  qt6-svg-dev libemf2svg-dev libwmf-dev
  fonts-dejavu-core libx11-dev libxcb1-dev
)
test_pkgs=(
  xvfb xauth openbox trayer x11-utils x11-xserver-utils xdotool imagemagick xcompmgr
  weston xwayland qt6-wayland sway waybar grim
  pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber ffmpeg
  desktop-file-utils appstream dbus playerctl debhelper lintian
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils at-spi2-core python3-pyatspi
)
fuzz_pkgs=(clang-14 libfuzzer-14-dev)
pkgs=("${build_pkgs[@]}")
for flag in "$@"; do
  [ "$flag" = "--test" ] && pkgs+=("${test_pkgs[@]}")
  [ "$flag" = "--fuzz" ] && pkgs+=("${fuzz_pkgs[@]}")
done

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
