/*
 * Allocates the collage canvas as an RGB32 picture. On Linux, a canvas of at least four 2 MB huge
 * pages that stays within the picture reader's allocation limit gets 2 MB-aligned memory from
 * posix_memalign. That memory is released by the cleanup function handed to QImage.
 */
#include "engine/CanvasImage.h"

#include <QImageReader>

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace mtv {

QImage NewCanvas(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
#ifdef __linux__
    constexpr size_t HugePage = size_t(2) << 20;
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    const int limitMB = QImageReader::allocationLimit();
    const bool withinLimit = limitMB <= 0 || bytes <= size_t(limitMB) * 1024 * 1024;
    // Example: 1000 x 2100 pixels is 8,400,000 bytes, past the 8,388,608-byte threshold. Smaller
    // canvases, and any past the limit, fall through to QImage's own allocation.
    if (withinLimit && bytes >= 4 * HugePage) {
        void *data = nullptr;
        if (posix_memalign(&data, HugePage, bytes) != 0)
            return {};
        madvise(data, bytes, MADV_HUGEPAGE); // a hint; without huge pages the canvas still works
        return QImage(static_cast<uchar *>(data), width, height, bytesPerLine, QImage::Format_RGB32,
                      [](void *p) { std::free(p); }, data);
    }
#endif
    return QImage(width, height, QImage::Format_RGB32);
}

} // namespace mtv
