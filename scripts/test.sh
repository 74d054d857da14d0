#!/usr/bin/env bash
# Sets up, builds and runs every test (formatting, unit tests and scenario scripts, with CTest),
# then the web build in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check-format.sh
./scripts/build.sh
# Some tests play in a real window; without a display they get a virtual one.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x720x24")
fi
"${display[@]}" ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
./scripts/test-web.sh
