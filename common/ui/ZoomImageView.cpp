/*
 * Draws one picture, or a white canvas when only a size was set, at a zoom factor inside a scroll
 * area, and maps between viewport and picture coordinates. Each setter that changes the picture,
 * scale or filtering calls dropScaled, which clears the cached scaled copy and bumps the
 * generation counter scaledFor_, then recomputes the scroll ranges and repaints. paintEvent takes
 * one of three paths. Very large zoomed content is drawn only where it is visible. A big source
 * picture with smoothing on is scaled on a worker thread while an unfiltered draw stands in.
 * Anything else is scaled in place and cached in scaled_.
 */
#include "common/ui/ZoomImageView.h"

#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace mtv {

ZoomImageView::ZoomImageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(false);
}

ZoomImageView::~ZoomImageView()
{
    // A worker still scaling holds its own reference to the picture; only its
    // result must not reach a view that is gone.
    for (auto *watcher : findChildren<QFutureWatcher<QImage> *>()) {
        // Disconnecting before waiting keeps the finished handler, which writes scaled_ and
        // updates the viewport, from running against this object after the wait.
        watcher->disconnect(this);
        watcher->waitForFinished();
    }
}

// Bumping scaledFor_ makes any running worker's result stale, because its finished handler
// compares the generation it captured. It also lets scaleInBackground start a new worker, since
// scaling_ no longer matches.
void ZoomImageView::dropScaled()
{
    scaled_ = QImage();
    ++scaledFor_;
}

void ZoomImageView::scaleInBackground(const QSize &size)
{
    // Paints repeat while a worker runs; without this check each repaint of the same generation
    // would start another scaling job.
    if (scaling_ == scaledFor_)
        return; // already on its way
    scaling_ = scaledFor_;
    const quint64 wanted = scaledFor_;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, wanted] {
        if (wanted == scaledFor_) {
            scaled_ = watcher->result();
            viewport()->update();
        }
        watcher->deleteLater();
    });
    // The picture is captured by value, so the worker keeps reading the old pixels even if
    // setImage replaces image_ meanwhile.
    watcher->setFuture(QtConcurrent::run([picture = image_, size] {
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }));
}

void ZoomImageView::setImage(const QImage &image)
{
    image_ = image;
    dropScaled();
    size_ = image.size();
    updateScrollBars();
    viewport()->update();
}

void ZoomImageView::setCanvasSize(const QSize &size)
{
    image_ = QImage();
    dropScaled();
    size_ = size;
    updateScrollBars();
    viewport()->update();
}

void ZoomImageView::setScale(double scale)
{
    // !(scale > 0) also rejects NaN, which compares false to everything; an unchanged scale keeps
    // the cached copy.
    if (!(scale > 0) || scale == scale_)
        return;
    scale_ = scale;
    dropScaled();
    updateScrollBars();
    viewport()->update();
}

void ZoomImageView::setSmooth(bool smooth)
{
    smooth_ = smooth;
    dropScaled();
    viewport()->update();
}

QPoint ZoomImageView::scrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ZoomImageView::setScrollPosition(const QPoint &position)
{
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

void ZoomImageView::scrollBy(const QPoint &delta)
{
    setScrollPosition(scrollPosition() + delta);
}

QSize ZoomImageView::scaledSize() const
{
    if (size_.isEmpty())
        return {};
    // Each side is rounded and kept at least 1 pixel, so a tiny zoom never gives a size that
    // paintEvent would skip. For example, 1000 x 3 at 0.1 gives 100 x 1, because 0.3 rounds to 0
    // and is raised to 1.
    return {qMax(1, int(std::lround(size_.width() * scale_))),
            qMax(1, int(std::lround(size_.height() * scale_)))};
}

QPoint ZoomImageView::contentOrigin() const
{
    // For example, content 300 wide in a 500-wide view gives x = 100; content 800 wide scrolled to
    // 150 gives x = -150.
    const QSize content = scaledSize();
    const QSize view = viewport()->size();
    const QPoint scroll = scrollPosition();
    // A picture smaller than the view sits in its middle; a larger one scrolls.
    return {content.width() < view.width() ? (view.width() - content.width()) / 2 : -scroll.x(),
            content.height() < view.height() ? (view.height() - content.height()) / 2 : -scroll.y()};
}

QPointF ZoomImageView::toPicture(const QPointF &viewPosition) const
{
    // scale_ is always positive, because setScale refuses other values.
    return (viewPosition - QPointF(contentOrigin())) / scale_;
}

QPointF ZoomImageView::toView(const QPointF &picturePosition) const
{
    return picturePosition * scale_ + QPointF(contentOrigin());
}

void ZoomImageView::updateScrollBars()
{
    const QSize content = scaledSize();
    const QSize view = viewport()->size();
    // The range is how far the zoomed picture overhangs the viewport, for example 0..1200 for 2000
    // in 800. It is 0 when the picture fits, and contentOrigin then centres instead of scrolling.
    horizontalScrollBar()->setRange(0, qMax(0, content.width() - view.width()));
    verticalScrollBar()->setRange(0, qMax(0, content.height() - view.height()));
    horizontalScrollBar()->setPageStep(qMax(1, view.width()));
    verticalScrollBar()->setPageStep(qMax(1, view.height()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void ZoomImageView::paintEvent(QPaintEvent *)
{
    const QSize content = scaledSize();
    if (content.isEmpty())
        return;
    const QSize view = viewport()->size();
    const QPoint origin = contentOrigin();

    QPainter p(viewport());
    // A canvas set with setCanvasSize has no pixels and is painted white at its zoomed size.
    if (image_.isNull()) {
        p.fillRect(QRect(origin, content), Qt::white);
        return;
    }
    // A zoomed poster would make a scaled copy of hundreds of megabytes: large
    // zooms draw only the visible part, straight from the picture.
    constexpr qint64 MaxScaledPixels = qint64(8) << 20;
    if (content != image_.size() && qint64(content.width()) * content.height() > MaxScaledPixels) {
        // The visible rect is in zoomed coordinates (-origin is the scroll offset) and is mapped
        // back to picture pixels by sx, sy. For example, a 1000 x 1000 picture at scale 4 gives sx
        // = 0.25, so a visible 800 x 600 at 400,400 reads 200 x 150 at 100,100.
        const QRect visible = QRect(-origin, view).intersected(QRect(QPoint(0, 0), content));
        const double sx = double(image_.width()) / content.width(),
                     sy = double(image_.height()) / content.height();
        const QRectF source(visible.x() * sx, visible.y() * sy, visible.width() * sx, visible.height() * sy);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
        p.drawImage(QRectF(visible.translated(origin)), image_, source);
        return;
    }
    // Smooth scaling reads every pixel of the picture: a poster takes a good
    // part of a second, too long for the window to wait.
    constexpr qint64 MaxScaledHere = qint64(4) << 20;
    // This path is taken only when smoothing is on, no copy exists yet and the source has more
    // than 4 Mi pixels. Until the worker finishes, each paint draws unfiltered.
    if (scaled_.isNull() && smooth_ && content != image_.size() &&
        qint64(image_.width()) * image_.height() > MaxScaledHere) {
        scaleInBackground(content);
        p.drawImage(QRect(origin, content), image_); // unfiltered: only the shown pixels are read
        return;
    }
    // Smaller pictures, and any picture with smoothing off, are scaled here on the GUI thread and
    // cached until dropScaled. When the zoomed size equals the picture size, the cache is image_
    // itself.
    if (scaled_.isNull())
        scaled_ = content == image_.size()
                      ? image_
                      : image_.scaled(content, Qt::IgnoreAspectRatio,
                                      smooth_ ? Qt::SmoothTransformation : Qt::FastTransformation);
    p.drawImage(origin, scaled_);
}

void ZoomImageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scaled copy stays valid on resize, since it depends only on picture and scale; only the
    // overhang, and so the ranges, change.
    updateScrollBars();
}

void ZoomImageView::mousePressEvent(QMouseEvent *event)
{
    // Positions are viewport coordinates; toPicture turns them into picture pixels.
    emit mousePressed(event->position().toPoint(), event->button());
}

void ZoomImageView::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position().toPoint());
}

void ZoomImageView::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleased(event->position().toPoint(), event->button());
}

// The pixels are not shifted by scrolling; paintEvent derives the origin from the scroll values,
// so a full repaint is needed.
void ZoomImageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

} // namespace mtv
