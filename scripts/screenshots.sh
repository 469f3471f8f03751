#!/usr/bin/env bash
# Renews the README's screenshots under docs/: the main window with a sheet of sample photos,
# the colour correction, "Druck-Optionen" and one printed page. Runs the release build on a
# virtual screen with a window manager.
#   scripts/screenshots.sh
# Needs xvfb, openbox, xdotool, imagemagick and poppler-utils (apt-get install them).
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in Xvfb openbox xdotool import pdftoppm; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh needs $tool" >&2; exit 1; }
done
scripts/build.sh release kelvora kelvora_samples >/dev/null
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# A display of its own, a home of its own: no settings of the user's are read or changed.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
sleep 1
export DISPLAY=$display HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
  XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
openbox >/dev/null 2>&1 &
sleep 1
build/release/kelvora_samples "$work" 9 1800x1200 >/dev/null
shot() { # window title, file
  local id
  id=$(xdotool search --sync --onlyvisible --name "$1" | head -n 1)
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  sleep 1
  import -window "$id" -frame "docs/$2"
}
build/release/src/kelvora --new-window "$work"/foto-0*.jpg >/dev/null 2>&1 &
main=$(xdotool search --sync --onlyvisible --name "Kelvora V1.01" | head -n 1)
sleep 10 # the splash closes by itself
xdotool windowsize "$main" 1000 680
xdotool windowmove "$main" 20 20
sleep 1
# "Bildformat" > "8x (9,4 x 6,3)": eight photos to the sheet, each with a white band.
xdotool key --window "$main" alt+b
sleep 0.5
xdotool key Down Down Down Down Down Down Down Down Return
sleep 1
shot "Kelvora V1.01" screenshot-main.png
xdotool key --window "$main" alt+d f # "Datei" > "Farbkorrektur"
shot "Farbkorrektur" screenshot-colour.png
xdotool key Escape
xdotool windowactivate --sync "$main"
xdotool key --window "$main" alt+d u # "Datei" > "Druckeauflösung ..."
shot "Druck-Optionen" screenshot-options.png
# One printed page: the same sheet from the command line, into a PDF.
build/release/src/kelvora --print --format "8x (9,4 x 6,3)" --dpi 150 --output "$work/page.pdf" \
  "$work"/foto-0*.jpg >/dev/null 2>&1
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/page.pdf" docs/screenshot-page
ls -l docs/screenshot-*.png
