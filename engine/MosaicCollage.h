#pragma once
// The mosaic collage: the library photos laid side by side (MosaicLayout.h)
// on the page or inside the shape layer's shape, as a CollagePlan, so that
// rendering, variants, saving, printing and the result editor treat it as
// they treat a shape collage.

#include "engine/CollagePlan.h"
#include "engine/MosaicLayout.h"
#include "engine/ShapeCollage.h"

namespace mtv {

// The gap of the options on a page of width x height collage pixels.
double MosaicGap(const TCollageOptions &options, int width, int height);

struct MosaicCollagePlan {
    bool ok = false;       // false: no photo could be laid (logged); nothing to draw
    bool filled = true;    // false: the page could not be filled within the crop limit (logged)
    ShapeMaskImages shape; // the shape version's mask
    CollagePlan collage;
    QSize cell; // a typical photo box, collage pixels (the frame and shade are sized by it)
};

// Moves the cut of every photo from first on that shows part of its picture
// onto the picture's faces (all of them when they fit, else the largest
// group); the cut keeps its size, so the photo still fills its box.
void CutAroundFaces(CollagePlan &collage, const QHash<QString, PictureFaces> &faces, int first = 0);

// The photos, the pictures' proportions (headers only) and the layout. The
// order of the photos follows the seed, so a new seed is another arrangement.
// Pinned photos of previous keep their boxes and pictures; the other photos
// are laid around them.
MosaicCollagePlan PlanMosaicCollage(const ShapeCollageInput &input, PhotoSource &photos,
                                    const LogFn &log = {}, const CollagePlan *previous = nullptr);

// Plan, then RenderCollagePlan; NoPlacement when nothing could be laid.
CollageResult CreateMosaicCollage(const ShapeCollageInput &input, LayerCompositor &layers,
                                  PhotoSource &photos, CollageControl &control,
                                  MosaicCollagePlan *planOut = nullptr);

} // namespace mtv
