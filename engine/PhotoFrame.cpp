#include "engine/PhotoFrame.h"

#include "common/Functions.h"
#include "settings/LanguageIO.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace mtv {

namespace {

constexpr QRgb kWhite = 0xffffffffu;
constexpr QRgb kFrameGrey = 0xff000000u | (FrameGrey << 16) | (FrameGrey << 8) | FrameGrey;
constexpr double kTwoPi = 6.283185307179586;

// Fills the 4-connected region around (x, y) with colour, stopping at pixels
// of the border colour.
void FloodFill(QImage &image, int x0, int y0, QRgb border, QRgb colour)
{
    const int w = image.width(), h = image.height();
    if (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h)
        return;
    auto px = [&](int x, int y) -> QRgb & { return reinterpret_cast<QRgb *>(image.scanLine(y))[x]; };
    if (px(x0, y0) == border || px(x0, y0) == colour)
        return;
    std::vector<QPoint> stack{{x0, y0}};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        const int y = p.y();
        int l = p.x();
        if (px(l, y) == border || px(l, y) == colour)
            continue;
        while (l > 0 && px(l - 1, y) != border && px(l - 1, y) != colour)
            --l;
        int r = p.x();
        while (r + 1 < w && px(r + 1, y) != border && px(r + 1, y) != colour)
            ++r;
        for (int x = l; x <= r; ++x)
            px(x, y) = colour;
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            bool inRun = false;
            for (int x = l; x <= r; ++x) {
                const QRgb c = px(x, ny);
                const bool open = c != border && c != colour;
                if (open && !inRun)
                    stack.push_back({x, ny});
                inRun = open;
            }
        }
    }
}

// The wavy outline of the retro frame: four sine waves whose phase advances by
// 0.1 per segment, F pixels per period, amplitude A.
void DrawRetroOutline(QPainter &painter, int W, int H, int A, int F)
{
    const double period = std::max(F, 1);
    auto advance = [&](float t) { return Round(period * double(t) / kTwoPi); };
    auto wave = [&](float t) { return Round(A * std::sin(double(t))); };

    // Top, then on along the right side.
    QPolygon topRight;
    topRight << QPoint(A + 2, A + 2);
    float t = 0;
    int x = A + 2;
    while (x < W - A - 2) {
        x = std::min(A + 2 + advance(t), W - A - 2);
        topRight << QPoint(x, A + 2 - wave(t));
        t += 0.1f;
    }
    t = 0;
    int y = A + 1;
    while (y < H - A - 2) {
        y = std::min(A + 1 + advance(t), H - A - 2);
        topRight << QPoint(W - A - 2 + wave(t), y);
        t += 0.1f;
    }
    const QPoint rightEnd(W - A - 2 + wave(t), y);
    painter.drawPolyline(topRight);

    // Left, then on along the bottom, closed to the end of the right side.
    QPolygon leftBottom;
    leftBottom << QPoint(A + 2, A + 2);
    t = 0;
    y = A + 2;
    while (y < H - A - 2) {
        y = std::min(A + 2 + advance(t), H - A - 2);
        leftBottom << QPoint(A + 2 - wave(t), y);
        t += 0.1f;
    }
    t = 0;
    x = A + 1;
    while (x < W - A - 2) {
        x = std::min(A + 1 + advance(t), W - A - 2);
        leftBottom << QPoint(x, H - A - 2 + wave(t));
        t += 0.1f;
    }
    leftBottom << rightEnd;
    painter.drawPolyline(leftBottom);
}

void Frame(QImage &photo, int type, int b)
{
    const int W = photo.width() + 2 * b, H = photo.height() + 2 * b;
    QImage framed(W, H, QImage::Format_ARGB32_Premultiplied);
    if (framed.isNull())
        throw std::runtime_error("out of memory");
    framed.fill(qRgb(FrameBandGrey, FrameBandGrey, FrameBandGrey));
    {
        QPainter p(&framed);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(b, b, photo);
    }
    photo = std::move(framed); // the enlargement stands even if drawing fails below

    if (type == 2) {
        const int f = Round(b / 2.0);
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        QPen pen(QColor(kWhite), b, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        p.setPen(pen);
        p.drawRect(QRectF(f - 1, f - 1, (W - f + 1) - (f - 1), (H - f + 1) - (f - 1)));
        pen.setColor(QColor(kFrameGrey));
        p.setPen(pen);
        p.drawRoundedRect(QRectF(f, f, W - 2 * f, H - 2 * f), 2 * f, 2 * f);
    } else if (type == 3) {
        const int A = Round(b / 7.0);
        const int F = Round(b * 1.5);
        {
            QPainter p(&photo);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(QColor(kFrameGrey), 2, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
            // A two-pixel line covers the pixel before its coordinate, not the
            // one after: the outermost pixel ring stays free, so the fill
            // reaches all around the outline.
            p.translate(-0.5, -0.5);
            DrawRetroOutline(p, W, H, A, F);
        }
        FloodFill(photo, 1, 1, kFrameGrey, kWhite);
    }

    // Near-white in the outer half of the band turns transparent: the corners
    // outside the round frame and the waves of the retro frame.
    const double half = b / 2.0;
    for (int r = 0; r < H; ++r) {
        QRgb *line = reinterpret_cast<QRgb *>(photo.scanLine(r));
        const bool rowInBand = r <= half || r >= H - half;
        for (int c = 0; c < W; ++c) {
            if (!rowInBand && c > half && c < W - half) {
                c = int(std::ceil(W - half)) - 1; // skip the inner part of the row
                continue;
            }
            const QRgb v = line[c];
            if (qAlpha(v) == 255 && qRed(v) > 250 && qGreen(v) > 250 && qBlue(v) > 250)
                line[c] = qPremultiply(qRgba(qRed(v), qGreen(v), qBlue(v), 255 - qRed(v)));
        }
    }
}

} // namespace

void DrawPhotoFrame(QImage &photo, int frameType, int width, const LogFn &log)
{
    if (frameType <= 0 || frameType > 3 || width <= 0)
        return;
    QString error;
    try {
        if (photo.isNull())
            throw std::runtime_error("no picture");
        if (photo.format() != QImage::Format_ARGB32_Premultiplied)
            photo.convertTo(QImage::Format_ARGB32_Premultiplied);
        Frame(photo, frameType, width);
        return;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    WriteLog(log, iact(132) + QStringLiteral(" (") + error + QLatin1Char(')'));
}

} // namespace mtv
