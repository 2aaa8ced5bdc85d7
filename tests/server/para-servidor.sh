#!/usr/bin/env bash
# Stops the tests' server started by inicia-servidor.sh in the folder given and removes its root.
set -uo pipefail
pasta=${1:?uso: para-servidor.sh PASTA}
if [ -f "$pasta/servidor.pid" ]; then
  pid=$(cat "$pasta/servidor.pid")
  if kill -0 "$pid" 2>/dev/null && grep -q firebird "/proc/$pid/cmdline" 2>/dev/null; then
    kill -TERM "$pid"
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  fi
  rm -f "$pasta/servidor.pid"
fi
rm -rf "$pasta/raiz" "$pasta/servidor.env"
exit 0
