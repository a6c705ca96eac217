#include "engine/Resampler.h"

#include <QFuture>
#include <QList>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mtv {

namespace {

double Tent(double x)
{
    x = std::abs(x);
    return x < 1 ? 1 - x : 0;
}

double Hermite(double x)
{
    x = std::abs(x);
    return x < 1 ? (2 * x - 3) * x * x + 1 : 0;
}

double Bell(double x)
{
    x = std::abs(x);
    if (x < 0.5)
        return 0.75 - x * x;
    if (x < 1.5)
        return 0.5 * (x - 1.5) * (x - 1.5);
    return 0;
}

// The cubic family of Mitchell and Netravali.
double Cubic(double x, double b, double c)
{
    x = std::abs(x);
    if (x < 1)
        return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
    if (x < 2)
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) /
               6;
    return 0;
}

double Mitchell(double x) { return Cubic(x, 1.0 / 3, 1.0 / 3); }
double BSpline(double x) { return Cubic(x, 1, 0); }

// For every output position along one axis: the first source index and the
// weights of the source pixels it takes (summing to 1).
struct Taps {
    std::vector<int> start;
    std::vector<int> count;
    std::vector<float> weights; // stride maxTaps
    int maxTaps = 1;
};

Taps BuildTaps(int srcLen, int dstLen, ResampleFilter filter)
{
    const double scale = double(dstLen) / srcLen;
    const bool shrinking = scale < 1;
    double (*kernel)(double) = Tent;
    double support = 1;
    bool widen = true;
    bool area = false;
    bool nearest = false;
    switch (filter) {
    case ResampleFilter::None: nearest = true; break;
    case ResampleFilter::FastLinear: widen = false; break;
    case ResampleFilter::Hermite: kernel = Hermite; break;
    case ResampleFilter::Linear: area = shrinking; break;
    case ResampleFilter::Triangle: break;
    case ResampleFilter::Bell: kernel = Bell, support = 1.5; break;
    case ResampleFilter::Mitchell: kernel = Mitchell, support = 2; break;
    case ResampleFilter::BSpline: kernel = BSpline, support = 2; break;
    }
    const double stretch = (widen && shrinking) ? 1 / scale : 1; // kernel widening in source pixels
    const double reach = area ? 0.5 / scale + 1 : support * stretch;

    Taps taps;
    taps.maxTaps = nearest ? 1 : int(std::ceil(reach)) * 2 + 2;
    taps.start.resize(size_t(dstLen));
    taps.count.resize(size_t(dstLen));
    taps.weights.assign(size_t(dstLen) * size_t(taps.maxTaps), 0.0f);
    std::vector<double> w(size_t(taps.maxTaps));

    for (int i = 0; i < dstLen; ++i) {
        const double centre = (i + 0.5) / scale - 0.5; // in source pixel centres
        float *out = &taps.weights[size_t(i) * size_t(taps.maxTaps)];
        const int nearestIndex = std::clamp(int(std::floor(centre + 0.5)), 0, srcLen - 1);
        if (nearest) {
            taps.start[size_t(i)] = nearestIndex;
            taps.count[size_t(i)] = 1;
            out[0] = 1.0f;
            continue;
        }
        int lo = int(std::floor(centre - reach)) + 1;
        int hi = int(std::ceil(centre + reach)) - 1;
        if (hi < lo)
            hi = lo = int(std::floor(centre + 0.5));
        hi = std::min(hi, lo + taps.maxTaps - 1);
        // Weights of the (unclamped) source indices lo..hi, folded onto the
        // edge pixels where they fall outside the picture.
        const int first = std::clamp(lo, 0, srcLen - 1);
        const int last = std::clamp(hi, 0, srcLen - 1);
        std::fill(w.begin(), w.end(), 0.0);
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            double v;
            if (area) {
                // Overlap of source pixel j with the output pixel's footprint.
                const double a = i / scale, b = (i + 1) / scale;
                v = std::max(0.0, std::min(b, j + 1.0) - std::max(a, double(j)));
            } else {
                v = kernel((j - centre) / stretch);
            }
            w[size_t(std::clamp(j, 0, srcLen - 1) - first)] += v;
            sum += v;
        }
        if (std::abs(sum) < 1e-12) {
            taps.start[size_t(i)] = nearestIndex;
            taps.count[size_t(i)] = 1;
            out[0] = 1.0f;
            continue;
        }
        const int n = last - first + 1;
        for (int t = 0; t < n; ++t)
            out[t] = float(w[size_t(t)] / sum);
        taps.start[size_t(i)] = first;
        taps.count[size_t(i)] = n;
    }
    return taps;
}

#if defined(__SSE2__)

// One pixel as four floats (B, G, R, A) in one SSE register.
inline __m128 PixelToFloats(quint32 v)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int(v));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

void RowToFloat(const quint32 *src, float *out, int n)
{
    for (int x = 0; x < n; ++x)
        _mm_storeu_ps(out + 4 * x, PixelToFloats(src[x]));
}

void FilterRow(const float *src, float *out, const Taps &taps, int x0, int x1)
{
    for (int x = x0; x < x1; ++x, out += 4) {
        const float *w = &taps.weights[size_t(x) * size_t(taps.maxTaps)];
        const float *p = src + 4 * taps.start[size_t(x)];
        // Two sums so that consecutive taps do not wait for each other.
        __m128 even = _mm_setzero_ps(), odd = _mm_setzero_ps();
        const int n = taps.count[size_t(x)];
        int t = 0;
        for (; t + 1 < n; t += 2) {
            even = _mm_add_ps(even, _mm_mul_ps(_mm_set1_ps(w[t]), _mm_loadu_ps(p + 4 * t)));
            odd = _mm_add_ps(odd, _mm_mul_ps(_mm_set1_ps(w[t + 1]), _mm_loadu_ps(p + 4 * t + 4)));
        }
        if (t < n)
            even = _mm_add_ps(even, _mm_mul_ps(_mm_set1_ps(w[t]), _mm_loadu_ps(p + 4 * t)));
        _mm_storeu_ps(out, _mm_add_ps(even, odd));
    }
}

#else

// Source row as four floats per pixel (B, G, R, A).
void RowToFloat(const quint32 *src, float *out, int n)
{
    for (int x = 0; x < n; ++x) {
        const quint32 v = src[x];
        out[4 * x] = float(v & 0xff);
        out[4 * x + 1] = float((v >> 8) & 0xff);
        out[4 * x + 2] = float((v >> 16) & 0xff);
        out[4 * x + 3] = float(v >> 24);
    }
}

// Horizontal pass of one source row (as floats) into 4 values for each output column x0 .. x1 - 1.
void FilterRow(const float *src, float *out, const Taps &taps, int x0, int x1)
{
    for (int x = x0; x < x1; ++x, out += 4) {
        const float *w = &taps.weights[size_t(x) * size_t(taps.maxTaps)];
        const float *p = src + 4 * taps.start[size_t(x)];
        float acc[4] = {0, 0, 0, 0};
        const int n = taps.count[size_t(x)];
        for (int t = 0; t < n; ++t)
            for (int c = 0; c < 4; ++c)
                acc[c] += w[t] * p[4 * t + c];
        for (int c = 0; c < 4; ++c)
            out[c] = acc[c];
    }
}

#endif

inline quint32 Final(float v)
{
    return v <= 0.0f ? 0u : (v >= 255.0f ? 255u : quint32(v + 0.5f));
}

// One output pixel from its four sums; premultiplied, so no colour exceeds the alpha.
inline quint32 Pack(const float *a, bool opaque)
{
    const quint32 alpha = opaque ? 255u : Final(a[3]);
    const quint32 b = std::min(Final(a[0]), alpha);
    const quint32 g = std::min(Final(a[1]), alpha);
    const quint32 r = std::min(Final(a[2]), alpha);
    return b | (g << 8) | (r << 16) | (alpha << 24);
}

// Output rows y0 .. y1 - 1, columns x0 .. x1 - 1 of src resampled with the
// given taps; sink(y, sums) receives 4 sums per column of each row in turn.
// A ring of horizontally filtered source rows serves the vertical pass: the
// rows an output row needs are consecutive and move forward only.
template <typename Sink>
void ResampleBand(const QImage &src, const Taps &hTaps, const Taps &vTaps, int x0, int x1, int y0, int y1,
                  Sink &&sink)
{
    const int width = x1 - x0;
    const int ring = vTaps.maxTaps;
    std::vector<float> rows(size_t(ring) * size_t(width) * 4);
    std::vector<int> rowInSlot(size_t(ring), -1);
    std::vector<float> srcRow(size_t(src.width()) * 4);
    std::vector<float> acc(size_t(width) * 4);

    for (int y = y0; y < y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const int start = vTaps.start[size_t(y)];
        const float *w = &vTaps.weights[size_t(y) * size_t(vTaps.maxTaps)];
        for (int t = 0; t < vTaps.count[size_t(y)]; ++t) {
            const int r = start + t;
            const size_t slot = size_t(r % ring);
            float *row = &rows[slot * size_t(width) * 4];
            if (rowInSlot[slot] != r) {
                RowToFloat(reinterpret_cast<const quint32 *>(src.constScanLine(r)), srcRow.data(), src.width());
                FilterRow(srcRow.data(), row, hTaps, x0, x1);
                rowInSlot[slot] = r;
            }
            const float wt = w[t];
            float *a = acc.data();
            for (size_t i = 0, n = acc.size(); i < n; ++i)
                a[i] += wt * row[i];
        }
        sink(y, acc.data());
    }
}

// c + d x (255 - a) / 255 with the rounding Qt's own source-over uses, so a
// picture drawn here matches one drawn with QPainter.
inline quint32 Over(quint32 s, quint32 d)
{
    const quint32 a = s >> 24;
    if (a == 255)
        return s;
    if (a == 0)
        return d;
    const quint32 ia = 255 - a;
    quint32 rb = (d & 0xff00ff) * ia;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 ag = ((d >> 8) & 0xff00ff) * ia;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return s + (rb | ag);
}

} // namespace

ResampleFilter FilterForSlider(int value) { return ResampleFilter(std::clamp(value, 0, 7)); }

QImage Resample(const QImage &image, int width, int height, ResampleFilter filter)
{
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    const bool opaque = image.format() == QImage::Format_RGB32;
    const QImage src = opaque ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (src.isNull())
        return {};
    QImage dst(width, height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (dst.isNull())
        return {};
    dst.setDotsPerMeterX(image.dotsPerMeterX());
    dst.setDotsPerMeterY(image.dotsPerMeterY());
    const Taps hTaps = BuildTaps(src.width(), width, filter);
    const Taps vTaps = BuildTaps(src.height(), height, filter);
    ResampleBand(src, hTaps, vTaps, 0, width, 0, height, [&](int y, const float *sums) {
        quint32 *out = reinterpret_cast<quint32 *>(dst.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = Pack(sums + 4 * x, opaque);
    });
    return dst;
}

bool DrawResampled(QImage &canvas, const QImage &image, QRect target, ResampleFilter filter, int threads)
{
    if (image.isNull() || target.isEmpty())
        return true;
    const QRect visible = target.intersected(canvas.rect());
    if (visible.isEmpty())
        return true;
    if (canvas.format() != QImage::Format_RGB32 && canvas.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const bool opaque = image.format() == QImage::Format_RGB32;
    const QImage src = opaque ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (src.isNull())
        return false;
    const Taps hTaps = BuildTaps(src.width(), target.width(), filter);
    const Taps vTaps = BuildTaps(src.height(), target.height(), filter);
    // Columns and rows of the resampled picture that land on the canvas.
    const int x0 = visible.left() - target.left(), x1 = x0 + visible.width();
    const int y0 = visible.top() - target.top(), y1 = y0 + visible.height();
    const bool forceOpaque = canvas.format() == QImage::Format_RGB32;
    auto band = [&](int from, int to) {
        ResampleBand(src, hTaps, vTaps, x0, x1, from, to, [&](int y, const float *sums) {
            quint32 *out = reinterpret_cast<quint32 *>(canvas.scanLine(target.top() + y)) + visible.left();
            for (int x = 0, n = x1 - x0; x < n; ++x) {
                const quint32 p = Over(Pack(sums + 4 * x, opaque), out[x]);
                out[x] = forceOpaque ? (p | 0xff000000u) : p;
            }
        });
    };
    // Bands of rows on their own threads write disjoint rows: the result is the same for any count.
    const int wanted = threads > 0 ? threads : QThread::idealThreadCount();
    const int bands = std::clamp(wanted, 1, std::max(1, (y1 - y0) / 64));
    if (bands == 1) {
        band(y0, y1);
        return true;
    }
    QThreadPool pool;
    pool.setMaxThreadCount(bands);
    QList<QFuture<void>> running;
    for (int b = 0; b < bands; ++b) {
        const int from = y0 + int(qint64(y1 - y0) * b / bands);
        const int to = y0 + int(qint64(y1 - y0) * (b + 1) / bands);
        running.append(QtConcurrent::run(&pool, band, from, to));
    }
    for (QFuture<void> &f : running)
        f.waitForFinished();
    return true;
}

} // namespace mtv
