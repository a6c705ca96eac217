/*
 * Shows a LayerStack (an outside one or its own copy) on a white page, either fitted into the
 * widget or at 1:1, and lets the user select, move, resize and turn its layers with the mouse.
 * pageToWidget converts page pixels to widget pixels, and toPage converts back. A press records
 * the layer as it was and the page point; each move then rebuilds the current layer from that
 * snapshot and emits layerNotify, and the release ends the drag. Scaled pictures are cached per
 * layer index. Keys and accepted drops are only passed on as signals.
 */
#include "layout/ui/LayerCanvas.h"

#include "common/Functions.h"
#include "common/ui/ThumbnailList.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mtv {

namespace {

// The handle hit test in handleAt allows kHandle + 2, so the area that catches the mouse is a
// little larger than the square that is drawn.
constexpr double kHandle = 5.0; // half the side of a corner handle, widget pixels
constexpr int kMinSide = 4;     // a layer never shrinks below this, layout pixels

// Screen y grows downwards, so y is negated to get the usual angle in degrees, between -180 and
// 180; for example (0, -1), which points straight up on screen, gives 90.
double AngleOf(QPointF v)
{
    return std::atan2(-v.y(), v.x()) * 180.0 / M_PI;
} // counter-clockwise

} // namespace

// Mouse tracking lets updateCursor run on moves with no button held, and strong focus lets key
// events reach the canvas. The opaque paint attribute holds because paintEvent fills the whole
// rect.
LayerCanvas::LayerCanvas(QWidget *parent) : QFrame(parent)
{
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LayerCanvas::setStack(LayerStack *stack)
{
    // A null stack falls back to own_, so stack_ is never null. The cache is cleared because its
    // indices may now name other pictures.
    stack_ = stack ? stack : &own_;
    cache_.clear();
    update();
}

void LayerCanvas::assign(const LayerStack &other)
{
    // Copies other, then shows the copy; current_ goes back to 0 when it no longer names a layer.
    own_ = other;
    stack_ = &own_;
    cache_.clear();
    if (!own_.isValid(current_))
        current_ = 0;
    update();
}

void LayerCanvas::setPageSize(QSize page)
{
    page_ = page;
    update();
}

void LayerCanvas::setFitToWidget(bool fit)
{
    fit_ = fit;
    update();
}

void LayerCanvas::setInteractive(bool on)
{
    interactive_ = on;
    // Switching either way drops any drag in progress, so no half-finished gesture outlives the
    // change.
    cancelInteraction();
    update();
}

void LayerCanvas::setCurrentLayer(int index)
{
    // An invalid index, or the one already current, is ignored without a repaint.
    if (stack_->isValid(index) && index != current_) {
        current_ = index;
        update();
    }
}

void LayerCanvas::setMouseMode(MouseMode mode)
{
    mode_ = mode;
    // The mode decides the cursor, so the cursor is worked out again at the pointer's present
    // position.
    updateCursor(mapFromGlobal(QCursor::pos()));
    update();
}

void LayerCanvas::setAspectLocked(bool locked)
{
    aspectLocked_ = locked;
}

void LayerCanvas::cancelInteraction()
{
    // Ends the gesture without touching the layer, which keeps whatever the last move set.
    drag_ = Drag::None;
    handle_ = -1;
}

void LayerCanvas::invalidateCache()
{
    // drawLayer rebuilds a cached copy on its own when the picture's cacheKey, crop or wanted size
    // changes; this forces every copy to be rebuilt.
    cache_.clear();
    update();
}

// With fit on, the page fills the widget less 2 pixels on each side: a 1000x500 page in a 604x304
// widget gives min(0.6, 0.6) = 0.6. A widget of 4 pixels or less gives a scale that is not
// positive, which falls back to 1.
double LayerCanvas::viewScale() const
{
    if (!fit_ || page_.isEmpty())
        return 1.0;
    const double s = qMin((width() - 4.0) / page_.width(), (height() - 4.0) / page_.height());
    return s > 0 ? s : 1.0;
}

// The page is centred, so at 1:1 its origin is negative when the page is larger than the widget:
// an 800-wide page in a 500-wide widget starts at x = -150.
QRectF LayerCanvas::pageRect() const
{
    const double s = viewScale();
    const QSizeF size(page_.width() * s, page_.height() * s);
    // Whole pixels at 1:1, so the page's pixels are the screen's.
    const double x = fit_ ? (width() - size.width()) / 2.0 : std::floor((width() - size.width()) / 2.0);
    const double y = fit_ ? (height() - size.height()) / 2.0 : std::floor((height() - size.height()) / 2.0);
    return QRectF(QPointF(x, y), size);
}

QTransform LayerCanvas::pageToWidget() const
{
    const QRectF r = pageRect();
    const double s = viewScale();
    // A plain scale plus offset with a scale always above 0, so toPage can always invert it.
    return QTransform(s, 0, 0, s, r.x(), r.y());
}

QPointF LayerCanvas::toPage(QPointF widgetPos) const
{
    return pageToWidget().inverted().map(widgetPos);
}

// Hidden layers and invalid indices are not editable either, and every drag path checks this
// first.
bool LayerCanvas::editable(int index) const
{
    // The background is never moved, resized or turned.
    return interactive_ && index > 0 && stack_->isValid(index) && stack_->layer(index).Visible;
}

// Only the current layer's corners count, and only in move-and-resize mode. Corners are numbered
// clockwise from the top-left, so k and (k + 2) % 4 are opposite; on a tiny box the first corner
// that matches wins.
int LayerCanvas::handleAt(QPointF widgetPos) const
{
    if (!editable(current_) || mode_ != MoveAndResize)
        return -1;
    const QRectF box = pageToWidget().mapRect(QRectF(stack_->layer(current_).box()));
    const QPointF corners[4] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int k = 0; k < 4; ++k)
        if (std::abs(widgetPos.x() - corners[k].x()) <= kHandle + 2 &&
            std::abs(widgetPos.y() - corners[k].y()) <= kHandle + 2)
            return k;
    return -1;
}

// Gives the size the picture is drawn at before turning, chosen so that its turned bounding box
// equals Width x Height. For a 100x50 picture at 90 degrees in a 50x100 box: c = 0, s = 1, kx =
// 50/50 = 1, ky = 100/100 = 1, giving 100x50. Without a picture, Width and Height (at least 1)
// stand in for its size.
QSizeF LayerCanvas::unturnedSize(const Layer &l, double *kxOut, double *kyOut)
{
    const double pw = l.picture.isNull() ? qMax(1, l.Width) : l.picture.width();
    const double ph = l.picture.isNull() ? qMax(1, l.Height) : l.picture.height();
    double kx = l.Width / pw, ky = l.Height / ph;
    if (l.Rotation != 0) {
        const double rad = l.Rotation * M_PI / 180.0;
        const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
        kx = l.Width / qMax(1e-9, pw * c + ph * s);
        ky = l.Height / qMax(1e-9, pw * s + ph * c);
    }
    if (kxOut)
        *kxOut = kx;
    if (kyOut)
        *kyOut = ky;
    return QSizeF(pw * kx, ph * ky);
}

void LayerCanvas::updateCursor(QPointF widgetPos)
{
    // Checked in order of priority: not interactive, turning, a resize handle under the pointer or
    // being dragged, moving, and finally an open hand over an editable layer.
    if (!interactive_) {
        unsetCursor();
        return;
    }
    if (drag_ == Drag::Rotate || (mode_ == RotateOnly && editable(current_))) {
        setCursor(Qt::CrossCursor);
        return;
    }
    const int h = drag_ == Drag::Resize ? handle_ : handleAt(widgetPos);
    if (h >= 0) {
        setCursor(h == 0 || h == 2 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        return;
    }
    if (drag_ == Drag::Move) {
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    const int hit = stack_->layerAt(toPage(widgetPos));
    setCursor(editable(hit) ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// ---- painting ----

void LayerCanvas::drawLayer(QPainter &p, int index, bool interacting)
{
    // The painter already carries pageToWidget, so positions here are in page pixels. The cached
    // copy is sized in device pixels (view scale times device pixel ratio), so it lands about 1:1
    // on screen; for example, a 400x300 shown size at scale 0.5 and ratio 2 wants 400x300.
    const Layer &l = stack_->layer(index);
    if (l.picture.isNull() || l.Width <= 0 || l.Height <= 0)
        return;
    double kx = 1, ky = 1;
    const QSizeF shown = unturnedSize(l, &kx, &ky);
    const double scale = viewScale() * devicePixelRatioF();
    const QSize want(qMax(1, int(std::ceil(shown.width() * scale))),
                     qMax(1, int(std::ceil(shown.height() * scale))));

    // A picture much larger than its display is scaled once and kept; while
    // the user drags, the last scaled copy is stretched instead.
    Cached &c = cache_[index];
    const bool stale = c.key != l.picture.cacheKey() || c.crop != l.crop || c.size != want;
    // While dragging, a cached copy of the same picture is reused even when its crop or wanted
    // size differs; the repaint after release rebuilds it.
    if (stale && !(interacting && c.key == l.picture.cacheKey() && !c.image.isNull())) {
        c.key = l.picture.cacheKey();
        c.crop = l.crop;
        c.size = want;
        const QImage picture = stack_->shownPicture(index);
        // An equal size skips scaling and uses the picture as it is.
        c.image = (want == picture.size())
                      ? picture
                      : picture.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::Antialiasing, l.Rotation != 0);
    // Qt's rotate turns clockwise on screen while Rotation counts counter-clockwise, hence the
    // minus. The picture is drawn centred at its unturned size, so its turned outline fills the
    // layer's box.
    p.translate(l.PosX + l.Width / 2.0, l.PosY + l.Height / 2.0);
    if (l.Rotation != 0)
        p.rotate(-l.Rotation);
    p.drawImage(QRectF(-shown.width() / 2.0, -shown.height() / 2.0, shown.width(), shown.height()), c.image);
    p.restore();
}

void LayerCanvas::drawSelection(QPainter &p)
{
    if (!editable(current_))
        return;
    const QTransform t = pageToWidget();
    const QColor accent = palette().color(QPalette::Highlight);
    const Layer &l = stack_->layer(current_);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The picture's own outline, turned with it.
    if (l.Rotation != 0) {
        QPen dashed(accent, 1, Qt::DashLine);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(t.map(stack_->outline(current_)));
    }
    // The box is inset by half a pixel on each side so the stroke, which is centred on the path,
    // stays inside the layer's box.
    const QRectF box = t.mapRect(QRectF(l.box())).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(accent, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    // The squares sit on the same four corners that handleAt tests.
    if (mode_ == MoveAndResize) {
        p.setBrush(Qt::white);
        p.setPen(QPen(accent, 1.5));
        for (QPointF c : {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()})
            p.drawRect(QRectF(c.x() - kHandle, c.y() - kHandle, 2 * kHandle, 2 * kHandle));
    } else {
        // Rotation mode: a turning arrow round the centre.
        const QPointF c = box.center();
        // The radius is a quarter of the box's smaller side, kept between 10 and 28 widget pixels.
        const double r = qBound(10.0, qMin(box.width(), box.height()) / 4.0, 28.0);
        QPainterPath arc;
        // The arc starts at 30 degrees and sweeps 280 degrees counter-clockwise, ending at 310
        // degrees, where the arrowhead goes.
        arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 30);
        arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 30, 280);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(arc);
        p.setPen(QPen(accent, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(arc);
        const QPointF tip = arc.pointAtPercent(1.0);
        // The end angle in radians. The arc's tangent there, (-sin a, -cos a) in screen
        // coordinates, points the arrowhead along the turn; the head reaches 7 pixels ahead and 5
        // pixels to each side.
        const double a = (30 + 280) * M_PI / 180.0;
        const QPointF along(-std::sin(a), -std::cos(a)); // direction of travel, counter-clockwise
        const QPointF side(along.y(), -along.x());
        QPolygonF head({tip + along * 7, tip + side * 5, tip - side * 5});
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        p.drawPolygon(head);
        p.drawEllipse(c, 2.5, 2.5);
    }
    p.restore();
}

void LayerCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor face = palette().color(QPalette::Window);
    p.fillRect(rect(), face);
    if (page_.isEmpty())
        return;

    const QRectF page = pageRect();
    // A soft shadow lifts the page off the face.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // The shadow rings are drawn from the largest inwards, each one a pixel lower than the last.
    // Fitted gives 2 rings of alpha 30; at 1:1, 6 rings whose alpha rises from 10 at the outside
    // to 25 next to the page.
    const int depth = fit_ ? 2 : 6;
    for (int k = depth; k >= 1; --k) {
        p.setBrush(QColor(0, 0, 0, fit_ ? 30 : 10 + 3 * (depth - k)));
        p.drawRoundedRect(page.adjusted(-k + 1, -k + 2, k - 1, k + 1), k, k);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // The page is filled white first, so transparent parts of the layers show white.
    p.fillRect(page, Qt::white);

    const bool interacting = drag_ != Drag::None;
    const QTransform t = pageToWidget();
    p.save();
    p.setClipRect(page);
    p.setTransform(t);
    // Index 0 is drawn first, so higher layers paint over lower ones.
    for (int i = 0; i < stack_->count(); ++i)
        if (stack_->layer(i).Visible)
            drawLayer(p, i, interacting);
    p.restore();

    if (interactive_ && editable(current_)) {
        // What of the selected layer lies beyond the page, faintly, so it can be found and pulled back.
        QRegion outside(rect());
        outside -= page.toAlignedRect();
        p.save();
        p.setClipRegion(outside);
        p.setOpacity(0.35);
        p.setTransform(t);
        drawLayer(p, current_, interacting);
        p.restore();
        drawSelection(p);
    }
}

// ---- mouse ----

void LayerCanvas::mousePressEvent(QMouseEvent *event)
{
    // Any press takes focus, so keys reach keyPressEvent afterwards.
    setFocus(Qt::MouseFocusReason);
    // Other buttons, or a canvas with no page, go to QFrame with no selection and no drag.
    if (!interactive_ || event->button() != Qt::LeftButton || page_.isEmpty()) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Before anything moves: the layout keeps the design as it was for undo.
    emit mousePressed();
    const QPointF pos = event->position();
    pressPage_ = toPage(pos);
    // Handles are tested first, so a press on a handle keeps the current layer even when another
    // layer lies on top of it.
    handle_ = handleAt(pos);
    int target = current_;
    if (handle_ < 0) {
        // In rotation mode, a press on nothing or on the background keeps the current layer; a
        // press on another layer selects that layer.
        const int hit = stack_->layerAt(pressPage_);
        // In rotation mode a press anywhere turns the selected layer, as long as it is one that turns.
        if (!(mode_ == RotateOnly && editable(current_) && (hit < 0 || hit == 0)))
            target = hit;
    }
    // A press on nothing starts no drag and leaves the current layer as it was.
    if (target < 0) {
        drag_ = Drag::None;
        return;
    }
    // Only a press on a handle of the current layer emits nothing; any other press announces the
    // selection, even when the layer is the same.
    if (target != current_ || handle_ < 0) {
        current_ = target;
        emit layerNotify(current_, ielSelected);
    }
    // The background and hidden layers can be selected but not dragged.
    if (!editable(current_)) {
        drag_ = Drag::None;
        update();
        return;
    }
    // Every move works from this snapshot and the press point, not from the last move, so rounding
    // never builds up.
    start_ = stack_->layer(current_);
    if (mode_ == RotateOnly) {
        drag_ = Drag::Rotate;
        const QPointF centre(start_.PosX + start_.Width / 2.0, start_.PosY + start_.Height / 2.0);
        startAngle_ = AngleOf(pressPage_ - centre);
        // The turning angle and the picture's scale are fixed at the press, so the picture keeps
        // its size while its box changes.
        unturnedSize(start_, &scaleX_, &scaleY_);
    } else {
        drag_ = handle_ >= 0 ? Drag::Resize : Drag::Move;
    }
    updateCursor(pos);
    update();
}

void LayerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // With no drag in progress, moves only update the cursor.
    if (drag_ == Drag::None || !stack_->isValid(current_)) {
        updateCursor(pos);
        return;
    }
    const QPointF now = toPage(pos);
    const QPointF d = now - pressPage_;
    Layer &l = stack_->layer(current_);
    switch (drag_) {
    case Drag::Move:
        l.PosX = start_.PosX + Round(d.x());
        l.PosY = start_.PosY + Round(d.y());
        update();
        emit layerNotify(current_, ielMoved);
        break;
    case Drag::Resize: {
        // The corner opposite the handle stays put.
        const QRectF b(start_.box());
        const QPointF corners[4] = {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()};
        const QPointF anchor = corners[(handle_ + 2) % 4];
        // The dragged corner follows the mouse. With the aspect locked, a 200x100 box pulled to
        // 300x110 gives f = max(1.5, 1.1) = 1.5, so the result is 300x150.
        const QPointF moved = corners[handle_] + d;
        double w = std::abs(moved.x() - anchor.x());
        double h = std::abs(moved.y() - anchor.y());
        if (aspectLocked_ && b.width() > 0 && b.height() > 0) {
            // The side that moved the most leads; the other follows the proportions.
            const double f = qMax(w / b.width(), h / b.height());
            w = b.width() * f;
            h = b.height() * f;
        }
        // Neither side goes below kMinSide layout pixels.
        w = qMax<double>(w, kMinSide);
        h = qMax<double>(h, kMinSide);
        // The handle's side decides the direction: dragging past the anchor does not flip the layer.
        const bool left = handle_ == 0 || handle_ == 3, top = handle_ == 0 || handle_ == 1;
        // For handle 0 (top-left) with its anchor at (300, 200), w = 50 and h = 40 give a position
        // of (250, 160). Even when the mouse passes the anchor, the box stays to the left of it
        // and above it.
        l.PosX = Round(left ? anchor.x() - w : anchor.x());
        l.PosY = Round(top ? anchor.y() - h : anchor.y());
        l.Width = Round(w);
        l.Height = Round(h);
        update();
        emit layerNotify(current_, ielResized);
        break;
    }
    case Drag::Rotate: {
        // The centre comes from the snapshot, so it stays fixed for the whole turn.
        const QPointF centre(start_.PosX + start_.Width / 2.0, start_.PosY + start_.Height / 2.0);
        // The new angle is the starting rotation plus how far the pointer has swung around the
        // centre since the press.
        double angle = start_.Rotation + AngleOf(now - centre) - startAngle_;
        if (event->modifiers() & Qt::ShiftModifier)
            angle = std::round(angle / 15.0) * 15.0; // steady steps for a straight result
        // fmod keeps the angle inside (-360, 360) and keeps its sign.
        angle = std::fmod(angle, 360.0);
        l.Rotation = angle;
        // The box grows and shrinks with the turned outline; its centre stays.
        const double pw = l.picture.isNull() ? qMax(1, start_.Width) : l.picture.width();
        const double ph = l.picture.isNull() ? qMax(1, start_.Height) : l.picture.height();
        const double rad = angle * M_PI / 180.0;
        const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
        // The bounding box of the picture, scaled by the factors fixed at the press, turned by the
        // new angle: a 100x50 picture at scale 1 and 90 degrees gives 50x100.
        const double w = scaleX_ * pw * c + scaleY_ * ph * s;
        const double h = scaleX_ * pw * s + scaleY_ * ph * c;
        l.Width = qMax(1, Round(w));
        l.Height = qMax(1, Round(h));
        // The box is re-centred on the fixed centre after its size changes.
        l.PosX = Round(centre.x() - l.Width / 2.0);
        l.PosY = Round(centre.y() - l.Height / 2.0);
        update();
        emit layerNotify(current_, ielRotated);
        break;
    }
    case Drag::None:
        break;
    }
}

void LayerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // mouseReleased is emitted on every release, including releases that started no drag or came
    // from other buttons. The repaint after a drag rebuilds the cached copies, since interacting
    // is false again.
    const bool wasDragging = drag_ != Drag::None;
    drag_ = Drag::None;
    handle_ = -1;
    if (wasDragging)
        update(); // scale the pictures properly again
    updateCursor(event->position());
    emit mouseReleased();
}

void LayerCanvas::leaveEvent(QEvent *event)
{
    // During a drag the cursor is kept, so it stays right when the pointer comes back.
    if (drag_ == Drag::None)
        unsetCursor();
    QFrame::leaveEvent(event);
}

// ---- keys ----

void LayerCanvas::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeats are dropped, so a held key sends one keyDown and one keyUp. Key events are
    // always accepted, so they do not reach the parent.
    if (!event->isAutoRepeat())
        emit keyDown(event->key());
    event->accept();
}

void LayerCanvas::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        emit keyUp(event->key());
    event->accept();
}

// ---- drops ----

bool LayerCanvas::acceptsMime(const QMimeData *mime)
{
    // Only the program's own drags (gallery items, the shape editor's character
    // box); text and file names from elsewhere would replay the last drop.
    return mime && mime->hasFormat(QString::fromLatin1(ThumbnailList::ItemMimeType));
}

void LayerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // dragEntered fires once when a drag enters; dragMoveEvent has to accept again on every move
    // for the drop to stay possible.
    if (acceptsMime(event->mimeData())) {
        event->acceptProposedAction();
        emit dragEntered();
    } else {
        event->ignore();
    }
}

void LayerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsMime(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LayerCanvas::dropEvent(QDropEvent *event)
{
    if (!acceptsMime(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The whole MIME data is passed on; reading the dropped item is left to whatever receives the
    // signal.
    emit dropped(event->mimeData());
}

} // namespace mtv
