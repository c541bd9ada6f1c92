#!/usr/bin/env bash
# Makes the Debian package of the terminal, and with --test proves that it
# installs and starts on a clean Debian:
#
#   scripts/package.sh          build-pkg/store-terminal_VERSION_ARCH.deb
#   scripts/package.sh --test   the same, then install it in a fresh
#                               Debian root (debootstrap) and start it there
#   scripts/package.sh --arch arm64 [--test]
#                               the same for the ARM handhelds:
#                               build-pkg-arm64/store-terminal_VERSION_arm64.deb
#   --release trixie            the Debian release of the test's root:
#                               bookworm (12, the default) or trixie (13)
#
# The package is built from a Release build without the tests (build-pkg/,
# or TERMINAL_PKG_BUILD_DIR). The arm64 one is cross-built in build-pkg-arm64/
# (the same variable moves it) against the arm64 libraries that
# scripts/arm64-root.sh unpacks into build-arm64/root, shared with
# scripts/cross-arm64.sh.
#
# The package is built once, on this machine's Debian, and is the same for
# every release it is tested on: a store installs the one package on the
# handhelds it has, whichever Debian they came with.
#
# The test needs root (debootstrap, chroot, mounts). It keeps a pristine
# minimal root of each release in BUILD/chroot-base-RELEASE and the packages
# apt fetched for it in BUILD/chroot-apt-RELEASE, so only the first run of a
# release downloads; each run installs into a fresh copy of the base
# (BUILD/chroot-RELEASE), as a user would with
# "apt install ./store-terminal_*.deb", and then, as an ordinary user:
#   1. starts "store-terminal --demo" offscreen and waits for the demo store
#      to be made and the program to stay up;
#   2. starts it on an X server (Xvfb, installed after the package so that it
#      cannot supply what the package forgot) and waits for the login form's
#      window.
# The arm64 root is an arm64 Debian whose every program, apt and dpkg among
# them, runs under user-mode emulation (qemu-user-static, through the
# kernel's binfmt_misc), so it takes its time: the waits are longer there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

usage() { echo "usage: $0 [--arch arm64] [--release bookworm|trixie] [--test]" >&2; exit 2; }
test_install=0
release=bookworm
native=$(dpkg --print-architecture)
arch=$native
while (($#)); do
  case $1 in
    --test) test_install=1 ;;
    --arch) (($# > 1)) || usage; arch=$2; shift ;;
    --arch=*) arch=${1#--arch=} ;;
    --release) (($# > 1)) || usage; release=$2; shift ;;
    --release=*) release=${1#--release=} ;;
    *) usage ;;
  esac
  shift
done
case $arch in
  "$native") build=${TERMINAL_PKG_BUILD_DIR:-build-pkg} ;;
  arm64) build=${TERMINAL_PKG_BUILD_DIR:-build-pkg-arm64} ;;
  *) echo "package.sh: builds for $native or arm64, not $arch" >&2; exit 2 ;;
esac
# The embedded engine that each release's client library loads to open a
# database file: the test checks that the package brought it.
case $release in
  bookworm) engine=firebird/3.0/plugins/libEngine12.so ;;
  trixie) engine=firebird/4.0/plugins/libEngine13.so ;;
  *) echo "package.sh: tests on bookworm or trixie, not $release" >&2; exit 2 ;;
esac
extra=(dpkg-dev file)
((test_install)) && extra+=(debootstrap)
bash scripts/install-deps.sh "${extra[@]}"

cross=()
if [[ $arch != "$native" ]]; then
  arm64_build=$(realpath -m "${TERMINAL_ARM64_BUILD_DIR:-build-arm64}")
  bash scripts/arm64-root.sh "$arm64_build"
  cross=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DTERMINAL_ARM64_ROOT="$arm64_build/root")
fi
# -O2, as Debian builds its packages: GCC 12 at Release's -O3 warns falsely
# about std::string's operator+ (-Wrestrict, GCC bug 105329).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DTERMINAL_TESTS=OFF "${cross[@]}" >/dev/null
cmake --build "$build" -j"${TERMINAL_BUILD_JOBS:-2}"
rm -f "$build"/store-terminal_*.deb
(cd "$build" && DEB_HOST_ARCH=$arch cpack -G DEB >/dev/null)
deb=$(ls "$build"/store-terminal_*.deb)
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --field "$deb" Depends

if [[ $arch != "$native" ]]; then
  # CPack runs dpkg-shlibdeps with --ignore-missing-info, which passes over
  # a library whose package it cannot tell, and a cross-build's libraries
  # are told to it by hand (build-arm64/root/DEBIAN). So every library the
  # program names must be in a package the Depends name: which package, is
  # read from the downloaded packages' own file lists (DEBIAN/files).
  depended=$(dpkg-deb --field "$deb" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//')
  program=$(mktemp -d)
  dpkg-deb -x "$deb" "$program"
  missing=0
  for soname in $(LC_ALL=C readelf -d "$program/usr/bin/store-terminal" |
      sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    owner=$(awk -v s="$soname" '{ n = split($2, part, "/") } part[n] == s { print $1; exit }' \
      "$arm64_build/root/DEBIAN/files")
    if [[ -z $owner ]] || ! grep -qxF "$owner" <<<"$depended"; then
      echo "FAIL: $soname (${owner:-in no package}) is not among the dependencies" >&2
      missing=1
    fi
  done
  rm -rf "$program"
  ((missing == 0)) || exit 1
fi

((test_install)) || exit 0

# ---------------------------------------------------------------- the test
if [[ $(id -u) -ne 0 ]]; then
  echo "package.sh --test: needs root (debootstrap, chroot, mounts)" >&2
  exit 1
fi
started=$(date +%s)
build=$(realpath "$build")
base=$build/chroot-base-$release
apt_cache=$build/chroot-apt-$release
target=$build/chroot-$release
mirror=${TERMINAL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
# How many times longer than natively the root's programs may take.
pace=1
[[ $arch == "$native" ]] || pace=5

mounted=()
handler=
cleanup() {
  local i p
  # Whatever still runs inside the root was started here.
  for p in /proc/[0-9]*; do
    [[ $(readlink "$p/root" 2>/dev/null) == "$target" ]] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  if [[ -n $handler ]]; then echo -1 >"$handler" || true; fi
  handler=
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}
trap cleanup EXIT
mount_into() {  # mount_into ROOT: what apt and the program need of the system
  local r=$1
  mount -t proc proc "$r/proc" && mounted+=("$r/proc")
  mount --bind /dev "$r/dev" && mounted+=("$r/dev")
  mount -t tmpfs tmpfs "$r/tmp" && mounted+=("$r/tmp")
  mkdir -p "$r/var/cache/apt/archives"
  mount --bind "$apt_cache" "$r/var/cache/apt/archives" && mounted+=("$r/var/cache/apt/archives")
  cp /etc/resolv.conf "$r/etc/resolv.conf"
}
in_root() { chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
user_env=(env -i PATH=/usr/bin:/bin HOME=/home/tester LANG=C.UTF-8)
as_user() { chroot --userspec=tester:tester "$target" "${user_env[@]}" "$@"; }

# The kernel starts the arm64 root's programs, apt's and dpkg's children
# among them, through qemu (binfmt_misc). Debian's handler has the F flag:
# the emulator is opened when the handler is registered, so the root needs
# no copy of it. A handler registered here is removed again on exit; one the
# machine had is left as it was.
emulate() {
  local binfmt=/proc/sys/fs/binfmt_misc name=qemu-aarch64
  if [[ ! -e $binfmt/register ]]; then
    mount -t binfmt_misc binfmt_misc "$binfmt" && mounted+=("$binfmt")
  fi
  if [[ ! -e $binfmt/$name ]]; then
    cat "/usr/lib/binfmt.d/$name.conf" >"$binfmt/register"
    handler=$binfmt/$name
  fi
  if ! grep -qx enabled "$binfmt/$name" || ! grep -q '^flags:.*F' "$binfmt/$name"; then
    echo "package.sh --test: binfmt_misc's $name is disabled or lacks the F flag:" >&2
    cat "$binfmt/$name" >&2
    exit 1
  fi
}
[[ $arch == "$native" ]] || emulate

mkdir -p "$apt_cache/partial"
if [[ ! -f $base/.complete ]]; then
  echo "=== debootstrap: a minimal $release in $base (the first run only)"
  rm -rf "$base"
  # Another architecture's packages are unpacked here and then configured
  # inside the root, by its own programs under the emulator.
  foreign=()
  [[ $arch == "$native" ]] || foreign=(--foreign)
  {
    debootstrap --arch="$arch" "${foreign[@]}" --variant=minbase "$release" "$base" "$mirror" &&
      if ((${#foreign[@]})); then chroot "$base" /debootstrap/debootstrap --second-stage; fi
  } >"$build/debootstrap-$release.log" 2>&1 || { tail -20 "$build/debootstrap-$release.log" >&2; exit 1; }
  touch "$base/.complete"
fi

echo "=== a fresh copy of the base in $target"
# A run that was killed may have left its mounts (the machine's /dev among
# them): let them go before the old copy is removed, and never cross into one.
{ grep -o " $target/[^ ]*" /proc/mounts || true; } | sort -r | while read -r m; do umount -l "$m"; done
rm -rf --one-file-system "$target"
cp -a "$base" "$target"
# Package scripts of a chroot must not start services.
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod 755 "$target/usr/sbin/policy-rc.d"
mount_into "$target"

echo "=== apt install ./$(basename "$deb")"
cp "$deb" "$target/tmp/"
in_root apt-get update -q >/dev/null
# Without the packages' recommendations: what the program needs, its
# dependencies must bring (Debian 13's firebird3.0-server-core recommends
# tools that pull in the 4.0 engine, which would hide a wrong one).
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" \
  >"$build/chroot-install-$release.log" 2>&1 || { tail -30 "$build/chroot-install-$release.log" >&2; exit 1; }
echo "installed: $(in_root dpkg-query -W -f='${Package} ${Version} ${Status}' store-terminal)"
echo "with: $(in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' 'libfbclient2*' 'firebird*-server-core*' |
  awk '$1 == "ii" { printf "%s%s %s", sep, $2, $3; sep = ", " }')"
in_root useradd -m tester

missing=$(in_root sh -c 'ldd /usr/bin/store-terminal /usr/lib/*/qt6/plugins/platforms/libqoffscreen.so \
  /usr/lib/*/qt6/plugins/platforms/libqxcb.so /usr/lib/*/'"$engine"' 2>&1' |
  grep -E 'not found|No such file|not a dynamic executable' || true)
if [[ -n $missing ]]; then
  echo "FAIL: libraries the package does not bring:" >&2
  echo "$missing" >&2
  exit 1
fi

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1
  shift
  for _ in $(seq $((limit * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
demo=/home/tester/.config/store-terminal/demo
log=/tmp/terminal.log  # inside the root

echo "=== store-terminal --demo, offscreen"
# Started here rather than through as_user, whose subshell would take $!.
chroot --userspec=tester:tester "$target" "${user_env[@]}" \
  sh -c "QT_QPA_PLATFORM=offscreen exec store-terminal --demo >$log 2>&1" &
app=$!
made() { [[ -f $target$demo/store.fdb && -f $target$demo/settings/server.txt ]]; }
if ! wait_for $((60 * pace)) made; then
  echo "FAIL: no demo store under $demo" >&2
  cat "$target$log" >&2
  exit 1
fi
sleep $((3 * pace))
if ! kill -0 "$app" 2>/dev/null; then
  echo "FAIL: the terminal stopped:" >&2
  cat "$target$log" >&2
  exit 1
fi
kill -KILL "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "demo store made: $(cd "$target$demo" && find . -type f | sort | tr '\n' ' ')"

echo "=== store-terminal --demo on Xvfb"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb x11-utils \
  >>"$build/chroot-install-$release.log" 2>&1 || { tail -30 "$build/chroot-install-$release.log" >&2; exit 1; }
as_user sh -c "Xvfb :70 -screen 0 640x480x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
  x=\$!
  for i in \$(seq $((50 * pace))); do [ -e /tmp/.X11-unix/X70 ] && break; sleep 0.1; done
  DISPLAY=:70 QT_QPA_PLATFORM=xcb store-terminal --demo >$log 2>&1 &
  app=\$!
  for i in \$(seq $((150 * pace))); do
    if DISPLAY=:70 xwininfo -root -tree | grep -q '\"Tezmol Mobil App\"'; then
      DISPLAY=:70 xwininfo -root -tree | grep '\"Tezmol Mobil App\"'
      kill -KILL \$app \$x; exit 0
    fi
    sleep 0.2
  done
  kill -KILL \$app \$x; exit 1" || {
  echo "FAIL: no login window on the X server" >&2
  cat "$target$log" >&2
  exit 1
}
echo "PASS: installed and started in $(($(date +%s) - started)) s"
