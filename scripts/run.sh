#!/usr/bin/env bash
# Installs what is needed, builds the release configuration and runs the system.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
echo "The libraries are built in build/release. There is no application to run yet:"
echo "the screens and the application shell come in later subsystems."
