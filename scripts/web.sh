#!/usr/bin/env bash
# Builds the game for the browser into build-web/ (the page, its script and the WebAssembly
# module with the assets packed in) and serves it on http://127.0.0.1:PORT/ with Python's
# http.server. Sets everything up first (scripts/setup.sh, scripts/setup-web.sh).
#   --no-serve   build only
#   PORT=8080    the port to serve on
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
for arg in "$@"; do
  case $arg in
    --no-serve) serve=0 ;;
    *) echo "usage: $0 [--no-serve]" >&2; exit 2 ;;
  esac
done

./scripts/setup.sh
./scripts/setup-web.sh
source scripts/web-env.sh

# The sounds and figures are made by desktop programs of the desktop build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DCHECKPOINT_WERROR="${CHECKPOINT_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)" --target game_sounds game_characters

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCHECKPOINT_WERROR="${CHECKPOINT_WERROR:-OFF}" -DCHECKPOINT_WEB_PREFIX="$WEB_PREFIX" \
  -DCHECKPOINT_HOST_BUILD="$PWD/build" >/dev/null
cmake --build build-web --parallel "$(nproc)" --target checkpoint
echo "web: built build-web/index.html ($(du -h build-web/checkpoint.wasm | cut -f1) module," \
  "$(du -h build-web/checkpoint.data | cut -f1) of assets)"

if [ "$serve" -eq 1 ]; then
  port=${PORT:-8080}
  echo "web: serving the game at http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
fi
