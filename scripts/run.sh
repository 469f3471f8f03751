#!/usr/bin/env bash
# Installs what is missing, builds Kelvora (build/release/src/kelvora) and the calibration table
# checker (build/release/kelvora_kalibr) incrementally and starts Kelvora.
# Without a desktop session (no DISPLAY/WAYLAND_DISPLAY) and without arguments it runs a demo
# instead: it prints sample photos of its own making 8 to an A4 sheet into a PDF file and says
# where that is. Arguments go to kelvora (kelvora --help lists them; --print needs no display).
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ $# -gt 0 ]; then
  scripts/build.sh release kelvora kelvora_kalibr
  # File names among the arguments are meant from the folder run.sh was called in.
  cd "$here"
  exec "$root/build/release/src/kelvora" "$@"
fi

scripts/build.sh release kelvora kelvora_kalibr kelvora_samples
demo=$PWD/build/release/demo
rm -rf "$demo/fotos"
mkdir -p "$demo/fotos"
# Qt's note about a missing XDG_RUNTIME_DIR is no news here.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
echo "Keine grafische Oberfläche (DISPLAY/WAYLAND_DISPLAY nicht gesetzt): Kelvora druckt eine Demo." >&2
echo "No desktop session: Kelvora prints a demo into a PDF file." >&2
QT_QPA_PLATFORM=offscreen build/release/kelvora_samples "$demo/fotos" 12 1800x1200
pdf=$demo/kelvora-demo.pdf
build/release/src/kelvora --print --format "8x (10 x 7)" --cut-marks --names=3 --dpi 150 \
  --output "$pdf" -- "$demo"/fotos/*.jpg
echo >&2
echo "Demo-PDF (12 Beispielfotos, 8 je A4-Blatt): $pdf" >&2
echo "Demo PDF (12 sample photos, 8 per A4 sheet): $pdf" >&2
