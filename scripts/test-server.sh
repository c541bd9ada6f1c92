#!/usr/bin/env bash
# A private Firebird server for the tests that go over the network client:
#   scripts/test-server.sh start DIR   start it, listening on 127.0.0.1
#   scripts/test-server.sh stop DIR    stop it
#   eval "$(scripts/test-server.sh env DIR)"
#                                      point this shell's tests at it
# Everything it owns lives in DIR: its configuration, its own security
# database (SYSDBA with the tests' password), its lock files, log and pid.
# The machine's own Firebird service, if any, is neither used nor touched.
#
# Tests open the same database file both through this server and with the
# embedded engine in their own process, at the same time. Firebird allows
# that only when both run in a shared-lock mode (SuperClassic) and use one
# lock folder, so the test processes must read this server's configuration:
# that is what the variables printed by `env` do (FIREBIRD, FIREBIRD_LOCK,
# plus TERMINAL_TEST_SERVER, which tells the tests where the server is).
#
# Port: TERMINAL_TEST_PORT (default 30550). SYSDBA password: ISC_PASSWORD
# (default plumbrake, the terminal's default).
set -euo pipefail

usage() { echo "usage: $0 start|stop|env DIR" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
cmd=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
port=${TERMINAL_TEST_PORT:-30550}
password=${ISC_PASSWORD:-plumbrake}
pidfile=$dir/firebird.pid
server=/usr/sbin/firebird
isql=$(command -v isql-fb || echo /usr/bin/isql-fb)
fbconf=/etc/firebird/3.0

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

running_pid() {
  [[ -f $pidfile ]] || return 1
  local pid
  pid=$(<"$pidfile")
  [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

stop() {
  local pid
  if pid=$(running_pid); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$pidfile"
}

configure() {
  mkdir -p "$dir/lock"
  cat >"$dir/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
ServerMode = SuperClassic
UdfAccess = None
EOF
  cat >"$dir/databases.conf" <<EOF
security.db = $dir/security3.fdb
EOF
  cp "$fbconf/plugins.conf" "$fbconf/fbintl.conf" "$dir/" 2>/dev/null ||
    cp "$fbconf/plugins.conf" "$dir/"
  if [[ ! -f $dir/security3.fdb ]]; then
    local sql=$dir/security.sql
    cat >"$sql" <<EOF
create database '$dir/security3.fdb' user SYSDBA;
commit;
create user SYSDBA password '${password//\'/\'\'}' using plugin Srp;
commit;
EOF
    FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock "$isql" -q -b -i "$sql" </dev/null
    rm -f "$sql"
  fi
}

start() {
  stop
  if listening; then
    echo "test-server: port $port on 127.0.0.1 is already in use" >&2
    exit 1
  fi
  configure
  FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock \
    setsid "$server" </dev/null >>"$dir/server.log" 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 100); do
    if listening; then
      echo "test-server: listening on 127.0.0.1/$port (pid $(<"$pidfile"))"
      return 0
    fi
    if ! running_pid >/dev/null; then
      break
    fi
    sleep 0.2
  done
  echo "test-server: the server did not start; its log:" >&2
  cat "$dir/server.log" >&2 || true
  [[ -f $dir/firebird.log ]] && tail -n 40 "$dir/firebird.log" >&2
  stop
  exit 1
}

print_env() {
  printf 'export FIREBIRD=%q\n' "$dir"
  printf 'export FIREBIRD_LOCK=%q\n' "$dir/lock"
  printf 'export TERMINAL_TEST_SERVER=%q\n' "127.0.0.1/$port"
}

case $cmd in
  start) start ;;
  stop) stop ;;
  env) print_env ;;
  *) usage ;;
esac
