#!/usr/bin/env bash
# Checks the layers and the layout, builds everything and runs every test
# (core and offscreen screens) through ctest.
#   scripts/test.sh [--rapido] [ctest options...]
# --rapido leaves out the tests labelled `lento` (the server's, the fuzzing), for a developer's
# loop; CI runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
filtro=()
if [ "${1:-}" = "--rapido" ]; then
    filtro=(-LE lento)
    shift
fi
scripts/check-layers.sh
# Every source file laid out as .clang-format says (VELT_CHECK_FORMAT=0 skips it while editing).
if [ "${VELT_CHECK_FORMAT:-1}" = 1 ]; then
    scripts/check-format.sh
fi
scripts/build.sh
# The command line runs where there is no desktop: it links no widgets library.
if ldd build/src/velt02-cli | grep -i widgets >&2; then
    echo "velt02-cli links a widgets library" >&2
    exit 1
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2 "${filtro[@]}" "$@"
