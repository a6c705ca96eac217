#pragma once
// The treatment every collage photo gets: sizes per collage type, resampling
// to the cell, the effect, and the small size formulas of frame and shade.
// Frame drawing, rotation and shadow are in PhotoFrame.h, Rotation.h, SoftShadow.h.

#include "effects/PhotoEffect.h"
#include "engine/CollageOptions.h"
#include "engine/Resampler.h"

#include <QImage>
#include <QSize>

namespace mtv {

// Everything the treatment of one photo needs, in collage pixels.
struct PhotoTreatment {
    int cellWidth = 0, cellHeight = 0;   // placement cell (shape collage)
    int extraWidth = 0, extraHeight = 0; // enlargement beyond the cell (shape collage)
    int frameType = 0;                   // 0 none, 1 simple, 2 round, 3 retro
    int frameWidth = 0;                  // band width; 0 draws no frame
    int shadeRadius = 0, shadeOffset = 0; // no shadow unless both are > 0
    int shadeIntensity = 100;            // 0..100
    int effect = 0;                      // 0..9
    EffectParameters effectParams;
    ResampleFilter filter = ResampleFilter::Triangle;
};

// The shape collage's sizes for a cell of cellWidth x cellHeight collage pixels.
PhotoTreatment ShapeCollageTreatment(const TCollageOptions &options, int cellWidth, int cellHeight);

// The artwork collage's sizes: the frame width follows the layout page
// (divisor 25, thickness / 3); the shade is computed from shadeBaseWidth x
// shadeBaseHeight with the shape collage's formulas, at intensity 100.
PhotoTreatment ArtworkCollageTreatment(const TCollageOptions &options, int layoutWidth, int layoutHeight,
                                       int shadeBaseWidth, int shadeBaseHeight);

// Round(min(w, h) x shadeColorBar / 1000) and Round(min(w, h) x shadeDepth / 100).
int ShadeRadius(int width, int height, int shadeColorBar);
int ShadeOffset(int width, int height, int shadeDepth);

// Pixels the soft shadow adds to each dimension: max(2 x |offset| + trunc(5 x radius), 1).
int ShadowGrowth(int radius, int offset);

// The grey of the shade swatch: Round((100 - intensity) x 2.55) for red, green and blue.
int ShadeGrey(int intensity);

// Photos with height / width (single precision) below 0.2 or above 5 are left
// at their own size and get no effect in the shape collage.
bool IsExtremeAspect(QSize photo);

// Size of a photo resampled to its cell, the band of 2 x frame width included;
// an invalid size for an extreme aspect ratio.
QSize ShapePhotoSize(QSize photo, const PhotoTreatment &treatment);

// With resample (shape collage): resamples the photo to ShapePhotoSize with the
// treatment's filter, then applies the effect; an extreme aspect ratio leaves
// the photo untouched. Without resample (artwork collage): the effect only.
// Effect errors are reported through log (iact 138); the photo goes on.
void PreparePhoto(QImage &photo, const PhotoTreatment &treatment, bool resample, const LogFn &log = {});

} // namespace mtv
