/*
 * Connects the collage tab's widgets to the collage engine, keeps the variants drawn, and hands
 * each result to the viewer and the editor. Options are read from widgets by object name, and each
 * helper falls back to a default when a widget is missing. A creation starts in CreateCollage or
 * CreateVariant and goes to StartCreation, which plans on the window's thread. StartRun then
 * renders on the single-thread worker_ and posts KeepVariant and FinishCreation back to the
 * window's thread. creation_.CreationBusy blocks overlapping runs, cancel_ reaches the engine
 * through control.cancelFlag, and FinishCreation undoes StartCreation's portrait swap of the page
 * sizes.
 */
#include "engine/ui/CollageController.h"

#include "common/Functions.h"
#include "common/UserPrompts.h"
#include "common/ui/ThumbnailList.h"
#include "engine/ArtworkCollage.h"
#include "engine/CollageInput.h"
#include "engine/CollageTexts.h"
#include "engine/MosaicCollage.h"
#include "engine/PhotoSource.h"
#include "layout/PageState.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "library/FolderListing.h"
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

// Used only for the warning FinishCreation writes when a creation stops with an error message.
Q_LOGGING_CATEGORY(lcCollage, "montavigo.collage")

namespace {

// Whether the editor can draw regions of a plan again: a video's frames are
// taken by the run that draws the whole collage, not by a region's.
bool Editable(const CollagePlan &plan)
{
    // A single photo without a file is enough to refuse editing. A plan with no photos passes.
    for (const PlannedPhoto &p : plan.photos)
        if (p.file.isEmpty())
            return false;
    return true;
}

// The colour button keeps its colour in this property (the project file reads it too).
constexpr const char *kSelectedColour = "selectedColour";

// A null root gives nullptr, so every reader below returns its fallback. findChild searches all
// descendants by object name and returns the first match.
template <typename T> T *Find(const QWidget *root, const char *name)
{
    return root ? root->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

// The fallback also covers a widget with that name that is not a slider, since the cast in
// findChild then finds nothing.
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

// currentIndex is -1 for an empty combo or one with no selection, and that also gives the
// fallback.
int ComboIndex(const QWidget *root, const char *name, int fallback)
{
    const auto *c = Find<QComboBox>(root, name);
    return c && c->currentIndex() >= 0 ? c->currentIndex() : fallback;
}

} // namespace

// Any widget that cannot be found leaves the field at its TCollageOptions default, because each
// call passes the current value as its fallback.
TCollageOptions ReadCollageOptions(const QWidget *root)
{
    TCollageOptions o;
    // The type tests run in order and the later ones win. With RBMultiple and RBFollow both
    // checked the result is Shape. With RBMosaic alone it is Mosaic. With none checked it is
    // Shape.
    o.type = Checked(root, "RBMultiple", false) ? CollageType::Artwork : CollageType::Shape;
    if (Checked(root, "RBMosaic", false))
        o.type = CollageType::Mosaic;
    if (Checked(root, "RBFollow", false))
        o.type = CollageType::Shape;
    o.mosaicShape = Checked(root, "CBMosaicShape", o.mosaicShape);
    o.mosaicGap = SliderValue(root, "GapBar", o.mosaicGap);
    o.cropLimit = SliderValue(root, "CropBar", o.cropLimit);
    // Landscape unless RBPort is checked, and a checked RBLand forces landscape even when RBPort
    // is also checked.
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
    // An unset property leaves the default colour, so a button that was never given a colour
    // changes nothing.
    if (const auto *colour = Find<QWidget>(root, "BackColShape"))
        if (const QVariant v = colour->property(kSelectedColour); v.isValid())
            o.backColour = v.value<QColor>();
    o.frame = ComboIndex(root, "FrameComboBox", o.frame);
    o.rimThickness = SliderValue(root, "RimThickSlider", o.rimThickness);
    o.shadeIntensity = SliderValue(root, "ShadeColorBar", o.shadeIntensity);
    o.shadeDepth = SliderValue(root, "ShadeDepthBar", o.shadeDepth);
    o.randomSelection = Checked(root, "CBRandBox", o.randomSelection);
    o.resizeFilter = SliderValue(root, "ResizeSlider", o.resizeFilter);
    // With neither RBFull nor RBStretch checked the fill is Tiles, even when these buttons are
    // missing.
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
struct CollageController::Run : std::enable_shared_from_this<CollageController::Run> {
    CollageType type = CollageType::Shape;
    bool variant = false; // New variant: the variants kept go on
    int replay = -1;      // the variant kept that plan.collage renders again; -1: a new draw
    bool opened = false;  // plan.collage came from a project just opened
    QString videoPath;    // the video the frames of a video collage come from
    qint64 videoDurationUs = 0;
    LayoutSnapshot snapshot;
    ShapeCollageInput input;
    ShapeCollagePlan plan;
    ArtworkCollageInput artwork;
    CollagePlan pinned; // New variant: the plan whose pinned photos the new draw keeps
    // Kept as a unique_ptr inside the shared Run so that KeepVariant can hand the editor an
    // aliasing shared_ptr. That pointer keeps the whole Run, and so these layers, alive.
    std::unique_ptr<LayoutCompositor> layers;
    FilePhotoSource photos;
    VideoFrameGrabber video;
    // Filled by ConnectControl with the cancel flag and the callbacks that post progress and log
    // lines to the window's thread.
    CollageControl control;
};

template <typename T> T *CollageController::find(const char *name) const
{
    return Find<T>(root_, name);
}

CollageController::CollageController(QWidget *root, PageState &page, LibraryState &library,
                                     CreationState &creation, LayoutController *layout, QObject *parent)
    : QObject(parent), root_(root), page_(page), library_(library), creation_(creation), layout_(layout)
{
    setObjectName(QStringLiteral("CollageController"));
    // One thread for creations, so a run never overlaps another. Faces get their own pool so a
    // face search does not queue behind a collage.
    worker_.setMaxThreadCount(1);
    faceWorker_.setMaxThreadCount(1);
    // A photo put into a cut box is cut around its faces, with the option on.
    editor_.setFaceLookup([this](const QString &file) -> PictureFaces {
        // With the box missing the fallback is true, so faces are looked up.
        if (!Checked(root_, "CBKeepFaces", true))
            return {};
        const std::shared_ptr<FaceFinder> finder = AvailableFaceFinder();
        return finder ? finder->faces(file) : PictureFaces();
    });

    // Kept as a member because SetButtonRunning swaps its clicked handler between Create and
    // Cancel.
    createBtn_ = find<QAbstractButton>("CreateBtn");
    if (createBtn_)
        connect(createBtn_, &QAbstractButton::clicked, this, &CollageController::CreateCollage);
    // Each of these sliders only refreshes the value labels and the library's use count through
    // SettingsChange.
    for (const char *name :
         {"NumberBar", "SizeBar", "RotBar", "ShadeDepthBar", "RimThickSlider", "GapBar", "CropBar"})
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
    // layout_ may be null, and every use below checks it first.
    if (layout_) {
        connect(layout_, &LayoutController::imageSizeSet, this, &CollageController::UpdateOutputSize);
        connect(layout_, &LayoutController::facesWanted, this, &CollageController::FindLayoutFaces);
    }
    connect(&editor_, &ResultEditor::planChanged, this, &CollageController::KeepEdits);
    if (auto *faces = find<QAbstractButton>("CBKeepFaces"))
        connect(faces, &QAbstractButton::toggled, this, &CollageController::SearchLibraryFaces);
    // Fills the size label once at start, before any imageSizeSet arrives.
    UpdateOutputSize();
}

// Stores the editor's plan and history in the variant shown, so going back to it, or saving it
// through currentPlanText, keeps the edits. An index one past the end (see KeepVariant) stores
// nothing.
void CollageController::KeepEdits()
{
    if (!editor_.isActive() || variantIndex_ < 0 || variantIndex_ >= variants_.size())
        return;
    Variant &shown = variants_[variantIndex_];
    shown.plan = editor_.plan();
    shown.history = editor_.history();
}

CollageController::~CollageController()
{
    // The flag is raised first so a running engine can stop early. Waiting then keeps the worker's
    // task, which captures this, from outliving the controller's members.
    cancel_.store(true);
    worker_.waitForDone();
}

// ---- option handlers ----

void CollageController::SettingsChange()
{
    // A missing NumberBar writes 0 into UseCount.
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
    set("GapValueLbl", DecimalText(SliderValue(root_, "GapBar", 0) / 10.0, 1) + QStringLiteral(" %"));
    set("CropValueLbl", QStringLiteral("%1 %").arg(SliderValue(root_, "CropBar", 0)));
}

void CollageController::SetShadeColor()
{
    auto *swatch = find<QWidget>("ShadeShape");
    if (!swatch)
        return;
    // Maps the slider's 0..100 onto grey 255..0. For example, 0 gives white, 100 gives black, and
    // 40 gives Round(60 × 2.55) = 153.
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
    // White when the button is missing or has never been given a colour.
    return v.isValid() ? v.value<QColor>() : QColor(Qt::white);
}

void CollageController::setBackColour(const QColor &colour)
{
    auto *button = find<QWidget>("BackColShape");
    if (!button)
        return;
    // The property is what backColour and ReadCollageOptions read. The style sheet only shows the
    // colour on the button.
    button->setProperty(kSelectedColour, colour);
    button->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(colour.name(QColor::HexRgb)));
}

void CollageController::PickBackColour()
{
    const std::optional<QColor> chosen = UserPrompts::instance().pickColour(backColour());
    // A cancelled or invalid choice leaves the colour and the background layer as they were.
    if (!chosen || !chosen->isValid())
        return;
    setBackColour(*chosen);
    BackColShapeChange();
}

void CollageController::BackColorChange()
{
    if (!layout_)
        return;
    // Both views select layer 0 first, so the fill or restore that follows acts on the background
    // layer.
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
    // With the box unchecked the new colour is only stored, and it takes effect when the box is
    // checked.
    if (layout_ && Checked(root_, "BackBox", false))
        layout_->FillBackgroundLayer(backColour());
}

// ---- the shape mask ----

void CollageController::BuildShapeMask()
{
    // shapeMask_ keeps its previous value when there is no layout, no valid shape layer, or a zero
    // layout size. The viewer and the size label are updated in any case.
    if (layout_) {
        const LayerStack &s = layout_->layers();
        const int k = ShapeLayerIndex(s);
        if (s.isValid(k) && page_.LayoutWidth > 0 && page_.LayoutHeight > 0) {
            const Layer &shape = s.layer(k);
            // The layer's Width and Height are passed as the display size, so the picture is
            // scaled to the size the layer shows.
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
    // While running, both variant buttons are disabled. They are enabled again only through
    // UpdateVariantButtons in FinishCreation.
    if (running)
        for (const char *name : {"VariantBackBtn", "VariantForwardBtn"})
            if (auto *b = find<QAbstractButton>(name))
                b->setEnabled(false);
    if (!createBtn_)
        return;
    // Removes every clicked connection to this before adding one, so a click never runs both
    // Create and Cancel.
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
    // dpi from pixels per millimetre: 11.811 px/mm × 25.4 = 300.
    const int dpi = Round(double(page_.PixelsPerMm) * 25.4);
    if (!label || dpi <= 0 || page_.CollageWidth <= 0 || page_.CollageHeight <= 0)
        return;
    QSize size(page_.CollageWidth, page_.CollageHeight);
    // A portrait page shows its sizes exchanged.
    if (Checked(root_, "RBPort", false))
        size.transpose();
    // Centimetres are pixels × 2.54 / dpi. For example, 3508 px at 300 dpi gives 29.7 cm.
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
    // Seeds lie in 0..2^30 − 1, the same range CreateVariant wraps in.
    StartCreation(QRandomGenerator::global()->bounded(1u << 30), false);
}

void CollageController::CreateVariant()
{
    // The next seed after the last draw wraps at 2^30, so 2^30 − 1 is followed by 0. A busy click
    // is dropped before any check.
    if (!creation_.CreationBusy)
        StartCreation((lastSeed_ + 1) % (1u << 30), true);
}

void CollageController::StartCreation(quint64 seed, bool variant)
{
    const auto *libraryView = find<ThumbnailList>("MultiLibrary");
    // The thumbnail list's count is used when the list exists, otherwise the library's file list.
    const bool noPictures = libraryView ? libraryView->count() == 0 : library_.LibraryFileList.isEmpty();
    if (noPictures) {
        UserPrompts::instance().warning(JoinLines({iact(12), iact(13)}));
        return;
    }
    // A stack of one layer has nothing to place photos by.
    if (!layout_ || layout_->layers().count() == 1) {
        UserPrompts::instance().warning(JoinLines({iact(151), iact(152)}));
        return;
    }
    // The busy test comes after both warnings, so a click during a run with an empty library still
    // shows the warning.
    if (creation_.CreationBusy)
        return;

    // From here on CreationBusy is true. Every return below goes through FinishCreation or a
    // worker run that ends in it, which is what clears the flag.
    BeginRun();

    // savedSize_ holds the sizes to restore. runSize_ holds the sizes after the portrait swap, so
    // FinishCreation can tell whether the layout changed them during the run.
    savedSize_ = QSize(page_.CollageWidth, page_.CollageHeight);
    const TCollageOptions options = ReadCollageOptions(root_);
    if (!options.landscape)
        std::swap(page_.CollageWidth, page_.CollageHeight);
    runSize_ = QSize(page_.CollageWidth, page_.CollageHeight);

    try {
        auto run = std::make_shared<Run>();
        run->type = options.type;
        run->variant = variant;

        // Runs before the layers are copied, so the snapshot holds the face boxes it sets.
        if (options.keepFaces)
            SettleLayoutFaces();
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

        // The library list takes the thumbnail view's order before the input is made from it.
        if (libraryView) {
            QStringList files;
            files.reserve(libraryView->count());
            for (int i = 0; i < libraryView->count(); ++i)
                files.append(libraryView->fileName(i));
            library_.LibraryFileList = files;
        }
        // Remembered so that the next New variant draws with this seed + 1.
        lastSeed_ = seed;
        if (variant)
            LogActivity(iact(185) + QLatin1Char(' ') + QString::number(seed));
        // A variant keeps pinned photos only when the editor shows a plan and at least one of its
        // photos is pinned.
        if (variant && editor_.isActive() &&
            std::any_of(editor_.plan().photos.cbegin(), editor_.plan().photos.cend(),
                        [](const PlannedPhoto &p) { return p.pinned; }))
            run->pinned = editor_.plan();

        ConnectControl(*run);

        // The mosaic is planned here on the window's thread. Only its rendering goes to the
        // worker, which StartRun sends through RenderCollagePlan.
        if (run->type == CollageType::Mosaic) {
            run->input = MakeShapeCollageInput(snapshot, library_.LibraryFileList, lastSeed_);
            AttachFaceFinder(run->input);
            // New variant keeps the pinned photos of the collage shown.
            const CollagePlan *shown =
                variant && variantIndex_ < variants_.size() ? &variants_.at(variantIndex_).plan : nullptr;
            MosaicCollagePlan mosaic = PlanMosaicCollage(run->input, run->photos, run->control.log, shown);
            // The shape mask changes only when the mosaic produced one, so a failed plan can leave
            // the old one.
            if (!mosaic.shape.mask.isNull())
                shapeMask_ = mosaic.shape;
            if (!mosaic.ok) {
                CollageResult none;
                none.outcome = CollageOutcome::NoPlacement;
                FinishCreation(none, QString());
                return;
            }
            // A mosaic's cell size comes from its own plan. KeepVariant stores these members with
            // the variant.
            CellWidth = mosaic.cell.width();
            CellHeight = mosaic.cell.height();
            run->plan.ok = true;
            run->plan.collage = std::move(mosaic.collage);
            run->layers = std::make_unique<LayoutCompositor>(snapshot);
            run->snapshot = std::move(snapshot);
        } else if (run->type == CollageType::Shape) {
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
            // A placement that does not fit asks about cropping. No ends the run as Declined, and
            // nothing is drawn.
            if (!run->plan.fits && !AskCroppingQuestion()) {
                CollageResult declined;
                declined.outcome = CollageOutcome::Declined;
                FinishCreation(declined, QString());
                return;
            }
            // Frames come from the library's video only when the option is on and the library
            // marks the video usable.
            if (options.useVideo && library_.VideoUsable) {
                run->video =
                    MakeVideoFrameSource(library_.VideoPath, library_.VideoDuration, run->control.log);
                run->videoPath = library_.VideoPath;
                run->videoDurationUs = library_.VideoDuration;
            }
            run->layers = std::make_unique<LayoutCompositor>(snapshot);
            run->snapshot = std::move(snapshot);
        } else {
            run->artwork = ArtworkCollageInput{snapshot, QSize()};
            // The photos an artwork collage wants are its photo layers (above the background and shape).
            const LayerStack &stack = snapshot.stack;
            // Counts the layers from index 2 upward whose record has picture == 1. FinishCreation
            // uses this as the total in the line for a partial collage.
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
    // The engine sees the controller's own flag, so CancelCollage reaches the run without a call
    // into it.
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
    // Queued like progress, so the log lines appear in the order the engine wrote them.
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
    // Clears a Cancel left over from an earlier run, so it cannot stop this one.
    cancel_.store(false);
    SetButtonRunning(true);
    if (auto *gauge = find<QWidget>("GaugePanel"))
        gauge->show();
    if (auto *busy = find<QWidget>("BusyLbl"))
        busy->show();
}

void CollageController::ShowVariant(int index)
{
    // Ignored during a run and for an index outside the list, which includes the "one past the
    // last" index KeepVariant can leave.
    if (creation_.CreationBusy || index < 0 || index >= variants_.size())
        return;
    const Variant &kept = variants_.at(index);
    // The cell size shown is the variant's own, set before the replay starts.
    CellWidth = kept.cell.width();
    CellHeight = kept.cell.height();
    ReplayPlan(kept.plan, kept.snapshot, index);
}

void CollageController::ReplayPlan(const CollagePlan &plan, const LayoutSnapshot &snapshot, int replay)
{
    BeginRun();
    // The page sizes stay as the layout has them: the plan brings its own.
    savedSize_ = runSize_ = QSize(page_.CollageWidth, page_.CollageHeight);
    runDpi_ = snapshot.dpi;
    // Shape makes FinishCreation take the total from result.positions and leaves New variant
    // enabled afterwards.
    runType_ = CollageType::Shape;
    runPhotosWanted_ = 0;
    LogActivity(iact(185) + QLatin1Char(' ') + QString::number(plan.seed));
    try {
        auto run = std::make_shared<Run>();
        run->replay = replay;
        // replay −1 marks a plan brought back from outside the variant list. KeepVariant then
        // starts a new list with it.
        run->opened = replay < 0;
        run->plan.ok = true;
        run->plan.collage = plan;
        ConnectControl(*run);
        if (!plan.video.isEmpty())
            run->video = MakeVideoFrameSource(plan.video, qint32(plan.videoDurationUs), run->control.log);
        run->layers = std::make_unique<LayoutCompositor>(snapshot);
        run->snapshot = snapshot;
        StartRun(std::move(run));
    } catch (const std::exception &e) {
        CollageResult failed;
        failed.outcome = CollageOutcome::Failed;
        FinishCreation(failed, QString::fromLocal8Bit(e.what()));
    }
}

// A plan brought back (a project just opened, a recovered collage) is drawn over
// the design as it is now: its layers and options, at the plan's own size.
LayoutSnapshot CollageController::SnapshotForPlan(const CollagePlan &plan) const
{
    LayoutSnapshot snapshot;
    // Dereferences layout_ without a test. Both callers, ShowPlan and ShowProjectPlan, return
    // early when it is null.
    snapshot.stack = layout_->layers();
    snapshot.options = ReadCollageOptions(root_);
    snapshot.collageWidth = plan.width;
    snapshot.collageHeight = plan.height;
    snapshot.layoutWidth = page_.LayoutWidth;
    snapshot.layoutHeight = page_.LayoutHeight;
    // A plan without a stored dpi is drawn at the page's present resolution.
    snapshot.dpi = plan.dpi > 0 ? plan.dpi : Round(double(page_.PixelsPerMm) * 25.4);
    return snapshot;
}

void CollageController::ShowPlan(const CollagePlan &plan, QSize cell)
{
    if (creation_.CreationBusy || !layout_)
        return;
    SettleLayoutFaces();
    // The list is replaced by this one plan, and ShowVariant(0) replays it as variant 0 with an
    // empty history.
    variants_ = {Variant{plan, SnapshotForPlan(plan), cell, PlanHistory()}};
    ShowVariant(0);
}

void CollageController::KeepVariant(const Run &run, const CollageResult &result)
{
    // A run with no image leaves both variants_ and variantIndex_ as they were.
    if (result.image.isNull())
        return; // nothing new is shown: the previous collage and its place stay
    // The editor works on the run's page layers: they draw the regions its edits change.
    const std::shared_ptr<LayerCompositor> layers(run.shared_from_this(), run.layers.get());
    if (run.replay >= 0) {
        // Replaying a kept variant only moves the index, and the list itself is not changed.
        variantIndex_ = run.replay;
        // Files changed since are told once: the plan now describes them as they were drawn.
        if (!result.changedFiles.isEmpty())
            RecordPlanFiles(&variants_[run.replay].plan);
        const Variant &kept = variants_.at(variantIndex_);
        if (result.outcome == CollageOutcome::Completed && Editable(kept.plan))
            editor_.setCollage(kept.plan, layers, result.image, kept.history);
        else
            editor_.clear();
        return;
    }
    const bool planned = run.type == CollageType::Shape || run.type == CollageType::Mosaic;
    // A fresh creation, or any artwork run, starts the list again. Only New variant of a shape or
    // mosaic adds to it.
    if (!run.variant || !planned)
        variants_.clear();
    // Only a whole collage can be brought back as it was (a video frame's hue is in the plan too).
    const bool whole =
        result.outcome == CollageOutcome::Completed && planned && !run.plan.collage.photos.isEmpty();
    if (whole) {
        CollagePlan plan = run.plan.collage;
        if (run.video && !run.opened) {
            plan.video = run.videoPath;
            plan.videoDurationUs = run.videoDurationUs;
        }
        if (run.opened && !result.changedFiles.isEmpty())
            RecordPlanFiles(&plan);
        // For an opened plan or a mosaic the cell is taken from CellWidth and CellHeight as they
        // stand. A drawn shape takes its placement's cell.
        const QSize cell = run.opened || run.type == CollageType::Mosaic
                               ? QSize(CellWidth, CellHeight)
                               : QSize(run.plan.placement.cellWidth, run.plan.placement.cellHeight);
        variants_.append({std::move(plan), run.snapshot, cell, PlanHistory()});
        // Only the last MaxVariants are kept, and the oldest are dropped first.
        while (variants_.size() > MaxVariants)
            variants_.removeFirst();
    }
    // Without a new variant the index points one past the last. Back then shows the last kept
    // variant, and Forward stays disabled. For example, with 3 kept the index becomes 3, Back goes
    // to 2, and 3 + 1 < 3 fails.
    variantIndex_ = whole ? int(variants_.size()) - 1 : int(variants_.size());
    // Only a kept variant is edited: its plan is the collage shown, pixel for pixel.
    if (whole && Editable(variants_.last().plan))
        editor_.setCollage(variants_.last().plan, layers, result.image);
    else
        editor_.clear();
}

namespace {

// Whether a collage drawn over `drawn` looks the same drawn over the layout
// `now` with the options `options`: the layers, and the options the page's
// background follows.
bool SameDesign(const LayoutSnapshot &drawn, const LayerStack &now, const TCollageOptions &options)
{
    const TCollageOptions &o = drawn.options;
    // The colour is compared only when no background is used, since only then does the page show
    // it. The earlier test has already made both noBackground values equal.
    if (o.noBackground != options.noBackground || (o.noBackground && o.backColour != options.backColour) ||
        o.fill != options.fill || o.resizeFilter != options.resizeFilter ||
        drawn.stack.count() != now.count())
        return false;
    for (int i = 0; i < now.count(); ++i) {
        const Layer &a = drawn.stack.layer(i), &b = now.layer(i);
        // Pictures left alone are still shared with the snapshot, which makes most comparisons cheap.
        if (!(drawn.stack.records.record(i) == now.records.record(i)) || a.box() != b.box() ||
            a.Visible != b.Visible || a.Rotation != b.Rotation || a.FoldedRotation != b.FoldedRotation ||
            a.crop != b.crop || a.picture != b.picture)
            return false;
    }
    return true;
}

} // namespace

QByteArray CollageController::currentPlanText(const QString &projectXml) const
{
    // No plan is given during a run, or while no kept variant is shown.
    if (!layout_ || creation_.CreationBusy || variantIndex_ < 0 || variantIndex_ >= variants_.size())
        return {};
    const Variant &shown = variants_.at(variantIndex_);
    // A layout or background changed since the drawing gives no plan, because the plan would no
    // longer describe what the page shows.
    if (!SameDesign(shown.snapshot, layout_->layers(), ReadCollageOptions(root_)))
        return {};
    CollagePlan plan = shown.plan;
    // The design is reset first, so only the project text, the paper and the orientation of the
    // drawing go with the plan.
    plan.design = PlanDesign();
    plan.design.project = projectXml;
    plan.design.paper = shown.snapshot.options.paperSize;
    plan.design.landscape = shown.snapshot.options.landscape;
    return WriteCollagePlan(plan, true);
}

void CollageController::ShowProjectPlan(const QByteArray &text)
{
    if (text.isEmpty() || !layout_ || creation_.CreationBusy)
        return;
    // Our own writer made it: values it would have to normalise are taken as normalised.
    CollagePlan plan;
    QString error;
    if (!ReadCollagePlan(text, &plan, &error)) {
        // A plan that cannot be read is only logged. The project stays open without its collage.
        LogActivity(iact(113) + QStringLiteral(" (plan: ") + error + QLatin1Char(')'));
        return;
    }
    // New variant goes on from the plan's draw.
    lastSeed_ = plan.seed;
    // Done before the snapshot is taken, as in StartCreation, so the layers copied carry their
    // faces.
    SettleLayoutFaces();
    ReplayPlan(plan, SnapshotForPlan(plan), -1);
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
    // 300 dpi gives Round(300 / 0.0254) = 11811 dots per metre.
    const int dotsPerMeter = Round(runDpi_ / 0.0254);
    worker_.start([this, run, dotsPerMeter] {
        CollageResult result;
        QString error;
        try {
            // Replays, opened plans and mosaics already hold their whole plan, which is only
            // rendered.
            if (run->replay >= 0 || run->opened || run->type == CollageType::Mosaic) {
                // Kept for the editor: its first edits then prepare only the photos they change.
                result = RenderCollagePlan(run->plan.collage, *run->layers, run->photos, run->control,
                                           run->video, editor_.preparedPhotos());
            } else if (run->type == CollageType::Shape && !run->pinned.photos.isEmpty() && !run->video) {
                // The pinned photos stay as they were; the fresh draw fills in around them.
                run->plan.collage = PlanCollagePhotos(run->plan, run->input, false);
                run->plan.collage =
                    KeepPinnedPhotos(run->pinned, run->plan.collage, PictureSizesFrom(run->photos));
                result = RenderCollagePlan(run->plan.collage, *run->layers, run->photos, run->control, {},
                                           editor_.preparedPhotos());
                // The total comes from the placement, for the line about a partial collage.
                result.positions = run->plan.placement.count();
            } else if (run->type == CollageType::Shape)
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
    // Only raises the flag: the run still ends through the queued FinishCreation, and CreationBusy
    // stays true until then.
    creation_.CreationRunning = false;
    cancel_.store(true);
}

void CollageController::FinishCreation(const CollageResult &result, const QString &error)
{
    lastOutcome_ = result.outcome;
    lastPhotos_ = result.photos;
    // A shape or mosaic counts its positions. An artwork counts the photo layers found in
    // StartCreation.
    const int photosWanted = runType_ != CollageType::Artwork ? result.positions : runPhotosWanted_;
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
    // Enabled once any collage has been shown (lastDpi_ > 0) and this run was not an artwork.
    if (auto *variantBtn = find<QAbstractButton>("VariantBtn"))
        variantBtn->setEnabled(lastDpi_ > 0 && runType_ != CollageType::Artwork);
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
    // A failed run without an image still logs the count line and, further down, the error.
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
    // Shown only when at least one bad file is new. With badFiles {a, b} and {a} already reported,
    // the note shows and {a, b} is recorded. An empty badFiles shows nothing.
    if (!result.leftOutLine.isEmpty() && !std::all_of(result.badFiles.begin(), result.badFiles.end(), told)) {
        for (const QString &file : result.badFiles)
            toldLeftOut_.insert(file);
        UserPrompts::instance().information(result.leftOutLine);
    }
    if (!result.changedLine.isEmpty())
        UserPrompts::instance().information(result.changedLine);
    emit creationFinished();
}

void CollageController::ShowResultNote(const QString &note)
{
    if (auto *label = find<QLabel>("ResultNoteLbl")) {
        label->setText(note);
        // An empty note hides the label instead of leaving a blank line.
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
    // The warnings go to the log as well, so they remain after the label changes.
    for (const QString &line : lines)
        LogActivity(line);
    if (label) {
        label->setText(lines.join(QLatin1Char('\n')));
        label->show();
    }
}

bool CollageController::FaceFinderReady()
{
    // Created once and kept. A finder that is unavailable stays in place and is asked again on
    // each call.
    if (!faceFinder_)
        faceFinder_ = std::make_shared<FaceFinder>();
    if (faceFinder_->available())
        return true;
    // The reason is logged once per controller, however often a creation asks.
    if (!toldNoFaces_) {
        toldNoFaces_ = true;
        LogActivity(iact(127) + QLatin1Char(' ') + faceFinder_->unavailableReason());
    }
    return false;
}

void CollageController::AttachFaceFinder(ShapeCollageInput &input)
{
    // Runs FaceFinderReady only when the input wants faces, so the plugin is not loaded otherwise.
    if (input.options.keepFaces && FaceFinderReady())
        input.faceFinder = faceFinder_;
}

void CollageController::SearchLibraryFaces()
{
    const auto *keep = find<QAbstractButton>("CBKeepFaces");
    // Unchecking the box stops a running background search, if a finder exists.
    if (!keep || !keep->isChecked()) {
        if (faceFinder_)
            faceFinder_->stopBackgroundSearch();
        return;
    }
    QStringList photos;
    // Videos are left out. Only still pictures go to the search.
    for (const QString &file : library_.LibraryFileList)
        if (!IsVideoPath(file))
            photos << file;
    // An empty library loads no plugin: start-up stays without it.
    if (photos.isEmpty() || !FaceFinderReady())
        return;
    // The whole list again: photos already searched are answered from memory at once.
    faceFinder_->stopBackgroundSearch();
    faceFinder_->searchInBackground(photos);
}

// The crops centred on faces ask the same finder as the collages.
std::shared_ptr<FaceFinder> CollageController::AvailableFaceFinder()
{
    // A probe input with keepFaces set gives the shared finder when it is available and null
    // otherwise. The checkbox is not read here.
    ShapeCollageInput probe;
    probe.options.keepFaces = true;
    AttachFaceFinder(probe);
    return probe.faceFinder;
}

namespace {

QHash<QString, QList<QRectF>> FaceBoxes(const QHash<QString, PictureFaces> &found)
{
    QHash<QString, QList<QRectF>> boxes;
    // Only the boxes are kept for each file.
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        boxes.insert(it.key(), it.value().boxes);
    return boxes;
}

} // namespace

void CollageController::FindLayoutFaces(const QStringList &files)
{
    const std::shared_ptr<FaceFinder> finder = files.isEmpty() ? nullptr : AvailableFaceFinder();
    if (!finder)
        return;
    // Runs on the face pool, and the boxes are posted back. layout_ is checked again on the
    // window's thread before use.
    faceWorker_.start([this, finder, files] {
        const QHash<QString, QList<QRectF>> boxes = FaceBoxes(finder->facesOf(files));
        QMetaObject::invokeMethod(
            this,
            [this, boxes] {
                if (layout_)
                    layout_->setFaces(boxes);
            },
            Qt::QueuedConnection);
    });
}

void CollageController::SettleLayoutFaces()
{
    // Searches synchronously on the window's thread, so the caller's following steps see the faces
    // already set.
    const QStringList files = layout_ ? layout_->filesWantingFaces() : QStringList();
    const std::shared_ptr<FaceFinder> finder = files.isEmpty() ? nullptr : AvailableFaceFinder();
    if (finder)
        layout_->setFaces(FaceBoxes(finder->facesOf(files)));
}

} // namespace mtv
