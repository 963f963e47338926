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

# A value of an INI file: file, section, key (names in any case).
ini_value() {
  [ -f "$1" ] || return 0
  awk -v sec="$2" -v key="$3" '
    { sub(/\r$/, "") }
    /^[ \t]*\[/ { s = $0; gsub(/^[ \t]*\[|\][ \t]*$/, "", s); inside = tolower(s) == tolower(sec); next }
    inside && index($0, "=") {
      k = substr($0, 1, index($0, "=") - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
      if (tolower(k) == tolower(key)) { v = substr($0, index($0, "=") + 1); gsub(/^[ \t"]+|[ \t"]+$/, "", v); print v; exit }
    }' "$1"
}
# True when something accepts connections on this machine's port $1.
port_answers() {
  timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null
}

# The port the client is set to use. A server already answering there is
# used; otherwise one is started on that port (a Pranaserver elsewhere on
# the machine, on another port, does not serve this client).
PORT="$(ini_value "$BIN/SysSetup.ini" user server_port)"
PORT="${PORT:-8080}"
if port_answers "$PORT"; then
  echo "A server answers on port $PORT; Pranadesk uses it."
else
  "$BIN/Pranaserver" --port "$PORT" &
  SERVER_PID=$!
  trap 'kill $SERVER_PID 2>/dev/null' EXIT INT TERM
  tries=0
  until port_answers "$PORT"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ] || ! kill -0 "$SERVER_PID" 2>/dev/null; then
      echo "Pranaserver did not start on port $PORT." >&2
      exit 1
    fi
    sleep 0.2
  done
fi
if [ -x "$BIN/Pranadesk" ]; then
  "$BIN/Pranadesk"
else
  echo "Pranaserver is running (Ctrl+C stops it)."
  wait
fi
