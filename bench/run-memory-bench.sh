#!/usr/bin/env bash
# Memory benchmark: peak memory (maximum resident set) and wall time of printing one very large
# picture by Kelvora's batch print into a PDF: a 17000 x 17000 16-bit RGBA PNG (2 MB on disk,
# 2.3 GB at full depth) and a 12000 x 8000 JPEG, each on one 100 x 100 mm picture at 300 dpi.
# Prints the median of RUNS runs. KELVORA=path runs another build of the program (for a
# comparison with an older one); the pictures are made once in build/release/bench/memory-bench.
#   bench/run-memory-bench.sh            RUNS=5 KELVORA=/other/kelvora bench/run-memory-bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
kelvora=${KELVORA:-build/release/src/kelvora}
[ -x /usr/bin/time ] || { echo "GNU time is needed (package time)" >&2; exit 1; }
[ -x "$kelvora" ] && [ -x build/release/kelvora_samples ] || scripts/build.sh release kelvora kelvora_samples >/dev/null
work=build/release/bench/memory-bench
mkdir -p "$work"
if [ ! -f "$work/gross16.png" ]; then
  python3 - "$work/gross16.png" <<'PY'
import struct, sys, zlib
w = h = 17000
out = open(sys.argv[1], 'wb')
def chunk(kind, data):
    out.write(struct.pack('>I', len(data)) + kind + data
              + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))
out.write(b'\x89PNG\r\n\x1a\n')
chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 16, 6, 0, 0, 0))  # 16-bit RGBA
top = b'\0' + bytes([0x80, 0, 0x20, 0, 0x40, 0, 0xff, 0xff]) * w
bottom = b'\0' + bytes([0x10, 0, 0xe0, 0, 0x40, 0, 0x80, 0]) * w
z = zlib.compressobj(9)
chunk(b'IDAT', b''.join([z.compress(top if y < h // 2 else bottom) for y in range(h)]) + z.flush())
chunk(b'IEND', b'')
PY
fi
if [ ! -f "$work/gross.jpg" ]; then
  QT_QPA_PLATFORM=offscreen build/release/kelvora_samples "$work/jpeg" 1 12000x8000 >/dev/null
  mv "$work/jpeg/foto-01.jpg" "$work/gross.jpg"
fi

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for picture in gross16.png gross.jpg; do
  rss=() secs=()
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%M %e' -o "$work/time.txt" env QT_QPA_PLATFORM=offscreen \
      XDG_CACHE_HOME="$work/cache" "$kelvora" --print --format 100x100 --dpi 300 \
      --margins auto --output "$work/out.pdf" "$work/$picture" >/dev/null 2>"$work/err.txt" \
      || { echo "$picture: kelvora failed:" >&2; cat "$work/err.txt" >&2; }
    read -r kb s < <(tail -1 "$work/time.txt")
    rss+=("$kb") secs+=("$s")
  done
  printf '%-12s peak %5d MB  time %6.2f s  (median of %d)\n' "$picture" \
    "$(printf '%s\n' "${rss[@]}" | median | awk '{print int($1/1024)}')" \
    "$(printf '%s\n' "${secs[@]}" | median)" "$runs"
done
