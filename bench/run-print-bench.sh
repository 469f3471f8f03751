#!/usr/bin/env bash
# Print benchmark: 16 detailed photos of 4000 x 3000 pixels (grain, fabric, hair, lettering), 8
# to an A4 sheet (100 x 70 mm, no frame) at 300 dpi into a PDF, by Kelvora's batch print beside
# ImageMagick's and GraphicsMagick's montage making the same 8-up A4 pages. Wall time, processor
# time and peak memory of each run (GNU time), the median of RUNS runs, the PDF's bytes per photo
# and the ratios to GraphicsMagick. Kelvora runs as it prints by default (Lanczos scaling, JPEG
# pictures), with KELVORA_THREADS=1 beside it (the two PDFs must be the same apart from their
# dates), with the fast scaling and lossless pictures (how it printed before those existed), and
# with 32 photos, to show that its memory does not grow with the number of pictures. BIG=500 adds
# one run of Kelvora over that many photos.
# Installs imagemagick, graphicsmagick and time when they are missing.
#   bench/run-print-bench.sh            RUNS=5 bench/run-print-bench.sh      BIG=500 bench/...
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${RUNS:-3}
big=${BIG:-0}

missing=()
[ -x /usr/bin/montage ] || missing+=(imagemagick)
[ -x /usr/bin/gm ] || missing+=(graphicsmagick)
[ -x /usr/bin/time ] || missing+=(time)
command -v pdfinfo >/dev/null || missing+=(poppler-utils)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

scripts/build.sh release kelvora kelvora_samples >/dev/null
work=$root/build/release/bench/print-bench
photos=$work/photos-detailed
mkdir -p "$photos"
wanted=$((big > 32 ? big : 32))
if [ "$(ls "$photos" | wc -l)" -lt "$wanted" ]; then
  # Every second one upright (3000 x 4000): the layout turns those.
  QT_QPA_PLATFORM=offscreen build/release/kelvora_samples "$photos" "$wanted" 4000x3000 \
    --detailed >/dev/null
fi
mapfile -t all < <(ls "$photos"/*.jpg | sort -V)
files16=("${all[@]:0:16}")
files32=("${all[@]:0:32}")
if [ "$big" -gt 0 ]; then
  declare -a "files$big=(\"\${all[@]:0:$big}\")"
fi

# 100 x 70 mm at 300 dpi, two columns and four rows on A4.
tile=1181x827
# The command line of Tool writing Out from Files, into the array cmd.
command_for() { # TOOL OUT FILES...
  local tool=$1 out=$2
  shift 2
  case $tool in
    kelvora) cmd=(env QT_QPA_PLATFORM=offscreen "$root/build/release/src/kelvora" --print
                  --format 100x70 --margins auto --dpi 300 --output "$out" "$@") ;;
    kelvora1) cmd=(env KELVORA_THREADS=1 QT_QPA_PLATFORM=offscreen "$root/build/release/src/kelvora"
                   --print --format 100x70 --margins auto --dpi 300 --output "$out" "$@") ;;
    kelvorafast) cmd=(env QT_QPA_PLATFORM=offscreen "$root/build/release/src/kelvora" --print
                      --format 100x70 --margins auto --dpi 300 --scaling fast --lossless
                      --output "$out" "$@") ;;
    # The system's ImageMagick policy forbids writing PDF: the same pages go into a multi-page
    # TIFF with lossless Deflate, as Kelvora's PDF holds its pictures.
    imagemagick) cmd=(/usr/bin/montage -define jpeg:size=$tile "$@" -tile 2x4 -geometry $tile+0+0
                      -units PixelsPerInch -density 300 -page A4 -compress zip "${out%.pdf}.tiff") ;;
    # The options before the files: GraphicsMagick ignores those after them.
    graphicsmagick) cmd=(/usr/bin/gm montage -tile 2x4 -geometry $tile+0+0 -density 300x300
                         -page A4 "$@" "$out") ;;
  esac
}

# One measured run: prints "seconds peak-kB processor-seconds" (user and system, all threads).
measure() { # TOOL OUT FILES...
  local tool=$1 out=$2
  command_for "$@"
  rm -f "$out" "${out%.pdf}.tiff"
  /usr/bin/time -o "$work/time.txt" -f '%e %M %U %S' "${cmd[@]}" >"$work/$tool.log" 2>&1 || {
    echo "$tool failed, see $work/$tool.log" >&2
    cat "$work/$tool.log" >&2
    exit 1
  }
  tail -1 "$work/time.txt" | awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A secs mem pages cpu bytes
bench() { # LABEL TOOL N
  local label=$1 tool=$2 n=$3 t=() m=() c=()
  local -n files=files$n
  local out=$work/$label.pdf
  for ((r = 1; r <= runs; r++)); do
    read -r s k p < <(measure "$tool" "$out" "${files[@]}")
    echo "  $label run $r: ${s} s, $((k / 1024)) MB, processor ${p} s"
    t+=("$s")
    c+=("$p")
    m+=("$k")
  done
  secs[$label]=$(printf '%s\n' "${t[@]}" | median)
  cpu[$label]=$(printf '%s\n' "${c[@]}" | median)
  mem[$label]=$(($(printf '%s\n' "${m[@]}" | median) / 1024))
  if [ "$tool" = imagemagick ]; then
    pages[$label]=$(/usr/bin/identify "${out%.pdf}.tiff" | wc -l)
    bytes[$label]=$(stat -c %s "${out%.pdf}.tiff")
  else
    pages[$label]=$(pdfinfo "$out" | awk '/^Pages:/ { print $2 }')
    bytes[$label]=$(stat -c %s "$out")
  fi
  bytes[$label]=$(awk -v b="${bytes[$label]}" -v n="$n" 'BEGIN { printf "%.2f", b / n / 1e6 }')
}

echo "print: $(uptime)"
echo "print: $(nproc) processors; $runs runs each; photos in $photos"
echo "  kelvora-1thread: KELVORA_THREADS=1 and the same command line as kelvora"
echo "  kelvora:        QT_QPA_PLATFORM=offscreen build/release/src/kelvora --print --format 100x70 --margins auto --dpi 300 --output OUT.pdf FILES"
echo "  imagemagick:    /usr/bin/montage -define jpeg:size=$tile FILES -tile 2x4 -geometry $tile+0+0 -units PixelsPerInch -density 300 -page A4 -compress zip OUT.tiff (PDF forbidden by the system policy)"
echo "  kelvora-fast:   the same with --scaling fast --lossless"
echo "  graphicsmagick: /usr/bin/gm montage -tile 2x4 -geometry $tile+0+0 -density 300x300 -page A4 FILES OUT.pdf"
labels=(kelvora16 kelvora16-1thread kelvora16-fast graphicsmagick16 imagemagick16 kelvora32)
bench kelvora16 kelvora 16
bench kelvora16-1thread kelvora1 16
bench kelvora16-fast kelvorafast 16
bench graphicsmagick16 graphicsmagick 16
bench imagemagick16 imagemagick 16
bench kelvora32 kelvora 32
if [ "$big" -gt 0 ]; then
  runs=1 bench "kelvora$big" kelvora "$big"
  labels+=("kelvora$big")
fi
echo "print: $(uptime)"
# One thread or several: the same document, byte for byte, but for the moment it was made.
undated() { LC_ALL=C sed -E 's#/CreationDate \(D:[^)]*\)#/CreationDate ()#' "$1"; }
if cmp -s <(undated "$work/kelvora16.pdf") <(undated "$work/kelvora16-1thread.pdf"); then
  echo "print: KELVORA_THREADS=1 and the default wrote identical PDFs (apart from the date)"
else
  echo "print: KELVORA_THREADS=1 and the default wrote DIFFERENT PDFs" >&2
  identical_failed=1
fi
# The same pages: Kelvora's pictures and GraphicsMagick's tiles of the same size.
kpic=$(pdfimages -list "$work/kelvora16.pdf" | awk 'NR == 3 { print $4 "x" $5 }')
gpage=$(pdfimages -list "$work/graphicsmagick16.pdf" | awk 'NR == 3 { print $4 "x" $5 }')
echo "print: Kelvora's first picture is $kpic pixels; GraphicsMagick's first page (2 x 4 tiles of" \
  "$tile, each picture kept in proportion) is $gpage pixels"
echo
printf '%-18s %8s %9s %9s %6s %9s %9s %10s %8s\n' run seconds processor "peak MB" pages \
  "MB/photo" "time/GM" "memory/GM" "size/GM"
for label in "${labels[@]}"; do
  printf '%-18s %8s %9s %9s %6s %9s %9s %10s %8s\n' "$label" "${secs[$label]}" "${cpu[$label]}" \
    "${mem[$label]}" "${pages[$label]}" "${bytes[$label]}" \
    "$(awk -v a="${secs[$label]}" -v b="${secs[graphicsmagick16]}" 'BEGIN { printf "%.2f", a / b }')" \
    "$(awk -v a="${mem[$label]}" -v b="${mem[graphicsmagick16]}" 'BEGIN { printf "%.2f", a / b }')" \
    "$(awk -v a="${bytes[$label]}" -v b="${bytes[graphicsmagick16]}" 'BEGIN { printf "%.2f", a / b }')"
done
echo "(medians of $runs runs; the ratios compare with GraphicsMagick on 16 photos)"
exit ${identical_failed:-0}
