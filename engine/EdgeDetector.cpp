/*
 * Finds edges by the Shen-Castan method. The picture is turned to grey and smoothed by an
 * exponential filter run along every row and then every column; the sign of smoothed minus grey
 * splits it into regions whose borders are candidate edges. Each positive pixel touching a
 * negative one gets a gradient from the mean brightness on either side within a window. A
 * histogram of all gradients sets the high threshold, hysteresis grows edges down to half of it,
 * and optional Zhang-Suen thinning narrows them before they are painted white on black.
 */
#include "engine/EdgeDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mtv {

namespace {

// The two-sided exponential filter along one line of n values with stride:
// a causal and an anticausal first-order pass, normalised so that a flat
// line stays flat.
void IsefLine(double *v, int n, int stride, double b, std::vector<double> &causal, std::vector<double> &anti)
{
    // An empty line is left as it is.
    if (n <= 0)
        return;
    // k undoes the passes' gain on a flat line: with b = 0.5 and every value 10, each pass settles
    // at 20, and 20 + 20 - 10 = 30 times k = 1/3 gives 10 again.
    const double k = (1 - b) / (1 + b);
    // Starting each pass at its settled value for the end pixel treats the line as continuing with
    // that value, so the borders are not darkened.
    double c = v[0] / (1 - b);
    for (int i = 0; i < n; ++i) {
        c = v[size_t(i) * size_t(stride)] + b * c;
        causal[size_t(i)] = c;
    }
    double a = v[size_t(n - 1) * size_t(stride)] / (1 - b);
    for (int i = n - 1; i >= 0; --i) {
        a = v[size_t(i) * size_t(stride)] + b * a;
        anti[size_t(i)] = a;
    }
    for (int i = 0; i < n; ++i) {
        double &x = v[size_t(i) * size_t(stride)];
        // Both passes include the pixel itself, so it is subtracted once.
        x = k * (causal[size_t(i)] + anti[size_t(i)] - x);
    }
}

// One Zhang-Suen thinning iteration (both sub-passes); returns whether it changed anything.
bool ThinOnce(std::vector<uint8_t> &e, int w, int h)
{
    bool changed = false;
    for (int sub = 0; sub < 2; ++sub) {
        std::vector<size_t> drop;
        // Border pixels are never thinned, so all eight neighbours read below are inside the
        // image.
        for (int y = 1; y + 1 < h; ++y) {
            for (int x = 1; x + 1 < w; ++x) {
                if (!e[size_t(y) * size_t(w) + size_t(x)])
                    continue;
                auto at = [&](int dx, int dy) { return int(e[size_t(y + dy) * size_t(w) + size_t(x + dx)] != 0); };
                const std::array<int, 8> n = {at(0, -1), at(1, -1), at(1, 0), at(1, 1),
                                              at(0, 1),  at(-1, 1), at(-1, 0), at(-1, -1)};
                int count = 0, turns = 0;
                for (int i = 0; i < 8; ++i) {
                    count += n[size_t(i)];
                    // Exactly one 0-to-1 step around the ring means the neighbours form a single
                    // run, so removing the pixel cannot split a line.
                    turns += (n[size_t(i)] == 0 && n[size_t((i + 1) % 8)] == 1);
                }
                if (count < 2 || count > 6 || turns != 1)
                    continue;
                // With n[0] north and clockwise, the two sub-passes strip opposite sides in turn,
                // so lines thin towards their middle.
                const bool ok = sub == 0 ? (n[0] * n[2] * n[4] == 0 && n[2] * n[4] * n[6] == 0)
                                         : (n[0] * n[2] * n[6] == 0 && n[0] * n[4] * n[6] == 0);
                if (ok)
                    drop.push_back(size_t(y) * size_t(w) + size_t(x));
            }
        }
        // Removals wait until the scan ends, so every test in a sub-pass sees the same picture.
        for (size_t i : drop)
            e[i] = 0;
        changed = changed || !drop.empty();
    }
    return changed;
}

} // namespace

QImage ShenCastanEdges(const QImage &image, const ShenCastanParameters &params)
{
    const int w = image.width(), h = image.height();
    QImage result(w, h, QImage::Format_RGB32);
    // A null input has zero size, and a result too large to allocate is null too; both give a null
    // image.
    if (image.isNull() || result.isNull())
        return {};
    result.fill(Qt::black);
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    const size_t n = size_t(w) * size_t(h);

    std::vector<double> grey(n), smooth(n);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < w; ++x)
            grey[size_t(y) * size_t(w) + size_t(x)] = qGray(line[x]);
    }
    smooth = grey;
    // The clamp keeps 1 - b away from zero, since the filter divides by it.
    const double b = std::clamp(params.smooth, 0.01, 0.99);
    // Scratch space for the longest row or column, reused for every line.
    std::vector<double> causal(size_t(std::max(w, h))), anti(size_t(std::max(w, h)));
    for (int y = 0; y < h; ++y)
        IsefLine(&smooth[size_t(y) * size_t(w)], w, 1, b, causal, anti);
    for (int x = 0; x < w; ++x)
        IsefLine(&smooth[size_t(x)], h, w, b, causal, anti);

    // Band-limited Laplacian: the smoothed minus the original picture.
    constexpr double eps = 1e-6;
    std::vector<int8_t> sign(n);
    for (size_t i = 0; i < n; ++i) {
        const double d = smooth[i] - grey[i];
        // Differences within eps count as zero, so flat areas get neither sign and no crossings.
        sign[i] = int8_t(d > eps ? 1 : (d < -eps ? -1 : 0));
    }

    // Zero crossings on the positive side, with their adaptive gradient: the
    // difference of the mean brightness on either side of the crossing in the
    // window around it.
    const int half = std::max(1, params.windowSize / 2);
    std::vector<int> gradient(n, 0);
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            // Only the positive side is marked, so each crossing counts once.
            if (sign[i] <= 0)
                continue;
            const bool crossing = (x > 0 && sign[i - 1] < 0) || (x + 1 < w && sign[i + 1] < 0) ||
                                  (y > 0 && sign[i - size_t(w)] < 0) || (y + 1 < h && sign[i + size_t(w)] < 0);
            if (!crossing)
                continue;
            double sumPos = 0, sumNeg = 0;
            int nPos = 0, nNeg = 0;
            for (int wy = std::max(0, y - half); wy <= std::min(h - 1, y + half); ++wy) {
                for (int wx = std::max(0, x - half); wx <= std::min(w - 1, x + half); ++wx) {
                    const size_t j = size_t(wy) * size_t(w) + size_t(wx);
                    // Zero-sign pixels are counted with the negative side.
                    if (sign[j] > 0)
                        sumPos += grey[j], ++nPos;
                    else
                        sumNeg += grey[j], ++nNeg;
                }
            }
            // A window lying on one side only leaves the gradient at 0.
            if (nPos && nNeg)
                gradient[i] = std::clamp(int(std::lround(std::abs(sumPos / nPos - sumNeg / nNeg))), 0, 255);
        }
    }
    // Every pixel enters the histogram, the 0 gradients of non-crossings included.
    for (size_t i = 0; i < n; ++i)
        ++histogram[size_t(gradient[i])];

    // High threshold: the gradient below which `ratio` of all pixels lie.
    const double wanted = std::clamp(params.ratio, 0.0, 1.0) * double(n);
    int high = 0;
    qint64 below = 0;
    // With 1000 pixels and ratio 0.99, wanted is 990; if 980 pixels have gradient 0 and 15 have
    // 40, the running count first reaches 990 at 40, so high is 40.
    for (high = 0; high < 255; ++high) {
        below += histogram[size_t(high)];
        if (double(below) >= wanted)
            break;
    }
    // When more than 1 - ratio of the pixels share the top gradient, the
    // threshold lands on it: those pixels are the edges.
    high = std::max(high, 1);
    // For high 40, low is 20.
    const int low = std::max(high / 2, 1);

    std::vector<uint8_t> edge(n, 0);
    std::vector<size_t> stack;
    for (size_t i = 0; i < n; ++i) {
        if (gradient[i] >= high) {
            edge[i] = 1;
            stack.push_back(i);
        }
    }
    // Without hysteresis only pixels at or above high stay edges.
    if (params.hysteresis) {
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % size_t(w)), y = int(i / size_t(w));
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const size_t j = size_t(ny) * size_t(w) + size_t(nx);
                    if (!edge[j] && gradient[j] >= low) {
                        edge[j] = 1;
                        stack.push_back(j);
                    }
                }
            }
        }
    }
    // Stops early once a pass removes nothing; a thinFactor of 0 or less skips thinning.
    for (int pass = 0; pass < params.thinFactor; ++pass)
        if (!ThinOnce(edge, w, h))
            break;

    // The result is already black, so only edge pixels are written.
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (edge[size_t(y) * size_t(w) + size_t(x)])
                line[x] = qRgb(255, 255, 255);
    }
    return result;
}

} // namespace mtv
