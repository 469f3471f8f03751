#!/usr/bin/env bash
# Loading benchmark: LoadCatalogueEntry beside vipsthumbnail on 50 photos of 4000 x 3000 pixels.
# Installs vipsthumbnail (libvips-tools) when it is missing; the program itself does not need it.
#   bench/run-load-bench.sh [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v vipsthumbnail >/dev/null; then
  SUDO=
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends libvips-tools >/dev/null
fi
scripts/build.sh release bench_load
echo "load: $(uptime)"
build/release/bench/bench_load "$@"
echo "load: $(uptime)"
