#!/usr/bin/env bash
# Installs what is needed, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer), runs the fuzzers for a bounded time, then runs every test,
# unit and integration; then builds the tests that use threads with ThreadSanitizer and runs them;
# then builds the tests once more with the release flags (and UndefinedBehaviorSanitizer) and runs
# the unit suites there, as the optimised build that people run orders and optimises differently.
#
# The suites of the first configuration spend much of their time waiting on the servers, windows
# and daemons they start, so the two later builds run beside them at the lowest priority: they
# take the cores the suites leave idle and give them back at once when a suite wants them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
scripts/fuzz.sh

cmake --preset tsan >/dev/null
cmake --preset release-tests >/dev/null
later_log=$(mktemp)
setsid nice -n 19 bash -c "cmake --build --preset tsan -j $jobs && cmake --build --preset release-tests -j $jobs" \
  >"$later_log" 2>&1 &
later=$!
trap 'kill -- -"$later" 2>/dev/null; rm -f "$later_log"' EXIT
ctest --preset test -j "$jobs"
echo "Waiting for the ThreadSanitizer and release-flags builds"
if ! wait "$later"; then
  cat "$later_log"
  exit 1
fi
tail -n 3 "$later_log"

ctest --preset tsan -j "$jobs"
ctest --preset release-tests -j "$jobs"
