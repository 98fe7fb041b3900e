#!/usr/bin/env bash
# Refreshes the desktop's caches of file types and menu entries under a prefix after an install
# or an uninstall. A cache built from nothing (no type or entry left) is removed rather than
# left behind. Missing tools are skipped: the caches only speed up what desktops find anyway.
set -euo pipefail
share="$1/share"
SUDO=""
[ -w "$share" ] 2>/dev/null || [ ! -e "$share" ] || SUDO="sudo"

if [ -d "$share/mime" ]; then
  if [ -n "$(ls -A "$share/mime/packages" 2>/dev/null)" ]; then
    ! command -v update-mime-database >/dev/null || $SUDO update-mime-database "$share/mime"
  else
    # Every file here but packages/ is made by update-mime-database.
    $SUDO find "$share/mime" -mindepth 1 -maxdepth 1 ! -name packages -exec rm -rf {} +
  fi
fi
if [ -d "$share/applications" ]; then
  if ls "$share/applications"/*.desktop >/dev/null 2>&1; then
    ! command -v update-desktop-database >/dev/null ||
      $SUDO update-desktop-database -q "$share/applications"
  else
    $SUDO rm -f "$share/applications/mimeinfo.cache"
  fi
fi
