#!/usr/bin/env bash
# Start-up benchmark: time from process start until the main window (with its 2,000 slot
# controls and both thumbnail stores) is shown and idle, on the offscreen platform; and the
# process's peak memory. Run after a release build: bash bench/startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/release/src/kelvora
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
[ -x "$exe" ] || { echo "build first: scripts/build.sh release kelvora" >&2; exit 1; }
runs=${1:-20}
export QT_QPA_PLATFORM=offscreen KELVORA_QUIT_WHEN_IDLE=1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
# Settings of its own, so that the runs neither read nor change the user's: empty unless
# KELVORA_BENCH_CONFIG names a folder (a full settings database, say).
export XDG_CONFIG_HOME=${KELVORA_BENCH_CONFIG:-$(mktemp -d)}
"$exe" >/dev/null 2>&1 # warm the file cache
for _ in $(seq "$runs"); do
  /usr/bin/time -f "%e %M" "$exe" 2>&1 >/dev/null | tail -n 1
done | awk '{ t += $1; if ($1 > tmax) tmax = $1; if ($2 > m) m = $2; n++ }
  END { printf "start-up: mean %.3f s, worst %.3f s over %d runs; peak memory %.1f MB\n", t / n, tmax, n, m / 1024 }'
