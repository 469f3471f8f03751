#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kelvora needs.
# Idempotent: packages already present are not touched, so a second run is quick.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config clang-format
  lld  # links the test programs much faster than the default linker
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-image-formats-plugins
  libjpeg62-turbo-dev libpng-dev
  # picture formats beyond Qt's: Targa, PCX, SGI, Photoshop, Dr. Halo; HEIC/AVIF; camera raw;
  # EPS (drawn by Ghostscript in a child process); libtiff writes the test's DNG
  libmagickcore-6.q16-dev libheif-dev libraw-dev ghostscript libtiff-dev
  libmagickcore-6.q16-6-extra libwmf-0.2-7  # WMF drawings: MagickCore's coder over libwmf
  liblcms2-dev  # colour management: the pictures' profiles, printer profiles, soft proof
  libxcb1-dev  # the screen's colour profile for the soft proof
  libsqlite3-dev
  libcups2-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils
  clang libclang-rt-14-dev  # libFuzzer and the sanitizer runtimes of scripts/fuzz.sh
  desktop-file-utils  # checks the desktop entry that cmake --install puts in place
  appstream  # checks the AppStream data (appstreamcli validate)
  scdoc  # turns the manual page's source into roff
  dpkg-dev lintian  # the Debian package: its dependencies (dpkg-shlibdeps), and its check
  locales  # German locale sources, built by the number-text locale test
  cups-daemon cups-client cups-filters
  # the program on a desktop: fonts and the platform plugins Qt needs
  fonts-dejavu-core libqt6svg6 qt6-qpa-plugins
  qt6-translations-l10n  # Qt's own dialogs in German (qtbase_de.qm)
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "kelvora setup: installing ${missing[*]}" >&2
SUDO=
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
