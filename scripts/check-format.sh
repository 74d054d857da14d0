#!/usr/bin/env bash
# Fails when a C++ source of ours is not clang-formatted with the repo's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -co --exclude-standard -- '*.h' '*.cpp' | xargs -r clang-format --dry-run -Werror
echo "format: every source is clang-formatted"
