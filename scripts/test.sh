#!/usr/bin/env bash
# Installs what is needed, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer), runs the fuzzers for a bounded time, then runs every test,
# unit and integration; then runs the tests that use threads built with ThreadSanitizer, and the
# unit suites built once more with the release flags, as the optimised build that people run
# orders and optimises differently.
#
# The suites of the test configuration spend much of their time waiting on the servers, windows
# and programs they start, and the cores sit idle meanwhile. The ThreadSanitizer and release-flags
# builds use that time: they run beside the fuzzers and the suites at the idle scheduling
# priority, so that they take a core only when no fuzzer or suite wants it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"

later_builds_log=$(mktemp)
# A session of its own, so that a failure here ends the whole build (cmake, ninja, compilers).
setsid chrt --idle 0 bash -c '
  set -euo pipefail
  for preset in tsan release-tests; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$1"
  done' _ "$jobs" >"$later_builds_log" 2>&1 &
later_builds=$!
trap '[ -z "$later_builds" ] || kill -- -"$later_builds" 2>/dev/null || true; rm -f "$later_builds_log"' EXIT

scripts/fuzz.sh
ctest --preset test -j "$jobs"

built=0
wait "$later_builds" || built=$?
later_builds=
cat "$later_builds_log"
if [ "$built" -ne 0 ]; then
  echo "The ThreadSanitizer or release-flags build failed" >&2
  exit 1
fi
ctest --preset tsan -j "$jobs"
ctest --preset release-tests -j "$jobs"
