#include "engine/SoftShadow.h"

#include "engine/PhotoTreatment.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mtv {

namespace {

// One box pass of half-width k along the rows of in into out; outside = 0.
void BoxRows(const std::vector<uint8_t> &in, std::vector<uint8_t> &out, int w, int h, int k)
{
    const float inv = 1.0f / float(2 * k + 1);
    for (int y = 0; y < h; ++y) {
        const uint8_t *src = &in[size_t(y) * size_t(w)];
        uint8_t *dst = &out[size_t(y) * size_t(w)];
        int sum = 0;
        for (int x = 0; x < std::min(k, w); ++x)
            sum += src[x];
        for (int x = 0; x < w; ++x) {
            if (x + k < w)
                sum += src[x + k];
            if (x - k - 1 >= 0)
                sum -= src[x - k - 1];
            dst[x] = uint8_t(float(sum) * inv + 0.5f);
        }
    }
}

// The same along the columns, all columns of a row at once (the inner loops
// run along memory and vectorise).
void BoxColumns(const std::vector<uint8_t> &in, std::vector<uint8_t> &out, int w, int h, int k)
{
    const float inv = 1.0f / float(2 * k + 1);
    std::vector<int32_t> sums(size_t(w), 0);
    int32_t *sum = sums.data();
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
            dst[x] = uint8_t(float(sum[x]) * inv + 0.5f);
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
    const int srcWidth = image.width();
    for (int y = 0; y < H; ++y) {
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        const uint8_t *s = &shade[size_t(y) * size_t(W)];
        const int iy = y - margin;
        const QRgb *src = (iy >= 0 && iy < image.height())
                              ? reinterpret_cast<const QRgb *>(image.constScanLine(iy))
                              : nullptr;
        for (int x = 0; x < W; ++x) {
            const int ix = x - margin;
            const QRgb p = (src && ix >= 0 && ix < srcWidth) ? src[ix] : 0u;
            const int a = qAlpha(p);
            if (a == 255) {
                dst[x] = p;
                continue;
            }
            const int sa = s[x] * 100 / divisor;
            // Premultiplied "over" a black shadow: only the alpha grows.
            const int alpha = a + (sa * (255 - a) + 127) / 255;
            dst[x] = (p & 0x00ffffffu) | (quint32(alpha) << 24);
        }
    }
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    image = std::move(out);
}

} // namespace mtv
