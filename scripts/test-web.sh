#!/usr/bin/env bash
# Builds the web version (scripts/web.sh --no-serve) and plays it in headless Chromium: the menu,
# a touch on PLAY, a Level3 script run inside the page, saved preferences across reloads, a
# hidden page. Pictures land in build-web/test-output/. Where Chromium cannot start, the test
# says SKIPPED and why, and this script passes.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/web.sh --no-serve
status=0
node tests/web/browser_test.js build-web build-web/test-output || status=$?
if [ "$status" -eq 77 ]; then
  echo "test-web: SKIPPED the browser test (Chromium cannot run on this machine; see above)" >&2
  exit 0
fi
exit "$status"
