#pragma once
// The layered view of the layout page (LayOutView) and of its mirrors
// (CollageView, the mini viewer): shows a LayerStack on a white page and lets
// the user move, resize (aspect kept unless switched off) and rotate layers
// with the mouse, reporting each change as a layer notification.
//
// The canvas works at layout resolution: one page pixel is one widget pixel
// for LayOutView; a mirror scales the page to fit itself. Layer pictures are
// scaled once to their display size and cached, so dragging repaints at screen
// rate. The canvas changes only positions, sizes and interactive angles; what
// a notification means (grid, records) is the layout controller's business.
// A frame, like the other views, so skins and pages treat it as one.

#include "layout/LayerStack.h"

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QMimeData>

namespace mtv {

class LayerCanvas : public QFrame {
    Q_OBJECT
public:
    enum LayerEvent { ielSelected, ielMoved, ielResized, ielRotated };
    Q_ENUM(LayerEvent)
    // mlMoveLayers + mlResizeLayers, or mlRotateLayers only.
    enum MouseMode { MoveAndResize, RotateOnly };

    explicit LayerCanvas(QWidget *parent = nullptr);

    // Shows stack (not owned; LayOutView shows the layout's own), or, with
    // nullptr, the canvas's own copy.
    void setStack(LayerStack *stack);
    // Assign: takes a complete copy of another stack and shows it.
    void assign(const LayerStack &other);
    LayerStack &stack() { return *stack_; }
    const LayerStack &stack() const { return *stack_; }

    void setPageSize(QSize page);
    QSize pageSize() const { return page_; }
    // Mirrors fit the page into the widget; LayOutView shows it at 1:1.
    void setFitToWidget(bool fit);
    // Mirrors take no mouse editing.
    void setInteractive(bool on);
    bool isInteractive() const { return interactive_; }

    // The layer the mouse acts on; an index that designates no layer is ignored.
    int currentLayer() const { return current_; }
    void setCurrentLayer(int index);

    void setMouseMode(MouseMode mode);
    MouseMode mouseMode() const { return mode_; }
    // ForceALTkey: resizing keeps the picture's proportions.
    void setAspectLocked(bool locked);
    bool aspectLocked() const { return aspectLocked_; }
    // Ends a drag in progress without another notification.
    void cancelInteraction();

    // Where the page lies in the widget, and the map from widget to page pixels.
    QRectF pageRect() const;
    QPointF toPage(QPointF widgetPos) const;

    // Drops the cached scaled pictures (after pictures changed in place).
    void invalidateCache();

signals:
    void layerNotify(int layer, mtv::LayerCanvas::LayerEvent event);
    // A left press on an interactive canvas, before it changes anything.
    void mousePressed();
    void mouseReleased();
    void keyDown(int key);
    void keyUp(int key);
    // A drag of the program's own was dropped (the drop point does not matter).
    void dropped(const QMimeData *mime);
    void dragEntered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    enum class Drag { None, Move, Resize, Rotate };
    struct Cached {
        qint64 key = 0;
        QRectF crop; // the crop the image was cut to
        QSize size;
        QImage image;
    };

    double viewScale() const;
    QTransform pageToWidget() const;
    // Corner handle under the widget position (0..3 clockwise from top-left), or -1.
    int handleAt(QPointF widgetPos) const;
    bool editable(int index) const;
    void updateCursor(QPointF widgetPos);
    void drawLayer(QPainter &p, int index, bool interacting);
    void drawSelection(QPainter &p);
    // Size of the layer's picture as shown before its turn (layout pixels).
    static QSizeF unturnedSize(const Layer &l, double *kx = nullptr, double *ky = nullptr);
    static bool acceptsMime(const QMimeData *mime);

    LayerStack own_;
    LayerStack *stack_ = &own_;
    QSize page_;
    bool fit_ = false;
    bool interactive_ = true;
    int current_ = 0;
    MouseMode mode_ = MoveAndResize;
    bool aspectLocked_ = true;

    Drag drag_ = Drag::None;
    QPointF pressPage_;
    Layer start_;
    int handle_ = -1;
    double startAngle_ = 0;
    double scaleX_ = 1, scaleY_ = 1; // picture stretch at the start of a turn

    QHash<int, Cached> cache_;
};

} // namespace mtv
