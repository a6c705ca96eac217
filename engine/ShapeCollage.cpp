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

QString LowDpiLine(const QStringList &files)
{
    constexpr int Named = 20;
    QStringList names;
    for (const QString &f : files.mid(0, Named))
        names.append(QFileInfo(f).fileName());
    QString list = names.join(QStringLiteral(", "));
    if (files.size() > Named)
        list += QStringLiteral(", … (%1)").arg(files.size() - Named);
    return QStringLiteral("%1 %2 %3").arg(files.size()).arg(iact(183), list);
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

namespace {

// One photo of the loop, fixed on the engine's thread before preparation.
struct PhotoJob {
    int position = 0;
    QString path;       // library picture (empty in video mode)
    QImage frame;       // video frame (video mode)
    int hueDraw = 0;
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

PreparedPhoto Prepare(const PhotoJob &job, const PhotoTreatment &base, const ShapePlacement &placement,
                      PhotoSource &photos, const std::atomic<bool> *cancelFlag, int dpi)
{
    PreparedPhoto out;
    if (cancelFlag && cancelFlag->load(std::memory_order_relaxed))
        return out;
    try {
        PhotoTreatment t = base;
        t.effectParams.hueDraw = job.hueDraw;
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
        QImage turned = RotateImage(photo, placement.rotation[job.position]);
        if (turned.isNull())
            throw std::runtime_error("out of memory");
        // The photo, turned about its centre, is centred on its square of the placement.
        const QSize box(t.cellWidth + t.extraWidth, t.cellHeight + t.extraHeight);
        out.topLeft = QPoint(placement.x[job.position] + (box.width() - turned.width()) / 2,
                             placement.y[job.position] + (box.height() - turned.height()) / 2);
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
};

// Names at most this many bad files in the summary line; a library of broken files gives a count.
constexpr int MaxBadNamesListed = 50;

// "N photos were left out: a.jpg, b.jpg (why)": not a failure of the collage, which went on without them.
QString BadPhotoSummary(int unreadable, int gone, const QStringList &files, const QString &first)
{
    QString why;
    if (unreadable > 0 && gone > 0)
        why = QStringLiteral("%1 could not be read and %2 had gone").arg(unreadable).arg(gone);
    else if (unreadable > 0)
        why = QStringLiteral("%1 could not be read").arg(unreadable);
    else
        why = QStringLiteral("%1 had gone").arg(gone);
    QStringList names;
    for (const QString &f : files.mid(0, MaxBadNamesListed))
        names.append(QFileInfo(f).fileName());
    QString list = names.join(QStringLiteral(", "));
    if (files.size() > MaxBadNamesListed)
        list += QStringLiteral(" and %1 more").arg(files.size() - MaxBadNamesListed);
    return QStringLiteral("%1 %2 %3 (%4; first: %5)").arg(files.size()).arg(iact(181), list, why, first);
}

} // namespace

CollageResult RenderShapeCollage(ShapeCollagePlan &plan, const ShapeCollageInput &input, LayerCompositor &layers,
                                 PhotoSource &photos, CollageControl &control, const VideoFrameGrabber &video)
{
    CollageResult result;
    if (!plan.ok) {
        result.outcome = CollageOutcome::NoPlacement;
        return result;
    }
    const ShapePlacement &placement = plan.placement;
    const int N = placement.count();
    result.positions = N;
    const int L = int(input.libraryFiles.size());
    const int U = plan.used;
    const bool videoMode = bool(video);
    control.setMaximum(videoMode ? N : layers.layerCount() + U - 1);

    if (control.cancelled()) {
        result.outcome = CollageOutcome::Cancelled;
        return result;
    }

    const PhotoTreatment treatment = plan.treatment;
    const bool drawHue = treatment.effect == 4 && treatment.effectParams.varyHue;
    QThreadPool pool;
    pool.setMaxThreadCount(control.threads > 0 ? control.threads : std::max(1, QThread::idealThreadCount()));
    const int inFlight = pool.maxThreadCount() * 2;
    std::deque<QFuture<PreparedPhoto>> pending;
    std::deque<std::pair<int, QString>> pendingPaths; // drawing number k and file of each pending photo
    QImage lastFrame;
    std::map<int, BadPhoto> bad; // by drawing number, so the summary is the same for any thread count
    int gone = 0;
    bool stopped = false;

    // Hands photo k to the pool; false when no photo can follow.
    auto submit = [&](int k) {
        PhotoJob job;
        job.position = placement.order[k - 1];
        if (videoMode) {
            QImage frame = video(double(k) / double(N + 1));
            if (!frame.isNull())
                lastFrame = frame;
            if (lastFrame.isNull()) {
                ++result.missing;
                return true;
            }
            job.frame = lastFrame;
        } else {
            if (L == 0)
                return false;
            const int t = k <= U ? plan.selection[k - 1] : 1 + plan.rng.next(U - 1);
            const QString file = input.libraryFiles[t - 1];
            if (LibraryState::IsVideoFile(file)) {
                ++result.missing;
                return true;
            }
            if (!QFileInfo::exists(file)) {
                ++result.missing;
                ++gone;
                bad[k] = {file, QStringLiteral("file not found")};
                return true;
            }
            job.path = file;
        }
        if (drawHue)
            job.hueDraw = plan.rng.next(360);
        pending.push_back(QtConcurrent::run(&pool, Prepare, job, treatment, std::cref(placement),
                                            std::ref(photos), control.cancelFlag, input.dpi));
        pendingPaths.emplace_back(k, job.path);
        return true;
    };

    photos.makeRoomForCanvas(qint64(input.collageWidth) * input.collageHeight * 4);
    // The first photos decode while the canvas is cleared and the layers below are drawn: clearing
    // a poster-sized canvas touches every page of it and would otherwise keep the pool idle.
    int k = 1;
    for (; k <= N && int(pending.size()) < inFlight; ++k) {
        if (!submit(k)) {
            k = N + 1;
            break;
        }
    }

    QImage canvas = NewCanvas(input.collageWidth, input.collageHeight);
    if (canvas.isNull()) {
        control.write(iact(130) + QStringLiteral(" (the collage of %1 x %2 pixels does not fit in memory)")
                                      .arg(input.collageWidth)
                                      .arg(input.collageHeight));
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
        for (const auto &entry : bad) {
            if (!listed.contains(entry.second.path)) {
                listed.insert(entry.second.path);
                result.badFiles.append(entry.second.path);
            }
        }
        result.leftOutLine = BadPhotoSummary(result.unreadable, gone, result.badFiles, first);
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
