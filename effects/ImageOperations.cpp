/*
 * Implements whole-image colour and sharpness operations as passes over rows of 32-bit QRgb
 * pixels. Each pass first creates a StraightPixels, which converts the image to straight-alpha
 * ARGB32 or RGB32 and restores the premultiplied format when it is destroyed. Helpers compute
 * luma, a luma histogram, a separate luma plane or a per-channel lookup table on top of it. The
 * OpenCV-based operations filter either the wrapped pixels or the luma plane, then write results
 * back per pixel, always preserving each pixel's alpha byte.
 */
#include "effects/ImageOperations.h"

#include "effects/CvBridge.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace mtv {

namespace {

// Straight (not premultiplied) 32-bit access for the life of the object; a
// premultiplied image gets its format back at the end.
class StraightPixels {
public:
    explicit StraightPixels(QImage &image) : image_(image), original_(image.format())
    {
        // Premultiplied pixels are unmultiplied so that channel maths sees true colours. Any other
        // format becomes ARGB32 or RGB32 depending on whether it has alpha, and stays that way.
        switch (original_) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            break;
        case QImage::Format_ARGB32_Premultiplied:
            image_.convertTo(QImage::Format_ARGB32);
            break;
        default:
            image_.convertTo(image_.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        }
    }
    ~StraightPixels()
    {
        // Nesting works because an inner StraightPixels on an already converted image records
        // ARGB32 or RGB32 and restores nothing; only the outer one converts back.
        if (original_ == QImage::Format_ARGB32_Premultiplied)
            image_.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    StraightPixels(const StraightPixels &) = delete;
    StraightPixels &operator=(const StraightPixels &) = delete;

    // Valid only after the constructor's conversion, which can replace the pixel buffer.
    QRgb *line(int y) { return reinterpret_cast<QRgb *>(image_.scanLine(y)); }

private:
    QImage &image_;
    QImage::Format original_;
};

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// The double overload rounds half up, so 127.5 gives 128.
inline int Clamp255(double v) { return v <= 0 ? 0 : (v >= 255 ? 255 : int(v + 0.5)); }

// These are integer BT.601 weights scaled by 256 (77 + 150 + 29 = 256), with 128 added for
// rounding. White gives (65280 + 128) >> 8 = 255.
inline int Luma(QRgb p) { return (77 * qRed(p) + 150 * qGreen(p) + 29 * qBlue(p) + 128) >> 8; }

// Applies one lookup table to red, green and blue.
void ApplyTable(QImage &image, const std::array<uchar, 256> &table)
{
    StraightPixels px(image);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = px.line(y);
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(table[qRed(p)], table[qGreen(p)], table[qBlue(p)], qAlpha(p));
        }
    }
}

std::array<int, 256> LumaHistogram(QImage &image)
{
    std::array<int, 256> hist{};
    StraightPixels px(image);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = px.line(y);
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x)
            ++hist[size_t(Luma(line[x]))];
    }
    return hist;
}

// r, g, b in 0..1 from hue in degrees and HSL saturation and lightness in 0..1.
void HslToRgb(double h, double s, double l, double &r, double &g, double &b)
{
    const double c = (1 - std::abs(2 * l - 1)) * s;
    // c is the chroma and x the middle component. hp is the hue sextant after wrapping negative
    // hues, so -30 becomes 330 and hp 5.5, which takes the default case. m lifts all three
    // channels to the lightness.
    const double hp = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    const double x = c * (1 - std::abs(std::fmod(hp, 2.0) - 1));
    double r1 = 0, g1 = 0, b1 = 0;
    switch (int(hp)) {
    case 0: r1 = c, g1 = x; break;
    case 1: r1 = x, g1 = c; break;
    case 2: g1 = c, b1 = x; break;
    case 3: g1 = x, b1 = c; break;
    case 4: r1 = x, b1 = c; break;
    default: r1 = c, b1 = x; break;
    }
    const double m = l - c / 2;
    r = r1 + m, g = g1 + m, b = b1 + m;
}

// The luma plane of a straight 32-bit image.
cv::Mat LumaPlane(QImage &image)
{
    // The separate 8-bit plane lets OpenCV filter one channel; its rows line up with the image
    // rows by index.
    cv::Mat plane(image.height(), image.width(), CV_8UC1);
    StraightPixels px(image);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = px.line(y);
        uchar *out = plane.ptr<uchar>(y);
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x)
            out[x] = uchar(Luma(line[x]));
    }
    return plane;
}

} // namespace

void ConvertToGray(QImage &image)
{
    StraightPixels px(image);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = px.line(y);
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x) {
            const int g = Luma(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
}

void Colorize(QImage &image, int hue, int saturation, double luminosity)
{
    const double s = std::clamp(saturation, 0, 100) / 100.0;
    std::array<QRgb, 256> table{};
    // A 256-entry colour table indexed by luma makes each pixel one lookup. l is brightness times
    // luminosity, capped at 1: luminosity 1.1 turns luma 255 into l = 1 (white) and 128 into about
    // 0.55.
    for (int v = 0; v < 256; ++v) {
        const double l = std::min(1.0, v / 255.0 * std::max(0.0, luminosity));
        double r, g, b;
        HslToRgb(hue, s, l, r, g, b);
        table[size_t(v)] = qRgb(Clamp255(r * 255), Clamp255(g * 255), Clamp255(b * 255));
    }
    StraightPixels px(image);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = px.line(y);
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x) {
            const QRgb c = table[size_t(Luma(line[x]))];
            // Only the colour bits come from the table; the pixel keeps its alpha byte.
            line[x] = (c & 0x00ffffffu) | (line[x] & 0xff000000u);
        }
    }
}

void HSVvar(QImage &image, int hue, int saturation, int value)
{
    // A hue of 360 or -360 also counts as no change.
    if (hue % 360 == 0 && saturation == 0 && value == 0)
        return;
    const float dh = float(hue), ds = saturation / 100.0f, dv = value / 100.0f;
    StraightPixels px(image);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = px.line(y);
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x) {
            const QRgb p = line[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
            const float delta = float(mx - mn);
            float h = 0;
            // RGB to HSV with h in degrees and s, v in 0..1; a grey pixel (delta 0) gets hue 0.
            if (delta > 0) {
                if (mx == r)
                    h = 60.0f * float(g - b) / delta;
                else if (mx == g)
                    h = 60.0f * float(b - r) / delta + 120.0f;
                else
                    h = 60.0f * float(r - g) / delta + 240.0f;
            }
            float s = mx > 0 ? delta / float(mx) : 0.0f;
            float v = mx / 255.0f;
            // fmod keeps the sign of its first argument, so negative results are wrapped by hand.
            // For example, h 10 with hue -30 gives -20, then 340.
            h = std::fmod(h + dh, 360.0f);
            if (h < 0)
                h += 360.0f;
            s = std::clamp(s + ds, 0.0f, 1.0f);
            v = std::clamp(v + dv, 0.0f, 1.0f);
            // HSV back to RGB.
            const float c = v * s;
            const float hp = h / 60.0f;
            const float xx = c * (1 - std::abs(std::fmod(hp, 2.0f) - 1));
            float r1 = 0, g1 = 0, b1 = 0;
            // hp is in 0..6, and int(hp) picks the sextant; the default case covers 5.
            switch (int(hp)) {
            case 0: r1 = c, g1 = xx; break;
            case 1: r1 = xx, g1 = c; break;
            case 2: g1 = c, b1 = xx; break;
            case 3: g1 = xx, b1 = c; break;
            case 4: r1 = xx, b1 = c; break;
            default: r1 = c, b1 = xx; break;
            }
            const float m = v - c;
            line[x] = qRgba(Clamp255(double(r1 + m) * 255), Clamp255(double(g1 + m) * 255),
                            Clamp255(double(b1 + m) * 255), qAlpha(p));
        }
    }
}

void Blur(QImage &image, double radius)
{
    // !(radius > 0) also catches NaN.
    if (!(radius > 0) || image.isNull())
        return;
    StraightPixels px(image);
    // The image is wrapped only after StraightPixels converted it, because conversion can replace
    // the buffer the Mat would point at. The blur runs on all four channels, so only the colour
    // bytes are copied back.
    cv::Mat mat = WrapImage(image);
    cv::Mat blurred;
    // cv::Size(0, 0) lets OpenCV derive the kernel size from the sigma.
    cv::GaussianBlur(mat, blurred, cv::Size(0, 0), radius, radius, cv::BORDER_REFLECT_101);
    // Colour only: the alpha channel keeps its shape.
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = px.line(y);
        const QRgb *src = blurred.ptr<QRgb>(y);
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x)
            line[x] = (src[x] & 0x00ffffffu) | (line[x] & 0xff000000u);
    }
}

void AutoSharp(QImage &image, int intensity, double rate)
{
    if (intensity == 0 || image.isNull())
        return;
    StraightPixels px(image);
    // For a 4000 x 3000 image, sigma is 3000 / 500 = 6.
    const double sigma = std::max(1.0, std::min(image.width(), image.height()) / 500.0);
    cv::Mat luma = LumaPlane(image);
    cv::Mat soft;
    cv::GaussianBlur(luma, soft, cv::Size(0, 0), sigma, sigma, cv::BORDER_REFLECT_101);
    // Intensity 68 gives amount 174 (68 * 256 / 100 = 174.08). Rate 0.035 gives floor 9, so only
    // details beyond ±9 luma levels change.
    const int amount = int(std::lround(intensity * 256.0 / 100.0)); // fixed point, 8 bits
    const int floor = int(std::lround(std::max(0.0, rate) * 255));
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = px.line(y);
        const uchar *l = luma.ptr<uchar>(y);
        const uchar *s = soft.ptr<uchar>(y);
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x) {
            const int detail = int(l[x]) - int(s[x]);
            if (std::abs(detail) <= floor)
                continue;
            // Integer division truncates toward zero, so detail 20 gives 13 and -20 gives -13. The
            // same add goes to red, green and blue, which shifts brightness but keeps the
            // differences between channels.
            const int add = (detail * amount) / 256;
            const QRgb p = line[x];
            line[x] = qRgba(Clamp255(qRed(p) + add), Clamp255(qGreen(p) + add), Clamp255(qBlue(p) + add),
                            qAlpha(p));
        }
    }
}

void Contrast(QImage &image, int amount)
{
    if (amount == 0 || image.isNull())
        return;
    const std::array<int, 256> hist = LumaHistogram(image);
    qint64 sum = 0, count = 0;
    for (int v = 0; v < 256; ++v) {
        sum += qint64(v) * hist[size_t(v)];
        count += hist[size_t(v)];
    }
    // count is zero only for an empty image, which returns early above, so 128 is only a fallback.
    const double mean = count ? double(sum) / double(count) : 128.0;
    // Amount 10 gives factor 1.5, so mean 100 maps 200 to 250. Amount -20 gives 0 and maps every
    // level to the mean; below -20 the factor stays 0.
    const double factor = std::max(0.0, 1.0 + amount / 20.0);
    std::array<uchar, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uchar(Clamp255(mean + (v - mean) * factor));
    ApplyTable(image, table);
}

void AdjustGainOffset(QImage &image)
{
    if (image.isNull())
        return;
    const std::array<int, 256> hist = LumaHistogram(image);
    const qint64 total = qint64(image.width()) * image.height();
    // For 1,000,000 pixels, cut is 5000. lo is the first level at which the running count from the
    // dark end exceeds cut, and hi is the same from the bright end.
    const qint64 cut = total / 200; // 0.5 %
    int lo = 0, hi = 255;
    qint64 acc = 0;
    for (lo = 0; lo < 255; ++lo) {
        acc += hist[size_t(lo)];
        if (acc > cut)
            break;
    }
    acc = 0;
    for (hi = 255; hi > 0; --hi) {
        acc += hist[size_t(hi)];
        if (acc > cut)
            break;
    }
    // An image of nearly one brightness gives hi <= lo and is left unchanged rather than dividing
    // by zero or inverting.
    if (hi <= lo)
        return;
    std::array<uchar, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uchar(Clamp255((v - lo) * 255.0 / (hi - lo)));
    ApplyTable(image, table);
}

void AutoImageEnhance3(QImage &image, double gamma, int saturation)
{
    if (image.isNull())
        return;
    StraightPixels px(image);
    cv::Mat luma = LumaPlane(image);
    // Neighbourhood mean: two box passes (cost independent of the size).
    const int r = std::max(1, std::min(image.width(), image.height()) / 16);
    cv::Mat mean;
    cv::blur(luma, mean, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    cv::blur(mean, mean, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(-1, -1), cv::BORDER_REFLECT_101);

    // mapped[m][y]: brightness y in a neighbourhood of mean m. The exponent is
    // below 1 in dark surroundings (lifts them) and above 1 in bright ones.
    std::vector<uchar> mapped(256 * 256);
    for (int m = 0; m < 256; ++m) {
        // With gamma 0.35, mean 0 gives e = 2^-0.7 ≈ 0.62, mean 255 gives 2^0.7 ≈ 1.62, and mean
        // 127.5 gives 1, which leaves the pixel unchanged.
        const double e = std::exp2(2.0 * gamma * (2.0 * m / 255.0 - 1.0));
        for (int y = 0; y < 256; ++y)
            mapped[size_t(m * 256 + y)] = uchar(Clamp255(255.0 * std::pow(y / 255.0, e)));
    }
    const int keep = std::clamp(saturation, 0, 200);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = px.line(y);
        const uchar *l = luma.ptr<uchar>(y);
        const uchar *m = mean.ptr<uchar>(y);
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x) {
            const int from = l[x];
            const int to = mapped[size_t(m[x]) * 256 + size_t(from)];
            const QRgb p = line[x];
            int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            for (int &v : c) {
                // Each channel is scaled by to/from so the ratios between channels survive. keep
                // blends from the grey target (0) to the scaled colour (100), and up to 200
                // exaggerates it. A black pixel (from 0) takes to on every channel.
                const int scaled = from > 0 ? v * to / from : to;
                v = Clamp255(to + (scaled - to) * keep / 100);
            }
            line[x] = qRgba(c[0], c[1], c[2], qAlpha(p));
        }
    }
}

void HistAutoEqualize(QImage &image)
{
    if (image.isNull())
        return;
    StraightPixels px(image);
    cv::Mat luma = LumaPlane(image);
    cv::Mat equal;
    // equalizeHist needs one 8-bit channel, hence the luma plane. Each pixel's luma change d is
    // added equally to every channel.
    cv::equalizeHist(luma, equal);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = px.line(y);
        const uchar *from = luma.ptr<uchar>(y);
        const uchar *to = equal.ptr<uchar>(y);
        for (int x = 0, xEnd = image.width(); x < xEnd; ++x) {
            const int d = int(to[x]) - int(from[x]);
            const QRgb p = line[x];
            line[x] = qRgba(Clamp255(qRed(p) + d), Clamp255(qGreen(p) + d), Clamp255(qBlue(p) + d), qAlpha(p));
        }
    }
}

} // namespace mtv
