#!/usr/bin/env bash
# Starts a Firebird 3 server of the tests' own in the folder given: its own root (configuration,
# security database with SYSDBA/masterkey, lock folder) linking to the installed engine, listening
# on a free local port, run as the calling user so that it reads and writes the tests' temporary
# folders. Writes FOLDER/servidor.env (PORTA=, PID=) once it accepts connections.
# Without an installed server it writes the reason to FOLDER/servidor.env (MOTIVO=) and ends with
# status 0, so the server tests skip; when CI is set that is a failure (status 1).
set -euo pipefail
pasta=${1:?uso: inicia-servidor.sh PASTA}
mkdir -p "$pasta"
pasta=$(cd "$pasta" && pwd)
env_arq=$pasta/servidor.env
rm -f "$env_arq"

sem_servidor() {
  echo "MOTIVO=$1" > "$env_arq"
  echo "servidor de testes não iniciado: $1" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 0
}

# A server left by an interrupted earlier run is stopped first.
bash "$(dirname "$0")/para-servidor.sh" "$pasta" || true
mkdir -p "$pasta"

binario=/usr/sbin/firebird
isql=$(command -v isql-fb || true)
motor=$(dirname "$(readlink -f /usr/lib/x86_64-linux-gnu/firebird/3.0/plugins 2>/dev/null || echo /nada/plugins)")
[ -x "$binario" ] || sem_servidor "$binario ausente (pacote firebird3.0-server)"
[ -n "$isql" ] || sem_servidor "isql-fb ausente (pacote firebird3.0-utils)"
[ -d "$motor/plugins" ] || motor=$(dirname "$(dirname "$(find /usr/lib -path '*firebird/3.0/plugins/libEngine12.so' -print -quit 2>/dev/null)")")
[ -d "$motor/plugins" ] || sem_servidor "motor do Firebird 3 não encontrado"

raiz=$pasta/raiz
mkdir -p "$raiz/lock"
for f in lib plugins UDF firebird.msg; do
  [ -e "$motor/$f" ] && ln -sfn "$motor/$f" "$raiz/$f"
done
# The character sets' module is not found through a linked folder: copied.
mkdir -p "$raiz/intl"
cp -L "$motor"/intl/* "$raiz/intl/"
for f in databases.conf plugins.conf fbintl.conf fbtrace.conf; do
  [ -e "$motor/$f" ] && cp -L "$motor/$f" "$raiz/$f"
done

# A free port: the first of the range nothing listens on.
porta=
for p in $(seq 30500 30999); do
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then porta=$p; break; fi
done
[ -n "$porta" ] || sem_servidor "nenhuma porta livre entre 30500 e 30999"

cat > "$raiz/firebird.conf" <<CONF
RemoteServicePort = $porta
RemoteBindAddress = 127.0.0.1
ServerMode = Super
SecurityDatabase = $raiz/security3.fdb
UdfAccess = None
CONF

export FIREBIRD=$raiz FIREBIRD_LOCK=$raiz/lock
sql=/usr/share/firebird/3.0/security.sql
[ -r "$sql" ] || sem_servidor "$sql ausente (pacote firebird3.0-server)"
if ! { echo "create database '$raiz/security3.fdb';" | "$isql" -q &&
       "$isql" -q -user SYSDBA -i "$sql" "$raiz/security3.fdb" &&
       echo "create or alter user SYSDBA password 'masterkey';" | "$isql" -q -user SYSDBA "$raiz/security3.fdb"; } \
     > "$pasta/seguranca.log" 2>&1; then
  sem_servidor "base de segurança não criada: $(tail -n 3 "$pasta/seguranca.log" | tr '\n' ' ')"
fi

setsid "$binario" -p "$porta" > "$pasta/servidor.log" 2>&1 < /dev/null &
pid=$!
echo "$pid" > "$pasta/servidor.pid"
for _ in $(seq 1 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$porta") 2>/dev/null; then
    printf 'PORTA=%s\nPID=%s\n' "$porta" "$pid" > "$env_arq"
    echo "servidor de testes na porta $porta (pid $pid)"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sem_servidor "o servidor não aceitou conexões na porta $porta: $(tail -n 3 "$pasta/servidor.log" | tr '\n' ' ')"
