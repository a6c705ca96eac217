#!/usr/bin/env bash
# Opens the layered images of saved projects with ImageMagick and GIMP and
# checks that both see what the project holds: one layer per layout layer,
# each where the project document puts it (or its part inside the page when
# the layers were cropped), and the flattened page as composite.
#
#   bash scripts/check-psd-viewers.sh [build folder]
#
# The sample projects come from the window test's round trip (a design with
# background, shape, frame, artwork and turned and mirrored photos, one
# cropped to the page and one not), which copies its pairs into
# MTV_PSD_SAMPLE_DIR. Needs identify/convert/compare and gimp; GIMP's start
# takes half a minute, so this is not part of the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
for tool in identify convert compare gimp; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

[ -f "$dir/build.ninja" ] || [ -f "$dir/Makefile" ] || cmake -S . -B "$dir" -G Ninja >/dev/null
cmake --build "$dir" -j2 --target tst_projectwindow >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
MTV_PSD_SAMPLE_DIR="$out" QT_QPA_PLATFORM=offscreen \
    "$dir/bin/tst_projectwindow" designSurvivesSaveAndReopen >"$out/test.log" 2>&1 ||
    { cat "$out/test.log"; exit 1; }

failed=0
fail() { echo "  FAIL: $*"; failed=1; }

# "x y w h" of every <layer> of a project document, bottom first.
xml_boxes() {
    awk -F'[<>]' '/<xpos>/ {x=$3} /<ypos>/ {y=$3} /<width>/ {w=$3} /<height>/ {print x, y, w, $3}' "$1"
}

for psd in "$out"/*.psd; do
    name=$(basename "$psd" .psd)
    echo "== $name"
    mapfile -t boxes < <(xml_boxes "$out/$name.xml")
    read -r _ _ pw ph <<<"${boxes[0]}" # the background covers the page
    echo "  project: ${#boxes[@]} layers on a ${pw}x${ph} page"

    # ImageMagick: frame 0 is the composite, then the layers bottom first.
    mapfile -t im < <(identify -format '%w %h %X %Y\n' "$psd" | tr -d '+')
    read -r cw ch _ _ <<<"${im[0]}"
    echo "  ImageMagick: $((${#im[@]} - 1)) layers, composite ${cw}x${ch}"
    convert "$psd[0]" "$out/$name-im.png"

    # GIMP: layers top first, with name, offsets and size; the flattened image.
    cat >"$out/$name.scm" <<EOF
(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE "$psd" "$psd")))
       (layers (reverse (vector->list (cadr (gimp-image-get-layers image)))))
       (port (open-output-file "$out/$name-gimp.txt")))
  (for-each (lambda (l)
              (let ((off (gimp-drawable-offsets l)))
                (display (string-append (number->string (car (gimp-drawable-width l))) " "
                                        (number->string (car (gimp-drawable-height l))) " "
                                        (number->string (car off)) " " (number->string (cadr off)) " "
                                        (car (gimp-item-get-name l))
                                        (if (= (car (gimp-item-get-visible l)) 1) "" " (hidden)") "\n")
                         port)))
            layers)
  (close-output-port port)
  (file-png-save RUN-NONINTERACTIVE image (car (gimp-image-flatten image))
                 "$out/$name-gimp.png" "$out/$name-gimp.png" 0 9 0 0 0 0 0))
EOF
    gimp -i -b "$(cat "$out/$name.scm")" -b '(gimp-quit 0)' >"$out/$name-gimp.log" 2>&1 || true
    if [ ! -s "$out/$name-gimp.txt" ]; then
        fail "GIMP did not load the file"
        cat "$out/$name-gimp.log"
        continue
    fi
    mapfile -t gimp < "$out/$name-gimp.txt"
    echo "  GIMP: ${#gimp[@]} layers"

    [ $((${#im[@]} - 1)) -eq ${#boxes[@]} ] || fail "ImageMagick sees $((${#im[@]} - 1)) layers"
    [ ${#gimp[@]} -eq ${#boxes[@]} ] || fail "GIMP sees ${#gimp[@]} layers"
    [ "${im[0]}" = "$pw $ph 0 0" ] || fail "composite is ${im[0]}"
    printf '  %-3s %-22s %-22s %-22s %s\n' "nr" "project box" "ImageMagick" "GIMP" "GIMP name"
    for i in "${!boxes[@]}"; do
        read -r x y w h <<<"${boxes[$i]}"
        # The part inside the page, for projects saved cropped.
        cx=$((x > 0 ? x : 0)); cy=$((y > 0 ? y : 0))
        cr=$((x + w < pw ? x + w : pw)); cb=$((y + h < ph ? y + h : ph))
        read -r iw ih ix iy <<<"${im[$((i + 1))]:-0 0 0 0}"
        read -r gw gh gx gy gname <<<"${gimp[$i]:-0 0 0 0 -}"
        printf '  %-3s %-22s %-22s %-22s %s\n' "$i" "${w}x${h}@$x,$y" "${iw}x${ih}@$ix,$iy" \
            "${gw}x${gh}@$gx,$gy" "$gname"
        [ "$iw $ih $ix $iy" = "$gw $gh $gx $gy" ] || fail "layer $i: the viewers disagree"
        seen="$gw $gh $gx $gy"
        [ "$seen" = "$w $h $x $y" ] || [ "$seen" = "$((cr - cx)) $((cb - cy)) $cx $cy" ] ||
            fail "layer $i is neither the project's box nor its part inside the page"
    done
    differing=$(compare -metric AE -fuzz 1% "$out/$name-im.png" "$out/$name-gimp.png" null: 2>&1 || true)
    echo "  composite (ImageMagick) against GIMP's flattened layers: $differing pixels differ"
    [ "$differing" = "0" ] || fail "the composite is not the flattened layers"
done
[ $failed -eq 0 ] && echo "OK: both viewers read every layer and the composite" || exit 1
