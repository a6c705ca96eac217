#include "engine/ShapeCollage.h"

#include "common/MemoryTuning.h"
#include "common/UserPrompts.h"
#include "engine/CanvasImage.h"
#include "engine/PhotoFrame.h"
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
    return dpi > 0 && sourceWidth > 0 && drawnWidth > 0 && qint64(sourceWidth) * dpi < qint64(LowDpiLimit) * drawnWidth;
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
        const int x = placement.x[i] + (cw + extraW - width) / 2, y = placement.y[i] + (ch + extraH - height) / 2;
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
    plan.treatment = ShapeCollageTreatment(input.options, plan.placement.cellWidth, plan.placement.cellHeight);

    QList<QSize> sizes;
    const int measured = std::min(plan.placement.count(), L);
    sizes.reserve(measured);
    for (int i = 0; i < measured; ++i)
        sizes.append(photos.pictureSize(input.libraryFiles[i]));
    plan.fits = CheckPlacementFits(plan.placement, input.options, sizes, input.collageWidth, input.collageHeight);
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
    return out;
}

namespace {

// One photo of the loop, fixed on the engine's thread before preparation.
struct PhotoJob {
    QString path; // library picture (empty in video mode)
    QImage frame; // video frame (video mode)
    QRect box;    // the photo's box on the canvas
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
        PreparePhoto(photo, t, true, collect);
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
        out.topLeft -= QPoint((turned.width() - unshaded.width()) / 2, (turned.height() - unshaded.height()) / 2);
        out.image = std::move(turned);
    } catch (const std::exception &e) {
        out.fatal = QString::fromLocal8Bit(e.what());
    } catch (...) {
        out.fatal = QStringLiteral("unknown error");
    }
    return out;
}

// A library photo left out of the collage, and why.
struct BadPhoto {
    QString path;
    QString reason;
    bool gone = false;
};

// The photo loop and the layers around it for the photos of plan; the
// progress runs up to progressMaximum. With frameHues, a video frame's varied
// hue is drawn from it as the frame is taken.
CollageResult RenderPlanned(const CollagePlan &plan, LayerCompositor &layers, PhotoSource &photos,
                            CollageControl &control, const VideoFrameGrabber &video, int progressMaximum,
                            RandomSource *frameHues = nullptr)
{
    CollageResult result;
    const QList<int> order = DrawingOrder(plan);
    const int N = int(order.size());
    result.positions = N;
    const bool videoMode = bool(video);
    control.setMaximum(progressMaximum);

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
        if (planned.file.isEmpty()) {
            QImage frame = videoMode ? video(planned.videoPosition) : QImage();
            if (!frame.isNull())
                lastFrame = frame;
            if (lastFrame.isNull()) {
                ++result.missing;
                return true;
            }
            job.frame = lastFrame;
            if (frameHues && planned.effect == 4 && planned.effectParams.varyHue)
                job.treatment.effectParams.hueDraw = frameHues->next(360);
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
        pending.push_back(
            QtConcurrent::run(&pool, Prepare, job, std::ref(photos), control.cancelFlag, plan.dpi));
        pendingPaths.emplace_back(k, job.path);
        return true;
    };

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

    QImage canvas = NewCanvas(plan.width, plan.height);
    if (canvas.isNull()) {
        control.write(iact(130) + QStringLiteral(" (the collage of %1 x %2 pixels does not fit in memory)")
                                      .arg(plan.width)
                                      .arg(plan.height));
        result.outcome = CollageOutcome::Failed;
        return result;
    }
    canvas.fill(Qt::white);
    layers.BuildCollageBackground(canvas, control);
    if (control.cancelled()) {
        result.outcome = CollageOutcome::Cancelled;
        return result;
    }
    layers.AddLayoutLayers(canvas, false, control);
    if (control.cancelled()) {
        result.outcome = CollageOutcome::Cancelled;
        return result;
    }

    QPainter painter(&canvas);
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
    layers.AddLayoutLayers(canvas, true, control);
    result.lowDpiFiles = WithPageLowDpiFiles(layers.lowDpiFiles(), result.lowDpiFiles);
    result.image = std::move(canvas);
    if (result.outcome != CollageOutcome::Failed && cancelled)
        result.outcome = CollageOutcome::Cancelled;
    return result;
}

} // namespace

CollageResult RenderCollagePlan(const CollagePlan &plan, LayerCompositor &layers, PhotoSource &photos,
                                CollageControl &control, const VideoFrameGrabber &video)
{
    const int maximum = layers.layerCount() - 1 + int(plan.photos.size());
    return RenderPlanned(plan, layers, photos, control, video, maximum);
}

FaceCheck KeepPlannedFacesVisible(CollagePlan &collage, const ShapeCollageInput &input)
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
    return KeepFacesVisible(collage);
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
        plan.faceCheck = KeepPlannedFacesVisible(plan.collage, input);
    CollageResult result = RenderPlanned(plan.collage, layers, photos, control, video,
                                         video ? N : layers.layerCount() + plan.used - 1, &plan.rng);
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
