#!/usr/bin/env bash
# Sets everything up, builds the program and starts it in run/, a working folder holding the sample documents.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j2

mkdir -p run/files
cp build/release/files/*.pxm run/files/ 2>/dev/null || true

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "run: no X display. Start one first, for example:" >&2
  echo "     Xvfb :1 -screen 0 1280x1024x24 & openbox --display :1 & DISPLAY=:1 bash scripts/run.sh" >&2
  exit 1
fi

cd run
exec ../build/release/src/app/phonarix "$@"
