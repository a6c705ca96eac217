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

EdgeSpan EdgeEndpoints(const QImage &mask, int x, int y, int width, int height)
{
    EdgeSpan span;
    const QRect area = QRect(x, y, width + 1, height + 1).intersected(mask.rect());
    bool first = true;
    for (int r = area.top(); r <= area.bottom() && !area.isEmpty(); ++r) {
        const QRgb *line = reinterpret_cast<const QRgb *>(mask.constScanLine(r));
        for (int c = area.left(); c <= area.right(); ++c) {
            if (!IsShapePixel(line[c]))
                continue;
            if (first) {
                span.first = {c, r};
                first = false;
            } else {
                span.last = {c, r};
            }
        }
    }
    span.found = span.last.x() > 0;
    return span;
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

QList<QPoint> PlacementPass(const QImage &mask, int w, int enlargement, float gx, float gy, RandomSource &rng)
{
    QList<QPoint> found;
    if (w <= 0)
        return found;
    const int s = Round(w / 6.0);
    const int extra = Round(enlargement / 100.0 * w) - w;
    const int half = Round(w / 2.0);
    for (int y = 0; y < mask.height() - w - s; y += w) {
        for (int x = 0, xEnd = mask.width() - w - s; x < xEnd; x += w) {
            int count = 0;
            for (int r = y; r <= y + s; ++r) {
                const QRgb *line = reinterpret_cast<const QRgb *>(mask.constScanLine(r));
                for (int c = x; c <= x + s; ++c)
                    count += IsShapePixel(line[c]);
            }
            if (count <= s)
                continue;
            const int signX = RandomSign(rng);
            const int jitterX = rng.next(s);
            const int signY = RandomSign(rng);
            const int jitterY = rng.next(s);
            const int px = x + signX * jitterX - half - extra;
            const int py = y + signY * jitterY - half - extra;
            found.append(QPoint(Round(double(px) * double(gx)), Round(double(py) * double(gy))));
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
    WriteLog(log, QStringLiteral("%1: %2").arg(iact(131)).arg(u) + QLatin1Char('%'));

    ShapePlacement out;
    out.cellSide = w;
    out.accuracy = int(u);
    const int n = int(corners.size());
    for (const QPoint &c : corners) {
        out.x.append(c.x());
        out.y.append(c.y());
    }
    out.order = ShuffleOrder(n, rng);
    out.rotation.fill(0, n);
    for (int i = 0; i < n; ++i) {
        const int p = out.order[i];
        const int mx = Round(double(out.x[p]) / double(gx));
        const int my = Round(double(out.y[p]) / double(gy));
        int rotation = RandomRotation(request.maxRotation, rng);
        if (request.followShape && CellOnEdge(shape.edges, mx, my, w, w)) {
            const EdgeSpan span = EdgeEndpoints(mask, mx, my, w, w);
            if (span.found) {
                const float angle = std::atan2(float(span.last.y() - span.first.y()),
                                               float(std::abs(span.last.x() - span.first.x())));
                rotation = Round(double(angle * 57.29577951308232f));
            }
        }
        if (rotation > 180)
            rotation -= 360;
        if (rotation < -180)
            rotation += 360;
        out.rotation[p] = rotation;
    }
    out.cellWidth = Round(double(w) * double(gx));
    out.cellHeight = Round(double(w) * double(gy));
    return out;
}

} // namespace mtv
