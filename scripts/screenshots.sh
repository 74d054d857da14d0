#!/usr/bin/env bash
# Renders the README's pictures from the headless game, so that they follow the game as it is:
# each script in scripts/screenshots/ plays a moment and writes its PNG into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/checkpoint ] || ./scripts/build.sh
out="$PWD/docs/screenshots"
mkdir -p "$out"
for script in scripts/screenshots/*.scn; do
  # The scene comes from the script's "# run:" line, as for the scenario tests.
  run_args=$(sed -n 's/^# run: *//p' "$script" | head -n 1)
  echo "== $(basename "$script")"
  # shellcheck disable=SC2086 # the run line is a list of options
  (cd "$out" && "$OLDPWD/build/checkpoint" --headless --prefs :memory: --seed 7 $run_args \
    --script "$OLDPWD/$script" | grep -F "Screenshot of frame")
done
