# Sourced by the web scripts: where the web build's libraries are cached.
WEB_CACHE=${CHECKPOINT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/outbreak-checkpoint/web}
WEB_PREFIX=$WEB_CACHE/prefix
export WEB_CACHE WEB_PREFIX
# Debian's emscripten needs Debian's acorn, which a Node.js from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
