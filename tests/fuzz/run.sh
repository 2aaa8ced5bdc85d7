#!/usr/bin/env bash
# Fuzzes one target for a given time, or runs every target over its regression corpus.
#   tests/fuzz/run.sh TARGET SECONDS   grows build-fuzz/corpus/TARGET from the seeds and the
#                                      regression inputs; a crashing input is left in
#                                      build-fuzz/achados/TARGET (copy it to tests/fuzz/regressao/TARGET)
#   tests/fuzz/run.sh --regressao [SECONDS]
#                                      every target over its seeds and regression inputs, then
#                                      mutating them for SECONDS (default 10) each; status 1 on a finding
# Targets: remessa critica transmissao referencia recarga extracao.
set -euo pipefail
cd "$(dirname "$0")/../.."
raiz=$PWD
build=$raiz/build-fuzz
alvos=(remessa critica transmissao referencia recarga extracao)

if ! command -v clang++ >/dev/null; then
  echo "clang++ ausente: alvos de fuzzing não construídos" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi

# The clang tree is compiled through ccache with paths taken relative to the checkout, so a fresh
# clone or another worktree of the same sources finds every object already compiled.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$raiz" CCACHE_NOHASHDIR=true
fi
CC=clang CXX=clang++ cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j"${FUZZ_JOBS:-2}" > "$build/construcao.log" 2>&1 || { tail -n 40 "$build/construcao.log" >&2; exit 1; }

# Firebird's engine keeps pools the leak checker cannot follow; the sanitizers stop at the first fault.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ ! -d "$build/sementes" ]; then
  "$build/gera_sementes" "$build/sementes.tmp" && mv "$build/sementes.tmp" "$build/sementes"
fi

roda() {
  local alvo=$1 segundos=$2
  local corpus=$build/corpus/$alvo achados=$build/achados/$alvo
  mkdir -p "$corpus" "$achados" "tests/fuzz/regressao/$alvo"
  "$build/fuzz_$alvo" -max_total_time="$segundos" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$achados/" \
    "$corpus" "$build/sementes/$alvo" "$raiz/tests/fuzz/regressao/$alvo"
}

if [ "${1:-}" = "--regressao" ]; then
  segundos=${2:-10}
  mkdir -p "$build/logs"
  for a in "${alvos[@]}"; do
    if roda "$a" "$segundos" > "$build/logs/$a.log" 2>&1; then
      echo "$a: $(grep -E '^#[0-9]+' "$build/logs/$a.log" | tail -n 1)"
    else
      tail -n 60 "$build/logs/$a.log"
      echo "o alvo $a encontrou uma falha (entrada em $build/achados/$a)" >&2
      exit 1
    fi
  done
  exit 0
fi

[ $# -eq 2 ] || { echo "uso: $0 ALVO SEGUNDOS | --regressao [SEGUNDOS]" >&2; exit 2; }
roda "$1" "$2"
