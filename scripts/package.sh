#!/usr/bin/env bash
# Builds the Debian package velt02_<version>_<arch>.deb into the checkout's top folder, then checks
# it: lintian (no error), desktop-file-validate and appstreamcli validate --no-net.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh --target velt02 velt02-cli velt_pacote_arquivos
rm -rf build/pacotes
(cd build && cpack -G DEB >/dev/null)
pacote="$(ls build/pacotes/velt02_*.deb)"
cp "$pacote" .
pacote="$(basename "$pacote")"
desktop-file-validate packaging/org.velt02.velt02.desktop
appstreamcli validate --no-net --pedantic build/pacote/org.velt02.velt02.metainfo.xml
lintian --fail-on error "$pacote"
echo "$pacote"
