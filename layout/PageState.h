#pragma once
// Page and collage sizes shared by the layout and the engine, and the paper
// table they come from.

#include <QSize>
#include <QString>

namespace mtv {

struct PageState {
    int CollageWidth = 0;  // collage pixels, paper long side (outside a creation)
    int CollageHeight = 0; // collage pixels, paper short side
    int LayoutWidth = 0;   // layout (screen) pixels; the unit of every layer position
    int LayoutHeight = 0;
    int PreviousLayoutWidth = 0; // LayoutWidth before the last change (0: no page yet)
    int PreviousLayoutHeight = 0; // LayoutHeight before the last change
    float PixelsPerMm = 0;       // print quality x 96 dpi, in pixels per millimetre
};

// Layout pixels per collage pixel (long side to long side): the scale at which
// the page shows what prints at the collage's own pixels. 1 without a page.
double PageScale(const PageState &page);

// Background tiles keep one size on paper at every print quality and window
// size: a picture pixel spans 1/TileDpi inch, one collage pixel at the
// default print quality, which is the size the page has always shown them at
// by default. Layout pixels per picture pixel of a tile (PageScale without
// PixelsPerMm).
inline constexpr int TileDpi = 288;
double TileScale(const PageState &page);
// Collage pixels per picture pixel of a tile at dpi; 1 without a dpi.
double CollageTileScale(int dpi);

// Quality x 96 / 25.4, computed in double precision and then rounded to single.
float PixelsPerMmForQuality(int quality);

// The paper sizes of CBPaperSize, long side first, in whole millimetres.
struct PaperSize {
    const char *text; // item text
    qint32 longSide;
    qint32 shortSide;
};
inline constexpr int PaperSizeCount = 9;
inline constexpr int DefaultPaperSize = 2;
extern const PaperSize PaperSizes[PaperSizeCount];

// CollageWidth x CollageHeight (landscape: long side first) for a paper row
// and a pixel density: Round(density x side), the density widened to double.
// An index outside the table gives an empty size.
QSize CollageSizeFor(int paperIndex, float pixelsPerMm);

// FitLayoutPage's page size: the largest page of the collage's proportions
// (aspect = collageWidth / collageHeight, single precision) that fits
// available x available height, long side vertical when portrait. An empty
// size while collageHeight is 0.
QSize FitLayoutPageSize(int collageWidth, int collageHeight, int availableWidth, int availableHeight,
                        bool portrait);

} // namespace mtv
