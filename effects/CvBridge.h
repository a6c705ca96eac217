#pragma once
// OpenCV views of our 32-bit images, sharing their pixels. On the little-endian
// machines we build for, a 32-bit QImage pixel is B, G, R, A in memory.

#include <QImage>
#include <opencv2/core.hpp>

namespace mtv {

// image must be a 32-bit format; the Mat writes straight into it.
inline cv::Mat WrapImage(QImage &image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
}

// Read-only view; the caller must not write through it.
inline cv::Mat WrapConstImage(const QImage &image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar *>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

} // namespace mtv
