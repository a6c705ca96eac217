#pragma once
// The collage canvas: one opaque picture of the collage's size, cleared by its first writer.

#include <QImage>

namespace mtv {

// An RGB32 picture of width x height (null when it does not fit in memory or exceeds the
// picture allocation limit). Large canvases ask the kernel for huge pages: the first touch of a
// poster-sized canvas otherwise costs one page fault per 4 KB.
QImage NewCanvas(int width, int height);

} // namespace mtv
