#pragma once
// ShapeImg: shows the shape editor's drawing fitted and centred in the view on
// the skin's view background, and reports mouse, pointer and drop events in
// bitmap positions. The editing itself is ShapeController's.

#include <QFrame>
#include <QImage>

#include <functional>

class QMimeData;

namespace mtv {

class ShapeCanvas : public QFrame {
    Q_OBJECT
    // Screen pixels per 100 bitmap pixels (percent); the pen cursor is scaled
    // by it. 100 while the view is not on screen.
    Q_PROPERTY(double zoom READ zoom)
public:
    explicit ShapeCanvas(QWidget *parent = nullptr);

    // The picture shown, owned by the caller and painted as it is at each
    // repaint (no copy per stroke). Null shows the background only.
    void setImage(const QImage *image);
    const QImage &image() const;

    double zoom() const;
    // Top-left corner of the bitmap in the view.
    QPointF offset() const;
    // Round((X - offset X) x 100 / zoom), and the same for Y.
    QPoint toBitmap(const QPointF &viewPos) const;

    // Decides which drags the view takes (the drop then reports it).
    void setDropFilter(std::function<bool(const QMimeData *, QObject *source)> accepts);

    QSize sizeHint() const override { return {560, 400}; }

signals:
    void pressed(QPoint bitmapPos, Qt::MouseButton button);
    void moved(QPoint bitmapPos);
    void released(QPoint bitmapPos);
    void entered();
    void left();
    void dropped(const QMimeData *mime, QObject *source);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QRectF imageRect() const;

    const QImage *image_ = nullptr;
    std::function<bool(const QMimeData *, QObject *)> accepts_;
};

} // namespace mtv
