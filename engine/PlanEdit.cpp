#include "engine/PlanEdit.h"

#include "engine/PhotoSource.h"
#include "engine/PhotoTreatment.h"
#include "engine/Rotation.h"
#include "engine/ShapeCollage.h"
#include "layout/FaceCrop.h"

#include <QHash>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace mtv {

namespace {

// The photo as the photo loop draws it: its size before the turn (frame
// included), and the turned picture's place and size on the page.
struct DrawnPhoto {
    QSize framed;
    QRect turned;
    QRect shaded;   // turned, grown by the shadow
    int margin = 0; // pixels a reduced decode may change the size by, and antialiasing
};

DrawnPhoto Drawn(const PlannedPhoto &p, const PictureSizeFn &sizes)
{
    QSize picture = sizes ? sizes(p) : QSize();
    if (!picture.isValid() || picture.isEmpty())
        picture = QSize(p.width, p.height);
    const PhotoTreatment t = TreatmentOf(p);
    // Pictures of extreme proportions are drawn at their own size (PreparePhoto).
    QSize size = IsExtremeAspect(picture) ? picture : ShapePhotoSize(picture, t);
    if (t.frameType >= 1 && t.frameType <= 3 && t.frameWidth > 0)
        size += QSize(2 * t.frameWidth, 2 * t.frameWidth);
    DrawnPhoto d;
    d.framed = size;
    const QSize turned = RotatedSize(size, p.rotation);
    // The same integer arithmetic as the photo loop: centred on the box.
    const QPoint topLeft(p.x + (p.width - turned.width()) / 2, p.y + (p.height - turned.height()) / 2);
    d.turned = QRect(topLeft, turned);
    d.shaded = d.turned;
    if (t.shadeRadius > 0 && t.shadeOffset > 0) {
        const int g = ShadowGrowth(t.shadeRadius, t.shadeOffset);
        d.shaded = QRect(topLeft - QPoint(g / 2, g / 2), turned + QSize(g, g));
    }
    // A picture decoded at 1/2 .. 1/8 has its proportions rounded, which moves the fitted side by
    // about its ratio to the other side in pixels.
    const int longer = std::max(size.width(), size.height()),
              shorter = std::max(1, std::min(size.width(), size.height()));
    d.margin = 2 + (longer + shorter - 1) / shorter;
    return d;
}

QRectF PageRect(const CollagePlan &plan)
{
    return QRectF(0, 0, plan.width, plan.height);
}

bool InRange(const CollagePlan &plan, int index)
{
    return index >= 0 && index < int(plan.photos.size());
}

// The largest box side and the farthest corner a plan file allows for the page.
qint64 BoxBound(const CollagePlan &plan)
{
    return 2 * qint64(std::max(plan.width, plan.height));
}
qint64 PlaceBound(const CollagePlan &plan)
{
    return 2 * BoxBound(plan);
}

bool BoxFits(const CollagePlan &plan, const PlannedPhoto &p, qint64 x, qint64 y, qint64 w, qint64 h)
{
    const qint64 bound = BoxBound(plan), far = PlaceBound(plan);
    if (w < 1 || h < 1 || w > bound || h > bound)
        return false;
    if (x < -far || x > far || y < -far || y > far)
        return false;
    // A plan file holds frame and shadow to the box.
    const qint64 own = std::max(w, h);
    return p.frameWidth <= own / 2 && p.shadeRadius <= own && std::abs(p.shadeOffset) <= own;
}

int Folded(qint64 degrees)
{
    qint64 d = degrees % 360;
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return int(d);
}

// Stacking places 0..n - 1 in the present drawing order.
void Renumber(CollagePlan &plan)
{
    const QList<int> order = DrawingOrder(plan);
    for (int i = 0; i < int(order.size()); ++i)
        plan.photos[order[i]].stack = i;
}

int DrawingPlace(const CollagePlan &plan, int index)
{
    return int(DrawingOrder(plan).indexOf(index));
}

// Applies a valid edit; false, and plan untouched, when it is not valid or changes nothing.
bool Edit(CollagePlan &plan, const PlanEdit &e)
{
    if (!InRange(plan, e.index))
        return false;
    PlannedPhoto &p = plan.photos[e.index];
    switch (e.kind) {
    case PlanEdit::Move: {
        if (e.offset.isNull())
            return false;
        const qint64 x = qint64(p.x) + e.offset.x(), y = qint64(p.y) + e.offset.y();
        if (!BoxFits(plan, p, x, y, p.width, p.height))
            return false;
        p.x = int(x);
        p.y = int(y);
        return true;
    }
    case PlanEdit::Scale: {
        if (!std::isfinite(e.factor) || e.factor <= 0 || e.factor > 1e6)
            return false;
        const qint64 w = std::llround(p.width * e.factor), h = std::llround(p.height * e.factor);
        if (w == p.width && h == p.height)
            return false;
        // About the centre: the box grows or shrinks by half the change on each side.
        const qint64 x = p.x + (qint64(p.width) - w) / 2, y = p.y + (qint64(p.height) - h) / 2;
        if (!BoxFits(plan, p, x, y, w, h))
            return false;
        p.x = int(x);
        p.y = int(y);
        p.width = int(w);
        p.height = int(h);
        return true;
    }
    case PlanEdit::Rotate: {
        const int turned = Folded(qint64(p.rotation) + e.degrees);
        if (turned == p.rotation)
            return false;
        p.rotation = turned;
        return true;
    }
    case PlanEdit::BringToFront:
    case PlanEdit::SendToBack: {
        const bool front = e.kind == PlanEdit::BringToFront;
        const int place = DrawingPlace(plan, e.index);
        if (place == (front ? int(plan.photos.size()) - 1 : 0))
            return false;
        const QList<int> order = DrawingOrder(plan);
        p.stack = front ? plan.photos[order.last()].stack + 1 : plan.photos[order.first()].stack - 1;
        Renumber(plan);
        return true;
    }
    case PlanEdit::Replace:
        if (e.file.isEmpty() || e.file == p.file)
            return false;
        // A video frame becomes a picture: its place in the video no longer means anything.
        p.file = e.file;
        p.videoPosition = 0;
        return true;
    case PlanEdit::Swap: {
        if (!InRange(plan, e.other) || e.other == e.index)
            return false;
        PlannedPhoto &q = plan.photos[e.other];
        if (p.file == q.file && p.videoPosition == q.videoPosition &&
            p.effectParams.hueDraw == q.effectParams.hueDraw)
            return false;
        std::swap(p.file, q.file);
        std::swap(p.videoPosition, q.videoPosition);
        std::swap(p.effectParams.hueDraw, q.effectParams.hueDraw);
        return true;
    }
    case PlanEdit::Remove:
        plan.photos.removeAt(e.index);
        Renumber(plan);
        return true;
    case PlanEdit::Pin:
        if (p.pinned == e.pinned)
            return false;
        p.pinned = e.pinned;
        return true;
    }
    return false;
}

// A photo cut to fill its box that shows another picture now: the old picture's cut means nothing
// for the new one, which is cut for the box anew. Without the new picture's size the cut stays.
void Recut(PlannedPhoto &p, const QList<QRectF> &faces, const PictureSizeFn &sizes)
{
    const QSize picture = sizes ? sizes(p) : QSize();
    if (!p.crop.isEmpty() && !picture.isEmpty() && p.width > 0 && p.height > 0)
        p.crop = FaceCropWindow(QSizeF(picture), QSizeF(p.width, p.height), faces);
}

// Photo i of plan shows a picture it did not show before, whose faces the edit may bring. A plan
// that records its pictures' faces (its collage kept them visible) records these too, so the
// print check counts them; a cut photo is cut around the faces known for the picture.
void NewPicture(CollagePlan &plan, int i, const PictureFaces &given, const PictureSizeFn &sizes)
{
    PlannedPhoto &p = plan.photos[i];
    if (!plan.faces.isEmpty() && !p.file.isEmpty() && given.picture.isValid() && !plan.faces.contains(p.file))
        plan.faces.insert(p.file, given);
    const auto known = plan.faces.constFind(p.file);
    Recut(p, known != plan.faces.constEnd() && !p.file.isEmpty() ? known->boxes : given.boxes, sizes);
}

// The photos whose pixels an edit touches, as indices before and after it.
void Touched(const PlanEdit &e, QList<int> *before, QList<int> *after)
{
    switch (e.kind) {
    case PlanEdit::Swap:
        *before = *after = {e.index, e.other};
        return;
    case PlanEdit::Remove:
        *before = {e.index};
        return;
    case PlanEdit::Pin:
        return;
    default:
        *before = *after = {e.index};
        return;
    }
}

double Area(const QPolygonF &polygon)
{
    double twice = 0;
    for (int i = 0, n = int(polygon.size()); i < n; ++i) {
        const QPointF &a = polygon[i], &b = polygon[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

} // namespace

PictureSizeFn PictureSizesFrom(PhotoSource &source, QSize videoFrameSize)
{
    auto known = std::make_shared<QHash<QString, QSize>>();
    return [&source, known, videoFrameSize](const PlannedPhoto &p) -> QSize {
        if (p.file.isEmpty())
            return videoFrameSize;
        auto it = known->constFind(p.file);
        if (it == known->constEnd())
            it = known->insert(p.file, source.pictureSize(p.file));
        return *it;
    };
}

QPolygonF PhotoOutline(const CollagePlan &plan, int index, const PictureSizeFn &sizes)
{
    if (!InRange(plan, index))
        return {};
    const PlannedPhoto &p = plan.photos[index];
    const DrawnPhoto d = Drawn(p, sizes);
    const QPointF centre = QRectF(d.turned).center();
    const double w = d.framed.width() / 2.0, h = d.framed.height() / 2.0;
    // Positive turns are counter-clockwise on the page, whose y axis points down.
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(-p.rotation);
    return turn.map(QPolygonF({QPointF(-w, -h), QPointF(w, -h), QPointF(w, h), QPointF(-w, h)}));
}

QRect PhotoExtent(const CollagePlan &plan, int index, const PictureSizeFn &sizes)
{
    if (!InRange(plan, index))
        return {};
    const DrawnPhoto d = Drawn(plan.photos[index], sizes);
    const QRect grown = d.shaded.adjusted(-d.margin, -d.margin, d.margin, d.margin);
    return grown.intersected(QRect(0, 0, plan.width, plan.height));
}

int EffectiveDpi(const CollagePlan &plan, int index, const PictureSizeFn &sizes)
{
    if (!InRange(plan, index) || plan.dpi <= 0 || !sizes)
        return 0;
    const PlannedPhoto &p = plan.photos[index];
    const QSize picture = sizes(p);
    if (!picture.isValid() || picture.isEmpty())
        return 0;
    // The picture is resampled to this width, the frame's inner band included.
    const QSize drawn = IsExtremeAspect(picture) ? picture : ShapePhotoSize(picture, TreatmentOf(p));
    if (drawn.width() <= 0)
        return 0;
    return int(std::lround(double(picture.width()) * plan.dpi / drawn.width()));
}

int PhotoAt(const CollagePlan &plan, QPointF point, const PictureSizeFn &sizes)
{
    if (!PageRect(plan).contains(point))
        return -1;
    const QList<int> order = DrawingOrder(plan);
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (PhotoOutline(plan, *it, sizes).containsPoint(point, Qt::OddEvenFill))
            return *it;
    return -1;
}

namespace {

PlanEdit EditOf(PlanEdit::Kind kind, int index)
{
    PlanEdit e;
    e.kind = kind;
    e.index = index;
    return e;
}

} // namespace

PlanEdit PlanEdit::moved(int index, QPoint offset)
{
    PlanEdit e = EditOf(Move, index);
    e.offset = offset;
    return e;
}

PlanEdit PlanEdit::scaled(int index, double factor)
{
    PlanEdit e = EditOf(Scale, index);
    e.factor = factor;
    return e;
}

PlanEdit PlanEdit::rotated(int index, int degrees)
{
    PlanEdit e = EditOf(Rotate, index);
    e.degrees = degrees;
    return e;
}

PlanEdit PlanEdit::toFront(int index)
{
    return EditOf(BringToFront, index);
}

PlanEdit PlanEdit::toBack(int index)
{
    return EditOf(SendToBack, index);
}

PlanEdit PlanEdit::replaced(int index, const QString &file, const PictureFaces &faces)
{
    PlanEdit e = EditOf(Replace, index);
    e.file = file;
    e.faces = faces;
    return e;
}

PlanEdit PlanEdit::swapped(int index, int other, const PictureFaces &faces, const PictureFaces &otherFaces)
{
    PlanEdit e = EditOf(Swap, index);
    e.other = other;
    e.faces = faces;
    e.otherFaces = otherFaces;
    return e;
}

PlanEdit PlanEdit::removed(int index)
{
    return EditOf(Remove, index);
}

PlanEdit PlanEdit::pin(int index, bool pinned)
{
    PlanEdit e = EditOf(Pin, index);
    e.pinned = pinned;
    return e;
}

bool IsValidEdit(const CollagePlan &plan, const PlanEdit &edit, const PictureSizeFn &)
{
    CollagePlan copy = plan;
    return Edit(copy, edit);
}

QRect ApplyEdit(CollagePlan &plan, const PlanEdit &edit, const PictureSizeFn &sizes, bool *changed)
{
    QList<int> before, after;
    Touched(edit, &before, &after);
    QRect region;
    const auto extents = [&](const QList<int> &indices) {
        for (int i : indices)
            region |= PhotoExtent(plan, i, sizes);
    };
    CollagePlan edited = plan;
    const bool ok = Edit(edited, edit);
    if (changed)
        *changed = ok;
    if (!ok)
        return {};
    if (edit.kind == PlanEdit::Replace || edit.kind == PlanEdit::Swap)
        NewPicture(edited, edit.index, edit.faces, sizes);
    if (edit.kind == PlanEdit::Swap)
        NewPicture(edited, edit.other, edit.otherFaces, sizes);
    extents(before);
    plan = std::move(edited);
    extents(after);
    return region;
}

PlanHistory::PlanHistory(CollagePlan plan, int capacity)
    : current_(std::move(plan)), capacity_(std::max(1, capacity))
{
}

void PlanHistory::reset(CollagePlan plan)
{
    current_ = std::move(plan);
    steps_.clear();
    done_ = 0;
}

bool PlanHistory::apply(const PlanEdit &edit, QRect *region)
{
    Step step;
    step.edit = edit;
    step.before = current_;
    bool changed = false;
    step.region = ApplyEdit(current_, edit, sizes_, &changed);
    if (!changed)
        return false;
    step.after = current_;
    steps_.resize(done_);
    steps_.append(std::move(step));
    ++done_;
    trim();
    if (region)
        *region = steps_.last().region;
    return true;
}

bool PlanHistory::undo(QRect *region)
{
    if (!canUndo())
        return false;
    const Step &step = steps_[--done_];
    current_ = step.before;
    if (region)
        *region = step.region;
    return true;
}

bool PlanHistory::redo(QRect *region)
{
    if (!canRedo())
        return false;
    const Step &step = steps_[done_++];
    current_ = step.after;
    if (region)
        *region = step.region;
    return true;
}

PlanEdit PlanHistory::undoEdit() const
{
    return canUndo() ? steps_[done_ - 1].edit : PlanEdit();
}

PlanEdit PlanHistory::redoEdit() const
{
    return canRedo() ? steps_[done_].edit : PlanEdit();
}

void PlanHistory::setCapacity(int capacity)
{
    capacity_ = std::max(1, capacity);
    trim();
}

void PlanHistory::trim()
{
    while (int(steps_.size()) > capacity_) {
        steps_.removeFirst();
        if (done_ > 0)
            --done_;
    }
}

// A fresh photo more than half of whose outline a pinned photo covers is left
// out: it would barely show, and the pinned photo stands where the draw put
// it. The pinned photos are drawn above all fresh ones, in the order they had
// among themselves, so a kept photo stays as the user saw it. Everything else
// (page, design, seed, the fresh photos' order) is the fresh plan's.
CollagePlan KeepPinnedPhotos(const CollagePlan &previous, const CollagePlan &fresh,
                             const PictureSizeFn &sizes)
{
    CollagePlan out = fresh;
    out.photos.clear();
    QList<QPolygonF> pinnedOutlines;
    QList<PlannedPhoto> pinned;
    for (int i : DrawingOrder(previous)) {
        if (!previous.photos[i].pinned)
            continue;
        pinned.append(previous.photos[i]);
        pinnedOutlines.append(PhotoOutline(previous, i, sizes));
    }
    for (int i : DrawingOrder(fresh)) {
        const QPolygonF outline = PhotoOutline(fresh, i, sizes);
        const double area = Area(outline);
        bool covered = false;
        for (const QPolygonF &kept : pinnedOutlines) {
            if (Area(outline.intersected(kept)) > area / 2) {
                covered = true;
                break;
            }
        }
        if (!covered)
            out.photos.append(fresh.photos[i]);
    }
    out.photos.append(pinned);
    for (int i = 0; i < int(out.photos.size()); ++i)
        out.photos[i].stack = i;
    return out;
}

} // namespace mtv
