#include "engine/ShapeCollage.h"

#include "common/MemoryTuning.h"
#include "common/UserPrompts.h"
#include "engine/CanvasImage.h"
#include "engine/PhotoFrame.h"
#include "engine/PlanEdit.h"
#include "engine/Rotation.h"
#include "engine/SoftShadow.h"
#include "library/LibraryState.h"
#include "settings/LanguageIO.h"

#include <QFileInfo>
#include <QFuture>
#include <QPainter>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <QtConcurrent/QtConcurrentRun>
#include <cstring>

#include <cmath>
#include <deque>
#include <exception>
#include <map>
#include <stdexcept>
#include <utility>

namespace mtv {

QList<int> ShuffleSelection(int count, bool randomize, RandomSource &rng)
{
    QList<int> selection;
    selection.reserve(count);
    for (int i = 1; i <= count; ++i)
        selection.append(i);
    if (randomize) {
        QList<int> keys;
        keys.reserve(count);
        for (int i = 0; i < count; ++i)
            keys.append(rng.next(1000));
        ShellSortPairs(keys, selection);
    }
    return selection;
}

QList<int> PhotoNumbers(const QList<int> &selection, int used, int positions, RandomSource &rng)
{
    QList<int> numbers;
    numbers.reserve(positions);
    for (int k = 1; k <= positions; ++k)
        numbers.append(k <= used ? selection[k - 1] : 1 + rng.next(used - 1));
    return numbers;
}

bool PrintsBelowLimit(int sourceWidth, int drawnWidth, int dpi)
{
    return dpi > 0 && sourceWidth > 0 && drawnWidth > 0 &&
           qint64(sourceWidth) * dpi < qint64(LowDpiLimit) * drawnWidth;
}

bool CheckPlacementFits(const ShapePlacement &placement, const TCollageOptions &o,
                        const QList<QSize> &pictureSizes, int collageWidth, int collageHeight)
{
    const int D = o.shadeDepth;
    const int C = o.shadeIntensity / 10 + 5;
    const int cw = placement.cellWidth, ch = placement.cellHeight;
    const int extraW = Round(o.enlargement / 100.0 * cw) - cw;
    const int extraH = Round(o.enlargement / 100.0 * ch) - ch;
    const int base = std::max(cw + extraW, ch + extraH);
    int step = base / 15;
    if (o.frame == 3)
        step = Round(step * 1.5);
    const int frame = Round(step * o.rimThickness / 3.0);
    const int n = std::min(placement.count(), int(pictureSizes.size()));
    for (int i = 0; i < n; ++i) {
        const QSize picture = pictureSizes[i];
        if (IsExtremeAspect(picture))
            continue;
        const float q = float(picture.height()) / float(picture.width());
        int width, height;
        if (q < 1.0f) {
            height = ch + extraH + 2 * frame;
            width = Round(double(ch + extraH) / double(q)) + 2 * frame;
        } else {
            width = cw + extraW + 2 * frame;
            height = Round(double(cw + extraW) * double(q)) + 2 * frame;
        }
        // The photo is drawn centred on its square of the placement.
        const int x = placement.x[i] + (cw + extraW - width) / 2,
                  y = placement.y[i] + (ch + extraH - height) / 2;
        if (x + width + 2 * C + 2 * D > collageWidth || y + height + 2 * C + 2 * D > collageHeight ||
            x - C - D < 0 || y - C - D < 0)
            return false;
    }
    return true;
}

bool AskCroppingQuestion()
{
    const QString text = JoinLines({iact(128), iact(129)});
    return UserPrompts::instance().question(text) == Answer::Yes;
}

ShapeCollagePlan PlanShapeCollage(const ShapeCollageInput &input, PhotoSource &photos, const LogFn &log)
{
    ShapeCollagePlan plan;
    plan.rng.seed(input.seed);
    const QSize layout(input.layoutWidth, input.layoutHeight);
    plan.shape = BuildShapeMask(input.shapePicture, input.shapePosition, input.shapeDisplaySize, layout);

    PlacementRequest request;
    request.layoutWidth = input.layoutWidth;
    request.layoutHeight = input.layoutHeight;
    request.collageWidth = input.collageWidth;
    request.collageHeight = input.collageHeight;
    request.amount = input.options.amount;
    request.enlargement = input.options.enlargement;
    request.maxRotation = input.options.maxRotation;
    request.followShape = input.options.followShape;
    std::optional<ShapePlacement> placement = ComputeShapePlacement(plan.shape, request, plan.rng, log);
    if (!placement)
        return plan;
    plan.placement = std::move(*placement);
    plan.ok = true;

    const int L = int(input.libraryFiles.size());
    plan.used = std::min(plan.placement.count(), L);
    plan.selection = ShuffleSelection(L, input.options.randomSelection, plan.rng);
    plan.treatment =
        ShapeCollageTreatment(input.options, plan.placement.cellWidth, plan.placement.cellHeight);

    QList<QSize> sizes;
    const int measured = std::min(plan.placement.count(), L);
    sizes.reserve(measured);
    for (int i = 0; i < measured; ++i)
        sizes.append(photos.pictureSize(input.libraryFiles[i]));
    plan.fits =
        CheckPlacementFits(plan.placement, input.options, sizes, input.collageWidth, input.collageHeight);
    return plan;
}

CollagePlan PlanCollagePhotos(ShapeCollagePlan &plan, const ShapeCollageInput &input, bool videoMode)
{
    CollagePlan out;
    out.width = input.collageWidth;
    out.height = input.collageHeight;
    out.dpi = input.dpi;
    out.seed = input.seed;
    if (!plan.ok)
        return out;
    const ShapePlacement &placement = plan.placement;
    const PhotoTreatment &t = plan.treatment;
    const int N = placement.count();
    const int L = int(input.libraryFiles.size());
    const int U = plan.used;
    const bool drawHue = t.effect == 4 && t.effectParams.varyHue;
    out.photos.reserve(N);
    // The random draws follow the order the photo loop has always made them in: a repeated
    // picture's number, then its hue, and no hue for a position left empty.
    for (int k = 1; k <= N; ++k) {
        const int position = placement.order[k - 1];
        PlannedPhoto p;
        p.x = placement.x[position];
        p.y = placement.y[position];
        p.width = t.cellWidth + t.extraWidth;
        p.height = t.cellHeight + t.extraHeight;
        p.rotation = placement.rotation[position];
        p.stack = k - 1;
        p.frameType = t.frameType;
        p.frameWidth = t.frameWidth;
        p.effect = t.effect;
        p.effectParams = t.effectParams;
        p.shadeRadius = t.shadeRadius;
        p.shadeOffset = t.shadeOffset;
        p.shadeIntensity = t.shadeIntensity;
        p.filter = t.filter;
        bool drawn = true;
        if (videoMode) {
            p.videoPosition = double(k) / double(N + 1);
        } else {
            if (L == 0)
                break;
            const int number = k <= U ? plan.selection[k - 1] : 1 + plan.rng.next(U - 1);
            p.file = input.libraryFiles[number - 1];
            drawn = !LibraryState::IsVideoFile(p.file) && QFileInfo::exists(p.file);
        }
        // A video frame's hue is drawn when the frame is taken (RenderShapeCollage): only then is it
        // known whether there is a frame at all.
        if (drawHue && drawn && !videoMode)
            p.effectParams.hueDraw = plan.rng.next(360);
        out.photos.append(std::move(p));
    }
    RecordPlanFiles(&out);
    return out;
}

namespace {

// One photo of the loop, fixed on the engine's thread before preparation.
struct PhotoJob {
    QString path; // library picture (empty in video mode)
    QImage frame; // video frame (video mode)
    QRect box;    // the photo's box on the canvas
    QRectF crop;  // the part of the picture that fills the box; empty: the whole picture, fitted
    int rotation = 0;
    PhotoTreatment treatment;
};

struct PreparedPhoto {
    QImage image;
    QPoint topLeft;
    QStringList warnings; // iact 138 / 132 lines, written at merge time so the log keeps drawing order
    bool unreadable = false;
    bool lowDpi = false; // its own pixels are enlarged below LowDpiLimit
    QString readError;
    QString fatal; // an error that stops the loop
};

PreparedPhoto Prepare(const PhotoJob &job, PhotoSource &photos, const std::atomic<bool> *cancelFlag, int dpi)
{
    PreparedPhoto out;
    if (cancelFlag && cancelFlag->load(std::memory_order_relaxed))
        return out;
    try {
        const PhotoTreatment &t = job.treatment;
        QImage photo;
        int sourceWidth = 0;
        if (job.path.isEmpty()) {
            photo = job.frame;
        } else if (!job.crop.isEmpty()) {
            // The crop is stretched to the box: decode enough pixels that the part shown fills it.
            const QRectF crop = job.crop;
            const QSize box = job.box.size();
            const LoadedPhoto loaded = photos.load(job.path, [crop, box](QSize full) {
                const QSize s(int(std::ceil(box.width() / crop.width())),
                              int(std::ceil(box.height() / crop.height())));
                return s.boundedTo(full);
            });
            if (loaded.image.isNull()) {
                out.unreadable = true;
                out.readError = loaded.error;
                return out;
            }
            const QSizeF got = loaded.image.size();
            const QRect part = QRectF(crop.x() * got.width(), crop.y() * got.height(),
                                      crop.width() * got.width(), crop.height() * got.height())
                                   .toAlignedRect()
                                   .intersected(loaded.image.rect());
            photo = loaded.image.copy(part);
            if (photo.size() != box) {
                QImage scaled =
                    Resample(photo, std::max(1, box.width()), std::max(1, box.height()), t.filter);
                if (scaled.isNull())
                    throw std::runtime_error("out of memory");
                photo = std::move(scaled);
            }
            sourceWidth = Round(loaded.fullSize.width() * crop.width());
        } else {
            const LoadedPhoto loaded = photos.load(job.path, [&t](QSize full) {
                const QSize s = ShapePhotoSize(full, t);
                return s.isValid() ? s : full;
            });
            if (loaded.image.isNull()) {
                out.unreadable = true;
                out.readError = loaded.error;
                return out;
            }
            photo = loaded.image;
            sourceWidth = loaded.fullSize.width();
        }
        const LogFn collect = [&out](const QString &line) { out.warnings.append(line); };
        PreparePhoto(photo, t, job.crop.isEmpty(), collect);
        out.lowDpi = PrintsBelowLimit(sourceWidth, photo.width(), dpi);
        if (t.frameType != 0)
            DrawPhotoFrame(photo, t.frameType, t.frameWidth, collect);
        QImage turned = RotateImage(photo, job.rotation);
        if (turned.isNull())
            throw std::runtime_error("out of memory");
        // The photo, turned about its centre, is centred on its box.
        out.topLeft = QPoint(job.box.x() + (job.box.width() - turned.width()) / 2,
                             job.box.y() + (job.box.height() - turned.height()) / 2);
        const QSize unshaded = turned.size();
        AddSoftShadow(turned, t.shadeRadius, t.shadeOffset, t.shadeIntensity);
        // The shadow grows the picture around it; the photo stays where it was.
        out.topLeft -=
            QPoint((turned.width() - unshaded.width()) / 2, (turned.height() - unshaded.height()) / 2);
        out.image = std::move(turned);
    } catch (const std::exception &e) {
        out.fatal = QString::fromLocal8Bit(e.what());
    } catch (...) {
        out.fatal = QStringLiteral("unknown error");
    }
    return out;
}

} // namespace

struct PreparedPhotoCache::Entry {
    PreparedPhoto prepared; // topLeft relative to the box's corner
};

PreparedPhotoCache::PreparedPhotoCache(qint64 maxBytes) : maxBytes_(maxBytes) {}

PreparedPhotoCache::~PreparedPhotoCache() = default;

void PreparedPhotoCache::clear()
{
    QMutexLocker lock(&mutex_);
    slots_.clear();
    bytes_ = 0;
}

qint64 PreparedPhotoCache::bytes() const
{
    QMutexLocker lock(&mutex_);
    return bytes_;
}

int PreparedPhotoCache::hits() const
{
    QMutexLocker lock(&mutex_);
    return hits_;
}

std::shared_ptr<const PreparedPhotoCache::Entry> PreparedPhotoCache::find(const QString &key)
{
    QMutexLocker lock(&mutex_);
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
        if (it->key == key) {
            slots_.splice(slots_.begin(), slots_, it);
            ++hits_;
            return slots_.front().entry;
        }
    }
    return nullptr;
}

void PreparedPhotoCache::insert(const QString &key, std::shared_ptr<const Entry> entry, qint64 bytes)
{
    QMutexLocker lock(&mutex_);
    if (bytes > maxBytes_)
        return;
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
        if (it->key == key) {
            bytes_ -= it->bytes;
            slots_.erase(it);
            break;
        }
    }
    slots_.push_front({key, std::move(entry), bytes});
    bytes_ += bytes;
    while (bytes_ > maxBytes_ && !slots_.empty()) {
        bytes_ -= slots_.back().bytes;
        slots_.pop_back();
    }
}

namespace {

// What a prepared photo depends on besides its place: the picture as it is on disk, the part of
// it shown, the box's size, the turn, the treatment and the print check's dpi.
QString PreparedKey(const PhotoJob &job, int dpi)
{
    const QFileInfo info(job.path);
    const PhotoTreatment &t = job.treatment;
    const EffectParameters &e = t.effectParams;
    QString key = info.absoluteFilePath();
    for (const qint64 v : {info.size(),
                           info.lastModified().toMSecsSinceEpoch(),
                           qint64(job.box.width()),
                           qint64(job.box.height()),
                           qint64(job.rotation),
                           qint64(t.cellWidth),
                           qint64(t.cellHeight),
                           qint64(t.extraWidth),
                           qint64(t.extraHeight),
                           qint64(t.frameType),
                           qint64(t.frameWidth),
                           qint64(t.shadeRadius),
                           qint64(t.shadeOffset),
                           qint64(t.shadeIntensity),
                           qint64(t.effect),
                           qint64(e.hue),
                           qint64(e.saturation),
                           qint64(e.blur),
                           qint64(e.sharpness),
                           qint64(e.contrast),
                           qint64(e.varyHue),
                           qint64(e.hueDraw),
                           qint64(t.filter),
                           qint64(dpi)})
        key += QLatin1Char('|') + QString::number(v);
    // The part of the picture shown (a mosaic's crop), exactly.
    if (!job.crop.isEmpty())
        for (const double v : {job.crop.x(), job.crop.y(), job.crop.width(), job.crop.height()})
            key += QLatin1Char('|') + QString::number(v, 'g', 17);
    return key;
}

// Prepare through the cache: a photo prepared before for the same picture, box size, turn and
// treatment is the same pixels, only placed elsewhere.
PreparedPhoto PrepareKept(const PhotoJob &job, PhotoSource &photos, const std::atomic<bool> *cancelFlag,
                          int dpi, PreparedPhotoCache *cache)
{
    if (!cache || job.path.isEmpty())
        return Prepare(job, photos, cancelFlag, dpi);
    const QString key = PreparedKey(job, dpi);
    if (const auto kept = cache->find(key)) {
        PreparedPhoto out = kept->prepared;
        out.topLeft += job.box.topLeft();
        return out;
    }
    PreparedPhoto out = Prepare(job, photos, cancelFlag, dpi);
    if (!out.image.isNull() && out.fatal.isEmpty() && !out.unreadable) {
        auto entry = std::make_shared<PreparedPhotoCache::Entry>();
        entry->prepared = out;
        entry->prepared.topLeft -= job.box.topLeft();
        cache->insert(key, std::move(entry), out.image.sizeInBytes());
    }
    return out;
}

// A library photo left out of the collage, and why.
struct BadPhoto {
    QString path;
    QString reason;
    bool gone = false;
};

// A part of an existing result drawn again: region (collage pixels, within
// the page) of target, a page-sized image; sizes gives the pictures' sizes for
// the photos' extents.
struct RegionTarget {
    QRect region;
    QImage *target = nullptr;
    PictureSizeFn sizes;
};

// The photo loop and the layers around it for the photos of plan; the
// progress runs up to progressMaximum. With frameHues, a video frame's varied
// hue is drawn from it as the frame is taken and written into hues (the plan
// itself), so the plan draws the same frames again without drawing. With part,
// only the photos whose extent meets its region are drawn, onto a canvas of
// the region alone, which then replaces that region of its target (the
// progress then counts those photos and the layers).
CollageResult RenderPlanned(const CollagePlan &plan, LayerCompositor &layers, PhotoSource &photos,
                            CollageControl &control, const VideoFrameGrabber &video, int progressMaximum,
                            RandomSource *frameHues = nullptr, CollagePlan *hues = nullptr,
                            const RegionTarget *part = nullptr, PreparedPhotoCache *preparedCache = nullptr)
{
    CollageResult result;
    const QList<int> allPhotos = DrawingOrder(plan);
    QList<int> order = allPhotos;
    if (part)
        order.removeIf([&](int i) { return !PhotoExtent(plan, i, part->sizes).intersects(part->region); });
    const int N = int(order.size());
    result.positions = N;
    const bool videoMode = bool(video);
    control.setMaximum(part ? layers.layerCount() - 1 + N : progressMaximum);
    const QPoint origin = part ? part->region.topLeft() : QPoint(0, 0);
    const QSize pageSize(plan.width, plan.height);

    // The frame the whole loop would have used for the video photo at place in allPhotos when
    // its own cannot be taken: that of the nearest video photo below it whose frame can.
    auto earlierFrame = [&](int index) {
        for (int j = int(allPhotos.indexOf(index)) - 1; j >= 0; --j) {
            const PlannedPhoto &below = plan.photos[allPhotos[j]];
            if (!below.file.isEmpty())
                continue;
            QImage frame = video(below.videoPosition);
            if (!frame.isNull())
                return frame;
        }
        return QImage();
    };

    if (control.cancelled()) {
        result.outcome = CollageOutcome::Cancelled;
        return result;
    }

    QThreadPool pool;
    pool.setMaxThreadCount(control.threads > 0 ? control.threads : std::max(1, QThread::idealThreadCount()));
    const int inFlight = pool.maxThreadCount() * 2;
    std::deque<QFuture<PreparedPhoto>> pending;
    std::deque<std::pair<int, QString>> pendingPaths; // drawing number k and file of each pending photo
    QImage lastFrame;
    std::map<int, BadPhoto> bad; // by drawing number, so the summary is the same for any thread count
    bool stopped = false;

    // Hands photo k to the pool; false when no photo can follow.
    auto submit = [&](int k) {
        const PlannedPhoto &planned = plan.photos[order[k - 1]];
        PhotoJob job;
        job.box = QRect(planned.x, planned.y, planned.width, planned.height);
        job.rotation = planned.rotation;
        job.treatment = TreatmentOf(planned);
        if (!planned.file.isEmpty())
            job.crop = planned.crop;
        if (planned.file.isEmpty()) {
            QImage frame = videoMode ? video(planned.videoPosition) : QImage();
            // Drawing a part skips photos whose frame the loop would otherwise have kept.
            if (frame.isNull() && videoMode && part)
                frame = earlierFrame(order[k - 1]);
            if (!frame.isNull())
                lastFrame = frame;
            if (lastFrame.isNull()) {
                ++result.missing;
                return true;
            }
            job.frame = lastFrame;
            if (frameHues && planned.effect == 4 && planned.effectParams.varyHue) {
                job.treatment.effectParams.hueDraw = frameHues->next(360);
                if (hues)
                    hues->photos[order[k - 1]].effectParams.hueDraw = job.treatment.effectParams.hueDraw;
            }
        } else {
            const QString &file = planned.file;
            if (LibraryState::IsVideoFile(file)) {
                ++result.missing;
                return true;
            }
            if (!QFileInfo::exists(file)) {
                ++result.missing;
                bad[k] = {file, FileGoneReason(), true};
                return true;
            }
            job.path = file;
        }
        pending.push_back(QtConcurrent::run(&pool, PrepareKept, job, std::ref(photos), control.cancelFlag,
                                            plan.dpi, preparedCache));
        pendingPaths.emplace_back(k, job.path);
        return true;
    };

    if (!part)
        photos.makeRoomForCanvas(qint64(plan.width) * plan.height * 4);
    // The first photos decode while the canvas is cleared and the layers below are drawn: clearing
    // a poster-sized canvas touches every page of it and would otherwise keep the pool idle.
    int k = 1;
    for (; k <= N && int(pending.size()) < inFlight; ++k) {
        if (!submit(k)) {
            k = N + 1;
            break;
        }
    }

    const QSize canvasSize = part ? part->region.size() : pageSize;
    QImage canvas = NewCanvas(canvasSize.width(), canvasSize.height());
    if (canvas.isNull()) {
        control.write(iact(130) + QStringLiteral(" (the collage of %1 x %2 pixels does not fit in memory)")
                                      .arg(canvasSize.width())
                                      .arg(canvasSize.height()));
        result.outcome = CollageOutcome::Failed;
        return result;
    }
    canvas.fill(Qt::white);
    if (part)
        layers.BuildCollageBackgroundPart(canvas, origin, pageSize, control);
    else
        layers.BuildCollageBackground(canvas, control);
    if (control.cancelled()) {
        result.outcome = CollageOutcome::Cancelled;
        return result;
    }
    if (part)
        layers.AddLayoutLayersPart(canvas, origin, pageSize, false, control);
    else
        layers.AddLayoutLayers(canvas, false, control);
    if (control.cancelled()) {
        result.outcome = CollageOutcome::Cancelled;
        return result;
    }

    QPainter painter(&canvas);
    painter.translate(-origin);
    auto mergeNext = [&]() {
        PreparedPhoto prepared = pending.front().result();
        pending.pop_front();
        const auto [drawn, path] = pendingPaths.front();
        pendingPaths.pop_front();
        if (stopped || control.cancelled())
            return;
        for (const QString &line : prepared.warnings)
            control.write(line);
        if (!prepared.fatal.isEmpty()) {
            control.write(iact(130) + QStringLiteral(" (") + prepared.fatal + QLatin1Char(')'));
            stopped = true;
            result.outcome = CollageOutcome::Failed;
            return;
        }
        if (prepared.unreadable) {
            ++result.unreadable;
            bad[drawn] = {path, prepared.readError};
            return;
        }
        if (prepared.image.isNull())
            return;
        painter.drawImage(prepared.topLeft, prepared.image);
        ++result.placed;
        ++result.photos;
        if (!path.isEmpty())
            result.loaded.append(path);
        if (prepared.lowDpi && !result.lowDpiFiles.contains(path))
            result.lowDpiFiles.append(path);
        control.advance();
    };

    for (; k <= N && !stopped; ++k) {
        if (control.cancelled())
            break;
        if (!submit(k))
            break;
        while (int(pending.size()) >= inFlight)
            mergeNext();
    }
    while (!pending.empty())
        mergeNext();
    painter.end();
    pool.waitForDone();
    // A region frees little; trimming the heap after every edit would cost more than it returns.
    if (!part)
        ReturnFreedMemory();

    if (!bad.empty()) {
        const BadPhoto &firstBad = bad.begin()->second;
        const QString first = QFileInfo(firstBad.path).fileName() + QStringLiteral(": ") + firstBad.reason;
        QSet<QString> listed;
        int goneFiles = 0; // the line counts files, as it names them, not the positions they left empty
        for (const auto &entry : bad) {
            if (!listed.contains(entry.second.path)) {
                listed.insert(entry.second.path);
                result.badFiles.append(entry.second.path);
                goneFiles += entry.second.gone;
            }
        }
        const int files = int(result.badFiles.size());
        result.leftOutLine = LeftOutLine(files - goneFiles, goneFiles, result.badFiles, first);
        control.write(result.leftOutLine);
    }
    const bool cancelled = control.cancelled();
    // Cancelled before any photo: there is nothing worth showing in place of the previous collage.
    if (cancelled && result.placed == 0 && result.outcome != CollageOutcome::Failed) {
        result.outcome = CollageOutcome::Cancelled;
        return result;
    }
    if (part)
        layers.AddLayoutLayersPart(canvas, origin, pageSize, true, control);
    else
        layers.AddLayoutLayers(canvas, true, control);
    result.lowDpiFiles = WithPageLowDpiFiles(layers.lowDpiFiles(), result.lowDpiFiles);
    if (result.outcome != CollageOutcome::Failed && cancelled)
        result.outcome = CollageOutcome::Cancelled;
    if (!part) {
        result.image = std::move(canvas);
        return result;
    }
    // A part is only laid into the result once it is whole.
    if (result.outcome == CollageOutcome::Completed) {
        QImage &target = *part->target;
        if (target.format() == canvas.format()) {
            const qsizetype bytes = qsizetype(canvas.width()) * 4;
            for (int y = 0; y < canvas.height(); ++y)
                std::memcpy(target.scanLine(origin.y() + y) + qsizetype(origin.x()) * 4,
                            canvas.constScanLine(y), size_t(bytes));
        } else {
            QPainter onto(&target);
            onto.setCompositionMode(QPainter::CompositionMode_Source);
            onto.drawImage(origin, canvas);
        }
    }
    return result;
}

} // namespace

CollageResult RenderCollagePlan(const CollagePlan &plan, LayerCompositor &layers, PhotoSource &photos,
                                CollageControl &control, const VideoFrameGrabber &video,
                                PreparedPhotoCache *prepared)
{
    const int maximum = layers.layerCount() - 1 + int(plan.photos.size());
    // Looked at before drawing: the decoded-photo cache knows a changed file by its size and time too.
    const QStringList changed = ChangedPlanFiles(plan);
    CollageResult result = RenderPlanned(plan, layers, photos, control, video, maximum, nullptr, nullptr, nullptr,
                                         prepared);
    if (!changed.isEmpty()) {
        result.changedFiles = changed;
        result.changedLine = ChangedFilesLine(changed);
        control.write(result.changedLine);
    }
    return result;
}

CollageResult RenderCollagePlanRegion(const CollagePlan &plan, QRect region, QImage &image,
                                      LayerCompositor &layers, PhotoSource &photos, CollageControl &control,
                                      const VideoFrameGrabber &video, const PictureSizeFn &sizes,
                                      PreparedPhotoCache *prepared)
{
    CollageResult result;
    if (image.size() != QSize(plan.width, plan.height) ||
        (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)) {
        control.write(iact(130) +
                      QStringLiteral(" (the collage to bring up to date is %1 x %2 pixels, the plan's "
                                     "page %3 x %4)")
                          .arg(image.width())
                          .arg(image.height())
                          .arg(plan.width)
                          .arg(plan.height));
        result.outcome = CollageOutcome::Failed;
        return result;
    }
    RegionTarget part;
    part.region = region.intersected(image.rect());
    part.target = &image;
    part.sizes = sizes ? sizes : PictureSizesFrom(photos);
    if (part.region.isEmpty())
        return result;
    return RenderPlanned(plan, layers, photos, control, video, 0, nullptr, nullptr, &part, prepared);
}

FaceCheck KeepPlannedFacesVisible(CollagePlan &collage, const ShapeCollageInput &input,
                                  const ShapeCollagePlan *planned)
{
    if (!input.options.keepFaces || !input.faceFinder || !input.faceFinder->available())
        return {};
    QStringList files;
    for (const PlannedPhoto &p : collage.photos)
        if (!p.file.isEmpty())
            files.append(p.file);
    const QHash<QString, PictureFaces> found = input.faceFinder->facesOf(files);
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        if (it.value().picture.isValid())
            collage.faces.insert(it.key(), it.value());
    FaceMoveLimits limits;
    if (planned) {
        limits.maxShift = std::min(planned->treatment.cellWidth, planned->treatment.cellHeight) / 4;
        limits.shape = planned->shape.mask;
    }
    return KeepFacesVisible(collage, limits);
}

CollageResult RenderShapeCollage(ShapeCollagePlan &plan, const ShapeCollageInput &input,
                                 LayerCompositor &layers, PhotoSource &photos, CollageControl &control,
                                 const VideoFrameGrabber &video)
{
    if (!plan.ok) {
        CollageResult result;
        result.outcome = CollageOutcome::NoPlacement;
        return result;
    }
    const int N = plan.placement.count();
    plan.collage = PlanCollagePhotos(plan, input, bool(video));
    if (!video)
        plan.faceCheck = KeepPlannedFacesVisible(plan.collage, input, &plan);
    CollageResult result =
        RenderPlanned(plan.collage, layers, photos, control, video,
                      video ? N : layers.layerCount() + plan.used - 1, &plan.rng, &plan.collage);
    result.positions = N;
    result.hiddenFaces = plan.faceCheck.hidden;
    result.hiddenFaceFiles = plan.faceCheck.hiddenFiles;
    return result;
}

CollageResult CreateShapeCollage(const ShapeCollageInput &input, LayerCompositor &layers, PhotoSource &photos,
                                 CollageControl &control, const std::function<bool()> &confirmCropping,
                                 const VideoFrameGrabber &video)
{
    ShapeCollagePlan plan = PlanShapeCollage(input, photos, control.log);
    if (plan.ok && !plan.fits && confirmCropping && !confirmCropping()) {
        CollageResult declined;
        declined.outcome = CollageOutcome::Declined;
        return declined;
    }
    return RenderShapeCollage(plan, input, layers, photos, control, video);
}

} // namespace mtv
