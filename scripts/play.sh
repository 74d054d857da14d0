#!/usr/bin/env bash
# Sets up, builds and starts the game. Without a display it runs the headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the headless demo (menu, Play, the first level)."
  echo "A screenshot of the menu goes to build/menu.png."
  exec ./build/checkpoint --headless --prefs :memory: --script scripts/headless-demo.scn \
    --screenshot build/menu.png --at 30 "$@"
fi
exec ./build/checkpoint "$@"
