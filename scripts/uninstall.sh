#!/usr/bin/env bash
# Removes what `cmake --install` put in place, as its manifest lists it:
#   scripts/uninstall.sh [BUILD | MANIFEST]
# BUILD is the build folder that was installed from (default build-release, the one
# scripts/install.sh uses); MANIFEST a copy of its install_manifest.txt.
# Folders left empty are removed too, except a prefix's standard ones (bin, lib, share/...).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
manifest="${1:-$repo/build-release}"
[ -d "$manifest" ] && manifest="$manifest/install_manifest.txt"
[ -f "$manifest" ] || { echo "scripts/uninstall.sh: no $manifest (nothing installed from there)" >&2; exit 1; }

# The link's place names the prefix: <prefix>/bin/qarn-player.
link="$(grep -m1 '/bin/qarn-player$' "$manifest" || true)"
[ -n "$link" ] || { echo "scripts/uninstall.sh: $manifest names no qarn-player link" >&2; exit 1; }
prefix="$(dirname "$(dirname "$link")")"

SUDO=""
[ -w "$prefix" ] || SUDO="sudo"
kept() {
  case "$1" in
    "$prefix" | "$prefix/bin" | "$prefix/lib" | "$prefix/share" | "$prefix/share/applications" | \
      "$prefix/share/icons" | "$prefix/share/icons/hicolor" | "$prefix/share/mime" | \
      "$prefix/share/mime/packages" | "$prefix/share/metainfo" | "$prefix/share/man" | \
      "$prefix/share/man/man1") return 0 ;;
  esac
  [ "${1#"$prefix"/}" = "$1" ] # outside the prefix
}

folders=()
# CMake writes the last line without a line break.
while IFS= read -r f || [ -n "$f" ]; do
  [ -n "$f" ] || continue
  if [ -L "$f" ] || [ -e "$f" ]; then
    parent="$(dirname "$f")"
    # The installed program folder has no write bit.
    [ -w "$parent" ] || $SUDO chmod u+w "$parent"
    $SUDO rm -f -- "$f"
  fi
  folders+=("$(dirname "$f")")
done <"$manifest"

# Deepest first, so a folder emptied by removing its last sub-folder goes too.
printf '%s\n' "${folders[@]}" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2- |
  uniq | while IFS= read -r d; do
  while ! kept "$d" && [ -d "$d" ] && [ -z "$(ls -A "$d")" ]; do
    $SUDO rmdir -- "$d"
    d="$(dirname "$d")"
  done
done
"$repo/scripts/desktop-caches.sh" "$prefix"
echo "Removed the files of $manifest from $prefix."
