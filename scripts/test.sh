#!/usr/bin/env bash
# Sets up, builds and runs every test (formatting, unit tests and scenario scripts, with CTest),
# then the web build in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check-format.sh
./scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
./scripts/test-web.sh
