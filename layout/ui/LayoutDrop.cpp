// Placing dropped elements on the layout page and the edit, rotate and flip buttons.

#include "layout/ui/LayoutController.h"

#include "common/Functions.h"
#include "common/UserPrompts.h"
#include "common/ui/ThumbnailList.h"
#include "layout/LayerEdits.h"
#include "layout/Placement.h"
#include "layout/ui/LayerCanvas.h"
#include "settings/LanguageIO.h"
#include "shapes/SystemShapes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>

#include <algorithm>

namespace mtv {

Q_DECLARE_LOGGING_CATEGORY(lcLayout)

namespace {

// Builds the " (message)" tail that log lines and warnings append, with its leading blank: "file
// not found" gives " (file not found)".
QString InParentheses(const QString &message)
{
    return QStringLiteral(" (") + message + QStringLiteral(")");
}

} // namespace

// ---- drag protocol ----

void LayoutController::ArtworkMouseDown(int dragSource)
{
    // The flag stays set until a mouse up, the end of the drag, or any exit of LayOutViewDragDrop
    // clears it.
    state_.mousedragging = true;
    state_.DragSource = quint16(dragSource);
}

void LayoutController::ArtworkMouseUp()
{
    state_.mousedragging = false;
}

void LayoutController::ArtworkEndDrag()
{
    state_.mousedragging = false;
}

// The snapshot is taken before the drop changes anything, so the whole drop becomes a single undo
// step; a project is skipped because its opening starts the history afresh.
void LayoutController::ArtworkDblClick(int dragSource, int index)
{
    // A double click is a drop without a drag; the click selected the item.
    const DesignState before = designState();
    state_.DragSource = quint16(dragSource);
    state_.SelectedItem = index;
    LayOutViewDragDrop();
    if (dragSource != FromMultiProj) // opening a project keeps its own step
        commitChange(before);
}

void LayoutController::DropMimeData(const QMimeData *mime)
{
    // A gallery names itself and the item in its drag; that is the gallery
    // the mouse went down on and the item the press selected. The shape
    // editor's character box names only itself.
    if (!mime || !mime->hasFormat(QString::fromLatin1(ThumbnailList::ItemMimeType)))
        return;
    // The drag data is "source index" separated by a blank, such as "3 12" for item 12 of gallery
    // 3; without a readable index the selection the press made stays as it was.
    const QStringList parts =
        QString::fromLatin1(mime->data(QString::fromLatin1(ThumbnailList::ItemMimeType))).split(QLatin1Char(' '));
    bool okSource = false, okIndex = false;
    const int source = parts.value(0).toInt(&okSource);
    const int index = parts.value(1).toInt(&okIndex);
    if (!okSource || source < 0 || source > FromCharEdit)
        return;
    // Taken before DragSource changes, like the snapshot in ArtworkDblClick.
    const DesignState before = designState();
    state_.DragSource = quint16(source);
    if (okIndex)
        state_.SelectedItem = index;
    LayOutViewDragDrop();
    if (source != FromMultiProj)
        commitChange(before);
}

// ---- drop ----

QImage LayoutController::BuildShapePicture()
{
    ThumbnailList *shapes = gallery(FromMultiShape);
    const int item = state_.SelectedItem;
    if (!shapes || item < 0 || item >= shapes->count())
        return QImage();
    const int W = page_.LayoutWidth, H = page_.LayoutHeight;
    const QString file = shapes->fileName(item);
    QImage picture;
    // An item backed by a file is loaded and made a shape; any other item is a system shape named
    // by its caption.
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        QString error;
        const QImage source = LoadLayerPicture(file, &error);
        if (source.isNull()) {
            LogActivity(iact(97) + InParentheses(error));
            return QImage();
        }
        picture = ShapePictureFromImage(source, W, H);
    } else {
        // These values are kept when ParseSystemShapeCaption does not change them; the glyph is
        // rendered at page size with height min(W, H), so an 800x600 page gives 600.
        int font = 1, glyph = 2;
        ParseSystemShapeCaption(shapes->caption(item), font, glyph);
        picture = InkOnWhiteToAlpha(RenderSystemShape(font, glyph, QSize(W, H), qMin(W, H), 2));
    }
    if (picture.isNull())
        LogActivity(iact(97) + InParentheses(QStringLiteral("No shape picture for item %1").arg(item)));
    return picture;
}

void LayoutController::LayOutViewDragDrop()
{
    // Held for the whole drop and reset on every return, so an option that a drop switches on the
    // way (BackBox, RBFull) is settled into the drop's step instead of recording a step of its
    // own.
    const QScopedValueRollback<bool> oneStep(dropping_, true);
    const int source = state_.DragSource;
    QString path;
    // Only the galleries from FromMultiBack to FromMultiProj give a path; a shape needs no file,
    // and any other source falls through to the warning below.
    if (source >= FromMultiBack && source <= FromMultiProj)
        if (ThumbnailList *g = gallery(source))
            if (state_.SelectedItem >= 0 && state_.SelectedItem < g->count())
                path = g->fileName(state_.SelectedItem);

    if (source == FromMultiShape) {
        const QImage shape = BuildShapePicture();
        // Without a shape picture there is nothing to put into the shape layer.
        if (shape.isNull()) {
            state_.mousedragging = false;
            return;
        }
        loader_ = shape;
    } else if (path.isEmpty() || !QFileInfo(path).isFile()) {
        UserPrompts::instance().warning(iact(19));
        state_.mousedragging = false;
        return;
    } else if (source != FromMultiProj) {
        QString error;
        const QImage picture = loadDropPicture(path, &error);
        if (picture.isNull()) {
            // Said, not only logged: the user let go of a picture and expects to see it.
            const QString text = iact(62) + QStringLiteral(": ") + QFileInfo(path).fileName() +
                                 (error.isEmpty() ? QString() : InParentheses(error));
            LogActivity(text);
            UserPrompts::instance().warning(text);
            state_.mousedragging = false;
            return;
        }
        loader_ = picture;
    }

    switch (source) {
    case FromMultiShape:
        dropShape();
        break;
    case FromMultiBack:
        dropBackground(path);
        break;
    case FromMultiFrame:
        dropLayer(KindFrame, path);
        break;
    case FromMultiArtwork:
        dropLayer(KindArtwork, path);
        break;
    case FromMultiPhoto:
        dropLayer(KindPhoto, path);
        break;
    case FromMultiProj:
        if (view_)
            view_->cancelInteraction();
        // Cuts the last four characters, the ".psd": "a/b.psd" becomes "a/b"; qMax keeps a shorter
        // path from giving a negative length.
        emit projectDropRequested(path.left(qMax(0, int(path.size()) - 4)));
        state_.mousedragging = false;
        return;
    default:
        break;
    }
    SyncLayoutMirrors();
    // BackgroundCopy holds the fitted background that RestoreBackgroundLayer puts back after "No
    // background" is turned off.
    if (source == FromMultiBack && !state_.Layers.isEmpty())
        state_.BackgroundCopy = state_.Layers.layer(0).picture;
    state_.mousedragging = false;
}

void LayoutController::dropShape()
{
    LayerStack &s = state_.Layers;
    // The shape layer is layer 1 at the least; a page with only its background gets one.
    if (s.count() == 1)
        s.addLayer(QImage(), QPoint(0, 0));
    if (s.count() < 2)
        return;
    // Sized to the stack before record(i) is read, so the index always has a record.
    s.records.resize(s.count());
    const int i = mtv::ShapeLayerIndex(s);
    state_.CurrentLayer = quint16(i);
    LayerRecord r = s.records.record(i);
    r.type = KindShape;
    // The record keeps the gallery item in picture and the layer's own index, as text, in file.
    r.picture = state_.SelectedItem;
    r.file = QString::number(i);
    s.records.setRecord(i, r);

    Layer &l = s.layer(i);
    l.Visible = true;
    l.Rotation = 0;
    l.FoldedRotation = 0;
    if (view_)
        view_->setCurrentLayer(i);
    loader_ = FitShapeToPage(loader_, page_.LayoutWidth, page_.LayoutHeight);
    s.setPicture(i, loader_);
    // The position is zeroed before fixBorders and then centred on the picture's final size: an
    // 800x600 page with a 600x600 shape gives PosX 100, PosY 0.
    l.PosX = 0;
    l.PosY = 0;
    s.fixBorders(i);
    l.PosX = (page_.LayoutWidth - l.picture.width()) / 2;
    l.PosY = (page_.LayoutHeight - l.picture.height()) / 2;
    l.Width = l.picture.width();
    l.Height = l.picture.height();
    if (view_)
        view_->invalidateCache();

    // The shape shows on the page's background again, not on a plain colour.
    if (auto *back = root_->findChild<QAbstractButton *>(QStringLiteral("BackBox")))
        if (back->isChecked())
            back->click();
}

int LayoutController::backgroundMode() const
{
    // With neither radio button checked the mode is 0, tiles.
    if (checked("RBFull"))
        return 1;
    if (checked("RBStretch"))
        return 2;
    return 0;
}

QImage LayoutController::fitBackground(const QImage &source, bool dropping) const
{
    // dropping picks only the filter of Stretch; Fill cuts around the faces backgroundFaces gives.
    const int W = page_.LayoutWidth, H = page_.LayoutHeight;
    switch (backgroundMode()) {
    case 1:
        return FillPictureToPage(source, W, H, backgroundFaces());
    case 2:
        // The drop stretches with the bicubic filter; the mode buttons with the chosen one.
        return ResamplePicture(source, QSize(W, H),
                               dropping ? LayoutFilter::Bicubic : LayoutFilter::Triangle);
    default:
        return TilePictureOnPage(source, W, H, TileScale(page_));
    }
}

void LayoutController::dropBackground(const QString &path)
{
    LayerStack &s = state_.Layers;
    // An empty stack gets its background layer, and the records are made to cover at least layer 0
    // before its type is set.
    if (s.isEmpty())
        s.addLayer(QImage(), QPoint(0, 0));
    if (s.records.size() < 1)
        s.records.resize(1);
    s.records.type[0] = KindBackground;
    if (view_)
        view_->setCurrentLayer(0);
    // The picture as loaded, kept so later page changes refit from it rather than from an already
    // fitted copy.
    backgroundSource_ = loader_;
    // A whole picture (a sky, a painting) repeated would show hard seams: it
    // comes in filling the page; Tiles stays one click away.
    if (backgroundMode() == 0 && !TilesSeamlessly(loader_))
        if (auto *fill = root_->findChild<QAbstractButton *>(QStringLiteral("RBFull"))) {
            fill->setChecked(true);
            lastBackgroundMode_ = 1;
        }
    loader_ = fitBackground(loader_, true);
    s.setPicture(0, loader_);
    s.layer(0).PosX = 0;
    s.layer(0).PosY = 0;
    s.records.resize(s.count());
    // The current layer becomes the top of the stack, while the view selects layer 0.
    state_.CurrentLayer = quint16(s.count() - 1);
    // The file is kept in the record; ApplyTileStyle reloads the background from it.
    s.records.setLayerFile(0, path);
    if (view_)
        view_->invalidateCache();
}

void LayoutController::dropLayer(int kind, const QString &path)
{
    LayerStack &s = state_.Layers;
    const int W = page_.LayoutWidth, H = page_.LayoutHeight;
    if (kind == KindPhoto)
        loader_ = ScalePhotoForLayout(loader_, W, H);
    // A frame larger than the page in either direction is taken as a page frame.
    const bool pageFrame = kind == KindFrame && (loader_.width() > W || loader_.height() > H);
    // A frame made for print surrounds the page: drawn for the page's proportions, never stretched.
    // The picture keeps its detail: the page's proportions at the frame's own scale.
    if (pageFrame) {
        // The box has the page's proportions at the frame's own scale: page 1000x700 and frame
        // 3000x2000 give k = max(3, 2.857) = 3 and a 3000x2100 box, then shown at 1000x700 at the
        // origin.
        const double k = std::max(double(loader_.width()) / W, double(loader_.height()) / H);
        loader_ = FitFrameToBox(loader_, QSize(Round(W * k), Round(H * k)));
    }
    const int i = s.addLayer(loader_);
    // A full stack leaves the records and the current layer unchanged.
    if (i < 0)
        return; // the stack is full
    if (kind == KindArtwork) {
        QPoint place;
        // When ArtworkPlace finds no place, the position addLayer gave stays.
        if (ArtworkPlace(loader_.size(), W, H, &place)) {
            s.layer(i).PosX = place.x();
            s.layer(i).PosY = place.y();
        }
    } else if (pageFrame) {
        Layer &l = s.layer(i);
        l.PosX = 0;
        l.PosY = 0;
        l.Width = W;
        l.Height = H;
    }
    if (view_)
        view_->setCurrentLayer(i);
    s.records.resize(s.count());
    state_.CurrentLayer = quint16(i);
    s.records.setRecord(i, {quint32(kind), path, 0, kind == KindPhoto ? 1 : 0, false, false});
    s.records.setLayerFile(i, path);
}

// ---- background ----

void LayoutController::refitBackground()
{
    LayerStack &s = state_.Layers;
    // Without a loaded source or a page size there is nothing to refit.
    if (s.isEmpty() || backgroundSource_.isNull() || page_.LayoutWidth <= 0 || page_.LayoutHeight <= 0)
        return;
    const QImage fitted = fitBackground(backgroundSource_, true);
    // BackgroundCopy is refitted even while "No background" shows, so turning it off later gives
    // the picture at the new page size.
    state_.BackgroundCopy = fitted;
    if (checked("BackBox")) {
        QImage plain(page_.LayoutWidth, page_.LayoutHeight, QImage::Format_ARGB32_Premultiplied);
        // The plain colour is read from pixel (0, 0) of the current layer 0 and filled anew at the
        // new page size; white when layer 0 has no picture.
        plain.fill(s.layer(0).picture.isNull() ? QColor(Qt::white) : s.layer(0).picture.pixelColor(0, 0));
        s.setPicture(0, plain);
    } else {
        s.setPicture(0, fitted);
    }
    s.layer(0).PosX = 0;
    s.layer(0).PosY = 0;
    if (view_)
        view_->invalidateCache();
}

void LayoutController::ApplyTileStyle()
{
    LayerStack &s = state_.Layers;
    if (s.isEmpty())
        return;
    if (view_)
        view_->setCurrentLayer(0);
    const QString file = s.records.record(0).file;
    QString error;
    const QImage picture = file.isEmpty() ? QImage() : LoadLayerPicture(file, &error);
    // Without a recorded file that loads, nothing changes and no step is recorded.
    if (picture.isNull())
        return;
    const DesignState before = designState();
    loader_ = picture;
    backgroundSource_ = picture;
    loader_ = fitBackground(loader_, false);
    s.setPicture(0, loader_);
    s.layer(0).PosX = 0;
    s.layer(0).PosY = 0;
    if (view_)
        view_->invalidateCache();
    // The mode is part of the step even when the picture comes out the same.
    DesignState beforeMode = before;
    beforeMode.backgroundMode = lastBackgroundMode_;
    lastBackgroundMode_ = backgroundMode();
    commitChange(beforeMode);
    SyncLayoutMirrors();
}

void LayoutController::FillBackgroundLayer(const QColor &colour)
{
    LayerStack &s = state_.Layers;
    if (s.isEmpty())
        return;
    // "No background" and its colour are options of the page: the user's change is a step.
    const DesignState before = designBeforeOption();
    // qMax keeps the picture at least 1x1 when the page has no size yet.
    QImage plain(qMax(1, page_.LayoutWidth), qMax(1, page_.LayoutHeight),
                 QImage::Format_ARGB32_Premultiplied);
    plain.fill(colour);
    s.setPicture(0, plain);
    s.layer(0).PosX = 0;
    s.layer(0).PosY = 0;
    if (view_)
        view_->invalidateCache();
    SyncLayoutMirrors();
    optionChanged(before);
}

void LayoutController::RestoreBackgroundLayer()
{
    LayerStack &s = state_.Layers;
    if (s.isEmpty())
        return;
    const DesignState before = designBeforeOption();
    s.setPicture(0, state_.BackgroundCopy);
    s.layer(0).PosX = 0;
    s.layer(0).PosY = 0;
    keepPageLayer();
    if (view_)
        view_->invalidateCache();
    SyncLayoutMirrors();
    optionChanged(before);
}

void LayoutController::optionChanged(const DesignState &before)
{
    // Inside a drop the drop's own step holds the change.
    if (dropping_)
        settleOptions();
    else
        commitChange(before);
}

// ---- edit buttons ----

void LayoutController::EditLayers(QObject *button)
{
    const QString name = button ? button->objectName() : QString();
    struct Action {
        const char *button;
        LayerEdit edit;
        int slot;
    };
    // Each button maps to its edit and to the text slot that names it in the log line.
    static const Action actions[] = {{"FillOutBtn", LayerEdit::FillOut, 67},
                                     {"MoveUpBtn", LayerEdit::MoveUp, 68},
                                     {"MoveDownBtn", LayerEdit::MoveDown, 69},
                                     {"DelLayerBtn", LayerEdit::Remove, 70},
                                     {"DelAllBtn", LayerEdit::RemoveAll, 71}};
    const Action *action = nullptr;
    for (const Action &a : actions)
        if (name == QLatin1String(a.button))
            action = &a;
    // The view takes the current layer even when the button is unknown.
    if (view_)
        view_->setCurrentLayer(state_.CurrentLayer);
    if (!action)
        return;
    int current = state_.CurrentLayer;
    const DesignState before = designState();
    // EditLayer may change current, which is written back below; a step is recorded only when the
    // edit was done.
    const EditOutcome out =
        EditLayer(state_.Layers, action->edit, current, QSize(page_.LayoutWidth, page_.LayoutHeight));
    if (out.done)
        commitChange(before);
    state_.CurrentLayer = quint16(current);
    if (!out.error.isEmpty()) {
        // The layer text ends with a blank that the line supplies itself.
        LogActivity(iact(72).trimmed() + QStringLiteral(" \"") + iact(action->slot) + QStringLiteral("\" ") +
                    iact(73) + InParentheses(out.error));
    }
    if (view_) {
        view_->setCurrentLayer(state_.CurrentLayer);
        view_->invalidateCache();
    }
    SyncLayoutMirrors();
}

void LayoutController::RotateLayers(QObject *button)
{
    if (state_.Layers.isEmpty())
        return;
    const QString name = button ? button->objectName() : QString();
    LayerTurn turn;
    if (name == QLatin1String("RotLeftBtn"))
        turn = LayerTurn::Left;
    else if (name == QLatin1String("RotRightBtn"))
        turn = LayerTurn::Right;
    else if (name == QLatin1String("FlipHorBtn"))
        turn = LayerTurn::FlipHorizontal;
    else if (name == QLatin1String("FlipVerBtn"))
        turn = LayerTurn::FlipVertical;
    else
        return;
    // The aspect lock is off while the turn runs and on again afterwards, the state
    // PrepareLayoutView leaves it in.
    if (view_) {
        view_->setCurrentLayer(state_.CurrentLayer);
        view_->setAspectLocked(false);
    }
    const DesignState before = designState();
    const EditOutcome out = TurnLayer(state_.Layers, turn, state_.CurrentLayer);
    if (out.done)
        commitChange(before);
    if (view_) {
        view_->setAspectLocked(true);
        view_->invalidateCache();
    }
    if (!out.error.isEmpty())
        LogActivity(iact(74) + InParentheses(out.error));
    SyncLayoutMirrors();
}

// ---- keys, notifications, mouse ----

void LayoutController::LayOutViewKeyDown(int key)
{
    if (!view_)
        return;
    // Holding Ctrl makes mouse dragging only rotate; Shift frees the proportions.
    if (key == Qt::Key_Control)
        view_->setMouseMode(LayerCanvas::RotateOnly);
    else if (key == Qt::Key_Shift)
        view_->setAspectLocked(false);
}

void LayoutController::LayOutViewKeyUp(int)
{
    if (!view_)
        return;
    // Any key released puts both back, whichever key went down.
    view_->setMouseMode(LayerCanvas::MoveAndResize);
    // The angle turned since the last fold goes into the record once.
    state_.Layers.foldRotation(state_.CurrentLayer);
    view_->setAspectLocked(true);
}

void LayoutController::LayOutViewLayerNotify(int layer, int event)
{
    LayerStack &s = state_.Layers;
    // A selection only moves the current layer; any other event of a valid current layer snaps it
    // to the grid when CBGrid is on (step 10 when GridSpin is absent) and keeps its rotation
    // rounded.
    if (event == LayerCanvas::ielSelected) {
        state_.CurrentLayer = quint16(layer);
    } else if (s.isValid(state_.CurrentLayer)) {
        auto *grid = root_->findChild<QCheckBox *>(QStringLiteral("CBGrid"));
        if (grid && grid->isChecked()) {
            auto *spin = root_->findChild<QSpinBox *>(QStringLiteral("GridSpin"));
            SnapLayerToGrid(s.layer(state_.CurrentLayer), spin ? spin->value() : 10);
        }
        state_.LastRotation = Round(s.layer(state_.CurrentLayer).Rotation);
    }
    // Checked on every notification: a stack of one means only the background is left.
    if (s.count() == 1)
        UserPrompts::instance().warning(iact(146));
}

void LayoutController::LayOutViewMouseUp()
{
    if (view_)
        view_->update();
    SyncLayoutMirrors();
    // pressed_ holds the design from the mouse press, so a whole drag becomes a single step;
    // resetting it keeps a second mouse up from recording again.
    if (pressed_) {
        commitChange(*pressed_);
        pressed_.reset();
    }
}

} // namespace mtv
