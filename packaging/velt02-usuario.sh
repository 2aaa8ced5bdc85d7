#!/bin/sh
# Started from the desktop menu: the program runs in the user's own folder, where velt.ini,
# BARRA.Txt and the default embedded database live. From a terminal, velt02 keeps using the
# folder it is started in.
set -e
pasta="${XDG_DATA_HOME:-$HOME/.local/share}/velt02"
mkdir -p "$(dirname "$pasta")"
umask 027  # patient data: the user's group at most
mkdir -p "$pasta"
cd "$pasta"
if [ ! -e velt.ini ]; then
    printf 'SYSDBA\r\nmasterkey\r\n%s\r\n' "$pasta/VELT02.FDB" > velt.ini.novo
    chmod 600 velt.ini.novo
    mv velt.ini.novo velt.ini
fi
exec /usr/bin/velt02
