#pragma once
// What a shape collage takes from a design: the window and the command-line
// tool build the engine's input through this one function, so the same
// design, library and seed give the same collage in both.

#include "engine/ArtworkCollage.h"
#include "engine/ShapeCollage.h"

#include <QStringList>

namespace mtv {

// The shape collage's input for page (options and sizes as they are, the
// collage size already exchanged for portrait): the shape layer's picture,
// place and display size, the library files in library order and the seed.
ShapeCollageInput MakeShapeCollageInput(const LayoutSnapshot &page, const QStringList &libraryFiles,
                                        quint64 seed);

} // namespace mtv
