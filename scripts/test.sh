#!/usr/bin/env bash
# Installs what is needed, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer), runs the fuzzers for a bounded time, then runs every test,
# unit and integration; then builds the tests that use threads with ThreadSanitizer and runs them;
# then builds the tests once more with the release flags (and UndefinedBehaviorSanitizer) and runs
# the unit suites there, as the optimised build that people run orders and optimises differently.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
scripts/fuzz.sh
ctest --preset test -j "$jobs"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"
cmake --preset release-tests >/dev/null
cmake --build --preset release-tests -j "$jobs"
ctest --preset release-tests -j "$jobs"
