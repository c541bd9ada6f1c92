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
#
# TERMINAL_TEST_SERVER_VERSION=4 starts a Firebird 4.0 server instead, as a
# store whose desktop program came with it runs one. Debian 12 has none, and
# Debian 13's needs Debian 13's C library, so it runs chrooted in a minimal
# Debian 13 root (debootstrap, then apt-get install firebird4.0-server), made
# on first use and kept in TERMINAL_FB4_ROOT (default
# /var/cache/store-terminal/firebird4-root): under a minute and a half and
# about 490 MB on disk, as root. The server keeps its shipped defaults
# (SuperServer, ReadConsistency, Srp256, ChaCha wire encryption): the
# terminal must work with them as stores have them. It sees this machine's
# temporary folder and DIR at their own paths, bound into its root in a
# mount namespace of its own (gone when the server ends), so tests name
# database files as they do for the Firebird 3 server. A Firebird 3 engine
# cannot open the files it makes (ODS 13), so tests make their databases
# through it; `env` tells them so (TERMINAL_TEST_SERVER_VERSION).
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
security=$dir/security3.fdb
version=${TERMINAL_TEST_SERVER_VERSION:-3}
case $version in
  3) ;;
  4)
    fb4root=${TERMINAL_FB4_ROOT:-/var/cache/store-terminal/firebird4-root}
    fbconf=$fb4root/etc/firebird/4.0
    security=$dir/security4.fdb
    # Debian's /usr/sbin/firebird and /usr/bin/isql-fb are wrappers that
    # set FIREBIRD and FIREBIRD_LOCK's neighbours themselves.
    server=/usr/lib/firebird/4.0/bin/firebird
    isql=/usr/lib/firebird/4.0/bin/isql-fb
    ;;
  *) echo "test-server: TERMINAL_TEST_SERVER_VERSION is 3 or 4, not $version" >&2; exit 2 ;;
esac
tmp=$(cd "${TMPDIR:-/tmp}" && pwd -P)
mirror=${TERMINAL_DEBIAN_MIRROR:-http://deb.debian.org/debian}

# A command inside the Firebird 4 root, with this machine's temporary folder
# and DIR bound at their own paths: the command line to put before it. The
# packaged Firebird root stays the server's root (its plugins refuse to be
# loaded through links), with DIR's configuration bound over the packaged
# one, its log into DIR and its locks in DIR, all only inside the namespace.
fb4root_prefix=(unshare --mount --propagation private -- bash -c '
    r=$1 t=$2 d=$3
    shift 3
    p=$(cd "$r" && echo usr/lib/*/firebird/4.0)
    mkdir -p "$r$t" "$r$d"
    mount -t proc proc "$r/proc" && mount --rbind /dev "$r/dev" && mount --bind "$t" "$r$t" || exit 1
    case $d/ in "$t"/*) ;; *) mount --bind "$d" "$r$d" || exit 1 ;; esac
    for f in firebird.conf databases.conf; do
      mount --bind "$d/$f" "$r/etc/firebird/4.0/$f" || exit 1
    done
    touch "$d/firebird.log" "$r/$p/firebird4.0.log" && mount --bind "$d/firebird.log" "$r/$p/firebird4.0.log" || exit 1
    exec chroot "$r" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
      FIREBIRD="/$p" FIREBIRD_LOCK="$d/lock" "$@"
  ' in-fb4root "${fb4root:-}" "$tmp" "$dir")
in_fb4root() { "${fb4root_prefix[@]}" "$@"; }

# The Debian 13 root with Firebird 4.0, made once. Built beside its place and
# renamed into it, under a lock, so that an interrupted or concurrent build
# never leaves half a root in use.
ensure_fb4root() {
  [[ -f $fb4root/.complete ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "test-server: making the Firebird 4 root needs root (debootstrap, chroot)" >&2
    exit 1
  fi
  mkdir -p "$(dirname "$fb4root")"
  exec 9>"$fb4root.lock"
  flock 9
  if [[ ! -f $fb4root/.complete ]]; then
    local building=$fb4root.building log=$fb4root.log
    echo "test-server: making a Debian 13 root with Firebird 4.0 in $fb4root (once)"
    { grep -o " $building/[^ ]*" /proc/mounts || true; } | sort -r | while read -r m; do umount -l "$m"; done
    rm -rf --one-file-system "$building"
    {
      debootstrap --variant=minbase trixie "$building" "$mirror" &&
        printf '#!/bin/sh\nexit 101\n' >"$building/usr/sbin/policy-rc.d" &&
        chmod 755 "$building/usr/sbin/policy-rc.d" &&
        cp /etc/resolv.conf "$building/etc/resolv.conf" &&
        unshare --mount --propagation private -- bash -c '
          mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" || exit 1
          chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
            sh -c "apt-get update -q && apt-get install -y -q --no-install-recommends firebird4.0-server firebird4.0-utils && apt-get clean"
        ' make-fb4root "$building"
    } >"$log" 2>&1 || {
      echo "test-server: making the Firebird 4 root failed; the end of $log:" >&2
      tail -n 30 "$log" >&2
      exit 1
    }
    touch "$building/.complete"
    rm -rf --one-file-system "$fb4root"
    mv "$building" "$fb4root"
  fi
  exec 9>&-
}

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
  if [[ $version == 3 ]]; then
    cat >"$dir/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $security
ServerMode = SuperClassic
UdfAccess = None
EOF
  else
    cat >"$dir/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $security
EOF
  fi
  cat >"$dir/databases.conf" <<EOF
security.db = $security
EOF
  if [[ $version == 3 ]]; then
    cp "$fbconf/plugins.conf" "$fbconf/fbintl.conf" "$dir/" 2>/dev/null ||
      cp "$fbconf/plugins.conf" "$dir/"
  fi
  if [[ ! -f $security ]]; then
    local sql=$dir/security.sql
    cat >"$sql" <<EOF
create database '$security' user SYSDBA;
commit;
create or alter user SYSDBA password '${password//\'/\'\'}' using plugin Srp;
commit;
EOF
    if [[ $version == 3 ]]; then
      FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock "$isql" -q -b -i "$sql" </dev/null
    else
      in_fb4root "$isql" -q -b -i "$sql" </dev/null
    fi
    rm -f "$sql"
  fi
}

start() {
  stop
  if listening; then
    echo "test-server: port $port on 127.0.0.1 is already in use" >&2
    exit 1
  fi
  [[ $version == 3 ]] || ensure_fb4root
  configure
  # Started so that $! is the server itself (setsid, unshare, bash, chroot and
  # env each replace themselves with the next).
  if [[ $version == 3 ]]; then
    FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock \
      setsid "$server" </dev/null >>"$dir/server.log" 2>&1 &
  else
    setsid "${fb4root_prefix[@]}" "$server" </dev/null >>"$dir/server.log" 2>&1 &
  fi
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
  printf 'export TERMINAL_TEST_SERVER_VERSION=%q\n' "$version"
}

case $cmd in
  start) start ;;
  stop) stop ;;
  env) print_env ;;
  *) usage ;;
esac
