/*
 * Draws the collage editor's overlay over the zoomed collage and turns pointer, wheel, key,
 * context-menu and drop events into calls on a ResultEditor. A left press picks a gesture (pan,
 * move, scale, rotate or swap) and takes a screen-scale "ghost" copy of the selected photo. Each
 * move only changes ghostTransform_ and repaints, so the photo seems to follow the pointer. The
 * release turns the whole travel since the press into a single editor call in picture units. The
 * ghost stays on screen until the editor reports a new image. With no editor, or one that is not
 * active, events go to ZoomImageView unchanged.
 */
#include "output/ui/ResultView.h"

#include "common/ui/ThumbnailList.h"
#include "engine/ui/ResultEditor.h"
#include "settings/LanguageIO.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>

namespace mtv {

namespace {

constexpr double Pi = 3.14159265358979323846;

double Distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double AngleDegrees(const QPointF &from, const QPointF &to)
{
    // Angle of the vector from→to in view coordinates, -180..180; since y points down, a growing
    // angle turns clockwise on screen.
    return std::atan2(to.y() - from.y(), to.x() - from.x()) * 180 / Pi;
}

// The turn the pointer made about centre from press to now, in the plan's sense
// (counter-clockwise positive on a page whose y axis points down).
int TurnDegrees(const QPointF &centre, const QPointF &press, const QPointF &now)
{
    // Press minus now, because y points down, and wrapped into -180..180 so that crossing the ±180
    // line gives no jump: press at 170°, now at -170° gives 340, then -20, a 20° clockwise turn.
    double d = AngleDegrees(centre, press) - AngleDegrees(centre, now);
    while (d > 180)
        d -= 360;
    while (d < -180)
        d += 360;
    return int(std::lround(d));
}

// Each wheel notch scales the photo by this much.
constexpr double WheelStep = 1.05;

} // namespace

ResultView::ResultView(QWidget *parent) : ZoomImageView(parent)
{
    // StrongFocus lets both a click and Tab give the view the keys it edits with.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // The viewport lies over the picture where the drags arrive, so it accepts drops as well as
    // the view.
    viewport()->setAcceptDrops(true);
}

void ResultView::setEditor(ResultEditor *editor)
{
    if (editor_)
        editor_->disconnect(this);
    editor_ = editor;
    if (!editor_)
        return;
    // Selection and plan changes alter only the overlay, so a repaint of the viewport is enough.
    connect(editor_, &ResultEditor::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(editor_, &ResultEditor::planChanged, viewport(), qOverload<>(&QWidget::update));
    // The rendered region replaces the copy that followed the pointer.
    connect(editor_, &ResultEditor::imageChanged, this, [this] {
        ghostShown_ = false;
        ghost_ = QImage();
    });
}

bool ResultView::editing() const
{
    return editor_ && editor_->isActive();
}

void ResultView::beginSwap()
{
    // Armed only with a photo selected; the next left press then swaps it with the photo under the
    // pointer (see mousePressEvent).
    swapPending_ = editing() && editor_->selected() >= 0;
    if (swapPending_)
        viewport()->setCursor(Qt::PointingHandCursor);
}

int ResultView::photoAtView(const QPointF &position) const
{
    // -1 when not editing or when no photo lies at the point; the editor is asked in picture
    // coordinates.
    return editing() ? editor_->photoAt(toPicture(position)) : -1;
}

QPolygonF ResultView::outlineInView(int index) const
{
    // The photo's corners in view coordinates; empty while not editing.
    QPolygonF out;
    if (editing())
        for (const QPointF &p : editor_->outline(index))
            out << toView(p);
    return out;
}

QPolygonF ResultView::cornerHandles() const
{
    return editing() ? outlineInView(editor_->selected()) : QPolygonF();
}

QPointF ResultView::centreInView() const
{
    const QPolygonF corners = cornerHandles();
    // Fewer than four corners means no selection; otherwise the centre is the middle of the
    // diagonal corners[0]–corners[2], which holds for a turned photo too.
    if (corners.size() < 4)
        return {};
    return (corners[0] + corners[2]) / 2;
}

QPointF ResultView::turnHandle() const
{
    const QPolygonF corners = cornerHandles();
    if (corners.size() < 4)
        return {};
    // Beyond the middle of the top edge, away from the photo's centre.
    const QPointF mid = (corners[0] + corners[1]) / 2;
    // The handle sits TurnHandleDistance past the top edge's middle along the line from the
    // centre: mid (100,50), centre (100,150) puts it at (100, 50 - TurnHandleDistance).
    const QPointF centre = (corners[0] + corners[2]) / 2;
    const double length = Distance(mid, centre);
    // A photo with no height has no direction away from its centre; the handle then sits on the
    // edge itself.
    if (length < 1e-6)
        return mid;
    return mid + (mid - centre) * (TurnHandleDistance / length);
}

// ---- painting ----

void ResultView::paintEvent(QPaintEvent *event)
{
    // The base class draws the picture first; the overlay goes on top of it, and only while
    // editing.
    ZoomImageView::paintEvent(event);
    if (!editing())
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing, true);
    // The ghost is drawn before the marks and outlines, so they stay visible over it.
    if (ghostShown_)
        paintGhost(p);

    const CollagePlan &plan = editor_->plan();
    // Pinned photos carry a small mark in the editor, never in the result.
    for (int i = 0; i < plan.photos.size(); ++i) {
        if (!plan.photos.at(i).pinned)
            continue;
        const QPolygonF corners = outlineInView(i);
        if (corners.size() < 4)
            continue;
        // Inside the photo's top right corner, whichever way it is turned.
        const QPointF inward = corners[3] - corners[1];
        const double length = Distance(corners[1], corners[3]);
        // Along the diagonal from corner 1 toward corner 3, 16 px in, or a third of the diagonal
        // for small photos, so the mark stays inside the photo.
        const QPointF at =
            length > 0 ? corners[1] + inward * (std::min(16.0, length / 3) / length) : corners[1];
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(at, 6, 6);
        p.drawLine(at + QPointF(0, 6), at + QPointF(0, 13));
    }

    // Highlights the photo a Ctrl-drag or a dragged file would land on.
    if (dropTarget_ >= 0) {
        const QPolygonF corners = outlineInView(dropTarget_);
        p.setPen(QPen(QColor(40, 160, 255), 3));
        p.setBrush(QColor(40, 160, 255, 60));
        p.drawPolygon(corners);
    }

    const QPolygonF corners = cornerHandles();
    if (corners.size() < 4)
        return;
    // During a drag the outline and handles are drawn through the ghost's transform, so they
    // follow the pointer before the editor has changed anything.
    const bool dragged =
        gesture_ == Gesture::Move || gesture_ == Gesture::Scale || gesture_ == Gesture::Rotate;
    const QTransform drag = dragged ? ghostTransform_ : QTransform();
    const QPolygonF shown = drag.map(corners);
    // A light line over a dark one: visible on any photo.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 160), 3));
    p.drawPolygon(shown);
    p.setPen(QPen(Qt::white, 1.5, Qt::DashLine));
    p.drawPolygon(shown);
    // In swap mode the outline shows which photo is chosen, but no handles are drawn, as none can
    // be grabbed.
    if (gesture_ == Gesture::Swap || swapPending_)
        return;
    const QPointF turn = drag.map(turnHandle());
    const QPointF topMid = (shown[0] + shown[1]) / 2;
    p.setPen(QPen(Qt::white, 1.5));
    p.drawLine(topMid, turn);
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(QColor(255, 255, 255));
    const double h = HandleSize / 2.0;
    // Each corner handle is a HandleSize square centred on the corner.
    for (const QPointF &c : shown)
        p.drawRect(QRectF(c.x() - h, c.y() - h, HandleSize, HandleSize));
    p.setBrush(QColor(60, 170, 90));
    p.drawEllipse(turn, h + 1, h + 1);
}

void ResultView::startGhost()
{
    // Reset first, so a gesture that finds no photo leaves no ghost and no offset from the
    // previous gesture.
    ghostTransform_ = QTransform();
    ghostOutline_ = cornerHandles();
    ghost_ = QImage();
    if (!editing() || ghostOutline_.size() < 4 || image().isNull())
        return;
    // The photo as it is drawn now, at the screen's scale: cheap to move about while the print
    // resolution catches up.
    const QRectF picture = editor_->selectedOutline().boundingRect();
    // The selected photo's bounding box in picture pixels, cut to the image; scaled by scale() it
    // matches the outline, which is in view pixels.
    const QRect source = picture.toAlignedRect().intersected(image().rect());
    if (source.isEmpty())
        return;
    const QSize target(std::max(1, int(std::lround(source.width() * scale()))),
                       std::max(1, int(std::lround(source.height() * scale()))));
    QImage cut = image().copy(source).scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Premultiplied ARGB so the clipped painting below can leave the area outside the photo
    // transparent.
    cut = cut.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only the photo itself: what lies around it in its bounding box stays behind.
    QImage masked(cut.size(), QImage::Format_ARGB32_Premultiplied);
    masked.fill(Qt::transparent);
    QPainter m(&masked);
    QPainterPath path;
    // The outline is moved into the cut's own coordinates; ghostOrigin_ remembers where the cut's
    // top-left lies in the view for paintGhost.
    const QPointF origin = toView(source.topLeft());
    ghostOrigin_ = origin;
    path.addPolygon(ghostOutline_.translated(-origin));
    path.closeSubpath();
    m.setClipPath(path);
    m.drawImage(0, 0, cut);
    m.end();
    ghost_ = masked;
}

void ResultView::paintGhost(QPainter &painter) const
{
    if (ghost_.isNull() || ghostOutline_.size() < 4)
        return;
    painter.save();
    // The transform is combined with the painter's own, so the ghost moves in view pixels from its
    // origin.
    painter.setTransform(ghostTransform_, true);
    painter.setOpacity(0.9);
    painter.drawImage(ghostOrigin_, ghost_);
    painter.restore();
}

// ---- pointer ----

void ResultView::mousePressEvent(QMouseEvent *event)
{
    // A click gives the view focus, so the arrow and edit keys reach it afterwards.
    setFocus(Qt::MouseFocusReason);
    const QPointF at = event->position();
    // Holding Space, or any button other than the left, pans even over a photo.
    if (!editing() || event->button() != Qt::LeftButton || spaceHeld_) {
        if (event->button() == Qt::LeftButton)
            gesture_ = Gesture::Pan;
        ZoomImageView::mousePressEvent(event);
        return;
    }
    // pressAt_ stays fixed for the whole gesture; every move and the release measure from it.
    pressAt_ = pointerAt_ = at;
    // A press after "swap" was chosen in the menu ends swap mode whatever it hits, and swaps only
    // when it lands on a photo.
    if (swapPending_) {
        swapPending_ = false;
        viewport()->unsetCursor();
        const int other = photoAtView(at);
        if (other >= 0)
            editor_->swapWith(other);
        gesture_ = Gesture::None;
        return;
    }
    // The handles of the photo already selected come first: they may lie over another photo.
    const QPolygonF corners = cornerHandles();
    if (corners.size() == 4) {
        // The handles of the selected photo are tested before any photo, the turn handle first,
        // each within HandleSize of the press, more than the half size they are drawn with.
        const double reach = HandleSize;
        if (Distance(turnHandle(), at) <= reach) {
            gesture_ = Gesture::Rotate;
            startGhost();
            return;
        }
        for (const QPointF &c : corners)
            if (Distance(c, at) <= reach) {
                gesture_ = Gesture::Scale;
                startGhost();
                return;
            }
    }
    // selectAt selects the photo under the pointer and reports a miss with a negative index; a
    // press on empty space pans.
    if (editor_->selectAt(toPicture(at)) < 0) {
        gesture_ = Gesture::Pan;
        ZoomImageView::mousePressEvent(event);
        return;
    }
    gesture_ = event->modifiers() & Qt::ControlModifier ? Gesture::Swap : Gesture::Move;
    startGhost();
    // Only a move shows the ghost at once; scale and rotate show it from the first pointer move.
    ghostShown_ = gesture_ == Gesture::Move;
}

void ResultView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    switch (gesture_) {
    case Gesture::Pan:
    case Gesture::None:
        ZoomImageView::mouseMoveEvent(event);
        return;
    case Gesture::Move:
        // A plain shift by the pointer's travel in view pixels.
        ghostTransform_ = QTransform::fromTranslate(at.x() - pressAt_.x(), at.y() - pressAt_.y());
        ghostShown_ = true;
        break;
    case Gesture::Swap:
        // The selected photo itself is never a drop target.
        dropTarget_ = photoAtView(at);
        if (dropTarget_ == editor_->selected())
            dropTarget_ = -1;
        break;
    case Gesture::Scale: {
        const QPointF c = centreInView();
        const double from = Distance(c, pressAt_);
        // The ratio of the pointer's distances from the centre: 50 px at the press and 75 px now
        // scales by 1.5; a press on the centre itself keeps 1.
        const double factor = from > 0 ? Distance(c, at) / from : 1;
        ghostTransform_ = QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(factor, factor) *
                          QTransform::fromTranslate(c.x(), c.y());
        ghostShown_ = true;
        break;
    }
    case Gesture::Rotate: {
        const QPointF c = centreInView();
        QTransform t;
        t.translate(c.x(), c.y());
        // Negated: the turn counts counter-clockwise as positive, while QTransform::rotate turns
        // clockwise on a y-down screen.
        t.rotate(-TurnDegrees(c, pressAt_, at));
        t.translate(-c.x(), -c.y());
        ghostTransform_ = t;
        ghostShown_ = true;
        break;
    }
    }
    pointerAt_ = at;
    viewport()->update();
}

void ResultView::mouseReleaseEvent(QMouseEvent *event)
{
    const Gesture gesture = gesture_;
    // Cleared before anything else, so every path out of the release leaves no gesture running.
    gesture_ = Gesture::None;
    const QPointF at = event->position();
    if (gesture == Gesture::Pan || gesture == Gesture::None || !editing()) {
        ZoomImageView::mouseReleaseEvent(event);
        return;
    }
    bool changed = false;
    switch (gesture) {
    case Gesture::Move: {
        // View pixels over scale() give picture pixels: 30 px dragged at scale 0.5 moves the photo
        // 60 px.
        const QPointF delta = (at - pressAt_) / scale();
        changed = editor_->moveBy(int(std::lround(delta.x())), int(std::lround(delta.y())));
        break;
    }
    case Gesture::Swap: {
        const int other = photoAtView(at);
        dropTarget_ = -1;
        if (other >= 0 && other != editor_->selected())
            changed = editor_->swapWith(other);
        break;
    }
    case Gesture::Scale: {
        const QPointF c = centreInView();
        const double from = Distance(c, pressAt_);
        if (from > 0)
            changed = editor_->scaleBy(Distance(c, at) / from);
        break;
    }
    case Gesture::Rotate:
        changed = editor_->rotateBy(TurnDegrees(centreInView(), pressAt_, at));
        break;
    default:
        break;
    }
    // The moved copy stays where the photo went until its region is rendered.
    if (!changed || gesture == Gesture::Swap) {
        ghostShown_ = false;
        ghost_ = QImage();
    }
    viewport()->update();
}

void ResultView::wheelEvent(QWheelEvent *event)
{
    if (editing() && editor_->selected() >= 0 && (event->modifiers() & Qt::ControlModifier)) {
        // 120 units of angleDelta make one notch: two notches scale by 1.05² = 1.1025, and a
        // negative count shrinks the photo.
        const double notches = event->angleDelta().y() / 120.0;
        if (notches != 0)
            editor_->scaleBy(std::pow(WheelStep, notches));
        event->accept();
        return;
    }
    ZoomImageView::wheelEvent(event);
}

// ---- keys ----

bool ResultView::focusNextPrevChild(bool next)
{
    // Tab walks through the photos while there are photos to walk through.
    if (editing() && !editor_->plan().photos.isEmpty())
        return false;
    // Returning false keeps Tab in the view, where keyPressEvent turns it into selectNext.
    return ZoomImageView::focusNextPrevChild(next);
}

void ResultView::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeats are ignored, so holding Space keeps panning on until it is released.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = true;
        event->accept();
        return;
    }
    if (!editing()) {
        ZoomImageView::keyPressEvent(event);
        return;
    }
    ResultEditor &e = *editor_;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    // One screen pixel at the zoom shown; Shift ten of them.
    const int step = std::max(1, int(std::lround(1 / scale()))) * (shift ? 10 : 1);
    const bool photoKey = event->key() == Qt::Key_Delete || event->key() == Qt::Key_PageUp ||
                          event->key() == Qt::Key_PageDown || event->key() == Qt::Key_Left ||
                          event->key() == Qt::Key_Right || event->key() == Qt::Key_Up ||
                          event->key() == Qt::Key_Down || event->key() == Qt::Key_BracketLeft ||
                          event->key() == Qt::Key_BracketRight;
    // Without a selection the arrows and page keys scroll the view as before.
    if (photoKey && e.selected() < 0) {
        ZoomImageView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Tab:
        e.selectNext(false);
        break;
    case Qt::Key_Backtab:
        e.selectNext(true);
        break;
    case Qt::Key_Escape:
        swapPending_ = false;
        viewport()->unsetCursor();
        e.select(-1);
        break;
    case Qt::Key_Delete:
        e.remove();
        break;
    case Qt::Key_PageUp:
        e.bringToFront();
        break;
    case Qt::Key_PageDown:
        e.sendToBack();
        break;
    case Qt::Key_BracketLeft:
        // Positive is counter-clockwise: "[" turns left and "]" right, 15° with Shift instead of
        // 1°.
        e.rotateBy(shift ? 15 : 1);
        break;
    case Qt::Key_BracketRight:
        e.rotateBy(shift ? -15 : -1);
        break;
    case Qt::Key_Left:
        e.moveBy(-step, 0);
        break;
    case Qt::Key_Right:
        e.moveBy(step, 0);
        break;
    case Qt::Key_Up:
        e.moveBy(0, -step);
        break;
    case Qt::Key_Down:
        e.moveBy(0, step);
        break;
    case Qt::Key_Z:
        // Without Ctrl, Z and Y are left to the base class.
        if (!ctrl) {
            ZoomImageView::keyPressEvent(event);
            return;
        }
        if (shift)
            e.redo();
        else
            e.undo();
        break;
    case Qt::Key_Y:
        if (!ctrl) {
            ZoomImageView::keyPressEvent(event);
            return;
        }
        e.redo();
        break;
    default:
        ZoomImageView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ResultView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        spaceHeld_ = false;
    ZoomImageView::keyReleaseEvent(event);
}

// ---- context menu ----

QMenu *ResultView::makeContextMenu(const QPoint &position)
{
    if (!editing())
        return nullptr;
    // A right-click first selects the photo under the pointer; off every photo the base class's
    // menu is shown.
    if (editor_->selectAt(toPicture(position)) < 0)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("EditMenu"));
    ResultEditor *e = editor_;
    menu->addAction(iact(115), e, &ResultEditor::bringToFront);
    menu->addAction(iact(116), e, &ResultEditor::sendToBack);
    QAction *pin = menu->addAction(iact(118), e, &ResultEditor::togglePin);
    pin->setCheckable(true);
    // The pin's tick is read from the plan when the menu is built.
    pin->setChecked(e->plan().photos.at(e->selected()).pinned);
    menu->addAction(iact(122), this, &ResultView::beginSwap);
    // The library's pictures, by name: the chosen one takes the photo's place.
    QMenu *replace = menu->addMenu(iact(121));
    replace->setObjectName(QStringLiteral("EditReplaceMenu"));
    // With no library callback set, the submenu is empty and disabled.
    const QStringList files = libraryFiles_ ? libraryFiles_() : QStringList();
    for (const QString &file : files)
        replace->addAction(QFileInfo(file).fileName(), e, [e, file] { e->replaceWith(file); });
    replace->setEnabled(!files.isEmpty());
    menu->addSeparator();
    menu->addAction(iact(117), e, &ResultEditor::remove);
    return menu;
}

void ResultView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu(event->pos());
    if (!menu) {
        ZoomImageView::contextMenuEvent(event);
        return;
    }
    // popup does not block, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- drops: a picture replaces the photo it lands on ----

QString ResultView::droppedFile(const QMimeData *mime) const
{
    if (!mime)
        return {};
    // The first URL that names an existing local file; folders and remote URLs are skipped.
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            return url.toLocalFile();
    return {};
}

void ResultView::dragEnterEvent(QDragEnterEvent *event)
{
    if (editing() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ResultView::dragMoveEvent(QDragMoveEvent *event)
{
    // A drag is accepted only over a photo; the viewport is repainted only when the target
    // changes.
    const int target =
        editing() && !droppedFile(event->mimeData()).isEmpty() ? photoAtView(event->position()) : -1;
    if (target != dropTarget_) {
        dropTarget_ = target;
        viewport()->update();
    }
    if (target >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ResultView::dragLeaveEvent(QDragLeaveEvent *event)
{
    dropTarget_ = -1;
    viewport()->update();
    ZoomImageView::dragLeaveEvent(event);
}

void ResultView::dropEvent(QDropEvent *event)
{
    dropTarget_ = -1;
    const QString file = editing() ? droppedFile(event->mimeData()) : QString();
    const QPointF at = event->position();
    // selectAt selects the photo under the drop point, and replaceWith then replaces that
    // selection; a drop off every photo is refused.
    if (file.isEmpty() || editor_->selectAt(toPicture(at)) < 0) {
        event->ignore();
        viewport()->update();
        return;
    }
    editor_->replaceWith(file);
    event->acceptProposedAction();
}

} // namespace mtv
