#!/usr/bin/env bash
# Sets up, builds and starts the game. Without a display it runs the headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the headless demo."
  exec ./build/checkpoint --headless --frames 600 "$@"
fi
exec ./build/checkpoint "$@"
