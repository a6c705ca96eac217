#pragma once
// The page content around the photos of a shape collage: the background and
// the layout layers below and above the shape layer, drawn at collage size.
// The layout model implements it; PlainBackground serves where there is no
// layout (tests, a bare background).

#include "engine/CollageControl.h"
#include "engine/Resampler.h"

#include <QColor>
#include <QImage>
#include <QStringList>

namespace mtv {

class LayerCompositor {
public:
    virtual ~LayerCompositor() = default;
    // Layout layers, the background and the shape layer included.
    virtual int layerCount() const = 0;
    // Covers the whole canvas (collage pixels, opaque) with the page
    // background; reports its own errors through control.
    virtual void BuildCollageBackground(QImage &canvas, CollageControl &control) = 0;
    // Draws the layout layers below (above false) or above (above true) the
    // shape layer onto the canvas, advancing the progress by one per layer.
    virtual void AddLayoutLayers(QImage &canvas, bool above, CollageControl &control) = 0;
    // The same two for a part of a page of pageSize: part holds the page's
    // pixels whose top left is origin and gets those the whole page would get
    // there, to the last bit. The defaults draw on a page-sized copy and keep
    // the part; a compositor that can draw a part alone overrides them.
    virtual void BuildCollageBackgroundPart(QImage &part, QPoint origin, QSize pageSize,
                                            CollageControl &control);
    virtual void AddLayoutLayersPart(QImage &part, QPoint origin, QSize pageSize, bool above,
                                     CollageControl &control);
    // The pictures of the page around the photos (background, artwork, frames)
    // drawn so far whose own pixels were enlarged below the print check's
    // limit, each once, in drawing order.
    virtual QStringList lowDpiFiles() const { return {}; }
};

// A creation's print check list: the page's pictures (background first, as
// drawn) ahead of the photos' files, each file once.
QStringList WithPageLowDpiFiles(const QStringList &page, const QStringList &photos);

// A background of one colour, or a picture resampled to the canvas; no layers
// besides the background and the shape layer.
class PlainBackground : public LayerCompositor {
public:
    explicit PlainBackground(QColor colour = Qt::white) : colour_(colour) {}
    PlainBackground(QImage picture, ResampleFilter filter) : picture_(std::move(picture)), filter_(filter) {}

    int layerCount() const override { return 2; }
    void BuildCollageBackground(QImage &canvas, CollageControl &control) override;
    void AddLayoutLayers(QImage &, bool, CollageControl &) override {}
    void BuildCollageBackgroundPart(QImage &part, QPoint origin, QSize pageSize,
                                    CollageControl &control) override;
    void AddLayoutLayersPart(QImage &, QPoint, QSize, bool, CollageControl &) override {}

private:
    QColor colour_ = Qt::white;
    QImage picture_;
    ResampleFilter filter_ = ResampleFilter::Triangle;
};

} // namespace mtv
