#!/usr/bin/env bash
# Configures and builds VELT02 in ./build (optimised), the benchmarks included.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELT_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build build "$@"
