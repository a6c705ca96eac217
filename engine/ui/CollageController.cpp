#include "engine/ui/CollageController.h"

#include "common/Functions.h"
#include "common/UserPrompts.h"
#include "common/ui/ThumbnailList.h"
#include "engine/ArtworkCollage.h"
#include "engine/CollageInput.h"
#include "engine/CollageTexts.h"
#include "engine/PhotoSource.h"
#include "layout/PageState.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "library/LibraryState.h"
#include "library/VideoFile.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QRandomGenerator>

#include <algorithm>
#include <exception>

namespace mtv {

Q_LOGGING_CATEGORY(lcCollage, "montavigo.collage")

namespace {

// The colour button keeps its colour in this property (the project file reads it too).
constexpr const char *kSelectedColour = "selectedColour";

template <typename T> T *Find(const QWidget *root, const char *name)
{
    return root ? root->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

int SliderValue(const QWidget *root, const char *name, int fallback)
{
    const auto *s = Find<QAbstractSlider>(root, name);
    return s ? s->value() : fallback;
}

bool Checked(const QWidget *root, const char *name, bool fallback)
{
    const auto *b = Find<QAbstractButton>(root, name);
    return b ? b->isChecked() : fallback;
}

int ComboIndex(const QWidget *root, const char *name, int fallback)
{
    const auto *c = Find<QComboBox>(root, name);
    return c && c->currentIndex() >= 0 ? c->currentIndex() : fallback;
}

} // namespace

TCollageOptions ReadCollageOptions(const QWidget *root)
{
    TCollageOptions o;
    o.type = Checked(root, "RBMultiple", false) ? CollageType::Artwork : CollageType::Shape;
    if (Checked(root, "RBFollow", false))
        o.type = CollageType::Shape;
    o.landscape = !Checked(root, "RBPort", false);
    if (Checked(root, "RBLand", false))
        o.landscape = true;
    o.paperSize = ComboIndex(root, "CBPaperSize", o.paperSize);
    o.amount = SliderValue(root, "NumberBar", o.amount);
    o.enlargement = SliderValue(root, "SizeBar", o.enlargement);
    o.maxRotation = SliderValue(root, "RotBar", o.maxRotation);
    o.followShape = Checked(root, "CBFollowShape", o.followShape);
    o.keepFaces = Checked(root, "CBKeepFaces", o.keepFaces);
    o.noBackground = Checked(root, "BackBox", o.noBackground);
    if (const auto *colour = Find<QWidget>(root, "BackColShape"))
        if (const QVariant v = colour->property(kSelectedColour); v.isValid())
            o.backColour = v.value<QColor>();
    o.frame = ComboIndex(root, "FrameComboBox", o.frame);
    o.rimThickness = SliderValue(root, "RimThickSlider", o.rimThickness);
    o.shadeIntensity = SliderValue(root, "ShadeColorBar", o.shadeIntensity);
    o.shadeDepth = SliderValue(root, "ShadeDepthBar", o.shadeDepth);
    o.randomSelection = Checked(root, "CBRandBox", o.randomSelection);
    o.resizeFilter = SliderValue(root, "ResizeSlider", o.resizeFilter);
    if (Checked(root, "RBFull", false))
        o.fill = BackgroundFill::Full;
    else if (Checked(root, "RBStretch", false))
        o.fill = BackgroundFill::Stretch;
    else
        o.fill = BackgroundFill::Tiles;
    o.effect = ComboIndex(root, "ColorBox", o.effect);
    o.hue = SliderValue(root, "HueBar", o.hue);
    o.saturation = SliderValue(root, "SatBar", o.saturation);
    o.blur = SliderValue(root, "BlurBar", o.blur);
    o.sharpness = SliderValue(root, "SharpBar", o.sharpness);
    o.contrast = SliderValue(root, "ContrastBar", o.contrast);
    o.varyHue = Checked(root, "CBHueVary", o.varyHue);
    o.useVideo = Checked(root, "CBUseVideo", o.useVideo);
    o.defaultZoom = SliderValue(root, "DefaultZoomBar", o.defaultZoom);
    return o;
}

// Everything one creation works on, shared by the window's thread (which fills
// it) and the worker (which runs the engine on it).
struct CollageController::Run {
    CollageType type = CollageType::Shape;
    bool variant = false; // New variant: the variants kept go on
    int replay = -1;      // the variant kept that plan.collage renders again; -1: a new draw
    LayoutSnapshot snapshot;
    ShapeCollageInput input;
    ShapeCollagePlan plan;
    ArtworkCollageInput artwork;
    std::unique_ptr<LayoutCompositor> layers;
    FilePhotoSource photos;
    VideoFrameGrabber video;
    CollageControl control;
};

template <typename T> T *CollageController::find(const char *name) const { return Find<T>(root_, name); }

CollageController::CollageController(QWidget *root, PageState &page, LibraryState &library,
                                     CreationState &creation, LayoutController *layout, QObject *parent)
    : QObject(parent), root_(root), page_(page), library_(library), creation_(creation), layout_(layout)
{
    setObjectName(QStringLiteral("CollageController"));
    worker_.setMaxThreadCount(1);

    createBtn_ = find<QAbstractButton>("CreateBtn");
    if (createBtn_)
        connect(createBtn_, &QAbstractButton::clicked, this, &CollageController::CreateCollage);
    for (const char *name : {"NumberBar", "SizeBar", "RotBar", "ShadeDepthBar", "RimThickSlider"})
        if (auto *s = find<QAbstractSlider>(name))
            connect(s, &QAbstractSlider::valueChanged, this, &CollageController::SettingsChange);
    if (auto *shade = find<QAbstractSlider>("ShadeColorBar"))
        connect(shade, &QAbstractSlider::valueChanged, this, &CollageController::SetShadeColor);
    // Set from code (a project, a shape drop) the box runs its handler as a click would.
    if (auto *back = find<QAbstractButton>("BackBox"))
        connect(back, &QAbstractButton::toggled, this, &CollageController::BackColorChange);
    if (auto *colour = find<QAbstractButton>("BackColShape"))
        connect(colour, &QAbstractButton::clicked, this, &CollageController::PickBackColour);
    if (auto *variant = find<QAbstractButton>("VariantBtn"))
        connect(variant, &QAbstractButton::clicked, this, &CollageController::CreateVariant);
    if (auto *back = find<QAbstractButton>("VariantBackBtn"))
        connect(back, &QAbstractButton::clicked, this, &CollageController::ShowPreviousVariant);
    if (auto *forward = find<QAbstractButton>("VariantForwardBtn"))
        connect(forward, &QAbstractButton::clicked, this, &CollageController::ShowNextVariant);
    if (layout_)
        connect(layout_, &LayoutController::imageSizeSet, this, &CollageController::UpdateOutputSize);
    UpdateOutputSize();
}

CollageController::~CollageController()
{
    cancel_.store(true);
    worker_.waitForDone();
}

// ---- option handlers ----

void CollageController::SettingsChange()
{
    const int amount = SliderValue(root_, "NumberBar", 0);
    library_.UseCount = amount;
    auto set = [this](const char *name, const QString &text) {
        if (auto *l = find<QLabel>(name))
            l->setText(text);
    };
    set("Label10", QStringLiteral("%1 / %2").arg(amount).arg(library_.AvailableCount));
    set("Label16", QStringLiteral("%1°").arg(SliderValue(root_, "RotBar", 0)));
    set("Label15", QStringLiteral("%1%").arg(SliderValue(root_, "SizeBar", 0)));
    set("Label37", QString::number(SliderValue(root_, "ShadeDepthBar", 0)));
    set("Label35", QString::number(SliderValue(root_, "RimThickSlider", 0)));
}

void CollageController::SetShadeColor()
{
    auto *swatch = find<QWidget>("ShadeShape");
    if (!swatch)
        return;
    const int g = Round((100 - SliderValue(root_, "ShadeColorBar", 0)) * 2.55);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(g, g, g));
    swatch->setPalette(p);
    swatch->setAutoFillBackground(true);
}

QColor CollageController::backColour() const
{
    const auto *button = find<QWidget>("BackColShape");
    const QVariant v = button ? button->property(kSelectedColour) : QVariant();
    return v.isValid() ? v.value<QColor>() : QColor(Qt::white);
}

void CollageController::setBackColour(const QColor &colour)
{
    auto *button = find<QWidget>("BackColShape");
    if (!button)
        return;
    button->setProperty(kSelectedColour, colour);
    button->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(colour.name(QColor::HexRgb)));
}

void CollageController::PickBackColour()
{
    const std::optional<QColor> chosen = UserPrompts::instance().pickColour(backColour());
    if (!chosen || !chosen->isValid())
        return;
    setBackColour(*chosen);
    BackColShapeChange();
}

void CollageController::BackColorChange()
{
    if (!layout_)
        return;
    for (LayerCanvas *view : {layout_->collageView(), layout_->layoutView()})
        if (view)
            view->setCurrentLayer(0);
    if (Checked(root_, "BackBox", false))
        layout_->FillBackgroundLayer(backColour());
    else
        layout_->RestoreBackgroundLayer();
}

void CollageController::BackColShapeChange()
{
    if (layout_ && Checked(root_, "BackBox", false))
        layout_->FillBackgroundLayer(backColour());
}

// ---- the shape mask ----

void CollageController::BuildShapeMask()
{
    if (layout_) {
        const LayerStack &s = layout_->layers();
        const int k = ShapeLayerIndex(s);
        if (s.isValid(k) && page_.LayoutWidth > 0 && page_.LayoutHeight > 0) {
            const Layer &shape = s.layer(k);
            shapeMask_ = mtv::BuildShapeMask(shape.picture, QPoint(shape.PosX, shape.PosY),
                                             QSize(shape.Width, shape.Height),
                                             QSize(page_.LayoutWidth, page_.LayoutHeight));
        }
    }
    emit resultViewerPrepare(QSize(page_.CollageWidth, page_.CollageHeight));
    UpdateOutputSize();
}

// ---- creation ----

void CollageController::SetButtonRunning(bool running)
{
    if (running)
        for (const char *name : {"VariantBackBtn", "VariantForwardBtn"})
            if (auto *b = find<QAbstractButton>(name))
                b->setEnabled(false);
    if (!createBtn_)
        return;
    disconnect(createBtn_, &QAbstractButton::clicked, this, nullptr);
    if (running) {
        createBtn_->setText(iact(14));
        connect(createBtn_, &QAbstractButton::clicked, this, &CollageController::CancelCollage);
    } else {
        createBtn_->setText(iact(15));
        connect(createBtn_, &QAbstractButton::clicked, this, &CollageController::CreateCollage);
    }
}

void CollageController::UpdateOutputSize()
{
    auto *label = find<QLabel>("OutputSizeLbl");
    const int dpi = Round(double(page_.PixelsPerMm) * 25.4);
    if (!label || dpi <= 0 || page_.CollageWidth <= 0 || page_.CollageHeight <= 0)
        return;
    QSize size(page_.CollageWidth, page_.CollageHeight);
    if (Checked(root_, "RBPort", false))
        size.transpose();
    auto cm = [dpi](int pixels) { return DecimalText(pixels * 2.54 / dpi, 1); };
    label->setText(QStringLiteral("%1: %2 × %3 px · %4 × %5 cm · %6 dpi")
                       .arg(iact(186))
                       .arg(size.width())
                       .arg(size.height())
                       .arg(cm(size.width()), cm(size.height()))
                       .arg(dpi));
}

void CollageController::CreateCollage()
{
    StartCreation(QRandomGenerator::global()->bounded(1u << 30), false);
}

void CollageController::CreateVariant()
{
    if (!creation_.CreationBusy)
        StartCreation((lastSeed_ + 1) % (1u << 30), true);
}

void CollageController::StartCreation(quint64 seed, bool variant)
{
    const auto *libraryView = find<ThumbnailList>("MultiLibrary");
    const bool noPictures = libraryView ? libraryView->count() == 0 : library_.LibraryFileList.isEmpty();
    if (noPictures) {
        UserPrompts::instance().warning(JoinLines({iact(12), iact(13)}));
        return;
    }
    if (!layout_ || layout_->layers().count() == 1) {
        UserPrompts::instance().warning(JoinLines({iact(151), iact(152)}));
        return;
    }
    if (creation_.CreationBusy)
        return;

    BeginRun();

    savedSize_ = QSize(page_.CollageWidth, page_.CollageHeight);
    const TCollageOptions options = ReadCollageOptions(root_);
    if (!options.landscape)
        std::swap(page_.CollageWidth, page_.CollageHeight);
    runSize_ = QSize(page_.CollageWidth, page_.CollageHeight);

    try {
        auto run = std::make_shared<Run>();
        run->type = options.type;
        run->variant = variant;

        LayoutSnapshot snapshot;
        snapshot.stack = layout_->layers();
        snapshot.options = options;
        snapshot.collageWidth = page_.CollageWidth;
        snapshot.collageHeight = page_.CollageHeight;
        snapshot.layoutWidth = page_.LayoutWidth;
        snapshot.layoutHeight = page_.LayoutHeight;
        runDpi_ = Round(double(page_.PixelsPerMm) * 25.4);
        snapshot.dpi = runDpi_;
        runType_ = options.type;
        runPhotosWanted_ = 0;

        if (libraryView) {
            QStringList files;
            files.reserve(libraryView->count());
            for (int i = 0; i < libraryView->count(); ++i)
                files.append(libraryView->fileName(i));
            library_.LibraryFileList = files;
        }
        lastSeed_ = seed;
        if (variant)
            LogActivity(iact(185) + QLatin1Char(' ') + QString::number(seed));

        ConnectControl(*run);

        if (run->type == CollageType::Shape) {
            run->input = MakeShapeCollageInput(snapshot, library_.LibraryFileList, lastSeed_);
            AttachFaceFinder(run->input);
            run->plan = PlanShapeCollage(run->input, run->photos);
            shapeMask_ = run->plan.shape;
            // A creation that draws nothing leaves the previous collage in the viewer and for Save.
            if (!run->plan.ok) {
                CollageResult none;
                none.outcome = CollageOutcome::NoPlacement;
                FinishCreation(none, QString());
                return;
            }
            CellWidth = run->plan.placement.cellWidth;
            CellHeight = run->plan.placement.cellHeight;
            if (!run->plan.fits && !AskCroppingQuestion()) {
                CollageResult declined;
                declined.outcome = CollageOutcome::Declined;
                FinishCreation(declined, QString());
                return;
            }
            if (options.useVideo && library_.VideoUsable)
                run->video =
                    MakeVideoFrameSource(library_.VideoPath, library_.VideoDuration, run->control.log);
            run->layers = std::make_unique<LayoutCompositor>(snapshot);
            run->snapshot = std::move(snapshot);
        } else {
            run->artwork = ArtworkCollageInput{snapshot, QSize()};
            // The photos an artwork collage wants are its photo layers (above the background and shape).
            const LayerStack &stack = snapshot.stack;
            for (int i = 2; i < stack.count(); ++i)
                runPhotosWanted_ += stack.records.record(i).picture == 1;
        }
        StartRun(std::move(run));
    } catch (const std::exception &e) {
        CollageResult failed;
        failed.outcome = CollageOutcome::Failed;
        FinishCreation(failed, QString::fromLocal8Bit(e.what()));
    }
}

void CollageController::ConnectControl(Run &run)
{
    run.control.cancelFlag = &cancel_;
    // The engine's thread hands progress and log lines to this thread, in order.
    run.control.onProgress = [this](int value, int maximum) {
        QMetaObject::invokeMethod(
            this,
            [this, value, maximum] {
                if (auto *bar = find<QProgressBar>("ProgBar")) {
                    bar->setRange(0, std::max(1, maximum));
                    bar->setValue(std::clamp(value, 0, std::max(1, maximum)));
                }
            },
            Qt::QueuedConnection);
    };
    run.control.log = [this](const QString &line) {
        QMetaObject::invokeMethod(
            this, [line] { LogActivity(line); }, Qt::QueuedConnection);
    };
}

void CollageController::ShowPreviousVariant()
{
    ShowVariant(variantIndex_ - 1);
}

void CollageController::ShowNextVariant()
{
    ShowVariant(variantIndex_ + 1);
}

// A creation or a variant drawn again: the window shows the run and takes Cancel.
void CollageController::BeginRun()
{
    creation_.CreationRunning = true;
    creation_.CreationBusy = true;
    cancel_.store(false);
    SetButtonRunning(true);
    if (auto *gauge = find<QWidget>("GaugePanel"))
        gauge->show();
    if (auto *busy = find<QWidget>("BusyLbl"))
        busy->show();
}

void CollageController::ShowVariant(int index)
{
    if (creation_.CreationBusy || index < 0 || index >= variants_.size())
        return;
    const Variant &kept = variants_.at(index);
    BeginRun();
    // The page sizes stay as the layout has them: the variant brings its own.
    savedSize_ = runSize_ = QSize(page_.CollageWidth, page_.CollageHeight);
    runDpi_ = kept.snapshot.dpi;
    runType_ = CollageType::Shape;
    runPhotosWanted_ = 0;
    CellWidth = kept.cell.width();
    CellHeight = kept.cell.height();
    LogActivity(iact(185) + QLatin1Char(' ') + QString::number(kept.plan.seed));
    try {
        auto run = std::make_shared<Run>();
        run->replay = index;
        run->plan.ok = true;
        run->plan.collage = kept.plan;
        ConnectControl(*run);
        run->layers = std::make_unique<LayoutCompositor>(kept.snapshot);
        StartRun(std::move(run));
    } catch (const std::exception &e) {
        CollageResult failed;
        failed.outcome = CollageOutcome::Failed;
        FinishCreation(failed, QString::fromLocal8Bit(e.what()));
    }
}

void CollageController::KeepVariant(const Run &run, const CollageResult &result)
{
    if (result.image.isNull())
        return; // nothing new is shown: the previous collage and its place stay
    if (run.replay >= 0) {
        variantIndex_ = run.replay;
        return;
    }
    if (!run.variant || run.type != CollageType::Shape)
        variants_.clear();
    // Only a whole collage can be brought back as it was. A video frame's hue is drawn as the
    // frame is taken and is not in the plan: a video collage is not kept.
    const bool whole = result.outcome == CollageOutcome::Completed && run.type == CollageType::Shape &&
                       !run.video && !run.plan.collage.photos.isEmpty();
    if (whole) {
        variants_.append({run.plan.collage, run.snapshot,
                          QSize(run.plan.placement.cellWidth, run.plan.placement.cellHeight)});
        while (variants_.size() > MaxVariants)
            variants_.removeFirst();
    }
    variantIndex_ = whole ? int(variants_.size()) - 1 : int(variants_.size());
}

void CollageController::UpdateVariantButtons()
{
    const bool idle = !creation_.CreationBusy;
    if (auto *back = find<QAbstractButton>("VariantBackBtn"))
        back->setEnabled(idle && variantIndex_ > 0 && !variants_.isEmpty());
    if (auto *forward = find<QAbstractButton>("VariantForwardBtn"))
        forward->setEnabled(idle && variantIndex_ + 1 < variants_.size());
}

void CollageController::StartRun(std::shared_ptr<Run> run)
{
    const int dotsPerMeter = Round(runDpi_ / 0.0254);
    worker_.start([this, run, dotsPerMeter] {
        CollageResult result;
        QString error;
        try {
            if (run->replay >= 0)
                result = RenderCollagePlan(run->plan.collage, *run->layers, run->photos, run->control);
            else if (run->type == CollageType::Shape)
                result = RenderShapeCollage(run->plan, run->input, *run->layers, run->photos, run->control,
                                            run->video);
            else
                result = CreateArtworkCollage(run->artwork, run->control);
        } catch (const std::exception &e) {
            result = CollageResult();
            result.outcome = CollageOutcome::Failed;
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            result = CollageResult();
            result.outcome = CollageOutcome::Failed;
            error = QStringLiteral("unknown error");
        }
        // The resolution is set while the collage has one owner: set later, on a shared picture,
        // it would copy a poster's worth of pixels.
        if (!result.image.isNull()) {
            result.image.setDotsPerMeterX(dotsPerMeter);
            result.image.setDotsPerMeterY(dotsPerMeter);
        }
        // Posted after every progress and log call of the run, so it is handled after them.
        QMetaObject::invokeMethod(
            this,
            [this, run, result = std::move(result), error] {
                KeepVariant(*run, result);
                FinishCreation(result, error);
            },
            Qt::QueuedConnection);
    });
}

void CollageController::CancelCollage()
{
    creation_.CreationRunning = false;
    cancel_.store(true);
}

void CollageController::FinishCreation(const CollageResult &result, const QString &error)
{
    lastOutcome_ = result.outcome;
    lastPhotos_ = result.photos;
    const int photosWanted = runType_ == CollageType::Shape ? result.positions : runPhotosWanted_;
    if (!result.image.isNull()) {
        // The collage carries the resolution it was made for: saving and printing use it, whatever
        // the print quality shows later.
        QImage image = result.image;
        const int dotsPerMeter = Round(runDpi_ / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        lastDpi_ = runDpi_;
        emit collageReady(image);
        ShowPrintCheck(result);
        ShowResultNote(result.outcome == CollageOutcome::Cancelled
                           ? PartialCollageLine(result.photos, photosWanted)
                           : QString());
    }
    if (auto *variantBtn = find<QAbstractButton>("VariantBtn"))
        variantBtn->setEnabled(lastDpi_ > 0 && runType_ == CollageType::Shape);
    if (layout_ && layout_->collageView())
        layout_->collageView()->update();

    // The layout may have recomputed the sizes meanwhile (another paper size):
    // those stand; otherwise the creation's exchange is undone.
    if (page_.CollageWidth == runSize_.width() && page_.CollageHeight == runSize_.height()) {
        page_.CollageWidth = savedSize_.width();
        page_.CollageHeight = savedSize_.height();
    }
    if (layout_ && layout_->layoutView()) {
        layout_->layoutView()->setCurrentLayer(0);
        layout_->layoutView()->update();
    }
    creation_.CollageCreated = true;
    if (auto *bar = find<QProgressBar>("ProgBar"))
        bar->setValue(0);
    emit savePageWanted();
    SetButtonRunning(false);
    const int layers = layout_ ? layout_->layers().count() : 0;
    if (result.image.isNull() && result.outcome != CollageOutcome::Failed) {
        // Nothing was drawn (cancelled before the first photo, No to the cropping question, no
        // room in the shape): the previous collage stays, and a count of nothing would read as a result.
        LogActivity(result.outcome == CollageOutcome::Cancelled ? iact(180) : iact(160));
    } else {
        LogActivity(QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(iact(16))
                        .arg(result.photos)
                        .arg(iact(17))
                        .arg(layers)
                        .arg(iact(18)));
        if (result.outcome == CollageOutcome::Cancelled)
            LogActivity(PartialCollageLine(result.photos, photosWanted));
    }
    if (auto *gauge = find<QWidget>("GaugePanel"))
        gauge->hide();
    if (auto *busy = find<QWidget>("BusyLbl"))
        busy->hide();
    creation_.CreationRunning = false;
    creation_.CreationBusy = false;
    UpdateVariantButtons();
    if (!error.isEmpty()) {
        qCWarning(lcCollage) << "collage creation stopped:" << error;
        LogActivity(iact(130) + QStringLiteral(" (") + error + QLatin1Char(')'));
    }
    // After the creation: a photo that silently went missing would be noticed only on paper. Told
    // once per library: a new variant of the same photos would tell the same again (the log keeps each).
    if (library_.LibraryFileList != toldLibrary_) {
        toldLibrary_ = library_.LibraryFileList;
        toldLeftOut_.clear();
    }
    const auto told = [this](const QString &file) { return toldLeftOut_.contains(file); };
    if (!result.leftOutLine.isEmpty() && !std::all_of(result.badFiles.begin(), result.badFiles.end(), told)) {
        for (const QString &file : result.badFiles)
            toldLeftOut_.insert(file);
        UserPrompts::instance().information(result.leftOutLine);
    }
    emit creationFinished();
}

void CollageController::ShowResultNote(const QString &note)
{
    if (auto *label = find<QLabel>("ResultNoteLbl")) {
        label->setText(note);
        label->setVisible(!note.isEmpty());
    }
}

void CollageController::ShowPrintCheck(const CollageResult &result)
{
    auto *label = find<QLabel>("PrintCheckLbl");
    QStringList lines;
    if (!result.lowDpiFiles.isEmpty())
        lines.append(LowDpiLine(result.lowDpiFiles));
    if (result.hiddenFaces > 0)
        lines.append(HiddenFacesLine(result.hiddenFaces, result.hiddenFaceFiles));
    if (lines.isEmpty()) {
        if (label)
            label->hide();
        return;
    }
    for (const QString &line : lines)
        LogActivity(line);
    if (label) {
        label->setText(lines.join(QLatin1Char('\n')));
        label->show();
    }
}

void CollageController::AttachFaceFinder(ShapeCollageInput &input)
{
    if (!input.options.keepFaces)
        return;
    if (!faceFinder_)
        faceFinder_ = std::make_shared<FaceFinder>();
    if (faceFinder_->available()) {
        input.faceFinder = faceFinder_;
    } else if (!toldNoFaces_) {
        toldNoFaces_ = true;
        LogActivity(iact(127) + QLatin1Char(' ') + faceFinder_->unavailableReason());
    }
}

} // namespace mtv
