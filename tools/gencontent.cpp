// Draws the gallery content shipped with the program: backgrounds, frames,
// artwork stickers and saved shapes, all made here from code.
//
//   mtv_gencontent <output Data folder>
//
// Everything is deterministic (fixed seeds), so two builds give the same files.
// Backgrounds are print-sized (2400 pixels on the long side); frames and
// artwork stickers are drawings (SVG), drawn at the size each collage needs;
// textures repeat seamlessly so the " Tiles" mode shows no seams.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// The sizes keep a 5:4 ratio and share many divisors, which the repeating patterns below rely on:
// a 120-pixel step fits 20 times across and 16 times down, and a 96-pixel step 25 by 20, so each
// repeat ends exactly at the edge.
constexpr int BW = 2400; // background and frame size: 5:4, the default paper's proportions
constexpr int BH = 1920;

// ---- small colour and noise helpers ----

double Clamp01(double v)
{
    // Keeps a mixing weight inside 0..1 before it reaches Mix, which does no clamping of its own.
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
int Byte(double v)
{
    // Rounds to the nearest whole number and clamps, so a channel scaled out of range still gives
    // a valid byte: 258.3 gives 255 and -4 gives 0. Every brightness factor in this file relies on
    // this instead of checking its own range.
    return int(std::lround(std::clamp(v, 0.0, 255.0)));
}
double Smooth(double t)
{
    // The smoothstep curve: 0 maps to 0, 0.5 to 0.5 and 1 to 1, with zero slope at both ends, so
    // noise blended with it shows no crease where one lattice cell meets the next.
    return t * t * (3 - 2 * t);
}
double Mix(double a, double b, double t)
{
    // Linear blend: t = 0 gives a and t = 1 gives b. t is not limited, so values outside 0..1
    // extrapolate past either end.
    return a + (b - a) * t;
}
QColor MixColour(const QColor &a, const QColor &b, double t)
{
    // Blends all four channels, alpha included, and Byte rounds each one, so mixing black and
    // white at 0.5 gives 128 in red, green and blue.
    return QColor(Byte(Mix(a.red(), b.red(), t)), Byte(Mix(a.green(), b.green(), t)),
                  Byte(Mix(a.blue(), b.blue(), t)), Byte(Mix(a.alpha(), b.alpha(), t)));
}

// Value noise on a lattice that wraps, so a texture of a whole number of
// cells repeats without a seam.
class TileNoise {
public:
    // Stores one random value in -1..1 for each lattice point, row by row, with cellsX values per
    // row. The same seed always yields the same table, which keeps the output files identical from
    // build to build. Both counts must be positive, since Wrap divides by them.
    TileNoise(int cellsX, int cellsY, unsigned seed) : cx_(cellsX), cy_(cellsY), v_(size_t(cellsX) * cellsY)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> d(-1.0, 1.0);
        for (double &x : v_)
            x = d(rng);
    }
    // u, v in cells.
    double at(double u, double v) const
    {
        // Bilinear lookup: floor picks the cell, the fractional part goes through Smooth, and the
        // four corner values are blended first along u, then along v.
        const double fu = std::floor(u), fv = std::floor(v);
        const int x0 = Wrap(int(fu), cx_), y0 = Wrap(int(fv), cy_);
        // Wrapping x0 + 1 is what joins the last cell to the first. With 4 cells and u = 3.5, x0
        // is 3 and x1 is 0, so at u = 4 the value equals the one at u = 0 and the texture repeats
        // without a seam.
        const int x1 = Wrap(x0 + 1, cx_), y1 = Wrap(y0 + 1, cy_);
        const double tu = Smooth(u - fu), tv = Smooth(v - fv);
        const double a = Mix(cell(x0, y0), cell(x1, y0), tu);
        const double b = Mix(cell(x0, y1), cell(x1, y1), tu);
        return Mix(a, b, tv);
    }

private:
    // Modulo that never goes negative: with n = 4, i = -1 gives ((-1 % 4) + 4) % 4 = 3, where a
    // plain % would give -1 and index before the table.
    static int Wrap(int i, int n) { return ((i % n) + n) % n; }
    // Row-major index, in the same order the constructor filled the table.
    double cell(int x, int y) const { return v_[size_t(y) * cx_ + x]; }
    int cx_, cy_;
    std::vector<double> v_;
};

// Fractal noise over a W x H picture that tiles: octave k has base * 2^k cells
// across, and the cell counts divide the picture exactly.
class Fbm {
public:
    // Builds one TileNoise per octave and doubles the cell counts each time. The vertical count
    // follows the picture's proportions: for 2400 x 1920 with 8 cells across, 8 * 1920 / 2400 =
    // 6.4 rounds to 6, so cells are 300 x 320 pixels. They are not quite square, but each side
    // holds a whole number of cells, and that is what keeps the sum tileable.
    Fbm(int w, int h, int baseCellsX, int octaves, unsigned seed) : w_(w), h_(h)
    {
        int cx = baseCellsX;
        // max keeps at least one row of cells when a wide picture has only a few cells across.
        int cy = std::max(1, int(std::lround(double(baseCellsX) * h / w)));
        for (int o = 0; o < octaves; ++o) {
            // Each octave gets its own seed, 17 apart, so the layers are not the same pattern at
            // different scales.
            layers_.emplace_back(cx, cy, seed + 17u * unsigned(o));
            cells_.push_back({cx, cy});
            cx *= 2;
            cy *= 2;
        }
    }
    // About -1 .. 1.
    double at(double x, double y) const
    {
        // Weighted average of the octaves: amplitudes 1, 0.5, 0.25 and so on, with the sum divided
        // by their total. With four octaves the divisor is 1.875. Each layer stays within -1..1,
        // so the result does too.
        double sum = 0, amp = 1, norm = 0;
        for (size_t o = 0; o < layers_.size(); ++o) {
            // x / w_ turns the pixel position into a fraction of the picture, which is then scaled
            // to this octave's cells. A fraction of 1 lands exactly one full wrap along, so the
            // right edge meets the left.
            sum += amp * layers_[o].at(x / w_ * cells_[o].first, y / h_ * cells_[o].second);
            norm += amp;
            amp *= 0.5;
        }
        return sum / norm;
    }

private:
    int w_, h_;
    std::vector<TileNoise> layers_;
    std::vector<std::pair<int, int>> cells_;
};

// Starts fully transparent. Callers that use Format_RGB32 fill or overwrite every pixel
// afterwards.
QImage NewImage(int w, int h, QImage::Format f = QImage::Format_ARGB32_Premultiplied)
{
    QImage img(w, h, f);
    img.fill(Qt::transparent);
    return img;
}

// Fills every pixel from a function of its position.
void Shade(QImage &img, const std::function<QColor(int, int)> &f)
{
    // Writes the packed colour straight into each row through scanLine, which is far quicker than
    // setPixel over the 4.6 million pixels of a background. It assumes 32-bit pixels; every caller
    // passes a Format_RGB32 image and returns opaque colours.
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = f(x, y).rgba();
    }
}

// Draws a shape at every position that makes it repeat seamlessly across the edges.
void DrawWrapped(QPainter &p, int w, int h, QPointF at, const std::function<void(QPainter &)> &draw)
{
    // Draws the shape nine times: at its own place, then shifted by a whole width, a whole height
    // or both, in each direction. A shape crossing the right edge therefore also appears entering
    // from the left, which lets these textures tile. This only works while the shape is smaller
    // than the picture.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            // save and restore undo each translate, so every one of the nine offsets is measured
            // from the caller's transform instead of piling up.
            p.save();
            p.translate(at.x() + dx * w, at.y() + dy * h);
            draw(p);
            p.restore();
        }
}

// Paper grain: a few percent of brightness change, plus fibres.
void AddPaperGrain(QImage &img, double strength, unsigned seed, int fibres, const QColor &fibre)
{
    // Two noise fields with separate seeds. The coarse one has 8 cells across, 300 pixels each at
    // background size, for broad blotches. The fine one has 240 cells across, 10 pixels each, for
    // speckle.
    const Fbm coarse(img.width(), img.height(), 8, 4, seed);
    const Fbm fine(img.width(), img.height(), 240, 2, seed + 101);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The 0.6 and 0.4 weights add up to 1, so n stays within -1..1 and f within 1 -
            // strength .. 1 + strength. With strength 0.05, a cream value of 246 ranges over about
            // 234..258, and Byte clamps the top to 255.
            const double n = coarse.at(x, y) * 0.6 + fine.at(x, y) * 0.4;
            const double f = 1.0 + n * strength;
            const QRgb c = line[x];
            // Only brightness changes; each pixel keeps its alpha.
            line[x] = qRgba(Byte(qRed(c) * f), Byte(qGreen(c) * f), Byte(qBlue(c) * f), qAlpha(c));
        }
    }
    // Fibres are painted after the brightness pass, so the grain does not scale them. Their
    // generator has its own seed, so fibre placement is not tied to the blotches.
    std::mt19937 rng(seed + 7);
    std::uniform_real_distribution<double> u(0, 1);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < fibres; ++i) {
        const QPointF at(u(rng) * img.width(), u(rng) * img.height());
        // Each fibre is 5..21 pixels long, at any angle. bend moves the curve's control point up
        // to 3 pixels sideways, so the strand curves slightly.
        const double len = 5 + u(rng) * 16, ang = u(rng) * M_PI * 2, bend = (u(rng) - 0.5) * 6;
        QColor c = fibre;
        // Alpha varies between 40% and 100% of the fibre colour's own alpha, so a colour with
        // alpha 0 draws nothing visible.
        c.setAlpha(int(c.alpha() * (0.4 + 0.6 * u(rng))));
        DrawWrapped(p, img.width(), img.height(), at, [&](QPainter &q) {
            QPainterPath path;
            path.moveTo(0, 0);
            // The control point is (len / 2, bend) rotated by ang, which is the midpoint of a
            // straight fibre pushed bend pixels to one side. The end point is (len, 0) rotated the
            // same way.
            path.quadTo(len / 2 * std::cos(ang) - bend * std::sin(ang),
                        len / 2 * std::sin(ang) + bend * std::cos(ang), len * std::cos(ang),
                        len * std::sin(ang));
            // The width is drawn from the generator each time the lambda runs, nine times per
            // fibre. The number of draws per fibre is fixed, so the result stays reproducible for
            // a given seed.
            q.setPen(QPen(c, 0.6 + u(rng) * 0.5, Qt::SolidLine, Qt::RoundCap));
            q.drawPath(path);
        });
    }
}

// A null format lets QImage choose the encoder from the file suffix, so .jpg and .png names pick
// JPEG and PNG. Quality -1 keeps the encoder's default; backgrounds pass 92. A failure is printed
// on stderr and returned as false.
bool Save(const QImage &img, const QString &path, int quality = -1)
{
    const bool ok = img.save(path, nullptr, quality);
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return ok;
}

// ---- backgrounds ----

QImage PaperBackground(const QColor &base, const QColor &fibre, double grain, unsigned seed)
{
    // Format_RGB32 has no alpha channel, which suits an opaque JPEG.
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    img.fill(base);
    AddPaperGrain(img, grain, seed, 9000, fibre);
    return img;
}

QImage LinenBackground()
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    const QColor base(231, 224, 210);
    // rows holds one value per 4-pixel row of threads (1920 / 4 = 480 cells) and cols one per
    // 4-pixel column (600 cells). Sampling at y / 4 and x / 4 gives each thread its own value,
    // blended smoothly into the next.
    const TileNoise rows(1, BH / 4, 11), cols(BW / 4, 1, 12);
    const Fbm mottle(BW, BH, 6, 4, 13);
    Shade(img, [&](int x, int y) {
        // Threads of 4 pixels; each row and column varies a little in thickness and tone.
        const double wx = 0.5 + 0.5 * std::sin(x * M_PI / 2.0);
        // Sines with a period of 4 pixels give each thread a rounded profile: positions 0, 1, 2
        // and 3 within a thread give 0.5, 1, 0.5 and 0.
        const double wy = 0.5 + 0.5 * std::sin(y * M_PI / 2.0);
        const double r = rows.at(0.0, y / 4.0), c = cols.at(x / 4.0, 0.0);
        // A checkerboard of 4 x 4 blocks decides which thread lies on top. At x = 5, y = 2 the
        // block indices add up to 1, which is odd, so the horizontal thread shows and its profile
        // wy is used.
        const bool over = ((x / 4 + y / 4) & 1) == 0;
        const double thread = over ? wx * (0.8 + 0.2 * r) : wy * (0.8 + 0.2 * c);
        // thread lies in 0..1, the mottle in -1..1, and r or c in -1..1, so f runs from 0.83 to
        // 1.09. Most of the texture comes from the weave; the rest is slow tonal drift plus the
        // crossing thread's tone.
        const double f = 0.9 + 0.12 * thread + 0.04 * mottle.at(x, y) + 0.03 * (over ? c : r);
        return QColor(Byte(base.red() * f), Byte(base.green() * f), Byte(base.blue() * f));
    });
    return img;
}

QImage WoodBackground(const QColor &light, const QColor &dark, int planks, unsigned seed)
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    // warp bends the grain lines slightly. streak is a very coarse field, only 2 cells across, for
    // long fibrous bands.
    const Fbm warp(BW, BH, 3, 4, seed);
    const Fbm streak(BW, BH, 2, 3, seed + 5);
    // Plank height in rows: 8 planks give 240 and 6 give 320. planks must divide BH; otherwise the
    // last rows would give a plank index k equal to planks and read past the end of tone and
    // phase.
    const int plank = BH / planks;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> tone(static_cast<size_t>(planks)), phase(static_cast<size_t>(planks));
    // Each plank gets a tone factor of 0.9..1.1 and a phase of 0..100, drawn in order from the
    // seeded generator. Neighbouring planks differ in shade and pattern, yet every run gives the
    // same planks.
    for (int i = 0; i < planks; ++i) {
        tone[size_t(i)] = 0.9 + 0.2 * u(rng);
        phase[size_t(i)] = u(rng) * 100;
    }
    Shade(img, [&](int x, int y) {
        // k is the plank and local is the row inside it, 0 at the plank's top edge.
        const int k = y / plank;
        const double local = y - k * plank;
        // Grain lines run along the plank, bent by the noise.
        // Grain runs along the plank: fine dark lines of uneven spacing,
        // gently bent, over long fibrous streaks.
        const double along = local + warp.at(x, y + k * 300) * 9 + 5 * std::sin(x / 650.0 + phase[size_t(k)]);
        // along is the row position bent by up to 9 pixels of warp noise and 5 pixels of a slow
        // sine whose period is about 4080 pixels. Sampling warp at y + k * 300 gives each plank a
        // different slice of the noise. The two sines here have periods of about 13 and 42 pixels,
        // so the lines are unevenly spaced.
        const double g1 = 0.5 + 0.5 * std::sin(along * 0.47 + phase[size_t(k)]);
        const double g2 = 0.5 + 0.5 * std::sin(along * 0.151 + 2 * phase[size_t(k)]);
        // High powers turn broad sine crests into thin lines: 0.9 to the 12th is about 0.28, while
        // 0.5 to the 12th is about 0.0002, so only the crests darken.
        const double line = std::pow(g1, 12.0) * 0.45 + std::pow(g2, 9.0) * 0.55;
        // Sampling streak at x * 0.25 and y * 6 stretches its features four times along the plank
        // and squashes them six times across, which gives long horizontal streaks.
        double t = 0.3 + 0.5 * line + 0.3 * streak.at(x * 0.25, y * 6.0);
        t = Clamp01(t);
        // Scaling t by 0.55 keeps the colour at most 55% of the way to dark, so even the darkest
        // grain stays wood-coloured.
        QColor c = MixColour(light, dark, t * 0.55);
        // Rows 0, 1 and 2 of each plank are then scaled by 0.55, 0.67 and 0.79, a dark gap that
        // lightens downwards. The last five rows are 3% darker.
        double f = tone[size_t(k)];
        // The gap between planks and its soft shadow.
        if (local < 3)
            f *= 0.55 + 0.12 * local;
        else if (local > plank - 6)
            f *= 0.97;
        return QColor(Byte(c.red() * f), Byte(c.green() * f), Byte(c.blue() * f));
    });
    // Butt joints, staggered per plank.
    QPainter p(&img);
    for (int k = 0; k < planks; ++k) {
        // Joint positions step 977 pixels per plank and wrap at the width, giving 350, 1327, 2304
        // and 881 for planks 0..3, so no two neighbouring joints line up.
        const int jx = int((k * 977 + 350) % BW);
        // The joint starts just below the 3-row gap and runs to the plank's end, 3 pixels wide in
        // a translucent brown.
        p.fillRect(QRect(jx, k * plank + 3, 3, plank - 3), QColor(60, 40, 20, 110));
    }
    return img;
}

// One wash of paint: a centre and radius in background pixels, and the colour it multiplies into
// the paper.
struct Blob {
    QPointF centre;
    double radius;
    QColor colour;
};

// Washes of transparent colour with darker pooled edges, on paper.
QImage WatercolourBackground(const std::vector<Blob> &blobs, const QColor &paper, unsigned seed)
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    img.fill(paper);
    // The grain goes on first so the paint multiplies over it and the paper texture shows through
    // the washes.
    AddPaperGrain(img, 0.035, seed, 2500, QColor(150, 140, 120, 50));
    // edge, with 12 cells and five octaves, roughens each wash's outline. inside, with 5 cells,
    // makes the paint thickness uneven across a wash.
    const Fbm edge(BW, BH, 12, 5, seed + 3);
    const Fbm inside(BW, BH, 5, 4, seed + 9);
    // The picture is copied into three planes of doubles. Overlapping blobs then multiply at full
    // precision and are rounded to bytes only once, at the end.
    std::vector<double> r(static_cast<size_t>(BW) * BH), g(r.size()), b(r.size());
    for (int y = 0; y < BH; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < BW; ++x) {
            r[size_t(y) * BW + x] = qRed(line[x]);
            g[size_t(y) * BW + x] = qGreen(line[x]);
            b[size_t(y) * BW + x] = qBlue(line[x]);
        }
    }
    for (const Blob &blob : blobs) {
        // The scan box spans 1.5 radii, clipped to the picture. Edge noise lies in -1..1, so
        // ragged is at least d - 0.32, and no pixel beyond 1.32 radii can be painted; the box
        // therefore never cuts a wash short.
        const int x0 = std::max(0, int(blob.centre.x() - blob.radius * 1.5));
        const int x1 = std::min(BW - 1, int(blob.centre.x() + blob.radius * 1.5));
        const int y0 = std::max(0, int(blob.centre.y() - blob.radius * 1.5));
        const int y1 = std::min(BH - 1, int(blob.centre.y() + blob.radius * 1.5));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // d is the distance from the centre in radii: 0 at the centre and 1 on the
                // unroughened rim.
                const double d = std::hypot(x - blob.centre.x(), y - blob.centre.y()) / blob.radius;
                // Noise shifts the rim in or out by up to 0.32 radii, so each wash gets an
                // irregular outline.
                const double ragged = d + edge.at(x, y) * 0.32;
                if (ragged >= 1.0)
                    continue;
                // Thin at the middle, pigment pooled at the rim.
                const double body = 0.35 + 0.2 * inside.at(x, y);
                // The body of the wash is 0.15..0.55 of full strength. The rim adds a narrow bump
                // that peaks at 0.45 where ragged reaches 1; it is about 0.28 at ragged 0.95 and
                // about 0.06 at 0.9.
                const double rim = std::exp(-std::pow((1.0 - ragged) * 14.0, 2.0)) * 0.45;
                // Fades the wash to nothing over the last sixth of its radius: ragged of 5/6 or
                // less gives 1, ragged 0.9 gives about 0.65, and ragged 1 gives 0.
                const double soft = Smooth(Clamp01((1.0 - ragged) * 6.0));
                // At ragged 0.9 with body 0.35, k is (0.35 + 0.06) * 0.65, about 0.27 of full
                // strength.
                const double k = Clamp01((body + rim) * soft);
                // k = 0 leaves the pixel unchanged and k = 1 multiplies it by the paint colour.
                // With paper red 252, paint red 246 (0.965) and k = 0.35, the factor is 0.988,
                // giving about 249. Each further blob that overlaps multiplies again, so overlaps
                // darken.
                const size_t i = size_t(y) * BW + x;
                // Multiply, as stacked transparent paint does.
                r[i] *= Mix(1.0, blob.colour.redF(), k);
                g[i] *= Mix(1.0, blob.colour.greenF(), k);
                b[i] *= Mix(1.0, blob.colour.blueF(), k);
            }
    }
    for (int y = 0; y < BH; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < BW; ++x) {
            const size_t i = size_t(y) * BW + x;
            // Byte rounds and clamps the accumulated value back into the image.
            line[x] = qRgb(Byte(r[i]), Byte(g[i]), Byte(b[i]));
        }
    }
    return img;
}

QImage BokehBackground()
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    QPainter p(&img);
    // The gradient runs from the top-left corner to (720, 1920), so the colour bands lie on a
    // slant.
    QLinearGradient sky(0, 0, BW * 0.3, BH);
    sky.setColorAt(0.0, QColor(255, 214, 170));
    sky.setColorAt(0.45, QColor(248, 168, 178));
    sky.setColorAt(1.0, QColor(160, 140, 205));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 90; ++i) {
        const QPointF c(u(rng) * BW, u(rng) * BH);
        // Radii run from 30 to 220 pixels. Squaring u favours small discs: half of them are under
        // about 78 pixels.
        const double r = 30 + std::pow(u(rng), 2.0) * 190;
        QRadialGradient glow(c, r);
        // Each disc's alpha is 25..80, and the ring stop adds 25 more.
        const int a = int(25 + u(rng) * 55);
        // Flat inside to 0.82 of the radius, a brighter ring at 0.92, then a fade to nothing at
        // the edge: the look of an out-of-focus light.
        glow.setColorAt(0.0, QColor(255, 250, 235, a));
        glow.setColorAt(0.82, QColor(255, 245, 225, a));
        glow.setColorAt(0.92, QColor(255, 255, 245, a + 25));
        glow.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, r, r);
    }
    // The painter must finish before AddPaperGrain writes this image's pixels and opens its own
    // painter on it.
    p.end();
    // With no fibres requested, only the brightness grain applies; the transparent fibre colour is
    // never used.
    AddPaperGrain(img, 0.015, 22, 0, Qt::transparent);
    return img;
}

QImage DotsBackground()
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    img.fill(QColor(248, 222, 218));
    AddPaperGrain(img, 0.025, 31, 2500, QColor(200, 160, 150, 60));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int step = 120; // divides both sides, so the pattern repeats
    for (int y = 0; y < BH; y += step)
        for (int x = 0; x < BW; x += step)
            for (QPointF c :
                 {QPointF(x + step / 4.0, y + step / 4.0), QPointF(x + 3 * step / 4.0, y + 3 * step / 4.0)}) {
                // Each cell holds two dots, at a quarter and at three quarters of the step,
                // forming a staggered grid. With radius 17 each dot sits 13 pixels inside its
                // cell, so none crosses the picture edge and no wrapping is needed.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(200, 120, 120, 40));
                // A pink shadow offset by (2, 3) is drawn first and the white dot over it, so only
                // a crescent of shadow shows at the lower right.
                p.drawEllipse(c + QPointF(2, 3), 17, 17);
                p.setBrush(QColor(255, 252, 248));
                p.drawEllipse(c, 17, 17);
            }
    return img;
}

QImage GinghamBackground(const QColor &ink)
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    const int step = 96; // 25 x 20 checks
    // One octave with 300 cells across gives 8-pixel variation: a fine weave texture, not
    // blotches.
    const Fbm weave(BW, BH, 300, 1, 41);
    Shade(img, [&](int x, int y) {
        // Each 96-pixel step is half coloured and half plain, both across and down. Where both
        // coloured halves overlap k is 0.9, where one covers it is 0.45, and elsewhere 0. At x =
        // 10, y = 60, vx holds and vy does not, so k is 0.45.
        const bool vx = (x % step) < step / 2, vy = (y % step) < step / 2;
        const double k = (vx ? 0.45 : 0.0) + (vy ? 0.45 : 0.0);
        QColor c = MixColour(QColor(252, 250, 244), ink, k);
        // On top of 5% weave noise, every pixel where x + y is a multiple of 4 is 2% darker, which
        // makes a fine diagonal twill.
        const double f = 1.0 + 0.05 * weave.at(x, y) + ((x + y) % 4 == 0 ? -0.02 : 0.0);
        return QColor(Byte(c.red() * f), Byte(c.green() * f), Byte(c.blue() * f));
    });
    return img;
}

QImage StripesBackground()
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    const QColor palette[] = {QColor(250, 232, 214), QColor(214, 232, 226), QColor(250, 246, 236),
                              QColor(236, 218, 232), QColor(222, 230, 246)};
    // Widths cycle every 8 stripes and colours every 5. The two counts share no factor, so a given
    // width and colour come back together only every 40 stripes. One width cycle is 560 pixels, so
    // 34 stripes cover the width.
    const int widths[] = {120, 40, 80, 24, 120, 56, 80, 40};
    QPainter p(&img);
    int x = 0, k = 0;
    while (x < BW) {
        // min trims the last stripe so it ends exactly at the right edge.
        const int w = std::min(widths[k % 8], BW - x);
        p.fillRect(QRect(x, 0, w, BH), palette[k % 5]);
        x += w;
        ++k;
    }
    // Hairlines between the stripes.
    p.end();
    // Runs after p.end, so the grain pass works on finished pixels.
    AddPaperGrain(img, 0.02, 51, 2500, QColor(150, 140, 130, 40));
    return img;
}

QImage NightBackground()
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, BH);
    sky.setColorAt(0.0, QColor(14, 22, 58));
    sky.setColorAt(0.6, QColor(34, 44, 96));
    sky.setColorAt(1.0, QColor(70, 62, 120));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 1400; ++i) {
        const QPointF c(u(rng) * BW, u(rng) * BH);
        // Radii run from 0.8 to 4.3 pixels; the fourth power keeps most stars near the smallest
        // size.
        const double r = 0.8 + std::pow(u(rng), 4.0) * 3.5;
        p.setPen(Qt::NoPen);
        // Alpha of 120..255 varies each star's brightness.
        p.setBrush(QColor(255, 250, 230, int(120 + u(rng) * 135)));
        p.drawEllipse(c, r, r);
    }
    // A few bright stars with a four-point twinkle.
    for (int i = 0; i < 26; ++i) {
        // Bright stars keep to the upper 85% of the sky.
        const QPointF c(u(rng) * BW, u(rng) * BH * 0.85);
        const double r = 14 + u(rng) * 22;
        // A glow that reaches 1.6 times the star's radius and fades from alpha 160 to 0.
        QRadialGradient glow(c, r * 1.6);
        glow.setColorAt(0, QColor(255, 248, 220, 160));
        glow.setColorAt(1, QColor(255, 248, 220, 0));
        p.setBrush(glow);
        p.drawEllipse(c, r * 1.6, r * 1.6);
        // Four quadratic curves run from tip to tip, each with the centre as its control point, so
        // the sides are pulled inward into a four-pointed twinkle.
        QPainterPath star;
        star.moveTo(c + QPointF(0, -r));
        star.quadTo(c, c + QPointF(r, 0));
        star.quadTo(c, c + QPointF(0, r));
        star.quadTo(c, c + QPointF(-r, 0));
        star.quadTo(c, c + QPointF(0, -r));
        p.setBrush(QColor(255, 252, 235));
        p.drawPath(star);
    }
    return img;
}

QImage MarbleBackground()
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    const Fbm turb(BW, BH, 3, 6, 71);
    const Fbm soft(BW, BH, 3, 3, 72);
    Shade(img, [&](int x, int y) {
        // t grows by one unit every 800 pixels along a diagonal, with x weighted 0.6, and
        // turbulence of up to 2.2 units bends these bands into veins.
        const double t = (x * 0.6 + y) / 800.0 + turb.at(x, y) * 2.2;
        // Soft grey veins with thin sharp threads beside them.
        const double vein = std::exp(-std::abs(std::sin(t * M_PI)) * 7.0) * 0.45;
        // exp(-|sin(pi t)| * 7) is 1 where t is a whole number and falls fast (about 0.03 where
        // |sin| is 0.5), so each whole t gives one soft vein at most 0.45 deep. Threads use the
        // same idea at 3.1 times the frequency, with factor 45 so each is very narrow; soft noise
        // then scales their strength between half and full.
        const double thread = std::exp(-std::abs(std::sin((t * 3.1 + 0.2) * M_PI)) * 45.0) * 0.3;
        const double v = 1.0 - vein - thread * (0.5 + 0.5 * soft.at(x * 2.0, y * 2.0)) - 0.05 * soft.at(x, y);
        const double warm = 0.5 + 0.5 * soft.at(x, y);
        const QColor base = MixColour(QColor(248, 247, 244), QColor(238, 234, 226), warm);
        const QColor dark = QColor(128, 130, 140);
        // v is 1 on clean stone and smaller inside veins. Once clamped, it blends from the grey
        // vein colour to the warm base.
        return MixColour(dark, base, Clamp01(v));
    });
    return img;
}

QImage ConfettiBackground()
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    img.fill(QColor(253, 251, 246));
    AddPaperGrain(img, 0.02, 81, 2000, QColor(160, 150, 140, 40));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(246, 166, 178), QColor(255, 204, 112), QColor(132, 206, 190),
                              QColor(150, 180, 236), QColor(198, 160, 226), QColor(250, 140, 110)};
    std::mt19937 rng(82);
    std::uniform_real_distribution<double> u(0, 1);
    // 520 pieces with colours cycling by i. kind is 0, 1 or 2, since u is below 1, and picks a
    // rounded strip, a dot or a wavy stroke.
    for (int i = 0; i < 520; ++i) {
        const QPointF at(u(rng) * BW, u(rng) * BH);
        const QColor c = colours[i % 6];
        // ang is in degrees, as QPainter::rotate expects. s sets the piece's size, 10..24 pixels.
        const double ang = u(rng) * 360, s = 10 + u(rng) * 14;
        const int kind = int(u(rng) * 3);
        // Drawn through DrawWrapped, so a piece crossing an edge continues on the opposite side
        // and the texture still tiles.
        DrawWrapped(p, BW, BH, at, [&](QPainter &q) {
            q.rotate(ang);
            q.setPen(Qt::NoPen);
            q.setBrush(c);
            if (kind == 0)
                q.drawRoundedRect(QRectF(-s, -s * 0.35, 2 * s, s * 0.7), 3, 3);
            else if (kind == 1)
                q.drawEllipse(QPointF(0, 0), s * 0.55, s * 0.55);
            else {
                QPainterPath wave;
                wave.moveTo(-s, 0);
                wave.cubicTo(-s / 2, -s * 0.6, s / 2, s * 0.6, s, 0);
                q.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap));
                q.setBrush(Qt::NoBrush);
                q.drawPath(wave);
            }
        });
    }
    return img;
}

// A pointed leaf from the origin to (len, 0), symmetric about the x axis. The upper cubic has
// control points at -width and -0.8 width and the lower one mirrors it, so width sets the bulge;
// the actual half-width stays a little under it.
QPainterPath LeafPath(double len, double width)
{
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    leaf.cubicTo(len * 0.3, -width, len * 0.75, -width * 0.8, len, 0);
    leaf.cubicTo(len * 0.75, width * 0.8, len * 0.3, width, 0, 0);
    return leaf;
}

QImage LeavesBackground()
{
    QImage img = NewImage(BW, BH, QImage::Format_RGB32);
    img.fill(QColor(244, 246, 236));
    AddPaperGrain(img, 0.025, 91, 3000, QColor(140, 150, 120, 40));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor greens[] = {QColor(128, 168, 120), QColor(96, 142, 110), QColor(168, 196, 140),
                             QColor(110, 150, 150)};
    std::mt19937 rng(92);
    std::uniform_real_distribution<double> u(0, 1);
    // 230 sprigs, each with a random place, a random angle and a length of 60..130 pixels; the
    // colours cycle through the four greens.
    for (int i = 0; i < 230; ++i) {
        const QPointF at(u(rng) * BW, u(rng) * BH);
        const double ang = u(rng) * 360, len = 60 + u(rng) * 70;
        QColor c = greens[i % 4];
        // Alpha 215 lets overlapping sprigs show through one another a little.
        c.setAlpha(215);
        DrawWrapped(p, BW, BH, at, [&](QPainter &q) {
            q.rotate(ang);
            // A small sprig: a stem with leaves in pairs.
            q.setPen(QPen(c.darker(120), 3, Qt::SolidLine, Qt::RoundCap));
            // The stem is 1.4 times len long, so a sprig with its end leaf spans up to about 250
            // pixels. DrawWrapped copes with this as long as it stays below the picture size.
            q.drawLine(QPointF(0, 0), QPointF(len * 1.4, 0));
            q.setPen(Qt::NoPen);
            for (int k = 0; k < 3; ++k) {
                // Leaf pairs sit at 0.35, 0.75 and 1.15 of len along the stem, each pair opening
                // 40 degrees to either side.
                const double t = len * (0.35 + 0.4 * k);
                for (int side : {-1, 1}) {
                    q.save();
                    q.translate(t, 0);
                    q.rotate(side * 40.0);
                    q.setBrush(c);
                    q.drawPath(LeafPath(len * 0.45, len * 0.16));
                    q.setPen(QPen(QColor(255, 255, 255, 80), 1.2));
                    // A faint white midrib along each leaf.
                    q.drawLine(QPointF(3, 0), QPointF(len * 0.4, 0));
                    q.setPen(Qt::NoPen);
                    q.restore();
                }
            }
            q.setBrush(c);
            q.save();
            // A slightly larger leaf closes the stem at its tip.
            q.translate(len * 1.4, 0);
            q.drawPath(LeafPath(len * 0.5, len * 0.18));
            q.restore();
        });
    }
    return img;
}

void MakeBackgrounds(const QString &dir)
{
    struct Item {
        const char *name;
        std::function<QImage()> make;
    };
    // Each entry pairs a file name with a generator. Images are made one at a time inside the
    // loop, so only one full-size background exists at once, plus the watercolour's working planes
    // while it runs.
    const std::vector<Item> items = {
        {"cream-paper.jpg",
         [] { return PaperBackground(QColor(246, 240, 226), QColor(170, 150, 120, 34), 0.05, 1); }},
        {"kraft-paper.jpg",
         [] { return PaperBackground(QColor(192, 156, 114), QColor(120, 88, 56, 40), 0.07, 2); }},
        {"linen.jpg", [] { return LinenBackground(); }},
        {"oak-planks.jpg", [] { return WoodBackground(QColor(222, 188, 142), QColor(150, 100, 60), 8, 3); }},
        {"whitewashed-wood.jpg",
         [] { return WoodBackground(QColor(236, 232, 224), QColor(170, 160, 150), 6, 4); }},
        {"watercolour-blush.jpg",
         [] {
             return WatercolourBackground({{QPointF(500, 400), 700, QColor(246, 170, 180)},
                                           {QPointF(1900, 600), 650, QColor(170, 200, 240)},
                                           {QPointF(1300, 1500), 800, QColor(250, 206, 170)},
                                           {QPointF(300, 1600), 500, QColor(200, 180, 236)},
                                           {QPointF(2200, 1700), 520, QColor(246, 170, 180)}},
                                          QColor(252, 249, 243), 5);
         }},
        {"watercolour-sage.jpg",
         [] {
             return WatercolourBackground({{QPointF(700, 700), 900, QColor(186, 212, 170)},
                                           {QPointF(1900, 1300), 850, QColor(236, 210, 150)},
                                           {QPointF(2100, 300), 500, QColor(160, 200, 196)},
                                           {QPointF(400, 1700), 550, QColor(236, 210, 150)}},
                                          QColor(251, 250, 244), 6);
         }},
        {"sunset-bokeh.jpg", [] { return BokehBackground(); }},
        {"polka-dots.jpg", [] { return DotsBackground(); }},
        {"mint-gingham.jpg", [] { return GinghamBackground(QColor(142, 204, 186)); }},
        {"pastel-stripes.jpg", [] { return StripesBackground(); }},
        {"starry-night.jpg", [] { return NightBackground(); }},
        {"marble.jpg", [] { return MarbleBackground(); }},
        {"confetti.jpg", [] { return ConfettiBackground(); }},
        {"leafy-sprigs.jpg", [] { return LeavesBackground(); }},
    };
    // The .jpg suffix selects JPEG inside Save, here at quality 92.
    for (const Item &i : items)
        Save(i.make(), dir + QLatin1Char('/') + QLatin1String(i.name), 92);
}

// ---- frames ----
//
// Frames are drawings too, so they print sharp on the largest paper. What a
// drawing cannot do is made with vector means: the opening is left out of
// every filled shape, the shadow cast into it is a few faint bands, and wood
// grain is drawn as lines.

const QRectF FramePage(0, 0, BW, BH);

// The frame's own area: the page less its opening.
QPainterPath FrameArea(const QPainterPath &window)
{
    // Filling this leaves the opening out, so the frame's window stays transparent in the drawing.
    QPainterPath page;
    page.addRect(FramePage);
    return page.subtracted(window);
}

// A soft shadow that the frame casts into its rectangular opening: bands
// that darken towards the edge.
void InnerShadow(QPainter &p, const QRectF &window, int depth, int alpha)
{
    // Ring k covers the strip from the window's edge inwards to depth - k. A point d pixels inside
    // the edge lies under depth - d rings, so the shadow is densest at the edge and ends at depth.
    // Each ring gets alpha / depth, truncated: depth 14 with alpha 120 gives 8 per ring, and the
    // fourteen layers at the very edge darken it by about 36%.
    for (int k = 0; k < depth; ++k) {
        QPainterPath band;
        band.addRect(window);
        band.addRect(window.adjusted(depth - k, depth - k, k - depth, k - depth));
        // OddEvenFill makes the inner rectangle a hole, leaving a ring.
        band.setFillRule(Qt::OddEvenFill);
        p.fillPath(band, QColor(0, 0, 0, alpha / depth));
    }
}

void GoldFrame(QPainter &p)
{
    // Border width. The five mouldings span 0..150, and the mitre lines and shadow use the same
    // width.
    const int b = 150;
    const QColor gold[] = {QColor(120, 84, 30),  QColor(238, 200, 120), QColor(255, 236, 170),
                           QColor(196, 150, 70), QColor(140, 100, 40),  QColor(230, 190, 110)};
    // Concentric mouldings, each a bevel lit from the top-left.
    const double bands[][2] = {{0, 30}, {30, 70}, {70, 92}, {92, 130}, {130, 150}};
    // Each moulding is a ring between two rectangles; QPainterPath's default odd-even rule turns
    // the inner one into a hole. The gradient runs across the whole page and its stops are picked
    // from the palette by k, so neighbouring mouldings are lit differently and read as separate
    // bevels.
    for (int k = 0; k < 5; ++k) {
        QPainterPath band;
        band.addRect(QRectF(bands[k][0], bands[k][0], BW - 2 * bands[k][0], BH - 2 * bands[k][0]));
        band.addRect(QRectF(bands[k][1], bands[k][1], BW - 2 * bands[k][1], BH - 2 * bands[k][1]));
        QLinearGradient g(0, 0, BW, BH);
        g.setColorAt(0.0, gold[(k + 2) % 6]);
        g.setColorAt(0.35, gold[(k + 1) % 6]);
        g.setColorAt(0.5, gold[2]);
        g.setColorAt(0.7, gold[(k + 3) % 6]);
        g.setColorAt(1.0, gold[0]);
        p.fillPath(band, g);
    }
    // Beads along the middle moulding.
    const auto bead = [&](QPointF c) {
        // The highlight centre sits 3 pixels up and left of the bead, matching light from the
        // top-left.
        QRadialGradient shine(c - QPointF(3, 3), 12);
        shine.setColorAt(0, QColor(255, 244, 200));
        shine.setColorAt(1, QColor(160, 116, 50));
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawEllipse(c, 9, 9);
    };
    // Row 81 is the middle of the 70..92 moulding. Beads step 34 pixels from 110 and stop short of
    // the corners on each side.
    for (int x = 110; x < BW - 100; x += 34)
        for (double y : {81.0, BH - 81.0})
            bead(QPointF(x, y));
    for (int y = 110; y < BH - 100; y += 34)
        for (double x : {81.0, BW - 81.0})
            bead(QPointF(x, y));
    // Mitre lines at the corners.
    p.setPen(QPen(QColor(90, 60, 20, 120), 2));
    p.drawLine(QPointF(0, 0), QPointF(b, b));
    p.drawLine(QPointF(BW, 0), QPointF(BW - b, b));
    p.drawLine(QPointF(0, BH), QPointF(b, BH - b));
    p.drawLine(QPointF(BW, BH), QPointF(BW - b, BH - b));
    // The shadow lies in the opening, just inside the 150-pixel border.
    InnerShadow(p, QRectF(b, b, BW - 2 * b, BH - 2 * b), 14, 120);
}

// Paper grain as vectors: short faint fibres scattered over area.
void Fibres(QPainter &p, const QPainterPath &area, int count, const QColor &colour, unsigned seed)
{
    // Points are drawn over the whole page and kept only when the start lies in area, so count is
    // a number of tries. The share kept matches the share of the page that area covers. A fibre
    // can stick out of area by up to its length, 22 pixels.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> x(0, BW), y(0, BH), turn(0, 2 * M_PI), length(6, 22);
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < count; ++k) {
        const QPointF a(x(rng), y(rng));
        const double t = turn(rng), l = length(rng);
        if (area.contains(a))
            p.drawLine(a, a + QPointF(std::cos(t) * l, std::sin(t) * l));
    }
}

void MatFrame(QPainter &p)
{
    // A 1840 x 1380 opening, 280 pixels in at the sides and 270 at top and bottom.
    const QRectF win(280, 270, BW - 560, BH - 540);
    QPainterPath window;
    window.addRect(win);
    // Only the outermost 36 pixels stay dark; the cream mat covers the rest, leaving a thin dark
    // rim as the frame.
    p.fillPath(FrameArea(window), QColor(32, 32, 34));
    QPainterPath mat;
    mat.addRect(QRectF(36, 36, BW - 72, BH - 72));
    mat = mat.subtracted(window);
    p.fillPath(mat, QColor(250, 248, 242));
    Fibres(p, mat, 2500, QColor(0, 0, 0, 10), 101);
    // The bevel of the cut mat: a light cream edge, lighter at the top.
    p.setBrush(Qt::NoBrush);
    // Ten nested 1-pixel outlines, from 10 pixels outside the window inwards, each one shade
    // darker than the last, form the bevel's cut edge.
    for (int k = 0; k < 10; ++k) {
        p.setPen(QPen(QColor(236 - k, 228 - k, 212 - k), 1));
        p.drawRect(win.adjusted(-10 + k, -10 + k, 10 - k, 10 - k));
    }
    // A fine line drawn on the mat.
    p.setPen(QPen(QColor(190, 170, 130), 3));
    // The line sits 70 pixels out from the window, on the mat.
    p.drawRect(win.adjusted(-70, -70, 70, 70));
    InnerShadow(p, win, 10, 90);
}

// One mitred piece of wood: a base colour and grain lines running along
// from (the piece's long direction).
void WoodPiece(QPainter &p, const QPainterPath &piece, bool upright, unsigned seed)
{
    const QColor light(176, 124, 78), dark(96, 60, 34);
    // The base is 35% of the way from light to dark, and the grain lines vary around it.
    p.fillPath(piece, MixColour(light, dark, 0.35));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> wave(-6, 6), shade(0.0, 1.0);
    // Grain lines are laid across the piece's bounding box and clipped to the piece afterwards.
    // point swaps the two axes, so s always runs along the piece and t across it, whichever way
    // the piece lies.
    const QRectF r = piece.boundingRect();
    const double across = upright ? r.width() : r.height();
    const double along = upright ? r.height() : r.width();
    // One grain line every 9 pixels across, starting 4 pixels in.
    for (double at = 4; at < across; at += 9) {
        QPainterPath line;
        const auto point = [&](double s, double t) {
            return upright ? QPointF(r.left() + t, r.top() + s) : QPointF(r.left() + s, r.top() + t);
        };
        line.moveTo(point(0, at));
        // Each 300-unit segment is a cubic whose two control points wander up to 6 pixels across,
        // so the line is gently wavy. The last segment may run past the end; it is clipped below.
        for (double s = 0; s < along; s += 300)
            line.cubicTo(point(s + 100, at + wave(rng)), point(s + 200, at + wave(rng)), point(s + 300, at));
        QPainterPathStroker stroke;
        stroke.setWidth(1.5 + 3 * shade(rng));
        // The stroke is 1.5..4.5 pixels wide. Intersecting it with the piece keeps the grain
        // inside the mitred trapezoid, so grain stops at the diagonal joints.
        const QPainterPath grain = stroke.createStroke(line).intersected(piece);
        p.fillPath(grain, MixColour(light, dark, shade(rng)));
    }
}

void WoodFrame(QPainter &p)
{
    // Border width, used for every piece, the mitre lines, the rebate and the shadow.
    const int b = 170;
    // Four mitred pieces; the side pieces take the grain upright.
    QPainterPath top, bottom, left, right;
    // Trapezoids whose slanted sides run from corner to corner at 45 degrees, so neighbouring
    // pieces meet along the mitre diagonals without gaps.
    top.addPolygon(QPolygonF({QPointF(0, 0), QPointF(BW, 0), QPointF(BW - b, b), QPointF(b, b)}));
    bottom.addPolygon(
        QPolygonF({QPointF(0, BH), QPointF(BW, BH), QPointF(BW - b, BH - b), QPointF(b, BH - b)}));
    left.addPolygon(QPolygonF({QPointF(0, 0), QPointF(b, b), QPointF(b, BH - b), QPointF(0, BH)}));
    right.addPolygon(
        QPolygonF({QPointF(BW, 0), QPointF(BW - b, b), QPointF(BW - b, BH - b), QPointF(BW, BH)}));
    for (QPainterPath *piece : {&top, &bottom, &left, &right})
        piece->closeSubpath();
    // Top and bottom get horizontal grain, the sides upright grain, and each piece has its own
    // seed.
    WoodPiece(p, top, false, 111);
    WoodPiece(p, bottom, false, 112);
    WoodPiece(p, left, true, 113);
    WoodPiece(p, right, true, 114);
    // Light from the top-left: lit top and left pieces, shaded bottom and right.
    p.fillPath(top, QColor(255, 240, 210, 40));
    // Translucent warm light goes on the top and left pieces and translucent shade on the bottom
    // and right, over the grain.
    p.fillPath(left, QColor(255, 240, 210, 25));
    p.fillPath(bottom, QColor(40, 20, 0, 60));
    p.fillPath(right, QColor(40, 20, 0, 45));
    p.setPen(QPen(QColor(50, 30, 10, 140), 2));
    for (QLineF l : {QLineF(0, 0, b, b), QLineF(BW, 0, BW - b, b), QLineF(0, BH, b, BH - b),
                     QLineF(BW, BH, BW - b, BH - b)})
        p.drawLine(l);
    // The rebate round the opening, only its outer half on the frame.
    QPainterPath rebate;
    // A 6-pixel ring just outside the opening: the dark edge where frame meets picture.
    rebate.addRect(QRectF(b - 6, b - 6, BW - 2 * b + 12, BH - 2 * b + 12));
    rebate.addRect(QRectF(b, b, BW - 2 * b, BH - 2 * b));
    rebate.setFillRule(Qt::OddEvenFill);
    p.fillPath(rebate, QColor(60, 36, 14));
    InnerShadow(p, QRectF(b, b, BW - 2 * b, BH - 2 * b), 16, 130);
}

void InstantFrame(QPainter &p)
{
    // Margins are 120 pixels on three sides and 380 at the bottom, the wide strip of an instant
    // print, leaving an opening of 2160 x 1420.
    const QRectF win(120, 120, BW - 240, BH - 120 - 380);
    QPainterPath window;
    window.addRect(win);
    const QPainterPath area = FrameArea(window);
    p.fillPath(area, QColor(253, 252, 248));
    Fibres(p, area, 1500, QColor(0, 0, 0, 8), 121);
    // A hand-written looking line on the wide bottom margin.
    QPainterPath scribble;
    // The line starts a third of the way across at y = 1730, inside the bottom margin, which
    // begins at 1540.
    scribble.moveTo(BW * 0.33, BH - 190);
    // Twelve loops of 66 pixels each, ending at x = 1584. Control points swing 40 pixels above and
    // below, and the end points alternate 8 down and 6 up, so the line looks hand-drawn.
    for (int k = 0; k < 12; ++k)
        scribble.cubicTo(BW * 0.33 + k * 66 + 20, BH - 230, BW * 0.33 + k * 66 + 40, BH - 150,
                         BW * 0.33 + (k + 1) * 66, BH - 190 + (k % 2 ? 8 : -6));
    p.setPen(QPen(QColor(120, 130, 170, 110), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(scribble);
    InnerShadow(p, win, 6, 70);
}

void ScallopFrame(QPainter &p)
{
    // The opening: a rectangle whose edge is a row of half circles.
    const double m = 190, r = 30;
    // m is the margin to the scallops' centre line and r sets their target size, a diameter of 60.
    // The inner rectangle is 2020 x 1540.
    const QRectF inner(m, m, BW - 2 * m, BH - 2 * m);
    // 33 scallops fit across and 25 down. Dividing again spreads out the remainder: sx is about
    // 61.2 and sy about 61.6, so each row spans the rectangle's side exactly.
    const int nx = int(inner.width() / (2 * r)), ny = int(inner.height() / (2 * r));
    const double sx = inner.width() / nx, sy = inner.height() / ny;
    // Each scallop is a circle centred on the rectangle's edge, so half of it bulges outward and
    // the opening's edge becomes a row of half circles. grow enlarges the rectangle and every
    // circle by the same amount, giving a parallel outline just outside.
    const auto opening = [&](double grow) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRect(inner.adjusted(-grow, -grow, grow, grow));
        for (int i = 0; i < nx; ++i)
            for (double y : {inner.top(), inner.bottom()})
                path.addEllipse(QPointF(inner.left() + (i + 0.5) * sx, y), sx / 2 + grow, sx / 2 + grow);
        for (int i = 0; i < ny; ++i)
            for (double x : {inner.left(), inner.right()})
                path.addEllipse(QPointF(x, inner.top() + (i + 0.5) * sy), sy / 2 + grow, sy / 2 + grow);
        // With WindingFill, simplified merges the overlapping rectangle and circles into one
        // outline.
        return path.simplified();
    };
    const QPainterPath window = opening(0);
    // The frame is cut 6 pixels wider than the opening, leaving a band that the white edge fills
    // at the end.
    const QPainterPath area = FrameArea(opening(6));
    p.fillPath(area, QColor(246, 196, 204));
    Fibres(p, area, 1500, QColor(255, 255, 255, 60), 131);
    // Stitches follow the scallops a little outside them.
    QPen stitch(QColor(255, 255, 255, 230), 5, Qt::DashLine, Qt::RoundCap);
    // Dash lengths count in pen widths, so with a 5-pixel pen the dashes and gaps are 12.5 pixels
    // each.
    stitch.setDashPattern({2.5, 2.5});
    p.setPen(stitch);
    p.setBrush(Qt::NoBrush);
    // The stitching runs 34 pixels beyond the scallops' outermost points, which lie half a scallop
    // outside the inner rectangle.
    p.drawRect(inner.adjusted(-sx / 2 - 34, -sy / 2 - 34, sx / 2 + 34, sy / 2 + 34));
    p.setPen(QPen(QColor(255, 255, 255, 200), 5, Qt::DotLine, Qt::RoundCap));
    p.drawRect(QRectF(40, 40, BW - 80, BH - 80));
    // A white edge round the opening.
    p.fillPath(opening(6).subtracted(window), QColor(255, 255, 255));
}

void Sprig(QPainter &p, QPointF at, double angle, double len, const QColor &leaf, const QColor &flower,
           int flowers)
{
    // The spray is drawn in its own coordinates, with the stem running along +x from the origin;
    // the restore at the end returns the painter's transform.
    p.save();
    p.translate(at);
    p.rotate(angle);
    QPainterPath stem;
    stem.moveTo(0, 0);
    // A wavy stem ending at (len, 0), drawn with a 7-pixel pen.
    stem.cubicTo(len * 0.3, -len * 0.12, len * 0.7, len * 0.1, len, 0);
    p.setPen(QPen(leaf.darker(140), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stem);
    p.setPen(Qt::NoPen);
    // Seven pairs of leaves at eighths along the stem, so neither end gets a leaf.
    for (int k = 1; k <= 7; ++k) {
        const double t = k / 8.0;
        const QPointF s = stem.pointAtPercent(t);
        for (int side : {-1, 1}) {
            p.save();
            p.translate(s);
            // angleAtPercent measures counterclockwise, while rotate turns clockwise on the y-down
            // page, so the angle is negated to make leaves follow the stem. The spread narrows
            // from 47 degrees at k = 1 to 29 at k = 7.
            p.rotate(side * (50 - k * 3) + stem.angleAtPercent(t) * -1);
            QLinearGradient g(0, 0, len * 0.22, 0);
            g.setColorAt(0, leaf.darker(115));
            g.setColorAt(1, leaf.lighter(115));
            p.setBrush(g);
            // Leaves shrink towards the tip, from 0.228 len to 0.156 len.
            p.drawPath(LeafPath(len * (0.24 - k * 0.012), len * 0.07));
            p.restore();
        }
    }
    for (int f = 0; f < flowers; ++f) {
        // Flowers sit at 0.3, 0.58 and 0.86 along the stem, alternately above and below it by 0.08
        // len.
        const QPointF c = stem.pointAtPercent(0.3 + 0.28 * f) + QPointF(0, (f % 2 ? 1 : -1) * len * 0.08);
        for (int k = 0; k < 5; ++k) {
            p.save();
            p.translate(c);
            // Five petals 72 degrees apart. Each flower is turned 20 degrees further than the one
            // before, so they don't look stamped.
            p.rotate(k * 72 + f * 20);
            p.setBrush(flower);
            p.drawEllipse(QPointF(0, -len * 0.045), len * 0.032, len * 0.05);
            p.restore();
        }
        p.setBrush(QColor(250, 214, 110));
        p.drawEllipse(c, len * 0.022, len * 0.022);
    }
    p.restore();
}

void FloralFrame(QPainter &p)
{
    // A thin double line keeps the page together between the corner sprays.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 170, 130), 6));
    p.drawRect(QRectF(90, 90, BW - 180, BH - 180));
    p.setPen(QPen(QColor(150, 170, 130), 2));
    p.drawRect(QRectF(112, 112, BW - 224, BH - 224));
    const QColor leaf(112, 152, 104), leaf2(150, 182, 120), pink(242, 164, 176), cream(252, 236, 214);
    // The large sprays fan from the top-left corner at 8 and 72 degrees, running along the top and
    // down the left side. The bottom-right pair is the same turned 180 degrees, and the small
    // sprays fill the other two corners.
    Sprig(p, QPointF(60, 60), 8, 900, leaf, pink, 3);
    Sprig(p, QPointF(60, 60), 72, 700, leaf2, cream, 2);
    Sprig(p, QPointF(BW - 60, BH - 60), 188, 900, leaf, pink, 3);
    Sprig(p, QPointF(BW - 60, BH - 60), 252, 700, leaf2, cream, 2);
    Sprig(p, QPointF(BW - 80, 80), 140, 420, leaf2, pink, 1);
    Sprig(p, QPointF(80, BH - 80), -40, 420, leaf2, pink, 1);
}

void FilmFrame(QPainter &p)
{
    // Height of the strip across the top and bottom; the side strips are 60 pixels wide.
    const int band = 230;
    // The strip with its sprocket holes left open.
    QPainterPath strip;
    // WindingFill, then simplified below, merges the four overlapping rectangles before the holes
    // are cut, so the holes subtract from one clean shape.
    strip.setFillRule(Qt::WindingFill);
    strip.addRect(QRectF(0, 0, BW, band));
    strip.addRect(QRectF(0, BH - band, BW, band));
    strip.addRect(QRectF(0, 0, 60, BH));
    strip.addRect(QRectF(BW - 60, 0, 60, BH));
    QPainterPath holes;
    // Holes every 120 pixels from x = 40, the last at 2320. Each is 64 x 90 pixels and set 50
    // pixels in from the top or bottom edge.
    for (int x = 40; x < BW - 40; x += 120) {
        holes.addRoundedRect(QRectF(x, 50, 64, 90), 10, 10);
        holes.addRoundedRect(QRectF(x, BH - 140, 64, 90), 10, 10);
    }
    p.fillPath(strip.simplified().subtracted(holes), QColor(24, 22, 20));
    // Edge print as outlines: the drawing needs no font where it is shown.
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    // The font's pixel size becomes the size of the outlines in page units.
    f.setPixelSize(34);
    f.setBold(true);
    QPainterPath print;
    for (int k = 0; k < 8; ++k) {
        // Frame numbers 12..19 run along the top strip with their baseline at 200, and a label
        // runs along the bottom strip at 1750, every 300 pixels.
        print.addText(QPointF(120 + k * 300, band - 30), f, QStringLiteral("%1  ▸").arg(12 + k));
        print.addText(QPointF(120 + k * 300, BH - band + 60), f, QStringLiteral("MTV 400"));
    }
    p.fillPath(print, QColor(236, 170, 60));
}

void NavyFrame(QPainter &p)
{
    const QColor navy(28, 44, 84), gold(206, 168, 96);
    // A 220-pixel margin on every side.
    const QRectF win(220, 220, BW - 440, BH - 440);
    QPainterPath window;
    window.addRect(win);
    p.fillPath(FrameArea(window), QColor(248, 246, 240));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(navy, 16));
    p.drawRect(QRectF(60, 60, BW - 120, BH - 120));
    p.setPen(QPen(gold, 4));
    p.drawRect(QRectF(96, 96, BW - 192, BH - 192));
    // Corner flourishes: two mirrored curls.
    for (int corner = 0; corner < 4; ++corner) {
        p.save();
        // corner 0, 1, 2 and 3 are top-left, top-right, bottom-right and bottom-left. A negative
        // scale mirrors the drawing, so the one curl path below fits every corner, always facing
        // inward.
        p.translate(corner % 3 == 0 ? 96 : BW - 96, corner < 2 ? 96 : BH - 96);
        p.scale(corner % 3 == 0 ? 1 : -1, corner < 2 ? 1 : -1);
        QPainterPath curl;
        // Three open subpaths, each started anew by moveTo: two nested arcs and a small spiral.
        curl.moveTo(0, 150);
        curl.cubicTo(40, 60, 60, 40, 150, 0);
        curl.moveTo(30, 260);
        curl.cubicTo(40, 120, 120, 40, 260, 30);
        curl.moveTo(120, 120);
        curl.cubicTo(180, 90, 200, 150, 160, 170);
        curl.cubicTo(130, 185, 110, 150, 135, 140);
        p.setPen(QPen(navy, 7, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curl);
        p.setPen(Qt::NoPen);
        p.setBrush(gold);
        p.drawEllipse(QPointF(58, 58), 16, 16);
        p.restore();
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(navy, 5));
    // The navy outline sits 22 pixels outside the opening.
    p.drawRect(win.adjusted(-22, -22, 22, 22));
    InnerShadow(p, win, 8, 70);
}

// A drawing kept as vectors: an SVG document the program draws at the size
// each collage needs, so it prints sharp at any resolution.
struct Drawing {
    // The complete SVG document as bytes, written to disk unchanged.
    QByteArray svg;
};

// Records what paint draws inside bounds (in its own coordinates) as SVG.
Drawing Draw(QRectF bounds, const std::function<void(QPainter &)> &paint)
{
    // toAlignedRect rounds outward to whole pixels. Translating by minus its top-left lets paint
    // keep drawing in its own coordinates while the document starts at 0, 0.
    const QRectF box = bounds.toAlignedRect();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(box.size().toSize());
    svg.setViewBox(QRectF(QPointF(0, 0), box.size()));
    // 96 dots per inch, with size and view box equal, so one unit of the drawing is one pixel.
    svg.setResolution(96);
    {
        // The painter lives in its own scope because QSvgGenerator finishes the document when
        // painting ends. Reading the buffer before then would give incomplete SVG.
        QPainter p(&svg);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-box.topLeft());
        paint(p);
    }
    return {buffer.data()};
}

// Writes drawing as name with .svg for its .png: the old picture names stay
// known to the program, which finds name.svg in their place.
void WriteDrawing(const QString &dir, const char *name, const Drawing &drawing)
{
    // chopped(4) drops the last four characters. This relies on every name passed here ending in
    // .png.
    const QString path =
        dir + QLatin1Char('/') + QString::fromLatin1(name).chopped(4) + QStringLiteral(".svg");
    QFile file(path);
    // Reports the path on stderr when the file will not open, when fewer bytes are written than
    // the document holds, or when the flush fails. QFile closes the file when it goes out of
    // scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(drawing.svg) != drawing.svg.size() || !file.flush())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void MakeFrames(const QString &dir)
{
    // Every frame is painted over the whole 5:4 page.
    const std::vector<std::pair<const char *, std::function<void(QPainter &)>>> items = {
        {"gilded.png", GoldFrame},
        {"gallery-mat.png", MatFrame},
        {"rustic-wood.png", WoodFrame},
        {"instant-photo.png", InstantFrame},
        {"scalloped-pink.png", ScallopFrame},
        {"botanical.png", FloralFrame},
        {"film-strip.png", FilmFrame},
        {"navy-flourish.png", NavyFrame},
    };
    // Each frame becomes its own SVG and is written under its name with .svg.
    for (const auto &[name, paint] : items)
        WriteDrawing(dir, name, Draw(FramePage, paint));
}

// ---- artwork stickers ----

// Text as filled outlines in the painter's font and pen colour, centred in
// rect: a drawing then needs no font where it is shown.
void DrawTextAsPath(QPainter &p, const QRectF &rect, const QString &text)
{
    // The text is laid out at the origin, then its ink bounding box is centred on rect's centre.
    // rect's size does not clip or fit the text, so a longer string simply spills past it.
    QPainterPath path;
    path.addText(0, 0, p.font(), text);
    const QRectF r = path.boundingRect();
    // Filled with the pen colour and no stroke, so the letters keep their exact outline.
    p.fillPath(path.translated(rect.center() - r.center()), p.pen().color());
}

// A sticker: the art drawn by draw, given a white die-cut border and a soft
// shadow below and to the right, cut to what shows. The shadow is a few
// widening, faint copies of the die-cut shape: a drawing has no blur.
Drawing Sticker(int, const QPainterPath &outline, const std::function<void(QPainter &)> &draw, int border = 9)
{
    // Stroking the outline at twice the border width and uniting the result with the outline grows
    // the shape by border on every side. Round joins keep sharp corners out of the die cut. With
    // the default 9, the white rim is 9 pixels wide.
    QPainterPathStroker stroker;
    stroker.setWidth(2.0 * border);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath die = stroker.createStroke(outline).united(outline).simplified();
    constexpr int Blur = 5;
    const QPointF fall(3, 5);
    // The drawing's box covers the die, the die shifted by the shadow's fall, and a margin of Blur
    // + 2 pixels.
    const QRectF bounds = die.boundingRect()
                              .united(die.boundingRect().translated(fall))
                              .adjusted(-Blur - 2, -Blur - 2, Blur + 2, Blur + 2);
    // Shadow layers go from widest to narrowest: layer k grows the die by k more pixels and is
    // filled at alpha 16. A point under all five layers darkens by about 28%; points nearer the
    // shadow's rim lie under fewer layers and darken less.
    return Draw(bounds, [&](QPainter &p) {
        // Widening the die by k is widening the outline by border + k: the
        // outline's stroke is far simpler to unite than the die's.
        for (int k = Blur; k >= 1; --k) {
            QPainterPathStroker soft;
            soft.setWidth(2.0 * (border + k));
            soft.setJoinStyle(Qt::RoundJoin);
            p.fillPath(soft.createStroke(outline).united(outline).translated(fall), QColor(0, 0, 0, 16));
        }
        // Order matters: the white die covers the shadow's centre, then the art goes on top of the
        // die.
        p.fillPath(die, QColor(255, 255, 255));
        draw(p);
    });
}

// c is the centre and s the size. The bottom tip is 0.9 s below c, the notch between the lobes is
// 0.45 s above it, and two mirrored cubics form the lobes. With s = 108 the tip is 97 below the
// centre and the notch 49 above.
QPainterPath HeartPath(QPointF c, double s)
{
    QPainterPath h;
    h.moveTo(c + QPointF(0, s * 0.9));
    h.cubicTo(c + QPointF(-s * 1.25, s * 0.05), c + QPointF(-s * 0.95, -s * 0.95), c + QPointF(0, -s * 0.45));
    h.cubicTo(c + QPointF(s * 0.95, -s * 0.95), c + QPointF(s * 1.25, s * 0.05), c + QPointF(0, s * 0.9));
    return h;
}

// Alternates outer and inner radii over 2 * points vertices spaced 180 / points degrees apart.
// turn = -90 puts the first tip straight up on the y-down page. Five points give a vertex every 36
// degrees.
QPainterPath StarPath(QPointF c, double outer, double inner, int points, double turn = -90)
{
    QPainterPath s;
    for (int k = 0; k < 2 * points; ++k) {
        const double a = (turn + k * 180.0 / points) * M_PI / 180.0;
        const double r = k % 2 ? inner : outer;
        const QPointF p = c + QPointF(r * std::cos(a), r * std::sin(a));
        if (k == 0)
            s.moveTo(p);
        else
            s.lineTo(p);
    }
    s.closeSubpath();
    return s;
}

// A small translucent white highlight, turned by angle, that suggests a gloss.
void Shine(QPainter &p, QPointF at, double rx, double ry, double angle = -30)
{
    p.save();
    p.translate(at);
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QPointF(0, 0), rx, ry);
    p.restore();
}

void Cheeks(QPainter &p, QPointF left, QPointF right, double r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 130, 140, 120));
    p.drawEllipse(left, r * 1.3, r * 0.8);
    p.drawEllipse(right, r * 1.3, r * 0.8);
}

// s sets the spacing: the eyes sit s to either side of c, the smile spans 0.7 s below them, and
// the cheeks sit 1.35 s out.
void Face(QPainter &p, QPointF c, double s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 40, 40));
    p.drawEllipse(c + QPointF(-s, -s * 0.2), s * 0.16, s * 0.2);
    p.drawEllipse(c + QPointF(s, -s * 0.2), s * 0.16, s * 0.2);
    QPainterPath smile;
    smile.moveTo(c + QPointF(-s * 0.35, s * 0.2));
    smile.quadTo(c + QPointF(0, s * 0.6), c + QPointF(s * 0.35, s * 0.2));
    p.setPen(QPen(QColor(60, 40, 40), s * 0.12, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(smile);
    Cheeks(p, c + QPointF(-s * 1.35, s * 0.3), c + QPointF(s * 1.35, s * 0.3), s * 0.22);
}

// The pixel size becomes the size in path units once text is turned into outlines; serif text is
// also italic.
QFont StickerFont(int px, bool serif = false)
{
    QFont f(serif ? QStringLiteral("Noto Serif") : QStringLiteral("Noto Sans"));
    f.setPixelSize(px);
    f.setBold(true);
    f.setItalic(serif);
    return f;
}

std::vector<std::pair<const char *, Drawing>> Stickers()
{
    std::vector<std::pair<const char *, Drawing>> out;
    // Art is designed in a 280-pixel square centred on C. Each Drawing's own box comes from its
    // die cut, not from S.
    const int S = 280;
    const QPointF C(S / 2.0, S / 2.0);

    {
        // Each block builds the outline for the die cut, then a paint lambda that reuses the same
        // paths. They are captured by reference, which works because Sticker draws before the
        // block ends.
        const QPainterPath h = HeartPath(C + QPointF(0, 8), 108);
        out.emplace_back("heart.png", Sticker(S, h, [&](QPainter &p) {
                             // The gradient is centred up and to the left, so the heart's light
                             // comes from the top-left, like the shine.
                             QRadialGradient g(C + QPointF(-40, -50), 200);
                             g.setColorAt(0, QColor(255, 120, 140));
                             g.setColorAt(1, QColor(214, 36, 72));
                             p.fillPath(h, g);
                             Shine(p, C + QPointF(-52, -38), 22, 11, -40);
                         }));
    }
    {
        const QPainterPath s = StarPath(C + QPointF(0, 8), 128, 58, 5);
        out.emplace_back("gold-star.png", Sticker(S, s, [&](QPainter &p) {
                             QLinearGradient g(0, 0, S, S);
                             g.setColorAt(0, QColor(255, 226, 110));
                             g.setColorAt(1, QColor(240, 160, 30));
                             p.fillPath(s, g);
                             Face(p, C + QPointF(0, 20), 26);
                         }));
    }
    {
        QPainterPath arcs;
        const QPointF base(S / 2.0, 200);
        // The arc is the top half of an ellipse centred at (140, 200); cut removes everything from
        // y = 200 down.
        arcs.addEllipse(base, 125, 115);
        QPainterPath cut;
        cut.addRect(QRectF(0, 200, S, S));
        arcs = arcs.subtracted(cut);
        QPainterPath cloudL, cloudR;
        // Three circles on each side form a cloud that covers the rainbow's feet.
        for (auto [cx, cy, r] : {std::tuple{42.0, 200.0, 30.0}, {74.0, 196.0, 36.0}, {20.0, 214.0, 20.0}})
            cloudL.addEllipse(QPointF(cx, cy), r, r);
        for (auto [cx, cy, r] : {std::tuple{238.0, 200.0, 30.0}, {206.0, 196.0, 36.0}, {260.0, 214.0, 20.0}})
            cloudR.addEllipse(QPointF(cx, cy), r, r);
        cloudL.setFillRule(Qt::WindingFill);
        cloudR.setFillRule(Qt::WindingFill);
        cloudL = cloudL.simplified();
        cloudR = cloudR.simplified();
        const QPainterPath outline = arcs.united(cloudL).united(cloudR);
        out.emplace_back("rainbow.png", Sticker(S, outline, [&](QPainter &p) {
                             const QColor bands[] = {QColor(244, 112, 112), QColor(250, 176, 92),
                                                     QColor(250, 222, 110), QColor(140, 206, 140),
                                                     QColor(110, 170, 230), QColor(170, 140, 220)};
                             // Six bands, each 15 pixels thick, working inwards from radii 125 x
                             // 115. Each band is its ellipse minus one 15 pixels smaller, minus
                             // the lower half.
                             for (int k = 0; k < 6; ++k) {
                                 QPainterPath band;
                                 band.addEllipse(base, 125 - k * 15, 115 - k * 15);
                                 QPainterPath hole;
                                 hole.addEllipse(base, 110 - k * 15, 100 - k * 15);
                                 p.fillPath(band.subtracted(hole).subtracted(cut), bands[k]);
                             }
                             p.setPen(QPen(QColor(200, 214, 236), 3));
                             p.setBrush(QColor(255, 255, 255));
                             p.drawPath(cloudL);
                             p.drawPath(cloudR);
                         }));
    }
    {
        // A ribbon banner with folded tails and a greeting.
        const int W = 280;
        QPainterPath body, tailL, tailR;
        // The body is a band curving upward at top and bottom between x = 40 and x = 240.
        body.moveTo(40, 50);
        body.quadTo(140, 30, 240, 50);
        body.lineTo(240, 100);
        body.quadTo(140, 80, 40, 100);
        body.closeSubpath();
        // The tails are pentagons notched at their outer end and tucked behind the body.
        tailL.addPolygon(
            QPolygonF({QPointF(8, 66), QPointF(52, 66), QPointF(52, 116), QPointF(8, 116), QPointF(24, 91)}));
        tailR.addPolygon(QPolygonF(
            {QPointF(272, 66), QPointF(228, 66), QPointF(228, 116), QPointF(272, 116), QPointF(256, 91)}));
        const QPainterPath outline = body.united(tailL).united(tailR);
        Drawing img = Sticker(W, outline, [&](QPainter &p) {
            // Tails are painted first so the body overlaps their inner ends.
            p.fillPath(tailL, QColor(196, 70, 96));
            p.fillPath(tailR, QColor(196, 70, 96));
            p.fillPath(body, QColor(236, 104, 128));
            p.setPen(QPen(QColor(255, 255, 255, 160), 2, Qt::DashLine));
            p.drawPath(body.translated(0, 0));
            p.setFont(StickerFont(30, true));
            p.setPen(QColor(255, 252, 240));
            // The greeting is centred on the middle of the body.
            DrawTextAsPath(p, QRectF(40, 44, 200, 50), QStringLiteral("Happy Days"));
        });
        out.emplace_back("banner-happy-days.png", img);
    }
    {
        QPainterPath all;
        struct B {
            QPointF c;
            QColor col;
        };
        const B balloons[] = {{QPointF(90, 90), QColor(246, 120, 140)},
                              {QPointF(180, 80), QColor(120, 180, 240)},
                              {QPointF(140, 140), QColor(252, 200, 90)}};
        for (const B &b : balloons) {
            // Each balloon's ellipse, plus a small rectangle under its knot, goes into the
            // outline; the strings join it below.
            all.addEllipse(b.c, 46, 56);
            all.moveTo(b.c + QPointF(0, 56));
            all.addRect(QRectF(b.c.x() - 2, b.c.y() + 56, 4, 2));
        }
        QPainterPath strings;
        for (const B &b : balloons) {
            strings.moveTo(b.c + QPointF(0, 60));
            // Each string curves from under its balloon to a shared end at (148, 262).
            strings.cubicTo(b.c + QPointF(-14, 100), QPointF(150, 210), QPointF(148, 262));
        }
        QPainterPathStroker thick;
        thick.setWidth(4);
        // The strings are stroked 4 pixels wide and united with the balloons, so the die cut
        // follows them as a thin white tab.
        const QPainterPath outline = all.united(thick.createStroke(strings));
        out.emplace_back("balloons.png", Sticker(S, outline, [&](QPainter &p) {
                             p.setPen(QPen(QColor(120, 120, 130), 2.5));
                             p.setBrush(Qt::NoBrush);
                             // Strings are drawn first so the balloons cover their tops.
                             p.drawPath(strings);
                             for (const B &b : balloons) {
                                 QRadialGradient g(b.c + QPointF(-15, -20), 70);
                                 g.setColorAt(0, b.col.lighter(130));
                                 g.setColorAt(1, b.col.darker(110));
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(g);
                                 p.drawEllipse(b.c, 46, 56);
                                 p.setBrush(b.col.darker(115));
                                 // A small triangle under each balloon forms its knot.
                                 p.drawPolygon(QPolygonF(
                                     {b.c + QPointF(-6, 62), b.c + QPointF(6, 62), b.c + QPointF(0, 54)}));
                                 Shine(p, b.c + QPointF(-18, -26), 10, 16, 25);
                             }
                         }));
    }
    {
        QPainterPath petals;
        for (int k = 0; k < 12; ++k) {
            QPainterPath petal;
            // Each petal is 24 x 58, centred 68 above the flower's centre, so its tip lies 126
            // out. There are twelve copies, 30 degrees apart.
            petal.addEllipse(QPointF(0, -68), 24, 58);
            petals.addPath(QTransform().translate(C.x(), C.y()).rotate(k * 30).map(petal));
        }
        petals.setFillRule(Qt::WindingFill);
        // WindingFill and simplified merge the overlapping petals into one outline.
        out.emplace_back("daisy.png", Sticker(S, petals.simplified(), [&](QPainter &p) {
                             for (int k = 0; k < 12; ++k) {
                                 p.save();
                                 p.translate(C);
                                 p.rotate(k * 30);
                                 // The gradient runs from near the centre out to the petal's tip
                                 // at 126, so each petal is darker at its base.
                                 QLinearGradient g(0, -10, 0, -126);
                                 g.setColorAt(0, QColor(236, 236, 246));
                                 g.setColorAt(1, QColor(255, 255, 255));
                                 p.setBrush(g);
                                 p.setPen(QPen(QColor(214, 214, 226), 2));
                                 p.drawEllipse(QPointF(0, -68), 24, 58);
                                 p.restore();
                             }
                             QRadialGradient g(C + QPointF(-10, -10), 50);
                             g.setColorAt(0, QColor(255, 220, 90));
                             g.setColorAt(1, QColor(236, 160, 30));
                             p.setPen(Qt::NoPen);
                             p.setBrush(g);
                             p.drawEllipse(C, 40, 40);
                             Face(p, C, 16);
                         }));
    }
    {
        QPainterPath wings;
        // Upper wings, lower wings and the body as a rounded bar, merged below into a single
        // outline.
        wings.addEllipse(QPointF(82, 100), 66, 58);
        wings.addEllipse(QPointF(198, 100), 66, 58);
        wings.addEllipse(QPointF(96, 190), 46, 42);
        wings.addEllipse(QPointF(184, 190), 46, 42);
        wings.addRoundedRect(QRectF(128, 70, 24, 160), 12, 12);
        wings.setFillRule(Qt::WindingFill);
        out.emplace_back("butterfly.png", Sticker(S, wings.simplified(), [&](QPainter &p) {
                             p.setPen(QPen(QColor(90, 60, 120), 3));
                             for (auto [c, rx, ry, col] :
                                  {std::tuple{QPointF(82, 100), 66.0, 58.0, QColor(186, 150, 236)},
                                   {QPointF(198, 100), 66.0, 58.0, QColor(186, 150, 236)},
                                   {QPointF(96, 190), 46.0, 42.0, QColor(250, 170, 200)},
                                   {QPointF(184, 190), 46.0, 42.0, QColor(250, 170, 200)}}) {
                                 QRadialGradient g(c, rx);
                                 g.setColorAt(0, col.lighter(120));
                                 g.setColorAt(1, col.darker(110));
                                 p.setBrush(g);
                                 p.drawEllipse(c, rx, ry);
                                 p.setBrush(QColor(255, 255, 255, 180));
                                 // A white spot on each wing, moved 12 pixels towards the wing's
                                 // outer side.
                                 p.drawEllipse(c + QPointF(c.x() < 140 ? -12 : 12, 0), rx * 0.25, ry * 0.25);
                             }
                             p.setBrush(QColor(80, 60, 90));
                             p.drawRoundedRect(QRectF(130, 72, 20, 156), 10, 10);
                             p.setPen(QPen(QColor(80, 60, 90), 3, Qt::SolidLine, Qt::RoundCap));
                             p.setBrush(Qt::NoBrush);
                             // drawArc takes angles in sixteenths of a degree, so each antenna is
                             // a 120-degree arc starting at 30 degrees.
                             p.drawArc(QRectF(104, 30, 40, 60), 30 * 16, 120 * 16);
                             p.drawArc(QRectF(136, 30, 40, 60), 30 * 16, 120 * 16);
                         }));
    }
    {
        // Twelve shallow points between radii 96 and 132 form the rays.
        const QPainterPath rays = StarPath(C, 132, 96, 12);
        out.emplace_back("sunshine.png", Sticker(S, rays, [&](QPainter &p) {
                             p.fillPath(rays, QColor(255, 190, 70));
                             QRadialGradient g(C + QPointF(-20, -25), 120);
                             g.setColorAt(0, QColor(255, 236, 130));
                             g.setColorAt(1, QColor(252, 186, 40));
                             p.setPen(Qt::NoPen);
                             p.setBrush(g);
                             // The disc's radius of 86 stays inside the rays' inner radius of 96,
                             // so a 10-pixel ring of ray colour shows around it.
                             p.drawEllipse(C, 86, 86);
                             Face(p, C + QPointF(0, 8), 24);
                         }));
    }
    {
        QPainterPath cake;
        // A trapezoid for the wrapper: 140 pixels wide at the top and 100 at the bottom.
        cake.addPolygon(
            QPolygonF({QPointF(70, 150), QPointF(210, 150), QPointF(190, 262), QPointF(90, 262)}));
        QPainterPath icing;
        // Three stacked ellipses of icing, plus a cherry on top.
        icing.addEllipse(QPointF(140, 140), 86, 38);
        icing.addEllipse(QPointF(140, 108), 66, 36);
        icing.addEllipse(QPointF(140, 80), 40, 28);
        icing.addEllipse(QPointF(140, 40), 18, 18);
        const QPainterPath outline = cake.united(icing);
        out.emplace_back("cupcake.png", Sticker(S, outline, [&](QPainter &p) {
                             p.fillPath(cake, QColor(150, 200, 232));
                             p.setPen(QPen(QColor(110, 160, 200), 4));
                             // The wrapper lines are 22 pixels apart at the top and 17 at the
                             // bottom, following the wrapper's taper.
                             for (int k = 0; k < 6; ++k)
                                 p.drawLine(QPointF(86 + k * 22, 160), QPointF(98 + k * 17, 256));
                             QLinearGradient g(0, 60, 0, 180);
                             g.setColorAt(0, QColor(255, 214, 226));
                             g.setColorAt(1, QColor(246, 160, 186));
                             p.setPen(Qt::NoPen);
                             p.setBrush(g);
                             p.drawEllipse(QPointF(140, 140), 86, 38);
                             p.drawEllipse(QPointF(140, 108), 66, 36);
                             p.drawEllipse(QPointF(140, 80), 40, 28);
                             p.setBrush(QColor(226, 50, 70));
                             p.drawEllipse(QPointF(140, 40), 18, 18);
                             Shine(p, QPointF(134, 34), 5, 4);
                             // A local generator with a fixed seed, so the sprinkles fall the same
                             // way on every run.
                             std::mt19937 rng(5);
                             std::uniform_real_distribution<double> u(0, 1);
                             const QColor sprinkles[] = {QColor(255, 255, 255), QColor(120, 200, 160),
                                                         QColor(250, 210, 90), QColor(130, 160, 240)};
                             for (int k = 0; k < 26; ++k) {
                                 const QPointF at(80 + u(rng) * 120, 80 + u(rng) * 80);
                                 // Points outside the icing are skipped, and the rotation is drawn
                                 // from the generator only for points that are kept.
                                 if (!icing.contains(at))
                                     continue;
                                 p.save();
                                 p.translate(at);
                                 p.rotate(u(rng) * 180);
                                 p.setBrush(sprinkles[k % 4]);
                                 p.drawRoundedRect(QRectF(-6, -2, 12, 4), 2, 2);
                                 p.restore();
                             }
                         }));
    }
    {
        QPainterPath crown;
        // The tips at (30, 80), (140, 60) and (250, 80) carry the pearls drawn below.
        crown.addPolygon(QPolygonF({QPointF(40, 200), QPointF(30, 80), QPointF(90, 140), QPointF(140, 60),
                                    QPointF(190, 140), QPointF(250, 80), QPointF(240, 200)}));
        crown.addRoundedRect(QRectF(36, 192, 208, 42), 10, 10);
        crown.setFillRule(Qt::WindingFill);
        const QPainterPath outline = crown.simplified();
        out.emplace_back(
            "crown.png", Sticker(S, outline, [&](QPainter &p) {
                QLinearGradient g(0, 60, 0, 240);
                g.setColorAt(0, QColor(255, 228, 120));
                g.setColorAt(1, QColor(226, 156, 40));
                p.fillPath(outline, g);
                p.setPen(Qt::NoPen);
                const QColor gems[] = {QColor(230, 60, 90), QColor(70, 150, 230), QColor(80, 190, 130)};
                for (int k = 0; k < 3; ++k) {
                    p.setBrush(gems[k]);
                    // Three gems evenly spaced along the band, at x = 80, 140 and 200.
                    p.drawEllipse(QPointF(80 + k * 60, 213), 11, 11);
                }
                for (QPointF c : {QPointF(30, 80), QPointF(140, 60), QPointF(250, 80)}) {
                    p.setBrush(QColor(255, 244, 200));
                    p.drawEllipse(c, 12, 12);
                }
                Shine(p, QPointF(96, 170), 26, 6, -8);
            }));
    }
    {
        QPainterPath box;
        // The box, and a wider lid overlapping its top.
        box.addRoundedRect(QRectF(48, 110, 184, 150), 10, 10);
        box.addRoundedRect(QRectF(36, 84, 208, 40), 8, 8);
        QPainterPath bow;
        bow.addEllipse(QPointF(106, 62), 40, 26);
        bow.addEllipse(QPointF(174, 62), 40, 26);
        const QPainterPath outline = box.united(bow);
        out.emplace_back("gift.png", Sticker(S, outline, [&](QPainter &p) {
                             p.fillPath(box, QColor(120, 196, 180));
                             p.fillRect(QRectF(124, 84, 32, 176), QColor(240, 110, 130));
                             p.fillRect(QRectF(36, 96, 208, 16), QColor(100, 176, 160));
                             p.setPen(QPen(QColor(210, 80, 104), 5));
                             p.setBrush(QColor(240, 110, 130));
                             // The bow loops are drawn smaller than the outline ellipses (36 x 22
                             // against 40 x 26), so even with the 5-pixel pen they stay inside the
                             // die.
                             p.drawEllipse(QPointF(106, 62), 36, 22);
                             p.drawEllipse(QPointF(174, 62), 36, 22);
                             p.setPen(Qt::NoPen);
                             p.setBrush(QColor(210, 80, 104));
                             p.drawEllipse(QPointF(140, 70), 16, 16);
                             p.setBrush(QColor(255, 255, 255, 170));
                             // Five polka dots, at (74, 150), (190, 184), (86, 218), (202, 150)
                             // and (98, 184).
                             for (int k = 0; k < 5; ++k)
                                 p.drawEllipse(QPointF(74 + (k % 2) * 110 + k * 6, 150 + (k % 3) * 34), 6, 6);
                         }));
    }
    {
        QPainterPath bow;
        // Both loops form one path of four cubics that leaves the knot near (140, 120) and returns
        // to it.
        bow.moveTo(140, 120);
        bow.cubicTo(90, 40, 20, 60, 30, 120);
        bow.cubicTo(38, 170, 100, 160, 140, 130);
        bow.cubicTo(180, 160, 242, 170, 250, 120);
        bow.cubicTo(260, 60, 190, 40, 140, 120);
        QPainterPath tails;
        tails.addPolygon(
            QPolygonF({QPointF(130, 130), QPointF(80, 240), QPointF(110, 232), QPointF(140, 140)}));
        tails.addPolygon(
            QPolygonF({QPointF(150, 130), QPointF(200, 240), QPointF(170, 232), QPointF(140, 140)}));
        const QPainterPath outline = bow.united(tails);
        out.emplace_back("ribbon-bow.png", Sticker(S, outline, [&](QPainter &p) {
                             p.fillPath(tails, QColor(200, 60, 96));
                             QLinearGradient g(30, 60, 250, 160);
                             g.setColorAt(0, QColor(246, 110, 140));
                             g.setColorAt(0.5, QColor(255, 150, 170));
                             g.setColorAt(1, QColor(226, 80, 116));
                             p.fillPath(bow, g);
                             p.setPen(Qt::NoPen);
                             p.setBrush(QColor(200, 60, 96));
                             p.drawEllipse(QPointF(140, 125), 20, 18);
                             p.setPen(QPen(QColor(255, 255, 255, 130), 4, Qt::SolidLine, Qt::RoundCap));
                             p.setBrush(Qt::NoBrush);
                             p.drawArc(QRectF(48, 80, 70, 60), 100 * 16, 80 * 16);
                             p.drawArc(QRectF(162, 80, 70, 60), 0, 80 * 16);
                         }));
    }
    {
        // Twenty-four points with radii of 100 and 86 give a crinkled edge like pleated ribbon.
        const QPainterPath rosette = StarPath(QPointF(140, 110), 100, 86, 24);
        QPainterPath tails;
        tails.addPolygon(QPolygonF(
            {QPointF(100, 180), QPointF(70, 270), QPointF(100, 252), QPointF(120, 276), QPointF(140, 186)}));
        tails.addPolygon(QPolygonF(
            {QPointF(180, 180), QPointF(210, 270), QPointF(180, 252), QPointF(160, 276), QPointF(140, 186)}));
        const QPainterPath outline = rosette.united(tails);
        out.emplace_back("rosette.png", Sticker(S, outline, [&](QPainter &p) {
                             p.fillPath(tails, QColor(70, 120, 200));
                             p.fillPath(rosette, QColor(90, 146, 226));
                             p.setPen(QPen(QColor(255, 255, 255), 4));
                             p.setBrush(QColor(250, 214, 110));
                             p.drawEllipse(QPointF(140, 110), 66, 66);
                             p.setPen(QPen(QColor(214, 170, 70), 3, Qt::DotLine));
                             p.setBrush(Qt::NoBrush);
                             p.drawEllipse(QPointF(140, 110), 56, 56);
                             p.setFont(StickerFont(40, true));
                             p.setPen(QColor(120, 80, 20));
                             DrawTextAsPath(p, QRectF(74, 70, 132, 80), QStringLiteral("No. 1"));
                         }));
    }
    {
        QPainterPath bubble, tail;
        // A corner radius of 60 makes the bubble's short ends almost round.
        bubble.addRoundedRect(QRectF(20, 40, 240, 150), 60, 60);
        tail.addPolygon(QPolygonF({QPointF(70, 170), QPointF(50, 250), QPointF(130, 184)}));
        const QPainterPath outline = bubble.united(tail);
        out.emplace_back("speech-yay.png", Sticker(S, outline, [&](QPainter &p) {
                             p.fillPath(outline, QColor(255, 250, 236));
                             p.setPen(QPen(QColor(60, 60, 80), 5));
                             p.setBrush(Qt::NoBrush);
                             // Bubble and tail are outlined as one path, so the join shows no
                             // seam.
                             p.drawPath(outline);
                             p.setFont(StickerFont(64));
                             p.setPen(QColor(236, 90, 110));
                             DrawTextAsPath(p, QRectF(20, 40, 240, 150), QStringLiteral("Yay!"));
                         }));
    }
    {
        QPainterPath cam;
        cam.addRoundedRect(QRectF(30, 80, 220, 150), 24, 24);
        cam.addRoundedRect(QRectF(90, 56, 100, 40), 10, 10);
        cam.setFillRule(Qt::WindingFill);
        const QPainterPath outline = cam.simplified();
        out.emplace_back("camera.png", Sticker(S, outline, [&](QPainter &p) {
                             p.fillPath(outline, QColor(120, 190, 200));
                             // A cream band across the middle of the body.
                             p.fillRect(QRectF(30, 120, 220, 70), QColor(240, 236, 226));
                             p.setPen(Qt::NoPen);
                             p.setBrush(QColor(60, 70, 90));
                             p.drawEllipse(QPointF(140, 155), 56, 56);
                             QRadialGradient lens(QPointF(126, 140), 46);
                             lens.setColorAt(0, QColor(150, 180, 230));
                             lens.setColorAt(1, QColor(30, 40, 70));
                             p.setBrush(lens);
                             p.drawEllipse(QPointF(140, 155), 40, 40);
                             Shine(p, QPointF(124, 138), 10, 6);
                             // A flash at the right of the top, and a red button at the left.
                             p.setBrush(QColor(250, 200, 90));
                             p.drawRoundedRect(QRectF(200, 96, 30, 16), 5, 5);
                             p.setBrush(QColor(236, 90, 110));
                             p.drawEllipse(QPointF(60, 104), 9, 9);
                         }));
    }
    {
        // Washi tape: a translucent patterned strip with torn ends, laid at a slant.
        QPainterPath strip;
        strip.moveTo(8, 12);
        // The right end is a zigzag of eleven points, with x alternating between 292 and 286, 6.6
        // pixels apart from y = 12 to y = 78. The left end runs back up the same way between 8 and
        // 14, giving two torn ends.
        for (int k = 0; k <= 10; ++k)
            strip.lineTo(292 + (k % 2 ? -6 : 0), 12 + k * 6.6);
        for (int k = 10; k >= 0; --k)
            strip.lineTo(8 + (k % 2 ? 6 : 0), 12 + k * 6.6);
        strip.closeSubpath();
        QPainterPath dots;
        // Dots every 26 pixels, with the rows where y / 26 is odd shifted by 13.
        for (int x = 0; x < 320; x += 26)
            for (int y = 14; y < 86; y += 26)
                dots.addEllipse(QPointF(x + (y / 26 % 2) * 13, y + 6), 6, 6);
        // Clipped to the strip so no dot spills over the torn ends.
        dots = dots.intersected(strip);
        const QTransform slant = QTransform().rotate(-8);
        // Tape has no white rim or shadow, so it uses Draw directly. Its box is the bounding box
        // of the strip after the 8-degree slant, plus 2 pixels.
        out.emplace_back("washi-tape.png",
                         Draw(slant.map(strip).boundingRect().adjusted(-2, -2, 2, 2), [&](QPainter &p) {
                             // Combining with the current transform keeps Draw's translation, so
                             // the slanted strip lands inside the box.
                             p.setTransform(slant, true);
                             p.fillPath(strip, QColor(250, 206, 120, 200));
                             p.fillPath(dots, QColor(255, 255, 255, 150));
                         }));
    }
    return out;
}

void MakeArtwork(const QString &dir)
{
    // Stickers builds every drawing first; each is then written under its .svg name.
    for (const auto &[name, drawing] : Stickers())
        WriteDrawing(dir, name, drawing);
}

// ---- saved shapes (black on white) ----

void MakeShapes(const QString &dir)
{
    // 800 x 640 keeps the page's 5:4 proportions; each shape is a black mask on white.
    const int W = 800, H = 640;
    const QPointF C(W / 2.0, H / 2.0);
    const auto shape = [&](const char *name, const std::function<void(QPainter &)> &draw) {
        QImage img(W, H, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        draw(p);
        // The painter must end before the image is saved.
        p.end();
        // No quality is given, so the PNG is written with the encoder's defaults.
        Save(img, dir + QLatin1Char('/') + QLatin1String(name));
    };
    // The heart is centred at (400, 340) with s = 300, so its tip falls at y = 610, 30 pixels
    // above the bottom edge.
    shape("heart.png", [&](QPainter &p) { p.drawPath(HeartPath(C + QPointF(0, 20), 300)); });
    shape("star.png", [&](QPainter &p) { p.drawPath(StarPath(C + QPointF(0, 25), 310, 130, 5)); });
    shape("circle.png", [&](QPainter &p) { p.drawEllipse(C, 280, 280); });
    shape("house.png", [&](QPainter &p) {
        QPainterPath house;
        // The house body starts 10 pixels above the roof's base so the two overlap, and the
        // chimney tucks under the roof. WindingFill and simplified merge all three into one
        // outline.
        house.addPolygon(QPolygonF({QPointF(120, 300), QPointF(400, 60), QPointF(680, 300)}));
        house.addRect(QRectF(180, 290, 440, 300));
        house.addRect(QRectF(540, 90, 60, 150));
        house.setFillRule(Qt::WindingFill);
        p.drawPath(house.simplified());
    });
    shape("cloud.png", [&](QPainter &p) {
        QPainterPath cloud;
        // Five overlapping circles merged into one cloud outline.
        for (auto [x, y, r] : {std::tuple{250.0, 360.0, 140.0},
                               {400.0, 280.0, 180.0},
                               {560.0, 350.0, 140.0},
                               {330.0, 440.0, 110.0},
                               {480.0, 440.0, 110.0}})
            cloud.addEllipse(QPointF(x, y), r, r);
        cloud.setFillRule(Qt::WindingFill);
        p.drawPath(cloud.simplified());
    });
    shape("letter-m.png", [&](QPainter &p) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        // Bold at 620 pixels. The letter's ink box, not its font metrics, is centred on the image.
        f.setPixelSize(620);
        QPainterPath letter;
        letter.addText(0, 0, f, QStringLiteral("M"));
        const QRectF r = letter.boundingRect();
        p.drawPath(letter.translated(C - r.center()));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a platform; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication is needed for the fonts that DrawTextAsPath and the letter shape turn into
    // outlines. The platform variable has to be set before it is built.
    QGuiApplication app(argc, argv);
    // Checked after QGuiApplication is built, since it removes the Qt options it recognises from
    // the arguments.
    if (argc < 2) {
        std::fprintf(stderr, "usage: mtv_gencontent <Data folder>\n");
        return 2;
    }
    // fromLocal8Bit decodes the path using the local encoding of the command line.
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString folders[] = {QStringLiteral("Backgrounds"), QStringLiteral("Frames"),
                               QStringLiteral("Artwork"), QStringLiteral("Shapes")};
    // mkpath also creates missing parent folders and succeeds if a folder already exists. All four
    // folders are made even when only some are wanted.
    for (const QString &f : folders)
        if (!QDir().mkpath(root + QLatin1Char('/') + f)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(root + QLatin1Char('/') + f));
            return 1;
        }
    // Any further arguments name the folders to fill and must match exactly. For example, passing
    // Frames and Artwork after the Data folder skips Backgrounds and Shapes.
    const QStringList only = app.arguments().mid(2); // optional: a subset, for quick looks
    const auto wanted = [&](const QString &f) { return only.isEmpty() || only.contains(f); };
    if (wanted(folders[0]))
        MakeBackgrounds(root + QStringLiteral("/Backgrounds"));
    if (wanted(folders[1]))
        MakeFrames(root + QStringLiteral("/Frames"));
    if (wanted(folders[2]))
        MakeArtwork(root + QStringLiteral("/Artwork"));
    if (wanted(folders[3]))
        MakeShapes(root + QStringLiteral("/Shapes"));
    // Files that fail to save are reported on stderr but do not change the exit status.
    return 0;
}
