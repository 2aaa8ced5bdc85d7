#!/usr/bin/env bash
# Runs a screen test under a real display with a window manager (Xvfb + openbox), where windows are
# stacked and raised as on a desktop. Usage: com-gerenciador.sh PROGRAMA [ARGS...]
# Exits 77 (skipped) when Xvfb, openbox or xprop is missing.
set -euo pipefail
for p in Xvfb openbox xprop; do
  command -v "$p" >/dev/null || { echo "falta $p (scripts/install-deps.sh)" >&2; exit 77; }
done
pids=()
termina() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap termina EXIT
# A display number of its own: the first free one from 140 on.
tela=140
while [ -e "/tmp/.X11-unix/X$tela" ] || [ -e "/tmp/.X$tela-lock" ]; do tela=$((tela + 1)); done
Xvfb ":$tela" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$tela" ] && break; sleep 0.1; done
DISPLAY=":$tela" openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  DISPLAY=":$tela" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
DISPLAY=":$tela" QT_QPA_PLATFORM=xcb "$@"
