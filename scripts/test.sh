#!/usr/bin/env bash
# Sets up, builds and runs every test (formatting, unit tests and scenario scripts, with CTest).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check-format.sh
./scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
