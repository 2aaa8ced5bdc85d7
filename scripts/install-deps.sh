#!/usr/bin/env bash
# Installs every Debian package VELT02 needs to build, run and test. Idempotent; run as root.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache
  firebird3.0-server-core libfbclient2 firebird-dev firebird3.0-utils
  firebird3.0-server  # for the tests through a server; asks nothing when non-interactive (random SYSDBA password)
  clang libclang-rt-14-dev  # the fuzz targets (libFuzzer)
  qt6-base-dev
  qt6-svg-dev  # the SVG icon engine and image plugin: the icons drawn sharp at any scale
  qt6-translations-l10n  # Qt's own dialogs and buttons in Portuguese
  libzip-dev zlib1g-dev zipcmp zipmerge ziptool
  libxlsxwriter-dev libshp-dev shapelib
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils fonts-dejavu-core zip unzip xvfb xauth
  python3-dbfread  # an independent dBASE reader for the tests of the DBF export
  python3-openpyxl  # an independent workbook reader for the tests of the reports' workbooks
  openbox  # a window manager for the screenshots of tests/telas/fotografa.sh and the stacking test
  x11-utils  # xprop: the stacking order the window manager keeps, read by the stacking test
  clang-format
  libcli11-dev  # the command line's parser (header-only)
  librsvg2-bin  # the icon's PNG sizes, drawn from its SVG at build time
  dpkg-dev fakeroot lintian desktop-file-utils appstream man-db  # the Debian package and its checks
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # The tests start a Firebird server of their own: the package's system service is not started
  # while installing (on a machine without an init system its start would fail the install).
  politica=
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    politica=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$politica" >/dev/null
    $SUDO chmod 755 "$politica"
  fi
  status=0
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
  [ -n "$politica" ] && $SUDO rm -f "$politica"
  exit $status
fi
