#include "engine/ShapePlacement.h"

#include "engine/EdgeDetector.h"
#include "settings/LanguageIO.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mtv {

namespace {

inline bool IsShapePixel(QRgb p) { return (p & 0x00ffffffu) == 0; }

// Cell side of a pass before rounding is checked against the previous one.
int SideFor(qint64 area, qint64 accuracy, int amount)
{
    return Round(std::sqrt(double(area) / double(accuracy) / double(amount)));
}

} // namespace

ShapeMaskImages BuildShapeMask(const QImage &shapePicture, QPoint position, QSize displaySize, QSize layoutSize)
{
    ShapeMaskImages out;
    out.mask = QImage(layoutSize, QImage::Format_RGB32);
    if (out.mask.isNull())
        return out;
    out.mask.fill(Qt::white);
    if (!shapePicture.isNull()) {
        QImage shape = shapePicture;
        if (displaySize.isValid() && !displaySize.isEmpty() && displaySize != shape.size())
            shape = shape.scaled(displaySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter p(&out.mask);
        p.drawImage(position, shape);
    }
    ShenCastanParameters params;
    params.ratio = 0.99;
    params.smooth = 0.9;
    params.windowSize = 7;
    params.thinFactor = 0;
    params.hysteresis = true;
    out.edges = ShenCastanEdges(out.mask, params);
    return out;
}

int ShapeCoverage(const QImage &mask)
{
    if (mask.isNull())
        return 0;
    const QImage m = mask.convertToFormat(QImage::Format_RGB32);
    qint64 count = 0;
    for (int y = 0; y < m.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(m.constScanLine(y));
        for (int x = 0, xEnd = m.width(); x < xEnd; ++x)
            count += qBlue(line[x]) == 0;
    }
    return Round(double(count) * 100.0 / (double(m.width()) * double(m.height())));
}

bool CellOnEdge(const QImage &edges, int x, int y, int width, int height)
{
    const QRect cell = QRect(x, y, width, height).intersected(edges.rect());
    if (cell.isEmpty())
        return false;
    bool edge = false, plain = false;
    for (int r = cell.top(); r <= cell.bottom(); ++r) {
        const QRgb *line = reinterpret_cast<const QRgb *>(edges.constScanLine(r));
        for (int c = cell.left(); c <= cell.right(); ++c) {
            if (qRed(line[c]) != 0)
                edge = true;
            else
                plain = true;
            if (edge && plain)
                return true;
        }
    }
    return false;
}

int RandomSign(RandomSource &rng) { return rng.next(100) <= 50 ? 1 : -1; }

void ShellSortPairs(QList<int> &keys, QList<int> &values)
{
    const qsizetype n = std::min(keys.size(), values.size());
    qsizetype h = 1;
    while (h <= n)
        h = 3 * h + 1;
    do {
        h /= 3;
        for (qsizetype i = h; i < n; ++i) {
            const int key = keys[i], value = values[i];
            qsizetype j = i;
            while (j >= h && key < keys[j - h]) {
                keys[j] = keys[j - h];
                values[j] = values[j - h];
                j -= h;
            }
            keys[j] = key;
            values[j] = value;
        }
    } while (h > 1);
}

QList<int> ShuffleOrder(int count, RandomSource &rng)
{
    QList<int> keys, values;
    keys.reserve(count);
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        keys.append(rng.next(2 * count));
        values.append(i);
    }
    ShellSortPairs(keys, values);
    return values;
}

int RandomRotation(int maxRotation, RandomSource &rng)
{
    if (maxRotation < 1)
        return 0;
    const int h = (maxRotation + 2) / 2;
    const int a = rng.next(h);
    const int b = rng.next(h);
    return 2 * a - 2 * b;
}

int PlacementCellSide(int layoutWidth, int layoutHeight, int coverage, int accuracy, int amount)
{
    return SideFor(qint64(layoutWidth) * layoutHeight * coverage, accuracy, amount);
}

namespace {

// The mean of the shape pixels' centres (layout pixels); the page centre when there are none.
QPointF ShapeCentroid(const QImage &mask)
{
    double sx = 0, sy = 0;
    qint64 n = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0, xEnd = mask.width(); x < xEnd; ++x)
            if (IsShapePixel(line[x])) {
                sx += x;
                sy += y;
                ++n;
            }
    }
    if (n == 0)
        return QPointF(mask.width() / 2.0, mask.height() / 2.0);
    return QPointF(sx / double(n) + 0.5, sy / double(n) + 0.5);
}

// The first cell centre at or right of 0 on a grid of step w through origin.
int FirstCentre(double origin, int w)
{
    double first = std::fmod(origin, double(w));
    if (first < 0)
        first += w;
    return std::clamp(int(std::floor(first)), 0, w - 1);
}

// Shape pixels of the w x w cell centred on (cx, cy), and the part of the cell inside the page.
std::pair<qint64, qint64> CellCover(const QImage &mask, int cx, int cy, int w)
{
    const QRect cell = QRect(cx - w / 2, cy - w / 2, w, w).intersected(mask.rect());
    qint64 shape = 0;
    for (int r = cell.top(); r <= cell.bottom() && !cell.isEmpty(); ++r) {
        const QRgb *line = reinterpret_cast<const QRgb *>(mask.constScanLine(r));
        for (int c = cell.left(); c <= cell.right(); ++c)
            shape += IsShapePixel(line[c]);
    }
    return {shape, qint64(w) * w};
}

// The outline's direction inside a cell, in degrees counter-clockwise from
// the horizontal (-90 excluded, 90 included): the main axis of the edge
// pixels there. Nothing when the edge pixels show no direction.
std::optional<int> OutlineAngle(const QImage &edges, const QRect &cell)
{
    const QRect area = cell.intersected(edges.rect());
    double n = 0, mx = 0, my = 0;
    for (int r = area.top(); r <= area.bottom() && !area.isEmpty(); ++r) {
        const QRgb *line = reinterpret_cast<const QRgb *>(edges.constScanLine(r));
        for (int c = area.left(); c <= area.right(); ++c)
            if (qRed(line[c]) != 0) {
                mx += c;
                my += r;
                ++n;
            }
    }
    if (n < 2)
        return std::nullopt;
    mx /= n;
    my /= n;
    double xx = 0, xy = 0, yy = 0;
    for (int r = area.top(); r <= area.bottom(); ++r) {
        const QRgb *line = reinterpret_cast<const QRgb *>(edges.constScanLine(r));
        for (int c = area.left(); c <= area.right(); ++c)
            if (qRed(line[c]) != 0) {
                xx += (c - mx) * (c - mx);
                xy += (c - mx) * (r - my);
                yy += (r - my) * (r - my);
            }
    }
    if (std::abs(xx - yy) < 1e-9 && std::abs(xy) < 1e-9)
        return std::nullopt;
    // Rows grow downward, so the picture's angle is the negative of the image axis's.
    int angle = Round(-0.5 * std::atan2(2.0 * xy, xx - yy) * 180.0 / M_PI);
    if (angle <= -90)
        angle += 180;
    return angle;
}

} // namespace

QList<QPoint> PlacementPass(const QImage &mask, int w, int enlargement, float gx, float gy, RandomSource &rng)
{
    QList<QPoint> found;
    if (w <= 0)
        return found;
    const int s = Round(w / 6.0);
    const int box = Round(enlargement / 100.0 * w); // the photo's square, centred on its cell
    // The grid is laid through the shape's centre of mass, so a symmetric
    // shape gets a symmetric set of cells and every part of the page is sampled.
    const QPointF centre = ShapeCentroid(mask);
    const int x0 = FirstCentre(centre.x(), w), y0 = FirstCentre(centre.y(), w);
    for (int cy = y0; cy < mask.height(); cy += w) {
        for (int cx = x0, xEnd = mask.width(); cx < xEnd; cx += w) {
            // The (s + 1)^2 window at the cell's centre.
            const QRect window = QRect(cx - s / 2, cy - s / 2, s + 1, s + 1).intersected(mask.rect());
            int count = 0;
            for (int r = window.top(); r <= window.bottom(); ++r) {
                const QRgb *line = reinterpret_cast<const QRgb *>(mask.constScanLine(r));
                for (int c = window.left(); c <= window.right(); ++c)
                    count += IsShapePixel(line[c]);
            }
            if (count <= s)
                continue;
            const int signX = RandomSign(rng);
            const int jitterX = rng.next(s);
            const int signY = RandomSign(rng);
            const int jitterY = rng.next(s);
            const double px = cx + 0.5 + signX * jitterX - box / 2.0;
            const double py = cy + 0.5 + signY * jitterY - box / 2.0;
            found.append(QPoint(Round(px * double(gx)), Round(py * double(gy))));
        }
    }
    return found;
}

std::optional<ShapePlacement> ComputeShapePlacement(const ShapeMaskImages &shape, const PlacementRequest &request,
                                                    RandomSource &rng, const LogFn &log)
{
    const QImage mask = shape.mask.convertToFormat(QImage::Format_RGB32);
    const float gx = float(request.collageWidth) / float(std::max(1, request.layoutWidth));
    const float gy = float(request.collageHeight) / float(std::max(1, request.layoutHeight));
    const int m = ShapeCoverage(mask);
    const int v = std::max(1, request.amount);
    const qint64 area = qint64(request.layoutWidth) * request.layoutHeight * m;
    qint64 u = 90;

    QList<QPoint> corners;
    int w = 0, lastW = -1;
    qsizetype lastCount = 0;
    for (;;) {
        w = SideFor(area, u, v);
        if (w <= 0) {
            WriteLog(log, iact(130) + QStringLiteral(" (the shape has too few black pixels for %1 photos)").arg(v));
            return std::nullopt;
        }
        if (w != lastW) {
            corners = PlacementPass(mask, w, request.enlargement, gx, gy, rng);
            lastW = w;
            lastCount = corners.size();
        }
        const qint64 step = std::max<qint64>(v - lastCount, 1);
        u += step;
        if (lastCount >= v)
            break;
        // A pass with the same cell side finds the same number of cells and
        // fails again: go straight to the accuracy where the side changes.
        qint64 lo = 0, hi = 1;
        while (SideFor(area, u + hi * step, v) == w)
            hi *= 2;
        while (hi - lo > 1) {
            const qint64 mid = (lo + hi) / 2;
            (SideFor(area, u + mid * step, v) == w ? lo : hi) = mid;
        }
        if (SideFor(area, u, v) == w)
            u += hi * step;
    }

    ShapePlacement out;
    out.cellSide = w;
    const int n = int(corners.size());
    out.cellWidth = Round(double(w) * double(gx));
    out.cellHeight = Round(double(w) * double(gy));
    // The photos' centre of mass is moved onto the shape's, jitter included, so
    // a few photos on a round shape sit in its middle rather than to one side.
    const double boxW = Round(request.enlargement / 100.0 * out.cellWidth);
    const double boxH = Round(request.enlargement / 100.0 * out.cellHeight);
    const QPointF centre = ShapeCentroid(mask);
    double meanX = 0, meanY = 0;
    for (const QPoint &c : corners) {
        meanX += c.x() + boxW / 2.0;
        meanY += c.y() + boxH / 2.0;
    }
    const int shiftX = n > 0 ? Round(centre.x() * double(gx) - meanX / n) : 0;
    const int shiftY = n > 0 ? Round(centre.y() * double(gy) - meanY / n) : 0;
    for (const QPoint &c : corners) {
        out.x.append(c.x() + shiftX);
        out.y.append(c.y() + shiftY);
    }

    // How much of the photos' cells lies on the shape: a share, never above 100 %.
    qint64 onShape = 0, cells = 0;
    auto cellCentre = [&](int p) {
        return QPoint(int(std::floor((out.x[p] + boxW / 2.0) / double(gx))),
                      int(std::floor((out.y[p] + boxH / 2.0) / double(gy))));
    };
    for (int p = 0; p < n; ++p) {
        const QPoint c = cellCentre(p);
        const auto [shapePixels, all] = CellCover(mask, c.x(), c.y(), w);
        onShape += shapePixels;
        cells += all;
    }
    out.accuracy = cells > 0 ? int(onShape * 100 / cells) : 0;
    WriteLog(log, QStringLiteral("%1: %2").arg(iact(131)).arg(out.accuracy) + QLatin1Char('%'));

    out.order = ShuffleOrder(n, rng);
    out.rotation.fill(0, n);
    for (int i = 0; i < n; ++i) {
        const int p = out.order[i];
        const QPoint c = cellCentre(p);
        const QRect cell(c.x() - w / 2, c.y() - w / 2, w, w);
        int rotation = RandomRotation(request.maxRotation, rng);
        if (request.followShape && CellOnEdge(shape.edges, cell.x(), cell.y(), w, w))
            if (const std::optional<int> along = OutlineAngle(shape.edges, cell))
                rotation = *along;
        out.rotation[p] = rotation;
    }
    return out;
}

} // namespace mtv
