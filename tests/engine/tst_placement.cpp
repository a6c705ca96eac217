/*
 * Tests the shape placement engine with Qt Test: cell size from coverage, coverage counting, one
 * grid pass, the full search in ComputeShapePlacement with its log line, the sort, shuffle, sign
 * and rotation helpers, edge detection and the mask builder. The helpers in the anonymous
 * namespace draw black shapes on white pages, pair a mask with its ShenCastanEdges image, and
 * build a PlacementRequest whose collage is four times the layout on each side. Most tests seed a
 * RandomSource so that counts and positions repeat. Several tests pass one generator to more than
 * one call, so the order of those calls matters.
 */
#include "engine/EdgeDetector.h"
#include "engine/ShapePlacement.h"
#include "settings/LanguageIO.h"

#include <QPainter>
#include <QSet>
#include <QTest>

#include <cmath>

using namespace mtv;

namespace {

QImage WhitePage(int w, int h)
{
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

void FillBlack(QImage &page, const QRect &r)
{
    QPainter p(&page);
    p.fillRect(r, Qt::black);
}

// The mask and the edges are computed from the same image, which is the input
// ComputeShapePlacement takes.
ShapeMaskImages Shape(const QImage &mask) { return {mask, ShenCastanEdges(mask)}; }

PlacementRequest Request(int w, int h, int amount)
{
    PlacementRequest r;
    r.layoutWidth = w;
    r.layoutHeight = h;
    // Positions come back at collage scale, so a layout point (150, 150) is checked at (600, 600),
    // and a layout radius of 100 becomes 400.
    r.collageWidth = w * 4;
    r.collageHeight = h * 4;
    r.amount = amount;
    r.maxRotation = 15;
    r.followShape = false;
    return r;
}

// A black disc of radius r centred on a white w x h page.
QImage Disc(int w, int h, int r)
{
    QImage page = WhitePage(w, h);
    QPainter p(&page);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(w / 2.0, h / 2.0), r, r);
    return page;
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    // The expected sides follow sqrt(600 x 400 x coverage / accuracy / amount), rounded. For
    // example, 25 % at accuracy 90 gives sqrt(1333.3) = 36.5, so 37; at accuracy 95 it gives 35.5,
    // so 36.
    void cellSideOfAPass_data()
    {
        QTest::addColumn<int>("coverage");
        QTest::addColumn<int>("accuracy");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("side");
        QTest::newRow("25 %, 50 photos") << 25 << 90 << 50 << 37;
        QTest::newRow("second pass") << 25 << 95 << 50 << 36;
        QTest::newRow("full page") << 100 << 90 << 50 << 73; // sqrt(240000 x 100 / 90 / 50) = 73.03
        // Zero coverage yields side 0, not a division or a minimum size.
        QTest::newRow("no shape") << 0 << 90 << 50 << 0;
    }
    void cellSideOfAPass()
    {
        QFETCH(int, coverage);
        QFETCH(int, accuracy);
        QFETCH(int, amount);
        QFETCH(int, side);
        QCOMPARE(PlacementCellSide(600, 400, coverage, accuracy, amount), side);
    }

    void coverageCountsBlueZero()
    {
        QImage page = WhitePage(100, 100);
        // A 50 x 50 square is 2500 of 10000 pixels, which is 25 %.
        FillBlack(page, QRect(0, 0, 50, 50));
        QCOMPARE(ShapeCoverage(page), 25);
        // The extra pixel makes 2501 of 10000, and the result as a whole percent is still 25.
        page.setPixel(99, 99, qRgb(200, 200, 0)); // blue 0 counts too
        QCOMPARE(ShapeCoverage(page), 25);
        QCOMPARE(ShapeCoverage(TwoPassMask()), 25);
        // A page with no shape pixel gives 0.
        QCOMPARE(ShapeCoverage(WhitePage(10, 10)), 0);
    }

    void gridCellsAreCentredOnTheShape()
    {
        // An all-black page: centre of mass (300, 200); the 37-pixel grid runs
        // through it, so cell centres lie at 4, 41, ... 596 and 15, 52, ... 385.
        QImage black(600, 400, QImage::Format_RGB32);
        black.fill(Qt::black);
        RandomSource rng;
        rng.seed(1);
        const QList<QPoint> squares = PlacementPass(black, 37, 100, 1.0f, 1.0f, rng);
        // Centres run 4 + 37k up to 596 (17 columns) and 15 + 37k up to 385 (11 rows), so a fully
        // black page fills every cell.
        QCOMPARE(squares.size(), 17 * 11);
        // Each photo square (37 wide) is centred on its cell, give or take the jitter (below s = 6).
        for (int i = 0; i < squares.size(); ++i) {
            // The extra 0.5 is the middle of a pixel. A 37-wide square starting at x has its
            // middle at x + 18.5.
            const double cx = 4 + (i % 17) * 37 + 0.5, cy = 15 + (i / 17) * 37 + 0.5;
            QVERIFY(std::abs(squares[i].x() + 18.5 - cx) <= 5.5 && std::abs(squares[i].y() + 18.5 - cy) <= 5.5);
        }
        // A window needs more than s shape pixels at the cell's centre.
        QImage sparse = WhitePage(600, 400);
        // One row of 6 pixels near the page centre, with the same rng reused unseeded.
        FillBlack(sparse, QRect(298, 197, 6, 1)); // 6 of 49: not enough
        QVERIFY(PlacementPass(sparse, 37, 100, 1.0f, 1.0f, rng).isEmpty());
        // A second row of 7 pixels raises the count in the centre window past the threshold, and
        // exactly one cell qualifies.
        FillBlack(sparse, QRect(298, 198, 7, 1));
        QCOMPARE(PlacementPass(sparse, 37, 100, 1.0f, 1.0f, rng).size(), 1);
    }

    // A few photos on a round shape sit in its middle, not on its rim: the
    // photos' centre of mass is the shape's, and the accuracy is a true share.
    void photosAreCentredOnACentredDisc_data()
    {
        QTest::addColumn<int>("amount");
        QTest::newRow("2 photos") << 2;
        QTest::newRow("12 photos") << 12;
        QTest::newRow("80 photos") << 80;
    }
    void photosAreCentredOnACentredDisc()
    {
        QFETCH(int, amount);
        QStringList log;
        RandomSource rng;
        // Each row seeds with its own amount, so each data row is repeatable on its own.
        rng.seed(quint64(amount));
        PlacementRequest request = Request(300, 300, amount);
        request.enlargement = 120;
        const auto placement =
            ComputeShapePlacement(Shape(Disc(300, 300, 100)), request, rng, [&](const QString &l) { log << l; });
        QVERIFY(placement);
        QVERIFY(placement->count() >= amount);
        // The box side comes from enlargement 120, that is 1.2 times the cell width, so its middle
        // lies half a box from the returned corner.
        const double box = Round(1.2 * placement->cellWidth);
        double mx = 0, my = 0;
        for (int i = 0; i < placement->count(); ++i) {
            const double cx = placement->x[i] + box / 2, cy = placement->y[i] + box / 2;
            mx += cx;
            my += cy;
            // Every photo's centre lies on the disc (collage scale 4).
            QVERIFY2(std::hypot(cx - 600, cy - 600) <= 400 + placement->cellWidth / 2.0,
                     qPrintable(QStringLiteral("%1, %2").arg(cx).arg(cy)));
        }
        mx /= placement->count();
        my /= placement->count();
        // The mean of the photo centres must lie within 2 collage pixels of the disc centre, even
        // for only 2 photos.
        QVERIFY2(std::abs(mx - 600) <= 2 && std::abs(my - 600) <= 2,
                 qPrintable(QStringLiteral("centre of mass %1, %2").arg(mx).arg(my)));
        QVERIFY(placement->accuracy > 0 && placement->accuracy <= 100);
        // The log gets exactly one line: the iact(131) text, then the accuracy as a percent.
        QCOMPARE(log, QStringList{QStringLiteral("%1: %2%").arg(iact(131)).arg(placement->accuracy)});
    }

    void accuracyIsAShare()
    {
        // A page-filling shape is followed exactly; a thin ring much less.
        QImage black(200, 200, QImage::Format_RGB32);
        black.fill(Qt::black);
        RandomSource rng;
        // The generator is not seeded, and both searches in this test draw from the same
        // generator.
        const auto full = ComputeShapePlacement(Shape(black), Request(200, 200, 30), rng);
        QVERIFY(full);
        QCOMPARE(full->accuracy, 100);
        QImage ring = Disc(200, 200, 90);
        {
            QPainter p(&ring);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            // Painting a white disc of radius 80 inside the black one of radius 90 leaves a ring
            // 10 pixels wide.
            p.drawEllipse(QPointF(100, 100), 80, 80);
        }
        const auto thin = ComputeShapePlacement(Shape(ring), Request(200, 200, 30), rng);
        QVERIFY(thin);
        QVERIFY2(thin->accuracy < 90, qPrintable(QString::number(thin->accuracy)));
    }

    void theSearchEndsForTinyShapes_data()
    {
        QTest::addColumn<QRect>("black");
        QTest::addColumn<int>("amount");
        QTest::newRow("no black pixel") << QRect() << 50;
        QTest::newRow("one pixel") << QRect(300, 200, 1, 1) << 1;
        // 14400 shape pixels cannot hold 20000 photos, so the search must give up rather than
        // loop.
        QTest::newRow("small square, more photos than pixels") << QRect(100, 100, 120, 120) << 20000;
    }
    void theSearchEndsForTinyShapes()
    {
        QFETCH(QRect, black);
        QFETCH(int, amount);
        QImage page = WhitePage(600, 400);
        if (black.isValid())
            FillBlack(page, black);
        QStringList log;
        RandomSource rng;
        const auto placement = ComputeShapePlacement(Shape(page), Request(600, 400, amount), rng,
                                                     [&](const QString &l) { log << l; });
        // Each case returns no placement and writes a single log line starting with iact(130) and
        // " (".
        QVERIFY(!placement);
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].startsWith(iact(130) + QStringLiteral(" (")));
    }

    void manyPhotosOnASmallShapeStillEnd()
    {
        // 6 % coverage and 2000 photos: cells shrink to a few pixels, the
        // search still ends with enough positions.
        QImage page = WhitePage(600, 400);
        // 120 x 120 is 14400 of 240000 pixels, which is 6 %. At accuracy 90, the cell-side formula
        // gives sqrt(240000 x 6 / 90 / 2000), about 2.8.
        FillBlack(page, QRect(100, 100, 120, 120));
        RandomSource rng;
        const auto placement = ComputeShapePlacement(Shape(page), Request(600, 400, 2000), rng, [](const QString &) {});
        QVERIFY(placement);
        QVERIFY(placement->count() >= 2000);
        QVERIFY(placement->cellSide >= 1 && placement->cellSide <= 3);
    }

    void shellSortOrdersKeysAndCarriesValues()
    {
        QList<int> keys{5, 3, 9, 3, 1, 7, 3, 0, 8, 2, 6, 4, 3, 11};
        QList<int> values;
        for (int i = 0; i < keys.size(); ++i)
            values << i;
        const QList<int> original = keys;
        ShellSortPairs(keys, values);
        QVERIFY(std::is_sorted(keys.begin(), keys.end()));
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(original[values[i]], keys[i]);
        QList<int> empty, none;
        ShellSortPairs(empty, none);
        QList<int> one{4}, v{9};
        ShellSortPairs(one, v);
        // A single element stays as it is, and so does its value.
        QCOMPARE(v, QList<int>{9});
        // Equal keys in an already sorted run keep their order.
        QList<int> same{2, 2, 2, 2, 2, 2};
        QList<int> order{0, 1, 2, 3, 4, 5};
        ShellSortPairs(same, order);
        // Only an already sorted run of equal keys is checked for keeping order, not equal keys in
        // general.
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4, 5}));
    }

    void shuffleOrderIsAPermutationFixedBySeed()
    {
        RandomSource a, b;
        a.seed(11);
        b.seed(11);
        const QList<int> order = ShuffleOrder(40, a);
        // Two generators with the same seed give the same order.
        QCOMPARE(order, ShuffleOrder(40, b));
        QList<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < 40; ++i)
            QCOMPARE(sorted[i], i);
        // With seed 11, the shuffle is not the identity.
        QVERIFY(order != sorted);
    }

    void randomSignLeansOneCaseToPlus()
    {
        RandomSource rng;
        rng.seed(5);
        int plus = 0;
        for (int i = 0; i < 20000; ++i) {
            const int s = RandomSign(rng);
            QVERIFY(s == 1 || s == -1);
            plus += s == 1;
        }
        // 51 % of 20000 is 10200. The window 9900 to 10500 allows for sampling noise.
        QVERIFY(plus > 9900 && plus < 10500); // 51 %
    }

    void rotationRanges_data()
    {
        QTest::addColumn<int>("maxRotation");
        QTest::addColumn<int>("bound");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("2") << 2 << 2;
        // Rotations are even, and the bound is the largest even number not above maxRotation: 15
        // gives 14, and 1 gives 0.
        QTest::newRow("15") << 15 << 14;
        QTest::newRow("45") << 45 << 44;
    }
    void rotationRanges()
    {
        QFETCH(int, maxRotation);
        QFETCH(int, bound);
        RandomSource rng;
        rng.seed(maxRotation);
        QSet<int> seen;
        int zero = 0, edge = 0;
        for (int i = 0; i < 20000; ++i) {
            const int r = RandomRotation(maxRotation, rng);
            QVERIFY(r % 2 == 0 && std::abs(r) <= bound);
            seen.insert(r);
            zero += r == 0;
            edge += r == bound;
        }
        QVERIFY(seen.contains(bound) && seen.contains(-bound));
        // Even values from -bound to bound number bound + 1. For 14 these are -14, -12, up to 14,
        // which is 15 values.
        QCOMPARE(seen.size(), bound + 1); // every even value in between
        if (bound > 0)
            QVERIFY(zero > 2 * edge); // triangular: the middle is the most likely
    }

    void outlineTests()
    {
        QImage page = WhitePage(60, 60);
        // The square spans pixels 20 to 39 on both axes.
        FillBlack(page, QRect(20, 20, 20, 20));
        const QImage edges = ShenCastanEdges(page);
        // A cell spanning 15 to 24 crosses the square's corner at 20.
        QVERIFY(CellOnEdge(edges, 15, 15, 10, 10));  // over the corner
        // A cell spanning 24 to 33 lies inside the square, clear of the outline pixels near 20 and
        // 39.
        QVERIFY(!CellOnEdge(edges, 24, 24, 10, 10)); // inside
        QVERIFY(!CellOnEdge(edges, 0, 0, 10, 10));   // outside
        // A cell entirely off the page reports no edge.
        QVERIFY(!CellOnEdge(edges, -30, -30, 10, 10));
    }

    void edgeDetectorFindsTheOutlineOnly()
    {
        QImage page = WhitePage(80, 60);
        FillBlack(page, QRect(20, 15, 30, 25));
        const QImage edges = ShenCastanEdges(page);
        QCOMPARE(edges.size(), page.size());
        int onOutline = 0, elsewhere = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) {
                // A nonzero red channel marks an edge pixel.
                if (qRed(edges.pixel(x, y)) == 0)
                    continue;
                // The band reaches 2 pixels either side of the rectangle's border, which runs over
                // x 20 to 49 and y 15 to 39.
                const bool nearOutline = QRect(18, 13, 34, 29).contains(x, y) && !QRect(22, 17, 26, 21).contains(x, y);
                (nearOutline ? onOutline : elsewhere)++;
            }
        QCOMPARE(elsewhere, 0);
        // The outline is 2 x (30 + 25) = 110 pixels long.
        QVERIFY(onOutline >= 80); // most of the 110-pixel perimeter
        // A blank page has no edge, so its centre stays black.
        QVERIFY(ShenCastanEdges(WhitePage(30, 30)).pixel(15, 15) == qRgb(0, 0, 0));
    }

    // Photos on a diagonal outline turn along it: counter-clockwise where it
    // rises to the right, clockwise where it falls to the right.
    void followShapeTurnsBothWays_data()
    {
        QTest::addColumn<bool>("rising");
        QTest::newRow("rising edge") << true;
        QTest::newRow("falling edge") << false;
    }
    void followShapeTurnsBothWays()
    {
        QFETCH(bool, rising);
        // A black triangle whose long side runs at 45 degrees, up or down to the right.
        QImage page = WhitePage(400, 300);
        {
            QPainter p(&page);
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            if (rising)
                p.drawPolygon(QPolygon({QPoint(20, 280), QPoint(280, 20), QPoint(280, 280)}));
            else
                p.drawPolygon(QPolygon({QPoint(20, 20), QPoint(280, 280), QPoint(20, 280)}));
        }
        PlacementRequest request = Request(400, 300, 30);
        // With the collage the same size as the layout, placement coordinates match page pixels.
        request.collageWidth = 400;
        request.collageHeight = 300;
        // maxRotation 0 means any turn seen comes from following the outline.
        request.maxRotation = 0;
        request.followShape = true;
        RandomSource rng;
        rng.seed(9);
        const ShapeMaskImages shape = Shape(page);
        const auto placement = ComputeShapePlacement(shape, request, rng, [](const QString &) {});
        QVERIFY(placement);
        const double box = placement->cellWidth;
        int onDiagonal = 0;
        for (int i = 0; i < placement->count(); ++i) {
            const double cx = placement->x[i] + box / 2, cy = placement->y[i] + box / 2;
            // Cells clearly on the long side, away from the corners.
            const double across = rising ? (cx + cy - 300) / std::sqrt(2.0) : (cx - cy) / std::sqrt(2.0);
            const bool nearCorner = cx < 60 || cx > 240;
            // Cells more than a quarter box from the side are skipped, as are those within 60 of
            // either end (x under 60 or over 240), where two sides meet.
            if (std::abs(across) > box / 4 || nearCorner)
                continue;
            ++onDiagonal;
            const int r = placement->rotation[i];
            // Rising sides turn to about 45 degrees and falling sides to about -45, within 12
            // degrees either way.
            QVERIFY2(std::abs(r - (rising ? 45 : -45)) <= 12, qPrintable(QString::number(r)));
        }
        QVERIFY(onDiagonal > 0);
        for (int r : placement->rotation)
            QVERIFY(r > -90 && r <= 90);
        request.followShape = false;
        // Reseeding repeats the same draws, so the only change is followShape being off, and every
        // turn must then be 0.
        rng.seed(9);
        const auto plain = ComputeShapePlacement(shape, request, rng, [](const QString &) {});
        for (int r : plain->rotation)
            QCOMPARE(r, 0);
    }

    void maskTakesTheDisplaySizeAndPosition()
    {
        QImage shape(10, 10, QImage::Format_ARGB32);
        shape.fill(Qt::transparent);
        {
            QPainter p(&shape);
            p.fillRect(0, 0, 10, 10, Qt::black);
        }
        // The 10 x 10 shape is stretched to 40 x 20 at (30, 20) on a 100 x 80 page, so it covers x
        // 30 to 69 and y 20 to 39.
        const ShapeMaskImages mask = BuildShapeMask(shape, QPoint(30, 20), QSize(40, 20), QSize(100, 80));
        QCOMPARE(mask.mask.size(), QSize(100, 80));
        QCOMPARE(mask.mask.pixel(29, 25), qRgb(255, 255, 255));
        QCOMPARE(mask.mask.pixel(30, 20), qRgb(0, 0, 0));
        QCOMPARE(mask.mask.pixel(69, 39), qRgb(0, 0, 0));
        QCOMPARE(mask.mask.pixel(70, 39), qRgb(255, 255, 255));
        // 40 x 20 = 800 black pixels of 100 x 80 = 8000, which is 10 %.
        QCOMPARE(ShapeCoverage(mask.mask), 10); // 800 of 8000
        QCOMPARE(mask.edges.size(), QSize(100, 80));
        // No shape picture: a white page.
        QCOMPARE(ShapeCoverage(BuildShapeMask(QImage(), {}, {}, QSize(50, 50)).mask), 0);
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
