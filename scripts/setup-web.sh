#!/usr/bin/env bash
# Installs emscripten and Chromium, then fetches the Debian source packages the web build
# links (SDL2, Bullet, Ogg/Vorbis, SQLite, Dear ImGui) and builds them for WebAssembly into a
# cache folder. Safe to run again: every finished step leaves a stamp and is skipped.
#
# The cache is $CHECKPOINT_WEB_CACHE, or ~/.cache/outbreak-checkpoint/web. The script prints
# its path last; scripts/web.sh reads the same variable.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# --- Debian packages: the compiler, the browser the tests drive, and what builds the sources.
packages=(emscripten chromium dpkg-dev cmake ninja-build python3 tcl
  libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core)
# Node.js usually comes with the machine, npm with it; Debian's npm only where there is none.
if ! command -v npm >/dev/null; then packages+=(npm); fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The source entry is a file of our own, so the machine's other package sources stay as they
# are. It names the same mirror and suites as the binary entries.
src_list=/etc/apt/sources.list.d/outbreak-checkpoint-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  "${sudo_cmd[@]}" tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ "$need_update" -eq 1 ]; then
  "${sudo_cmd[@]}" apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mkdir -p "$WEB_CACHE/src" "$WEB_PREFIX/include" "$WEB_PREFIX/lib"
# Debian's emscripten comes with its system libraries built (a frozen cache): nothing here
# asks it to build more.

# fetch SOURCE_PACKAGE: unpacks the source package under src/, Debian's patches (security
# fixes among them) applied, and prints its folder.
unpacked() { find "$WEB_CACHE/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n1; }
fetch() {
  local pkg=$1
  local dir
  dir=$(unpacked "$pkg")
  if [ -z "$dir" ]; then
    (cd "$WEB_CACHE/src" && apt-get source -q "$pkg" >/dev/null)
    dir=$(unpacked "$pkg")
  fi
  if [ -z "$dir" ]; then
    echo "setup-web: the source package $pkg could not be fetched" >&2
    return 1
  fi
  echo "$dir"
}

stamp() { echo "$WEB_CACHE/stamps/$1"; }
mkdir -p "$WEB_CACHE/stamps"
jobs=$(nproc)

# --- SDL2: video, events, touch and audio on the browser's canvas and Web Audio.
if [ ! -f "$(stamp sdl2)" ]; then
  dir=$(fetch libsdl2)
  rm -rf "$WEB_CACHE/build/sdl2"
  emcmake cmake -S "$dir" -B "$WEB_CACHE/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$WEB_PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_TESTS=OFF >/dev/null
  cmake --build "$WEB_CACHE/build/sdl2" --parallel "$jobs"
  cmake --install "$WEB_CACHE/build/sdl2" >/dev/null
  touch "$(stamp sdl2)"
fi

# --- Bullet: only the three libraries the physics layer uses.
if [ ! -f "$(stamp bullet)" ]; then
  dir=$(fetch bullet)
  rm -rf "$WEB_CACHE/build/bullet"
  emcmake cmake -S "$dir" -B "$WEB_CACHE/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$WEB_PREFIX" -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >/dev/null
  cmake --build "$WEB_CACHE/build/bullet" --parallel "$jobs" \
    --target BulletDynamics BulletCollision LinearMath
  mkdir -p "$WEB_PREFIX/include/bullet"
  (cd "$dir/src" && find . -name '*.h' -exec cp --parents {} "$WEB_PREFIX/include/bullet" \;)
  find "$WEB_CACHE/build/bullet" -name 'lib*.a' \
    \( -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' \) \
    -exec cp {} "$WEB_PREFIX/lib" \;
  touch "$(stamp bullet)"
fi

# --- Ogg and Vorbis: the music is Ogg Vorbis. Their build systems probe the compiler in ways
# emscripten's CMake does not answer, and both are a handful of C files, so they are compiled
# here directly. Ogg's one generated header is written out for wasm32's sizes.
if [ ! -f "$(stamp vorbis)" ]; then
  ogg=$(fetch libogg)
  vorbis=$(fetch libvorbis)
  out="$WEB_CACHE/build/vorbis"
  rm -rf "$out" && mkdir -p "$out" "$WEB_PREFIX/include/ogg" "$WEB_PREFIX/include/vorbis"
  sed -e 's/@INCLUDE_INTTYPES_H@/0/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/0/' \
    -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/' \
    -e 's/@USIZE32@/uint32_t/; s/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' \
    "$ogg/include/ogg/config_types.h.in" >"$WEB_PREFIX/include/ogg/config_types.h"
  cp "$ogg"/include/ogg/ogg.h "$ogg"/include/ogg/os_types.h "$WEB_PREFIX/include/ogg/"
  cp "$vorbis"/include/vorbis/*.h "$WEB_PREFIX/include/vorbis/"
  objects=()
  for c in "$ogg"/src/bitwise.c "$ogg"/src/framing.c; do
    emcc -O2 -I"$WEB_PREFIX/include" -c "$c" -o "$out/ogg_$(basename "$c" .c).o"
    objects+=("$out/ogg_$(basename "$c" .c).o")
  done
  emar rcs "$WEB_PREFIX/lib/libogg.a" "${objects[@]}"
  objects=()
  for c in "$vorbis"/lib/*.c; do
    case $(basename "$c") in barkmel.c | tone.c | psytune.c) continue ;; esac
    emcc -O2 -I"$WEB_PREFIX/include" -I"$vorbis/lib" -c "$c" -o "$out/$(basename "$c" .c).o" \
      -Wno-everything
    objects+=("$out/$(basename "$c" .c).o")
  done
  emar rcs "$WEB_PREFIX/lib/libvorbis.a" "${objects[@]}"
  touch "$(stamp vorbis)"
fi

# --- SQLite: the source tree makes its one-file amalgamation (with tclsh), built here alone.
# The browser's file system has no shared memory for a write-ahead log: rollback journal only.
if [ ! -f "$(stamp sqlite)" ]; then
  dir=$(fetch sqlite3)
  mkdir -p "$WEB_CACHE/build/sqlite"
  (cd "$WEB_CACHE/build/sqlite" && "$dir/configure" --disable-tcl >/dev/null &&
    make sqlite3.c >/dev/null)
  emcc -O2 -c "$WEB_CACHE/build/sqlite/sqlite3.c" -o "$WEB_CACHE/build/sqlite/sqlite3.o" \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DQS=0 \
    -DSQLITE_OMIT_WAL
  emar rcs "$WEB_PREFIX/lib/libsqlite3.a" "$WEB_CACHE/build/sqlite/sqlite3.o"
  cp "$WEB_CACHE/build/sqlite/sqlite3.h" "$WEB_PREFIX/include/"
  touch "$(stamp sqlite)"
fi

# --- Dear ImGui: compiled with the web build itself; here only its sources are kept.
if [ ! -f "$(stamp imgui)" ]; then
  dir=$(fetch imgui)
  rm -rf "$WEB_PREFIX/imgui"
  mkdir -p "$WEB_PREFIX/imgui/backends"
  cp "$dir"/*.h "$dir"/*.cpp "$WEB_PREFIX/imgui/"
  cp "$dir"/misc/cpp/imgui_stdlib.* "$WEB_PREFIX/imgui/"
  cp "$dir"/backends/imgui_impl_sdl*.* "$dir"/backends/imgui_impl_opengl3*.* \
    "$WEB_PREFIX/imgui/backends/"
  touch "$(stamp imgui)"
fi

# --- Header-only libraries come from the machine's own packages, linked in one by one so that
# the web compiler never sees the rest of /usr/include.
ln -sfn /usr/include/glm "$WEB_PREFIX/include/glm"
ln -sfn /usr/include/nlohmann "$WEB_PREFIX/include/nlohmann"
ln -sfn /usr/include/stb "$WEB_PREFIX/include/stb"

# --- The browser test's driver: playwright-core from npm, pinned by tests/web's lock file.
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --silent)
fi

echo "setup-web: web libraries are in $WEB_PREFIX"
