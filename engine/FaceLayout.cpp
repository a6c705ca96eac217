#include "engine/FaceLayout.h"

#include "engine/PhotoTreatment.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>
#include <vector>

namespace mtv {

namespace {

// Sample points per face side: a face is judged by the share of a 6 x 6 grid that shows.
constexpr int kSamples = 6;
// Trades of place tried per collage at most, so a crowd of faces cannot make the adjustment slow.
constexpr int kMaxTrades = 150;
constexpr int kTradeCandidates = 10;
constexpr int kMaxRaises = 40;

// Where a planned photo lies on the page: its centre, half sides and turn.
struct Footprint {
    double cx = 0, cy = 0, hw = 0, hh = 0, cs = 1, sn = 0;
    QRectF bounds;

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
    f.bounds = QRectF(f.cx - ex, f.cy - ey, 2 * ex, 2 * ey);
    return f;
}

// The sample points of one face on the page.
std::vector<QPointF> FaceSamples(const Footprint &f, const QRectF &face)
{
    std::vector<QPointF> out;
    out.reserve(kSamples * kSamples);
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
            const double u = face.x() + face.width() * (i + 0.5) / kSamples;
            const double v = face.y() + face.height() * (j + 0.5) / kSamples;
            out.push_back(f.toPage(-f.hw + 2 * f.hw * u, -f.hh + 2 * f.hh * v));
        }
    return out;
}

QRectF BoundsOf(const std::vector<QPointF> &points)
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const QPointF &p : points) {
        x0 = std::min(x0, p.x());
        y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x());
        y1 = std::max(y1, p.y());
    }
    return points.empty() ? QRectF() : QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// A plan photo as the adjustment sees it.
struct Slot {
    int baseX = 0, baseY = 0, baseRotation = 0, baseStack = 0;
    bool pinned = false;
};

struct Arrangement {
    std::vector<Footprint> footprint;
    std::vector<std::vector<std::vector<QPointF>>> samples; // per photo, per face
    std::vector<QRectF> faceBounds;                         // per photo: all its faces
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
        std::vector<QPointF> all;
        for (const QRectF &box : faces->boxes) {
            a.samples[i].push_back(FaceSamples(a.footprint[i], box));
            all.insert(all.end(), a.samples[i].back().begin(), a.samples[i].back().end());
        }
        a.faceBounds[i] = BoundsOf(all);
    }
}

// The visible share of every face, given each photo's drawing rank.
std::vector<std::vector<double>> Visibility(const CollagePlan &plan, const Arrangement &a)
{
    const int n = int(plan.photos.size());
    const QRectF page(0, 0, plan.width, plan.height);
    std::vector<std::vector<double>> out(n);
    for (int i = 0; i < n; ++i) {
        if (a.samples[i].empty())
            continue;
        std::vector<int> above;
        for (int j = 0; j < n; ++j)
            if (a.rank[j] > a.rank[i] && a.footprint[j].bounds.intersects(a.faceBounds[i]))
                above.push_back(j);
        for (const std::vector<QPointF> &face : a.samples[i]) {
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

int HiddenCount(const std::vector<std::vector<double>> &visibility)
{
    int hidden = 0;
    for (const auto &faces : visibility)
        for (double v : faces)
            hidden += v < FaceVisibleShare;
    return hidden;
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

// Turns and moves of the photos with faces, from their planned places.
void PlaceFaces(CollagePlan &plan, const std::vector<Slot> &places)
{
    const QRectF page(0, 0, plan.width, plan.height);
    for (int i = 0; i < int(plan.photos.size()); ++i) {
        PlannedPhoto &p = plan.photos[i];
        if (places[i].pinned)
            continue;
        p.x = places[i].baseX;
        p.y = places[i].baseY;
        p.rotation = places[i].baseRotation;
        const PictureFaces *faces = FacesOf(plan, p);
        if (!faces || faces->boxes.isEmpty())
            continue;
        p.rotation = std::clamp(p.rotation, -MaxFaceRotation, MaxFaceRotation);
        const Footprint f = FootprintOf(p, faces->picture);
        std::vector<QPointF> all;
        for (const QRectF &box : faces->boxes) {
            const std::vector<QPointF> s = FaceSamples(f, box);
            all.insert(all.end(), s.begin(), s.end());
        }
        const QRectF b = BoundsOf(all);
        const int limit = std::min(p.width, p.height) / 4;
        auto shift = [limit](double low, double high, double pageLow, double pageHigh) {
            double d = 0;
            if (low < pageLow && high <= pageHigh)
                d = std::min(pageLow - low, pageHigh - high);
            else if (high > pageHigh && low >= pageLow)
                d = -std::min(high - pageHigh, low - pageLow);
            return int(std::clamp(std::round(d + (d > 0   ? 1
                                                  : d < 0 ? -1
                                                          : 0)),
                                  double(-limit), double(limit)));
        };
        p.x += shift(b.left(), b.right(), page.left(), page.right());
        p.y += shift(b.top(), b.bottom(), page.top(), page.bottom());
    }
}

// A drawing order that puts every photo above those covering its faces, keeping the planned
// order wherever nothing asks otherwise. Where the covers go round in a circle, the photo whose
// faces the rest cover least goes first.
std::vector<int> FaceOrder(const CollagePlan &plan, const Arrangement &a, const std::vector<Slot> &places)
{
    const int n = int(plan.photos.size());
    // before[i]: photos that must be drawn before i, with the faces of i each one covers.
    std::vector<std::vector<std::pair<int, std::vector<int>>>> before(n);
    std::vector<std::vector<int>> after(n);
    std::vector<int> waiting(n, 0);
    for (int i = 0; i < n; ++i) {
        if (a.samples[i].empty())
            continue;
        for (int j = 0; j < n; ++j) {
            if (j == i || !a.footprint[j].bounds.intersects(a.faceBounds[i]))
                continue;
            std::vector<int> faces;
            for (int f = 0; f < int(a.samples[i].size()); ++f)
                for (const QPointF &pt : a.samples[i][f])
                    if (a.footprint[j].covers(pt)) {
                        faces.push_back(f);
                        break;
                    }
            if (!faces.empty()) {
                before[i].emplace_back(j, std::move(faces));
                after[j].push_back(i);
                ++waiting[i];
            }
        }
    }
    using Entry = std::pair<int, int>; // planned stack, photo
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> ready;
    for (int i = 0; i < n; ++i)
        if (waiting[i] == 0)
            ready.push({places[i].baseStack, i});
    std::vector<bool> done(n, false);
    std::vector<int> order;
    order.reserve(n);
    auto take = [&](int i) {
        done[i] = true;
        order.push_back(i);
        for (int k : after[i])
            if (!done[k] && --waiting[k] == 0)
                ready.push({places[k].baseStack, k});
    };
    while (int(order.size()) < n) {
        if (!ready.empty()) {
            const int i = ready.top().second;
            ready.pop();
            if (!done[i])
                take(i);
            continue;
        }
        int best = -1, bestLost = 0;
        for (int i = 0; i < n; ++i) {
            if (done[i])
                continue;
            std::vector<bool> lost(a.samples[i].size(), false);
            for (const auto &[j, faces] : before[i])
                if (!done[j])
                    for (int f : faces)
                        lost[f] = true;
            const int count = int(std::count(lost.begin(), lost.end(), true));
            if (best < 0 || count < bestLost ||
                (count == bestLost && places[i].baseStack < places[best].baseStack)) {
                best = i;
                bestLost = count;
            }
        }
        waiting[best] = 0;
        take(best);
    }
    std::vector<int> rank(n);
    for (int r = 0; r < n; ++r)
        rank[order[r]] = r;
    return rank;
}

// Places, orders and measures the plan as it now stands; returns its hidden faces. The order is
// the one that hides fewer of the planned order and the face order, then improved by raising a
// photo whose faces are still hidden to the top wherever that hides fewer in all.
int Arrange(CollagePlan &plan, const std::vector<Slot> &places, Arrangement &a,
            std::vector<std::vector<double>> *visibility, int raises)
{
    PlaceFaces(plan, places);
    Measure(plan, a);
    const int n = int(plan.photos.size());
    std::vector<int> planned(n);
    for (int i = 0; i < n; ++i)
        planned[i] = places[i].baseStack;
    a.rank = planned;
    std::vector<std::vector<double>> v = Visibility(plan, a);
    int hidden = HiddenCount(v);
    if (hidden > 0) {
        a.rank = FaceOrder(plan, a, places);
        std::vector<std::vector<double>> ordered = Visibility(plan, a);
        const int orderedHidden = HiddenCount(ordered);
        if (orderedHidden < hidden) {
            hidden = orderedHidden;
            v = std::move(ordered);
        } else {
            a.rank = planned;
        }
    }
    for (int i = 0, tries = 0; i < n && hidden > 0 && tries < raises; ++i) {
        if (std::none_of(v[i].begin(), v[i].end(), [](double s) { return s < FaceVisibleShare; }))
            continue;
        ++tries;
        const std::vector<int> kept = a.rank;
        for (int j = 0; j < n; ++j)
            if (a.rank[j] > kept[i])
                --a.rank[j];
        a.rank[i] = n - 1;
        std::vector<std::vector<double>> raised = Visibility(plan, a);
        const int raisedHidden = HiddenCount(raised);
        if (raisedHidden < hidden) {
            hidden = raisedHidden;
            v = std::move(raised);
        } else {
            a.rank = kept;
        }
    }
    if (visibility)
        *visibility = std::move(v);
    return hidden;
}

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

FaceCheck KeepFacesVisible(CollagePlan &plan)
{
    const int n = int(plan.photos.size());
    std::vector<Slot> places(n);
    const std::vector<int> planned = RanksOf(plan);
    bool anyFaces = false;
    for (int i = 0; i < n; ++i) {
        const PlannedPhoto &p = plan.photos[i];
        places[i] = {p.x, p.y, p.rotation, planned[i], p.pinned};
        const PictureFaces *faces = FacesOf(plan, p);
        anyFaces = anyFaces || (faces && !faces->boxes.isEmpty());
    }
    if (!anyFaces)
        return {};

    // Every trial measures all pairs of photos: the number of trials shrinks with their square, so
    // a poster of 500 photos is adjusted in a small part of its render time.
    const int budget = std::clamp(int(3'000'000 / std::max<qint64>(1, qint64(n) * n)), 2, kMaxTrades);
    Arrangement a;
    std::vector<std::vector<double>> visibility;
    int hidden = Arrange(plan, places, a, &visibility, 0);

    // Trades: a photo whose faces are still hidden swaps pictures with a faceless photo that
    // little else overlaps, as long as that hides fewer faces in all.
    auto hasFaces = [&plan](int i) {
        const PictureFaces *f = FacesOf(plan, plan.photos[i]);
        return f && !f->boxes.isEmpty();
    };
    std::vector<int> overlaps(n, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            overlaps[i] += j != i && a.footprint[i].bounds.intersects(a.footprint[j].bounds);
    int trades = 0;
    for (int i = 0; i < n && hidden > 0 && trades < budget; ++i) {
        if (places[i].pinned || visibility[i].empty() ||
            std::none_of(visibility[i].begin(), visibility[i].end(),
                         [](double v) { return v < FaceVisibleShare; }))
            continue;
        std::vector<int> candidates;
        for (int k = 0; k < n; ++k)
            if (k != i && !places[k].pinned && !hasFaces(k) && !plan.photos[k].file.isEmpty())
                candidates.push_back(k);
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&overlaps](int x, int y) { return overlaps[x] < overlaps[y]; });
        if (int(candidates.size()) > kTradeCandidates)
            candidates.resize(kTradeCandidates);
        for (int k : candidates) {
            if (trades++ >= budget)
                break;
            std::swap(plan.photos[i].file, plan.photos[k].file);
            Arrangement trial;
            std::vector<std::vector<double>> trialVisibility;
            const int trialHidden = Arrange(plan, places, trial, &trialVisibility, 0);
            if (trialHidden < hidden) {
                hidden = trialHidden;
                a = std::move(trial);
                visibility = std::move(trialVisibility);
                break;
            }
            std::swap(plan.photos[i].file, plan.photos[k].file);
        }
    }
    // Back to the best arrangement found (a refused trade left the trial's moves behind), with the
    // raises that improve its order.
    Arrange(plan, places, a, &visibility, std::min(budget, kMaxRaises));
    for (int i = 0; i < n; ++i)
        plan.photos[i].stack = a.rank[i];
    return CheckOf(plan, visibility);
}

} // namespace mtv
