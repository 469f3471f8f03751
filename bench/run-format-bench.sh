#!/usr/bin/env bash
# Picture format benchmark: one photo of 6000 x 4000 pixels (24 MP) in every format the tools
# here can write, read once through ReadPicture at full size and as a thumbnail, beside
# ImageMagick's `convert FILE null:`, GraphicsMagick's `gm convert FILE null:` where it reads the
# format and libraw's `dcraw_emu -T -Z -` for the raw file. Prints wall time, processor time
# (user + system) and peak memory of each, as medians of REPEAT runs (default 3). The raw file is
# a DNG of the photo behind a Bayer filter, written by bench/write_raw_photo. Formats no tool
# here writes (RLA, CEL) are left out of the table.
# Installs imagemagick, graphicsmagick, libraw-bin (dcraw_emu) and time when they are missing.
#   bench/run-format-bench.sh [REPEAT]
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${1:-3}

missing=()
[ -x /usr/bin/convert ] || missing+=(imagemagick)
[ -x /usr/bin/gm ] || missing+=(graphicsmagick)
[ -x /usr/bin/dcraw_emu ] || missing+=(libraw-bin)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

scripts/build.sh release read_one_picture write_raw_photo
reader=build/release/bench/read_one_picture
dir=build/format-bench
mkdir -p "$dir"

# A photo-like picture of 8 bits per channel: smooth colour with noise, so that no format
# compresses it to nothing.
photo=$dir/photo.png
if [ ! -f "$photo" ]; then
  convert -size 1500x1000 gradient:'#c03020-#2060d0' -attenuate 0.6 +noise Gaussian \
    -resize 6000x4000! -depth 8 "$photo"
fi
export QT_QPA_PLATFORM=offscreen
declare -a formats=(jpg png tif tga pcx sgi psd heic avif dng)
for f in "${formats[@]}"; do
  [ -f "$dir/photo.$f" ] && continue
  case $f in
    dng) build/release/bench/write_raw_photo "$photo" "$dir/photo.$f" ;;
    jpg) convert "$photo" -quality 90 "$dir/photo.$f" ;;
    heic | avif) convert "$photo" -quality 80 "$dir/photo.$f" 2>/dev/null || true ;;
    *) convert "$photo" "$dir/photo.$f" ;;
  esac
done

# Median of REPEAT runs of a command: "wall processor peakMiB", or "-" when it fails.
measure() {
  local runs=() i
  for ((i = 0; i < repeat; ++i)); do
    if ! /usr/bin/time -f '%e %U %S %M' -o "$dir/time.txt" "$@" >/dev/null 2>&1; then
      echo "- - -"
      return
    fi
    runs+=("$(awk '{ printf "%.2f %.2f %.0f\n", $1, $2 + $3, $4 / 1024 }' "$dir/time.txt")")
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n "$(((repeat + 1) / 2))p"
}

echo "load: $(uptime)"
printf '%-6s %-24s %-24s %-24s %-24s\n' format "ReadPicture full" "ReadPicture thumb" \
  "convert null:" "gm convert / dcraw_emu"
printf '%-6s %-24s %-24s %-24s %-24s\n' "" "s  cpu-s  MiB" "s  cpu-s  MiB" "s  cpu-s  MiB" \
  "s  cpu-s  MiB"
for f in "${formats[@]}"; do
  file=$dir/photo.$f
  [ -f "$file" ] || { echo "$f: not written here"; continue; }
  other=(gm convert "$file" null:)
  [ "$f" = dng ] && other=(dcraw_emu -T -Z - "$file")
  printf '%-6s %-24s %-24s %-24s %-24s\n' "$f" "$(measure "$reader" "$file" full)" \
    "$(measure "$reader" "$file" thumb)" "$(measure convert "$file" null:)" \
    "$(measure "${other[@]}")"
done
for raw in "$dir"/*.cr2 "$dir"/*.cr3 "$dir"/*.nef "$dir"/*.arw; do # camera files put there by hand
  [ -f "$raw" ] || continue
  printf '%-6s %-24s %-24s %-24s %-24s\n' "${raw##*.}" "$(measure "$reader" "$raw" full)" \
    "$(measure "$reader" "$raw" thumb)" "$(measure convert "$raw" null:)" \
    "$(measure dcraw_emu -T -Z - "$raw")"
done
echo "load: $(uptime)"
