#!/bin/sh
# Installs what is missing, builds, starts Pranaserver on its embedded
# SQLite database (beside the program in build/bin) and opens Pranadesk.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"
BIN="${PRANA_BUILD_DIR:-$ROOT/build}/bin"
# A first start on this machine: point the client at the local server, so
# that the login comes first (the address dialog stays for other setups).
if [ ! -f "$BIN/SysSetup.ini" ]; then
  printf '[user]\r\nserver_name=127.0.0.1\r\nserver_port=8080\r\nSoftVer=0\r\n' > "$BIN/SysSetup.ini"
fi
if ! pgrep -x Pranaserver >/dev/null 2>&1; then
  "$BIN/Pranaserver" &
  SERVER_PID=$!
  trap 'kill $SERVER_PID 2>/dev/null' EXIT INT TERM
  sleep 1
fi
if [ -x "$BIN/Pranadesk" ]; then
  "$BIN/Pranadesk"
else
  echo "Pranaserver is running (Ctrl+C stops it)."
  wait
fi
