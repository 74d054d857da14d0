#!/usr/bin/env bash
# Configures and builds everything (game, tests, benchmarks) into build/.
# BUILD_TYPE picks the build type (RelWithDebInfo); CHECKPOINT_WERROR=ON makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DCHECKPOINT_WERROR="${CHECKPOINT_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
