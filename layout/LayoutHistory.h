#pragma once
// Undo and redo for the layout page, GUI-free: whole-design snapshots. A
// snapshot is cheap because layer pictures are implicitly shared, so a step
// costs only what the change itself made new.
//
// The window records the design just before every change (drop, move,
// resize, turn, mirror, fill out, reorder, delete, background mode, paper
// size, orientation, opening a project); undo hands back the state to show
// and keeps the present one for redo. A new change clears the redo steps.
// Opening a project starts a new history: its one step leads back to the
// design that was shown before, never into that design's own edits.
//
//   LayoutHistory h;
//   h.record(current);              // before a change
//   ...change...
//   if (auto back = h.undo(current)) show(*back);
//   if (auto again = h.redo(current)) show(*again);

#include "layout/LayerStack.h"
#include "layout/ProjectFile.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>

#include <optional>

namespace mtv {

struct DesignState {
    LayerStack layers;
    int currentLayer = 0;
    QSize page;             // LayoutWidth x LayoutHeight the layers were placed on
    int paperSize = -1;     // CBPaperSize item
    bool portrait = false;  // RBPort checked
    int backgroundMode = 0; // 0 tiles, 1 fill, 2 stretch
    QImage backgroundSource; // layer 0's picture as loaded, before it was fitted
    QImage backgroundCopy;   // BackgroundCopy
    // The options the page shows: shape or artwork collage (the shape layer
    // shown or hidden) and "No background" with its colour.
    bool shapeCollage = true;      // RBFollow checked
    bool mosaic = false;           // RBMosaic checked
    bool noBackground = false;     // BackBox checked
    QColor backColour = Qt::white; // BackColShape's colour
    // Every option a project stores, kept for the steps that open a project
    // (its options replace them all); none for other steps.
    std::optional<ProjectOptions> options;
};

class LayoutHistory {
public:
    // Steps kept; the oldest goes beyond it.
    static constexpr int Limit = 100;

    // The design before a change; the redo steps are gone.
    void record(const DesignState &before);
    // Like record, for opening another design: the earlier steps go too.
    void recordNewDesign(const DesignState &before);
    bool canUndo() const { return !undo_.isEmpty(); }
    bool canRedo() const { return !redo_.isEmpty(); }
    int undoCount() const { return int(undo_.size()); }
    int redoCount() const { return int(redo_.size()); }
    // The state to show instead of now (now becomes a redo step), or nothing.
    std::optional<DesignState> undo(const DesignState &now);
    // The state to show instead of now (now becomes an undo step), or nothing.
    std::optional<DesignState> redo(const DesignState &now);
    // The step undo or redo would show next, or null.
    const DesignState *nextUndo() const { return undo_.isEmpty() ? nullptr : &undo_.last(); }
    const DesignState *nextRedo() const { return redo_.isEmpty() ? nullptr : &redo_.last(); }
    void clear();

private:
    QList<DesignState> undo_; // oldest first
    QList<DesignState> redo_; // next redo last
};

// Whether two states show the same design (same layers, pictures, records,
// page, paper, orientation, background mode, collage type, "No background"
// and its colour, and project options where both have them; which layer is
// selected does not count).
bool SameDesign(const DesignState &a, const DesignState &b);

// The layers of state placed on the page the state was recorded on, scaled
// to page (positions and sizes keep their place on the page).
LayerStack LayersOnPage(const DesignState &state, QSize page);

} // namespace mtv
