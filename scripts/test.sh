#!/usr/bin/env bash
# The whole test suite, from a fresh machine to a verdict:
#   1. install what the build and the tests need (Debian packages), and check
#      that every include of src/ points down the layer order;
#   2. start two private Firebird servers on 127.0.0.1 for the tests that
#      go over the network client, a 3.0 and a 4.0 (from a Debian 13 root
#      made on the first run; scripts/test-server.sh), stopped again on exit;
#   3. build in build/ (RelWithDebInfo) and run every test;
#   3a. run that build's screen tests again on a real X server (Xvfb with a
#      window manager), where activation, focus and message boxes come in
#      the order of real windows, which the offscreen platform does not keep;
#   3b. run every test that goes through a server again against the 4.0
#      server, whose defaults (read consistency, newer types, Srp256, ChaCha)
#      are those of stores on Firebird 4 and 5;
#   3c. play a short hostile store day with bench_store (four terminals, two
#      sales each and a shared sale per pair, failing links, the desktop
#      stand-in) on each server and fail on any inconsistency its check finds;
#      then generate a store of 2,000 products and run the lookup benchmark
#      on it, failing on any error box;
#   4. build in build-asan/ with address and undefined-behaviour sanitizers
#      and run every test again (skip with TERMINAL_SKIP_SANITIZE=1).
# Exits non-zero when anything fails. Knobs: TERMINAL_TEST_PORT (server
# ports, default 30550 for 3.0 and the next for 4.0; TERMINAL_SKIP_FB4=1
# leaves the 4.0 server out), TERMINAL_CTEST_JOBS (tests run at once, default 2),
# TERMINAL_BUILD_JOBS (default 2), TERMINAL_BUILD_DIR and
# TERMINAL_ASAN_BUILD_DIR (default build and build-asan).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build_jobs=${TERMINAL_BUILD_JOBS:-2}
test_jobs=${TERMINAL_CTEST_JOBS:-2}
port=${TERMINAL_TEST_PORT:-30550}
port4=$((port + 1))
export TERMINAL_TEST_PORT=$port
with_fb4=$([[ ${TERMINAL_SKIP_FB4:-0} == 1 ]] && echo 0 || echo 1)

bash scripts/install-deps.sh

# The folders of src/ include only downwards, in the order docs/layers.txt gives.
bash scripts/check-layers.sh

server_dir=$(mktemp -d "${TMPDIR:-/tmp}/terminal-test-server.XXXXXX")
server4_dir=$(mktemp -d "${TMPDIR:-/tmp}/terminal-test-server4.XXXXXX")
cleanup() {
  bash "$root/scripts/test-server.sh" stop "$server_dir" || true
  TERMINAL_TEST_SERVER_VERSION=4 TERMINAL_TEST_PORT=$port4 \
    bash "$root/scripts/test-server.sh" stop "$server4_dir" || true
  rm -rf "$server_dir" "$server4_dir"
}
trap cleanup EXIT
bash scripts/test-server.sh start "$server_dir"
if ((with_fb4)); then
  TERMINAL_TEST_SERVER_VERSION=4 TERMINAL_TEST_PORT=$port4 bash scripts/test-server.sh start "$server4_dir"
fi
# The 3.0 server's address, and its configuration and lock folder for the
# embedded engine of the test processes so both can open one file at once.
eval "$(bash scripts/test-server.sh env "$server_dir")"
# The 4.0 server's, for the runs against it (only TERMINAL_TEST_SERVER and
# its version: its files are opened by it alone).
on_fb4=(env $(TERMINAL_TEST_SERVER_VERSION=4 TERMINAL_TEST_PORT=$port4 \
  bash scripts/test-server.sh env "$server4_dir" | sed -n 's/^export \(TERMINAL_TEST_SERVER[A-Z_]*=.*\)$/\1/p'))
export QT_QPA_PLATFORM=offscreen

suite() {
  local dir=$1
  shift
  echo "=== $dir: configure and build"
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j"$build_jobs"
  echo "=== $dir: tests"
  ctest --test-dir "$dir" --output-on-failure -j"$test_jobs"
}

# One test at a time: tests running side by side on one display would take
# the activation from each other.
screens_on_x() {
  local dir=$1
  echo "=== $dir: screen tests on Xvfb"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # The window manager has taken the display once it answers for it.
    for _ in $(seq 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.1
    done
    status=0
    ctest --test-dir "$1" --output-on-failure -j1 -L "$2" || status=$?
    kill "$wm" 2>/dev/null || true
    exit "$status"
  ' screens "$dir" "$screen_labels"
}
# The test programs whose tests drive screens and controls.
screen_labels='^(toolkit|datacontrols|app|stock|invoice|purchase|sales|accounts)$'

# The tests that go through a server: their names say so (the data layer's
# "Server" path, the screens' "OverNetwork" and "AtScale" suites), or they are
# about the server's side (its transactions and snapshots, the network's faults).
server_tests='/Server( |$)|OverNetwork|AtScale|NetworkFaults\.|LoginThroughTheServer|ServerGoneBetween'

suite "${TERMINAL_BUILD_DIR:-build}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
screens_on_x "${TERMINAL_BUILD_DIR:-build}"

if ((with_fb4)); then
  echo "=== ${TERMINAL_BUILD_DIR:-build}: the tests through a server, against Firebird 4.0"
  "${on_fb4[@]}" ctest --test-dir "${TERMINAL_BUILD_DIR:-build}" --output-on-failure -j"$test_jobs" -R "$server_tests"
fi

# A short hostile store day: four terminals at once, two sales each, the two
# pairs each on a shared sale (one adds while the other closes; both close
# at once), the desktop stand-in working under them, and half of the links
# losing commit answers, freezing and being cut; then the check of the whole
# database. Its exit status is the check's verdict: any inconsistency fails
# the run (BENCH_KNOWN_FAULTS can name kinds of a fault already reported and
# waiting for its fix, printed but not failing). Seed 1 gives failing links
# on terminals 1 and 3, one on each shared sale. It takes one to one and a
# half minutes; a terminal still working after 110 s fails it.
short_day() {
  BENCH_TERMINALS=${BENCH_TERMINALS:-4} BENCH_SALES_PER_TERMINAL=${BENCH_SALES_PER_TERMINAL:-2} \
    BENCH_TIME_LIMIT_S=${BENCH_TIME_LIMIT_S:-110} BENCH_SEED=${BENCH_SEED:-1} \
    BENCH_HOSTILE_SHARE=${BENCH_HOSTILE_SHARE:-50} BENCH_LOST_ANSWERS=${BENCH_LOST_ANSWERS:-20} \
    BENCH_FREEZE_EVERY_S=${BENCH_FREEZE_EVERY_S:-30} BENCH_DROP_EVERY_S=${BENCH_DROP_EVERY_S:-30} \
    "$@" timeout -s KILL 170 "${TERMINAL_BUILD_DIR:-build}/bench/bench_store"
}
echo "=== ${TERMINAL_BUILD_DIR:-build}: short hostile store day (bench_store) and its consistency check, Firebird 3.0"
short_day
if ((with_fb4)); then
  echo "=== ${TERMINAL_BUILD_DIR:-build}: short hostile store day (bench_store) and its consistency check, Firebird 4.0"
  short_day "${on_fb4[@]}"
fi

# A small generated store and the lookups on it: the generator's SQL still
# runs on today's schema, the clerk logs in with the settings it wrote, and
# every screen's lookup goes through without an error box (the figures mean
# little at this size).
echo "=== ${TERMINAL_BUILD_DIR:-build}: a generated store of 2,000 products and the lookup benchmark on it"
store_dir=$(mktemp -d "${TMPDIR:-/tmp}/terminal-gen-store.XXXXXX")
timeout -s KILL 60 "${TERMINAL_BUILD_DIR:-build}/bench/gen_store" --products 2000 "$store_dir/store.fdb"
timeout -s KILL 60 "${TERMINAL_BUILD_DIR:-build}/bench/bench_lookup" --runs 2 --settings "$store_dir/settings" \
  >"$store_dir/lookup.txt" ||
  { cat "$store_dir/lookup.txt"; exit 1; }
rm -rf "$store_dir"

if [[ ${TERMINAL_SKIP_SANITIZE:-0} != 1 ]]; then
  # The leak checker is off: it crashes at exit on the Firebird client's
  # threads, and Qt and the client keep process-lifetime allocations it
  # would report anyway. Memory errors and undefined behaviour still fail
  # the run.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  suite "${TERMINAL_ASAN_BUILD_DIR:-build-asan}" -DCMAKE_BUILD_TYPE=Debug -DTERMINAL_SANITIZE=ON
fi

echo "=== all tests passed"
