#!/usr/bin/env bash
# Starts velt02 from the folder "run/" of the checkout. When there is no velt.ini there, writes one
# naming the embedded database run/dados/VELT02.FDB, which the program creates at its first start.
#
# With --exemplo it starts from "run/exemplo/" instead, on the sample database
# run/dados/EXEMPLO.FDB, built once (reference tables, establishments, a manager whose work
# directory is run/exemplo/trabalho, and the batches of 12/2020 in run/exemplo/remessas).
# Without --exemplo the default database is used again.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$top/run/dados"
if [ "${1:-}" = "--exemplo" ]; then
  shift
  mkdir -p "$top/run/exemplo"
  if [ ! -f "$top/run/dados/EXEMPLO.FDB" ]; then
    "$top/build/tests/velt02-exemplo" "$top/run/dados/EXEMPLO.FDB" "$top/run/exemplo"
  fi
  cd "$top/run/exemplo"
  if [ ! -f velt.ini ]; then
    printf 'SYSDBA\r\nmasterkey\r\n%s\r\n' "$top/run/dados/EXEMPLO.FDB" > velt.ini
  fi
  exec "$top/build/src/velt02" "$@"
fi
cd "$top/run"
if [ ! -f velt.ini ]; then
  printf 'SYSDBA\r\nmasterkey\r\n%s\r\n' "$top/run/dados/VELT02.FDB" > velt.ini
fi
exec "$top/build/src/velt02" "$@"
