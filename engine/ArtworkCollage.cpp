#include "engine/ArtworkCollage.h"

#include "common/Functions.h"
#include "common/MemoryTuning.h"
#include "engine/CanvasImage.h"
#include "engine/FaceFinder.h"
#include "engine/PhotoFrame.h"
#include "engine/Rotation.h"
#include "engine/SoftShadow.h"
#include "layout/FaceCrop.h"
#include "layout/PageState.h"
#include "layout/Placement.h"
#include "layout/ShippedData.h"
#include "library/PictureDetails.h"
#include "settings/LanguageIO.h"

#include <QFileInfo>
#include <QFuture>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <deque>

namespace mtv {

namespace {

QString InBrackets(const QString &message)
{
    return QStringLiteral(" (") + message + QLatin1Char(')');
}

bool IsPlainNumber(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The picture a layer is rebuilt from: its source file, decoded no larger
// than maxSide. A layer whose record names no file (a drawn shape, a shape
// layer's own index) has only its page picture, which is used instead.
// A drawing (.svg) is drawn at drawn, the layer's size on the canvas, when
// that is known (an unturned layer), else with its longer side maxSide.
// fullSize receives the pixels the source has (invalid for a page picture or
// a drawing, which are never enlarged).
QImage LayerSource(const LayerStack &stack, int i, int maxSide, QString *error, QSize drawn = QSize(),
                   QSize *fullSize = nullptr)
{
    const QString file = ShippedPictureFile(stack.records.record(i).file);
    if (fullSize)
        *fullSize = QSize();
    if ((file.isEmpty() || IsPlainNumber(file)) && !stack.layer(i).picture.isNull())
        return stack.layer(i).picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (IsVectorPicture(file)) {
        QSize size = drawn;
        if (size.isEmpty()) {
            size = VectorPictureSize(file);
            if (!size.isEmpty())
                size.scale(maxSide, maxSide, Qt::KeepAspectRatio);
        }
        return RenderVectorPicture(file, size, error);
    }
    return LoadLayerPicture(file, error, maxSide, fullSize);
}

// True when a source of full pixels is enlarged below LowDpiLimit to drawn.
bool SoftOnPaper(QSize full, QSize drawn, int dpi)
{
    return full.isValid() && PrintsBelowLimit(full.width(), drawn.width(), dpi) &&
           PrintsBelowLimit(full.height(), drawn.height(), dpi);
}

int LargestSide(const LayoutSnapshot &page)
{
    return std::max(page.collageWidth, page.collageHeight);
}

// The longest side a layer's copy can need: a picture turned to fit its box
// is no longer than the box's diagonal. Decoding no larger lets JPEGs be read
// at a reduced scale.
int NeededSide(QRect box, const LayoutSnapshot &page)
{
    const double diagonal = std::hypot(double(box.width()), double(box.height()));
    return std::clamp(int(std::ceil(diagonal)) + 2, 1, std::max(1, LargestSide(page)));
}

// The same for a photo of proportions picture cut to crop (fractions of it) to fill box.
int CroppedSide(QRect box, const QRectF &crop, QSize picture)
{
    const double aspect = double(picture.width()) / picture.height();
    const double w = std::max(box.width() / crop.width(), box.height() / crop.height() * aspect);
    return int(std::ceil(std::max(w, w / aspect))) + 2;
}

QImage Flipped(QImage image, bool vertical, bool horizontal)
{
    if (vertical)
        image = image.mirrored(false, true);
    if (horizontal)
        image = image.mirrored(true, false);
    return image;
}

// A layer's picture at its box's size: a frame keeps its proportions
// (FrameSlices), anything else is resampled to the box.
QImage SizedToBox(const QImage &source, QSize size, quint32 kind, ResampleFilter filter)
{
    if (kind != KindFrame || size.isEmpty())
        return Resample(source, size.width(), size.height(), filter);
    if (FrameSlices(source.size(), size).size() == 1)
        return Resample(source, size.width(), size.height(), filter);
    return FitFrameToBox(source, size, [filter](const QImage &piece, QSize to) {
        return Resample(piece, to.width(), to.height(), filter);
    });
}

// A frame drawn as vectors and not turned is drawn straight onto the canvas
// (DrawVectorFrame): it is often page-sized, and no picture of its size is made.
QString VectorFrameFile(const LayerStack &stack, int i, const LayerRecord &record)
{
    if (record.type != KindFrame || record.rotation != 0)
        return QString();
    const QString file = ShippedPictureFile(stack.records.record(i).file);
    return IsVectorPicture(file) ? file : QString();
}

LayerStack Folded(LayerStack stack)
{
    for (int i = 0; i < stack.count(); ++i)
        stack.foldRotation(i);
    return stack;
}

} // namespace

QSize RotatedLayerSize(int boxWidth, int boxHeight, int rotation, float aspect, const LayoutSnapshot &page)
{
    if (page.layoutWidth <= 0 || page.layoutHeight <= 0)
        return QSize();
    if (boxWidth == page.layoutWidth && boxHeight == page.layoutHeight)
        return QSize(page.collageWidth, page.collageHeight);
    const float a = float(rotation) * float(M_PI) / 180.0f;
    const float c = std::fabs(std::cos(a));
    const float s = std::fabs(std::sin(a));
    const float across = s + aspect * c;
    if (!(aspect > 0.0f) || !std::isfinite(aspect) || !(across > 0.0f))
        return QSize();
    const double height = double(boxWidth) / double(across) * page.collageWidth / page.layoutWidth;
    if (!std::isfinite(height) || std::fabs(height) > 1e8)
        return QSize();
    const int h = Round(height);
    return QSize(Round(double(aspect) * h), h);
}

QRect CollageBox(const Layer &layer, const LayoutSnapshot &page)
{
    const double sx = double(page.collageWidth) / page.layoutWidth;
    const double sy = double(page.collageHeight) / page.layoutHeight;
    return QRect(Round(layer.PosX * sx), Round(layer.PosY * sy), Round(layer.Width * sx),
                 Round(layer.Height * sy));
}

QPoint RotatedLayerPlace(const Layer &layer, const LayoutSnapshot &page)
{
    return QPoint(Round(double(qint64(layer.PosX) * page.collageWidth) / page.layoutWidth),
                  Round(double(qint64(layer.PosY) * page.collageHeight) / page.layoutHeight));
}

LayoutCompositor::LayoutCompositor(LayoutSnapshot page) : page_(std::move(page))
{
    page_.stack = Folded(std::move(page_.stack));
}

void LayoutCompositor::BuildCollageBackground(QImage &canvas, CollageControl &control)
{
    BuildCollageBackgroundPart(canvas, QPoint(0, 0), canvas.size(), control);
}

void LayoutCompositor::BuildCollageBackgroundPart(QImage &canvas, QPoint origin, QSize,
                                                  CollageControl &control)
{
    const TCollageOptions &o = page_.options;
    const QColor colour = o.noBackground ? o.backColour : QColor(Qt::white);
    const QString file = page_.stack.isEmpty() ? QString() : page_.stack.records.record(0).file;
    const QRgb paper = colour.isValid() ? colour.rgb() : qRgb(255, 255, 255);
    if (file.isEmpty() || o.noBackground) {
        canvas.fill(paper);
        return;
    }
    const int W = page_.collageWidth, H = page_.collageHeight;
    const bool part = canvas.size() != QSize(W, H);
    QString error;
    // Tiles repeat at the picture's own size, so it is read as it is; Fill and Stretch need no
    // more pixels than the collage has.
    QSize sourceSize = keptBackgroundSource_;
    const QImage picture =
        part && keptBackground_
            ? keptBackgroundImage_
            : LoadLayerPicture(file, &error, o.fill == BackgroundFill::Tiles ? 0 : LargestSide(page_),
                               &sourceSize);
    if (picture.isNull()) {
        control.write(iact(133) + InBrackets(error));
        return;
    }
    // The page is paper: whatever the picture leaves transparent shows white.
    if (o.fill == BackgroundFill::Tiles) {
        // Each tile is the picture resampled to its size on paper, which the page shows too; at
        // the default quality that is one picture pixel per collage pixel.
        const QSize tile =
            part && keptBackground_ ? picture.size() : TiledSize(picture.size(), CollageTileScale(page_.dpi));
        const QImage texture = tile == picture.size() ? picture
                                                      : Resample(picture, tile.width(), tile.height(),
                                                                 FilterForSlider(o.resizeFilter));
        if (part && !keptBackground_ && !texture.isNull() && keep(texture.sizeInBytes())) {
            keptBackground_ = true;
            keptBackgroundImage_ = texture;
            keptBackgroundSource_ = sourceSize;
        }
        if (texture.isNull()) {
            control.write(iact(133) + InBrackets(QStringLiteral("a tile of %1 x %2 pixels could not be made")
                                                     .arg(tile.width())
                                                     .arg(tile.height())));
            return;
        }
        noteLowDpi(file, sourceSize, tile);
        canvas.fill(paper);
        // The tiles keep their phase on the page whatever part is drawn.
        QPainter painter(&canvas);
        painter.translate(-origin);
        painter.fillRect(QRect(origin, canvas.size()), QBrush(texture));
        return;
    }
    // Fill and Stretch resample the picture straight onto the canvas: a fitted
    // or scaled copy of the page's size would double the memory a poster needs.
    QRect target(0, 0, W, H);
    if (o.fill == BackgroundFill::Full) {
        // Scaled to cover the page and cut centred to it, or where the layout cut it around faces.
        const QSize cover = CoverSize(picture.size(), W, H);
        const QRectF cut = page_.stack.layer(0).crop;
        if (cover.isValid() && cut.isEmpty())
            target = QRect(-Round((cover.width() - W) / 2.0), -Round((cover.height() - H) / 2.0),
                           cover.width(), cover.height());
        else if (cover.isValid())
            target = QRect(-FillCutOrigin(cover, W, H, cut), cover);
    }
    noteLowDpi(file, sourceSize, target.size());
    if (part && !keptBackground_ && keep(picture.sizeInBytes())) {
        keptBackground_ = true;
        keptBackgroundImage_ = picture;
        keptBackgroundSource_ = sourceSize;
    }
    canvas.fill(paper);
    if (!DrawResampled(canvas, picture, target.translated(-origin), FilterForSlider(o.resizeFilter),
                       control.threads))
        control.write(
            iact(133) +
            InBrackets(QStringLiteral("the background of %1 x %2 pixels could not be made").arg(W).arg(H)));
}

void LayoutCompositor::noteLowDpi(const QString &file, QSize source, QSize drawn)
{
    if ((PrintsBelowLimit(source.width(), drawn.width(), page_.dpi) ||
         PrintsBelowLimit(source.height(), drawn.height(), page_.dpi)) &&
        !lowDpiFiles_.contains(file))
        lowDpiFiles_.append(file);
}

bool LayoutCompositor::keep(qint64 bytes)
{
    if (keptBytes_ + bytes > KeptBytes)
        return false;
    keptBytes_ += bytes;
    return true;
}

void LayoutCompositor::AddLayoutLayers(QImage &canvas, bool above, CollageControl &control)
{
    AddLayoutLayersPart(canvas, QPoint(0, 0), canvas.size(), above, control);
}

void LayoutCompositor::AddLayoutLayersPart(QImage &canvas, QPoint origin, QSize, bool above,
                                           CollageControl &control)
{
    const LayerStack &stack = page_.stack;
    const int n = stack.count();
    if (n <= 2)
        return;
    const int k = ShapeLayerIndex(stack);
    const ResampleFilter filter = FilterForSlider(page_.options.resizeFilter);
    const bool part = canvas.size() != QSize(page_.collageWidth, page_.collageHeight);
    QPainter painter(&canvas);
    painter.translate(-origin);
    for (int i = 1; i < n; ++i) {
        if (above ? i <= k : i >= k)
            continue;
        // Layers above the photos complete a cancelled collage too: only the way up to the
        // photo loop stops early.
        if (!above && control.cancelled())
            break;
        const Layer &layer = stack.layer(i);
        const LayerRecord record = TurnStillToApply(stack, i, false);
        QRect box = CollageBox(layer, page_);
        QString error;
        if (const QString frame = VectorFrameFile(stack, i, record); !frame.isEmpty()) {
            if (!DrawVectorFrame(painter, frame, box, record.vflip, record.hflip, &error)) {
                control.write(iact(134) + InBrackets(error));
                break;
            }
            control.advance();
            continue;
        }
        if (const auto kept = keptLayers_.constFind(i); part && kept != keptLayers_.constEnd()) {
            painter.drawImage(kept->box.topLeft(), kept->image);
            control.advance();
            continue;
        }
        QSize full;
        const QImage source = LayerSource(stack, i, NeededSide(box, page_), &error,
                                          record.rotation == 0 ? box.size() : QSize(), &full);
        if (source.isNull()) {
            control.write(iact(134) + InBrackets(error));
            break;
        }
        QImage image;
        if (record.rotation != 0) {
            const QSize size = RotatedLayerSize(layer.Width, layer.Height, record.rotation,
                                                float(source.width()) / float(source.height()), page_);
            if (!size.isValid()) {
                control.write(iact(135) + InBrackets(QStringLiteral("layer %1 has no usable size").arg(i)));
            } else {
                box.setSize(size);
            }
            image = RotateImage(Resample(source, box.width(), box.height(), filter), record.rotation);
            box.moveTopLeft(RotatedLayerPlace(layer, page_));
        } else {
            image = SizedToBox(source, box.size(), record.type, filter);
        }
        if (image.isNull() && box.width() > 0 && box.height() > 0) {
            control.write(iact(134) + InBrackets(QStringLiteral("layer %1 could not be sized").arg(i)));
            break;
        }
        if (SoftOnPaper(full, box.size(), page_.dpi) && !lowDpiFiles_.contains(stack.records.record(i).file))
            lowDpiFiles_.append(stack.records.record(i).file);
        // Here the flips follow the turn.
        image = Flipped(std::move(image), record.vflip, record.hflip);
        painter.drawImage(box.topLeft(), image);
        if (part && keep(image.sizeInBytes()))
            keptLayers_.insert(i, {box, image});
        control.advance();
    }
}

PhotoTreatment ArtworkPhotoTreatment(const ArtworkCollageInput &input, QSize box)
{
    const QSize base = input.shadeBase.isValid() ? input.shadeBase : box;
    return ArtworkCollageTreatment(input.page.options, input.page.layoutWidth, input.page.layoutHeight,
                                   std::max(0, base.width()), std::max(0, base.height()));
}

namespace {

// A photo layer: flips, effect, frame, turn and shadow. Returns the finished
// picture and where its top-left corner goes; errors of the turn and shadow
// steps are logged (iact 136) and leave the picture as far as it got.
QImage TreatPhotoLayer(QImage image, QSize sourceSize, const Layer &layer, const LayerRecord &record,
                       const ArtworkCollageInput &input, const LogFn &log, QPoint *place, bool *lowDpi)
{
    const LayoutSnapshot &page = input.page;
    image = Flipped(std::move(image), record.vflip, record.hflip);
    if (!layer.crop.isEmpty() && record.rotation == 0) {
        // The part the layout shows fills the box (the crop is of the mirrored photo, as on the page).
        image = image.copy(WindowPixels(layer.crop, image.size()));
        if (sourceSize.isValid())
            sourceSize = QSize(Round(sourceSize.width() * layer.crop.width()),
                               Round(sourceSize.height() * layer.crop.height()));
    }
    const QRect box = CollageBox(layer, page);
    const PhotoTreatment t = ArtworkPhotoTreatment(input, box.size());
    const bool shade = t.shadeRadius > 0 && t.shadeOffset > 0;
    *place = box.topLeft();
    const QSize size = RotatedLayerSize(layer.Width, layer.Height, record.rotation,
                                        float(image.width()) / float(image.height()), page);
    if (!size.isValid()) {
        WriteLog(log, iact(136) + InBrackets(QStringLiteral("layer %1 has no usable size").arg(record.file)));
        return image;
    }
    // The source's own pixels count, not those of a decode reduced to what the box needs: a
    // large photo read small for its box would seem to print soft.
    const int sourceWidth = std::max(image.width(), sourceSize.width());
    *lowDpi = PrintsBelowLimit(sourceWidth, size.width(), page.dpi);
    // The photo fills its designed box with its own proportions; the frame band covers its
    // rim and the shadow falls around it, so neither changes its size or shape.
    image = Resample(image, size.width(), size.height(), t.filter);
    if (image.isNull()) {
        WriteLog(log, iact(136) + InBrackets(QStringLiteral("%1 x %2 pixels do not fit in memory")
                                                 .arg(size.width())
                                                 .arg(size.height())));
        return image;
    }
    const int frame =
        t.frameType != 0 ? std::min({t.frameWidth, (size.width() - 1) / 2, (size.height() - 1) / 2}) : 0;
    if (frame > 0)
        image = image.copy(frame, frame, size.width() - 2 * frame, size.height() - 2 * frame);
    PreparePhoto(image, t, false, log);
    if (frame > 0)
        DrawPhotoFrame(image, t.frameType, frame, log);
    if (record.rotation != 0) {
        QImage turned = RotateImage(image, record.rotation);
        if (turned.isNull()) {
            WriteLog(log, iact(136) + InBrackets(QStringLiteral("the turned photo does not fit in memory")));
            return image;
        }
        image = std::move(turned);
        *place = RotatedLayerPlace(layer, page);
    }
    if (shade) {
        const QSize before = image.size();
        AddSoftShadow(image, t.shadeRadius, t.shadeOffset, 100);
        // The shadow grows the picture around it: the photo itself stays where it was.
        *place -= QPoint((image.width() - before.width()) / 2, (image.height() - before.height()) / 2);
    }
    return image;
}

struct PreparedLayer {
    int index = 0;
    QImage image;        // null: nothing to draw
    QPoint place;        // top-left corner on the canvas
    QString error;       // the layer could not be read: ends the collage
    bool photo = false;  // a photo layer
    bool lowDpi = false; // a layer printing below LowDpiLimit
    QStringList log;     // lines for the log, written in layer order
    // A frame drawing, drawn into frameBox when merged (VectorFrameFile).
    QString frame;
    QRect frameBox;
    bool vflip = false, hflip = false;
};

// Layer i of the artwork collage, ready to draw. Runs on a worker thread.
PreparedLayer PrepareArtworkLayer(const ArtworkCollageInput &input, int i)
{
    PreparedLayer out;
    out.index = i;
    const LayoutSnapshot &page = input.page;
    const LayerStack &stack = page.stack;
    const LogFn log = [&out](const QString &line) { out.log.append(line); };
    const Layer &layer = stack.layer(i);
    const LayerRecord record = TurnStillToApply(stack, i, true);
    QRect box = CollageBox(layer, page);
    out.frame = VectorFrameFile(stack, i, record);
    if (!out.frame.isEmpty()) {
        out.frameBox = box;
        out.vflip = record.vflip;
        out.hflip = record.hflip;
        return out;
    }
    QSize full;
    // A photo cut to its box is decoded large enough that the part shown still fills the box.
    const QRectF crop = record.picture == 1 && record.rotation == 0 ? layer.crop : QRectF();
    const int needed = crop.isEmpty() || layer.picture.isNull()
                           ? NeededSide(box, page)
                           : CroppedSide(box, crop, layer.picture.size());
    QImage image = LayerSource(stack, i, needed, &out.error,
                               record.picture != 1 && record.rotation == 0 ? box.size() : QSize(), &full);
    if (image.isNull()) {
        if (out.error.isEmpty())
            out.error = QStringLiteral("layer %1 could not be read").arg(i);
        return out;
    }
    out.error.clear();
    out.place = box.topLeft();
    if (record.picture == 1) {
        out.photo = true;
        out.image =
            TreatPhotoLayer(std::move(image), full, layer, record, input, log, &out.place, &out.lowDpi);
        return out;
    }
    // Here the flips come before the turn.
    image = Flipped(std::move(image), record.vflip, record.hflip);
    const ResampleFilter filter = FilterForSlider(page.options.resizeFilter);
    if (record.rotation != 0) {
        const QSize size = RotatedLayerSize(layer.Width, layer.Height, record.rotation,
                                            float(image.width()) / float(image.height()), page);
        if (!size.isValid())
            WriteLog(log, iact(136) + InBrackets(QStringLiteral("layer %1 has no usable size").arg(i)));
        else
            box.setSize(size);
        out.image = RotateImage(Resample(image, box.width(), box.height(), filter), record.rotation);
        out.place = RotatedLayerPlace(layer, page);
    } else {
        out.image = SizedToBox(image, box.size(), record.type, filter);
    }
    out.lowDpi = SoftOnPaper(full, box.size(), page.dpi);
    return out;
}

} // namespace

CollageResult CreateArtworkCollage(const ArtworkCollageInput &rawInput, CollageControl &control)
{
    CollageResult result;
    ArtworkCollageInput input = rawInput;
    input.page.stack = Folded(std::move(input.page.stack));
    const LayoutSnapshot &page = input.page;
    const LayerStack &stack = page.stack;
    const int n = stack.count();
    if (page.layoutWidth <= 0 || page.layoutHeight <= 0 || page.collageWidth <= 0 ||
        page.collageHeight <= 0) {
        control.write(iact(137) + InBrackets(QStringLiteral("no page size")));
        result.outcome = CollageOutcome::Failed;
        return result;
    }
    QImage canvas = NewCanvas(page.collageWidth, page.collageHeight);
    if (canvas.isNull()) {
        control.write(iact(137) +
                      InBrackets(QStringLiteral("the collage of %1 x %2 pixels does not fit in memory")
                                     .arg(page.collageWidth)
                                     .arg(page.collageHeight)));
        result.outcome = CollageOutcome::Failed;
        return result;
    }
    canvas.fill(Qt::white);
    LayoutCompositor background(page);
    background.BuildCollageBackground(canvas, control);
    control.setMaximum(std::max(0, n - 2));

    // Layers are prepared on a pool and drawn strictly in layout order, so
    // the result does not depend on the number of threads; a few layers in
    // flight bound the memory.
    QThreadPool pool;
    pool.setMaxThreadCount(control.threads > 0 ? control.threads : std::max(1, QThread::idealThreadCount()));
    const int inFlight = pool.maxThreadCount() + 1;
    std::deque<QFuture<PreparedLayer>> pending;
    QPainter painter(&canvas);
    bool failed = false;
    int next = 2;
    auto mergeNext = [&]() {
        PreparedLayer prepared = pending.front().result();
        pending.pop_front();
        if (failed || result.outcome == CollageOutcome::Cancelled)
            return;
        for (const QString &line : prepared.log)
            control.write(line);
        if (!prepared.error.isEmpty()) {
            control.write(iact(137) + InBrackets(prepared.error));
            failed = true;
            return;
        }
        if (control.cancelled()) {
            result.outcome = CollageOutcome::Cancelled;
            return;
        }
        if (!prepared.image.isNull())
            painter.drawImage(prepared.place, prepared.image);
        QString error;
        if (!prepared.frame.isEmpty() && !DrawVectorFrame(painter, prepared.frame, prepared.frameBox,
                                                          prepared.vflip, prepared.hflip, &error)) {
            control.write(iact(137) + InBrackets(error));
            failed = true;
            return;
        }
        ++result.placed;
        result.loaded.append(stack.records.record(prepared.index).file);
        result.photos += prepared.photo;
        if (prepared.lowDpi)
            result.lowDpiFiles.append(stack.records.record(prepared.index).file);
        control.setValue(prepared.index - 1);
    };
    while (next < n && !failed && result.outcome != CollageOutcome::Cancelled) {
        if (control.cancelled()) {
            result.outcome = CollageOutcome::Cancelled;
            break;
        }
        pending.push_back(QtConcurrent::run(&pool, PrepareArtworkLayer, std::cref(input), next++));
        while (int(pending.size()) >= inFlight)
            mergeNext();
    }
    while (!pending.empty())
        mergeNext();
    pool.waitForDone();
    ReturnFreedMemory();
    if (failed) {
        painter.end();
        result.outcome = CollageOutcome::Failed;
        result.image = QImage();
        return result;
    }
    painter.end();
    // Cancelled before any layer: the previous collage stays rather than a bare background.
    if (result.outcome == CollageOutcome::Cancelled && result.placed == 0)
        return result;
    result.lowDpiFiles = WithPageLowDpiFiles(background.lowDpiFiles(), result.lowDpiFiles);
    result.image = std::move(canvas);
    return result;
}

bool CutPageAroundFaces(LayoutSnapshot &page, FaceFinder &finder)
{
    LayerStack &stack = page.stack;
    if (stack.isEmpty())
        return false;
    const QSize layout(page.layoutWidth, page.layoutHeight);
    const bool fill = page.options.fill == BackgroundFill::Full;
    const QString background = stack.records.record(0).file;
    const QSize backgroundPicture =
        fill && !background.isEmpty() ? PictureSizeFromHeader(ShippedPictureFile(background)) : QSize();
    QHash<QString, QSize> sizes;
    const auto pictureSize = [&sizes](const QString &file) {
        auto it = sizes.constFind(file);
        if (it == sizes.constEnd())
            it = sizes.insert(file, file.isEmpty() ? QSize() : PictureSizeFromHeader(file));
        return *it;
    };
    QStringList files;
    if (backgroundPicture.isValid())
        files.append(ShippedPictureFile(background));
    for (int i = 2; i < stack.count(); ++i) {
        const QString file = stack.records.record(i).file;
        if (!PhotoLayerCrop(stack, i, {}, stack.layer(i).picture.isNull() ? pictureSize(file) : QSize())
                 .isEmpty())
            files.append(file);
    }
    files.removeDuplicates();
    QHash<QString, QList<QRectF>> faces;
    const QHash<QString, PictureFaces> found =
        files.isEmpty() ? QHash<QString, PictureFaces>() : finder.facesOf(files);
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        faces.insert(it.key(), it.value().boxes);
    const FaceCropChange change = SetFaceCrops(
        stack, layout, true, fill, backgroundPicture,
        [&faces](const QString &file) { return faces.value(file); }, pictureSize);
    return change.layers || change.background;
}

} // namespace mtv
