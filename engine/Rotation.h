#pragma once
// Turning a layer's pixels by whole degrees.

#include <QImage>

namespace mtv {

// Turns the image by degrees (positive counter-clockwise on screen) about its
// centre with a bicubic filter. The result holds the whole turned picture
// (its bounding box), the corners transparent and the edges antialiased, as
// ARGB32_Premultiplied. Multiples of 90 degrees are exact; 0 returns the
// image unchanged.
QImage RotateImage(const QImage &image, int degrees);

// Size of the bounding box RotateImage gives for a width x height picture.
QSize RotatedSize(QSize size, int degrees);

} // namespace mtv
