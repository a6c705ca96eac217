#!/usr/bin/python3
"""Reference for bench/collage.sh: Debian's photocollage package (python3
module photocollage) laying out and rendering the same photos into a poster
of the same width, at its best rendering quality, without its window.

    reference-collage.py LIST OUT WIDTH HEIGHT
LIST holds one photo path a line. Exit 2 when the package is missing."""
import math
import random
import sys

try:
    from photocollage import collage, render
except ImportError:
    sys.exit(2)


def main():
    listfile, out, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    with open(listfile) as f:
        files = [line.strip() for line in f if line.strip()]
    random.seed(1)
    photos = render.build_photolist(files)
    # The package's own choice of columns for a page of this ratio.
    ratio = height / width
    avg = sum(p.h / p.w for p in photos) / len(photos)
    cols = int(round(math.sqrt(avg / ratio * 2 * len(photos))))
    page = collage.Page(1.0, ratio, cols)
    random.shuffle(photos)
    for p in photos:
        page.add_cell(p)
    page.adjust()
    page.scale(width / page.w)
    task = render.RenderingTask(page, border_width=0.01 * max(page.w, page.h), border_color=(0, 0, 0),
                                quality=render.QUALITY_BEST, output_file=out)
    task.run()


if __name__ == "__main__":
    main()
