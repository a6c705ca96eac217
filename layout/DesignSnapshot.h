#pragma once
// The whole design as one file, for the recovery after a crash: every layer's
// picture as it is now (losslessly), its box, rotation and record, the page
// options and the project options. Unlike a project, which names the source
// pictures and rebuilds the layers from them, a snapshot holds the pictures
// themselves, so reading it gives back exactly the design that was written,
// even when a source picture has moved since.
//
//   QByteArray bytes = WriteDesignSnapshot(layout->designState(), options);
//   DesignState back;
//   if (ReadDesignSnapshot(bytes, &back, &error)) layout->applyDesign(back);

#include "layout/LayoutHistory.h"

#include <QByteArray>
#include <QString>

namespace mtv {

// Larger than any design we write: a page of layers at layout resolution.
constexpr qint64 MaxDesignSnapshotBytes = 512LL * 1024 * 1024;

// The snapshot of state; state.options are stored when present. Encoding the
// pictures takes a while: call it off the window's thread with a copy of the
// state (pictures are shared, not copied).
QByteArray WriteDesignSnapshot(const DesignState &state);

// False with *error when bytes are not a snapshot this program wrote, are cut
// short, or hold sizes or counts out of bounds; *state is then unchanged.
bool ReadDesignSnapshot(const QByteArray &bytes, DesignState *state, QString *error);

} // namespace mtv
