#!/usr/bin/env bash
# Makes the folder of arm64 libraries that the cross-build compiles and links
# against and that user-mode emulation (qemu) runs its programs from:
#
#   scripts/arm64-root.sh [BUILD_DIR]     fills BUILD_DIR/root (build-arm64)
#
# Shared by scripts/cross-arm64.sh and "scripts/package.sh --arch arm64".
# The arm64 libraries are not installed on this machine: putting the arm64
# -dev packages beside the native ones would make apt upgrade the native
# libraries they share a version with. They are downloaded with apt-get into
# BUILD_DIR/debs (kept: their control files tell the packager which package
# brings which library) and unpacked into BUILD_DIR/root, once (remove it to
# refresh), where the compiler finds them (cmake/aarch64-linux-gnu.cmake) and
# qemu's loader runs from. The Firebird headers, the same on every
# architecture, come from the native firebird-dev package.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build=$(realpath -m "${1:-${TERMINAL_ARM64_BUILD_DIR:-build-arm64}}")
arm64_root=$build/root

sudo=
(($(id -u))) && sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "arm64-root: adding the arm64 architecture to apt (only package lists change)"
  $sudo dpkg --add-architecture arm64
  $sudo apt-get update -q
fi
bash scripts/install-deps.sh crossbuild-essential-arm64 qemu-user-static

# dpkg-shlibdeps learns which package brings a library, and from which
# version on it has the symbols a program uses, from the symbols and shlibs
# files of the library's package; unpacking leaves them out. Gathered in the
# root's DEBIAN folder, they make the root a package tree to it, so that the
# arm64 package's dependencies are read as the native package's are (the
# cross-build's packaging points dpkg-shlibdeps here: cmake/Packaging.cmake).
# The packager checks what dpkg-shlibdeps made of them against which
# package ships which file, listed beside them in DEBIAN/files ("package
# path" a line). A separate step, so that a root made before it gets them too.
gather_shlibs() {
  local deb ctrl
  rm -rf "$arm64_root/DEBIAN"
  mkdir -p "$arm64_root/DEBIAN"
  ctrl=$(mktemp -d)
  for deb in "$build"/debs/*_arm64.deb; do
    rm -f "$ctrl"/*
    dpkg-deb --ctrl-tarfile "$deb" | tar -x -C "$ctrl" --wildcards './control' './symbols' './shlibs' 2>/dev/null || true
    [[ -f $ctrl/symbols ]] && cat "$ctrl/symbols" >>"$arm64_root/DEBIAN/symbols"
    [[ -f $ctrl/shlibs ]] && cat "$ctrl/shlibs" >>"$arm64_root/DEBIAN/shlibs"
    dpkg-deb -c "$deb" | awk -v p="$(sed -n 's/^Package: //p' "$ctrl/control")" '{ print p, $6 }' \
      >>"$arm64_root/DEBIAN/files"
  done
  rm -rf "$ctrl"
  touch "$arm64_root/DEBIAN/.complete"
}

if [[ -f $arm64_root/.complete ]]; then
  [[ -f $arm64_root/DEBIAN/.complete && -f $arm64_root/DEBIAN/files ]] || gather_shlibs
  exit 0
fi

# The packages to build and test against, with everything they need, less
# what only a full system would use (interpreters, the GPU drivers' compiler)
# and the arm64 builds of Qt's tools (qmake6 stays: Qt's build settings,
# mkspecs, come with it).
wanted=(qt6-base-dev libgl-dev libfbclient2 libsodium-dev libgtest-dev firebird3.0-server-core)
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
gather_shlibs
echo "${#closure[@]} packages, $(du -sh "$arm64_root" | cut -f1)"
touch "$arm64_root/.complete"
