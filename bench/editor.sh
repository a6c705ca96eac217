#!/usr/bin/env bash
# Editor benchmark: the engine's side of editing a finished shape collage.
# A 200-photo shape collage of A3 at quality 3 (4762 x 3368, round frames,
# shadows, the colourise effect) is rendered whole, then one photo is moved,
# replaced and removed, each brought up to date by the region it changed, and
# each undone the same way; last, the plan of a 500-photo collage is written
# to a file and read back. Every figure is given as a fraction of the full
# render (decoded-photo cache warm) measured in the same run, and the image
# after the edits and undos is checked against the full render.
#   bench/editor.sh [build-dir]     (default build; builds mtv_editbench and mtv_photogen)
# Photos: generated camera-like JPEGs, kept in $MTV_BENCH_PHOTOS (default
# /tmp/mtv-bench-photos, 4000 x 3000, shared with bench/collage.sh);
# MTV_BENCH_PHOTO_SIZE="W H" makes smaller ones (use a folder of their own).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
threads=${MTV_BENCH_THREADS:-2}
cmake --build "$build" --target mtv_editbench mtv_photogen -j2 >/dev/null
photos=${MTV_BENCH_PHOTOS:-/tmp/mtv-bench-photos}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$(ls "$photos"/photo*.jpg 2>/dev/null | wc -l)" -lt 200 ]; then
  echo "generating 200 photos in $photos ..." >&2
  # shellcheck disable=SC2086
  "$build/bin/mtv_photogen" make "$photos" 200 ${MTV_BENCH_PHOTO_SIZE:-}
fi
ls "$photos"/photo*.jpg | head -200 > "$work/lib.lst"
cat "$photos"/photo*.jpg > /dev/null
"$build/bin/mtv_editbench" "$work/lib.lst" "$threads"
