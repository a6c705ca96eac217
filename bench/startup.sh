#!/usr/bin/env bash
# Start-up benchmark: time from process start until the main window has been
# shown and the event loop has run once, with the shipped data and a fresh
# data folder; and the whole process, which adds the clean-up once the window
# closes (earlier versions of this script reported only that). Not a test:
# prints the medians of N runs and their share of the half-second budget, and
# how many shared libraries are mapped at first show.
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
shown=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  out=$(MONTAVIGO_STARTUP_T0=$start "$bin" 2>/dev/null)
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
  shown+=("${out#shown }")
done
libraries=$(MONTAVIGO_STARTUP_PROBE=libraries "$bin" 2>/dev/null | wc -l)
report() { # label, microseconds...
  local label=$1
  shift
  local sorted=($(printf '%s\n' "$@" | sort -n))
  awk -v l="$label" -v m="${sorted[$(( $# / 2 ))]}" -v lo="${sorted[0]}" -v hi="${sorted[$(( $# - 1 ))]}" -v n="$#" 'BEGIN {
    printf "%s, %d runs: median %.0f ms (min %.0f, max %.0f), %.2f of the 500 ms budget\n", l, n, m/1000, lo/1000, hi/1000, m/500000 }'
}
report "start-up to shown window" "${shown[@]}"
report "whole process, clean-up at exit included" "${times[@]}"
echo "shared libraries mapped when the window is first shown: $libraries"
