#!/usr/bin/env bash
# Builds the terminal with warnings as errors and runs its offscreen tests
# inside a Debian 13 (trixie) root, as a handheld bought today comes: GCC 14,
# Qt 6.8 and Firebird 4.0's client library with its embedded engine
# (Engine13, which makes and opens ODS 13 databases).
#
#   scripts/trixie-build.sh [--servers] [--day] [CTEST_ARGS...]   e.g. -R DemoStore
#
# Needs root (debootstrap, chroot, mounts). Everything lives in build-trixie/
# (or TERMINAL_TRIXIE_BUILD_DIR):
#   root/      a minimal trixie with the build's packages, made once (remove
#              it to refresh; packages added to the list below are installed
#              into it on the next run); the downloaded packages are kept in apt/
#   build/     the build tree, and ccache/ the compiler cache, kept between runs
# The source tree is mounted read-only at /src inside the root. The tests run
# on the embedded engine, offscreen; those that go over the network skip
# themselves. With --servers the tests that go through a server (the
# selection scripts/test.sh makes) then run again against a Firebird 3.0
# server (Debian 12's, on this machine) and a 4.0 one (scripts/test-server.sh,
# TERMINAL_SKIP_FB4=1 leaves it out) on 127.0.0.1, ports TERMINAL_TEST_PORT
# (default 30550) and the next: a Debian 13 handheld's client against a
# store's server of either version. The embedded engine here makes ODS 13
# files, which a 3.0 server cannot open, so the tests make their databases
# through the server, in a folder of this machine's /tmp that the root sees
# at the same path. With --day (alone or after --servers) the short hostile
# store day of scripts/test.sh, with its settings read from there, is played
# from this build against each of those servers, and its check's verdict
# fails the run as it does there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

servers=0
day=0
while [[ ${1:-} == --servers || ${1:-} == --day ]]; do
  [[ $1 == --servers ]] && servers=1 || day=1
  shift
done

if [[ $(id -u) -ne 0 ]]; then
  echo "trixie-build.sh: needs root (debootstrap, chroot, mounts)" >&2
  exit 1
fi
bash scripts/install-deps.sh debootstrap

dir=$(realpath -m "${TERMINAL_TRIXIE_BUILD_DIR:-build-trixie}")
target=$dir/root
mirror=${TERMINAL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
jobs=${TERMINAL_BUILD_JOBS:-2}
test_jobs=${TERMINAL_CTEST_JOBS:-2}
# What scripts/install-deps.sh installs for the offscreen tests, under
# trixie's names: Firebird 4.0's client, engine and isql, and ccache.
packages=(
  cmake g++ make pkg-config ccache
  qt6-base-dev libgl-dev
  firebird-dev libfbclient2 firebird4.0-server-core firebird4.0-utils
  libsodium-dev libgtest-dev googletest
  fonts-dejavu-core fonts-liberation fonts-liberation-sans-narrow fonts-crosextra-carlito fonts-wine
)
mkdir -p "$dir/apt/partial" "$dir/build" "$dir/ccache"

mounted=()
cleanup() {
  local i p
  # Whatever still runs inside the root was started here.
  for p in /proc/[0-9]*; do
    [[ $(readlink "$p/root" 2>/dev/null) == "$target" ]] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}
trap cleanup EXIT
bind() {  # bind FROM TO [ro]
  mkdir -p "$2"
  mount --bind "$1" "$2" && mounted+=("$2")
  if [[ ${3:-} == ro ]]; then mount -o remount,bind,ro "$2"; fi
}
# A run that was killed may have left its mounts: let them go first.
{ grep -o " $target/[^ ]*" /proc/mounts || true; } | sort -r | while read -r m; do umount -l "$m"; done
in_root() { chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }
install_packages() {
  mount -t proc proc "$target/proc" && mounted+=("$target/proc")
  bind /dev "$target/dev"
  bind "$dir/apt" "$target/var/cache/apt/archives"
  cp /etc/resolv.conf "$target/etc/resolv.conf"
  {
    in_root apt-get update -q &&
      in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${packages[@]}"
  } >"$dir/install.log" 2>&1 || { tail -30 "$dir/install.log" >&2; exit 1; }
  cleanup
}

if [[ ! -f $target/.complete ]]; then
  echo "=== debootstrap: a minimal trixie with the build's packages in $target (the first run only)"
  rm -rf --one-file-system "$target"
  debootstrap --variant=minbase trixie "$target" "$mirror" >"$dir/debootstrap.log" 2>&1 ||
    { tail -20 "$dir/debootstrap.log" >&2; exit 1; }
  # Package scripts of a chroot must not start services.
  printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
  chmod 755 "$target/usr/sbin/policy-rc.d"
  install_packages
  touch "$target/.complete"
fi
missing=$(in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>&1 |
  awk '$1 != "ii" { print $NF }' || true)
if [[ -n $missing ]]; then
  echo "=== installing into the root what its list gained: $(echo $missing)"
  install_packages
fi
in_root sh -c 'echo "root: Debian $(cat /etc/debian_version), $(g++ --version | head -1)"'
in_root dpkg-query -W -f='${Package} ${Version}\n' qt6-base-dev libfbclient2 firebird4.0-server-core | sed 's/^/  /'

mount -t proc proc "$target/proc" && mounted+=("$target/proc")
bind /dev "$target/dev"
mount -t tmpfs tmpfs "$target/tmp" && mounted+=("$target/tmp")
bind "$root" "$target/src" ro
bind "$dir/build" "$target/build"
bind "$dir/ccache" "$target/ccache"

started=$(date +%s)
echo "=== configure and build in $dir/build"
in_root env CCACHE_DIR=/ccache sh -c "cmake -S /src -B /build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/build/configure.log &&
  cmake --build /build -j$jobs" >"$dir/build.log" 2>&1 || {
  grep -E -A12 'error|warning' "$dir/build.log" | head -80 >&2
  echo "FAIL: the build (all of it in $dir/build.log)" >&2
  exit 1
}
built=$(date +%s)
echo "built in $((built - started)) s"

# The tests open a database file from two processes at once (the test
# program and isql), which Firebird allows only in its shared-lock mode; the
# Debian 12 suite gets it from the test server's configuration, here the
# root's own engine is set to it (the root serves these tests alone).
conf=$target/etc/firebird/4.0/firebird.conf
grep -q '^ServerMode *= *SuperClassic' "$conf" || echo 'ServerMode = SuperClassic' >>"$conf"

echo "=== offscreen tests (those that need a server skip themselves)"
status=0
in_root env QT_QPA_PLATFORM=offscreen ctest --test-dir /build --output-on-failure -j"$test_jobs" "$@" \
  >"$dir/tests.log" 2>&1 || status=$?
tail -15 "$dir/tests.log"
echo "tests took $(($(date +%s) - built)) s"
((status == 0)) || { echo "FAIL: tests (all of them in $dir/tests.log)" >&2; exit 1; }

if ((servers || day)); then
  # The same selection as scripts/test.sh's, read from it so the two agree.
  server_tests=$(sed -n "s/^server_tests='\(.*\)'$/\1/p" scripts/test.sh)
  [[ -n $server_tests ]] || { echo "trixie-build.sh: no server_tests in scripts/test.sh" >&2; exit 1; }
  # The short day is scripts/test.sh's own function, settings and all: it
  # runs bench_store behind the command prefix it is given.
  eval "$(sed -n '/^short_day() {$/,/^}$/p' scripts/test.sh)"
  declare -F short_day >/dev/null || { echo "trixie-build.sh: no short_day in scripts/test.sh" >&2; exit 1; }
  # in_root clears the environment; the day's BENCH_ settings go in by name.
  in_root_with_bench() {
    local v settings=()
    for v in ${!BENCH_@}; do settings+=("$v=${!v}"); done
    in_root env "${settings[@]}" "$@"
  }
  port=${TERMINAL_TEST_PORT:-30550}
  versions=(3)
  [[ ${TERMINAL_SKIP_FB4:-0} == 1 ]] || versions+=(4)
  # The databases' folder, at one path for this machine's servers and the root.
  shared=$(mktemp -d /tmp/terminal-trixie-tests.XXXXXX)
  bind "$shared" "$target$shared"
  server_dirs=()
  stop_servers() {
    local v
    for v in "${!server_dirs[@]}"; do
      TERMINAL_TEST_SERVER_VERSION=$v TERMINAL_TEST_PORT=$((port + v - 3)) \
        bash scripts/test-server.sh stop "${server_dirs[v]}" || true
    done
    cleanup
    rm -rf "$shared"
  }
  trap stop_servers EXIT
  for v in "${versions[@]}"; do
    server_dirs[v]=$shared/server$v
    TERMINAL_TEST_SERVER_VERSION=$v TERMINAL_TEST_PORT=$((port + v - 3)) \
      bash scripts/test-server.sh start "${server_dirs[v]}"
    on_server=(QT_QPA_PLATFORM=offscreen TMPDIR="$shared"
      TERMINAL_TEST_SERVER=127.0.0.1/$((port + v - 3)) TERMINAL_TEST_SERVER_VERSION=$v)
    if ((servers)); then
      echo "=== the tests through a server, against Firebird $v.0 on 127.0.0.1/$((port + v - 3))"
      started=$(date +%s)
      status=0
      in_root env "${on_server[@]}" ctest --test-dir /build --output-on-failure -j"$test_jobs" -R "$server_tests" \
        >"$dir/tests-fb$v.log" 2>&1 || status=$?
      tail -8 "$dir/tests-fb$v.log"
      echo "took $(($(date +%s) - started)) s"
      ((status == 0)) || { echo "FAIL: tests against Firebird $v.0 (all of them in $dir/tests-fb$v.log)" >&2; exit 1; }
    fi
    if ((day)); then
      echo "=== the short hostile store day (bench_store) and its check, against Firebird $v.0"
      started=$(date +%s)
      status=0
      TERMINAL_BUILD_DIR=/build short_day in_root_with_bench "${on_server[@]}" \
        >"$dir/day-fb$v.log" 2>&1 || status=$?
      # The figures and the check's verdict.
      sed -n '/^=== N = /,$p' "$dir/day-fb$v.log"
      echo "took $(($(date +%s) - started)) s"
      ((status == 0)) || { echo "FAIL: the store day against Firebird $v.0 (all of it in $dir/day-fb$v.log)" >&2; exit 1; }
    fi
  done
fi
echo "PASS: built and tested on Debian 13"
