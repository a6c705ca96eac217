#!/usr/bin/env bash
# Start-up benchmark: time from process start until the main window has been
# shown and the event loop has run once, with the shipped data and a fresh
# data folder. Not a test: prints the median of N runs and its share of the
# half-second budget, and how many shared libraries are mapped at first show.
#   bench/startup.sh [runs]       (default 15; needs a built build/bin/montavigo)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
bin=build/bin/montavigo
[ -x "$bin" ] || { echo "build first: cmake --build build --target montavigo" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp" MONTAVIGO_STARTUP_PROBE=1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$XDG_DATA_HOME" "$TMPDIR"
"$bin" >/dev/null 2>&1 # warm the file cache once
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$bin" >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
done
libraries=$(MONTAVIGO_STARTUP_PROBE=libraries "$bin" 2>/dev/null | wc -l)
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( runs / 2 ))]}
awk -v m="$median" -v lo="${sorted[0]}" -v hi="${sorted[$((runs-1))]}" -v n="$runs" 'BEGIN {
  printf "start-up to shown window, %d runs: median %.0f ms (min %.0f, max %.0f)\n", n, m/1000, lo/1000, hi/1000;
  printf "share of the 500 ms budget: %.2f\n", m/500000 }'
echo "shared libraries mapped when the window is first shown: $libraries"
