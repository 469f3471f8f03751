#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang and runs each for a bounded time, starting
# from its seed folder (fuzz/seeds/<target>/) and the reproducers of earlier findings
# (fuzz/regressions/<target>/). Exits non-zero on any finding: a crash, undefined behaviour, a
# leak, a timeout, memory beyond the limit or a broken invariant. The input that caused it is
# left in build/fuzz/findings/<target>/; copy it to fuzz/regressions/<target>/ once it is fixed,
# so that the seed replay test keeps checking it.
#   FUZZ_SECONDS=20 scripts/fuzz.sh [TARGET...]
#   (targets: calibration tokenizer unitentries rla cel tga pcx sgi bmp pbm ico routing iccprofile)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
out=build/fuzz
mkdir -p "$out"

# Each target is built from just the sources it needs; Qt Core comes from pkg-config. Qt needs
# position-independent code.
common_sources=(src/core/text/tokenizer.cpp src/core/text/texthelpers.cpp)
declare -A sources=(
  [calibration]="src/core/calibration/calibrationtable.cpp src/core/text/textdecoding.cpp
    src/core/base/systemerror.cpp"
  [tokenizer]=""
  [unitentries]="src/core/controls/unitentries.cpp src/core/text/numbertext.cpp"
  [rla]="src/core/pictures/rlareader.cpp"
  [cel]="src/core/pictures/celreader.cpp"
  [tga]="src/core/pictures/tgareader.cpp"
  [pcx]="src/core/pictures/pcxreader.cpp"
  [sgi]="src/core/pictures/sgireader.cpp"
  [bmp]="src/core/pictures/bmpreader.cpp"
  [pbm]="src/core/pictures/pbmreader.cpp"
  [ico]="src/core/pictures/iconfile.cpp"
  [routing]="src/core/pictures/formatrouting.cpp src/core/pictures/tiffkind.cpp"
  [iccprofile]="src/core/colourspace/iccprofiles.cpp src/core/base/filenames.cpp
    src/core/base/systemerror.cpp"
)
declare -A dicts=([calibration]=fuzz/calibration.dict [unitentries]=fuzz/unitentries.dict)

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(calibration tokenizer unitentries rla cel tga pcx sgi bmp pbm ico routing iccprofile)

for t in "${targets[@]}"; do
  [ -v "sources[$t]" ] || { echo "unknown fuzz target: $t" >&2; exit 2; }
done

# The targets are built by Ninja from a build file written here: a source is compiled once for
# all targets that use it, and again only when it or a header it includes changed, so a second
# run starts fuzzing at once. Every target is compiled with the same flags.
qt_cflags=$(pkg-config --cflags Qt6Gui) # the picture readers make QImages
qt_libs="$(pkg-config --libs Qt6Gui) $(pkg-config --libs lcms2)"
flags="-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all"
object() { local s=${1#src/}; echo "$out/obj/${s%.cpp}.o"; }
{
  echo "builddir = $out"
  echo "flags = $flags -Isrc -Ifuzz $qt_cflags"
  echo "libs = $qt_libs"
  echo "rule cxx"
  echo '  command = clang++ $flags -MD -MF $out.d -c $in -o $out'
  echo '  depfile = $out.d'
  echo '  deps = gcc'
  echo '  description = CXX $out'
  echo "rule link"
  echo '  command = clang++ $flags $in $libs -o $out'
  echo '  description = LINK $out'
  declare -A compiled=()
  for t in "${!sources[@]}"; do
    objects=()
    # shellcheck disable=SC2086
    for s in "fuzz/fuzz_$t.cpp" "${common_sources[@]}" ${sources[$t]}; do
      o=$(object "$s")
      objects+=("$o")
      [ -v "compiled[$o]" ] || echo "build $o: cxx $s"
      compiled[$o]=1
    done
    echo "build $out/fuzz_$t: link ${objects[*]}"
  done
} >"$out/build.ninja.new"
# Rewritten only when it changed, so Ninja sees the same file from run to run.
if cmp -s "$out/build.ninja.new" "$out/build.ninja"; then
  rm "$out/build.ninja.new"
else
  mv "$out/build.ninja.new" "$out/build.ninja"
fi
binaries=()
for t in "${targets[@]}"; do binaries+=("$out/fuzz_$t"); done
ninja -f "$out/build.ninja" -j "$(nproc)" "${binaries[@]}"

# Freed memory is overwritten, so that a stale read inside Qt (which is not instrumented) shows
# as a broken invariant instead of passing on the old bytes.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_free_fill_size=65536
for t in "${targets[@]}"; do
  corpus=$out/corpus/$t  # new inputs go here, never into the repository's seed folder
  findings=$out/findings/$t
  mkdir -p "$corpus" "$findings"
  dirs=("$corpus" "fuzz/seeds/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  dict=()
  [ -n "${dicts[$t]:-}" ] && dict=("-dict=${dicts[$t]}")
  echo "== fuzzing $t for ${seconds}s" >&2
  if ! "$out/fuzz_$t" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "${dirs[@]}"; then
    echo "fuzz target $t found a problem; the input is in $findings" >&2
    exit 1
  fi
done
