#!/usr/bin/env bash
# Picture-library benchmark: Add folder on 5,000 camera-like JPEGs of 4000 x 3000 pixels with the
# library page in sight. Not a test: prints the figures and their share of the budgets (control
# back within 1 s, thumbnails in sight within 1 s of getting there, thumbnails under 300 MB).
#   bench/library.sh [build-dir]     (default build; builds mtv_librarybench)
# Photos are kept in $MTV_BENCH_LIBRARY_PHOTOS (default /tmp/montavigo-bench-photos) between runs.
# $MTV_BENCH_UNIQUE (default 200) of the 5,000 are encoded, the rest are hard links to them; set
# it to 5000 for 5,000 different files (15 GB, about an hour on two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
photos=${MTV_BENCH_LIBRARY_PHOTOS:-/tmp/montavigo-bench-photos}
unique=${MTV_BENCH_UNIQUE:-200}
cmake --build "$build" --target mtv_librarybench -j2 >/dev/null
bench=$build/bin/mtv_librarybench
[ -x "$bench" ] || bench=$build/tools/mtv_librarybench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

if [ "$(ls "$photos"/photo_*.jpg 2>/dev/null | wc -l)" -lt 5000 ]; then
  echo "generating 5000 photos ($unique encoded) in $photos ..." >&2
  "$bench" make "$photos" 5000 "$unique" >&2
fi
# The photos come from the page cache in every run but the first after generating them.
cat "$photos"/photo_*.jpg > /dev/null

out=$("$bench" run "$photos")
echo "$out"
echo "$out" | awk '
  { v[$1] = $2 }
  END {
    printf "Add folder returns control:      %.3f of the 1 s budget\n", v["add_folder_ms"] / 1000
    printf "thumbnails in sight (first):     %.3f of the 1 s budget\n", v["first_rows_ms"] / 1000
    printf "thumbnails in sight (scrolled):  %.3f of the 1 s budget (worst of 5)\n", v["scroll_rows_worst_ms"] / 1000
    printf "thumbnail memory (cache peak):   %.3f of the 300 MB budget\n", v["thumbnail_cache_peak_mb"] / 300
    printf "whole process peak:              %.3f of 300 MB\n", v["process_peak_rss_mb"] / 300
  }'
