#!/usr/bin/env bash
# Sets everything up, builds every target (with the fuzz targets) and runs every test under a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake --preset ci >/dev/null
cmake --build --preset ci -j2

# The fuzz targets are built, not run at length: each gets a short pass over its seeds here.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2
ctest --test-dir build/fuzz -j2 --output-on-failure

source scripts/xserver.sh
start_xserver

# Last, so that its summary line ends the run.
ctest --preset ci -j2
