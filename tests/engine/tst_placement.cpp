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

ShapeMaskImages Shape(const QImage &mask) { return {mask, ShenCastanEdges(mask)}; }

PlacementRequest Request(int w, int h, int amount)
{
    PlacementRequest r;
    r.layoutWidth = w;
    r.layoutHeight = h;
    r.collageWidth = w * 4;
    r.collageHeight = h * 4;
    r.amount = amount;
    r.maxRotation = 15;
    r.followShape = false;
    return r;
}

// 600 x 400 at 25 % coverage: the 37-pixel grid of the first pass finds 45
// cells (the 40 of a black left band and five single blocks), the 36-pixel
// grid of the second pass 50 (the band only, the blocks lie between its cells).
QImage TwoPassMask()
{
    QImage page = WhitePage(600, 400);
    FillBlack(page, QRect(0, 0, 145, 400));
    for (int x : {259, 296, 333, 370, 407})
        FillBlack(page, QRect(x, 259, 7, 7));
    FillBlack(page, QRect(570, 0, 30, 50)); // right of every sample window
    return page;
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void cellSideOfAPass_data()
    {
        QTest::addColumn<int>("coverage");
        QTest::addColumn<int>("accuracy");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("side");
        QTest::newRow("25 %, 50 photos") << 25 << 90 << 50 << 37;
        QTest::newRow("second pass") << 25 << 95 << 50 << 36;
        QTest::newRow("full page") << 100 << 90 << 50 << 73; // sqrt(240000 x 100 / 90 / 50) = 73.03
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
        FillBlack(page, QRect(0, 0, 50, 50));
        QCOMPARE(ShapeCoverage(page), 25);
        page.setPixel(99, 99, qRgb(200, 200, 0)); // blue 0 counts too
        QCOMPARE(ShapeCoverage(page), 25);
        QCOMPARE(ShapeCoverage(TwoPassMask()), 25);
        QCOMPARE(ShapeCoverage(WhitePage(10, 10)), 0);
    }

    void firstPassScansTheGridBelowTheMargin()
    {
        // Every cell of an all-black page: rows 0, 37, ... < 357, columns < 557.
        QImage black(600, 400, QImage::Format_RGB32);
        black.fill(Qt::black);
        RandomSource rng;
        rng.seed(1);
        const QList<QPoint> corners = PlacementPass(black, 37, 100, 1.0f, 1.0f, rng);
        QCOMPARE(corners.size(), 10 * 16);
        // Jitter stays within s = 6 of the cell corner less Round(37 / 2) = 18.
        for (int i = 0; i < corners.size(); ++i) {
            const int gx = (i % 16) * 37 - 18, gy = (i / 16) * 37 - 18;
            QVERIFY(std::abs(corners[i].x() - gx) <= 5 && std::abs(corners[i].y() - gy) <= 5);
        }
        // A window needs more than s shape pixels: 6 of 49 is not enough.
        QImage sparse = WhitePage(600, 400);
        FillBlack(sparse, QRect(0, 0, 6, 1));
        FillBlack(sparse, QRect(37, 0, 7, 1));
        const QList<QPoint> one = PlacementPass(sparse, 37, 100, 1.0f, 1.0f, rng);
        QCOMPARE(one.size(), 1);
        QVERIFY(std::abs(one[0].x() - (37 - 18)) <= 5);
    }

    void secondPassRaisesTheAccuracyOnceMore()
    {
        QStringList log;
        RandomSource rng;
        rng.seed(3);
        const ShapeMaskImages shape = Shape(TwoPassMask());
        QCOMPARE(PlacementPass(shape.mask, 37, 100, 1, 1, rng).size(), 45);
        QCOMPARE(PlacementPass(shape.mask, 36, 100, 1, 1, rng).size(), 50);
        const auto placement = ComputeShapePlacement(shape, Request(600, 400, 50), rng,
                                                     [&](const QString &l) { log << l; });
        QVERIFY(placement);
        QCOMPARE(placement->cellSide, 36);
        QCOMPARE(placement->accuracy, 96);
        QCOMPARE(placement->count(), 50);
        QCOMPARE(log, QStringList{QStringLiteral("Estimated follow-shape accuracy: 96%")});
        QCOMPARE(placement->cellWidth, 144);
        QCOMPARE(placement->cellHeight, 144);
    }

    void firstPassSuccessLogsNinetyOne()
    {
        // 25 % coverage, but the black lies in 60 sample windows of the 37-pixel
        // grid and in bands between the grid rows: the first pass finds 60.
        QImage page = WhitePage(600, 400);
        for (int j = 0; j < 60; ++j)
            FillBlack(page, QRect((j % 16) * 37, (j / 16) * 37, 7, 7));
        for (int band = 0; band < 10; ++band)
            FillBlack(page, QRect(0, band * 37 + 10, 280, 20));
        QCOMPARE(ShapeCoverage(page), 25);
        QStringList log;
        RandomSource rng;
        const auto placement = ComputeShapePlacement(Shape(page), Request(600, 400, 50), rng,
                                                     [&](const QString &l) { log << l; });
        QVERIFY(placement);
        QCOMPARE(log, QStringList{QStringLiteral("Estimated follow-shape accuracy: 91%")});
        QCOMPARE(placement->count(), 60);
        QCOMPARE(placement->cellSide, 37);
    }

    void theSearchEndsForTinyShapes_data()
    {
        QTest::addColumn<QRect>("black");
        QTest::addColumn<int>("amount");
        QTest::newRow("no black pixel") << QRect() << 50;
        QTest::newRow("one pixel") << QRect(300, 200, 1, 1) << 1;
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
        QVERIFY(!placement);
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].startsWith(iact(130) + QStringLiteral(" (")));
    }

    void manyPhotosOnASmallShapeStillEnd()
    {
        // 6 % coverage and 2000 photos: cells shrink to a few pixels, the
        // search still ends with enough positions.
        QImage page = WhitePage(600, 400);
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
        QCOMPARE(v, QList<int>{9});
        // Equal keys in an already sorted run keep their order.
        QList<int> same{2, 2, 2, 2, 2, 2};
        QList<int> order{0, 1, 2, 3, 4, 5};
        ShellSortPairs(same, order);
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4, 5}));
    }

    void shuffleOrderIsAPermutationFixedBySeed()
    {
        RandomSource a, b;
        a.seed(11);
        b.seed(11);
        const QList<int> order = ShuffleOrder(40, a);
        QCOMPARE(order, ShuffleOrder(40, b));
        QList<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < 40; ++i)
            QCOMPARE(sorted[i], i);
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
        QVERIFY(plus > 9900 && plus < 10500); // 51 %
    }

    void rotationRanges_data()
    {
        QTest::addColumn<int>("maxRotation");
        QTest::addColumn<int>("bound");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("2") << 2 << 2;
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
        QCOMPARE(seen.size(), bound + 1); // every even value in between
        if (bound > 0)
            QVERIFY(zero > 2 * edge); // triangular: the middle is the most likely
    }

    void outlineTests()
    {
        QImage page = WhitePage(60, 60);
        FillBlack(page, QRect(20, 20, 20, 20));
        const QImage edges = ShenCastanEdges(page);
        QVERIFY(CellOnEdge(edges, 15, 15, 10, 10));  // over the corner
        QVERIFY(!CellOnEdge(edges, 24, 24, 10, 10)); // inside
        QVERIFY(!CellOnEdge(edges, 0, 0, 10, 10));   // outside
        QVERIFY(!CellOnEdge(edges, -30, -30, 10, 10));

        // A diagonal line: endpoints span it, the angle follows it.
        QImage diag = WhitePage(40, 40);
        for (int i = 0; i < 20; ++i)
            diag.setPixel(10 + i, 10 + i, qRgb(0, 0, 0));
        const EdgeSpan span = EdgeEndpoints(diag, 5, 5, 30, 30);
        QVERIFY(span.found);
        QCOMPARE(span.first, QPoint(10, 10));
        QCOMPARE(span.last, QPoint(29, 29));
        // Inclusive bounds: a cell of width 3 at 7 reaches column and row 10.
        const EdgeSpan single = EdgeEndpoints(diag, 7, 7, 3, 3);
        QVERIFY(!single.found);
        QCOMPARE(single.first, QPoint(10, 10));
        QCOMPARE(single.last, QPoint(-1, -1));
        QCOMPARE(EdgeEndpoints(diag, 8, 8, 3, 3).last, QPoint(11, 11));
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
                if (qRed(edges.pixel(x, y)) == 0)
                    continue;
                const bool nearOutline = QRect(18, 13, 34, 29).contains(x, y) && !QRect(22, 17, 26, 21).contains(x, y);
                (nearOutline ? onOutline : elsewhere)++;
            }
        QCOMPARE(elsewhere, 0);
        QVERIFY(onOutline >= 80); // most of the 110-pixel perimeter
        QVERIFY(ShenCastanEdges(WhitePage(30, 30)).pixel(15, 15) == qRgb(0, 0, 0));
    }

    void followShapeTurnsOutlinePhotosUpward()
    {
        // A black triangle whose long side rises at 45 degrees.
        QImage page = WhitePage(400, 300);
        {
            QPainter p(&page);
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygon({QPoint(20, 280), QPoint(280, 20), QPoint(280, 280)}));
        }
        PlacementRequest request = Request(400, 300, 30);
        request.maxRotation = 0;
        request.followShape = true;
        RandomSource rng;
        rng.seed(9);
        const auto placement = ComputeShapePlacement(Shape(page), request, rng, [](const QString &) {});
        QVERIFY(placement);
        int turned = 0;
        for (int r : placement->rotation) {
            QVERIFY(r >= 0 && r <= 90);
            turned += r != 0;
        }
        QVERIFY(turned > 0);
        request.followShape = false;
        rng.seed(9);
        const auto plain = ComputeShapePlacement(Shape(page), request, rng, [](const QString &) {});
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
        const ShapeMaskImages mask = BuildShapeMask(shape, QPoint(30, 20), QSize(40, 20), QSize(100, 80));
        QCOMPARE(mask.mask.size(), QSize(100, 80));
        QCOMPARE(mask.mask.pixel(29, 25), qRgb(255, 255, 255));
        QCOMPARE(mask.mask.pixel(30, 20), qRgb(0, 0, 0));
        QCOMPARE(mask.mask.pixel(69, 39), qRgb(0, 0, 0));
        QCOMPARE(mask.mask.pixel(70, 39), qRgb(255, 255, 255));
        QCOMPARE(ShapeCoverage(mask.mask), 10); // 800 of 8000
        QCOMPARE(mask.edges.size(), QSize(100, 80));
        // No shape picture: a white page.
        QCOMPARE(ShapeCoverage(BuildShapeMask(QImage(), {}, {}, QSize(50, 50)).mask), 0);
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
