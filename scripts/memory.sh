#!/usr/bin/env bash
# Peak and steady resident memory of each level: the game runs a level headless for FRAMES
# fixed steps, drawing offscreen at the given quality from frame DRAW_AT on, while its
# /proc/PID/status is read. Peak is VmHWM at the end; steady is the median VmRSS over the
# last half of the run. Prints a Markdown table.
#   scripts/memory.sh [BUILD_DIR]   QUALITY=0|1|2 (Low, Medium, High; default 1)
#                                   LEVELS="1 7" (default 1-8)  FRAMES=3600  DRAW_AT=120
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
quality=${QUALITY:-1}
frames=${FRAMES:-3600}
draw_at=${DRAW_AT:-120}
levels=${LEVELS:-1 2 3 4 5 6 7 8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A preferences file with nothing in it but the quality (the store's own table and header).
sqlite3 "$work/prefs.sqlite" "PRAGMA application_id = 1329810256; PRAGMA user_version = 1;
CREATE TABLE prefs (
        key      TEXT PRIMARY KEY NOT NULL,
        is_float INTEGER NOT NULL CHECK (is_float IN (0, 1)),
        value    INTEGER NOT NULL
    ) WITHOUT ROWID;
INSERT INTO prefs VALUES ('QualityLevel', 0, $quality);"

kib_field() { awk -v f="$1:" '$1 == f { print $2 }' "$2" 2>/dev/null || true; }

echo "| level | quality | peak (VmHWM) MiB | steady (VmRSS) MiB |"
echo "|---|---:|---:|---:|"
for level in $levels; do
  cp "$work/prefs.sqlite" "$work/run.sqlite"
  "$build/checkpoint" --headless --prefs "$work/run.sqlite" --scene "Level$level" \
    --frames "$frames" --screenshot "$work/frame.png" --at "$draw_at" >"$work/log" 2>&1 &
  pid=$!
  : >"$work/rss"
  peak=0
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(kib_field VmRSS "/proc/$pid/status")
    hwm=$(kib_field VmHWM "/proc/$pid/status") # after the RSS, so it is never the smaller
    [ -n "$rss" ] && echo "$rss" >>"$work/rss"
    [ -n "$hwm" ] && peak=$hwm
    sleep 0.05
  done
  wait "$pid" || { echo "Level$level failed:" >&2; cat "$work/log" >&2; exit 1; }
  half=$(($(wc -l <"$work/rss") / 2))
  steady=$(tail -n "$((half > 0 ? half : 1))" "$work/rss" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '| Level%s | %s | %.1f | %.1f |\n' "$level" "$quality" "$(echo "$peak / 1024" | bc -l)" \
    "$(echo "$steady / 1024" | bc -l)"
done
