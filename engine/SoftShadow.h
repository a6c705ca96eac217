#pragma once
// The soft shadow a collage photo casts on the page.

#include <QImage>

namespace mtv {

// Grows the image by ShadowGrowth(radius, offset) pixels in each dimension
// (the picture stays centred: growth / 2 to its left and top) and draws a black
// shadow under it: the alpha channel, with values below 128 taken as 0, blurred
// over about radius pixels and moved right and down by offset. Where the image
// is transparent the shadow shows with its blurred alpha divided by
// 3 - 2 x intensity / 100 (intensity 0..100); partly transparent pixels are
// laid over it; opaque pixels stay as they are. The blur costs the same for
// any radius. Does nothing unless radius > 0 and offset > 0. The result is
// ARGB32_Premultiplied.
void AddSoftShadow(QImage &image, int radius, int offset, int intensity);

} // namespace mtv
