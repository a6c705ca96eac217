/*
 * Gives every compositor a way to draw only part of a page: the default draws the whole page on a
 * white page-sized canvas, then copies the part out. PlainBackground fills its own parts directly.
 * Also merges page and photo lists for the print check.
 */
#include "engine/LayerCompositor.h"

#include "engine/CanvasImage.h"

#include <QPainter>

namespace mtv {

QStringList WithPageLowDpiFiles(const QStringList &page, const QStringList &photos)
{
    // The page's files come first in their own order; a photo file already listed is skipped.
    QStringList all = page;
    for (const QString &file : photos)
        if (!all.contains(file))
            all.append(file);
    return all;
}

namespace {

// The part of a page-sized picture at origin, copied into part.
void CopyPart(const QImage &page, QImage &part, QPoint origin)
{
    QPainter painter(&part);
    // Source mode copies the page's pixels, alpha included, instead of blending them over what the
    // part held.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), page, QRect(origin, part.size()));
}

} // namespace

void LayerCompositor::BuildCollageBackgroundPart(QImage &part, QPoint origin, QSize pageSize,
                                                 CollageControl &control)
{
    QImage page = NewCanvas(pageSize.width(), pageSize.height());
    // When the page canvas cannot be made, the part is left as it was.
    if (page.isNull())
        return;
    page.fill(Qt::white);
    BuildCollageBackground(page, control);
    CopyPart(page, part, origin);
}

void LayerCompositor::AddLayoutLayersPart(QImage &part, QPoint origin, QSize pageSize, bool above,
                                          CollageControl &control)
{
    // The layers are laid over what the canvas holds pixel by pixel, so the rest of the page may
    // hold anything.
    QImage page = NewCanvas(pageSize.width(), pageSize.height());
    if (page.isNull())
        return;
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The part's current pixels go onto the page first, so the layers are drawn over them.
        painter.drawImage(origin, part);
    }
    AddLayoutLayers(page, above, control);
    CopyPart(page, part, origin);
}

void PlainBackground::BuildCollageBackground(QImage &canvas, CollageControl &control)
{
    // The whole canvas is the part at origin (0, 0) of a page of its own size.
    BuildCollageBackgroundPart(canvas, QPoint(0, 0), canvas.size(), control);
}

void PlainBackground::BuildCollageBackgroundPart(QImage &part, QPoint origin, QSize pageSize,
                                                 CollageControl &control)
{
    part.fill(colour_.isValid() ? colour_.rgb() : qRgb(255, 255, 255));
    // The picture's page rectangle is shifted by -origin, so with origin (100, 50) it starts at
    // (-100, -50) and the part's pixel (0, 0) gets page pixel (100, 50).
    DrawResampled(part, picture_, QRect(-origin, pageSize), filter_, control.threads);
}

} // namespace mtv
