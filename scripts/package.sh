#!/usr/bin/env bash
# Builds the Debian package outbreak-checkpoint_<version>_<arch>.deb into build/package/ from
# the build (CPack, its dependencies found by dpkg-shlibdeps), checks it with lintian (errors
# fail; the warnings left are explained in the README's "Install" section) and checks its
# launcher and metainfo with desktop-file-validate and appstreamcli.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
version=$(build/checkpoint --version | cut -d' ' -f2)
deb="build/package/outbreak-checkpoint_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd build && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "package: cpack made no $deb" >&2; exit 1; }
echo "package: $deb"
dpkg-deb --field "$deb" Depends

lintian --fail-on error "$deb"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
