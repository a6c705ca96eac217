#!/usr/bin/env bash
# Collage benchmark: the command-line front end on generated camera-like
# photos (4000 x 3000 JPEGs, every fourth portrait), with time and peak
# memory, next to the decode floor measured in the same run (decoding the
# same photos at the reduced scale the collage needs, on the same threads,
# plus encoding one picture of the output size).
#   bench/collage.sh [build-dir]     (default build; builds montavigo-cli and mtv_photogen)
# Workloads:
#   W1   shape collage, 100 photos, A3 at quality 3 (4762 x 3368), round
#        frames, shadows, the colourise effect: with faces off, then with faces
#        kept visible (the default) on photos new to the face cache, and again
#        with their faces cached
#   W1v  the same with --variants 5 (variants 2..5 come from the decoded-photo cache)
#   W3   artwork collage of A3 with 10 turned, framed, shaded photo layers
#   M1   mosaic of the W1 photos on the W1 page; with it the mosaic's layout of 500 photos alone
#   ref  Debian's photocollage package laying out and rendering the W1 photos
#        at its best quality into the same size (skipped when not installed:
#        apt-get install photocollage)
#   P1   (MTV_BENCH_POSTER=1) the poster: 200 photos into A1 at quality 5
#        (15874 x 11225), round frames, shadows, sepia, the first photo as the
#        background picture, next to its own floor (the 200 photos at the 1/4
#        scale the engine decodes them at for these cells, and one A1 encode)
#   P4   (with P1) the P1 collage written by the program's JPEG, PNG and TIFF
#        writers (mtv_photogen save) next to cjpeg (libjpeg-turbo-progs) on the
#        same pixels, in wall and CPU seconds; "+MB" is how far each write raised
#        the peak memory above the canvas already held
#   P3   (with P1) the window (mtv_windowbench, offscreen) making the P1 poster
#        and showing it on the Save page: peak memory, the longest stall of its
#        event loop, how soon the Save page shows the collage once the engine is
#        done, and the peak once it has also saved the collage as PNG and
#        printed it to a PDF file; then once more with Cancel clicked half-way,
#        and how soon the window is idle after that click
#   P2   (MTV_BENCH_W2=1, implies P1) the poster with 500 photos, next to its floor
# Photos are kept in $MTV_BENCH_PHOTOS (default /tmp/mtv-bench-photos) between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
threads=${MTV_BENCH_THREADS:-2}
cmake --build "$build" --target montavigo-cli mtv_photogen mtv_windowbench -j2 >/dev/null
cli=$build/bin/montavigo-cli
gen=$build/bin/mtv_photogen
photos=${MTV_BENCH_PHOTOS:-/tmp/mtv-bench-photos}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# A settings file of our own: the user's must not change the figures.
# The face cache too: the first W1 run with faces meets none of its photos there.
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

poster=${MTV_BENCH_POSTER:-0}
[ "${MTV_BENCH_W2:-0}" = 1 ] && poster=1
wanted=100
[ "$poster" = 1 ] && wanted=200
[ "${MTV_BENCH_W2:-0}" = 1 ] && wanted=500
if [ "$(ls "$photos"/photo*.jpg 2>/dev/null | wc -l)" -lt "$wanted" ]; then
  echo "generating $wanted photos in $photos ..." >&2
  "$gen" make "$photos" "$wanted"
fi
ls "$photos"/photo*.jpg | head -100 > "$work/lib.lst"
head -10 "$work/lib.lst" > "$work/ten.lst"
"$gen" project "$work/w1" shape
"$gen" project "$work/poster" shape poster "$(head -1 "$work/lib.lst")"
# shellcheck disable=SC2046
"$gen" project "$work/w3" artwork $(cat "$work/ten.lst")

# Runs a command under /usr/bin/time; prints "wall-seconds peak-MB cpu-seconds".
# On a shared machine the CPU seconds are the steadier figure.
measure() {
  local log=$work/time.log
  /usr/bin/time -v "$@" >"$work/out.log" 2>"$log" || { cat "$log" >&2; exit 1; }
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0
                                         for (i = 1; i <= n; i++) s = s * 60 + t[i] }
              /User time|System time/ { c += $2 }
              /Maximum resident set size/ { m = $2 / 1024 }
              END { printf "%.2f %.0f %.2f\n", s, m, c }' "$log"
}

# Drop cached pages of neither; every run reads the photos from the page cache,
# so warm it once for a fair start.
cat "$photos"/photo*.jpg > /dev/null

create=("$cli" create --library "$work/lib.lst" --quality 3 --seed 1 --yes --threads "$threads")
read -r f1 f1m f1c < <(measure "$gen" floor "$work/lib.lst" 320 4762 3368 "$work/floor1.jpg" "$threads")
read -r wo wom woc < <(measure "${create[@]}" --project "$work/w1.xml" --out "$work/w1off.jpg" --faces off)
read -r w1 w1m w1c < <(measure "${create[@]}" --project "$work/w1.xml" --out "$work/w1.jpg")
read -r wk wkm wkc < <(measure "${create[@]}" --project "$work/w1.xml" --out "$work/w1k.jpg")
read -r v v_m vc < <(measure "${create[@]}" --project "$work/w1.xml" --out "$work/w1v.jpg" --variants 5)
# M1: the mosaic of the W1 photos on the W1 page (no faces), and its layout alone for 500 photos
# (the 100 five times over), both measured against the mosaic's own render.
read -r m1 m1m m1c < <(measure "${create[@]}" --kind mosaic --paper A3 --out "$work/m1.jpg")
for _ in 1 2 3 4 5; do cat "$work/lib.lst"; done > "$work/lib500x.lst"
read -r _ ml _ < <("$gen" mosaicplan "$work/lib500x.lst" 4762 3368)
read -r f3 f3m f3c < <(measure "$gen" floor "$work/ten.lst" 1400 4762 3368 "$work/floor3.jpg" "$threads")
read -r w3 w3m w3c < <(measure "${create[@]}" --project "$work/w3.xml" --out "$work/w3.jpg")
ref=none
if /usr/bin/python3 -c "import photocollage" 2>/dev/null; then
  read -r r1 r1m r1c < <(measure /usr/bin/python3 bench/reference-collage.py "$work/lib.lst" "$work/ref.jpg" 4762 3368)
  ref=yes
fi
if [ "$poster" = 1 ]; then
  ls "$photos"/photo*.jpg | head -200 > "$work/lib200.lst"
  pcreate=("$cli" create --quality 5 --seed 1 --yes --threads "$threads" --project "$work/poster.xml")
  read -r pf pfm pfc < <(measure "$gen" floor "$work/lib200.lst" 708 15874 11225 "$work/pfloor.jpg" "$threads")
  read -r p1 p1m p1c < <(measure "${pcreate[@]}" --library "$work/lib200.lst" --out "$work/p1.jpg")
  # The writers on the poster's own pixels, one at a time: the same collage
  # again (same seed), written losslessly, since a JPEG's pixels lose the
  # photos' fine detail and would flatter the lossless writers.
  "${pcreate[@]}" --library "$work/lib200.lst" --out "$work/canvas.png" >/dev/null
  "$gen" ppm "$work/canvas.png" "$work/canvas.ppm"
  rm -f "$work/canvas.png"
  read -r cjw _ cj < <(measure cjpeg -quality 80 -outfile "$work/cjpeg.jpg" "$work/canvas.ppm")
  for f in jpg png tiff; do
    read -r sw sc sb < <("$gen" save "$work/canvas.ppm" "$work/save.$f" 80)
    eval "w_$f=\$sw s_$f=\$sc b_$f=\$sb"
    rm -f "$work/save.$f"
  done
  rm -f "$work/canvas.ppm"
  # The window, with a data folder of its own.
  mkdir -p "$work/wout"
  read -r ws we wshown wpeak _ wout < <(XDG_DATA_HOME="$work/wdata" MTV_BENCH_OUTPUT="$work/wout" \
                                        "$build/bin/mtv_windowbench" "$work/lib200.lst" "$work/poster" 2>/dev/null)
  rm -rf "$work/wout"
  half=$(awk -v e="$we" 'BEGIN { printf "%.1f", e / 2 }')
  read -r cs _ _ cpeak cancel < <(XDG_DATA_HOME="$work/wdata2" "$build/bin/mtv_windowbench" "$work/lib200.lst" \
                                  "$work/poster" "$half" 2>/dev/null)
fi
if [ "${MTV_BENCH_W2:-0}" = 1 ]; then
  ls "$photos"/photo*.jpg | head -500 > "$work/lib500.lst"
  read -r qf qfm qfc < <(measure "$gen" floor "$work/lib500.lst" 450 15874 11225 "$work/qfloor.jpg" "$threads")
  read -r p2 p2m p2c < <(measure "${pcreate[@]}" --library "$work/lib500.lst" --out "$work/p2.jpg")
fi

row() { # label wall peak cpu floor-wall floor-cpu
  awk -v l="$1" -v w="$2" -v m="$3" -v c="$4" -v fw="$5" -v fc="$6" \
    'BEGIN { printf "%-32s %7.2f %7.2f %8.0f %8.2f %8.2f\n", l, w, c, m, w / fw, c / fc }'
}
echo "threads $threads; times in seconds, peak in MB; x floor = time / the decode floor's time"
printf "%-32s %7s %7s %8s %8s %8s\n" workload wall cpu peak "x floor" "cpu x fl"
row "W1 decode floor (100 at 1/8)" "$f1" "$f1m" "$f1c" "$f1" "$f1c"
row "W1 shape collage, faces off" "$wo" "$wom" "$woc" "$f1" "$f1c"
row "W1 faces on, new to the cache" "$w1" "$w1m" "$w1c" "$f1" "$f1c"
row "W1 faces on, cached" "$wk" "$wkm" "$wkc" "$f1" "$f1c"
awk -v o="$wo" -v oc="$woc" -v n="$w1" -v nc="$w1c" -v k="$wk" -v kc="$wkc" 'BEGIN {
  printf "  W1 with faces / without: new to the cache %.2f wall, %.2f cpu; cached %.2f wall, %.2f cpu\n",
         n / o, nc / oc, k / o, kc / oc }'
row "W1 --variants 5 (all five)" "$v" "$v_m" "$vc" "$f1" "$f1c"
awk -v v="$v" -v w="$w1" -v vc="$vc" -v wc="$w1c" 'BEGIN {
  printf "  each of variants 2..5: %.2f s wall (%.2f of W1), %.2f s cpu (%.2f of W1)\n",
         (v - w) / 4, (v - w) / 4 / w, (vc - wc) / 4, (vc - wc) / 4 / wc }'
row "M1 mosaic, W1 photos and page" "$m1" "$m1m" "$m1c" "$f1" "$f1c"
awk -v l="$ml" -v m="$m1" 'BEGIN { printf "  mosaic layout of 500 photos: %.3f s (1/%.0f of M1)\n", l, m / l }'
row "W3 decode floor (10 at 1/2)" "$f3" "$f3m" "$f3c" "$f3" "$f3c"
row "W3 artwork collage, 10 layers" "$w3" "$w3m" "$w3c" "$f3" "$f3c"
awk -v w="$w3" -v f="$f3" 'BEGIN { printf "W3 beyond its floor: %.2f s\n", w - f }'
if [ "$ref" = yes ]; then
  row "ref photocollage, W1 photos" "$r1" "$r1m" "$r1c" "$f1" "$f1c"
  awk -v r="$r1" -v w="$w1" -v rc="$r1c" -v wc="$w1c" \
    'BEGIN { printf "W1 is %.1f x faster than the reference (wall), %.1f x (cpu)\n", r / w, rc / wc }'
  awk -v r="$r1" -v m="$m1" -v rc="$r1c" -v mc="$m1c" \
    'BEGIN { printf "M1 is %.1f x faster than the reference (wall), %.1f x (cpu)\n", r / m, rc / mc }'
fi
if [ -n "${p1:-}" ]; then
  row "P1 decode floor (200 at 1/4)" "$pf" "$pfm" "$pfc" "$pf" "$pfc"
  row "P1 poster, 200 photos, A1 q5" "$p1" "$p1m" "$p1c" "$pf" "$pfc"
  awk -v m="$p1m" 'BEGIN { printf "  P1 peak: %.2f of 1 GiB\n", m / 1024 }'
  awk -v cjw="$cjw" -v cj="$cj" -v jw="$w_jpg" -v j="$s_jpg" -v pw="$w_png" -v p="$s_png" -v tw="$w_tiff" \
      -v t="$s_tiff" -v bj="$b_jpg" -v bp="$b_png" -v bt="$b_tiff" 'BEGIN {
    printf "P4 writers on the P1 pixels: wall and cpu seconds, ratio to cjpeg, peak beyond the canvas in MB\n"
    printf "  %-6s %6.2f %6.2f\n", "cjpeg", cjw, cj
    printf "  %-6s %6.2f %6.2f  %5.2f x wall %5.2f x cpu  +%.0f\n", "JPEG", jw, j, jw / cjw, j / cj, bj
    printf "  %-6s %6.2f %6.2f  %5.2f x wall %5.2f x cpu  +%.0f\n", "PNG", pw, p, pw / cjw, p / cj, bp
    printf "  %-6s %6.2f %6.2f  %5.2f x wall %5.2f x cpu  +%.0f\n", "TIFF", tw, t, tw / cjw, t / cj, bt }'
fi
if [ -n "${ws:-}" ]; then
  awk -v s="$ws" -v e="$we" -v sh="$wshown" -v m="$wpeak" -v cs="$cs" -v c="$cancel" -v h="$half" -v cm="$cpeak" \
      -v o="$wout" 'BEGIN {
    printf "P3 window, the P1 poster: engine %.2f s; peak %d MB (%.2f of 1.5 GiB); longest stall %d ms;\n", e, m, m / 1536, s
    printf "  Save page shows it %d ms after the engine; saved as PNG and printed to PDF there: peak %d MB after both\n", sh, o
    printf "  Cancel at %.1f s: idle %d ms later, longest stall %d ms, peak %d MB\n", h, c, cs, cm }'
fi
if [ -n "${p2:-}" ]; then
  row "P2 decode floor (500 at 1/4)" "$qf" "$qfm" "$qfc" "$qf" "$qfc"
  row "P2 poster, 500 photos, A1 q5" "$p2" "$p2m" "$p2c" "$qf" "$qfc"
  awk -v m="$p2m" -v a="$p2c" -v b="$p1c" 'BEGIN {
    printf "  P2 peak: %.2f of 1.2 GiB; cpu %.2f x P1 for 2.5 x the photos\n", m / 1229, a / b }'
fi
