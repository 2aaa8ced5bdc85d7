#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get (as root), runs the installed velt02-cli
# (--version, then a short import of the sample month) and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
top="$(pwd)"
pacote="$(bash scripts/package.sh | tail -n 1)"
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./$pacote" >/dev/null
trap '$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velt02 >/dev/null' EXIT
/usr/bin/velt02-cli --version
/usr/bin/velt02 --version
man -w velt02-cli >/dev/null

# A sample month: reference tables, establishments, a manager and the batches of 12/2020.
scripts/build.sh --target velt02-exemplo
trabalho="$(mktemp -d)"
trap '$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velt02 >/dev/null; rm -rf "$trabalho"' EXIT
"$top/build/tests/velt02-exemplo" "$trabalho/EXEMPLO.FDB" "$trabalho/exemplo" >/dev/null
cd "$trabalho"
printf 'SYSDBA\r\nmasterkey\r\n%s\r\n' "$trabalho/EXEMPLO.FDB" > velt.ini
status=0
/usr/bin/velt02-cli importar --competencia 12/2020 exemplo/remessas/*.[zZ][iI][pP] > resumo.txt 2> mensagens.txt || status=$?
cat resumo.txt
if [ "$status" -ne 0 ] || [ ! -s resumo.txt ]; then
    cat mensagens.txt >&2
    echo "test-package: the installed velt02-cli did not import the sample month (status $status)" >&2
    exit 1
fi
/usr/bin/velt02-cli remessas --competencia 12/2020 | head -n 3
echo "test-package: $pacote installed, ran and removed"
