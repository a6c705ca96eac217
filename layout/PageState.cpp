/*
 * Derives page and collage sizes: the paper table in millimetres, a collage's pixel size from a
 * density, the scales from collage pixels and tile pixels to layout pixels, and the largest layout
 * page of the collage's proportions that fits the available area. Each function stands alone and
 * guards against zero sizes.
 */
#include "layout/PageState.h"

#include "common/Functions.h"

#include <algorithm>

namespace mtv {

const PaperSize PaperSizes[PaperSizeCount] = {
    {"Photo 10 x 15 cm", 150, 100},  {"Photo 13 x 18 cm", 180, 130},  {"Photo 20 x 25 cm", 250, 200},
    {"Photo 30 x 40 cm", 400, 300},  {"Photo 50 x 70 cm", 700, 500},  {"A4 (210 x 297 mm)", 297, 210},
    {"A3 (297 x 420 mm)", 420, 297}, {"A2 (420 x 594 mm)", 594, 420}, {"A1 (594 x 840 mm)", 840, 594},
};

double PageScale(const PageState &page)
{
    const int layout = std::max(page.LayoutWidth, page.LayoutHeight);
    const int collage = std::max(page.CollageWidth, page.CollageHeight);
    // Long sides are compared: a layout of 1000 x 700 and a collage of 3000 x 2000 give 1/3.
    return layout > 0 && collage > 0 ? double(layout) / collage : 1.0;
}

double TileScale(const PageState &page)
{
    // PageScale turns collage pixels into layout pixels; the collage has PixelsPerMm where a
    // tile's pixel has TileDpi / 25.4 per millimetre.
    if (!(page.PixelsPerMm > 0))
        return PageScale(page);
    // At quality 3 the density is about 11.34 per mm, which times 25.4 is about 288, so the factor
    // is about 1 and the tile scale is about the page scale.
    return PageScale(page) * double(page.PixelsPerMm) * 25.4 / TileDpi;
}

double CollageTileScale(int dpi)
{
    return dpi > 0 ? double(dpi) / TileDpi : 1.0;
}

float PixelsPerMmForQuality(int quality)
{
    return float(double(quality) * 96.0 / 25.4);
}

QSize CollageSizeFor(int paperIndex, float pixelsPerMm)
{
    if (paperIndex < 0 || paperIndex >= PaperSizeCount)
        return QSize();
    const double d = pixelsPerMm;
    // Row 2 (250 x 200 mm) at about 11.34 px/mm gives 2835 x 2268.
    return QSize(Round(d * PaperSizes[paperIndex].longSide), Round(d * PaperSizes[paperIndex].shortSide));
}

QSize FitLayoutPageSize(int collageWidth, int collageHeight, int availableWidth, int availableHeight,
                        bool portrait)
{
    // Prevents division by zero when computing the aspect.
    if (collageHeight == 0)
        return QSize();
    const float a = float(collageWidth) / float(collageHeight);
    int w = 0, h = 0;
    if (portrait) {
        h = availableHeight;
        if (float(h) / a > float(availableWidth))
            h = Round(double(float(availableWidth) * a));
        // A 3000 x 2000 collage (a = 1.5) in 800 x 600 gives 400 x 600 in portrait; in landscape,
        // w = 800 and h = 800 / 1.5, rounded to 533.
        w = Round(double(float(h) / a));
    } else {
        w = availableWidth;
        if (float(w) / a > float(availableHeight))
            w = Round(double(float(availableHeight) * a));
        h = Round(double(float(w) / a));
    }
    return QSize(w, h);
}

} // namespace mtv
