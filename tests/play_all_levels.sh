#!/usr/bin/env bash
# Plays the eight shifts by their player-only play-throughs (tests/scenarios/playthrough_levelN.scn).
#   in-order: headless, in order, on one preference file that starts empty, as a newcomer
#             plays them: what one shift saves (progress, balance) is what the next starts from.
#   window:   each in a real window (a script steps at the fixed frame time there too), so a
#             window plays as the headless runs do; skipped (exit 77) without a display.
# Usage: play_all_levels.sh in-order|window CHECKPOINT_EXE SCENARIO_DIR OUTPUT_DIR
set -euo pipefail
mode=$1 exe=$2 scenarios=$3 out=$4
if [ "$mode" = window ] && [ -z "${DISPLAY:-}" ]; then
  echo "no display: the window runs are skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$out"
for level in 1 2 3 4 5 6 7 8; do
  script="$scenarios/playthrough_level$level.scn"
  # The options a script names on its "# run:" line, as CTest passes them.
  read -r -a extra <<<"$(sed -n 's/^# run:[ ]*//p' "$script" | head -n 1)"
  if [ "$mode" = in-order ]; then
    run=(--headless --prefs "$work/prefs.sqlite")
  else
    run=(--prefs :memory:)
  fi
  echo "== Level$level ($mode)"
  if ! "$exe" "${run[@]}" "${extra[@]}" --script "$script" >"$work/level$level.log" 2>&1; then
    tail -n 20 "$work/level$level.log"
    echo "Level$level's play-through failed ($mode)"
    exit 1
  fi
done
echo "All eight shifts finished ($mode)"
