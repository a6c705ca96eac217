/*
 * Builds a ring cursor of diameter d as a pair of images: a white mask and a black colour image,
 * with the same ellipse drawn on each. It also merges such a pair into one ARGB image, in which
 * near-black colour under a white mask turns transparent.
 */
#include "shapes/PenCursor.h"

#include <QPainter>

namespace mtv {

PenCursorImages BuildPenCursorImages(int d)
{
    d = qMax(1, d);
    PenCursorImages out;
    out.mask = QImage(d, d, QImage::Format_RGB32);
    out.mask.fill(Qt::white);
    out.colour = QImage(d, d, QImage::Format_RGB32);
    out.colour.fill(Qt::black);
    // Ellipse (1, 1, d - 1, d - 1) as corners, i.e. a (d - 2)-wide box.
    const QRect box(1, 1, qMax(0, d - 2), qMax(0, d - 2));
    {
        QPainter p(&out.mask);
        p.setPen(Qt::black);
        p.drawEllipse(box);
    }
    {
        QPainter p(&out.colour);
        p.setPen(QColor(192, 192, 192));
        p.drawEllipse(box);
    }
    // The hot spot is at the centre; for example, d = 9 gives (4, 4).
    out.hotX = d / 2;
    out.hotY = d / 2;
    return out;
}

QImage PenCursorPixmapImage(const PenCursorImages &images)
{
    QImage out(images.mask.size(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            // Inside and outside the ring the mask is white and the colour black, so those pixels
            // turn transparent. The ring's pixels keep their silver colour, made opaque.
            const bool maskWhite = qGray(images.mask.pixel(x, y)) > 127;
            const QRgb c = images.colour.pixel(x, y);
            out.setPixel(x, y, (maskWhite && qGray(c) < 16) ? qRgba(0, 0, 0, 0) : (c | 0xff000000u));
        }
    }
    return out;
}

} // namespace mtv
