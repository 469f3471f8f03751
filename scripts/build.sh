#!/usr/bin/env bash
# Configures (once) and builds one variant of Kelvora incrementally.
#   scripts/build.sh release|asan [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
variant=${1:?usage: scripts/build.sh release|asan [TARGET...]}
shift
case "$variant" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DKELVORA_WERROR=ON) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DKELVORA_SANITIZE=ON -DKELVORA_BENCH=OFF -DKELVORA_WERROR=ON
               -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g") ;;
  *) echo "unknown variant: $variant" >&2; exit 2 ;;
esac
dir=build/$variant
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
# One job per core: Ninja's own default (cores + 2) only makes the compilers of a small machine
# wait for each other and for memory.
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
