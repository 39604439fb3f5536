#!/usr/bin/env bash
# Sets everything up, builds the debug configuration and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug
