#!/usr/bin/env bash
# Builds the terminal and its tests for 64-bit ARM and runs the tests that
# need no screen (the data layer on the embedded engine, the regional
# formats, the slip's layout) under user-mode emulation (qemu):
#
#   scripts/cross-arm64.sh
#
# Builds in build-arm64/ (TERMINAL_ARM64_BUILD_DIR), against the arm64
# libraries that scripts/arm64-root.sh unpacks into build-arm64/root (made
# once; remove it to refresh). Test databases are still made by the native
# isql-fb, which the tests start as a program of the machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build=$(realpath -m "${TERMINAL_ARM64_BUILD_DIR:-build-arm64}")
arm64_root=$build/root
jobs=${TERMINAL_BUILD_JOBS:-2}

bash scripts/arm64-root.sh "$build"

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
