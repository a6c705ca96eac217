#pragma once
// The drawing surface of the shape editor: a white bitmap on which the shape is
// black, the page's size in layout pixels, with a round pen, a border flood
// fill, a fitted character and whole-bitmap undo snapshots.
//
// GUI-free: the Shapes page shows image() and feeds it bitmap positions.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

namespace mtv {

// Fills the area 4-connected to seed whose pixels are not `border` with
// `colour` (a border fill, as of a paint bucket bounded by one colour).
// Nothing happens when seed lies outside the image or on a border pixel.
// Returns the number of pixels filled. `image` must be Format_RGB32 or ARGB32.
qint64 BorderFill(QImage &image, QPoint seed, QRgb border, QRgb colour);

class ShapeDrawing {
public:
    static constexpr int UndoLimit = 50;

    // A white surface of the given size (at least 1 x 1).
    explicit ShapeDrawing(QSize size = QSize(1, 1));

    const QImage &image() const { return image_; }
    QSize size() const { return image_.size(); }

    // Changes the surface size, scaling the drawing and the undo snapshots
    // with it so an undo after a page change still fits the page.
    void resize(QSize size);

    // Pen colour of strokes: black draws, white erases.
    void setPenColour(const QColor &c) { pen_ = c; }
    QColor penColour() const { return pen_; }

    // A stroke: press takes a snapshot and puts the pen down at p with the
    // given width (bitmap pixels); each move draws a round line from the last
    // point; release lifts the pen. Moves while the pen is up do nothing.
    void beginStroke(QPoint p, int width);
    void strokeTo(QPoint p);
    void endStroke() { penDown_ = false; }
    bool penDown() const { return penDown_; }
    int penWidth() const { return width_; }

    // Takes a snapshot, then fills black from p over the area bounded by black.
    void fill(QPoint p);

    // Restores the latest snapshot and drops it. False (and no change) when
    // there is none.
    bool undo();
    int undoCount() const { return int(undo_.size()); }

    // White surface; no snapshot is taken.
    void clear();

    // Replaces the drawing with `text` in `font` (bold and italic as set),
    // black on white, centred: the size starts at Round(0.8 x the smaller side)
    // points and is lowered by 2 while the text is wider or higher than the
    // surface. No snapshot is taken. Returns the point size used.
    int drawText(const QString &text, const QFont &font);

    // Replaces the surface with a picture, whose size it takes. No snapshot
    // is taken.
    void setImage(const QImage &image);

private:
    void snapshot();

    QImage image_;
    QList<QImage> undo_; // oldest first
    QColor pen_ = Qt::black;
    int width_ = 25;
    bool penDown_ = false;
    QPoint last_;
};

} // namespace mtv
