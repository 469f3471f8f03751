#!/usr/bin/env bash
# Installs what is missing, builds Kelvora incrementally and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release kelvora
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Kelvora braucht eine grafische Oberfläche (DISPLAY oder WAYLAND_DISPLAY ist nicht gesetzt)." >&2
  echo "Kelvora needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  exit 1
fi
exec build/release/src/kelvora "$@"
