#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: every program of apps/ lands in
# bin/, casklook's desktop entry and the archive type's MIME package in share/.
#
# tests/desktop/install_check.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
missing=0
for app in "$source"/apps/*/; do
  name=$(basename "$app")
  if [ ! -x "$prefix/bin/$name" ]; then
    echo "FAIL: bin/$name was not installed"
    missing=$((missing + 1))
  fi
done
desktop="$prefix/share/applications/casklook.desktop"
mime="$prefix/share/mime/packages/casklook.xml"
for file in "$desktop" "$mime"; do
  [ -f "$file" ] || { echo "FAIL: ${file#"$prefix"/} was not installed"; missing=$((missing + 1)); }
done
if [ -f "$desktop" ]; then
  grep -qx "Exec=\"$prefix/bin/casklook\" %f" "$desktop" || { echo "FAIL: the desktop entry does not start the installed casklook"; missing=$((missing + 1)); }
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || missing=$((missing + 1))
  fi
fi
[ "$missing" -eq 0 ] || exit 1
echo "install: $(ls "$prefix/bin" | wc -l) programs in bin/"
