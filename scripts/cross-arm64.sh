#!/usr/bin/env bash
# Builds the terminal and its tests for 64-bit ARM and runs the tests that
# need no screen (the data layer on the embedded engine, the regional
# formats, the slip's layout) under user-mode emulation (qemu):
#
#   scripts/cross-arm64.sh
#
# Builds in build-arm64/ (TERMINAL_ARM64_BUILD_DIR). The arm64 libraries are
# not installed on this machine: putting the arm64 -dev packages beside the
# native ones would make apt upgrade the native libraries they share a
# version with. They are downloaded with apt-get and unpacked into
# build-arm64/root instead (made once; remove it to refresh), where the
# compiler finds them (cmake/aarch64-linux-gnu.cmake) and qemu's loader
# runs from. The Firebird headers, the same on every architecture, come from
# the native firebird-dev package. Test databases are still made by the
# native isql-fb, which the tests start as a program of the machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build=$(realpath -m "${TERMINAL_ARM64_BUILD_DIR:-build-arm64}")
arm64_root=$build/root
jobs=${TERMINAL_BUILD_JOBS:-2}

sudo=
(($(id -u))) && sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "cross-arm64: adding the arm64 architecture to apt (only package lists change)"
  $sudo dpkg --add-architecture arm64
  $sudo apt-get update -q
fi
bash scripts/install-deps.sh crossbuild-essential-arm64 qemu-user-static

# The packages to build and test against, with everything they need, less
# what only a full system would use (interpreters, the GPU drivers' compiler)
# and the arm64 builds of Qt's tools (qmake6 stays: Qt's build settings,
# mkspecs, come with it).
wanted=(qt6-base-dev libgl-dev libfbclient2 libsodium-dev libgtest-dev firebird3.0-server-core)
if [[ ! -f $arm64_root/.complete ]]; then
  echo "=== arm64 packages into $arm64_root (the first run only)"
  rm -rf "$arm64_root" "$build/debs"
  mkdir -p "$build/debs" "$arm64_root"
  mapfile -t closure < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
      --no-breaks --no-replaces --no-enhances "${wanted[@]/%/:arm64}" 2>/dev/null |
    grep -E '^[a-z0-9.+-]+:arm64$' |
    grep -vE '^(dpkg|tar|perl|perl-base|libperl[0-9.]*|python3[0-9.]*(-minimal)?|libpython3[0-9.]*(-minimal|-stdlib)?|libllvm[0-9]+|libz3-[0-9]+|libgl1-mesa-dri|cdebconf|install-info|sysvinit-utils|shared-mime-info|qt6-base-dev-tools|qmake6-bin):' |
    sort -u)
  (cd "$build/debs" && apt-get download -q "${closure[@]}" >/dev/null && apt-get download -q firebird-dev:amd64 >/dev/null)
  for deb in "$build"/debs/*_arm64.deb; do
    dpkg-deb -x "$deb" "$arm64_root"
  done
  # Only the headers of the native package: its library links are amd64 ones.
  dpkg-deb --fsys-tarfile "$build"/debs/firebird-dev_*_amd64.deb | tar -x -C "$arm64_root" ./usr/include
  # Qt's code generators must be the native ones: without the arm64 ones'
  # descriptions, Qt looks them up under QT_HOST_PATH.
  rm -rf "$arm64_root"/usr/lib/aarch64-linux-gnu/cmake/Qt6*Tools "$arm64_root"/usr/lib/qt6/libexec
  # The development link that the arm64 firebird-dev would have brought.
  ln -sf libfbclient.so.2 "$arm64_root/usr/lib/aarch64-linux-gnu/libfbclient.so"
  echo "${#closure[@]} packages, $(du -sh "$arm64_root" | cut -f1)"
  touch "$arm64_root/.complete"
fi

targets=(${TERMINAL_ARM64_TARGETS:-terminal test_data test_base test_sales})
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
  -DTERMINAL_ARM64_ROOT="$arm64_root" >/dev/null
start=$(date +%s)
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
echo "build: $(($(date +%s) - start)) s"

binary=$build/src/terminal
file -b "$binary" | cut -d, -f1-2
aarch64-linux-gnu-strip -o "$build/terminal.stripped" "$binary"
echo "terminal: $(du -k "$binary" | cut -f1) KiB, stripped $(du -k "$build/terminal.stripped" | cut -f1) KiB"

# The engine opens its plugins by the paths it was built with, which the
# emulator looks up in the arm64 root first. A lock folder of its own keeps
# this engine's lock files apart from the native engines' ones.
export QT_QPA_PLATFORM=offscreen
export FIREBIRD_LOCK=$build/firebird-lock
mkdir -p "$FIREBIRD_LOCK"
unset FIREBIRD TERMINAL_TEST_SERVER
# The regional formats' cases (tests/base/RegionalTest.cpp) and the slip's.
formats='^(Dates|FloatToStr|FormatFloat|LineTotal|RoundTo|StrToAmount|StrToFloat|StrToInt|TruncTo|Slip[A-Za-z]*)\.'
start=$(date +%s)
status=0
# The index script's test runs the native isql on a database the emulated
# engine of the test has just had open; engines of two architectures cannot
# share one lock folder, so it runs natively only (scripts/test.sh).
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300 \
  -L data -R "${TERMINAL_ARM64_TESTS:-.}" -E '^Schema\.IndexScript' || status=1
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300 \
  -R "${TERMINAL_ARM64_FORMAT_TESTS:-$formats}" || status=1
echo "emulated tests: $(($(date +%s) - start)) s"
exit $status
