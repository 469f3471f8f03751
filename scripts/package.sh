#!/usr/bin/env bash
# Builds the Debian package kelvora_<version>_amd64.deb from the release build and checks it
# with lintian where that is installed.
#   scripts/package.sh [OUTPUT_FOLDER]     (default: build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/package}
scripts/build.sh release kelvora kelvora_manpage kelvora_changelog >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
(cd build/release && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls -t "$out"/kelvora_*.deb | head -n 1)
echo "$deb"
if command -v lintian >/dev/null; then
  # Errors fail; warnings are shown.
  lintian --fail-on error "$deb" >&2
fi
