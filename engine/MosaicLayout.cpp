#include "engine/MosaicLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mtv {

namespace {

// A cell is laid where at least this share of it lies on the shape.
constexpr double OnShapeShare = 0.97;
// Pictures looked ahead for one that closes a band's span within the crop limit.
constexpr int LookAhead = 24;
// The longer side of the grid a page with kept boxes is filled on.
constexpr int KeptGridSide = 1200;

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// A row's scale t (box width over the picture's width at the row's height)
// crops 1 - min(t, 1 / t): within the limit when t lies in [1 - c, 1 / (1 - c)].
struct ScaleBounds {
    double low, high;
    explicit ScaleBounds(double cropLimit)
        : low(1.0 - std::clamp(cropLimit, 0.0, 0.5)), high(1.0 / (1.0 - std::clamp(cropLimit, 0.0, 0.5)))
    {
    }
    bool holds(double t) const { return t >= low - 1e-12 && t <= high + 1e-12; }
    double clamp(double t) const { return std::clamp(t, low, high); }
};

double Badness(double t)
{
    return t > 0 ? std::abs(std::log(t)) : std::numeric_limits<double>::infinity();
}

// ---- the page: rows that fill the page's width, scaled together to its height ----

struct RowPlan {
    std::vector<int> breaks; // end index (exclusive) of each row
    double t = 1;            // the common scale of the rows' heights
    double badness = std::numeric_limits<double>::infinity();
};

// A row holding a favourite aims at this much of the even height, so it holds
// fewer photos and each of them is larger.
constexpr double FavouriteRow = 2.0;

// The best split of the pictures, in order, into rows laid across width w with
// the given gap, so that their heights add up to height h. Rows are balanced
// around an even height (taller for favourites) by dynamic programming for a
// few row counts.
RowPlan PlanRows(double w, double h, double gap, const std::vector<double> &aspects,
                 const std::vector<char> &favourites)
{
    const int n = int(aspects.size());
    std::vector<double> prefix(n + 1, 0.0);
    std::vector<int> favouritesBefore(n + 1, 0);
    for (int i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i] + aspects[i];
        favouritesBefore[i + 1] = favouritesBefore[i] + (favourites[i] != 0);
    }
    const auto rowHeight = [&](int from, int to) {
        return (w - (to - from - 1) * gap) / (prefix[to] - prefix[from]);
    };
    RowPlan best;
    const int estimate = std::max(1, int(std::lround(std::sqrt(h * prefix[n] / w))));
    for (int rows = std::max(1, estimate - 3); rows <= std::min(n, estimate + 3); ++rows) {
        const double target = (h - (rows - 1) * gap) / rows;
        if (target <= 0)
            break;
        // A row holds at most a few times its share, which keeps the table small.
        const int longest = std::min(n, 3 * ((n + rows - 1) / rows) + 3);
        const double inf = std::numeric_limits<double>::infinity();
        std::vector<double> cost(size_t(n + 1) * (rows + 1), inf);
        std::vector<int> from(size_t(n + 1) * (rows + 1), -1);
        const auto at = [rows](int i, int r) { return size_t(i) * (rows + 1) + r; };
        cost[at(0, 0)] = 0;
        for (int r = 1; r <= rows; ++r)
            for (int i = r; i <= n - (rows - r); ++i)
                for (int j = std::max(r - 1, i - longest); j < i; ++j) {
                    const double before = cost[at(j, r - 1)];
                    if (before == inf)
                        continue;
                    const double rh = rowHeight(j, i);
                    if (rh <= 0)
                        continue;
                    const double aim =
                        favouritesBefore[i] > favouritesBefore[j] ? target * FavouriteRow : target;
                    const bool favourite = favouritesBefore[i] > favouritesBefore[j];
                    const double d = (rh - aim) / aim;
                    // A favourite's row counts more than the others' evenness.
                    const double c = before + (favourite ? 4.0 : 1.0) * d * d;
                    if (c < cost[at(i, r)]) {
                        cost[at(i, r)] = c;
                        from[at(i, r)] = j;
                    }
                }
        if (cost[at(n, rows)] == inf)
            continue;
        RowPlan plan;
        plan.breaks.resize(rows);
        double natural = 0;
        for (int i = n, r = rows; r > 0; --r) {
            plan.breaks[r - 1] = i;
            const int j = from[at(i, r)];
            natural += rowHeight(j, i);
            i = j;
        }
        plan.t = (h - (rows - 1) * gap) / natural;
        plan.badness = Badness(plan.t);
        if (plan.badness < best.badness)
            best = std::move(plan);
    }
    return best;
}

// Cells of a row plan over width w x height h at (x0, y0); boxes only.
// An unfillable plan keeps the photos' proportions within the limit and an even border.
QList<QRectF> RowBoxes(const RowPlan &plan, double x0, double y0, double w, double h, double gap,
                       const std::vector<double> &aspects, const ScaleBounds &bounds, bool *filled)
{
    const double t = bounds.clamp(plan.t);
    *filled = bounds.holds(plan.t);
    std::vector<double> heights;
    double total = 0;
    int start = 0;
    for (const int end : plan.breaks) {
        double a = 0;
        for (int i = start; i < end; ++i)
            a += aspects[i];
        heights.push_back((w - (end - start - 1) * gap) / a * t);
        total += heights.back();
        start = end;
    }
    total += (int(plan.breaks.size()) - 1) * gap;
    // Too tall: everything shrinks, the rows keep their gaps and are centred across.
    const double shrink =
        total > h ? (h - (int(plan.breaks.size()) - 1) * gap) / (total - (int(plan.breaks.size()) - 1) * gap)
                  : 1.0;
    const double used = total > h ? h : total;
    double y = y0 + (h - used) / 2;
    QList<QRectF> boxes;
    start = 0;
    for (size_t r = 0; r < plan.breaks.size(); ++r) {
        const int end = plan.breaks[r];
        const double rh = heights[r] * shrink;
        double a = 0;
        for (int i = start; i < end; ++i)
            a += aspects[i];
        const double photos = (w - (end - start - 1) * gap) * shrink;
        const double rowWidth = photos + (end - start - 1) * gap;
        double x = x0 + (w - rowWidth) / 2;
        for (int i = start; i < end; ++i) {
            const double bw = photos * aspects[i] / a;
            boxes.append(QRectF(x, y, bw, rh));
            x += bw + gap;
        }
        y += rh + gap;
        start = end;
    }
    return boxes;
}

// ---- bands: a shape (or a page around kept boxes) filled row band by row band ----

class BandFiller {
public:
    BandFiller(const std::vector<unsigned char> &inside, QSize grid, const MosaicRequest &request)
        : request_(request), gw_(grid.width()), gh_(grid.height()), bounds_(request.cropLimit)
    {
        sx_ = gw_ > 0 ? request.page.width() / gw_ : 1.0;
        sy_ = gh_ > 0 ? request.page.height() / gh_ : 1.0;
        prefix_.assign(size_t(gw_) * (gh_ + 1), 0);
        top_ = gh_;
        bottom_ = 0;
        for (int x = 0; x < gw_; ++x) {
            int *column = &prefix_[size_t(x) * (gh_ + 1)];
            for (int y = 0; y < gh_; ++y) {
                const bool in = inside[size_t(y) * gw_ + x] != 0;
                column[y + 1] = column[y] + in;
                if (in) {
                    top_ = std::min(top_, y);
                    bottom_ = std::max(bottom_, y + 1);
                }
            }
        }
    }

    bool empty() const { return bottom_ <= top_; }
    double extent() const { return (bottom_ - top_) * sy_; }

    struct Result {
        QList<MosaicCell> cells;
        int used = 0;
        bool ranOut = false;
        double area = 0;
    };

    // Fills the bands of height h with the pictures of pool, in order; phase (0..1)
    // places the bands within the height the shape leaves over (0.5: centred).
    Result fill(double h, const std::vector<int> &pool, double phase = 0.5) const
    {
        Result out;
        std::vector<char> taken(pool.size(), 0);
        size_t cursor = 0;
        const double gap = request_.gap;
        const double span = extent();
        const int bands = std::max(1, int(std::floor((span + gap) / (h + gap))));
        const double first = top_ * sy_ + (span + gap - bands * (h + gap)) * phase;
        for (int b = 0; b < bands; ++b) {
            const double y = first + b * (h + gap);
            const int r0 = std::clamp(int(std::floor(y / sy_)), 0, gh_);
            const int r1 = std::clamp(int(std::ceil((y + h) / sy_ - 1e-9)), 0, gh_);
            if (r1 <= r0)
                continue;
            const int need = int(std::ceil(OnShapeShare * (r1 - r0) - 1e-9));
            int x = 0;
            while (x < gw_) {
                while (x < gw_ && count(x, r0, r1) < need)
                    ++x;
                const int a = x;
                while (x < gw_ && count(x, r0, r1) >= need)
                    ++x;
                if (x > a && !fillSpan(a * sx_, x * sx_, y, h, pool, taken, cursor, out))
                    return out;
            }
        }
        return out;
    }

private:
    int count(int x, int r0, int r1) const
    {
        const int *column = &prefix_[size_t(x) * (gh_ + 1)];
        return column[r1] - column[r0];
    }

    // Lays one run of photos across [left, right) at height h; false when the pool ran out.
    bool fillSpan(double left, double right, double y, double h, const std::vector<int> &pool,
                  std::vector<char> &taken, size_t &cursor, Result &out) const
    {
        const double gap = request_.gap;
        const double width = right - left;
        const auto aspect = [&](size_t k) { return request_.pictures[pool[k]].aspect; };
        const auto scale = [&](double aspects, int n) { return (width - (n - 1) * gap) / (h * aspects); };
        const auto nextFree = [&](size_t from) {
            while (from < pool.size() && taken[from])
                ++from;
            return from;
        };
        std::vector<size_t> run;
        double sum = 0;
        bool more = true;
        while (true) {
            cursor = nextFree(cursor);
            if (cursor >= pool.size()) {
                out.ranOut = true;
                more = false;
                break;
            }
            const int n = int(run.size());
            if (h * (sum + aspect(cursor)) + n * gap <= width) {
                taken[cursor] = 1;
                run.push_back(cursor);
                sum += aspect(cursor);
                continue;
            }
            // The next picture overshoots: close the run as it is, or with the one
            // picture among the next few that needs the least crop.
            double best = n > 0 && bounds_.holds(scale(sum, n)) ? Badness(scale(sum, n)) : -1;
            size_t pick = pool.size();
            int looked = 0;
            for (size_t k = cursor; k < pool.size() && looked < LookAhead; k = nextFree(k + 1), ++looked) {
                const double t = scale(sum + aspect(k), n + 1);
                if (bounds_.holds(t) && (best < 0 || Badness(t) < best)) {
                    best = Badness(t);
                    pick = k;
                }
            }
            if (pick < pool.size()) {
                taken[pick] = 1;
                run.push_back(pick);
                sum += aspect(pick);
            }
            break;
        }
        if (run.empty())
            return more;
        const int n = int(run.size());
        const double t = bounds_.clamp(scale(sum, n));
        double total = (n - 1) * gap;
        for (const size_t k : run)
            total += t * h * aspect(k);
        double x = left + (width - total) / 2;
        for (const size_t k : run) {
            const double w = t * h * aspect(k);
            MosaicCell cell;
            cell.picture = pool[k];
            cell.box = QRectF(x, y, w, h);
            cell.crop = MosaicCrop(request_.pictures[pool[k]], w / h);
            out.cells.append(cell);
            out.area += w * h;
            x += w + gap;
        }
        out.used += n;
        return more;
    }

    const MosaicRequest &request_;
    int gw_, gh_;
    double sx_ = 1, sy_ = 1;
    ScaleBounds bounds_;
    std::vector<int> prefix_;  // per column, shape pixels above each row
    int top_ = 0, bottom_ = 0; // rows holding the shape
};

// The band height that the pictures just fill, then the best of a few heights around it.
MosaicLayout FillShape(const BandFiller &filler, const std::vector<int> &order)
{
    MosaicLayout layout;
    if (filler.empty() || order.empty()) {
        layout.filled = order.empty();
        return layout;
    }
    // Enough repeats that the demand of a height can be counted past the pictures there are.
    std::vector<int> unlimited;
    for (int r = 0; r < 3; ++r)
        unlimited.insert(unlimited.end(), order.begin(), order.end());
    const int n = int(order.size());
    double low = filler.extent() / 1000.0, high = filler.extent();
    for (int i = 0; i < 40; ++i) {
        const double h = (low + high) / 2;
        const BandFiller::Result r = filler.fill(h, unlimited);
        if (r.ranOut || r.used > n)
            low = h;
        else
            high = h;
    }
    // Where the bands meet the outline decides much of what is lost there: a few
    // heights and places of the bands are tried, and the one covering most kept.
    BandFiller::Result best;
    for (int k = -2; k <= 10; ++k)
        for (const double phase : {0.5, 0.0, 0.25, 0.75, 1.0}) {
            BandFiller::Result r = filler.fill(high * (1.0 - 0.01 * k), order, phase);
            if (r.area > best.area * (1 + 1e-9))
                best = std::move(r);
        }
    layout.cells = std::move(best.cells);
    layout.filled = size_t(layout.cells.size()) == order.size();
    return layout;
}

std::vector<int> Order(const MosaicRequest &request)
{
    std::vector<int> order(request.pictures.size());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    return order;
}

} // namespace

double CropShare(double pictureAspect, double boxAspect)
{
    if (pictureAspect <= 0 || boxAspect <= 0)
        return 1.0;
    return 1.0 - std::min(pictureAspect / boxAspect, boxAspect / pictureAspect);
}

QRectF MosaicCrop(const MosaicPicture &picture, double boxAspect)
{
    if (picture.aspect <= 0 || boxAspect <= 0)
        return QRectF(0, 0, 1, 1);
    if (boxAspect > picture.aspect) {
        // The box is wider: a band of the picture's height is shown.
        const double share = picture.aspect / boxAspect;
        const double top = Clamp01(std::clamp(picture.focus.y() - share / 2, 0.0, 1.0 - share));
        return QRectF(0, top, 1, share);
    }
    const double share = boxAspect / picture.aspect;
    const double left = Clamp01(std::clamp(picture.focus.x() - share / 2, 0.0, 1.0 - share));
    return QRectF(left, 0, share, 1);
}

std::vector<unsigned char> BlackPixels(const QImage &mask)
{
    const QImage rgb = mask.convertToFormat(QImage::Format_RGB32);
    std::vector<unsigned char> inside(size_t(rgb.width()) * rgb.height(), 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            inside[size_t(y) * rgb.width() + x] = (line[x] & 0xffffff) == 0;
    }
    return inside;
}

MosaicLayout LayoutPageMosaic(const MosaicRequest &request)
{
    const double gap = std::max(0.0, request.gap);
    const double w = request.page.width() - 2 * gap, h = request.page.height() - 2 * gap;
    if (request.pictures.isEmpty() || w <= 0 || h <= 0)
        return {};

    if (!request.kept.isEmpty()) {
        // Around kept boxes there are no whole rows to balance: the free part of the
        // page is filled band by band like a shape.
        const double long_ = std::max(request.page.width(), request.page.height());
        const double unit = long_ / KeptGridSide;
        const QSize grid(std::max(1, int(std::ceil(request.page.width() / unit))),
                         std::max(1, int(std::ceil(request.page.height() / unit))));
        const double sx = request.page.width() / grid.width(), sy = request.page.height() / grid.height();
        std::vector<unsigned char> inside(size_t(grid.width()) * grid.height(), 0);
        for (int y = 0; y < grid.height(); ++y)
            for (int x = 0; x < grid.width(); ++x) {
                const QRectF pixel(x * sx, y * sy, sx, sy);
                bool in = pixel.left() >= gap - 1e-9 && pixel.top() >= gap - 1e-9 &&
                          pixel.right() <= request.page.width() - gap + 1e-9 &&
                          pixel.bottom() <= request.page.height() - gap + 1e-9;
                for (const QRectF &k : request.kept)
                    in = in && !k.adjusted(-gap, -gap, gap, gap).intersects(pixel);
                inside[size_t(y) * grid.width() + x] = in;
            }
        const BandFiller filler(inside, grid, request);
        return FillShape(filler, Order(request));
    }

    std::vector<double> aspects, turned;
    std::vector<char> favourites;
    for (const MosaicPicture &p : request.pictures) {
        const double a = p.aspect > 0 ? p.aspect : 1.0;
        aspects.push_back(a);
        turned.push_back(1.0 / a);
        favourites.push_back(p.favourite);
    }
    const ScaleBounds bounds(request.cropLimit);
    const RowPlan rows = PlanRows(w, h, gap, aspects, favourites);
    const RowPlan columns = PlanRows(h, w, gap, turned, favourites);
    MosaicLayout layout;
    QList<QRectF> boxes;
    if (rows.badness <= columns.badness) {
        boxes = RowBoxes(rows, gap, gap, w, h, gap, aspects, bounds, &layout.filled);
    } else {
        // Columns are rows of the page turned a quarter: lay them so, and turn the boxes back.
        boxes = RowBoxes(columns, gap, gap, h, w, gap, turned, bounds, &layout.filled);
        for (QRectF &b : boxes)
            b = QRectF(b.y(), b.x(), b.height(), b.width());
    }
    for (int i = 0; i < int(boxes.size()); ++i) {
        MosaicCell cell;
        cell.picture = i;
        cell.box = boxes[i];
        cell.crop = MosaicCrop(request.pictures[i], boxes[i].width() / boxes[i].height());
        layout.cells.append(cell);
    }
    return layout;
}

MosaicLayout LayoutShapeMosaic(const std::vector<unsigned char> &inside, QSize maskSize,
                               const MosaicRequest &request)
{
    if (maskSize.isEmpty() || inside.size() < size_t(maskSize.width()) * maskSize.height()) {
        MosaicLayout none;
        none.filled = false;
        return none;
    }
    std::vector<unsigned char> free = inside;
    if (!request.kept.isEmpty()) {
        const double sx = request.page.width() / maskSize.width(),
                     sy = request.page.height() / maskSize.height();
        for (const QRectF &k : request.kept) {
            const QRectF grown = k.adjusted(-request.gap, -request.gap, request.gap, request.gap);
            const int x0 = std::max(0, int(std::floor(grown.left() / sx)));
            const int x1 = std::min(maskSize.width(), int(std::ceil(grown.right() / sx)));
            const int y0 = std::max(0, int(std::floor(grown.top() / sy)));
            const int y1 = std::min(maskSize.height(), int(std::ceil(grown.bottom() / sy)));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    free[size_t(y) * maskSize.width() + x] = 0;
        }
    }
    const BandFiller filler(free, maskSize, request);
    return FillShape(filler, Order(request));
}

} // namespace mtv
