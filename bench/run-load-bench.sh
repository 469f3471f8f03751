#!/usr/bin/env bash
# Loading benchmark on 50 photos of 4000 x 3000 pixels, per picture: LoadCatalogueEntry alone,
# the catalogue's Load with KELVORA_THREADS=1 and with the default (one thread per core),
# GraphicsMagick's `gm mogrify -size 300x300 -thumbnail 150x150` in one and in two processes,
# and vipsthumbnail when it is installed (libvips-tools). Medians of 5 runs unless other
# benchmark options are given; the load average before and after.
# Installs graphicsmagick when it is missing; the program itself does not need it.
#   bench/run-load-bench.sh [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v gm >/dev/null; then
  SUDO=
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends graphicsmagick >/dev/null
fi
scripts/build.sh release bench_load
if [ $# -eq 0 ]; then
  set -- --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi
echo "load: $(uptime)"
build/release/bench/bench_load "$@"
echo "load: $(uptime)"
