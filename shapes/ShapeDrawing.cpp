/*
 * Holds the shape editor's bitmap and edits it in place: pen strokes drawn with a QPainter, a
 * scanline border fill, text fitted through RenderFittedText, and undo by whole-bitmap copies.
 * beginStroke and fill push a snapshot before they change the image. clear, drawText and setImage
 * change it without one, so an undo after them returns to the state before the last stroke or
 * fill. resize scales the image and each snapshot together.
 */
#include "shapes/ShapeDrawing.h"

#include "common/Functions.h"
#include "shapes/SystemShapes.h"

#include <QPainter>

#include <vector>

namespace mtv {

qint64 BorderFill(QImage &image, QPoint seed, QRgb border, QRgb colour)
{
    // A seed outside the image fills nothing, and this also keeps scanLine from being asked for a
    // row that does not exist.
    if (!image.rect().contains(seed))
        return 0;
    const int w = image.width(), h = image.height();
    // Compare colours without alpha: the surface is opaque.
    const QRgb borderRgb = border & 0x00ffffffu;
    const auto isBorder = [&](const QRgb *line, int x) { return (line[x] & 0x00ffffffu) == borderRgb; };
    // Rows are read as QRgb arrays, which is why the image must use a 32-bit format.
    const auto line = [&](int y) { return reinterpret_cast<QRgb *>(image.scanLine(y)); };
    if (isBorder(line(seed.y()), seed.x()))
        return 0;

    // Scanline fill with a visited mask, so a fill colour equal to the pixels
    // already there cannot loop.
    std::vector<quint8> done(size_t(w) * size_t(h), 0);
    // Each popped seed grows into a whole horizontal run, and that run then seeds the rows above
    // and below it.
    std::vector<QPoint> stack{seed};
    qint64 filled = 0;
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        QRgb *row = line(p.y());
        quint8 *mark = done.data() + size_t(p.y()) * size_t(w);
        // The same point can be pushed more than once, or reached from another run; once its pixel
        // is marked it is skipped here.
        if (mark[p.x()] || isBorder(row, p.x()))
            continue;
        // The run grows until the image edge, a border pixel or a pixel that is already filled.
        // With border pixels at x = 2 and x = 7 and a seed at x = 4, the run is 3..6, so 4 pixels
        // are filled.
        int left = p.x();
        while (left > 0 && !mark[left - 1] && !isBorder(row, left - 1))
            --left;
        int right = p.x();
        while (right < w - 1 && !mark[right + 1] && !isBorder(row, right + 1))
            ++right;
        for (int x = left; x <= right; ++x) {
            row[x] = colour;
            mark[x] = 1;
        }
        filled += right - left + 1;
        // Only the first open pixel of each open stretch in the span is pushed. A neighbour row
        // that is open at 3 and 4, border at 5 and open at 6 gives seeds at 3 and 6. Parts of that
        // row beyond left..right are found later, when each seed grows its own run.
        for (const int ny : {p.y() - 1, p.y() + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const QRgb *nrow = line(ny);
            const quint8 *nmark = done.data() + size_t(ny) * size_t(w);
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool open = !nmark[x] && !isBorder(nrow, x);
                if (open && !inRun)
                    stack.emplace_back(x, ny);
                inRun = open;
            }
        }
    }
    return filled;
}

ShapeDrawing::ShapeDrawing(QSize size)
{
    // At least 1 x 1 and always RGB32, the format BorderFill needs.
    image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void ShapeDrawing::resize(QSize size)
{
    size = size.expandedTo(QSize(1, 1));
    if (size == image_.size())
        return;
    // Smooth scaling blends neighbouring pixels, so black edges gain grey pixels, and BorderFill
    // does not treat grey as border.
    image_ = image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (QImage &s : undo_)
        s = s.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A stroke in progress ends, because its last point was in the old coordinates.
    penDown_ = false;
}

void ShapeDrawing::snapshot()
{
    undo_.append(image_.copy());
    // Only the newest UndoLimit (50) copies are kept, and the oldest is dropped first.
    while (undo_.size() > UndoLimit)
        undo_.removeFirst();
}

void ShapeDrawing::beginStroke(QPoint p, int width)
{
    snapshot();
    width_ = qMax(1, width);
    last_ = p;
    penDown_ = true;
}

void ShapeDrawing::strokeTo(QPoint p)
{
    if (!penDown_)
        return;
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pen_, width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Each move draws from the previous point, so the stroke is continuous; the first move starts
    // from the press point.
    painter.drawLine(last_, p);
    last_ = p;
}

void ShapeDrawing::fill(QPoint p)
{
    snapshot();
    // Border and fill colour are both pure black, so the fill turns the pixels around p that are
    // not black to black. Grey anti-aliased pixels are filled too, and only pure black stops the
    // fill.
    BorderFill(image_, p, qRgb(0, 0, 0), qRgb(0, 0, 0));
}

bool ShapeDrawing::undo()
{
    if (undo_.isEmpty())
        return false;
    // The snapshot is taken off the list, so repeated undos go back one step each.
    image_ = undo_.takeLast();
    penDown_ = false;
    return true;
}

void ShapeDrawing::clear()
{
    // The snapshots stay, so an undo after clear brings back the drawing as it was before the last
    // stroke or fill.
    image_.fill(Qt::white);
    penDown_ = false;
}

int ShapeDrawing::drawText(const QString &text, const QFont &font)
{
    // On the 640 x 452 fallback surface this starts at Round(0.8 x 452) = Round(361.6) = 362
    // points.
    const int start = Round(0.8 * qMin(image_.width(), image_.height()));
    int used = 0;
    image_ = RenderFittedText(text, font, image_.size(), start, 2, &used);
    penDown_ = false;
    return used;
}

void ShapeDrawing::setImage(const QImage &image)
{
    if (image.isNull())
        return;
    // Converting to RGB32 keeps the format BorderFill needs. The picture's size is taken as it is,
    // and the snapshots are not rescaled.
    image_ = image.convertToFormat(QImage::Format_RGB32);
    penDown_ = false;
}

} // namespace mtv
