#!/usr/bin/env bash
# Installs what is needed, builds the release configuration and runs the system: a window of the
# device's screen showing what is built so far. Closing the window quits.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: set DISPLAY to an X server to see the window." >&2
  exit 1
fi
exec build/release/tools/empty_application
