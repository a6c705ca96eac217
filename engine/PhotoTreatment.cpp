/*
 * Turns collage options into a PhotoTreatment for shape collages and for artwork collages,
 * deriving enlargement, frame width and shade radius and offset from the cell or layout size.
 * ShapePhotoSize uses that treatment to size a photo to its cell plus the frame band on both
 * sides, and PreparePhoto resamples the photo to that size before applying the colour effect.
 */
#include "engine/PhotoTreatment.h"

#include "common/Functions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mtv {

namespace {

EffectParameters EffectParamsOf(const TCollageOptions &o)
{
    EffectParameters p;
    p.hue = o.hue;
    p.saturation = o.saturation;
    p.blur = o.blur;
    p.sharpness = o.sharpness;
    p.contrast = o.contrast;
    p.varyHue = o.varyHue;
    return p;
}

} // namespace

PhotoTreatment ShapeCollageTreatment(const TCollageOptions &o, int cellWidth, int cellHeight)
{
    PhotoTreatment t;
    t.cellWidth = cellWidth;
    t.cellHeight = cellHeight;
    // With enlargement 120 and cellWidth 100, Round(120) - 100 gives 20 extra pixels.
    t.extraWidth = Round(o.enlargement / 100.0 * cellWidth) - cellWidth;
    t.extraHeight = Round(o.enlargement / 100.0 * cellHeight) - cellHeight;
    const int base = std::max(cellWidth + t.extraWidth, cellHeight + t.extraHeight);
    // Integer division: a base of 120 gives step 8; a retro frame raises it to 12, and
    // rimThickness 5 then gives Round(12 * 5 / 10) = 6.
    int step = base / 15;
    if (o.frame == 3)
        step = Round(step * 1.5);
    t.frameWidth = std::max(0, Round(step * o.rimThickness / 10.0));
    t.frameType = o.frame;
    t.shadeRadius = ShadeRadius(cellWidth, cellHeight, o.shadeIntensity);
    t.shadeOffset = ShadeOffset(cellWidth, cellHeight, o.shadeDepth);
    t.shadeIntensity = o.shadeIntensity;
    t.effect = o.effect;
    t.effectParams = EffectParamsOf(o);
    t.filter = FilterForSlider(o.resizeFilter);
    return t;
}

PhotoTreatment ArtworkCollageTreatment(const TCollageOptions &o, int layoutWidth, int layoutHeight,
                                       int shadeBaseWidth, int shadeBaseHeight)
{
    PhotoTreatment t;
    // Single precision and unrounded, as the layout page sizes them.
    const float extraW = float(o.enlargement) / 100.0f * float(layoutWidth) - float(layoutWidth);
    const float extraH = float(o.enlargement) / 100.0f * float(layoutHeight) - float(layoutHeight);
    const float base = std::max(float(layoutWidth) + extraW, float(layoutHeight) + extraH);
    int step = Round(double(base) / 25.0);
    if (o.frame == 3)
        step = Round(step * 1.5);
    t.frameWidth = std::max(0, Round(step * o.rimThickness / 3.0));
    t.frameType = o.frame;
    t.shadeRadius = ShadeRadius(shadeBaseWidth, shadeBaseHeight, o.shadeIntensity);
    t.shadeOffset = ShadeOffset(shadeBaseWidth, shadeBaseHeight, o.shadeDepth);
    // Fixed at 100 whatever the options say; the option's intensity reaches artwork shadows only
    // through the radius.
    t.shadeIntensity = 100;
    t.effect = o.effect;
    t.effectParams = EffectParamsOf(o);
    t.filter = FilterForSlider(o.resizeFilter);
    return t;
}

int ShadeRadius(int width, int height, int shadeColorBar)
{
    // A 200 x 100 box with shadeColorBar 50 gives Round(100 * 50 / 1000) = 5.
    return Round(double(std::min(width, height) * shadeColorBar) / 1000.0);
}

int ShadeOffset(int width, int height, int shadeDepth)
{
    return Round(double(std::min(width, height) * shadeDepth) / 100.0);
}

int ShadowGrowth(int radius, int offset)
{
    // Never below 1; radius 5 and offset -3 give 2 * 3 + 25 = 31.
    return std::max(2 * std::abs(offset) + int(std::trunc(5.0 * radius)), 1);
}

// Intensity 100 gives grey 0 (black), intensity 0 gives 255.
int ShadeGrey(int intensity) { return Round((100 - intensity) * 2.55); }

bool IsExtremeAspect(QSize photo)
{
    // A zero or negative side counts as extreme, which also keeps the division below from dividing
    // by zero.
    if (photo.width() <= 0 || photo.height() <= 0)
        return true;
    const float q = float(photo.height()) / float(photo.width());
    return q < 0.2f || q > 5.0f;
}

QSize ShapePhotoSize(QSize photo, const PhotoTreatment &t)
{
    if (IsExtremeAspect(photo))
        return {};
    const float q = float(photo.height()) / float(photo.width());
    const int band = 2 * t.frameWidth;
    // Landscape photos take the enlarged cell height and derive their width; others take the
    // enlarged cell width. A 400 x 300 photo (q 0.75), height 120 and frame 6 gives 172 x 132.
    if (q < 1.0f) {
        const int h = t.cellHeight + t.extraHeight;
        return {Round(double(h) / double(q)) + band, h + band};
    }
    const int w = t.cellWidth + t.extraWidth;
    return {w + band, Round(double(w) * double(q)) + band};
}

void PreparePhoto(QImage &photo, const PhotoTreatment &t, bool resample, const LogFn &log)
{
    if (resample) {
        const QSize size = ShapePhotoSize(photo.size(), t);
        // An extreme aspect returns before the effect, leaving the photo untouched.
        if (!size.isValid())
            return;
        if (size != photo.size()) {
            QImage scaled = Resample(photo, std::max(1, size.width()), std::max(1, size.height()), t.filter);
            // If resampling yields a null image the photo keeps its size, and the effect is still
            // applied.
            if (!scaled.isNull())
                photo = std::move(scaled);
        }
    }
    ApplyPhotoEffect(photo, t.effect, t.effectParams, log);
}

} // namespace mtv
