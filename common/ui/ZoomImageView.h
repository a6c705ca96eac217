#pragma once
// One picture shown at a zoom factor, with scroll bars when it is larger than
// the view and centred when it is smaller. The view does not pan by itself:
// it reports mouse presses, moves and releases (in view coordinates) so that
// its owner decides how the picture moves, e.g. two views panning together.
//
//   setImage(image)          the picture; setCanvasSize(size) an empty canvas
//                            of that size instead (no pixels are kept)
//   setScale(f)              1.0 shows one picture pixel on one screen pixel
//   setSmooth(bool)          linear filtering when zoomed (default on)
//   scrollPosition(), setScrollPosition(p), scrollBy(d)   the visible top-left
//                            of the zoomed picture, clamped to what can scroll
//
// A large picture (a poster) is scaled smoothly on a worker thread: until the
// scaled copy is ready the view shows a quick unfiltered one, so the window
// never waits for it.

#include <QAbstractScrollArea>
#include <QImage>

namespace mtv {

class ZoomImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ZoomImageView(QWidget *parent = nullptr);
    ~ZoomImageView() override;

    void setImage(const QImage &image);
    const QImage &image() const { return image_; }
    void setCanvasSize(const QSize &size);
    // The picture's size, or the canvas size while there is no picture.
    QSize contentSize() const { return size_; }

    void setScale(double scale);
    double scale() const { return scale_; }
    void setSmooth(bool smooth);

    QPoint scrollPosition() const;
    void setScrollPosition(const QPoint &position);
    void scrollBy(const QPoint &delta);

    // Where the picture's top left is drawn in the viewport, and the mapping
    // between viewport positions and picture pixels at the current zoom.
    QPoint contentOrigin() const;
    QPointF toPicture(const QPointF &viewPosition) const;
    QPointF toView(const QPointF &picturePosition) const;

signals:
    void mousePressed(const QPoint &position, Qt::MouseButton button);
    void mouseMoved(const QPoint &position);
    void mouseReleased(const QPoint &position, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize scaledSize() const;
    void updateScrollBars();
    void dropScaled();
    void scaleInBackground(const QSize &size);

    QImage image_;
    QImage scaled_;           // image_ at the current scale, made when first painted
    quint64 scaledFor_ = 0;   // changes whenever scaled_ no longer fits the picture and scale
    quint64 scaling_ = ~0ULL; // the scaledFor_ a worker is making a copy for
    QSize size_;
    double scale_ = 1.0;
    bool smooth_ = true;
};

} // namespace mtv
