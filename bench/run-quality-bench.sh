#!/usr/bin/env bash
# Print quality benchmark: how faithfully a picture reduced for the print keeps its detail. A
# sharp 4032 x 3024 photo (grain, fabric, hair, lettering) and a zone plate (rings up to the
# Nyquist limit) are printed alone at 100 x 75 mm and 300 dpi (1181 x 886 pixels, about 3.4 times
# smaller) by Kelvora with each scaling ("fine", "fast"), losslessly and as compact JPEG, and by
# GraphicsMagick's montage; each printed picture is taken out of its PDF and compared with a
# careful reference reduction of the same file (ImageMagick, -filter Lanczos -resize) in PSNR
# and SSIM (tools/compare_pictures.cpp; ImageMagick 6 has no SSIM). Every printed picture's size is checked against the reference first. Crops of the
# zone plate side by side go to crops.png.
# Installs imagemagick, graphicsmagick and poppler-utils when they are missing.
#   bench/run-quality-bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

missing=()
[ -x /usr/bin/convert ] || missing+=(imagemagick)
[ -x /usr/bin/gm ] || missing+=(graphicsmagick)
command -v pdfimages >/dev/null || missing+=(poppler-utils)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

scripts/build.sh release kelvora kelvora_samples kelvora_compare >/dev/null
work=$root/build/release/bench/quality-bench
rm -rf "$work"
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
build/release/kelvora_samples "$work/photo" 1 4032x3024 --detailed >/dev/null
mv "$work/photo/foto-01.jpg" "$work/photo.jpg"
build/release/kelvora_samples --zone-plate "$work/zone.png" 4032x3024
convert "$work/zone.png" -quality 95 "$work/zone.jpg"
size=1181x886

# The first picture of a PDF as PNG, whatever its encoding.
extract() { # PDF PNG
  rm -f "$work"/x-*
  pdfimages -f 1 -l 1 -all "$1" "$work/x"
  convert "$(ls "$work"/x-000.* | head -1)" -strip "$2"
}
kelvora() { # PICTURE OUT.pdf OPTIONS...
  local picture=$1 out=$2
  shift 2
  "$root/build/release/src/kelvora" --print --format 100x75 --margins auto --dpi 300 "$@" \
    --output "$out" "$picture" >/dev/null 2>&1
}
# "PSNR SSIM MEAN-DIFFERENCE" of two pictures.
measure() { QT_QPA_PLATFORM=offscreen "$root/build/release/kelvora_compare" "$1" "$2"; }

echo "quality: $(uptime)"
printf '%-7s %-22s %10s %8s %9s %10s\n' picture printed size PSNR/dB SSIM "PDF bytes"
for name in photo zone; do
  src=$work/$name.jpg
  ref=$work/$name-ref.png
  convert "$src" -filter Lanczos -resize "$size!" "$ref"
  for run in fine-lossless fast-lossless fine-jpeg gm; do
    pdf=$work/$name-$run.pdf
    case $run in
      fine-lossless) kelvora "$src" "$pdf" --scaling fine --lossless ;;
      fast-lossless) kelvora "$src" "$pdf" --scaling fast --lossless ;;
      fine-jpeg) kelvora "$src" "$pdf" --scaling fine ;;
      gm) gm montage "$src" -tile 1x1 -geometry "$size+0+0" -density 300x300 -page A4 "$pdf" ;;
    esac
    png=$work/$name-$run.png
    extract "$pdf" "$png"
    got=$(identify -format '%wx%h' "$png")
    if [ "$got" != "$size" ]; then
      echo "$name $run: printed picture is $got, not $size: no comparison" >&2
      continue
    fi
    read -r psnr ssim mean < <(measure "$png" "$ref")
    printf '%-7s %-22s %10s %8s %9s %10d\n' "$name" "$run" "$got" "$psnr" "$ssim" "$(stat -c %s "$pdf")"
  done
  # What the compact job costs against the same picture stored losslessly.
  read -r psnr ssim mean < <(measure "$work/$name-fine-jpeg.png" "$work/$name-fine-lossless.png")
  printf '%-7s %-22s %10s %8s %9s  mean difference %s levels\n' "$name" "jpeg vs lossless" \
    "$size" "$psnr" "$ssim" "$mean"
done
# Where the zone plate's rings reach the print's own limit (about a third of the way to the
# corner): reference, fine, fast side by side, twice enlarged.
for run in ref fine-lossless fast-lossless; do
  src=$work/zone-$run.png
  [ "$run" = ref ] && src=$work/zone-ref.png
  convert "$src" -crop 200x150+700+300 +repage -filter point -resize 200% -bordercolor white \
    -border 4 "$work/crop-$run.png"
done
convert "$work/crop-ref.png" "$work/crop-fine-lossless.png" "$work/crop-fast-lossless.png" +append \
  "$work/crops.png"
echo "quality: $(uptime)"
echo "crops (reference | fine | fast): $work/crops.png"
