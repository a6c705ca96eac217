#pragma once
// Layout content at collage resolution: the page background, the layout
// layers around the shape layer (for the shape collage) and the artwork
// collage, which re-renders the whole page with its photo layers treated
// like collage photos (effect, frame, rotation, shadow).
//
// Everything works on a copy of the layout (LayerStack, cheap to copy) and
// plain sizes taken when the creation starts, so it may run off the window's
// thread. Layer pictures are rebuilt from their source files at the size the
// collage needs, not scaled up from the page's screen-sized pixels.

#include "engine/CollageControl.h"
#include "engine/CollageOptions.h"
#include "engine/LayerCompositor.h"
#include "engine/PhotoTreatment.h"
#include "engine/ShapeCollage.h"
#include "layout/LayerStack.h"

#include <QHash>
#include <QImage>
#include <QSize>

namespace mtv {

// The layout as a creation sees it.
struct LayoutSnapshot {
    LayerStack stack; // the layout page; pending interactive angles are folded in on use
    TCollageOptions options;
    int collageWidth = 0, collageHeight = 0; // collage pixels, already exchanged for portrait
    int layoutWidth = 0, layoutHeight = 0;   // layout pixels
    int dpi = 0;                             // print resolution of the collage; 0: no print check
};

// The unrotated size, in collage pixels, of a copy of a layer with the layout
// box boxWidth x boxHeight turned by rotation degrees, whose picture has the
// width / height ratio aspect, so that once turned it fills the box scaled to
// the collage. A page-filling box gives the collage size. An invalid size
// when it cannot be computed (no aspect, a degenerate page).
QSize RotatedLayerSize(int boxWidth, int boxHeight, int rotation, float aspect, const LayoutSnapshot &page);

// The box of a layer scaled to the collage: Round(PosX / LayoutWidth x
// CollageWidth) and so on for y, width and height.
QRect CollageBox(const Layer &layer, const LayoutSnapshot &page);

// The top-left corner of a turned layer: the products PosX x CollageWidth
// and PosY x CollageHeight formed in integers, then divided and rounded.
QPoint RotatedLayerPlace(const Layer &layer, const LayoutSnapshot &page);

// The page background and the layers below and above the shape layer of a
// layout snapshot, for the shape collage.
class LayoutCompositor : public LayerCompositor {
public:
    explicit LayoutCompositor(LayoutSnapshot page);

    int layerCount() const override { return page_.stack.count(); }
    // The background colour (BackColShape with "No background", else white),
    // with the background picture laid over it: Tiles repeat it at its size on
    // paper (CollageTileScale of the dpi), Fill and Stretch resample it to the
    // canvas. A picture enlarged below LowDpiLimit is named in lowDpiFiles.
    // Transparent parts show the colour. Errors: iact 133; the canvas is then
    // the plain colour.
    void BuildCollageBackground(QImage &canvas, CollageControl &control) override;
    // Layers 1 .. n - 1 below (above false) or above (above true) the shape
    // layer, each resampled to its box, or sized by RotatedLayerSize and
    // turned; flips after the turn. No photo treatment. An error ends the loop
    // (iact 134); the layers drawn so far stay.
    void AddLayoutLayers(QImage &canvas, bool above, CollageControl &control) override;
    // Both drawn straight onto the part: the background's tiles and resampled rows, and every
    // layer, land where they land on the whole page.
    void BuildCollageBackgroundPart(QImage &part, QPoint origin, QSize pageSize,
                                    CollageControl &control) override;
    void AddLayoutLayersPart(QImage &part, QPoint origin, QSize pageSize, bool above,
                             CollageControl &control) override;

    const LayoutSnapshot &page() const { return page_; }
    QStringList lowDpiFiles() const override { return lowDpiFiles_; }

private:
    // Names file once when its source pixels are drawn at drawn's size below LowDpiLimit.
    void noteLowDpi(const QString &file, QSize source, QSize drawn);

    // An editor draws many parts of one page: the background picture (or its tile) and the
    // layers as drawn are kept for the next part, within KeptBytes. A whole page keeps nothing.
    static constexpr qint64 KeptBytes = qint64(96) << 20;
    bool keep(qint64 bytes);
    struct KeptLayer {
        QRect box;
        QImage image;
    };
    bool keptBackground_ = false;
    QImage keptBackgroundImage_; // the tile (Tiles) or the picture (Fill, Stretch)
    QSize keptBackgroundSource_;
    QHash<int, KeptLayer> keptLayers_;
    qint64 keptBytes_ = 0;

    LayoutSnapshot page_;
    QStringList lowDpiFiles_;
};

// The shade of the artwork collage. The layout gives no placement cell, so by
// default each photo layer's shade is computed from its own box at collage
// size: the shadow then keeps the proportions it has on a shape-collage photo
// of the same size, and the result does not depend on earlier collages. A
// valid shadeBase (for example the last shape collage's cell) is used for
// every photo layer instead.
struct ArtworkCollageInput {
    LayoutSnapshot page;
    QSize shadeBase;
};

// The treatment of one photo layer whose box at collage size is box.
PhotoTreatment ArtworkPhotoTreatment(const ArtworkCollageInput &input, QSize box);

// The artwork collage: the background, then layers 2 .. n - 1 in layout
// order (never the background again nor the shape layer). Photo layers
// (record picture 1) are flipped, get the effect and the frame, are turned and
// cast the shadow at intensity 100; the photo fills its box with its own
// proportions, the frame band drawn over its rim and the shadow around it. Cancelling skips the
// remaining layers and returns what was drawn. A layer whose file cannot be
// read ends the collage (iact 137) with no image.
CollageResult CreateArtworkCollage(const ArtworkCollageInput &input, CollageControl &control);

class FaceFinder;

// Cuts the photo layers and the Fill background of a page whose pictures are not loaded (one
// built for the command line) around the faces finder finds, as the design page cuts its own
// (SetFaceCrops); only pictures that are cut are searched. False when nothing was cut.
bool CutPageAroundFaces(LayoutSnapshot &page, FaceFinder &finder);

} // namespace mtv
