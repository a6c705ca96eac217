/*
 * Paints a caller-owned image scaled to fit and centred inside a margin, and turns view positions
 * into bitmap positions using the same fit. imageRect holds that geometry; zoom, offset, toBitmap
 * and paintEvent all derive from it, so the painted page and the mouse mapping agree. Mouse
 * presses, moves, releases, enter, leave and accepted drops are passed on as signals. Which drags
 * are taken is decided by the function set with setDropFilter.
 */
#include "shapes/ui/ShapeCanvas.h"

#include "common/Functions.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace mtv {

namespace {
constexpr int Margin = 10; // free room around the page, in screen pixels
}

ShapeCanvas::ShapeCanvas(QWidget *parent) : QFrame(parent)
{
    // The controller finds this view by this object name.
    setObjectName(QStringLiteral("ShapeImg"));
    setFrameShape(QFrame::StyledPanel);
    setAcceptDrops(true);
    // With tracking off, move events arrive only while a button is held, so moves are reported
    // only during a press.
    setMouseTracking(false);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

void ShapeCanvas::setImage(const QImage *image)
{
    // Only the pointer is kept. The caller must keep the image alive for as long as it is set
    // here.
    image_ = image;
    update();
}

const QImage &ShapeCanvas::image() const
{
    // A shared null image stands in when no pointer is set, so callers always get a reference.
    static const QImage none;
    return image_ ? *image_ : none;
}

QRectF ShapeCanvas::imageRect() const
{
    if (image().isNull())
        return {};
    // A view less than 2 x Margin wide or high leaves no room, and then nothing is painted.
    const QRectF room = QRectF(contentsRect()).adjusted(Margin, Margin, -Margin, -Margin);
    if (room.width() <= 0 || room.height() <= 0)
        return {};
    // Example: a 640 x 452 image in a 540 x 380 room is shown 538.05 x 380 and is centred with
    // about 1 pixel of space on each side.
    const QSizeF shown = QSizeF(image().size()).scaled(room.size(), Qt::KeepAspectRatio);
    return QRectF(room.left() + (room.width() - shown.width()) / 2,
                  room.top() + (room.height() - shown.height()) / 2, shown.width(), shown.height());
}

double ShapeCanvas::zoom() const
{
    // Off screen the view has no layout yet: it counts as shown at 100 %.
    if (!isVisible())
        return 100.0;
    const QRectF r = imageRect();
    // In that example the zoom is 538.05 x 100 / 640, about 84.07 percent.
    return r.isEmpty() ? 100.0 : r.width() * 100.0 / image().width();
}

QPointF ShapeCanvas::offset() const
{
    return imageRect().topLeft();
}

QPoint ShapeCanvas::toBitmap(const QPointF &viewPos) const
{
    const double z = zoom();
    const QPointF o = offset();
    // At that zoom, a point 84.07 view pixels right of the offset maps to bitmap x 100. Points
    // outside the page give negative or too-large bitmap positions, and they are passed on as they
    // are.
    return QPoint(Round((viewPos.x() - o.x()) * 100.0 / z), Round((viewPos.y() - o.y()) * 100.0 / z));
}

void ShapeCanvas::setDropFilter(std::function<bool(const QMimeData *, QObject *)> accepts)
{
    accepts_ = std::move(accepts);
}

void ShapeCanvas::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const QRectF r = imageRect();
    if (r.isEmpty())
        return;
    QPainter p(this);
    // A soft shadow lifts the white page off the view background.
    p.setRenderHint(QPainter::Antialiasing);
    // Four translucent rounded rectangles, shifted right and down and growing outward, overlap
    // most near the page, so the shadow is darkest there.
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawRoundedRect(r.adjusted(-i + 2, -i + 3, i + 2, i + 3), i, i);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, image());
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel widening puts the 1-pixel outline on pixel centres just outside the image.
    p.drawRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
}

void ShapeCanvas::mousePressEvent(QMouseEvent *event)
{
    // The button goes with the position, so receivers can tell which button was pressed.
    emit pressed(toBitmap(event->position()), event->button());
}

void ShapeCanvas::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(toBitmap(event->position()));
}

void ShapeCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(toBitmap(event->position()));
}

void ShapeCanvas::enterEvent(QEnterEvent *event)
{
    QFrame::enterEvent(event);
    emit entered();
}

void ShapeCanvas::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    emit left();
}

void ShapeCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // With no filter set, every drag is refused.
    if (accepts_ && accepts_(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ShapeCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (accepts_ && accepts_(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ShapeCanvas::dropEvent(QDropEvent *event)
{
    // The filter is checked again at the drop, so a drop is reported only for data the filter
    // accepts.
    if (!accepts_ || !accepts_(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dropped(event->mimeData(), event->source());
}

} // namespace mtv
