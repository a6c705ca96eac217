#pragma once
// Small checks on black-on-white shape pictures shared by the shape tests,
// and the colourful test picture the layout tests lay out and save.

#include <QColor>
#include <QImage>
#include <QRect>

namespace mtv::test {

// The bounding box of the pixels darker than mid grey.
inline QRect InkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A picture whose every pixel differs from its neighbours, so a shift, turn or
// mirror shows; with holed, its middle is transparent.
inline QImage Pattern(int w, int h, int hue, bool holed = false)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool hole = holed && x > w / 4 && x < 3 * w / 4 && y > h / 4 && y < 3 * h / 4;
            if (!hole)
                img.setPixelColor(x, y, QColor::fromHsv((hue + x * 3) % 360, 150 + y % 100, 120 + (x + y) % 130));
        }
    return img;
}

} // namespace mtv::test
