/*
 * Drives the Shapes page. It finds its widgets by object name under the root, wires their signals,
 * and turns ShapeImg's bitmap-position events into edits of the ShapeDrawing it owns. Actions that
 * change or use the drawing first call fitToPage, so the bitmap matches the layout page's current
 * size, and then ask the canvas to repaint; the canvas paints drawing_'s image through a pointer.
 * The glyph list and the shape gallery are filled from SystemShapes, and glyph images may come
 * from a background prefetch keyed by font number. A finished shape is either saved as a file
 * through SavedShapes or put on a layer of the layout page through LayoutController.
 */
#include "shapes/ui/ShapeController.h"

#include "common/Folders.h"
#include "common/Functions.h"
#include "common/UserPrompts.h"
#include "common/ui/Controls.h"
#include "common/ui/ThumbnailList.h"
#include "layout/GalleryFolders.h"
#include "layout/PageState.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "settings/LanguageIO.h"
#include "shapes/SavedShapes.h"
#include "shapes/SystemShapes.h"
#include "shapes/ui/ShapeCanvas.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalBlocker>

#include <exception>
#include <optional>

namespace mtv {

namespace {

// The page size the editor uses until the layout has sized its page.
constexpr QSize FallbackPageSize(640, 452);

// "sourceId index" of a gallery drag, or -1 when the drag is not one.
int GallerySourceOf(const QMimeData *mime)
{
    // Only drags that carry this format come from the program's own thumbnail lists or from
    // CharEdit.
    const QString mimeType = QString::fromLatin1(ThumbnailList::ItemMimeType);
    if (!mime || !mime->hasFormat(mimeType))
        return -1;
    bool ok = false;
    // The first space-separated field is the source id: "3 12" gives 3. Data that is not a number
    // gives -1, and the drop is then refused.
    const int id = QString::fromUtf8(mime->data(mimeType)).section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? id : -1;
}

QString WithReason(const QString &text, const QString &reason)
{
    // For example, text "Saved" and reason "disk full" give "Saved (disk full)".
    return text + QStringLiteral(" (") + reason + QStringLiteral(")");
}

} // namespace

ShapeController::ShapeController(QWidget *root, const PageState &page, const Folders &folders,
                                 QObject *parent)
    : QObject(parent), root_(root), page_(page), folders_(folders), drawing_(FallbackPageSize)
{
    // Widgets that are not found stay null, and the code below tests them before connecting.
    ShapeImg = root->findChild<ShapeCanvas *>(QStringLiteral("ShapeImg"));
    DrawBtn = root->findChild<QAbstractButton *>(QStringLiteral("DrawBtn"));
    EraseBtn = root->findChild<QAbstractButton *>(QStringLiteral("EraseBtn"));
    FillBtn = root->findChild<QAbstractButton *>(QStringLiteral("FillBtn"));
    ClearBtn = root->findChild<QAbstractButton *>(QStringLiteral("ClearBtn"));
    TransferBtn = root->findChild<QAbstractButton *>(QStringLiteral("TransferBtn"));
    ThickSlider = root->findChild<QAbstractSlider *>(QStringLiteral("ThickSlider"));
    FontShapeBox = root->findChild<QComboBox *>(QStringLiteral("FontShapeBox"));
    ShapeView = root->findChild<ThumbnailList *>(QStringLiteral("ShapeView"));
    FontBox = root->findChild<QFontComboBox *>(QStringLiteral("FontBox"));
    BoldSwitch = root->findChild<QAbstractButton *>(QStringLiteral("BoldSwitch"));
    ItalicSwitch = root->findChild<QAbstractButton *>(QStringLiteral("ItalicSwitch"));
    CharEdit = root->findChild<QLineEdit *>(QStringLiteral("CharEdit"));

    // Five buttons share one slot, and SetPenMode tells them apart through sender().
    for (QAbstractButton *b : {DrawBtn, EraseBtn, FillBtn, ClearBtn, TransferBtn})
        if (b)
            connect(b, &QAbstractButton::clicked, this, &ShapeController::SetPenMode);
    if (auto *undo = root->findChild<QAbstractButton *>(QStringLiteral("UndoBtn")))
        connect(undo, &QAbstractButton::clicked, this, &ShapeController::UndoDraw);
    // Ctrl+Z on the Shapes page, wherever the focus is there.
    if (QShortcut *undo = AddPageShortcut(ShapeImg, QKeySequence(Qt::CTRL | Qt::Key_Z)))
        connect(undo, &QShortcut::activated, this, &ShapeController::UndoDraw);
    if (auto *save = root->findChild<QAbstractButton *>(QStringLiteral("SaveShapeBtn")))
        connect(save, &QAbstractButton::clicked, this, &ShapeController::SaveShape);
    if (FontShapeBox)
        connect(FontShapeBox, &QComboBox::currentIndexChanged, this, &ShapeController::FillShapeView);
    if (FontBox)
        connect(FontBox, &QFontComboBox::currentFontChanged, this, &ShapeController::SetCharFont);
    for (QAbstractButton *b : {BoldSwitch, ItalicSwitch})
        if (b)
            connect(b, &QAbstractButton::toggled, this, &ShapeController::SetCharFont);
    // One selection handler serves every thumbnail gallery of the window.
    for (ThumbnailList *list : root->findChildren<ThumbnailList *>())
        connect(list, &ThumbnailList::itemSelected, this, &ShapeController::ShapeViewImageSelect);

    if (ShapeImg) {
        // The lambda drops the button argument, so any mouse button starts a stroke or a fill.
        connect(ShapeImg, &ShapeCanvas::pressed, this, [this](QPoint p) { ShapeImgMouseDown(p); });
        connect(ShapeImg, &ShapeCanvas::moved, this, &ShapeController::ShapeImgMouseMove);
        connect(ShapeImg, &ShapeCanvas::released, this, &ShapeController::ShapeImgMouseUp);
        connect(ShapeImg, &ShapeCanvas::entered, this, &ShapeController::ShapeImgMouseEnter);
        connect(ShapeImg, &ShapeCanvas::left, this, &ShapeController::ShapeImgMouseLeave);
        connect(ShapeImg, &ShapeCanvas::dropped, this, &ShapeController::ShapeImgDragDrop);
        ShapeImg->setDropFilter([this](const QMimeData *m, QObject *s) { return acceptsDrop(m, s); });
        // image() returns a reference to drawing_'s own image member. Assigning a new image
        // changes its contents but not its address, so this pointer stays valid while the
        // controller lives.
        ShapeImg->setImage(&drawing_.image());
    }
    drawing_.setPenColour(Qt::black);
    if (CharEdit) {
        // The filter on CharEdit turns a left-button drag into a drag of its text.
        CharEdit->installEventFilter(this);
        if (FontBox)
            SetCharFont();
    }
}

bool ShapeController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != CharEdit)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *e = static_cast<QMouseEvent *>(event);
        // A press with any other button stores (-1, -1), which keeps a later move from starting a
        // drag.
        charPress_ = e->button() == Qt::LeftButton ? e->position().toPoint() : QPoint(-1, -1);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        charPress_ = QPoint(-1, -1);
    } else if (event->type() == QEvent::MouseMove && charPress_.x() >= 0) {
        auto *e = static_cast<QMouseEvent *>(event);
        // The drag starts only after the pointer has moved the platform's drag distance (Manhattan
        // length) with the left button held.
        if ((e->buttons() & Qt::LeftButton) &&
            (e->position().toPoint() - charPress_).manhattanLength() >= QApplication::startDragDistance()) {
            charPress_ = QPoint(-1, -1);
            auto *mime = new QMimeData;
            mime->setText(CharEdit->text());
            // Marks the drag as the program's own: the layout answers it as a drop of CharEdit.
            mime->setData(QString::fromLatin1(ThumbnailList::ItemMimeType), QByteArray::number(int(FromCharEdit)));
            // CharEdit is the drag source, and acceptsDrop and ShapeImgDragDrop recognise the
            // character drop by that source.
            auto *drag = new QDrag(CharEdit);
            drag->setMimeData(mime);
            // exec runs until the drag ends. Returning true keeps the line edit from treating the
            // move as a text selection.
            drag->exec(Qt::CopyAction);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- Page size ----

void ShapeController::fitToPage()
{
    const QSize pageSize(page_.LayoutWidth, page_.LayoutHeight);
    // A layout that has not sized its page yet reports an empty size, and the fallback size is
    // used then.
    drawing_.resize(pageSize.isEmpty() ? FallbackPageSize : pageSize);
}

void ShapeController::repaint()
{
    if (ShapeImg)
        ShapeImg->update();
}

// ---- Tools ----

void ShapeController::setTool(QAbstractButton *button)
{
    // Only the three tool buttons are checkable tools; Clear and Transfer act once and leave the
    // tool as it is.
    for (QAbstractButton *b : {DrawBtn, EraseBtn, FillBtn})
        if (b)
            b->setChecked(b == button);
}

void ShapeController::SetPenMode()
{
    QObject *s = sender();
    if (s && s == DrawBtn) {
        drawing_.setPenColour(Qt::black);
        setTool(DrawBtn);
    } else if (s && s == EraseBtn) {
        drawing_.setPenColour(Qt::white);
        setTool(EraseBtn);
    } else if (s && s == FillBtn) {
        setTool(FillBtn);
    } else if (s && s == ClearBtn) {
        ClearShape();
    } else if (s && s == TransferBtn) {
        TransferShape();
    }
}

void ShapeController::ClearShape()
{
    // Sizing comes first so the white surface has the page's size. clear takes no snapshot, so
    // undo can still bring back the drawing from before the last stroke or fill.
    fitToPage();
    drawing_.clear();
    pendown = false;
    // As a click on DrawBtn.
    drawing_.setPenColour(Qt::black);
    setTool(DrawBtn);
    repaint();
}

void ShapeController::ShapeImgMouseDown(QPoint bitmapPos)
{
    fitToPage();
    if (FillBtn && FillBtn->isChecked()) {
        drawing_.fill(bitmapPos);
        repaint();
        return;
    }
    // 25 pixels is used when the thickness slider is not found.
    drawing_.beginStroke(bitmapPos, ThickSlider ? ThickSlider->value() : 25);
    pendown = true;
}

void ShapeController::ShapeImgMouseMove(QPoint bitmapPos)
{
    // Moves with no stroke in progress, such as after a fill press, draw nothing.
    if (!pendown)
        return;
    drawing_.strokeTo(bitmapPos);
    repaint();
}

void ShapeController::ShapeImgMouseUp()
{
    pendown = false;
    drawing_.endStroke();
}

void ShapeController::ShapeImgMouseEnter()
{
    emit penCursorWanted();
}

void ShapeController::ShapeImgMouseLeave()
{
    // The pen cursor belongs to ShapeImg only; outside it the default shows.
}

void ShapeController::UndoDraw()
{
    // Undo also ends a stroke in progress, so later moves do not draw onto the restored bitmap.
    pendown = false;
    if (drawing_.undo())
        repaint();
}

// ---- Glyph and character drops ----

bool ShapeController::acceptsDrop(const QMimeData *mime, QObject *source) const
{
    // Character drags are recognised by their source, and all other drags need the gallery format.
    if (CharEdit && source == CharEdit)
        return true;
    return GallerySourceOf(mime) >= 0;
}

void ShapeController::ShapeImgDragDrop(const QMimeData *mime, QObject *source)
{
    Q_UNUSED(mime);
    fitToPage();
    pendown = false;
    if (CharEdit && source == CharEdit) {
        // Bold and italic come from CharEdit's own font, which SetCharFont keeps in step with the
        // switches.
        QFont font = CharEdit->font();
        if (FontBox)
            font.setFamily(FontBox->currentFont().family());
        drawing_.drawText(CharEdit->text(), font);
    } else {
        const int fontNumber = FontShapeBox ? SymbolFontNumber(FontShapeBox->currentText()) : 0;
        // SelectedGlyphCode is whatever the last gallery selection set. With no symbol font
        // selected, fontNumber is 0, the face is not drawable, and the page turns white.
        const GlyphFace face = SymbolGlyphFace(fontNumber, SelectedGlyphCode);
        // A drop always replaces the drawing, even by an empty page.
        drawing_.drawText(face.drawable ? face.text : QString(), face.font);
    }
    repaint();
}

void ShapeController::ShapeViewImageSelect(int index)
{
    // glyphCodes_ matches the shown items, so skipped codes do not shift the mapping: if code 35
    // had no glyph, index 1 is code 36. Selections from other lists take FirstGlyphCode + index.
    if (sender() && sender() == ShapeView && index >= 0 && index < glyphCodes_.size())
        SelectedGlyphCode = quint16(glyphCodes_[index]);
    else
        SelectedGlyphCode = quint16(FirstGlyphCode + index);
}

void ShapeController::SetCharFont()
{
    if (!CharEdit)
        return;
    QFont font = CharEdit->font();
    if (FontBox)
        font.setFamily(FontBox->currentFont().family());
    // Only the switch that sent the signal is read, and the other style keeps CharEdit's current
    // setting.
    if (sender() && sender() == BoldSwitch)
        font.setBold(BoldSwitch->isChecked());
    if (sender() && sender() == ItalicSwitch)
        font.setItalic(ItalicSwitch->isChecked());
    CharEdit->setFont(font);
}

// ---- Galleries ----

void ShapeController::LoadShapeFonts()
{
    if (!FontShapeBox)
        return;
    try {
        // Blocking signals keeps FillShapeView from running on each clear and add; the caller
        // refills the lists afterwards.
        const QSignalBlocker block(FontShapeBox);
        FontShapeBox->clear();
        FontShapeBox->addItems(AvailableSymbolFonts());
        // The first font is selected when there is one, and -1 leaves the box empty.
        FontShapeBox->setCurrentIndex(FontShapeBox->count() > 0 ? 0 : -1);
        LogActivity(iact(95));
    } catch (const std::exception &e) {
        LogActivity(WithReason(iact(96), QString::fromLocal8Bit(e.what())));
    }
}

void ShapeController::PrefetchGlyphList()
{
    const int fontNumber = FontShapeBox ? SymbolFontNumber(FontShapeBox->currentText()) : 0;
    if (fontNumber == 0)
        return;
    QList<std::function<QImage()>> glyphs;
    for (int code = FirstGlyphCode; code <= LastGlyphCode; ++code) {
        // The stand-in fonts are looked up here, on this thread, which owns the fonts they
        // are found in; the pool's threads then only read the answers.
        SymbolGlyphFace(fontNumber, code);
        // Each job captures only the two numbers and renders its own copy of the glyph.
        glyphs << [fontNumber, code] { return RenderGlyphListItem(fontNumber, code); };
    }
    // The key is the font number as text, the same key FillGlyphList uses to take the results.
    glyphPrefetch_.start(QString::number(fontNumber), glyphs);
}

void ShapeController::FillGlyphList()
{
    if (!ShapeView)
        return;
    ShapeView->clear();
    glyphCodes_.clear();
    const int fontNumber = FontShapeBox ? SymbolFontNumber(FontShapeBox->currentText()) : 0;
    // Prefetched images are used in code order when they are ready. A missing or short result
    // falls back to rendering here, one glyph at a time.
    const std::optional<QList<QImage>> ready = glyphPrefetch_.take(QString::number(fontNumber));
    if (fontNumber != 0) {
        for (int code = FirstGlyphCode; code <= LastGlyphCode; ++code) {
            const int i = code - FirstGlyphCode;
            const QImage glyph =
                ready && i < ready->size() ? ready->at(i) : RenderGlyphListItem(fontNumber, code);
            if (glyph.isNull())
                continue; // no glyph to show: left out rather than an empty box
            ShapeView->appendImage(glyph, QString::number(code));
            // glyphCodes_ gets one entry per shown thumbnail, in the same order, for
            // ShapeViewImageSelect.
            glyphCodes_.append(code);
        }
    }
    ShapeView->scrollToTop();
    ShapeView->viewport()->update();
}

void ShapeController::FillShapeGallery()
{
    auto *gallery = root_->findChild<ThumbnailList *>(QStringLiteral("MultiShape"));
    if (!gallery)
        return;
    gallery->clear();
    QStringList fonts;
    if (FontShapeBox)
        for (int i = 0; i < FontShapeBox->count(); ++i)
            fonts << FontShapeBox->itemText(i);
    // System entries come first, each at 120 x 120 starting at 100 points with step 1, and the
    // saved shape files follow.
    for (const SystemShapeEntry &e : SystemShapeEntries(fonts))
        gallery->appendImage(RenderSystemShape(e.fontNumber, e.glyphNumber, QSize(120, 120), 100, 1),
                             e.caption);
    for (const QString &path : SavedShapeFiles(folders_.DataFolder, ShippedGalleryData(folders_)))
        gallery->appendFile(path, QFileInfo(path).fileName());
    gallery->scrollToTop();
    gallery->viewport()->update();
}

// ---- Save and transfer ----

void ShapeController::SaveShape()
{
    const std::optional<QString> name =
        UserPrompts::instance().inputText(iact(37), iact(38), QStringLiteral("myShape"));
    // An empty optional means the prompt was cancelled.
    if (!name)
        return;
    QString reason;
    if (!IsValidShapeName(*name, &reason)) {
        LogActivity(WithReason(iact(44), reason));
        return;
    }
    const QString path = SavedShapePath(folders_.DataFolder, *name);
    const bool existed = QFileInfo::exists(path);
    // Overwriting asks first, and any answer but Yes stops the save.
    if (existed && UserPrompts::instance().question(iact(39)) != Answer::Yes)
        return;
    // Sizing first makes the saved picture match the current page.
    fitToPage();
    if (!WriteShapeFile(drawing_.image(), path, &reason)) {
        LogActivity(WithReason(iact(44), reason));
        return;
    }
    if (auto *gallery = root_->findChild<ThumbnailList *>(QStringLiteral("MultiShape"))) {
        int listed = -1;
        // A file that is not yet listed is appended. A file that is already listed has its loader
        // set again so its thumbnail is read once more.
        for (int i = 0; i < gallery->count() && listed < 0; ++i)
            if (gallery->fileName(i) == path)
                listed = i;
        if (listed < 0)
            gallery->appendFile(path, QFileInfo(path).fileName());
        else
            gallery->setLoader(gallery->loader()); // asks again for thumbnails: the file is new
    }
    LogActivity(iact(40) + QStringLiteral(" \"") + *name + QStringLiteral("\" ") + iact(41));
    UserPrompts::instance().information(JoinLines({iact(42), iact(43)}));
}

void ShapeController::setLayout(LayoutController *layout)
{
    // Every connection from the previous layout to this controller is removed, so page changes
    // there no longer clear the drawing.
    if (layout_)
        disconnect(layout_, nullptr, this, nullptr);
    layout_ = layout;
    if (layout_) {
        // A new paper or orientation needs a new drawing; a window of another
        // size only rescales the drawing, which stays.
        connect(layout_, &LayoutController::pageProportionsChanged, this, &ShapeController::ClearShape);
        connect(layout_, &LayoutController::imageSizeSet, this, [this] {
            fitToPage();
            repaint();
        });
    }
}

void ShapeController::TransferShape()
{
    fitToPage();
    LayerCanvas *view = layout_ ? layout_->layoutView() : nullptr;
    if (!view || layout_->layers().isEmpty()) {
        LogActivity(WithReason(iact(98), QStringLiteral("the layout page has no layers")));
        return;
    }
    // The same index on the page and on its mirrors, which take a copy of it.
    int index = -1;
    // The design state before the change is passed to commitChange, together with the state after
    // it.
    const DesignState before = layout_->designState();
    try {
        // An exception ends the transfer with a log entry before any layer is selected or any
        // change is committed.
        index = PutDrawnShape(layout_->layers(), drawing_.image(), layout_->ShapeLayerIndex());
    } catch (const std::exception &e) {
        LogActivity(WithReason(iact(98), QString::fromLocal8Bit(e.what())));
        return;
    }
    if (index < 0) {
        LogActivity(WithReason(iact(98), QStringLiteral("the layout page has no layers")));
        return;
    }
    view->setCurrentLayer(index);
    // The view and the layout state both record the layer, so they agree on which layer is
    // current.
    layout_->state().CurrentLayer = quint16(index);
    layout_->commitChange(before);
    view->invalidateCache();
    view->update();
    // The mirrors are updated after the commit, so they copy the layer that now holds the shape.
    layout_->SyncLayoutMirrors();
    emit layoutPageWanted();
}

} // namespace mtv
