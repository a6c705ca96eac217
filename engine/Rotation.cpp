/*
 * Turns a layer's pixels by whole degrees. Normalised folds any angle into 0..359 and RotatedSize
 * gives the bounding box for it. RotateImage uses Qt's exact transform for quarter turns and an
 * OpenCV bicubic warp for other angles, drawn into a transparent premultiplied image of that box.
 */
#include "engine/Rotation.h"

#include "effects/CvBridge.h"

#include <QTransform>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace mtv {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

int Normalised(int degrees)
{
    // C++ remainder keeps the dividend's sign, so -90 % 360 is -90, which the next line turns into
    // 270.
    int d = degrees % 360;
    return d < 0 ? d + 360 : d;
}

} // namespace

QSize RotatedSize(QSize size, int degrees)
{
    const int d = Normalised(degrees);
    if (d == 0 || d == 180)
        return size;
    if (d == 90 || d == 270)
        return size.transposed();
    const double c = std::abs(std::cos(d * kDegree)), s = std::abs(std::sin(d * kDegree));
    const double w = size.width() * c + size.height() * s;
    const double h = size.width() * s + size.height() * c;
    // The small epsilon keeps a side that is whole except for rounding error, such as
    // 100.0000000001, from rounding up to 101.
    return {int(std::ceil(w - 1e-6)), int(std::ceil(h - 1e-6))};
}

QImage RotateImage(const QImage &image, int degrees)
{
    const int d = Normalised(degrees);
    if (image.isNull() || d == 0)
        return image;
    if (d % 90 == 0) {
        // QTransform turns clockwise on screen for a positive angle, so the angle is negated to
        // keep positive counter-clockwise.
        QImage turned = image.transformed(QTransform().rotate(-d));
        turned.convertTo(QImage::Format_ARGB32_Premultiplied);
        return turned;
    }
    const QImage src = image.format() == QImage::Format_ARGB32_Premultiplied
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSize size = RotatedSize(src.size(), d);
    QImage dst(size, QImage::Format_ARGB32_Premultiplied);
    if (dst.isNull() || src.isNull())
        return {};
    // OpenCV puts pixel centres on whole coordinates; its positive angle is
    // counter-clockwise with the origin at the top left, as ours.
    cv::Mat m = cv::getRotationMatrix2D(cv::Point2f((src.width() - 1) / 2.0f, (src.height() - 1) / 2.0f),
                                        double(d), 1.0);
    // Moves the centre into the bigger box: a 100x50 picture at 45 degrees gets a 107x107 box, so
    // x shifts by 3.5 and y by 28.5.
    m.at<double>(0, 2) += (size.width() - src.width()) / 2.0;
    m.at<double>(1, 2) += (size.height() - src.height()) / 2.0;
    cv::Mat out = WrapImage(dst);
    cv::warpAffine(WrapConstImage(src), out, m, out.size(), cv::INTER_CUBIC, cv::BORDER_CONSTANT,
                   cv::Scalar(0, 0, 0, 0));
    // Bicubic overshoot may leave a colour above its alpha: keep the image
    // validly premultiplied.
    for (int y = 0; y < dst.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0, xEnd = dst.width(); x < xEnd; ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            if (a == 255)
                continue;
            // Each channel is clamped to alpha, so red 130 under alpha 120 becomes 120.
            line[x] = qRgba(std::min(qRed(p), a), std::min(qGreen(p), a), std::min(qBlue(p), a), a);
        }
    }
    dst.setDotsPerMeterX(image.dotsPerMeterX());
    dst.setDotsPerMeterY(image.dotsPerMeterY());
    return dst;
}

} // namespace mtv
