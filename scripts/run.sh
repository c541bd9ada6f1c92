#!/usr/bin/env bash
# Runs the terminal. On a fresh machine it installs what the build needs,
# builds, and - when no settings folder is configured - creates a demo store
# database and a demo settings folder under ./demo (never overwriting them)
# and starts on those with the embedded engine.
#
#   scripts/run.sh                 the demo store, or the configured settings
#   scripts/run.sh --vnc           no display here: serve the screen over VNC on
#                                  127.0.0.1 (reach it through an SSH tunnel)
#   scripts/run.sh --settings DIR  another settings folder
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

vnc=0
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --vnc) vnc=1 ;;
    *) args+=("$1") ;;
  esac
  shift
done

bash scripts/install-deps.sh
build=${TERMINAL_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target terminal -j2

configured=0
for a in "${args[@]+"${args[@]}"}"; do
  case "$a" in --settings|--settings=*) configured=1 ;; esac
done
[ -n "${TERMINAL_SETTINGS_DIR:-}" ] && configured=1
user_config="${XDG_CONFIG_HOME:-$HOME/.config}/store-terminal"
[ -f "$user_config/server.txt" ] && configured=1

if [ "$configured" = 0 ]; then
  demo="$root/demo"
  mkdir -p "$demo/settings"
  if [ ! -f "$demo/store.fdb" ]; then
    echo "Creating the demo store database: $demo/store.fdb"
    bash db/create-db.sh "$demo/store.fdb"
  fi
  if [ ! -f "$demo/settings/server.txt" ]; then
    # Host empty: the embedded engine opens the file itself, no server needed.
    printf '\r\nADMIN\r\n1234\r\n%s\r\n%s\r\n' "$demo/store.fdb" "$demo/slip.txt" \
      >"$demo/settings/server.txt"
    cp "$demo/settings/server.txt" "$demo/settings/uzak.txt"
  fi
  # Empty printer settings: the slip is written to the slip output path.
  [ -f "$demo/settings/prntr.txt" ] || : >"$demo/settings/prntr.txt"
  [ -f "$demo/settings/firma.txt" ] || printf 'DEMO MARKET\r\nÇarşı Cad. No:1 Merkez\r\nTel: 0212 000 00 00\r\n' \
    >"$demo/settings/firma.txt"
  export TERMINAL_SETTINGS_DIR="$demo/settings"
  export TERMINAL_REGIONAL=${TERMINAL_REGIONAL:-tr}
  echo "Demo store: settings in $TERMINAL_SETTINGS_DIR; log in as ADMIN / 1234."
fi

# --vnc: a private X server (Xvfb, no TCP) shown by x11vnc on the loopback
# address only, so that the screen, which has no password, is reached from
# elsewhere through an SSH tunnel and nothing else.
serve_over_vnc() {
  local port=${TERMINAL_VNC_PORT:-5900} display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  xvfb_pid= vnc_pid= app_pid=
  cleanup() {
    for pid in $app_pid $vnc_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  }
  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP

  Xvfb ":$display" -screen 0 240x320x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done
  if [ ! -e "/tmp/.X11-unix/X$display" ]; then
    echo "Xvfb did not start on display :$display." >&2
    exit 1
  fi
  x11vnc -display ":$display" -localhost -noipv6 -rfbport "$port" -forever -shared -nopw -quiet \
    >/dev/null 2>&1 &
  vnc_pid=$!
  echo "Serving the terminal over VNC on 127.0.0.1:$port only (size 240x320)."
  echo "From another machine: ssh -L $port:127.0.0.1:$port THIS-HOST, then view localhost:$port."

  DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/src/terminal" "${args[@]+"${args[@]}"}" &
  app_pid=$!
  wait "$app_pid"
}

if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ "$vnc" = 1 ]; then
    serve_over_vnc
    exit
  fi
  echo "No display is available (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "Run 'scripts/run.sh --vnc' to watch the terminal from a VNC viewer, or start it under a display." >&2
  exit 2
fi

exec "$build/src/terminal" "${args[@]+"${args[@]}"}"
