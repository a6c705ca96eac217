#pragma once
// The Save page's viewer with the result editor on it: the selected photo's
// outline, corner handles and turn handle drawn over the collage at any zoom,
// a mark on pinned photos, and the pointer, wheel, keys, context menu and drops
// turned into ResultEditor calls.
//
// A left press on a photo selects it and a drag moves it (with Ctrl held, a
// drop on another photo swaps the two); a press on bare background, or with
// Space held, pans as before (mousePressed and friends reach the owner). While
// a photo is dragged, a screen-sized copy of it follows the pointer, so the
// change shows before its print-resolution region is rendered.
//
// Without an editor, or while it has nothing to edit, the view is the plain
// ZoomImageView.

#include "common/ui/ZoomImageView.h"
#include "engine/ui/ResultEditor.h"

#include <QPointer>
#include <QPolygonF>

#include <functional>

class QMenu;
class QMimeData;

namespace mtv {

class ResultView : public ZoomImageView {
    Q_OBJECT
public:
    explicit ResultView(QWidget *parent = nullptr);

    void setEditor(ResultEditor *editor);
    ResultEditor *editor() const { return editor_; }
    // The library's files, offered by the context menu's Replace entry.
    void setLibraryFiles(std::function<QStringList()> files) { libraryFiles_ = std::move(files); }
    // The next click on a photo swaps it with the selected one (the Swap command).
    void beginSwap();
    bool swapPending() const { return swapPending_; }
    // The context menu for the photo at a view position (selected first), for a caller to show.
    QMenu *makeContextMenu(const QPoint &position);

    // Screen pixels of the handles, for tests that aim at them.
    static constexpr int HandleSize = 9;
    static constexpr int TurnHandleDistance = 26;
    // The view positions of the selected photo's corner handles (clockwise from
    // its top left) and of its turn handle; empty when nothing is selected.
    QPolygonF cornerHandles() const;
    QPointF turnHandle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Gesture { None, Pan, Move, Swap, Scale, Rotate };
    bool editing() const;
    void startGhost();
    void paintGhost(QPainter &painter) const;
    // The picture file a drag carries (a file URL or an entry of the library list); empty: none.
    QString droppedFile(const QMimeData *mime) const;
    int photoAtView(const QPointF &position) const;
    QPolygonF outlineInView(int index) const;
    QPointF centreInView() const;

    QPointer<ResultEditor> editor_;
    std::function<QStringList()> libraryFiles_;
    Gesture gesture_ = Gesture::None;
    bool spaceHeld_ = false;
    bool swapPending_ = false;
    QPointF pressAt_, pointerAt_; // view positions
    // The dragged photo as the screen showed it, its outline in view positions at the press, and
    // the transform the drag gives it so far (kept until the rendered region arrives).
    QImage ghost_;
    QPolygonF ghostOutline_;
    QPointF ghostOrigin_; // where the copy's top left was drawn at the press
    QTransform ghostTransform_;
    bool ghostShown_ = false;
    int dropTarget_ = -1; // the photo a drag hovers over (replace), drawn highlighted
};

} // namespace mtv
