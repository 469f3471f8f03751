#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite twice: a normal build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
for variant in release asan; do
  echo "== $variant build" >&2
  scripts/build.sh "$variant"
  echo "== $variant tests" >&2
  (cd "build/$variant" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
done
