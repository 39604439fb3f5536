#!/usr/bin/env bash
# Sets everything up, builds the release game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release -DRAVLO_TESTS=OFF >/dev/null
cmake --build --preset release --target ravlo
exec build/release/ravlo "$@"
