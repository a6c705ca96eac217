#pragma once
// The layout's editing state, owned by the main window beside PageState.
// Layers is the stack LayOutView shows (layout/LayerStack.h); the mirrors
// CollageView and the mini viewer hold copies of it.

#include "layout/LayerStack.h"

#include <QImage>

namespace mtv {

// Where a gallery drag started (DragSource).
enum DragSourceId : quint16 {
    FromShapeView = 0, // the shape editor's glyph list
    FromMultiShape = 1,
    FromMultiBack = 2,
    FromMultiFrame = 3,
    FromMultiArtwork = 4,
    FromMultiPhoto = 5,
    FromMultiProj = 6,
    FromCharEdit = 7, // the shape editor's character box
    FromLibrary = 8,  // the library's pictures (its list, the Save page's strip): dropped as files
};

struct LayoutState {
    LayerStack Layers;
    quint16 CurrentLayer = 0; // the layer the edit and rotate buttons act on
    qint32 SelectedItem = 0;  // item last selected in any gallery
    quint16 DragSource = 0;   // DragSourceId of the current (or last) drag
    bool mousedragging = false;
    qint32 LastRotation = 0; // interactive angle of CurrentLayer at its last notification
    QImage BackgroundCopy;   // layer 0's picture after the last background drop
    bool ProjectLoading = false;
};

} // namespace mtv
