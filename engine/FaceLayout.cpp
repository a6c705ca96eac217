#include "engine/FaceLayout.h"

#include "engine/PhotoTreatment.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <set>
#include <tuple>
#include <vector>

namespace mtv {

namespace {

// Sample points per face side: a face is judged by the share of a 6 x 6 grid that shows.
constexpr int kSamples = 6;
// Photos a picture with hidden faces may trade places with, per trial round. A trade moves two
// photos' faces at once, the dearest trial: a collage tries about kTradeWork / photos of them.
constexpr int kTradeCandidates = 10;
constexpr int kTradeWork = 600'000;

// An upright rectangle by its edges; the tests are inline: the adjustment makes millions of them.
struct Box {
    double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool contains(QPointF p) const { return p.x() >= x0 && p.x() <= x1 && p.y() >= y0 && p.y() <= y1; }
    bool intersects(const Box &o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool empty() const { return x1 < x0; }
    Box united(const Box &o) const
    {
        return empty() ? o
                       : Box{std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

// Where a planned photo lies on the page: its centre, half sides and turn.
struct Footprint {
    double cx = 0, cy = 0, hw = 0, hh = 0, cs = 1, sn = 0;
    Box bounds;

    // A point given relative to the photo's centre, unturned, on the page.
    QPointF toPage(double lx, double ly) const { return {cx + lx * cs + ly * sn, cy - lx * sn + ly * cs}; }
    bool covers(QPointF p) const
    {
        if (!bounds.contains(p))
            return false;
        const double dx = p.x() - cx, dy = p.y() - cy;
        const double lx = dx * cs - dy * sn, ly = dx * sn + dy * cs;
        return std::abs(lx) <= hw && std::abs(ly) <= hh;
    }
};

// The photo's drawn size: its picture fitted to the box with its proportions so that the
// shorter side fills the box, plus the frame band (as the photo loop draws it).
QSizeF DrawnSize(const PlannedPhoto &p, QSize picture)
{
    if (!picture.isValid() || IsExtremeAspect(picture))
        return QSizeF(p.width, p.height);
    const QSize s = ShapePhotoSize(picture, TreatmentOf(p));
    return s.isValid() ? QSizeF(s) : QSizeF(p.width, p.height);
}

Footprint FootprintOf(const PlannedPhoto &p, QSize picture)
{
    Footprint f;
    const QSizeF s = DrawnSize(p, picture);
    f.cx = p.x + p.width / 2.0;
    f.cy = p.y + p.height / 2.0;
    f.hw = s.width() / 2.0;
    f.hh = s.height() / 2.0;
    const double a = p.rotation * M_PI / 180.0;
    f.cs = std::cos(a);
    f.sn = std::sin(a);
    const double ex = std::abs(f.hw * f.cs) + std::abs(f.hh * f.sn),
                 ey = std::abs(f.hw * f.sn) + std::abs(f.hh * f.cs);
    f.bounds = {f.cx - ex, f.cy - ey, f.cx + ex, f.cy + ey};
    return f;
}

using Samples = std::array<QPointF, kSamples * kSamples>;
constexpr std::uint64_t kAllSamples = (std::uint64_t(1) << (kSamples * kSamples)) - 1;

// The samples of a face that a photo covers, as bits. The samples are an affine grid, so when
// its four corners lie inside the photo all do, and when they lie beyond one of its edges none does.
std::uint64_t CoveredSamples(const Footprint &cover, const Samples &face)
{
    constexpr int corners[4] = {0, kSamples - 1, kSamples * (kSamples - 1), kSamples * kSamples - 1};
    int inside = 0, left = 0, right = 0, above = 0, below = 0;
    for (int c : corners) {
        const double dx = face[c].x() - cover.cx, dy = face[c].y() - cover.cy;
        const double lx = dx * cover.cs - dy * cover.sn, ly = dx * cover.sn + dy * cover.cs;
        inside += std::abs(lx) <= cover.hw && std::abs(ly) <= cover.hh && cover.bounds.contains(face[c]);
        left += lx < -cover.hw;
        right += lx > cover.hw;
        above += ly < -cover.hh;
        below += ly > cover.hh;
    }
    if (inside == 4)
        return kAllSamples;
    if (left == 4 || right == 4 || above == 4 || below == 4)
        return 0;
    std::uint64_t m = 0;
    for (int k = 0; k < int(face.size()); ++k)
        if (cover.covers(face[k]))
            m |= std::uint64_t(1) << k;
    return m;
}

// The sample points of one face on the page.
Samples FaceSamples(const Footprint &f, const QRectF &face)
{
    Samples out;
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
            const double u = face.x() + face.width() * (i + 0.5) / kSamples;
            const double v = face.y() + face.height() * (j + 0.5) / kSamples;
            out[j * kSamples + i] = f.toPage(-f.hw + 2 * f.hw * u, -f.hh + 2 * f.hh * v);
        }
    return out;
}

template <typename Points>
Box BoundsOf(const Points &points)
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const QPointF &p : points) {
        x0 = std::min(x0, p.x());
        y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x());
        y1 = std::max(y1, p.y());
    }
    return points.empty() ? Box{} : Box{x0, y0, x1, y1};
}

struct Arrangement {
    std::vector<Footprint> footprint;
    std::vector<std::vector<Samples>> samples;              // per photo, per face
    std::vector<Box> faceBounds;                            // per photo: all its faces
    std::vector<int> rank;                                  // drawing rank per photo
};

const PictureFaces *FacesOf(const CollagePlan &plan, const PlannedPhoto &p)
{
    const auto it = plan.faces.constFind(p.file);
    return it == plan.faces.constEnd() ? nullptr : &it.value();
}

void Measure(const CollagePlan &plan, Arrangement &a)
{
    const int n = int(plan.photos.size());
    a.footprint.assign(n, {});
    a.samples.assign(n, {});
    a.faceBounds.assign(n, {});
    for (int i = 0; i < n; ++i) {
        const PlannedPhoto &p = plan.photos[i];
        const PictureFaces *faces = FacesOf(plan, p);
        a.footprint[i] = FootprintOf(p, faces ? faces->picture : QSize());
        if (!faces)
            continue;
        for (const QRectF &box : faces->boxes) {
            a.samples[i].push_back(FaceSamples(a.footprint[i], box));
            a.faceBounds[i] = a.faceBounds[i].united(BoundsOf(a.samples[i].back()));
        }
    }
}

// The visible share of every face, given each photo's drawing rank.
std::vector<std::vector<double>> Visibility(const CollagePlan &plan, const Arrangement &a)
{
    const int n = int(plan.photos.size());
    const Box page{0, 0, double(plan.width), double(plan.height)};
    std::vector<std::vector<double>> out(n);
    for (int i = 0; i < n; ++i) {
        if (a.samples[i].empty())
            continue;
        std::vector<int> above;
        for (int j = 0; j < n; ++j)
            if (a.rank[j] > a.rank[i] && a.footprint[j].bounds.intersects(a.faceBounds[i]))
                above.push_back(j);
        for (const Samples &face : a.samples[i]) {
            int shown = 0;
            for (const QPointF &pt : face) {
                if (!page.contains(pt))
                    continue;
                bool covered = false;
                for (int j : above)
                    if (a.footprint[j].covers(pt)) {
                        covered = true;
                        break;
                    }
                shown += !covered;
            }
            out[i].push_back(double(shown) / double(face.size()));
        }
    }
    return out;
}

std::vector<int> RanksOf(const CollagePlan &plan)
{
    const QList<int> order = DrawingOrder(plan);
    std::vector<int> rank(plan.photos.size());
    for (int r = 0; r < int(order.size()); ++r)
        rank[order[r]] = r;
    return rank;
}

FaceCheck CheckOf(const CollagePlan &plan, const std::vector<std::vector<double>> &visibility)
{
    FaceCheck check;
    for (int i = 0; i < int(visibility.size()); ++i)
        for (double v : visibility[i]) {
            ++check.faces;
            if (v < FaceVisibleShare) {
                ++check.hidden;
                if (!check.hiddenFiles.contains(plan.photos[i].file))
                    check.hiddenFiles.append(plan.photos[i].file);
            }
        }
    return check;
}

// The adjustment's own model of a plan: each photo's footprint and face sample points, which
// neighbour covers which samples of which face (a 36-bit mask per face and neighbour, kept up to
// date as photos move or trade pictures), and a drawing key per photo. A change is tried by
// recounting the hidden faces of the photos it touches only, so thousands of trials stay cheap
// on a poster of 500 photos.
class FaceArranger {
public:
    FaceArranger(CollagePlan &plan, const FaceMoveLimits &limits)
        : plan_(plan), n_(int(plan.photos.size())), maxShift_(limits.maxShift)
    {
        if (!limits.shape.isNull())
            shape_ = limits.shape.convertToFormat(QImage::Format_Grayscale8);
        const std::vector<int> rank = RanksOf(plan);
        base_.resize(n_);
        photos_.resize(n_);
        changed_.assign(n_, 0);
        tried_.assign(n_, -1);
        SetKeys(std::vector<double>(rank.begin(), rank.end()));
        for (int i = 0; i < n_; ++i) {
            PlannedPhoto &p = plan.photos[i];
            base_[i] = {p.x, p.y, p.rotation, p.pinned};
            if (!p.pinned && HasFaces(i))
                p.rotation = std::clamp(p.rotation, -MaxFaceRotation, MaxFaceRotation);
        }
        for (int i = 0; i < n_; ++i) {
            Shape(i);
            onShape_.push_back(OnShape(i));
        }
        FindNear();
        for (int i = 0; i < n_; ++i)
            Link(i);
    }

    int Hidden(int i) const
    {
        int hidden = 0;
        const Photo &ph = photos_[i];
        for (int f = 0; f < int(ph.page.size()); ++f)
            hidden += IsHidden(std::popcount(Covered(i, f)));
        return hidden;
    }
    int TotalHidden() const
    {
        int hidden = 0;
        for (int i = 0; i < n_; ++i)
            hidden += Hidden(i);
        return hidden;
    }

    // Brings faces cut by the page edge back in, then orders the photos so that each lies above
    // those that cover its faces.
    void Start()
    {
        for (int i = 0; i < n_; ++i) {
            if (base_[i].pinned || photos_[i].page.empty())
                continue;
            const QPoint shift = EdgeShift(i);
            if (!shift.isNull())
                MoveTo(i, base_[i].x + shift.x(), base_[i].y + shift.y());
        }
        const std::vector<double> planned = key_;
        const int before = TotalHidden();
        FaceOrder();
        if (TotalHidden() >= before)
            SetKeys(planned);
    }

    // Rounds of trials on the photos whose faces are still hidden: raising the photo over its
    // covers, lowering a cover under it, moving it or its covers aside, trading its picture.
    // Only a trial that hides fewer faces in all is kept. The number of trials is bounded.
    void Improve(int budget)
    {
        trials_ = budget;
        tradeTrials_ = std::clamp(kTradeWork / std::max(1, n_), 600, 3000);
        for (int round = 0; round < 4 && trials_ > 0; ++round) {
            bool better = false;
            RankTrades();
            for (int i = 0; i < n_ && trials_ > 0; ++i) {
                if (Hidden(i) == 0 || (round > 0 && !ChangedAround(i)))
                    continue;
                tried_[i] = clock_;
                better |= TryRaise(i);
                if (Hidden(i) == 0)
                    continue;
                better |= TryLowerCovers(i);
                if (Hidden(i) == 0)
                    continue;
                better |= TryMoves(i);
                if (Hidden(i) == 0)
                    continue;
                better |= TryTrades(i);
            }
            Renumber();
            if (!better)
                break;
        }
    }

    // Whether anything around photo i changed since its trials last failed: if not, they would
    // fail again.
    bool ChangedAround(int i) const
    {
        for (int k : Around(i))
            if (changed_[k] > tried_[i])
                return true;
        return false;
    }
    void Touch(int i) { changed_[i] = ++clock_; }

    void WriteBack()
    {
        std::vector<int> order(n_);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return key_[a] < key_[b]; });
        for (int r = 0; r < n_; ++r)
            plan_.photos[order[r]].stack = r;
    }

private:
    struct Base {
        int x = 0, y = 0, rotation = 0;
        bool pinned = false;
    };
    struct Cover {
        int j = 0;
        std::vector<std::uint64_t> masks; // per face of the photo: the samples j covers
    };
    struct Photo {
        Footprint footprint;
        std::vector<Samples> samples;                                  // per face
        std::vector<Box> sampleBounds;                                 // per face
        std::vector<std::uint64_t> page;                               // per face: samples off the page
        Box faceBounds;
        std::vector<Cover> covers; // every photo whose box meets this one's
    };

    static bool IsHidden(int coveredSamples)
    {
        constexpr int all = kSamples * kSamples;
        return double(all - coveredSamples) / all < FaceVisibleShare;
    }

    const PictureFaces *FacesAt(int i) const { return FacesOf(plan_, plan_.photos[i]); }
    bool HasFaces(int i) const
    {
        const PictureFaces *f = FacesAt(i);
        return f && !f->boxes.isEmpty();
    }

    std::uint64_t Covered(int i, int f) const
    {
        const Photo &ph = photos_[i];
        std::uint64_t m = ph.page[f];
        for (const Cover &c : ph.covers)
            if (Above(c.j, i))
                m |= c.masks[f];
        return m;
    }
    bool Above(int j, int i) const { return key_[j] > key_[i] || (key_[j] == key_[i] && j > i); }

    // Footprint, samples and page masks of photo i as it now lies.
    void Shape(int i)
    {
        Photo &ph = photos_[i];
        const PictureFaces *faces = FacesAt(i);
        ph.footprint = FootprintOf(plan_.photos[i], faces ? faces->picture : QSize());
        ph.samples.clear();
        ph.sampleBounds.clear();
        ph.page.clear();
        ph.faceBounds = Box{};
        if (!faces)
            return;
        const Box page{0, 0, double(plan_.width), double(plan_.height)};
        // A group's faces also count together, as one more: a face the search missed between two
        // it found is then kept in view with them.
        QList<QRectF> boxes = faces->boxes;
        if (boxes.size() >= 2) {
            QRectF band;
            for (const QRectF &f : faces->boxes)
                band = band.isNull() ? f : band | f;
            boxes.append(band);
        }
        for (const QRectF &box : boxes) {
            const Samples s = FaceSamples(ph.footprint, box);
            std::uint64_t off = 0;
            for (int k = 0; k < int(s.size()); ++k)
                if (!page.contains(s[k]))
                    off |= std::uint64_t(1) << k;
            ph.samples.push_back(s);
            ph.sampleBounds.push_back(BoundsOf(s));
            ph.page.push_back(off);
            ph.faceBounds = ph.faceBounds.united(ph.sampleBounds.back());
        }
    }

    // The samples of photo i's faces that photo j covers.
    std::vector<std::uint64_t> Masks(int i, int j) const
    {
        const Photo &ph = photos_[i];
        const Footprint &cover = photos_[j].footprint;
        std::vector<std::uint64_t> out(ph.samples.size(), 0);
        if (ph.samples.empty() || !cover.bounds.intersects(ph.faceBounds))
            return out;
        for (int f = 0; f < int(ph.samples.size()); ++f) {
            if (!cover.bounds.intersects(ph.sampleBounds[f]))
                continue;
            out[f] = CoveredSamples(cover, ph.samples[f]);
        }
        return out;
    }

    void Unlink(int i)
    {
        for (const Cover &c : photos_[i].covers) {
            std::vector<Cover> &theirs = photos_[c.j].covers;
            theirs.erase(std::remove_if(theirs.begin(), theirs.end(), [i](const Cover &x) { return x.j == i; }),
                         theirs.end());
        }
        photos_[i].covers.clear();
    }

    // The photos each photo may ever meet, whatever pictures the two trade and however far they
    // move: a sweep over the planned centres.
    void FindNear()
    {
        QSize widest, tallest;
        for (const PictureFaces &f : plan_.faces) {
            if (!f.picture.isValid() || IsExtremeAspect(f.picture))
                continue;
            if (!widest.isValid() || double(f.picture.width()) / f.picture.height() >
                                         double(widest.width()) / widest.height())
                widest = f.picture;
            if (!tallest.isValid() || double(f.picture.height()) / f.picture.width() >
                                          double(tallest.height()) / tallest.width())
                tallest = f.picture;
        }
        double reach = 0;
        for (int i = 0; i < n_; ++i) {
            for (const QSize &picture : {QSize(), widest, tallest}) {
                const QSizeF d = DrawnSize(plan_.photos[i], picture);
                reach = std::max(reach, std::hypot(d.width(), d.height()) / 2 + Limit(i) * M_SQRT2);
            }
        }
        std::vector<int> byX(n_);
        std::iota(byX.begin(), byX.end(), 0);
        auto cx = [this](int i) { return base_[i].x + plan_.photos[i].width / 2.0; };
        auto cy = [this](int i) { return base_[i].y + plan_.photos[i].height / 2.0; };
        std::sort(byX.begin(), byX.end(), [&](int a, int b) { return cx(a) < cx(b); });
        near_.assign(n_, {});
        for (int a = 0; a < n_; ++a)
            for (int b = a + 1; b < n_ && cx(byX[b]) - cx(byX[a]) <= 2 * reach; ++b) {
                const int i = byX[a], j = byX[b];
                if (std::abs(cy(i) - cy(j)) <= 2 * reach) {
                    near_[i].push_back(j);
                    near_[j].push_back(i);
                }
            }
        for (std::vector<int> &list : near_)
            std::sort(list.begin(), list.end());
    }

    // The planned box's share on the shape, in 25ths (a 5 x 5 grid), as the place is judged.
    int OnShape(int i) const { return OnShape(i, QPoint(plan_.photos[i].x, plan_.photos[i].y)); }
    int OnShape(int i, QPoint at) const
    {
        if (shape_.isNull())
            return 0;
        PlannedPhoto p = plan_.photos[i];
        p.x = at.x();
        p.y = at.y();
        const double gx = double(shape_.width()) / plan_.width, gy = double(shape_.height()) / plan_.height;
        int on = 0;
        for (int v = 0; v < 5; ++v)
            for (int u = 0; u < 5; ++u) {
                const int x = int((p.x + p.width * (u + 0.5) / 5) * gx), y = int((p.y + p.height * (v + 0.5) / 5) * gy);
                on += x >= 0 && y >= 0 && x < shape_.width() && y < shape_.height() &&
                      shape_.constScanLine(y)[x] < 128;
            }
        return on;
    }

    // Finds i's neighbours and the masks both ways. Neighbours of a lower number were linked to
    // i when they were linked themselves, at construction.
    void Link(int i, bool all = false)
    {
        const Box bounds = photos_[i].footprint.bounds;
        for (int j : near_[i]) {
            if ((!all && j < i) || !photos_[j].footprint.bounds.intersects(bounds))
                continue;
            photos_[i].covers.push_back({j, Masks(i, j)});
            photos_[j].covers.push_back({i, Masks(j, i)});
        }
    }

    void Relink(int i)
    {
        Unlink(i);
        Shape(i);
        Link(i, true);
    }

    // A move is a shift: the face samples shift with the photo instead of being placed anew.
    void MoveTo(int i, int x, int y)
    {
        PlannedPhoto &p = plan_.photos[i];
        const double dx = x - p.x, dy = y - p.y;
        p.x = x;
        p.y = y;
        Unlink(i);
        Photo &ph = photos_[i];
        const PictureFaces *faces = FacesAt(i);
        ph.footprint = FootprintOf(p, faces ? faces->picture : QSize());
        const Box page{0, 0, double(plan_.width), double(plan_.height)};
        auto shift = [dx, dy](Box &b) { b = {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy}; };
        for (int f = 0; f < int(ph.samples.size()); ++f) {
            std::uint64_t off = 0;
            for (int k = 0; k < int(ph.samples[f].size()); ++k) {
                QPointF &pt = ph.samples[f][k];
                pt = QPointF(pt.x() + dx, pt.y() + dy);
                if (!page.contains(pt))
                    off |= std::uint64_t(1) << k;
            }
            ph.page[f] = off;
            shift(ph.sampleBounds[f]);
        }
        if (!ph.faceBounds.empty())
            shift(ph.faceBounds);
        Link(i, true);
    }

    // i and the photos it meets: whose hidden faces a change of i can alter.
    std::vector<int> Around(int i) const
    {
        std::vector<int> out{i};
        for (const Cover &c : photos_[i].covers)
            out.push_back(c.j);
        return out;
    }
    int HiddenOf(std::vector<int> set) const
    {
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        int hidden = 0;
        for (int k : set)
            hidden += Hidden(k);
        return hidden;
    }

    // The shift that brings the faces of i, cut by the page edge, inside it: at most a quarter of
    // its box's shorter side on each axis.
    QPoint EdgeShift(int i) const
    {
        const Box b = photos_[i].faceBounds;
        const int limit = Limit(i);
        auto shift = [limit](double low, double high, double pageHigh) {
            double d = 0;
            if (low < 0 && high <= pageHigh)
                d = std::min(-low, pageHigh - high);
            else if (high > pageHigh && low >= 0)
                d = -std::min(high - pageHigh, low);
            return int(std::clamp(std::round(d + (d > 0 ? 1 : d < 0 ? -1 : 0)), double(-limit), double(limit)));
        };
        return {shift(b.x0, b.x1, plan_.width), shift(b.y0, b.y1, plan_.height)};
    }

    // How far photo i may move from its planned place on each axis.
    int Limit(int i) const
    {
        return maxShift_ >= 0 ? maxShift_ : std::min(plan_.photos[i].width, plan_.photos[i].height) / 4;
    }

    // A drawing order that puts every photo above those covering its faces, keeping the planned
    // order wherever nothing asks otherwise. Where covers go round in a circle, the photo that
    // waits for the fewest covers goes first.
    void FaceOrder()
    {
        std::vector<int> waiting(n_, 0);
        std::vector<std::vector<int>> after(n_);
        for (int i = 0; i < n_; ++i)
            for (const Cover &c : photos_[i].covers)
                if (std::any_of(c.masks.begin(), c.masks.end(), [](std::uint64_t m) { return m != 0; })) {
                    ++waiting[i];
                    after[c.j].push_back(i);
                }
        using Entry = std::tuple<int, double, int>; // covers waited for, planned key, photo
        std::set<Entry> queue;
        for (int i = 0; i < n_; ++i)
            queue.insert({waiting[i], key_[i], i});
        std::vector<bool> done(n_, false);
        std::vector<double> keys(n_);
        for (int r = 0; r < n_; ++r) {
            const int i = std::get<2>(*queue.begin());
            queue.erase(queue.begin());
            done[i] = true;
            keys[i] = r;
            for (int k : after[i])
                if (!done[k]) {
                    queue.erase({waiting[k], key_[k], k});
                    --waiting[k];
                    queue.insert({waiting[k], key_[k], k});
                }
        }
        SetKeys(keys);
    }

    void SetKeys(const std::vector<double> &keys)
    {
        key_ = keys;
        ordered_.clear();
        for (int i = 0; i < n_; ++i)
            ordered_.insert({key_[i], i});
    }
    void SetKey(int i, double key)
    {
        ordered_.erase({key_[i], i});
        key_[i] = key;
        ordered_.insert({key, i});
    }
    void Renumber()
    {
        std::vector<int> order(n_);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return key_[a] < key_[b]; });
        std::vector<double> keys(n_);
        for (int r = 0; r < n_; ++r)
            keys[order[r]] = r;
        SetKeys(keys);
    }
    // A key just above j's: between it and the next key up.
    double JustAbove(int j) const
    {
        const auto next = std::next(ordered_.find({key_[j], j}));
        return next == ordered_.end() ? key_[j] + 1 : (key_[j] + next->first) / 2;
    }
    double JustBelow(int j) const
    {
        const auto at = ordered_.find({key_[j], j});
        return at == ordered_.begin() ? key_[j] - 1 : (key_[j] + std::prev(at)->first) / 2;
    }

    // Keeps a key change of photo i if it hides fewer faces.
    bool TryKey(int i, double key)
    {
        --trials_;
        const std::vector<int> around = Around(i);
        const int before = HiddenOf(around);
        const double old = key_[i];
        SetKey(i, key);
        if (HiddenOf(around) < before) {
            Touch(i);
            return true;
        }
        SetKey(i, old);
        return false;
    }

    std::vector<int> CoversOf(int i) const
    {
        std::vector<int> out;
        const Photo &ph = photos_[i];
        for (const Cover &c : ph.covers)
            if (Above(c.j, i) && std::any_of(c.masks.begin(), c.masks.end(), [](std::uint64_t m) { return m != 0; }))
                out.push_back(c.j);
        return out;
    }

    bool TryRaise(int i)
    {
        const std::vector<int> covers = CoversOf(i);
        if (covers.empty())
            return false;
        const int top = *std::max_element(covers.begin(), covers.end(),
                                          [this](int a, int b) { return key_[a] < key_[b]; });
        return TryKey(i, JustAbove(top));
    }

    bool TryLowerCovers(int i)
    {
        bool better = false;
        for (int j : CoversOf(i)) {
            if (trials_ <= 0)
                break;
            better |= TryKey(j, JustBelow(i));
        }
        return better;
    }

    // The hidden faces a change gains: `change` is made, measured over the photos around the
    // places touched before and after it, and undone by `undo`.
    template <typename Change, typename Undo>
    int Gain(std::vector<int> touched, Change change, Undo undo)
    {
        std::vector<int> set;
        for (int t : touched) {
            const std::vector<int> a = Around(t);
            set.insert(set.end(), a.begin(), a.end());
        }
        change();
        for (int t : touched) {
            const std::vector<int> a = Around(t);
            set.insert(set.end(), a.begin(), a.end());
        }
        const int after = HiddenOf(set);
        undo();
        return HiddenOf(set) - after;
    }

    // Moves photo k (at most maxShift from its planned place) where that hides the fewest faces
    // around both places, if fewer than now.
    bool TryPlaces(int k, const std::vector<QPoint> &offsets)
    {
        if (base_[k].pinned)
            return false;
        const QPoint from(plan_.photos[k].x, plan_.photos[k].y);
        int bestGain = 0;
        QPoint bestAt = from;
        for (const QPoint &o : offsets) {
            if (trials_ <= 0)
                break;
            const int limit = Limit(k);
            const QPoint to(std::clamp(from.x() + o.x(), base_[k].x - limit, base_[k].x + limit),
                            std::clamp(from.y() + o.y(), base_[k].y - limit, base_[k].y + limit));
            if (to == from || (!shape_.isNull() && OnShape(k, to) < onShape_[k]))
                continue;
            --trials_;
            const int gain = MoveGain(k, to);
            if (gain > bestGain) {
                bestGain = gain;
                bestAt = to;
            }
        }
        if (bestGain <= 0)
            return false;
        MoveTo(k, bestAt.x(), bestAt.y());
        Touch(k);
        return true;
    }

    // The hidden faces moving photo k to `to` would gain, measured without moving it: k's shifted
    // samples against its neighbours there, and their samples against k's shifted footprint.
    int MoveGain(int k, QPoint to)
    {
        const PlannedPhoto &p = plan_.photos[k];
        const double dx = to.x() - p.x, dy = to.y() - p.y;
        const Photo &ph = photos_[k];
        Footprint fp = ph.footprint;
        fp.cx += dx;
        fp.cy += dy;
        fp.bounds = {fp.bounds.x0 + dx, fp.bounds.y0 + dy, fp.bounds.x1 + dx, fp.bounds.y1 + dy};
        const int faces = int(ph.samples.size());
        const Box page{0, 0, double(plan_.width), double(plan_.height)};
        std::vector<std::uint64_t> mine(faces, 0); // k's faces covered at the new place
        Box faceBounds = ph.faceBounds;
        if (!faceBounds.empty())
            faceBounds = {faceBounds.x0 + dx, faceBounds.y0 + dy, faceBounds.x1 + dx, faceBounds.y1 + dy};
        const bool onPage = faceBounds.empty() || (faceBounds.x0 >= page.x0 && faceBounds.x1 <= page.x1 &&
                                                   faceBounds.y0 >= page.y0 && faceBounds.y1 <= page.y1);
        for (int f = 0; f < faces && !onPage; ++f)
            for (int s = 0; s < int(ph.samples[f].size()); ++s)
                if (!page.contains(QPointF(ph.samples[f][s].x() + dx, ph.samples[f][s].y() + dy)))
                    mine[f] |= std::uint64_t(1) << s;
        // The photos whose hidden faces may change: k, its neighbours now and there.
        std::vector<int> set{k};
        for (const Cover &c : ph.covers)
            set.push_back(c.j);
        trialNear_.clear();
        for (int j : near_[k]) {
            if (!photos_[j].footprint.bounds.intersects(fp.bounds))
                continue;
            trialNear_.push_back(j);
            set.push_back(j);
            if (!Above(j, k) || faceBounds.empty() || !photos_[j].footprint.bounds.intersects(faceBounds))
                continue;
            // k's samples shifted against j, as j shifted back against k's samples.
            Footprint cover = photos_[j].footprint;
            cover.cx -= dx;
            cover.cy -= dy;
            cover.bounds = {cover.bounds.x0 - dx, cover.bounds.y0 - dy, cover.bounds.x1 - dx, cover.bounds.y1 - dy};
            for (int f = 0; f < faces; ++f)
                if (cover.bounds.intersects(ph.sampleBounds[f]))
                    mine[f] |= CoveredSamples(cover, ph.samples[f]);
        }
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        int before = 0, after = 0;
        for (int j : set) {
            before += Hidden(j);
            if (j == k) {
                for (int f = 0; f < faces; ++f)
                    after += IsHidden(std::popcount(mine[f]));
                continue;
            }
            // j's faces: its covers other than k as they are, and k at its new place.
            const Photo &other = photos_[j];
            const bool kAbove = Above(k, j) && std::binary_search(trialNear_.begin(), trialNear_.end(), j);
            for (int f = 0; f < int(other.samples.size()); ++f) {
                std::uint64_t m = other.page[f];
                for (const Cover &c : other.covers)
                    if (c.j != k && Above(c.j, j))
                        m |= c.masks[f];
                if (kAbove && fp.bounds.intersects(other.sampleBounds[f]))
                    m |= CoveredSamples(fp, other.samples[f]);
                after += IsHidden(std::popcount(m));
            }
        }
        return before - after;
    }
    // Offsets that take photo k away from the centre of photo j, a whole and half a step.
    std::vector<QPoint> AwayFrom(int k, int j) const
    {
        const Footprint &a = photos_[k].footprint, &b = photos_[j].footprint;
        const double dx = a.cx - b.cx, dy = a.cy - b.cy, len = std::hypot(dx, dy);
        const int step = Limit(k);
        std::vector<QPoint> out;
        if (len < 1e-9 || step == 0)
            return out;
        for (double s : {1.0, 0.5})
            out.emplace_back(int(std::lround(dx / len * step * s)), int(std::lround(dy / len * step * s)));
        if (std::abs(dx) > std::abs(dy))
            out.emplace_back(dx > 0 ? step : -step, 0);
        else
            out.emplace_back(0, dy > 0 ? step : -step);
        return out;
    }

    bool TryMoves(int i)
    {
        bool better = false;
        for (int j : CoversOf(i)) {
            if (trials_ <= 0 || Hidden(i) == 0)
                break;
            better |= TryPlaces(i, AwayFrom(i, j));
            if (Hidden(i) == 0)
                break;
            better |= TryPlaces(j, AwayFrom(j, i));
        }
        return better;
    }

    void SwapPictures(int i, int k)
    {
        std::swap(plan_.photos[i].file, plan_.photos[k].file);
        for (int x : {i, k}) {
            if (!base_[x].pinned)
                plan_.photos[x].rotation = HasFaces(x) ? std::clamp(base_[x].rotation, -MaxFaceRotation, MaxFaceRotation)
                                                       : base_[x].rotation;
            Relink(x);
        }
    }

    // The photos a picture with hidden faces may trade with, best first: photos without faces,
    // then those that lie on top of their neighbours. Taken once a round.
    void RankTrades()
    {
        std::vector<std::pair<int, int>> ranked;
        for (int k = 0; k < n_; ++k) {
            if (base_[k].pinned || plan_.photos[k].file.isEmpty())
                continue;
            int over = 0;
            for (const Cover &c : photos_[k].covers)
                over += Above(c.j, k);
            ranked.push_back({(HasFaces(k) ? 1000 : 0) + over, k});
        }
        std::sort(ranked.begin(), ranked.end());
        trades_.clear();
        for (const auto &r : ranked)
            trades_.push_back(r.second);
    }

    bool TryTrades(int i)
    {
        if (base_[i].pinned)
            return false;
        std::vector<int> candidates;
        for (int k : trades_) {
            if (int(candidates.size()) >= kTradeCandidates)
                break;
            if (k != i && plan_.photos[k].file != plan_.photos[i].file)
                candidates.push_back(k);
        }
        for (int k : candidates) {
            if (trials_ <= 0 || tradeTrials_ <= 0)
                break;
            --trials_;
            --tradeTrials_;
            if (Gain({i, k}, [&] { SwapPictures(i, k); }, [&] { SwapPictures(i, k); }) > 0) {
                SwapPictures(i, k);
                Touch(i);
                Touch(k);
                return true;
            }
        }
        return false;
    }

    CollagePlan &plan_;
    int n_ = 0;
    std::vector<Base> base_;
    std::vector<double> key_;
    std::set<std::pair<double, int>> ordered_; // the keys in drawing order
    std::vector<Photo> photos_;
    int maxShift_ = 0;
    QImage shape_;
    std::vector<int> onShape_;           // the planned place's share on the shape
    std::vector<std::vector<int>> near_; // per photo: the photos it may ever meet
    std::vector<int> trades_;
    // A clock of accepted changes: when each photo last changed, and when each was last tried.
    int clock_ = 0;
    std::vector<int> changed_, tried_;
    std::vector<int> trialNear_; // MoveGain's scratch
    int trials_ = 0;
    int tradeTrials_ = 0;
};

} // namespace

QList<double> FaceVisibility(const CollagePlan &plan)
{
    Arrangement a;
    Measure(plan, a);
    a.rank = RanksOf(plan);
    QList<double> out;
    for (const auto &faces : Visibility(plan, a))
        for (double v : faces)
            out.append(v);
    return out;
}

FaceCheck CheckFaces(const CollagePlan &plan)
{
    Arrangement a;
    Measure(plan, a);
    a.rank = RanksOf(plan);
    return CheckOf(plan, Visibility(plan, a));
}

FaceCheck KeepFacesVisible(CollagePlan &plan, const FaceMoveLimits &limits)
{
    const int n = int(plan.photos.size());
    bool anyFaces = false;
    for (const PlannedPhoto &p : plan.photos) {
        const PictureFaces *faces = FacesOf(plan, p);
        anyFaces = anyFaces || (faces && !faces->boxes.isEmpty());
    }
    if (!anyFaces)
        return {};
    FaceArranger arranger(plan, limits);
    arranger.Start();
    // Trials grow with the photos, not with their square: each one recounts a neighbourhood only.
    arranger.Improve(std::max(200, 10 * n));
    arranger.WriteBack();
    return CheckFaces(plan);
}

} // namespace mtv
