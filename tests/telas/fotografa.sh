#!/usr/bin/env bash
# Pictures of every screen as a person meets it: starts an X server (Xvfb) with a window manager
# (openbox) at 1024x768, at 1366x768 and at 2048x1536 drawn at twice the scale (QT_SCALE_FACTOR=2:
# 1024x768 of room, every pixel doubled), opens every enabled menu entry of the program on a fresh
# sample database (the one of scripts/run.sh --exemplo) and saves a picture of each screen under
# build/telas/LARGURAxALTURA/. Slow; not part of the test run. Usage: tests/telas/fotografa.sh [SAIDA]
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
saida="${1:-$top/build/telas}"
for p in Xvfb openbox; do
  command -v "$p" >/dev/null || { echo "falta $p (scripts/install-deps.sh)" >&2; exit 1; }
done
trab="$(mktemp -d)"
pids=()
termina() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$trab"
}
trap termina EXIT
"$top/build/tests/velt02-exemplo" "$trab/dados/EXEMPLO.FDB" "$trab/exemplo" >/dev/null
export FIREBIRD_LOCK="$trab/lock"
mkdir -p "$FIREBIRD_LOCK"
tela="${VELT_TELA:-90}"  # the first X display number, one more for each size
for vista in 1024x768:1 1366x768:1 2048x1536:2; do
  tamanho="${vista%%:*}"
  escala="${vista##*:}"
  [ "$escala" = 1 ] || tamanho="${tamanho}@${escala}x"
  tela=$((tela + 1))
  Xvfb ":$tela" -screen 0 "${vista%%:*}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$tela" ] && break; sleep 0.1; done
  DISPLAY=":$tela" openbox >/dev/null 2>&1 &
  wm=$!
  pids+=("$wm")
  sleep 1
  mkdir -p "$saida/$tamanho" "$trab/run-$tamanho"
  rm -f "$saida/$tamanho"/*.png
  printf 'SYSDBA\r\nmasterkey\r\n%s\r\n' "$trab/dados/EXEMPLO.FDB" > "$trab/run-$tamanho/velt.ini"
  (cd "$trab/run-$tamanho" && DISPLAY=":$tela" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$escala" \
    timeout 600 "$top/build/tests/velt02-fotografa" "$saida/$tamanho" "$trab/exemplo/remessas")
  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
done
echo "Fotos em $saida"
