#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a folder its folder may not use.
#
# Two tables decide. The layer table below says which folders each folder may ever use; the
# DEPENDS of each library in src/CMakeLists.txt say which ones it does use. Every library's
# DEPENDS (followed through) must stay inside the layer table, every `#include "folder/..."`
# must reach the folder itself or one its library depends on, and every DEPENDS must be used
# by some include of the folder, so the CMake lists stay the truth. Tests and benchmarks are
# not checked: they may reach any layer.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layer table: folder (under src/) -> the folders it may use besides itself.
# common < data < gestor < transmissao < {import, export, reference, reports, maintenance}: no
# folder uses one of its own level or above, so a format two subsystems share (the transmission
# layout) sits in a folder below both. The drawing on QtGui alone: render (the banded report
# renderer, on common alone) under import/pdf and reports/pdf, each drawing its own engine's
# rows. ui (the helpers of every screen) below every screen folder; a screen folder may use the
# engines, the drawing, ui and the manager's pickers, never another subsystem's screens nor
# app/; app uses everything; the command line uses the engines and the QtGui drawing, never a
# screen.
base="common data gestor transmissao"
cores="$base import export reference reports maintenance"
desenho="render import/pdf reports/pdf"
telas="gestor/ui import/ui export/ui reference/ui reports/ui maintenance/ui"
declare -A pode=(
    [common]=""
    [data]="common"
    [gestor]="common data"
    [transmissao]="common data gestor"
    [import]="$base"
    [export]="$base"
    [reference]="$base"
    [reports]="$base"
    [maintenance]="$base"
    [render]="common"
    [import/pdf]="$base import render"
    [reports/pdf]="$base reports render"
    [ui]="common data render"
    [gestor/ui]="$cores render ui"
    [import/ui]="$cores $desenho ui gestor/ui"
    [export/ui]="$cores render ui gestor/ui"
    [reference/ui]="$cores render ui gestor/ui"
    [reports/ui]="$cores $desenho ui gestor/ui"
    [maintenance/ui]="$cores render ui gestor/ui"
    [app]="$cores $desenho ui $telas"
    [app/main]="$cores $desenho ui $telas app"
    [cli]="$cores $desenho"
)
# Uses the layers do not allow, kept until the piece they reach moves down. Each entry fails the
# check once nothing needs it any more, so that it is removed with the last such include.
declare -A pendente=(
)

falhas=0
falha() {
    echo "check-layers: $*" >&2
    falhas=$((falhas + 1))
}
contem() {  # contem "list" word
    [[ " $1 " == *" $2 "* ]]
}

# --- The libraries, their folders and their DEPENDS, from src/CMakeLists.txt -------------------
cmake_txt="$(sed 's/#.*//' src/CMakeLists.txt | tr '\n' ' ')"
declare -A pasta_de=()  # library -> folder
declare -A lib_de=()    # folder -> library
declare -A deps=()      # library -> project libraries it links directly
declare -A glob_de=()   # variable of file(GLOB) -> folder

while read -r -a w; do
    [ ${#w[@]} -ge 2 ] || continue
    lib="${w[0]}" pasta="${w[1]}" lista="" em_deps=0
    for x in "${w[@]:2}"; do
        case "$x" in
            DEPENDS) em_deps=1 ;;
            LIBS) em_deps=0 ;;
            *) [ $em_deps = 1 ] && lista+=" $x" ;;
        esac
    done
    pasta_de[$lib]="$pasta"
    lib_de[$pasta]="$lib"
    deps[$lib]="${deps[$lib]:-}$lista"
done < <(grep -oE 'velt_[a-z]+_module\([^)]*\)' <<<"$cmake_txt" | sed -E 's/^[^(]*\(//; s/\)$//')

while read -r -a w; do
    for x in "${w[@]}"; do
        case "$x" in
            */*.cpp) glob_de[${w[0]}]="${x%/*}" ;;
        esac
    done
done < <(grep -oE 'file\(GLOB [^)]*\)' <<<"$cmake_txt" | sed -E 's/^file\(GLOB //; s/\)$//')

while read -r -a w; do
    exe="${w[0]}"
    for x in "${w[@]:1}"; do
        case "$x" in
            '${'*'}') v="${x#\$\{}"; v="${v%\}}"; [ -n "${glob_de[$v]:-}" ] && pasta="${glob_de[$v]}" ;;
            */*.cpp) pasta="${x%/*}" ;;
            *) continue ;;
        esac
        pasta_de[$exe]="$pasta"
        lib_de[$pasta]="$exe"
    done
done < <(grep -oE 'add_executable\([^)]*\)' <<<"$cmake_txt" | sed -E 's/^[^(]*\(//; s/\)$//')

while read -r -a w; do
    lib="${w[0]}" lista=""
    for x in "${w[@]:1}"; do
        case "$x" in PUBLIC | PRIVATE | INTERFACE) ;; *) lista+=" $x" ;; esac
    done
    deps[$lib]="${deps[$lib]:-}$lista"
done < <(grep -oE 'target_link_libraries\([^)]*\)' <<<"$cmake_txt" | sed -E 's/^[^(]*\(//; s/\)$//')

# The folders a library reaches through its DEPENDS, followed through every library it links.
declare -A alcance=()
alcanca() {
    local lib="$1" d
    local -A visto=()
    local fila=(${deps[$lib]:-}) saida=""
    while [ ${#fila[@]} -gt 0 ]; do
        d="${fila[0]}"
        fila=("${fila[@]:1}")
        [[ "$d" == velt_* ]] || continue
        [ -z "${visto[$d]:-}" ] || continue
        visto[$d]=1
        [ -n "${pasta_de[$d]:-}" ] && saida+=" ${pasta_de[$d]}"
        fila+=(${deps[$d]:-})
    done
    alcance[$lib]="$saida"
}
for lib in "${!pasta_de[@]}"; do alcanca "$lib"; done

# --- Every folder with sources has a library and a row in the layer table -----------------------
mapfile -t pastas < <(find src -name '*.h' -o -name '*.cpp' | sed -E 's|^src/||; s|/[^/]*$||' | sort -u)
for p in "${pastas[@]}"; do
    [ -n "${lib_de[$p]:-}" ] || falha "src/$p: no library in src/CMakeLists.txt builds this folder"
    [ -n "${pode[$p]+x}" ] || falha "src/$p: not in the layer table of scripts/check-layers.sh"
done

# --- Every library's DEPENDS stay inside the layer table ------------------------------------------
for lib in "${!pasta_de[@]}"; do
    p="${pasta_de[$lib]}"
    [ -n "${pode[$p]+x}" ] || continue
    for q in ${alcance[$lib]}; do
        [ "$q" != "$p" ] || continue
        contem "${pode[$p]} ${pendente[$p]:-}" "$q" ||
            falha "src/CMakeLists.txt: $lib (src/$p) links ${lib_de[$q]} (src/$q), which the layers do not allow"
    done
done

# --- Every include reaches its own folder or one its library depends on ---------------------------
declare -A usado=()  # "folder target" -> 1 when some include of folder reaches target
while IFS=: read -r arquivo linha texto; do
    alvo="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$texto")"
    [[ "$alvo" == */* ]] || continue
    p="${arquivo#src/}"
    p="${p%/*}"
    q="${alvo%/*}"
    [ "$q" != "$p" ] || continue
    usado["$p $q"]=1
    if [ -z "${lib_de[$q]:-}" ]; then
        [ -e "src/$alvo" ] || [ -e "${arquivo%/*}/$alvo" ] || continue  # not a project header
        falha "$arquivo:$linha: #include \"$alvo\": src/$q has no library"
    elif ! contem "${pode[$p]:-} ${pendente[$p]:-}" "$q"; then
        falha "$arquivo:$linha: #include \"$alvo\": src/$p may not use src/$q (layers)"
    elif ! contem "${alcance[${lib_de[$p]:-}]:-}" "$q"; then
        falha "$arquivo:$linha: #include \"$alvo\": ${lib_de[$p]:-src/$p} does not depend on ${lib_de[$q]} (add it to its DEPENDS if the layers allow it)"
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src --include='*.h' --include='*.cpp' | sort)

# --- Every DEPENDS is used, and every pending exception still needed -----------------------------
for lib in "${!pasta_de[@]}"; do
    p="${pasta_de[$lib]}"
    contem "${pastas[*]}" "$p" || continue  # a library without sources yet
    for d in ${deps[$lib]:-}; do
        q="${pasta_de[$d]:-}"
        [ -n "$q" ] || continue  # an aggregate (velt_core) or an outside library
        contem "${pastas[*]}" "$q" || continue  # a library without sources yet
        [ -n "${usado["$p $q"]:-}" ] ||
            falha "src/CMakeLists.txt: $lib depends on $d but no file of src/$p includes a header of src/$q"
    done
done
for p in "${!pendente[@]}"; do
    for q in ${pendente[$p]}; do
        [ -n "${usado["$p $q"]:-}" ] ||
            falha "scripts/check-layers.sh: src/$p no longer includes src/$q: remove it from 'pendente' (and its DEPENDS)"
    done
done

if [ $falhas -gt 0 ]; then
    echo "check-layers: $falhas problem(s)" >&2
    exit 1
fi
echo "check-layers: ${#pastas[@]} folders, every include within its layers"
