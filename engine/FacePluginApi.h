#pragma once
// The table of calls between the program and its face plugin (OpenCV's object
// detection, loaded on the first search so that start-up does not map it and
// the BLAS and LAPACK libraries behind it). Only plain C types cross: the plugin
// needs nothing of the program's, and the program checks the version and the
// table's size before it uses a plugin.

#include <cstddef>

namespace mtv {

struct FacePluginApi {
    int version;
    size_t apiSize; // checked against the program's own
    // Reads a detector's data files: one cascade that searches alone, or two, the
    // first proposing faces and the second confirming them. Null when they cannot
    // be read, with the reason in error (UTF-8, at most errorSize bytes with the
    // final zero).
    void *(*newDetector)(const char *const *dataFiles, int count, char *error, size_t errorSize);
    void (*deleteDetector)(void *detector);
    // Searches a grey picture (one byte a pixel, rows stride bytes apart) for
    // faces at least smallest pixels wide. Writes at most maxBoxes boxes into
    // boxes as x, y, width, height (pixels). The number written, or -1 when the
    // search failed. One detector serves one search at a time.
    int (*detect)(void *detector, const unsigned char *grey, int width, int height, int stride, int smallest,
                  int *boxes, int maxBoxes);
};

constexpr int FacePluginApiVersion = 1;

// The plugin's one exported function (extern "C", by this name): the plugin's FacePluginApi.
using FacePluginEntry = const void *(*)();
constexpr const char *FacePluginEntryName = "mtv_face_plugin";

} // namespace mtv
