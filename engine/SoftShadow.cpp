#include "engine/SoftShadow.h"

#include "engine/PhotoTreatment.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mtv {

namespace {

// Division by 2k + 1 as a multiply and shift (exact to within one step of
// rounding for the sums a box of bytes can reach).
struct BoxDivisor {
    explicit BoxDivisor(int k) : mul((uint64_t(1) << 32) / uint64_t(2 * k + 1)) {}
    uint8_t operator()(uint32_t sum) const { return uint8_t((uint64_t(sum) * mul + (uint64_t(1) << 31)) >> 32); }
    uint64_t mul;
};

// One box pass of half-width k along a row; outside = 0. The loop is split
// where the window enters and leaves the row so the inner part has no tests.
void BoxRow(const uint8_t *src, uint8_t *dst, int w, int k, const BoxDivisor &div)
{
    uint32_t sum = 0;
    for (int x = 0; x < std::min(k, w); ++x)
        sum += src[x];
    const int enterEnd = std::min(w, k + 1); // x - k - 1 < 0 below this
    const int leaveStart = std::max(enterEnd, w - k); // x + k >= w from here
    int x = 0;
    for (; x < enterEnd; ++x) {
        if (x + k < w)
            sum += src[x + k];
        dst[x] = div(sum);
    }
    for (; x < leaveStart; ++x) {
        sum += src[x + k];
        sum -= src[x - k - 1];
        dst[x] = div(sum);
    }
    for (; x < w; ++x) {
        if (x + k < w)
            sum += src[x + k];
        sum -= src[x - k - 1];
        dst[x] = div(sum);
    }
}

// One box pass along every row of in into out; rows without ink stay blank.
void BoxRows(const std::vector<uint8_t> &in, std::vector<uint8_t> &out, int w, int h, int k)
{
    const BoxDivisor div(k);
    for (int y = 0; y < h; ++y) {
        const uint8_t *src = &in[size_t(y) * size_t(w)];
        uint8_t *dst = &out[size_t(y) * size_t(w)];
        if (std::all_of(src, src + w, [](uint8_t v) { return v == 0; }))
            std::fill(dst, dst + w, uint8_t(0));
        else
            BoxRow(src, dst, w, k, div);
    }
}

// One box pass along the columns, all columns of a row at once (the inner
// loops run along memory and vectorise).
void BoxColumns(const std::vector<uint8_t> &in, std::vector<uint8_t> &out, int w, int h, int k)
{
    const BoxDivisor div(k);
    std::vector<uint32_t> sums(size_t(w), 0);
    uint32_t *sum = sums.data();
    auto row = [&](int y) { return &in[size_t(y) * size_t(w)]; };
    for (int y = 0; y < std::min(k, h); ++y) {
        const uint8_t *r = row(y);
        for (int x = 0; x < w; ++x)
            sum[x] += r[x];
    }
    for (int y = 0; y < h; ++y) {
        if (y + k < h) {
            const uint8_t *r = row(y + k);
            for (int x = 0; x < w; ++x)
                sum[x] += r[x];
        }
        if (y - k - 1 >= 0) {
            const uint8_t *r = row(y - k - 1);
            for (int x = 0; x < w; ++x)
                sum[x] -= r[x];
        }
        uint8_t *dst = &out[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x)
            dst[x] = div(sum[x]);
    }
}

} // namespace

void AddSoftShadow(QImage &image, int radius, int offset, int intensity)
{
    if (radius <= 0 || offset <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int growth = ShadowGrowth(radius, offset);
    const int W = image.width() + growth, H = image.height() + growth;
    const int margin = growth / 2;

    // The shadow's alpha: the picture's alpha moved by offset, then blurred.
    std::vector<uint8_t> shade(size_t(W) * size_t(H), 0);
    for (int y = 0; y < image.height(); ++y) {
        const int sy = y + margin + offset;
        if (sy >= H)
            break;
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uint8_t *out = &shade[size_t(sy) * size_t(W)];
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x) {
            const int sx = x + margin + offset;
            if (sx >= W)
                break;
            const int a = qAlpha(line[x]);
            out[sx] = uint8_t(a < 128 ? 0 : a);
        }
    }
    // Three box passes come close to a Gaussian; they reach about 2.5 x radius,
    // the half of the growth that the radius adds.
    const int k = std::max(1, (5 * radius + 3) / 6);
    std::vector<uint8_t> spare(shade.size());
    for (int pass = 0; pass < 3; ++pass) {
        BoxRows(shade, spare, W, H, k);
        BoxColumns(spare, shade, W, H, k);
    }

    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return;
    const int divisor = 300 - 2 * std::clamp(intensity, 0, 100); // (3 - 2 I / 100) x 100
    uint8_t shadeAlpha[256]; // blurred alpha -> the shadow's alpha at this intensity
    for (int v = 0; v < 256; ++v)
        shadeAlpha[v] = uint8_t(v * 100 / divisor);
    const int srcWidth = image.width();
    // Each row in three runs: shadow alone left of the picture, the picture over its shadow,
    // shadow alone right of it (a transparent pixel over the shadow takes the shadow's alpha).
    const int pictureEnd = std::min(W, margin + srcWidth);
    for (int y = 0; y < H; ++y) {
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        const uint8_t *s = &shade[size_t(y) * size_t(W)];
        const int iy = y - margin;
        auto shadowOnly = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                dst[x] = quint32(shadeAlpha[s[x]]) << 24;
        };
        if (iy < 0 || iy >= image.height()) {
            shadowOnly(0, W);
            continue;
        }
        const QRgb *src = reinterpret_cast<const QRgb *>(image.constScanLine(iy));
        shadowOnly(0, margin);
        for (int x = margin; x < pictureEnd; ++x) {
            const QRgb p = src[x - margin];
            const int a = qAlpha(p);
            if (a == 255) {
                dst[x] = p;
                continue;
            }
            const int sa = shadeAlpha[s[x]];
            // Premultiplied "over" a black shadow: only the alpha grows.
            const int alpha = a + (sa * (255 - a) + 127) / 255;
            dst[x] = (p & 0x00ffffffu) | (quint32(alpha) << 24);
        }
        shadowOnly(pictureEnd, W);
    }
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    image = std::move(out);
}

} // namespace mtv
