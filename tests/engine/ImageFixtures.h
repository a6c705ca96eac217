#pragma once
// Small pictures for the image tests, drawn by formula so they are the same
// on every machine, and the comparison with stored reference pictures.
// Set MTV_WRITE_GOLDEN=1 to (re)write the references after checking the
// new output by eye.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mtv::test {

// A 48 x 36 photo-like picture: a colour gradient, a bright disc, a dark bar
// and fine stripes, opaque RGB32.
inline QImage PhotoFixture(int width = 48, int height = 36)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r = 40 + 180 * x / std::max(1, width - 1);
            int g = 60 + 150 * y / std::max(1, height - 1);
            int b = 200 - 120 * x / std::max(1, width - 1);
            const int dx = x - width * 2 / 3, dy = y - height / 3;
            if (dx * dx + dy * dy < (height / 5) * (height / 5))
                r = g = b = 245;
            if (y > height * 3 / 4 && x > width / 8 && x < width / 2)
                r = g = b = 25;
            if (x < width / 6 && (y / 2) % 2 == 0)
                r = std::min(255, r + 40), g = std::max(0, g - 40);
            line[x] = qRgb(r, g, b);
        }
    }
    return img;
}

inline QString GoldenPath(const QString &name)
{
    return QStringLiteral(MTV_TEST_DATA) + QStringLiteral("/engine/") + name + QStringLiteral(".png");
}

// Largest difference of any channel (alpha included) between two images of
// the same size, compared as non-premultiplied ARGB; -1 when sizes differ.
inline int MaxChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(r));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            // Colour under full transparency carries no meaning.
            if (qAlpha(p[c]) == 0 && qAlpha(q[c]) == 0)
                continue;
            worst = std::max({worst, std::abs(qRed(p[c]) - qRed(q[c])), std::abs(qGreen(p[c]) - qGreen(q[c])),
                              std::abs(qBlue(p[c]) - qBlue(q[c])), std::abs(qAlpha(p[c]) - qAlpha(q[c]))});
        }
    }
    return worst;
}

// Compares image with the stored reference; tolerance absorbs rounding
// differences between builds (SIMD, libraries), not visible changes.
inline bool MatchesGolden(const QImage &image, const QString &name, int tolerance = 3)
{
    const QString path = GoldenPath(name);
    if (qEnvironmentVariableIsSet("MTV_WRITE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!image.convertToFormat(QImage::Format_ARGB32).save(path))
            qWarning("could not write %s", qPrintable(path));
        return true;
    }
    const QImage golden(path);
    if (golden.isNull()) {
        qWarning("reference %s is missing", qPrintable(path));
        return false;
    }
    const int diff = MaxChannelDifference(image, golden);
    if (diff < 0 || diff > tolerance) {
        qWarning("%s: %dx%d against %dx%d, largest channel difference %d", qPrintable(name), image.width(),
                 image.height(), golden.width(), golden.height(), diff);
        image.save(QDir::temp().filePath(name + QStringLiteral("-actual.png")));
        return false;
    }
    return true;
}

} // namespace mtv::test
