#!/usr/bin/env bash
# Installs what is needed, builds the release configuration and runs the application in a window
# of the device's screen (made smaller when the desktop is): the split view with its placeholders
# and, until a database exists, the first-run screen. F6 turns the device between portrait and
# landscape; closing the window quits.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: set DISPLAY to an X server to see the window." >&2
  exit 1
fi
exec build/release/app/vornix "$@"
