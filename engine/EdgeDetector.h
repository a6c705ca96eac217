#pragma once
// Shen-Castan edge detection: an infinite symmetric exponential filter (ISEF),
// the band-limited Laplacian's zero crossings, an adaptive gradient and
// hysteresis thresholds.

#include <QImage>

namespace mtv {

struct ShenCastanParameters {
    double ratio = 0.99;   // share of all pixels whose gradient lies below the high threshold
    double smooth = 0.9;   // ISEF smoothing factor b, 0 < b < 1 (nearer 1 smooths more)
    int windowSize = 7;    // side of the window of the adaptive gradient
    int thinFactor = 0;    // thinning passes over the edge lines (0: none)
    bool hysteresis = true; // follow weaker edges (half the high threshold) from strong ones
};

// Edge image of the same size: edge pixels white, all others black (RGB32).
// Flat areas give no edges.
QImage ShenCastanEdges(const QImage &image, const ShenCastanParameters &params = {});

} // namespace mtv
