#!/usr/bin/env bash
# Makes the input pictures of the golden page test (tests/app/test_golden.cpp). They were made
# once and are kept in the repository, so that the expected page does not move when the sample
# generator changes; run this only to replace them, then write the expected page anew.
#   bash tests/app/golden/make-pictures.sh [BUILD_DIR]     (build/release by default)
# foto-01.jpg, foto-02.jpg (upright) and foto-03.jpg: landscapes of kelvora_samples, 240 x 160.
# farbtafel.png, 240 x 160: the six hue points of the colour correction (red, yellow, green,
# cyan, blue, magenta) in four bands: at full colour, dark, pale, and eight grey steps from black
# to white, so that the page shows what the colour file does to each hue in the dark, middle and
# light tones, and to the tone curves.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../build/release}
QT_QPA_PLATFORM=offscreen "$build/kelvora_samples" "$here" 3 240x160
python3 - "$here/farbtafel.png" <<'PY'
import struct, sys, zlib

width, height = 240, 160
hues = [(255, 0, 0), (255, 255, 0), (0, 255, 0), (0, 255, 255), (0, 0, 255), (255, 0, 255)]
rows = []
for y in range(height):
    row = bytearray([0])  # filter: none
    band = y * 4 // height
    for x in range(width):
        hue = hues[x * len(hues) // width]
        if band == 0:  # full colour
            row += bytes(hue)
        elif band == 1:  # dark: half the light
            row += bytes(c // 2 for c in hue)
        elif band == 2:  # pale: half way to a light grey
            row += bytes((c + 200) // 2 for c in hue)
        else:
            grey = round(255 * (x * 8 // width) / 7)
            row += bytes((grey, grey, grey))
    rows.append(bytes(row))

def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n")
    f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    f.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 9)))
    f.write(chunk(b"IEND", b""))
PY
