#!/usr/bin/env bash
# The game as installed: `cmake --install` of the build into a temporary DESTDIR, the prefix
# then moved elsewhere as a whole, and the installed executable played from yet another working
# directory, the menu and Level1. The launcher, icons, metainfo and manual page must be where
# the freedesktop.org and Debian layouts look for them. Nothing outside the temporary folder is
# written (the preferences are kept in memory).
#   installed_tree.sh BUILD_DIR VERSION APP_ID SCENARIO
set -euo pipefail
build=$1 version=$2 app_id=$3 scenario=$4

# A sanitizer run preloads its runtime into every process. The shell and the tools used here
# (mktemp, cmake, the validators) are not ours to check and would fail on their own leaks: the
# script starts again without the preload, and only the game gets it back.
if [ -n "${LD_PRELOAD:-}" ]; then
  exec env -u LD_PRELOAD CHECKPOINT_GAME_PRELOAD="$LD_PRELOAD" "$0" "$@"
fi
play() { LD_PRELOAD=${CHECKPOINT_GAME_PRELOAD:-} "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "installed tree: $*" >&2
  exit 1
}

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
# Where the build put it is not where it runs: the game must find its data from its own place.
mv "$work/stage/usr" "$work/moved"
prefix="$work/moved"

# The executable, and Debian's games/ link to it.
game="$prefix/bin/outbreak-checkpoint"
[ -x "$game" ] || fail "no executable bin/outbreak-checkpoint"
[ "$(readlink "$prefix/games/outbreak-checkpoint")" = ../bin/outbreak-checkpoint ] ||
  fail "games/outbreak-checkpoint is not a link to ../bin/outbreak-checkpoint"

# The launcher and the metainfo, named by the application's id, and checked by the tools the
# desktops' own.
desktop="$prefix/share/applications/$app_id.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
[ -f "$desktop" ] || fail "no launcher share/applications/$app_id.desktop"
[ -f "$metainfo" ] || fail "no metainfo share/metainfo/$app_id.metainfo.xml"
grep -qx "Exec=outbreak-checkpoint" "$desktop" || fail "the launcher does not start the game"
grep -qx "Icon=$app_id" "$desktop" || fail "the launcher does not name the icon $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not name the launcher"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the launcher"
appstreamcli validate --no-net "$metainfo" >/dev/null ||
  fail "appstreamcli refused the metainfo: $(appstreamcli validate --no-net "$metainfo")"

# One icon in each hicolor size, each a PNG of its size.
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  # The signature, then the header chunk's width and height (big-endian) at bytes 16 to 23.
  mapfile -t header < <(od -An -tu1 -v -w1 -N24 "$icon" | tr -d ' ')
  [ "${header[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || fail "the ${size}x${size} icon is no PNG"
  width=$(((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19]))
  height=$(((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23]))
  [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] ||
    fail "the ${size}x${size} icon is ${width}x${height}"
done

# The manual page, compressed, in the games section.
page="$prefix/share/man/man6/outbreak-checkpoint.6.gz"
gzip -t "$page" 2>/dev/null || fail "no compressed manual page share/man/man6/outbreak-checkpoint.6.gz"
gzip -dc "$page" | grep -q '^\.TH OUTBREAK-CHECKPOINT 6 .*outbreak-checkpoint '"$version" ||
  fail "the manual page is not section 6 of version $version"
[ -f "$prefix/share/doc/outbreak-checkpoint/copyright" ] || fail "no copyright file"

# Played from another working directory, through the games/ link, with nothing saved.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
found=$(play "$prefix/games/outbreak-checkpoint" --version)
[ "$found" = "outbreak-checkpoint $version" ] || fail "--version printed '$found'"
play "$prefix/games/outbreak-checkpoint" --headless --prefs :memory: --script "$scenario" \
  >"$work/play.log" 2>&1 || fail "the menu and Level1 did not play: $(tail -5 "$work/play.log")"
grep -q "Scene 'Level1' loaded" "$work/play.log" || fail "the play never reached Level1"
[ ! -e "$work/home" ] || fail "the run wrote into the home folder: $(find "$work/home")"

# What it played was the moved tree's own data, its assets and its generated figures alike: with
# either taken away, the level no longer loads, though the build's folders still hold them.
data="$prefix/share/outbreak-checkpoint"
for taken in assets/scenes/Level1.json generated-assets/prefabs/characters/Anna.json; do
  mv "$data/$taken" "$work/taken"
  status=0
  play "$game" --headless --prefs :memory: --scene Level1 --frames 5 >"$work/taken.log" 2>&1 ||
    status=$?
  mv "$work/taken" "$data/$taken"
  [ "$status" -eq 2 ] || fail "Level1 still loaded without the installed $taken: the game read \
data from elsewhere"
done
echo "installed tree: ok"
