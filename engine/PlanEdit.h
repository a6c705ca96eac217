#pragma once
// Editing a collage plan: where each photo lies on the page, the edits a user
// makes to single photos, and their undo history. Every edit reports the
// rectangle of collage pixels it changed, so that only that part of the
// print-resolution image needs to be drawn again (RenderCollagePlanRegion).
//
// A photo is drawn at its picture's proportions, covering its box and centred
// on it (ShapePhotoSize), then framed, turned and shaded. Its outline therefore
// depends on the picture's size, which the plan does not hold: the functions
// below ask a PictureSizeFn for it. Without one, or for a size it does not
// know, a photo is taken to have its box's proportions.

#include "engine/CollagePlan.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace mtv {

class PhotoSource;

// The size of a planned photo's picture as shown (orientation applied); an
// invalid size when it is not known.
using PictureSizeFn = std::function<QSize(const PlannedPhoto &)>;

// Sizes read from the pictures' headers through source, each file asked once;
// a video frame has videoFrameSize (the video's picture size, when known).
// The function keeps a reference to source and is meant for one thread at a
// time.
PictureSizeFn PictureSizesFrom(PhotoSource &source, QSize videoFrameSize = {});

// Index of the topmost photo whose turned box (frame included) holds the
// point, in collage pixels; -1 for none.
int PhotoAt(const CollagePlan &plan, QPointF collagePoint, const PictureSizeFn &sizes = {});

// The corners of the photo as drawn (frame included, shadow not), turned,
// in collage pixels, clockwise from the top left before the turn; empty for
// an index out of range.
QPolygonF PhotoOutline(const CollagePlan &plan, int index, const PictureSizeFn &sizes = {});

// Every collage pixel drawing the photo can change: the turned photo with its
// frame and its shadow, and a margin for antialiasing and for the pixel a
// picture decoded at a reduced scale may differ by; clipped to the page.
// Empty for an index out of range.
QRect PhotoExtent(const CollagePlan &plan, int index, const PictureSizeFn &sizes = {});

// The pixels per inch the photo's picture has on paper at the plan's dpi
// (its own width over the width it is drawn at); 0 when the plan has no dpi
// or the picture's size is not known.
int EffectiveDpi(const CollagePlan &plan, int index, const PictureSizeFn &sizes);

// One edit of one photo (two for Swap). Indices are into plan.photos.
struct PlanEdit {
    enum Kind {
        Move,         // by offset
        Scale,        // the box by factor about its centre, its proportions kept
        Rotate,       // by degrees (positive counter-clockwise), folded into -180..180
        BringToFront, // drawn last
        SendToBack,   // drawn first
        Replace,      // the picture by file; box, treatment and place in the stack stay
        Swap,         // the pictures of index and other; boxes and stack stay
        Remove,       // the photo leaves the plan; the photos beneath show
        Pin,          // pinned: kept with its place and picture when the collage is drawn anew
    };
    Kind kind = Move;
    int index = -1;
    int other = -1;    // Swap
    QPoint offset;     // Move, collage pixels
    double factor = 1; // Scale
    int degrees = 0;   // Rotate
    QString file;      // Replace
    // The faces of the picture that comes to index (Replace: the new one; Swap: other's), and for
    // Swap of the one that comes to other. A photo cut to fill its box (a mosaic's) is cut anew for
    // its new picture, around these faces or those the plan records for it, else centred. A plan
    // that records faces (plan.faces not empty) records these too, for a picture of known size.
    PictureFaces faces;
    PictureFaces otherFaces; // Swap
    bool pinned = true;      // Pin

    static PlanEdit moved(int index, QPoint offset);
    static PlanEdit scaled(int index, double factor);
    static PlanEdit rotated(int index, int degrees);
    static PlanEdit toFront(int index);
    static PlanEdit toBack(int index);
    static PlanEdit replaced(int index, const QString &file, const PictureFaces &faces = {});
    static PlanEdit swapped(int index, int other, const PictureFaces &faces = {},
                            const PictureFaces &otherFaces = {});
    static PlanEdit removed(int index);
    static PlanEdit pin(int index, bool pinned = true);
};

// Whether edit can be applied to plan and changes it: indices in range,
// values finite and the result within what a plan file allows (a box of 1 to
// twice the page's longer side, no smaller than its frame and shadow need,
// and not farther off the page than that). An edit that would change nothing
// (a move by nothing, a photo already on top, a replace by the same file) is
// not valid either.
bool IsValidEdit(const CollagePlan &plan, const PlanEdit &edit, const PictureSizeFn &sizes = {});

// Applies edit to plan and returns the collage pixels it changed (the photos'
// extents before and after); an invalid edit leaves plan as it is and returns
// an empty rectangle, with *changed false. A pin changes no pixels: an empty
// rectangle with *changed true.
QRect ApplyEdit(CollagePlan &plan, const PlanEdit &edit, const PictureSizeFn &sizes = {},
                bool *changed = nullptr);

// Undo and redo of edits to one plan. Each step keeps the plan before and
// after it (copies share their photos' text, a 500-photo plan is some tens of
// KB), so undo and redo restore the plan exactly. The oldest steps go once
// there are more than capacity.
class PlanHistory {
public:
    static constexpr int DefaultCapacity = 200;

    explicit PlanHistory(CollagePlan plan = {}, int capacity = DefaultCapacity);

    // A new plan to edit (a new variant, a reopened project): the history is cleared.
    void reset(CollagePlan plan);
    const CollagePlan &current() const { return current_; }

    // The pictures' sizes the changed regions are measured with (see
    // PhotoExtent). Without them a picture is taken to have its box's
    // proportions, and the region of a photo drawn wider or taller than its
    // box falls short.
    void setPictureSizes(PictureSizeFn sizes) { sizes_ = std::move(sizes); }

    // Applies edit; false when it is invalid (nothing is kept). A new edit
    // drops the steps that could be redone. *region: the pixels it changed.
    bool apply(const PlanEdit &edit, QRect *region = nullptr);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < int(steps_.size()); }
    // Steps back or forward; false when there is none. *region: the pixels
    // that change (those the step's edit changed).
    bool undo(QRect *region = nullptr);
    bool redo(QRect *region = nullptr);
    // The edit undo or redo would take back or make again (for a menu's text).
    PlanEdit undoEdit() const;
    PlanEdit redoEdit() const;

    int undoCount() const { return done_; }
    int redoCount() const { return int(steps_.size()) - done_; }
    int capacity() const { return capacity_; }
    // At least 1; the oldest steps go when there are more.
    void setCapacity(int capacity);

private:
    struct Step {
        PlanEdit edit;
        CollagePlan before, after;
        QRect region;
    };
    void trim();

    CollagePlan current_;
    QList<Step> steps_;
    int done_ = 0; // steps_[0 .. done_) are done, the rest can be redone
    int capacity_ = DefaultCapacity;
    PictureSizeFn sizes_;
};

// Pinning across a new draw: the plan made of previous's pinned photos and
// fresh's photos around them (see PlanEdit.cpp for how they are placed).
CollagePlan KeepPinnedPhotos(const CollagePlan &previous, const CollagePlan &fresh,
                             const PictureSizeFn &sizes = {});

} // namespace mtv
