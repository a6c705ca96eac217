#include "engine/ui/ResultEditor.h"

#include "common/Functions.h"
#include "engine/PhotoSource.h"
#include "engine/ShapeCollage.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace mtv {

// One region render: its own copy of the plan and of the image, so the window
// goes on editing (and showing the image) while it runs.
struct ResultEditor::Job {
    CollagePlan plan;
    QRect region;
    QImage canvas;
    std::shared_ptr<LayerCompositor> layers;
    int threads = 0;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    bool failed = false; // the render stopped on an error (logged): the region is not tried again
};

ResultEditor::ResultEditor(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ResultEditor"));
    worker_.setMaxThreadCount(1);
    sizeSource_ = std::make_unique<FilePhotoSource>();
    sizes_ = PictureSizesFrom(*sizeSource_);
}

ResultEditor::~ResultEditor()
{
    if (running_)
        running_->cancel.store(true);
    worker_.waitForDone();
}

void ResultEditor::setCollage(const CollagePlan &plan, std::shared_ptr<LayerCompositor> layers,
                              const QImage &image, const PlanHistory &history)
{
    if (running_)
        running_->cancel.store(true);
    worker_.waitForDone();
    running_.reset();
    dirty_ = QRect();
    // A variant brought back goes on with its own edits; a history of another plan would undo into a
    // collage that was never shown.
    history_ = history;
    if (history_.current().photos.size() != plan.photos.size() || history_.current().width != plan.width ||
        history_.current().height != plan.height || (!history_.canUndo() && !history_.canRedo()))
        history_.reset(plan);
    history_.setPictureSizes(sizes_);
    layers_ = std::move(layers);
    image_ = image;
    active_ = layers_ && !image_.isNull();
    selected_ = -1;
    emit selectionChanged();
    emit planChanged();
}

void ResultEditor::clear()
{
    if (running_)
        running_->cancel.store(true);
    worker_.waitForDone();
    running_.reset();
    dirty_ = QRect();
    active_ = false;
    history_ = PlanHistory();
    layers_.reset();
    image_ = QImage();
    selected_ = -1;
    emit selectionChanged();
    emit planChanged();
}

// ---- selection ----

void ResultEditor::select(int index)
{
    if (!active_ || index < -1 || index >= plan().photos.size())
        index = -1;
    if (index == selected_)
        return;
    selected_ = index;
    emit selectionChanged();
}

int ResultEditor::photoAt(const QPointF &point) const
{
    return active_ ? PhotoAt(plan(), point, sizes_) : -1;
}

int ResultEditor::selectAt(const QPointF &point)
{
    select(photoAt(point));
    return selected_;
}

void ResultEditor::selectNext(bool backwards)
{
    if (!active_ || plan().photos.isEmpty())
        return;
    const QList<int> order = DrawingOrder(plan());
    const int n = int(order.size());
    const int at = int(order.indexOf(selected_));
    int next;
    if (at < 0)
        next = backwards ? n - 1 : 0;
    else
        next = ((at + (backwards ? -1 : 1)) % n + n) % n;
    select(order.at(next));
}

QPolygonF ResultEditor::outline(int index) const
{
    return active_ && index >= 0 ? PhotoOutline(plan(), index, sizes_) : QPolygonF();
}

QString ResultEditor::selectionText() const
{
    if (selected_ < 0)
        return {};
    const PlannedPhoto &photo = plan().photos.at(selected_);
    const QString name = photo.file.isEmpty() ? QStringLiteral("video") : QFileInfo(photo.file).fileName();
    QString text = name;
    // The photo covers its box with its own proportions: its drawn width against its own width
    // tells how many of its pixels land on an inch of paper.
    const QSize own = sizes_ ? sizes_(photo) : QSize();
    if (plan().dpi > 0 && own.isValid() && !own.isEmpty()) {
        const QSize drawn = ShapePhotoSize(own, TreatmentOf(photo));
        if (drawn.width() > 0)
            text += QStringLiteral(" · %1 dpi").arg(Round(double(own.width()) * plan().dpi / drawn.width()));
    }
    if (photo.pinned)
        text += QStringLiteral(" · \u2691"); // a pin mark, as the viewer draws it
    return text;
}

// ---- edits ----

bool ResultEditor::edit(const PlanEdit &change)
{
    if (!active_ || selected_ < 0)
        return false;
    QRect region;
    if (!history_.apply(change, &region))
        return false;
    changed(region);
    return true;
}

bool ResultEditor::moveBy(int dx, int dy)
{
    return (dx || dy) && edit(PlanEdit::moved(selected_, QPoint(dx, dy)));
}

bool ResultEditor::scaleBy(double factor)
{
    return std::isfinite(factor) && factor > 0 && factor != 1 && edit(PlanEdit::scaled(selected_, factor));
}

bool ResultEditor::rotateBy(int degrees)
{
    return degrees != 0 && edit(PlanEdit::rotated(selected_, degrees));
}

bool ResultEditor::bringToFront()
{
    return edit(PlanEdit::toFront(selected_));
}

bool ResultEditor::sendToBack()
{
    return edit(PlanEdit::toBack(selected_));
}

bool ResultEditor::remove()
{
    if (!edit(PlanEdit::removed(selected_)))
        return false;
    select(-1);
    return true;
}

bool ResultEditor::togglePin()
{
    return selected_ >= 0 && edit(PlanEdit::pin(selected_, !plan().photos.at(selected_).pinned));
}

bool ResultEditor::replaceWith(const QString &file)
{
    if (file.isEmpty() || selected_ < 0 || selected_ >= plan().photos.size())
        return false;
    return edit(PlanEdit::replaced(selected_, file, facesFor(selected_, file)));
}

bool ResultEditor::swapWith(int other)
{
    if (other < 0 || other == selected_ || other >= plan().photos.size() || selected_ < 0 ||
        selected_ >= plan().photos.size())
        return false;
    const QString here = plan().photos.at(selected_).file, there = plan().photos.at(other).file;
    return edit(PlanEdit::swapped(selected_, other, facesFor(selected_, there), facesFor(other, here)));
}

PictureFaces ResultEditor::facesFor(int index, const QString &file) const
{
    // A photo shown whole in a plan that keeps no faces has no use for them: no search is paid.
    const CollagePlan &p = plan();
    if (!faceLookup_ || file.isEmpty() || (p.photos.at(index).crop.isEmpty() && p.faces.isEmpty()))
        return {};
    return p.faces.contains(file) ? p.faces.value(file) : faceLookup_(file);
}

bool ResultEditor::undo()
{
    if (!active_ || !history_.canUndo())
        return false;
    QRect region;
    history_.undo(&region);
    changed(region);
    return true;
}

bool ResultEditor::redo()
{
    if (!active_ || !history_.canRedo())
        return false;
    QRect region;
    history_.redo(&region);
    changed(region);
    return true;
}

void ResultEditor::changed(const QRect &region)
{
    if (selected_ >= plan().photos.size())
        select(-1);
    dirty_ |= region.intersected(image_.rect());
    // The render in flight draws an older plan: its region is drawn again with this one.
    if (running_)
        running_->cancel.store(true);
    else
        startRender();
    emit planChanged();
    emit selectionChanged(); // the selected photo's box, name or pin may have changed
}

// ---- region renders ----

void ResultEditor::startRender()
{
    if (running_ || dirty_.isEmpty() || !layers_)
        return;
    auto job = std::make_shared<Job>();
    job->plan = plan();
    job->region = dirty_;
    job->canvas = image_;
    job->layers = layers_;
    job->threads = threads_;
    dirty_ = QRect();
    running_ = job;
    worker_.start([this, job] {
        CollageControl control;
        control.cancelFlag = &job->cancel;
        control.threads = job->threads;
        control.log = [this](const QString &line) {
            QMetaObject::invokeMethod(
                this, [line] { LogActivity(line); }, Qt::QueuedConnection);
        };
        FilePhotoSource photos;
        try {
            const CollageResult result = RenderCollagePlanRegion(
                job->plan, job->region, job->canvas, *job->layers, photos, control, {}, {}, &prepared_);
            job->failed = result.outcome == CollageOutcome::Failed;
        } catch (const std::exception &e) {
            // The region stays as it was; the next edit or a save draws it again.
            job->failed = true;
            const QString error = QString::fromLocal8Bit(e.what());
            QMetaObject::invokeMethod(
                this, [error] { LogActivity(error); }, Qt::QueuedConnection);
        }
        job->done.store(true);
        QMetaObject::invokeMethod(this, &ResultEditor::collect, Qt::QueuedConnection);
    });
}

void ResultEditor::collect()
{
    if (!running_ || !running_->done.load())
        return;
    const std::shared_ptr<Job> job = std::move(running_);
    running_.reset();
    if (job->failed) {
        // Left as it was; told in the log.
    } else if (job->cancel.load()) {
        dirty_ |= job->region;
    } else {
        image_ = job->canvas;
        emit imageChanged(image_);
    }
    startRender();
}

QImage ResultEditor::finishedImage()
{
    while (renderPending()) {
        startRender();
        worker_.waitForDone();
        collect();
    }
    return image_;
}

} // namespace mtv
