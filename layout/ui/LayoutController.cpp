// Page and collage sizes, galleries, collage type and the mirrors of the layout.

#include "layout/ui/LayoutController.h"

#include "common/Functions.h"
#include "common/UserPrompts.h"
#include "common/ui/Controls.h"
#include "common/ui/ThumbnailList.h"
#include "layout/GalleryFolders.h"
#include "layout/Placement.h"
#include "layout/PsdFile.h"
#include "layout/ui/LayerCanvas.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mtv {

Q_LOGGING_CATEGORY(lcLayout, "montavigo.layout")

namespace {

// A mirror fills its frame on another page; the frame keeps its own name.
LayerCanvas *EmbedMirror(QWidget *frame, const QString &name)
{
    // Every caller checks the result for null, so a view that has no CollageView or Viewer frame
    // simply has no mirror.
    if (!frame)
        return nullptr;
    auto *canvas = new LayerCanvas(frame);
    canvas->setObjectName(name);
    // A mirror scales the whole page into its frame and takes no mouse edits; it only shows copies
    // of the layers that SyncLayoutMirrors hands it.
    canvas->setFitToWidget(true);
    canvas->setInteractive(false);
    canvas->setFocusPolicy(Qt::NoFocus);
    auto *l = qobject_cast<QVBoxLayout *>(frame->layout());
    // A widget can hold only one layout, so a layout of another kind is deleted before the
    // vertical one is installed; otherwise the new layout would not take effect.
    if (!l) {
        delete frame->layout();
        l = new QVBoxLayout(frame);
    }
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(canvas);
    return canvas;
}

} // namespace

LayoutController::LayoutController(QWidget *root, PageState &page, LayoutState &state, const Folders &folders,
                                   QObject *parent)
    : QObject(parent), root_(root), page_(page), state_(state), folders_(folders)
{
    setObjectName(QStringLiteral("LayoutController"));
    // The Projects gallery shows each project's design.
    InstallPsdThumbnails();
    InstallVectorThumbnails();
    // The main view edits the layout's own stack in place rather than a copy, so each drag changes
    // state_.Layers directly.
    view_ = root->findChild<LayerCanvas *>(QStringLiteral("LayOutView"));
    if (view_) {
        view_->setStack(&state_.Layers);
        connect(view_, &LayerCanvas::layerNotify, this,
                [this](int layer, LayerCanvas::LayerEvent e) { LayOutViewLayerNotify(layer, int(e)); });
        connect(view_, &LayerCanvas::mouseReleased, this, &LayoutController::LayOutViewMouseUp);
        connect(view_, &LayerCanvas::keyDown, this, &LayoutController::LayOutViewKeyDown);
        connect(view_, &LayerCanvas::keyUp, this, &LayoutController::LayOutViewKeyUp);
        connect(view_, &LayerCanvas::dropped, this, &LayoutController::DropMimeData);
        // The state is captured before the press changes anything and kept in pressed_, so the
        // whole mouse edit can count as one step.
        connect(view_, &LayerCanvas::mousePressed, this, [this] { pressed_ = designState(); });
    }
    collageView_ = EmbedMirror(root->findChild<QWidget *>(QStringLiteral("CollageView")),
                               QStringLiteral("CollageViewCanvas"));
    miniViewer_ =
        EmbedMirror(root->findChild<QWidget *>(QStringLiteral("Viewer")), QStringLiteral("ViewerCanvas"));
    // The mirrors forward drops, mouse-ups and keys to the same handlers as the main view. They
    // get no layerNotify connection because they are not interactive.
    for (LayerCanvas *mirror : {collageView_, miniViewer_})
        if (mirror) {
            connect(mirror, &LayerCanvas::dropped, this, &LayoutController::DropMimeData);
            connect(mirror, &LayerCanvas::mouseReleased, this, &LayoutController::LayOutViewMouseUp);
            connect(mirror, &LayerCanvas::keyDown, this, &LayoutController::LayOutViewKeyDown);
            connect(mirror, &LayerCanvas::keyUp, this, &LayoutController::LayOutViewKeyUp);
        }

    // The filter turns each resize of this panel into a new page fit; see eventFilter.
    panel27_ = root->findChild<QWidget *>(QStringLiteral("Panel27"));
    if (panel27_)
        panel27_->installEventFilter(this);

    // Page size: paper, orientation on both pages, print quality.
    if (auto *paper = root->findChild<QComboBox *>(QStringLiteral("CBPaperSize")))
        connect(paper, &QComboBox::currentIndexChanged, this, [this] {
            // pageReady_ is set only in StartupSetImageSize, so changes made to these controls
            // while the window is being set up do not resize the page.
            if (pageReady_)
                SetImageSize();
        });
    for (const char *name : {"RBLand", "RBPort", "RBLandscape", "RBPortrait"})
        if (auto *b = root->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::toggled, this, [this, b](bool on) {
                // Toggling also reports the button that gets unchecked; only the newly checked
                // button acts. The nested SetImageSize triggered by the mirrored button has
                // already updated lastPaper_ and lastPortrait_, so the outer call sees no change
                // of proportions and records no second step.
                if (!on)
                    return;
                SyncOrientationButtons(b);
                if (pageReady_)
                    SetImageSize();
            });
    if (auto *quality = root->findChild<QAbstractSlider *>(QStringLiteral("QualitySlider")))
        connect(quality, &QAbstractSlider::valueChanged, this, [this] {
            if (pageReady_)
                SetImageSize();
        });

    for (const char *name : {"RBFollow", "RBMultiple", "RBMosaic"})
        if (auto *b = root->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, [this] {
                // The snapshot is taken before SetCollageType rebuilds anything, so the layers in
                // it are still the old ones; commitChange records a step only if the design really
                // differs.
                const DesignState before = designBeforeOption();
                SetCollageType();
                commitChange(before);
            });
    // The mosaic shows the shape only when it fills it.
    if (auto *b = root->findChild<QAbstractButton *>(QStringLiteral("CBMosaicShape")))
        connect(b, &QAbstractButton::toggled, this, [this] {
            if (checked("RBMosaic"))
                SetCollageType();
        });
    // The crops follow the option at once; the option is no step of the design.
    if (auto *b = root->findChild<QAbstractButton *>(QStringLiteral("CBKeepFaces")))
        connect(b, &QAbstractButton::toggled, this, [this] {
            // The mirrors are refreshed only when updateFaceCrops reports that it changed
            // something.
            if (updateFaceCrops())
                SyncLayoutMirrors();
        });
    for (const char *name : {"RBTiles", "RBFull", "RBStretch"})
        if (auto *b = root->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, &LayoutController::ApplyTileStyle);
    for (const char *name : {"FillOutBtn", "MoveUpBtn", "MoveDownBtn", "DelLayerBtn", "DelAllBtn"})
        if (auto *b = root->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, [this, b] { EditLayers(b); });
    for (const char *name : {"RotLeftBtn", "RotRightBtn", "FlipHorBtn", "FlipVerBtn"})
        if (auto *b = root->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, [this, b] { RotateLayers(b); });

    undoBtn_ = root->findChild<QAbstractButton *>(QStringLiteral("LayoutUndoBtn"));
    redoBtn_ = root->findChild<QAbstractButton *>(QStringLiteral("LayoutRedoBtn"));
    if (undoBtn_)
        connect(undoBtn_, &QAbstractButton::clicked, this, &LayoutController::UndoLayout);
    if (redoBtn_)
        connect(redoBtn_, &QAbstractButton::clicked, this, &LayoutController::RedoLayout);
    // On the Design page only, as soon as it is shown: the shape editor has an undo of its own.
    if (QShortcut *undo = AddPageShortcut(view_, QKeySequence(Qt::CTRL | Qt::Key_Z)))
        connect(undo, &QShortcut::activated, this, &LayoutController::UndoLayout);
    if (QShortcut *redo = AddPageShortcut(view_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)))
        connect(redo, &QShortcut::activated, this, &LayoutController::RedoLayout);
    updateUndoButtons();

    tabs_ = root->findChild<QTabWidget *>(QStringLiteral("LayoutTab"));
    if (tabs_)
        connect(tabs_, &QTabWidget::currentChanged, this, &LayoutController::LayoutTabChanged);
    addBtn_ = root->findChild<QAbstractButton *>(QStringLiteral("AddBtn"));
    if (addBtn_)
        connect(addBtn_, &QAbstractButton::clicked, this, &LayoutController::AddArtwork);

    // Maps each gallery widget's name to its drag source. connectGallery skips names that have no
    // widget.
    const struct {
        const char *name;
        int source;
    } galleries[] = {{"MultiShape", FromMultiShape}, {"MultiBack", FromMultiBack},
                     {"MultiFrame", FromMultiFrame}, {"MultiArtwork", FromMultiArtwork},
                     {"MultiPhoto", FromMultiPhoto}, {"MultiProj", FromMultiProj}};
    for (const auto &g : galleries)
        connectGallery(root->findChild<ThumbnailList *>(QString::fromLatin1(g.name)), g.source);
}

void LayoutController::connectGallery(ThumbnailList *g, int dragSource)
{
    if (!g)
        return;
    // galleries_ is keyed by drag source; gallery() looks a list up by the same key.
    galleries_.insert(dragSource, g);
    if (auto *remove = g->findChild<QAction *>(QStringLiteral("RemoveGalleryItem")))
        connect(remove, &QAction::triggered, this, [this, dragSource] { RemoveGalleryItem(dragSource); });
    g->setDragSource(dragSource);
    // Mouse presses on the list land on its viewport, so the filter and the property that
    // identifies the source are both put there.
    g->viewport()->installEventFilter(this);
    g->viewport()->setProperty("mtvDragSource", dragSource);
    connect(g, &ThumbnailList::itemSelected, this, &LayoutController::ShapeViewImageSelect);
    connect(g, &ThumbnailList::itemDoubleClicked, this,
            [this, dragSource](int index) { ArtworkDblClick(dragSource, index); });
}

ThumbnailList *LayoutController::gallery(int dragSource) const
{
    // An unknown source yields nullptr, which is why every caller tests the result.
    return galleries_.value(dragSource);
}

bool LayoutController::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the resize, and the gallery mouse events below, still reach their
    // widgets; the filter only watches them.
    if (watched == panel27_ && event->type() == QEvent::Resize) {
        if (pageReady_)
            SetImageSize();
        return false;
    }
    // Only gallery viewports carry this property, so any other watched object is ignored.
    const QVariant source = watched->property("mtvDragSource");
    if (source.isValid()) {
        // A double-click counts as a press too, so a drag can start from it as well.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ArtworkMouseDown(source.toInt());
        else if (event->type() == QEvent::MouseButtonRelease)
            ArtworkMouseUp();
    }
    return false;
}

bool LayoutController::checked(const char *name) const
{
    auto *b = root_->findChild<QAbstractButton *>(QString::fromLatin1(name));
    // A button that cannot be found counts as unchecked.
    return b && b->isChecked();
}

quint8 LayoutController::ShapeLayerIndex() const
{
    return mtv::ShapeLayerIndex(state_.Layers);
}

// ---- start-up ----

void LayoutController::PrepareLayoutView()
{
    // The Projects gallery keeps its captions, which TrimProjectCaptions shortens.
    for (int source : {FromMultiBack, FromMultiFrame, FromMultiArtwork, FromMultiShape})
        if (ThumbnailList *g = gallery(source)) {
            g->setThumbSize(88);
            g->setCaptionsVisible(false);
        }
    if (ThumbnailList *g = gallery(FromMultiProj))
        g->setThumbSize(88);
    // Layer 0 is the page's background from the start, even before a picture lands on it.
    if (state_.Layers.isEmpty())
        state_.Layers.addLayer(QImage(), QPoint(0, 0));
    // Together with the line above this guarantees at least two layers: an empty stack gets two
    // empty ones, and a stack of one gets a second.
    if (state_.Layers.count() < 2)
        state_.Layers.addLayer(QImage(), QPoint(0, 0));
    keepPageLayer();
    if (view_) {
        view_->setAspectLocked(true);
        view_->setToolTip(info(17));
    }
}

void LayoutController::StartupSetImageSize()
{
    // The view's current width serves as the previous page width, so the first SetImageSize scales
    // any layers placed so far to the fitted page width. While lastPaper_ is still negative, that
    // first call records no undo step.
    page_.PreviousLayoutWidth = view_ ? view_->width() : 0;
    // This must come before SetImageSize so that the control handlers start acting from here on.
    pageReady_ = true;
    lastBackgroundMode_ = backgroundMode();
    SetImageSize();
}

int LayoutController::paperIndex() const
{
    auto *paper = root_->findChild<QComboBox *>(QStringLiteral("CBPaperSize"));
    return paper ? paper->currentIndex() : DefaultPaperSize;
}

void LayoutController::PrefetchStartupBackground()
{
    ThumbnailList *back = gallery(FromMultiBack);
    if (!back || back->count() == 0)
        return;
    // The item is remembered so that PlaceStartupBackground drops the same picture that is being
    // loaded ahead.
    startupBackgroundItem_ = Random(back->count() - 1);
    const QString path = back->fileName(startupBackgroundItem_);
    // Loading starts here; loadDropPicture later takes the result by its path.
    startupBackground_.start(path, {[path] { return LoadLayerPicture(path); }}, 1);
}

void LayoutController::PlaceStartupBackground()
{
    ThumbnailList *back = gallery(FromMultiBack);
    // An empty gallery places nothing (a warning at start-up would help nobody).
    if (!back || back->count() == 0)
        return;
    state_.DragSource = FromMultiBack;
    // If nothing was prefetched (a negative index), a fresh item is picked.
    state_.SelectedItem = startupBackgroundItem_ >= 0 ? startupBackgroundItem_ : Random(back->count() - 1);
    // LayOutViewDragDrop reads DragSource and SelectedItem, so both are set first.
    LayOutViewDragDrop();
    startupBackground_.drop();
    // The index is reset so that a later start-up placement picks a new item.
    startupBackgroundItem_ = -1;
}

QImage LayoutController::loadDropPicture(const QString &path, QString *error)
{
    // A picture that failed ahead is read again here, for the reason.
    if (const std::optional<QList<QImage>> ahead = startupBackground_.take(path); ahead && !ahead->first().isNull())
        return ahead->first();
    return LoadLayerPicture(path, error);
}

void LayoutController::PlaceStartupShape()
{
    // As with the background, the drop reads the source and item set here.
    state_.DragSource = FromMultiShape;
    state_.SelectedItem = 2;
    LayOutViewDragDrop();
}

// ---- page size ----

void LayoutController::SetImageSize()
{
    // This is null when SetImageSize is called directly (from start-up or the panel's resize) and
    // is used only for syncing the orientation buttons at the end.
    QObject *origin = sender();
    // Paper size and orientation are design changes the user can undo; the
    // window's size is not. The step holds the layers on the old page.
    const int paper = paperIndex();
    const bool portrait = checked("RBPort");
    // Only a paper or orientation change after the first call is an undoable step; a change of
    // quality or of the window's size is not.
    const bool proportions = lastPaper_ >= 0 && (paper != lastPaper_ || portrait != lastPortrait_);
    std::optional<DesignState> before;
    if (proportions) {
        // The controls already show the new paper and orientation, so the snapshot's paper and
        // orientation are put back to the last ones, while its layers are still on the old page.
        before = designState();
        before->paperSize = lastPaper_;
        before->portrait = lastPortrait_;
    }
    lastPaper_ = paper;
    lastPortrait_ = portrait;

    auto *quality = root_->findChild<QAbstractSlider *>(QStringLiteral("QualitySlider"));
    // Without a slider, a quality of 3 is assumed.
    page_.PixelsPerMm = PixelsPerMmForQuality(quality ? quality->value() : 3);
    const QSize collage = CollageSizeFor(paper, page_.PixelsPerMm);
    // The tile scale is read before the page changes, so the comparison below can tell whether a
    // change of quality altered it.
    const double tileScale = TileScale(page_);
    // An invalid collage size keeps the previous collage dimensions.
    if (collage.isValid()) {
        page_.CollageWidth = collage.width();
        page_.CollageHeight = collage.height();
    }
    FitLayoutPage();

    float scale = 1.0f;
    // Height is compared only once a previous height is known (non-zero). Example: a previous
    // width of 800 and a new one of 1000 give scale 1.25.
    const bool resized = page_.LayoutWidth != page_.PreviousLayoutWidth ||
                         (page_.PreviousLayoutHeight != 0 && page_.LayoutHeight != page_.PreviousLayoutHeight);
    if (page_.PreviousLayoutWidth != 0 && resized) {
        scale = float(page_.LayoutWidth) / float(page_.PreviousLayoutWidth);
        // Positions follow the page with the sizes, so the design keeps its
        // place whatever the window's size; the pictures keep their pixels, so
        // going back and forth between paper sizes loses nothing. On a page of
        // other proportions each layer keeps its centre's place on the page
        // (a centred shape stays centred) and its own proportions.
        if (proportions && page_.PreviousLayoutHeight > 0)
            ScaleLayersAboutCentres(state_.Layers, scale,
                                    double(page_.LayoutWidth) / page_.PreviousLayoutWidth,
                                    double(page_.LayoutHeight) / page_.PreviousLayoutHeight);
        else
            ScaleLayers(state_.Layers, scale, scale);
        // The background covers exactly the page, whatever the new proportions.
        refitBackground();
    } else if (TileScale(page_) != tileScale) {
        // Tiles keep their size on paper; another quality rounds the page's scale a little otherwise.
        refitBackground();
    }
    // This runs after the refit, so layer 0 always ends up exactly the new page size.
    keepPageLayer();
    emit imageSizeSet(scale);
    if (proportions)
        emit pageProportionsChanged();
    if (origin)
        SyncOrientationButtons(origin);
    // The previous sizes are updated only after scaling, so the next call measures from this page.
    page_.PreviousLayoutWidth = page_.LayoutWidth;
    page_.PreviousLayoutHeight = page_.LayoutHeight;
    // The mirrors are refreshed before committing, and commitChange compares the snapshot with the
    // current state to decide whether a step is recorded.
    SyncLayoutMirrors();
    if (before)
        commitChange(*before);
}

void LayoutController::FitLayoutPage()
{
    // A zero collage height means no paper size has been applied yet; returning avoids fitting
    // against it.
    if (page_.CollageHeight == 0)
        return;
    if (panel27_) {
        settlePagePanel();
        const QSize fit =
            FitLayoutPageSize(page_.CollageWidth, page_.CollageHeight, panel27_->width() - Scaled(24),
                              panel27_->height() - Scaled(32), checked("RBPort"));
        if (fit.width() <= 0 || fit.height() <= 0) {
            LogActivity(iact(104) + QStringLiteral(" (") + QStringLiteral("The page panel has no room") +
                        QStringLiteral(")"));
            return;
        }
        page_.LayoutWidth = fit.width();
        page_.LayoutHeight = fit.height();
    }
    // Without the panel, the existing layout size is still passed on to the view.
    if (view_)
        view_->setPageSize(QSize(page_.LayoutWidth, page_.LayoutHeight));
    if (QWidget *viewer = root_->findChild<QWidget *>(QStringLiteral("Viewer"))) {
        if (page_.LayoutHeight > 0) {
            // The viewer keeps its height and takes the page's aspect, centred in its parent.
            // Example: a viewer 150 high showing a 1000×700 page is 214 wide; in a 300-wide panel
            // it starts at x 43.
            const int w = Round(double(viewer->height()) * page_.LayoutWidth / page_.LayoutHeight);
            const int panelWidth = viewer->parentWidget() ? viewer->parentWidget()->width() : w;
            viewer->setGeometry((panelWidth - w) / 2, viewer->y(), w, viewer->height());
        }
    }
}

void LayoutController::keepPageLayer()
{
    // Layer 0 is the page whether or not a background picture was ever placed
    // (an empty Backgrounds gallery places none): a project stores it as such.
    LayerStack &s = state_.Layers;
    if (s.isEmpty())
        return;
    // Guarantees layer 0 a record, so it can be typed as the background.
    if (s.records.size() < 1)
        s.records.resize(1);
    s.records.type[0] = KindBackground;
    Layer &l = s.layer(0);
    l.PosX = 0;
    l.PosY = 0;
    // qMax keeps the page layer from getting a negative size before the page has been fitted.
    l.Width = qMax(0, page_.LayoutWidth);
    l.Height = qMax(0, page_.LayoutHeight);
}

void LayoutController::settlePagePanel()
{
    // A page of the stack that is not shown is not laid out: give the Layout
    // page the stack's size and lay it out, so the page panel has its real size.
    QWidget *page = panel27_;
    // Climbs to the ancestor that is a direct page of a stacked widget. Without such a page the
    // climb ends at a widget with no parent, and the function returns.
    while (page && page->parentWidget() && !qobject_cast<QStackedWidget *>(page->parentWidget()))
        page = page->parentWidget();
    if (!page || page->isVisible() || !page->parentWidget())
        return;
    // Giving the hidden page the stack's contents rect and activating its layout makes panel27_
    // report its real size to FitLayoutPage.
    page->setGeometry(page->parentWidget()->contentsRect());
    if (page->layout()) {
        page->layout()->invalidate();
        page->layout()->activate();
    }
}

void LayoutController::SyncOrientationButtons(QObject *sender)
{
    // setChecked below fires toggled, which calls back into here; the flag stops that nested call.
    // Names outside the two pairs change nothing.
    if (syncingOrientation_ || !sender)
        return;
    syncingOrientation_ = true;
    const QString name = sender->objectName();
    // RBPort and RBPortrait are the same choice on the two pages, as are RBLand and RBLandscape.
    const char *mirror = name == QLatin1String("RBPort")        ? "RBPortrait"
                         : name == QLatin1String("RBPortrait")  ? "RBPort"
                         : name == QLatin1String("RBLand")      ? "RBLandscape"
                         : name == QLatin1String("RBLandscape") ? "RBLand"
                                                                : nullptr;
    if (mirror)
        if (auto *b = root_->findChild<QAbstractButton *>(QString::fromLatin1(mirror)))
            b->setChecked(true);
    syncingOrientation_ = false;
}

// ---- galleries ----

void LayoutController::AddFolderToGallery(ThumbnailList *gallery, const QString &folder)
{
    if (!gallery)
        return;
    for (const QString &file : GalleryFolderFiles(folder, ArtworkPatterns()))
        gallery->appendFile(file, QFileInfo(file).fileName());
}

void LayoutController::AddProjectFolderToGallery(ThumbnailList *gallery, const QString &folder)
{
    if (!gallery)
        return;
    // Project files are matched by a different set of patterns than artwork; the caption is the
    // bare file name until TrimProjectCaptions runs.
    for (const QString &file : GalleryFolderFiles(folder, ProjectPatterns()))
        gallery->appendFile(file, QFileInfo(file).fileName());
}

void LayoutController::TrimProjectCaptions()
{
    ThumbnailList *g = gallery(FromMultiProj);
    if (!g)
        return;
    for (int i = 0; i < g->count(); ++i)
        g->setCaption(i, ProjectCaption(g->fileName(i)));
}

GalleryPlaces LayoutController::galleryPlaces(int dragSource) const
{
    // Every source other than backgrounds and frames reads its files from the Artwork places.
    const char *name = dragSource == FromMultiBack    ? "Backgrounds"
                       : dragSource == FromMultiFrame ? "Frames"
                                                      : "Artwork";
    return GalleryPlacesOf(ShippedGalleryData(folders_), folders_.DataFolder, QLatin1String(name));
}

void LayoutController::FillArtworkGalleries()
{
    // The shipped content is read where it is installed; the user's folder adds to it.
    for (int source : {FromMultiBack, FromMultiArtwork, FromMultiFrame})
        if (ThumbnailList *g = gallery(source))
            for (const QString &file : GalleryFiles(galleryPlaces(source), ArtworkPatterns()))
                g->appendFile(file, QFileInfo(file).fileName());
    AddProjectFolderToGallery(gallery(FromMultiProj), folders_.ProjectsFolder);
    TrimProjectCaptions();
    for (int source : {FromMultiBack, FromMultiArtwork, FromMultiFrame, FromMultiProj})
        if (ThumbnailList *g = gallery(source))
            g->scrollToTop();
    LogActivity(iact(93));
}

void LayoutController::LayoutTabChanged(int page)
{
    if (!addBtn_)
        return;
    // The caption and the enabled state follow the tab: tabs 3 and 4 disable the button, and tab 5
    // turns it into a save (see AddArtwork). Any other index leaves the button unchanged.
    static const int captions[] = {142, 143, 144, 47, 47, 46};
    if (page < 0 || page > 5)
        return;
    addBtn_->setText(iact(captions[page]));
    addBtn_->setEnabled(page != 3 && page != 4);
}

void LayoutController::AddArtwork()
{
    const int page = tabs_ ? tabs_->currentIndex() : -1;
    if (page == 5) {
        emit saveProjectRequested();
        return;
    }
    // Only tabs 0 to 2 add artwork; they index the two tables below in the same order. For
    // example, tab 1 picks "Frames/user" and FromMultiFrame.
    if (page < 0 || page > 2)
        return;
    const QString start = lastArtworkFolder_.isEmpty() ? folders_.DesktopFolder : lastArtworkFolder_;
    const QString chosen = UserPrompts::instance().pickFolder(QStringLiteral("Select folder"), start);
    if (chosen.isEmpty())
        return;
    lastArtworkFolder_ = chosen;
    static const char *const subfolders[] = {"Backgrounds/user", "Frames/user", "Artwork/user"};
    static const int sources[] = {FromMultiBack, FromMultiFrame, FromMultiArtwork};
    AddUserArtwork(gallery(sources[page]), QString::fromLatin1(subfolders[page]), chosen);
}

void LayoutController::AddUserArtwork(ThumbnailList *g, const QString &subfolder, const QString &chosenFolder)
{
    if (!g)
        return;
    const QString target = folders_.DataFolder + subfolder;
    // The user folder is created when missing; if that fails, nothing is added to the gallery.
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target)) {
        LogActivity(iact(103) + QStringLiteral(" (") + QStringLiteral("Cannot create folder %1").arg(target) +
                    QStringLiteral(")"));
        return;
    }
    // Items appended from here on are exactly the new files, indexed from before to the end.
    const int before = g->count();
    AddFolderToGallery(g, chosenFolder);
    QString last;
    // Without copies the gallery shows the files where they are: name the last one.
    if (g->count() > before)
        last = g->fileName(g->count() - 1);
    if (checked("CBCopy")) {
        QStringList added;
        for (int i = before; i < g->count(); ++i)
            added.append(g->fileName(i));
        int failed = 0;
        // With copying on, the last name logged is the one CopyUserArtwork returns. If any copy
        // failed, only the failure is logged.
        last = CopyUserArtwork(added, target, &failed);
        if (failed > 0) {
            LogActivity(iact(103) + QStringLiteral(" (") +
                        QStringLiteral("%1 file(s) could not be copied to %2").arg(failed).arg(target) +
                        QStringLiteral(")"));
            return;
        }
    }
    LogActivity(iact(102) + QStringLiteral(" \"") + subfolder + QStringLiteral("\": ") + last);
}

void LayoutController::RemoveGalleryItem(int dragSource)
{
    ThumbnailList *g = gallery(dragSource);
    const int item = g ? g->selectedIndex() : -1;
    // With no gallery, item is -1 and the test stops before g is used.
    if (item < 0 || item >= g->count())
        return;
    const QString file = g->fileName(item);
    const QString name = QFileInfo(file).fileName();
    if (UserPrompts::instance().question(QStringLiteral("Remove \"%1\" from the gallery?").arg(name)) !=
        Answer::Yes)
        return;
    // An item added from elsewhere without a copy is only shown: taking it
    // off the list is all there is to do.
    const GalleryPlaces places = galleryPlaces(dragSource);
    // Only a file inside the gallery's own places is deleted from disk; if that fails, the item
    // stays listed and the user is told why.
    if (IsGalleryFile(places, file)) {
        QString error;
        if (!RemoveGalleryFile(places, file, &error)) {
            LogActivity(
                QStringLiteral("Warning: \"%1\" was not removed from the gallery (%2)").arg(name, error));
            UserPrompts::instance().information(
                QStringLiteral("\"%1\" could not be removed from the gallery:\n%2").arg(name, error));
            return;
        }
    }
    g->removeAt(item);
    g->viewport()->update();
    LogActivity(QStringLiteral("Removed from the gallery: ") + file);
}

void LayoutController::ShapeViewImageSelect(int index)
{
    // The selection is only stored; a later drop or double-click places it.
    state_.SelectedItem = index;
}

// ---- collage type and mirrors ----

void LayoutController::SetCollageType()
{
    // While a project loads, its stored layers are what count, so nothing is rebuilt.
    if (state_.ProjectLoading)
        return;
    LayerStack &s = state_.Layers;
    const int i = ShapeLayerIndex();
    // A mosaic in the shape shows the shape it fills; on the page it needs none.
    const bool follow = checked("RBFollow") || (checked("RBMosaic") && checked("CBMosaicShape"));
    if (s.isValid(i))
        s.layer(i).Visible = follow;
    // Rebuilding goes through LayOutViewDragDrop, so it overwrites DragSource and, for a gallery
    // shape, SelectedItem with the item kept in the shape layer's record. An empty shape layer is
    // rebuilt from whatever item is currently selected.
    if (follow && state_.DragSource < FromMultiProj && s.isValid(i)) {
        // Rebuild the shape in use (its record keeps the gallery item); a drawn
        // shape or another kind of layer standing in as shape layer is only shown.
        const LayerRecord r = s.records.record(i);
        const bool galleryShape = r.type == KindShape;
        if (galleryShape || s.layer(i).picture.isNull()) {
            state_.DragSource = FromMultiShape;
            if (galleryShape)
                state_.SelectedItem = r.picture;
            LayOutViewDragDrop();
        }
    }
    SyncLayoutMirrors();
    // The remembered options now match the controls; a clicked handler took its before-state
    // earlier.
    settleOptions();
}

void LayoutController::SyncLayoutMirrors()
{
    updateFaceCrops();
    const int shape = ShapeLayerIndex();
    // A turned shape layer that is the current one goes through fixRotation, which can change the
    // picture in place, so the main view's cached scaled pictures are dropped.
    if (shape == state_.CurrentLayer && state_.Layers.isValid(shape) &&
        state_.Layers.layer(shape).Rotation != 0) {
        state_.Layers.fixRotation(shape);
        if (view_)
            view_->invalidateCache();
    }
    const QSize page(page_.LayoutWidth, page_.LayoutHeight);
    if (collageView_) {
        collageView_->setPageSize(page);
        // Each mirror gets a full copy, so a mirror never changes the layout's own layers.
        collageView_->assign(state_.Layers);
    }
    if (miniViewer_) {
        miniViewer_->setPageSize(page);
        miniViewer_->assign(collageView_ ? collageView_->stack() : state_.Layers);
    }
    // The main view shows state_.Layers directly and needs only a repaint.
    if (view_)
        view_->update();
    emit layoutChanged();
}

QImage LayoutController::RenderLayoutPreview()
{
    const LayerStack &s = collageView_ ? collageView_->stack() : state_.Layers;
    // The page is flattened at layout size onto white and converted to RGB32, so the preview
    // carries no alpha.
    const QImage preview = s.flatten(QSize(page_.LayoutWidth, page_.LayoutHeight), Qt::white)
                               .convertToFormat(QImage::Format_RGB32);
    emit layoutPreviewRendered(preview);
    return preview;
}

void LayoutController::repaintViews()
{
    if (view_)
        view_->update();
    if (collageView_)
        collageView_->update();
}

// ---- undo and redo ----

DesignState LayoutController::designState() const
{
    DesignState d;
    // The snapshot copies the whole layer stack along with the options, so undo can restore
    // pictures as well as positions.
    d.layers = state_.Layers;
    d.currentLayer = state_.CurrentLayer;
    d.page = QSize(page_.LayoutWidth, page_.LayoutHeight);
    d.paperSize = paperIndex();
    d.portrait = checked("RBPort");
    d.backgroundMode = backgroundMode();
    d.backgroundSource = backgroundSource_;
    d.backgroundCopy = state_.BackgroundCopy;
    d.shapeCollage = checked("RBFollow");
    d.mosaic = checked("RBMosaic");
    d.noBackground = checked("BackBox");
    const QWidget *colour = root_->findChild<QWidget *>(QStringLiteral("BackColShape"));
    const QVariant chosen = colour ? colour->property("selectedColour") : QVariant();
    // If no colour has been chosen, or the colour widget is missing, white is used.
    d.backColour = chosen.isValid() ? chosen.value<QColor>() : QColor(Qt::white);
    return d;
}

DesignState LayoutController::designBeforeOption() const
{
    // One option changes at a time; the colour counts only when nothing else
    // changed (a colour picked while "No background" was off is no step).
    DesignState d = designState();
    // The handlers run after the control has already changed, so exactly one group goes back to
    // its remembered value. Example: switching from RBFollow to RBMosaic restores shapeCollage
    // true and mosaic false.
    if (d.shapeCollage != lastShapeCollage_ || d.mosaic != lastMosaic_) {
        d.shapeCollage = lastShapeCollage_;
        d.mosaic = lastMosaic_;
    } else if (d.noBackground != lastNoBackground_)
        d.noBackground = lastNoBackground_;
    else
        d.backColour = lastBackColour_;
    return d;
}

void LayoutController::settleOptions()
{
    const DesignState now = designState();
    lastShapeCollage_ = now.shapeCollage;
    lastMosaic_ = now.mosaic;
    lastNoBackground_ = now.noBackground;
    lastBackColour_ = now.backColour;
}

void LayoutController::commitChange(const DesignState &before, bool newDesign)
{
    // Nothing is recorded while a design is being restored or a project is loading, since the
    // handlers fired along the way would otherwise record steps.
    if (restoring_ || state_.ProjectLoading)
        return;
    bool edited = true;
    // A new design is always recorded; an ordinary change is recorded only when the state differs
    // from the snapshot.
    if (newDesign)
        history_.recordNewDesign(before);
    else if (!SameDesign(before, designState()))
        history_.record(before);
    else
        edited = false;
    // Options are settled even when nothing is recorded, so the next option change compares
    // against the current controls.
    settleOptions();
    updateUndoButtons();
    if (edited)
        emit designEdited();
}

void LayoutController::showOptions(const DesignState &d)
{
    // Each control as the state had it; their handlers change the page, which
    // the state's layers then replace, and record nothing while restoring.
    if (d.options && applyOptions_) {
        // The flag makes handlers such as SetCollageType return early while the stored options are
        // applied.
        state_.ProjectLoading = true;
        applyOptions_(*d.options);
        state_.ProjectLoading = false;
    }
    if (auto *paper = root_->findChild<QComboBox *>(QStringLiteral("CBPaperSize")))
        if (d.paperSize >= 0 && d.paperSize < paper->count())
            paper->setCurrentIndex(d.paperSize);
    if (auto *b = root_->findChild<QAbstractButton *>(QString::fromLatin1(d.portrait ? "RBPort" : "RBLand")))
        b->setChecked(true);
    static const char *const modes[] = {"RBTiles", "RBFull", "RBStretch"};
    // Background modes outside 0 to 2 leave the buttons as they are.
    if (d.backgroundMode >= 0 && d.backgroundMode < 3)
        if (auto *b = root_->findChild<QAbstractButton *>(QString::fromLatin1(modes[d.backgroundMode])))
            b->setChecked(true);
    if (auto *b = root_->findChild<QAbstractButton *>(
            QString::fromLatin1(d.shapeCollage ? "RBFollow" : d.mosaic ? "RBMosaic" : "RBMultiple")))
        b->setChecked(true);
    if (auto *colour = root_->findChild<QWidget *>(QStringLiteral("BackColShape"))) {
        colour->setProperty("selectedColour", d.backColour);
        colour->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;")
                                  .arg(d.backColour.name(QColor::HexRgb)));
    }
    if (auto *b = root_->findChild<QAbstractButton *>(QStringLiteral("BackBox")))
        b->setChecked(d.noBackground);
}

void LayoutController::clearHistory()
{
    history_.clear();
    updateUndoButtons();
}

void LayoutController::applyDesign(const DesignState &d)
{
    // Setting the paper and orientation below can trigger SetImageSize, which rescales the current
    // layers; restoring_ keeps it from recording, and the layers are replaced afterwards in any
    // case.
    restoring_ = true;
    showOptions(d);
    lastBackgroundMode_ = d.backgroundMode;
    // LayersOnPage places the stored layers on the current page. The current layer is then clamped
    // to the stack: for example, 5 with three layers becomes 2, and an empty stack gives 0.
    state_.Layers = LayersOnPage(d, QSize(page_.LayoutWidth, page_.LayoutHeight));
    state_.CurrentLayer = quint16(qBound(0, d.currentLayer, qMax(0, state_.Layers.count() - 1)));
    backgroundSource_ = d.backgroundSource;
    state_.BackgroundCopy = d.backgroundCopy;
    // Recorded on another page: the background covers this one exactly.
    if (d.page != QSize(page_.LayoutWidth, page_.LayoutHeight))
        refitBackground();
    if (view_) {
        // A drag in progress is ended before anything else, so it cannot write its start layer
        // over the restored stack; the cache is dropped because the pictures were replaced.
        view_->cancelInteraction();
        view_->setCurrentLayer(state_.CurrentLayer);
        view_->invalidateCache();
    }
    // Restoring ends before the options are settled and the mirrors refreshed, so later edits
    // record normally again.
    restoring_ = false;
    settleOptions();
    SyncLayoutMirrors();
}

void LayoutController::UndoLayout()
{
    // The current state becomes the redo entry. If the entry being returned to opened a project,
    // the current options are read too, so a redo brings them back.
    DesignState now = designState();
    // Back over the opening of a project: its options go back too, and come again on redo.
    if (const DesignState *next = history_.nextUndo(); next && next->options && readOptions_)
        now.options = readOptions_();
    // designEdited is emitted only when there was a step to go back to; the buttons are refreshed
    // either way.
    if (const std::optional<DesignState> back = history_.undo(now)) {
        applyDesign(*back);
        emit designEdited();
    }
    updateUndoButtons();
}

void LayoutController::RedoLayout()
{
    DesignState now = designState();
    // This mirrors UndoLayout: options are read only when the step being redone carries options of
    // its own.
    if (const DesignState *next = history_.nextRedo(); next && next->options && readOptions_)
        now.options = readOptions_();
    if (const std::optional<DesignState> again = history_.redo(now)) {
        applyDesign(*again);
        emit designEdited();
    }
    updateUndoButtons();
}

void LayoutController::updateUndoButtons()
{
    // Called after every change to the history, so the buttons never offer a step that does not
    // exist.
    if (undoBtn_)
        undoBtn_->setEnabled(history_.canUndo());
    if (redoBtn_)
        redoBtn_->setEnabled(history_.canRedo());
}

} // namespace mtv
