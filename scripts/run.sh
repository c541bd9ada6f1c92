#!/usr/bin/env bash
# Runs the terminal. On a fresh machine it installs what the build needs,
# builds, and - when no settings folder is configured - starts on the demo
# store under ./demo (the terminal's --demo: a database and a settings folder,
# made when missing and never overwritten) with the embedded engine.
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
  # The terminal makes what is missing of the demo store (the database from
  # db/, opened with the embedded engine, and the settings folder) and never
  # overwrites it.
  args+=("--demo=$root/demo")
  echo "Demo store in $root/demo (settings in $root/demo/settings); log in as ADMIN / 1234."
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
