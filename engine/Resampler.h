#pragma once
// One separable resampler with the eight filters of the resample-quality
// slider (ResizeSlider 0..7, in this order).

#include <QImage>

namespace mtv {

enum class ResampleFilter {
    None,       // nearest pixel
    FastLinear, // two-tap linear interpolation, not widened when shrinking (fast, may alias)
    Hermite,    // cubic Hermite, support 1
    Linear,     // area average when shrinking, linear interpolation when enlarging
    Triangle,   // tent filter, support 1, widened when shrinking
    Bell,       // quadratic bell, support 1.5
    Mitchell,   // Mitchell-Netravali cubic (B = C = 1/3), support 2
    BSpline,    // cubic B-spline, support 2 (smoothest)
};

// The filter of ResizeSlider value 0..7; values outside are clamped.
ResampleFilter FilterForSlider(int value);

// Resamples to width x height (aspect not kept). Works on premultiplied alpha
// so transparent pixels do not bleed colour. RGB32 stays RGB32; every other
// format comes back as ARGB32_Premultiplied. A null or empty request gives a
// null image.
QImage Resample(const QImage &image, int width, int height, ResampleFilter filter);

} // namespace mtv
