#!/usr/bin/env bash
# Installs from Debian's packages everything needed to build the terminal and
# run its tests (compiler, Qt, Firebird client, embedded engine, server and
# isql, libsodium, GoogleTest, an X server with a window manager for the
# screen tests, the screenshots and the VNC view, debootstrap for the Debian
# 13 root of the Firebird 4 test server), and the packages named on
# the command line (the packaging and cross-build scripts name theirs). Does
# nothing when all of it is already there, so the test command can call it
# every time. Refuses, before touching anything, an install that would
# remove a package: the machine's other work may rely on it.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev
  firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  libsodium-dev
  libgtest-dev googletest
  qt6-qpa-plugins openbox x11-utils
  xvfb xauth fonts-dejavu-core fonts-liberation fonts-crosextra-carlito fonts-wine
  x11vnc
  debootstrap
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [[ "$status" == installed ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  sudo=sudo
else
  sudo=
fi

# The Firebird server package would start the system-wide server; the tests
# use an embedded engine and a private server of their own, so keep package
# scripts from starting services while we install (unless the machine
# already has a policy of its own).
policy=/usr/sbin/policy-rc.d
own_policy=0
if [[ ! -e $policy ]]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  own_policy=1
fi
cleanup() { if ((own_policy)); then $sudo rm -f "$policy"; fi; }
trap cleanup EXIT

$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
removed=$(apt-get -s install --no-install-recommends "${missing[@]}" </dev/null | sed -n 's/^Remv //p')
if [[ -n $removed ]]; then
  echo "install-deps: installing ${missing[*]} would remove:" >&2
  echo "$removed" >&2
  exit 1
fi
$sudo env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
