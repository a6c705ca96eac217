#pragma once
// Behaviour of the Shapes page: the drawing tools on ShapeImg, the glyph list
// ShapeView, the character shape, saving a shape and transferring it to the
// layout, and the filling of the shape gallery MultiShape of the Layout page.
//
// Constructed by the main window once the pages exist; finds its controls by
// object name under root.

#include "shapes/ShapeDrawing.h"
#include "common/PicturePrefetch.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QMimeData;

namespace mtv {

struct Folders;
struct PageState;
class LayoutController;
class ShapeCanvas;
class ThumbnailList;

class ShapeController : public QObject {
    Q_OBJECT
public:
    ShapeController(QWidget *root, const PageState &page, const Folders &folders, QObject *parent = nullptr);

    // The layout page the drawing is transferred to; its page-size changes
    // clear the drawing.
    void setLayout(LayoutController *layout);

    const ShapeDrawing &drawing() const { return drawing_; }
    quint16 selectedGlyphCode() const { return SelectedGlyphCode; }
    bool penIsDown() const { return pendown; }
    // Character code of each ShapeView entry (codes without a glyph are left out).
    const QList<int> &glyphCodes() const { return glyphCodes_; }

public slots:
    // Start-up entry points.
    void LoadShapeFonts();
    void FillShapeGallery();
    void FillGlyphList();
    // Starts drawing the glyph list of the selected symbol font on other threads, so that
    // FillGlyphList finds the pictures ready; start-up calls it once the fonts are loaded,
    // before the window is shown.
    void PrefetchGlyphList();
    // After every page-size change: an empty white drawing of the page's size, draw mode.
    void ClearShape();

    void SetPenMode();
    void UndoDraw();
    void SaveShape();
    void TransferShape();
    void FillShapeView() { FillGlyphList(); }
    void SetCharFont();
    void ShapeViewImageSelect(int index);

    void ShapeImgMouseDown(QPoint bitmapPos);
    void ShapeImgMouseMove(QPoint bitmapPos);
    void ShapeImgMouseUp();
    void ShapeImgMouseEnter();
    void ShapeImgMouseLeave();
    void ShapeImgDragDrop(const QMimeData *mime, QObject *source);

signals:
    // The pointer entered ShapeImg: the pen cursor is to be rebuilt and shown.
    void penCursorWanted();
    // A transfer is done: the Layout page is to be shown.
    void layoutPageWanted();

protected:
    // Dragging out of CharEdit carries its whole text, selected or not.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool acceptsDrop(const QMimeData *mime, QObject *source) const;
    void setTool(QAbstractButton *button);
    // Gives the drawing the layout page's size (scaling what is drawn).
    void fitToPage();
    void repaint();

    QWidget *root_;
    const PageState &page_;
    const Folders &folders_;
    ShapeDrawing drawing_;
    QPointer<LayoutController> layout_;

    bool pendown = false;
    QPoint charPress_{-1, -1}; // where the mouse went down on CharEdit
    quint16 SelectedGlyphCode = 34;
    QList<int> glyphCodes_;
    PicturePrefetch glyphPrefetch_;

    ShapeCanvas *ShapeImg = nullptr;
    QAbstractButton *DrawBtn = nullptr;
    QAbstractButton *EraseBtn = nullptr;
    QAbstractButton *FillBtn = nullptr;
    QAbstractButton *ClearBtn = nullptr;
    QAbstractButton *TransferBtn = nullptr;
    QAbstractSlider *ThickSlider = nullptr;
    QComboBox *FontShapeBox = nullptr;
    ThumbnailList *ShapeView = nullptr;
    QFontComboBox *FontBox = nullptr;
    QAbstractButton *BoldSwitch = nullptr;
    QAbstractButton *ItalicSwitch = nullptr;
    QLineEdit *CharEdit = nullptr;
};

} // namespace mtv
