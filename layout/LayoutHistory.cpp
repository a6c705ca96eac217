/*
 * Keeps two lists of whole-design snapshots. record pushes the state before a change onto the undo
 * list and empties the redo list; undo and redo each move the caller's present state onto the
 * opposite list and hand back the last entry of their own. SameDesign compares two snapshots field
 * by field, and LayersOnPage rescales a snapshot's layers to the page size in use now.
 */
#include "layout/LayoutHistory.h"

namespace mtv {

void LayoutHistory::record(const DesignState &before)
{
    undo_.append(before);
    // Drops from the front, so the 101st step pushes out the oldest one.
    while (undo_.size() > Limit)
        undo_.removeFirst();
    redo_.clear();
}

void LayoutHistory::recordNewDesign(const DesignState &before)
{
    // Clearing first leaves the step just recorded as the only one, so undo cannot walk into the
    // earlier design's edits.
    clear();
    record(before);
}

std::optional<DesignState> LayoutHistory::undo(const DesignState &now)
{
    if (undo_.isEmpty())
        return std::nullopt;
    // The present state goes on the redo list before the undo step is taken, so a following redo
    // returns exactly it.
    redo_.append(now);
    return undo_.takeLast();
}

std::optional<DesignState> LayoutHistory::redo(const DesignState &now)
{
    if (redo_.isEmpty())
        return std::nullopt;
    undo_.append(now);
    return redo_.takeLast();
}

void LayoutHistory::clear()
{
    undo_.clear();
    redo_.clear();
}

namespace {

bool SameLayer(const Layer &a, const Layer &b)
{
    // Pictures are compared by cache key: a shared copy matches, but an image that was modified or
    // loaded again gets a new key and counts as changed even with equal pixels.
    return a.picture.cacheKey() == b.picture.cacheKey() && a.box() == b.box() && a.Visible == b.Visible &&
           a.Rotation == b.Rotation && a.FoldedRotation == b.FoldedRotation;
}

} // namespace

bool SameDesign(const DesignState &a, const DesignState &b)
{
    // Options count only when both states hold them; if one lacks them, they are not compared.
    if (a.layers.count() != b.layers.count() || a.page != b.page || a.paperSize != b.paperSize ||
        a.portrait != b.portrait || a.backgroundMode != b.backgroundMode ||
        a.backgroundSource.cacheKey() != b.backgroundSource.cacheKey() || a.shapeCollage != b.shapeCollage ||
        a.mosaic != b.mosaic || a.noBackground != b.noBackground || a.backColour != b.backColour ||
        (a.options && b.options && !(*a.options == *b.options)))
        return false;
    const LayerRecords &ra = a.layers.records, &rb = b.layers.records;
    // Whole arrays are compared, so records of different lengths differ even when the layer counts
    // match.
    if (ra.type != rb.type || ra.file != rb.file || ra.rotation != rb.rotation || ra.picture != rb.picture ||
        ra.hflip != rb.hflip || ra.vflip != rb.vflip)
        return false;
    for (int i = 0; i < a.layers.count(); ++i)
        if (!SameLayer(a.layers.layer(i), b.layers.layer(i)))
            return false;
    return true;
}

LayerStack LayersOnPage(const DesignState &state, QSize page)
{
    LayerStack layers = state.layers;
    // Scales only between two valid, non-empty, differing sizes; a page recorded at 800 x 600 and
    // shown at 400 x 300 gives sx = sy = 0.5.
    if (state.page.isValid() && !state.page.isEmpty() && page.isValid() && !page.isEmpty() && state.page != page)
        ScaleLayers(layers, double(page.width()) / state.page.width(), double(page.height()) / state.page.height());
    return layers;
}

} // namespace mtv
