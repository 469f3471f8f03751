#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite twice: a normal build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer, then runs each fuzz target for a
# bounded time (FUZZ_SECONDS, 20 by default). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# House rules first, as they are quick: the code is formatted as .clang-format says, and the
# folders of src/ include each other in one direction only.
find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run -Werror
bash scripts/check-folders.sh
export QT_QPA_PLATFORM=offscreen
# Qt wants a runtime folder; one made here is removed again at the end (never one that was set).
runtime_dir=
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-runtime.XXXXXX")
  export XDG_RUNTIME_DIR=$runtime_dir
fi
# Memory errors and undefined behaviour fail the run; leaks of system libraries are listed in
# the suppressions file.
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The print tests print through a private CUPS scheduler with one test queue; CUPS_SERVER points
# every test at it, so no test ever reaches the machine's own printers.
printer_dir=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-printer.XXXXXX")
summary=$(mktemp)
# The suites' temporary files go to a folder of their own, so that whatever a test leaves behind
# is seen (and fails the run) instead of piling up in /tmp run by run.
test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-tests.XXXXXX")
clean_up() {
  scripts/test-printer.sh --stop "$printer_dir" || true
  rm -rf "$printer_dir" "$summary" "$summary".* "$test_tmp"
  [ -z "$runtime_dir" ] || rm -rf "$runtime_dir"
}
trap clean_up EXIT
if printer_env=$(scripts/test-printer.sh "$printer_dir"); then
  eval "$printer_env"
elif [ "${CI:-}" = true ]; then
  echo "the test printer did not start" >&2
  exit 1
else
  echo "warning: the test printer did not start; the tests that print to it are skipped" >&2
  export CUPS_SERVER=$printer_dir/cups.sock  # no scheduler: the tests see no printer at all
fi
for variant in release asan; do
  echo "== $variant build" >&2
  scripts/build.sh "$variant"
  echo "== $variant tests" >&2
  (cd "build/$variant" && TMPDIR=$test_tmp ctest --output-on-failure -j "$(nproc)" --timeout 600) |
    tee "$summary.$variant"
  if [ -n "$(ls -A "$test_tmp")" ]; then
    echo "the $variant tests left these in the temporary folder:" >&2
    ls -A "$test_tmp" >&2
    exit 1
  fi
done
echo "== fuzzing" >&2
scripts/fuzz.sh
# The suites' own closing lines once more, last, after the fuzzers' long output.
for variant in release asan; do
  echo "$variant: $(grep -E 'tests passed|tests failed' "$summary.$variant")"
done
tail -n 3 "$summary.asan"
