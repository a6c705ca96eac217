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

// Draws image resampled to target (canvas pixels; it may reach past the
// canvas, which clips it) over what the canvas holds, blended where the
// picture is not opaque, as QPainter's source-over would. The pixels are those
// of Resample(image, target size) drawn at target's corner, but no picture of
// the target's size is made: a poster-sized background costs a few rows of
// memory. threads > 1 shares the rows out (0: one per core); the result is
// the same for any count. canvas is RGB32 or ARGB32_Premultiplied; false for any other format
// or when the picture cannot be converted.
bool DrawResampled(QImage &canvas, const QImage &image, QRect target, ResampleFilter filter, int threads = 1);

} // namespace mtv
