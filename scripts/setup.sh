#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the game needs.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev nlohmann-json3-dev libsqlite3-dev
  libbullet-dev
  libsdl2-dev libepoxy-dev libstb-dev libimgui-dev libvorbis-dev
  libgl1-mesa-dri libegl-mesa0 mesa-utils xvfb xauth
  fonts-dejavu-core espeak-ng
  # Packaging: the .deb's checks (scripts/package.sh) and the installed-tree test's.
  lintian appstream desktop-file-utils file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages already installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
