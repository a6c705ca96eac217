#!/usr/bin/env bash
# Variants benchmark: the window (mtv_planbench, offscreen) makes a shape
# collage of 100 camera-like photos on A3 at quality 3, nine new variants, then
# goes Back to an earlier one; figures as ratios within the one run.
#   bench/plan.sh [build-dir]     (default build; builds mtv_planbench and mtv_photogen)
# Rows:
#   back    Back to an earlier variant, as a share of the first creation
#           (the full render: every photo decoded from its file)
#   memory  resident memory after ten kept variants against after one, next
#           to what the decoded-photo cache grew by meanwhile and the size of
#           the ten plans, and what nine more kept results would cost
# Photos are kept in $MTV_BENCH_PHOTOS (default /tmp/mtv-bench-photos) between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target mtv_planbench mtv_photogen -j2 >/dev/null
gen=$build/bin/mtv_photogen
photos=${MTV_BENCH_PHOTOS:-/tmp/mtv-bench-photos}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
if [ "$(ls "$photos"/photo*.jpg 2>/dev/null | wc -l)" -lt 100 ]; then
  echo "generating 100 photos in $photos ..." >&2
  "$gen" make "$photos" 100
fi
ls "$photos"/photo*.jpg | head -100 > "$work/lib.lst"
"$gen" project "$work/w1" shape
cat "$photos"/photo*.jpg > /dev/null

read -r create variant back rss1 rss10 cache1 cache10 plans perplan collage < <("$build/bin/mtv_planbench" "$work/lib.lst" "$work/w1")
awk -v c="$create" -v v="$variant" -v b="$back" -v r1="$rss1" -v r10="$rss10" -v c1="$cache1" \
    -v c10="$cache10" -v p="$plans" -v n="$perplan" -v one="$collage" 'BEGIN {
  printf "window, 100 photos, A3 q3; times in seconds, memory in MB\n"
  printf "first creation (full render)   %6.2f\n", c
  printf "new variant (mean of 9)        %6.2f  %.2f of the first\n", v, v / c
  printf "back to an earlier variant     %6.2f  %.2f of the first (goal <= 0.25)\n", b, b / c
  printf "resident after 1 variant       %6.0f  (decoded-photo cache %.0f)\n", r1, c1
  printf "resident after 10 variants     %6.0f  (decoded-photo cache %.0f)\n", r10, c10
  printf "  growth %.0f MB, of which the cache %.0f MB; the rest %.0f MB against 10 plans of %d photos, %.0f KB as JSON\n",
         r10 - r1, c10 - c1, (r10 - r1) - (c10 - c1), n, p
  printf "  one collage is %.0f MB: nine more kept results would have added %.0f MB\n", one, 9 * one
}'
