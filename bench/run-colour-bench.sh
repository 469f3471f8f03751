#!/usr/bin/env bash
# Builds and runs the colour engine benchmark (bench/colour_bench.cpp), including the comparison
# with ImageMagick's convert, which it installs first when missing (for this benchmark only; the
# program itself does not need it). Extra arguments go to the benchmark, for example
#   bench/run-colour-bench.sh --benchmark_filter='Curves|Full'
# Run it on a quiet machine: the figures are wall-clock megapixels per second.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x /usr/bin/convert ]; then
  SUDO=
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
fi
bash scripts/build.sh release colour_bench >/dev/null
uptime
exec build/release/bench/colour_bench --benchmark_min_time=2 "$@"
