// Page geometry, placement rules, the layer stack with its records, the edit
// buttons' rules and the gallery folder walk, without any widget.

#include "common/Functions.h"
#include "layout/GalleryFolders.h"
#include "layout/LayerEdits.h"
#include "layout/LayerStack.h"
#include "layout/LayoutHistory.h"
#include "layout/PageState.h"
#include "layout/Placement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <optional>

using namespace mtv;

namespace {

// Premultiplied ARGB, so the pages that flatten() builds and the pictures the tests compare share
// one pixel format; red unless another colour is given.
QImage Filled(int w, int h, QColor c = Qt::red)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// A stack of n layers whose records name their original index in file.
LayerStack NumberedStack(int n)
{
    // Layer i's picture is 10 + i pixels wide, so after a reorder a picture's width still tells
    // which layer it started as; its record holds "L<i>", rotation i × 10 and the first flag set
    // on odd layers, so a record can be traced the same way.
    LayerStack s;
    for (int i = 0; i < n; ++i) {
        s.addLayer(Filled(10 + i, 10));
        s.records.setRecord(i, {quint32(i == 0 ? KindBackground : KindArtwork), QStringLiteral("L%1").arg(i),
                                i * 10, 0, i % 2 == 1, false});
    }
    return s;
}

// Reads each record's file name in index order; the tests use this list to see where records went
// after a move or a removal.
QStringList Files(const LayerRecords &r)
{
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << r.record(i).file;
    return out;
}

// Makes the parent folders, then writes the single byte "x"; the copy test reads that byte back to
// tell which of two files with the same name was copied.
void Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

// Each test builds its own stack, records, history or folder tree, calls one model function and
// checks the result against worked numbers, so no widget or window is needed.
class TestLayoutModel : public QObject {
    Q_OBJECT

private slots:
    // ---- paper and page ----

    void collageSizes_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QSize>("collage");
        // One expected size per paper index at quality 3, in the order of PaperSizes; index 2,
        // 2835 × 2268, is 250 × 200 mm at 11.338583 pixels per mm.
        const QSize atThree[] = {{1701, 1134}, {2041, 1474}, {2835, 2268}, {4535, 3402}, {7937, 5669},
                                 {3368, 2381}, {4762, 3368}, {6735, 4762}, {9524, 6735}};
        for (int i = 0; i < PaperSizeCount; ++i)
            QTest::addRow("%s at 3", PaperSizes[i].text) << i << 3 << atThree[i];
        // The same 250 × 200 mm paper at 3.7795277 pixels per mm: 944.9 rounds to 945 and 755.9 to
        // 756.
        QTest::newRow("20 x 25 at 1") << 2 << 1 << QSize(945, 756);
        // Paper index 8 at 18.897638 pixels per mm: 840 mm gives 15873.99, which rounds to 15874,
        // and 594 mm gives 11225.2, which rounds to 11225.
        QTest::newRow("A1 at 5") << 8 << 5 << QSize(15874, 11225);
    }
    void collageSizes()
    {
        QFETCH(int, paper);
        QFETCH(int, quality);
        QFETCH(QSize, collage);
        QCOMPARE(CollageSizeFor(paper, PixelsPerMmForQuality(quality)), collage);
    }

    void pixelsPerMmIsSinglePrecision()
    {
        // The three values are 96, 288 and 480 pixels per inch divided by 25.4, written as float
        // literals.
        QCOMPARE(PixelsPerMmForQuality(1), 3.7795277f);
        QCOMPARE(PixelsPerMmForQuality(3), 11.338583f);
        QCOMPARE(PixelsPerMmForQuality(5), 18.897638f);
        // A paper index below 0 or at PaperSizeCount gives an empty size; it is not clamped to the
        // nearest paper.
        QCOMPARE(CollageSizeFor(-1, 11.3f), QSize());
        QCOMPARE(CollageSizeFor(PaperSizeCount, 11.3f), QSize());
    }

    void pageFit_data()
    {
        QTest::addColumn<QSize>("collage");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QSize>("page");
        // A wide panel: the page is as tall as the room, Round(Ha x a) wide.
        QTest::newRow("wide panel") << QSize(2835, 2268) << QSize(800, 400) << false << QSize(500, 400);
        // A narrow panel: as wide as the room.
        QTest::newRow("narrow panel") << QSize(2835, 2268) << QSize(600, 700) << false << QSize(600, 480);
        // Portrait turns the 2835:2268 proportions to 0.8: the page is as tall as the 600 room and
        // 600 × 0.8 = 480 wide.
        QTest::newRow("portrait") << QSize(2835, 2268) << QSize(800, 600) << true << QSize(480, 600);
        // Here the width binds: 400 wide and 400 / 0.8 = 500 tall.
        QTest::newRow("portrait, narrow") << QSize(2835, 2268) << QSize(400, 700) << true << QSize(400, 500);
        // A collage of zero size gives an empty page rather than a division by zero.
        QTest::newRow("no collage yet") << QSize(0, 0) << QSize(800, 600) << false << QSize();
    }
    void pageFit()
    {
        QFETCH(QSize, collage);
        QFETCH(QSize, available);
        QFETCH(bool, portrait);
        QFETCH(QSize, page);
        QCOMPARE(FitLayoutPageSize(collage.width(), collage.height(), available.width(), available.height(),
                                   portrait),
                 page);
    }

    // ---- placement ----

    void photoTakesThreeQuartersOfTheShortSide_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("layer");
        // The page's short side is its 480 height; three quarters is 360, and the 4000 × 3000
        // photo's 4:3 proportions make it 480 wide.
        QTest::newRow("landscape") << QSize(600, 480) << QSize(480, 360);
        // Now the short side is the 480 width; the photo is 360 wide and 360 × 3/4 = 270 tall.
        QTest::newRow("portrait") << QSize(480, 600) << QSize(360, 270);
    }
    void photoTakesThreeQuartersOfTheShortSide()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, layer);
        QCOMPARE(PhotoLayoutSize(QSize(4000, 3000), page.width(), page.height()), layer);
        // The scaled picture must have exactly the size PhotoLayoutSize reports, so the box
        // computed for a photo and the picture put in it agree.
        QCOMPARE(ScalePhotoForLayout(Filled(400, 300), page.width(), page.height()).size(),
                 PhotoLayoutSize(QSize(400, 300), page.width(), page.height()));
    }

    void artworkPlace_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("moved");
        // Only a picture that gets a place returns true; the place is (60, 48), a tenth of the 600
        // × 480 page each way.
        QTest::newRow("small") << QSize(100, 80) << true;
        QTest::newRow("wide") << QSize(500, 300) << false;
        QTest::newRow("width at the limit") << QSize(400, 80) << false; // 600 / 1.5 is not above 400
        // The same rule along the height: 480 / 1.5 = 320, and 320 is not below it.
        QTest::newRow("height at the limit") << QSize(100, 320) << false;
    }
    void artworkPlace()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, moved);
        QPoint place(-1, -1);
        QCOMPARE(ArtworkPlace(picture, 600, 480, &place), moved);
        // The place is only checked when ArtworkPlace answers true; otherwise its value is not
        // compared.
        if (moved)
            QCOMPARE(place, QPoint(60, 48));
    }

    void snapToGrid_data()
    {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<int>("grid");
        QTest::addColumn<QRect>("snapped");
        QTest::newRow("down to the grid, toward zero")
            << QRect(57, -13, 123, 82) << 10 << QRect(50, -10, 120, 80);
        QTest::newRow("already on the grid") << QRect(40, 20, 100, 50) << 10 << QRect(40, 20, 100, 50);
        // A grid of 0 means no snapping; the box comes back unchanged.
        QTest::newRow("grid 0 leaves it") << QRect(57, -13, 123, 82) << 0 << QRect(57, -13, 123, 82);
        // Only the low 8 bits of the grid count, so 266 snaps like 10.
        QTest::newRow("grid kept in 8 bits") << QRect(57, 13, 123, 82) << 256 + 10 << QRect(50, 10, 120, 80);
        // Narrower than a step: it keeps one step and stays clickable.
        QTest::newRow("narrower than one step") << QRect(33, 5, 6, 4) << 10 << QRect(30, 0, 10, 7);
        // 300 is already a multiple of 50, and the 1-pixel height is not raised to a full step.
        QTest::newRow("a thin line keeps a pixel") << QRect(0, 0, 300, 1) << 50 << QRect(0, 0, 300, 1);
    }
    void snapToGrid()
    {
        QFETCH(QRect, box);
        QFETCH(int, grid);
        QFETCH(QRect, snapped);
        Layer l;
        l.PosX = box.x();
        l.PosY = box.y();
        l.Width = box.width();
        l.Height = box.height();
        // SnapLayerToGrid changes the layer in place; box() is read from PosX, PosY, Width and
        // Height.
        SnapLayerToGrid(l, grid);
        QCOMPARE(l.box(), snapped);
    }

    void coverAndCut()
    {
        // A picture much wider than the page is scaled to the page's height.
        const QImage wide = Filled(400, 100, Qt::blue);
        // Covering takes the larger scale, max(300 / 400, 200 / 100) = 2, so the 400 × 100 picture
        // becomes 800 × 200.
        QCOMPARE(CoverSize(wide.size(), 300, 200), QSize(800, 200));
        // Filling cuts the covered picture to exactly the page, and the page's middle pixel comes
        // from the picture.
        QCOMPARE(FillPictureToPage(wide, 300, 200).size(), QSize(300, 200));
        QCOMPARE(FitShapeToPage(wide, 300, 200).size(), QSize(297, 197));
        QCOMPARE(FillPictureToPage(wide, 300, 200).pixelColor(150, 100), QColor(Qt::blue));
    }

    void tilesRepeatFromTheCorner()
    {
        QImage tile(3, 2, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::white);
        tile.setPixelColor(0, 0, Qt::black);
        // 10 × 7 is not a whole number of 3 × 2 tiles, so the last column and row are cut tiles;
        // the marker lands at x = 0, 3, 6, 9 and y = 0, 2, 4, 6.
        const QImage page = TilePictureOnPage(tile, 10, 7);
        QCOMPARE(page.size(), QSize(10, 7));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10; ++x)
                QCOMPARE(page.pixelColor(x, y),
                         (x % 3 == 0 && y % 2 == 0) ? QColor(Qt::black) : QColor(Qt::white));
        // A 1 x 1 tile over a large page stays quick.
        QElapsedTimer t;
        t.start();
        const QImage dots = TilePictureOnPage(Filled(1, 1, Qt::green), 3000, 2000);
        // A timing bound: a 1 × 1 tile over six million page pixels has to finish within two
        // seconds.
        QVERIFY(t.elapsed() < 2000);
        QCOMPARE(dots.pixelColor(2999, 1999), QColor(Qt::green));

        // The page shows a print-sized tiling scaled down: a 16-pixel tile at a quarter repeats every 4.
        QImage halves(16, 16, QImage::Format_ARGB32_Premultiplied);
        halves.fill(Qt::white);
        QPainter(&halves).fillRect(0, 0, 8, 16, Qt::black);
        // At a scale of 0.25 the 16-pixel tile covers 4 page pixels, its black half 2, so x % 4 <
        // 2 is dark.
        const QImage small = TilePictureOnPage(halves, 20, 4, 0.25);
        for (int x = 0; x < 20; ++x)
            QCOMPARE(qGray(small.pixel(x, 2)) < 128, x % 4 < 2);
        // A tile never shrinks below one page pixel.
        QCOMPARE(TilePictureOnPage(Filled(2, 2, Qt::red), 5, 5, 0.01).pixelColor(4, 4), QColor(Qt::red));
    }

    void shapePictureKeepsTheDarkPart()
    {
        // Black on white, twice as wide as the page's proportions: fitted to the width, centred.
        QImage source(200, 50, QImage::Format_RGB32);
        source.fill(Qt::white);
        QPainter(&source).fillRect(QRect(80, 10, 40, 30), Qt::black);
        // The 200 × 50 source is scaled by 0.5 to 100 × 25 and centred, lying between y 37.5 and
        // 62.5; its black box lands at x 40 to 60, y 42.5 to 57.5, so (50, 50) is inside it and
        // (50, 10) is in the margin.
        const QImage shape = ShapePictureFromImage(source, 100, 100);
        QCOMPARE(shape.size(), QSize(100, 100));
        QCOMPARE(qAlpha(shape.pixel(50, 50)), 255); // black stays
        QCOMPARE(qAlpha(shape.pixel(10, 50)), 0);   // white goes
        QCOMPARE(qAlpha(shape.pixel(50, 10)), 0);   // the margin goes
        // Light grey dithers to white (transparent); mid grey keeps some dark dots.
        QImage grey(100, 100, QImage::Format_RGB32);
        grey.fill(QColor(250, 250, 250));
        QCOMPARE(qAlpha(ShapePictureFromImage(grey, 100, 100).pixel(7, 7)), 0);
        // Ink on white: white goes, black stays, grey edges become part-covering black.
        QImage ink(3, 1, QImage::Format_RGB32);
        ink.setPixelColor(0, 0, Qt::white);
        ink.setPixelColor(1, 0, Qt::black);
        ink.setPixelColor(2, 0, QColor(155, 155, 155));
        // WhiteToTransparent takes away only white; the 155 grey pixel stays fully opaque.
        QCOMPARE(qAlpha(WhiteToTransparent(ink).pixel(0, 0)), 0);
        QCOMPARE(qAlpha(WhiteToTransparent(ink).pixel(2, 0)), 255);
        const QImage alpha = InkOnWhiteToAlpha(ink);
        QCOMPARE(qAlpha(alpha.pixel(0, 0)), 0);
        QCOMPARE(alpha.pixelColor(1, 0), QColor(Qt::black));
        // The alpha is how dark the ink is: 255 − 155 = 100.
        QCOMPARE(qAlpha(alpha.pixel(2, 0)), 100);
        // The colour becomes black whatever the grey was; only the coverage carries the shade.
        QCOMPARE(qRed(alpha.pixel(2, 0)), 0);
    }

    void unreadablePicturesGiveAReason()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.png"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        QString error;
        // Bytes that are no picture, a folder and a missing file each give a null image.
        QVERIFY(LoadLayerPicture(bad, &error).isNull());
        QVERIFY(!error.isEmpty());
        QVERIFY(LoadLayerPicture(dir.path(), &error).isNull()); // a folder
        QVERIFY(LoadLayerPicture(dir.filePath(QStringLiteral("none.png")), &error).isNull());
        // A large picture comes back within the side limit, proportions kept.
        const QString big = dir.filePath(QStringLiteral("big.png"));
        QVERIFY(Filled(3000, 1000).save(big));
        // The limit is on the longer side: 3000 × 1000 scaled by 1500 / 3000 = 0.5 gives 1500 ×
        // 500.
        QCOMPARE(LoadLayerPicture(big, &error, 1500).size(), QSize(1500, 500));
    }

    // ---- records ----

    void reorderRecords()
    {
        LayerStack s = NumberedStack(5);
        // Records 3 and 4 shift down by one; the arrays do not shrink, so the last entry stays as
        // it was.
        ReorderLayerRecords(s.records, 2, RecordMove::Delete);
        // The old 3 and 4 move to 2 and 3; the arrays keep their length.
        QCOMPARE(Files(s.records), QStringList({"L0", "L1", "L3", "L4", "L4"}));
        // The whole record moves, not only the name: rotation 30 and the first flag of L3 came
        // with it.
        QCOMPARE(s.records.record(2), LayerRecord({KindArtwork, "L3", 30, 0, true, false}));

        LayerRecords r = NumberedStack(4).records;
        // Up moves toward the higher index: records 1 and 2 swap.
        ReorderLayerRecords(r, 1, RecordMove::Up);
        QCOMPARE(Files(r), QStringList({"L0", "L2", "L1", "L3"}));
        // Down swaps with the record below it, index 2.
        ReorderLayerRecords(r, 3, RecordMove::Down);
        QCOMPARE(Files(r), QStringList({"L0", "L2", "L3", "L1"}));
        // Up on the highest index and Down on index 0 have nowhere to go and change nothing.
        ReorderLayerRecords(r, 3, RecordMove::Up); // nothing above the top
        ReorderLayerRecords(r, 0, RecordMove::Down);
        QCOMPARE(Files(r), QStringList({"L0", "L2", "L3", "L1"}));
    }

    void recordArraysGrowEmpty()
    {
        LayerRecords r;
        // Reading past the end gives an empty record and does not grow the arrays; the size is 3
        // after the write below, not 8.
        QCOMPARE(r.record(7), LayerRecord());
        // Writing index 2 grows every parallel array to 3 entries, the rotation array included,
        // with empty records in between.
        r.setLayerFile(2, QStringLiteral("a.png"));
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.rotation.size(), 3);
        QCOMPARE(r.record(2).file, QStringLiteral("a.png"));
        QCOMPARE(r.record(1), LayerRecord());
        // Shrinking trims every array to the same length.
        r.resize(1);
        QCOMPARE(r.file.size(), 1);
        QCOMPARE(r.hflip.size(), 1);
    }

    void shapeLayerIndex_data()
    {
        QTest::addColumn<QList<quint32>>("types");
        QTest::addColumn<int>("layers");
        QTest::addColumn<int>("index");
        // With no record of type 1 among the layers, the answer is layer 1.
        QTest::newRow("no shape: layer 1") << QList<quint32>{2, 4, 3} << 3 << 1;
        QTest::newRow("the shape layer") << QList<quint32>{2, 1, 4} << 3 << 1;
        // Of several type 1 records, the one with the highest index wins.
        QTest::newRow("the last of two") << QList<quint32>{2, 1, 4, 1, 5} << 5 << 3;
        QTest::newRow("a drawn shape is no gallery shape") << QList<quint32>{2, 0, 4} << 3 << 1;
        // Only the first three records count, so the type 1 record at index 3 is ignored.
        QTest::newRow("records beyond the layers do not count") << QList<quint32>{2, 4, 4, 1} << 3 << 1;
        QTest::newRow("no records at all") << QList<quint32>{} << 2 << 1;
    }
    void shapeLayerIndex()
    {
        QFETCH(QList<quint32>, types);
        QFETCH(int, layers);
        QFETCH(int, index);
        LayerRecords r;
        // Resizing first gives every parallel array the length of the type list; then the type
        // array itself is replaced.
        r.resize(int(types.size()));
        r.type = types;
        QCOMPARE(int(ShapeLayerIndex(r, layers)), index);
    }

    // ---- stack ----

    void stackHoldsAtMost255Layers()
    {
        LayerStack s;
        const QImage tiny = Filled(2, 2);
        // Indices come back in order, 0 to 254.
        for (int i = 0; i < LayerStack::MaxLayers; ++i)
            QCOMPARE(s.addLayer(tiny), i);
        // A layer beyond the limit is refused with −1 and the count stays at 255.
        QCOMPARE(s.addLayer(tiny), -1);
        QCOMPARE(s.count(), 255);
        s.records.resize(255);
        // A shape record at the last possible index is still found.
        s.records.type[254] = KindShape;
        QCOMPARE(int(ShapeLayerIndex(s)), 254);
        QCOMPARE(s.flatten(QSize(20, 20)).size(), QSize(20, 20));
    }

    void fixBordersKeepsTheContentInPlace()
    {
        LayerStack s;
        QImage pic(100, 50, QImage::Format_ARGB32_Premultiplied);
        pic.fill(Qt::transparent);
        QPainter(&pic).fillRect(QRect(20, 10, 30, 20), Qt::black);
        const int i = s.addLayer(pic, QPoint(5, 5));
        // The picture is shown at twice its size, so content offsets on the page are doubled.
        s.layer(i).Width = 200; // shown twice as large
        s.layer(i).Height = 100;
        const QImage before = s.flatten(QSize(300, 200));
        s.fixBorders(i);
        // Trimming keeps only the 30 × 20 black part of the picture.
        QCOMPARE(s.layer(i).picture.size(), QSize(30, 20));
        // The box keeps the doubled scale: 5 + 20 × 2 = 45, 5 + 10 × 2 = 25, and 30 × 2 by 20 × 2
        // = 60 × 40.
        QCOMPARE(s.layer(i).box(), QRect(45, 25, 60, 40));
        const QImage after = s.flatten(QSize(300, 200));
        // The same place on the page; only the smoothing at the edge may differ.
        for (QPoint p : {QPoint(50, 30), QPoint(100, 60), QPoint(75, 45), QPoint(30, 30), QPoint(120, 80)})
            QCOMPARE(after.pixelColor(p), before.pixelColor(p));
    }

    void fixRotationFoldsTheAngleOnce()
    {
        LayerStack s;
        s.addLayer(Filled(100, 100));
        const int i = s.addLayer(Filled(40, 20), QPoint(10, 10));
        s.records.resize(2);
        s.layer(i).Rotation = 30.4;
        s.foldRotation(i);
        s.foldRotation(i); // a second key release adds nothing
        // 30.4 is rounded to 30, and the second fold adds nothing.
        QCOMPARE(s.records.record(i).rotation, 30);
        s.layer(i).Rotation = 45;
        s.fixRotation(i);
        // 45, not 30 + 45: a fold adds only the change since the last fold, 45 − 30 = 15.
        QCOMPARE(s.records.record(i).rotation, 45);
        // fixRotation turns the picture itself and sets the mouse turn back to 0.
        QCOMPARE(s.layer(i).Rotation, 0.0);
        QVERIFY(s.layer(i).picture.width() > 40); // the turned picture holds the corners
        s.foldRotation(i);
        // With the mouse turn at 0 and nothing left to add, folding again keeps 45.
        QCOMPARE(s.records.record(i).rotation, 45);
    }

    void turnedLayerFillsItsBox()
    {
        LayerStack s;
        const int i = s.addLayer(Filled(200, 100), QPoint(0, 0));
        s.layer(i).Rotation = 90;
        s.layer(i).Width = 50;
        s.layer(i).Height = 100;
        // A layer's box holds its turned outline: a 200 × 100 picture turned a quarter fills the
        // 50 × 100 box, and its outline's bounds match.
        const QPolygonF outline = s.outline(i);
        const QRectF bounds = outline.boundingRect();
        QVERIFY(qAbs(bounds.width() - 50) < 0.01);
        QVERIFY(qAbs(bounds.height() - 100) < 0.01);
        // Hit tests follow the outline: inside the box is a hit, outside is −1.
        QCOMPARE(s.layerAt(QPointF(25, 50)), i);
        QCOMPARE(s.layerAt(QPointF(60, 50)), -1);
    }

    void flattenCutsAtThePageAndSkipsHiddenLayers()
    {
        LayerStack s;
        s.addLayer(Filled(10, 10, Qt::white), QPoint(0, 0));
        const int out = s.addLayer(Filled(10, 10, Qt::blue), QPoint(5, 5));
        const int hidden = s.addLayer(Filled(10, 10, Qt::red), QPoint(0, 0));
        s.layer(hidden).Visible = false;
        const QImage page = s.flatten(QSize(10, 10));
        QCOMPARE(page.size(), QSize(10, 10));
        // The blue layer starts at (5, 5) and the red one is hidden, so (2, 2) shows the white
        // layer.
        QCOMPARE(page.pixelColor(2, 2), QColor(Qt::white));
        // The part of the blue layer inside the page is drawn; the rest is cut off at the page's
        // edge.
        QCOMPARE(page.pixelColor(9, 9), QColor(Qt::blue));
        Q_UNUSED(out);
    }

    void drawnShapeGoesIntoLayerOne()
    {
        LayerStack s;
        s.addLayer(Filled(200, 100, Qt::white), QPoint(0, 0));
        QImage drawing(200, 100, QImage::Format_RGB32);
        drawing.fill(Qt::white);
        QPainter(&drawing).fillRect(QRect(50, 20, 40, 30), Qt::black);
        // With one layer and no records, ShapeLayerIndex gives 1, and the drawing is added there
        // as a new layer.
        QCOMPARE(PutDrawnShape(s, drawing, ShapeLayerIndex(s)), 1);
        QCOMPARE(s.count(), 2);
        QCOMPARE(s.records.record(1).type, quint32(KindDrawnShape));
        // The layer's box is the bounds of the dark part of the drawing, where it lies on the 200
        // × 100 page.
        QCOMPARE(s.layer(1).box(), QRect(50, 20, 40, 30));
        // A page with more layers and no shape layer: the drawing replaces layer 1.
        s.addLayer(Filled(5, 5));
        // Layer 1 now exists, so the drawing replaces it and the count stays 3.
        QCOMPARE(PutDrawnShape(s, drawing, 1), 1);
        QCOMPARE(s.count(), 3);
    }

    // ---- edit buttons ----

    void editConditions_data()
    {
        QTest::addColumn<int>("layers");
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("newCurrent");
        QTest::addColumn<QStringList>("files");
        // The edits are passed as ints so that the data rows can carry them.
        const int up = int(LayerEdit::MoveUp), down = int(LayerEdit::MoveDown), del = int(LayerEdit::Remove),
                  all = int(LayerEdit::RemoveAll);
        // Below layer 1 is only layer 0, the page, so nothing moves.
        QTest::newRow("move down on layer 1")
            << 4 << down << 1 << false << 1 << QStringList{"L0", "L1", "L2", "L3"};
        QTest::newRow("move up on the top")
            << 4 << up << 3 << false << 3 << QStringList{"L0", "L1", "L2", "L3"};
        QTest::newRow("move up on layer 0")
            << 4 << up << 0 << false << 0 << QStringList{"L0", "L1", "L2", "L3"};
        // Layer 1 and its record swap with layer 2, and the current layer follows to 2.
        QTest::newRow("layer 1 moves up") << 4 << up << 1 << true << 2 << QStringList{"L0", "L2", "L1", "L3"};
        QTest::newRow("move down") << 4 << down << 3 << true << 2 << QStringList{"L0", "L1", "L3", "L2"};
        // The current index stays 2, now the old L3; the records shift as in reorderRecords.
        QTest::newRow("remove layer 2 of five")
            << 5 << del << 2 << true << 2 << QStringList{"L0", "L1", "L3", "L4", "L4"};
        // Layer 0 cannot be removed; the answer is "not done" with no error.
        QTest::newRow("layer 0 stays") << 3 << del << 0 << false << 0 << QStringList{"L0", "L1", "L2"};
        // With only the page and one layer, remove-all has nothing to do.
        QTest::newRow("remove all on two layers") << 2 << all << 1 << false << 1 << QStringList{"L0", "L1"};
        // Remove-all leaves two layers but does not touch the records.
        QTest::newRow("remove all leaves the records")
            << 5 << all << 4 << true << 4 << QStringList{"L0", "L1", "L2", "L3", "L4"};
    }
    void editConditions()
    {
        QFETCH(int, layers);
        QFETCH(int, edit);
        QFETCH(int, current);
        QFETCH(bool, done);
        QFETCH(int, newCurrent);
        QFETCH(QStringList, files);
        LayerStack s = NumberedStack(layers);
        // Widths differ per layer, so this picks out the current layer's picture after it moves.
        const int widthOfCurrent = s.layer(current).picture.width();
        int c = current;
        // The current layer is passed by reference and comes back updated.
        const EditOutcome out = EditLayer(s, LayerEdit(edit), c, QSize(600, 480));
        QCOMPARE(out.done, done);
        QVERIFY(out.error.isEmpty());
        QCOMPARE(c, newCurrent);
        QCOMPARE(Files(s.records), files);
        if (done && LayerEdit(edit) != LayerEdit::Remove && LayerEdit(edit) != LayerEdit::RemoveAll)
            QCOMPARE(s.layer(newCurrent).picture.width(), widthOfCurrent); // the layer moved with its record
        if (LayerEdit(edit) == LayerEdit::RemoveAll && done)
            QCOMPARE(s.count(), 2);
    }

    void editOnAVanishedLayerFails()
    {
        LayerStack s = NumberedStack(3);
        // Index 5 on a three-layer stack fails with an error rather than quietly.
        int c = 5;
        EditOutcome out = EditLayer(s, LayerEdit::FillOut, c, QSize(600, 480));
        QVERIFY(!out.done);
        QVERIFY(!out.error.isEmpty());
        c = 1;
        out = EditLayer(s, LayerEdit::FillOut, c, QSize(600, 480));
        QVERIFY(out.done);
        // Fill out stretches layer 1's box over the whole 600 × 480 page.
        QCOMPARE(s.layer(1).box(), QRect(0, 0, 600, 480));
    }

    void rotateTwiceTurnsUpsideDown()
    {
        LayerStack s;
        s.addLayer(Filled(50, 50));
        QImage pic(4, 2, QImage::Format_ARGB32_Premultiplied);
        pic.fill(Qt::white);
        pic.setPixelColor(0, 0, Qt::black); // top-left marker
        const int i = s.addLayer(pic, QPoint(3, 4));
        s.layer(i).Width = 40;
        s.layer(i).Height = 20;
        s.records.resize(2);
        // A quarter turn left: the 4 × 2 picture becomes 2 × 4, the 40 × 20 box becomes 20 × 40
        // with its corner kept at (3, 4), and the record says 90.
        TurnLayer(s, LayerTurn::Left, i);
        QCOMPARE(s.records.record(i).rotation, 90);
        QCOMPARE(s.layer(i).picture.size(), QSize(2, 4));
        QCOMPARE(s.layer(i).box(), QRect(3, 4, 20, 40));
        QCOMPARE(s.layer(i).picture.pixelColor(0, 3),
                 QColor(Qt::black)); // counter-clockwise: top-left goes bottom-left
        TurnLayer(s, LayerTurn::Left, i);
        QCOMPARE(s.records.record(i).rotation, 180);
        // After a half turn the top-left marker is in the opposite corner, (3, 1).
        QCOMPARE(s.layer(i).picture.pixelColor(3, 1), QColor(Qt::black)); // upside down
        // After two quarter turns the box is 40 × 20 again, at the same corner.
        QCOMPARE(s.layer(i).box(), QRect(3, 4, 40, 20));
        TurnLayer(s, LayerTurn::Right, i);
        // A right turn takes back one left turn: 180 − 90 = 90.
        QCOMPARE(s.records.record(i).rotation, 90);

        // Each mirror toggles its flag in the record, so mirroring twice clears it.
        TurnLayer(s, LayerTurn::FlipHorizontal, i);
        QVERIFY(s.records.record(i).hflip);
        TurnLayer(s, LayerTurn::FlipHorizontal, i);
        QVERIFY(!s.records.record(i).hflip);
        TurnLayer(s, LayerTurn::FlipVertical, i);
        QVERIFY(s.records.record(i).vflip);

        // Layer 0 is the page: no button turns or mirrors it.
        const QImage page = s.layer(0).picture;
        for (LayerTurn turn :
             {LayerTurn::Left, LayerTurn::Right, LayerTurn::FlipHorizontal, LayerTurn::FlipVertical}) {
            const EditOutcome out = TurnLayer(s, turn, 0);
            // On layer 0 each turn is refused quietly: not done, and no error.
            QVERIFY(!out.done && out.error.isEmpty());
        }
        QCOMPARE(s.layer(0).box(), QRect(0, 0, 50, 50));
        QCOMPARE(s.layer(0).picture, page);
        QCOMPARE(s.records.record(0), LayerRecord());

        LayerStack empty;
        // An empty stack is not done.
        QVERIFY(!TurnLayer(empty, LayerTurn::Left, 0).done);
        // An index past the stack is an error, unlike the refusals on layer 0.
        QVERIFY(!TurnLayer(s, LayerTurn::Left, 9).error.isEmpty());
    }

    // Whatever order the user turns and mirrors a layer in, its record says
    // how the source picture becomes what the page shows: turned first, then
    // mirrored. A fixed seed keeps the sequences the same on every run.
    void turnsAndMirrorsKeepTheRecordTrue()
    {
        QImage source(5, 3, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                source.setPixel(x, y, qRgb(x * 50, y * 100, 7));
        // The fixed seed gives the same random sequences on every run.
        QRandomGenerator rng(1405);
        for (int run = 0; run < 40; ++run) {
            LayerStack s;
            s.addLayer(Filled(50, 50));
            const int i = s.addLayer(source, QPoint(0, 0));
            s.records.resize(2);
            QString steps;
            // Runs use one to seven steps, 1 + run % 7, so both short and long sequences occur.
            for (int step = 0; step < 1 + run % 7; ++step) {
                // bounded(4) draws one of four values, each cast to a LayerTurn.
                const auto turn = LayerTurn(rng.bounded(4));
                steps += QString::number(int(turn));
                QVERIFY(TurnLayer(s, turn, i).done);
                // After every step the shown picture must equal the source put through the
                // record's transform.
                const QImage expected = source.transformed(RecordTransform(s.records.record(i)));
                QVERIFY2(s.layer(i).picture == expected, qPrintable(QStringLiteral("steps %1").arg(steps)));
            }
        }
    }

    // A turn with the mouse on a mirrored layer goes into the record the other way round.
    void mouseTurnOfAMirroredLayerFoldsReversed()
    {
        LayerStack s;
        s.addLayer(Filled(50, 50));
        const int i = s.addLayer(Filled(10, 6), QPoint(0, 0));
        s.records.resize(2);
        TurnLayer(s, LayerTurn::FlipHorizontal, i);
        s.layer(i).Rotation = 30;
        s.foldRotation(i);
        // With one mirror the 30 degrees of mouse turn go into the record reversed, as −30.
        QCOMPARE(s.records.record(i).rotation, -30);
        TurnLayer(s, LayerTurn::FlipVertical, i); // mirrored both ways: a half turn, no reversal
        s.layer(i).Rotation = 50;
        s.foldRotation(i);
        // The fold adds only the change since the last fold, 50 − 30 = 20, unreversed now: −30 +
        // 20 = −10.
        QCOMPARE(s.records.record(i).rotation, -10);
    }

    // ---- undo and redo ----

    void undoRedo_data()
    {
        QTest::addColumn<int>("edit");
        // The name's index is the case number in the switch below, one row per kind of change.
        const char *const names[] = {"fill out",      "move up",         "move down",     "remove",
                                     "remove all",    "turn left",       "turn right",    "mirror left to right",
                                     "mirror top to bottom", "move",     "resize",        "drawn shape",
                                     "new background", "new layer",      "page scaled"};
        for (int k = 0; k < int(std::size(names)); ++k)
            QTest::newRow(names[k]) << k;
    }
    void undoRedo()
    {
        QFETCH(int, edit);
        const QSize page(60, 40);
        DesignState state;
        state.page = page;
        LayerStack &s = state.layers;
        s.addLayer(Filled(60, 40, Qt::white), QPoint(0, 0));
        s.addLayer(Filled(20, 10, Qt::black), QPoint(20, 15));
        QImage marked = Filled(12, 8, Qt::blue);
        marked.setPixelColor(0, 0, Qt::yellow);
        s.addLayer(marked, QPoint(15, 12));                 // overlaps layers 1 and 3
        s.addLayer(Filled(9, 9, Qt::green), QPoint(22, 14));
        s.records.resize(4);
        s.records.setRecord(0, {KindBackground, QStringLiteral("b.png"), 0, 0, false, false});
        s.records.setRecord(1, {KindShape, QStringLiteral("1"), 0, 2, false, false});
        s.records.setRecord(2, {KindArtwork, QStringLiteral("a.png"), 0, 0, false, false});
        s.records.setRecord(3, {KindPhoto, QStringLiteral("p.png"), 0, 1, false, false});
        // Layer 2, the marked one, is current, so every edit acts on a layer with neighbours on
        // both sides.
        state.currentLayer = 2;

        LayoutHistory history;
        const QImage before = s.flatten(page);
        // A copy from before the edit: what undo must bring back.
        const DesignState kept = state;
        int current = state.currentLayer;
        switch (edit) {
        case 0: EditLayer(s, LayerEdit::FillOut, current, page); break;
        case 1: EditLayer(s, LayerEdit::MoveUp, current, page); break;
        case 2: EditLayer(s, LayerEdit::MoveDown, current, page); break;
        case 3: EditLayer(s, LayerEdit::Remove, current, page); break;
        case 4: EditLayer(s, LayerEdit::RemoveAll, current, page); break;
        case 5: TurnLayer(s, LayerTurn::Left, current); break;
        case 6: TurnLayer(s, LayerTurn::Right, current); break;
        case 7: TurnLayer(s, LayerTurn::FlipHorizontal, current); break;
        case 8: TurnLayer(s, LayerTurn::FlipVertical, current); break;
        case 9: s.layer(current).PosX += 7; break;
        case 10: s.layer(current).Width += 9; break;
        case 11: {
            QImage drawing = Filled(60, 40, Qt::white);
            QPainter(&drawing).fillRect(5, 5, 10, 20, Qt::black);
            PutDrawnShape(s, drawing, 1);
            break;
        }
        case 12: s.setPicture(0, Filled(60, 40, Qt::magenta)); break;
        case 13: s.addLayer(Filled(5, 5, Qt::cyan), QPoint(50, 2)); break;
        case 14: ScaleLayers(s, 0.5, 0.5); break;
        }
        state.currentLayer = current;
        // Every case has to change the design, or undo would have nothing to show.
        QVERIFY(!SameDesign(kept, state));
        // The history is given the state from before the change, after the change is made.
        history.record(kept);
        const QImage after = s.flatten(page);
        QVERIFY(after != before);

        const DesignState changed = state;
        // Undo takes the shown state, so that redo can bring it back, and returns the kept one.
        std::optional<DesignState> shown = history.undo(state);
        QVERIFY(shown);
        QCOMPARE(shown->layers.flatten(page), before);
        QCOMPARE(shown->layers.records.record(2), kept.layers.records.record(2));
        // Only one step was recorded, so a second undo gives nothing.
        QVERIFY(!history.undo(*shown));
        std::optional<DesignState> again = history.redo(*shown);
        QVERIFY(again);
        QCOMPARE(again->layers.flatten(page), after);
        // Redo returns a design the same as the changed one, not only the same pixels.
        QVERIFY(SameDesign(*again, changed));
        QVERIFY(!history.redo(*again));
    }

    void historyKeepsItsLimitAndForgetsRedoOnAChange()
    {
        LayoutHistory history;
        DesignState d;
        d.layers.addLayer(Filled(4, 4));
        // Limit + 20 records with distinct current layers; only the newest Limit of them are kept.
        for (int k = 0; k < LayoutHistory::Limit + 20; ++k) {
            d.currentLayer = k;
            history.record(d);
        }
        QCOMPARE(history.undoCount(), LayoutHistory::Limit);
        QVERIFY(LayoutHistory::Limit >= 50);
        std::optional<DesignState> back = history.undo(d);
        // The newest record, k = Limit + 19, comes back first.
        QCOMPARE(back->currentLayer, LayoutHistory::Limit + 19);
        back = history.undo(*back);
        // Two undos leave two steps to redo.
        QCOMPARE(history.redoCount(), 2);
        // Recording after undos is a new change and drops the redo steps.
        history.record(*back); // a new change
        QVERIFY(!history.canRedo());

        // Another design: one step back to what was shown before, no further.
        history.recordNewDesign(d);
        // After a new design only one step back is left, to the design shown before it.
        QCOMPARE(history.undoCount(), 1);
        QVERIFY(!history.canRedo());
    }

    void layersFollowAnotherPage()
    {
        DesignState d;
        d.page = QSize(100, 80);
        d.layers.addLayer(Filled(100, 80), QPoint(0, 0));
        d.layers.addLayer(Filled(10, 10), QPoint(45, 35)); // centred
        d.layers.addLayer(Filled(10, 8), QPoint(90, 72));  // corner
        // The new page is 1.5 times the old one each way.
        const LayerStack big = LayersOnPage(d, QSize(150, 120));
        QCOMPARE(big.layer(0).box(), QRect(0, 0, 150, 120));
        const QRect centred = big.layer(1).box(), corner = big.layer(2).box();
        // x × 2 + width equals the page width exactly when the box is centred; one pixel of
        // rounding is allowed.
        QVERIFY(qAbs(centred.x() * 2 + centred.width() - 150) <= 1); // still centred
        QVERIFY(qAbs(centred.y() * 2 + centred.height() - 120) <= 1);
        // The corner layer ended at (100, 80) on the old page and must end at (150, 120) on the
        // new one.
        QCOMPARE(QPoint(corner.x() + corner.width(), corner.y() + corner.height()), QPoint(150, 120)); // still in the corner
        // On the same page the boxes do not change.
        QCOMPARE(LayersOnPage(d, d.page).layer(2).box(), d.layers.layer(2).box());
    }

    // ---- galleries ----

    void galleryOwnFilesFirst()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("Artwork"));
        Touch(root + QStringLiteral("/b/inner.png"));
        Touch(root + QStringLiteral("/top.png"));
        Touch(root + QStringLiteral("/notes.txt"));
        Touch(root + QStringLiteral("/.hidden.png"));
        Touch(root + QStringLiteral("/a/deeper/deep.jpg"));
        // Three pictures are found: the text file and the file whose name starts with a dot are
        // left out, and subfolders at any depth are walked.
        const QStringList files = GalleryFolderFiles(root, ArtworkPatterns());
        QCOMPARE(files.size(), 3);
        // Files in the folder itself come before those in its subfolders.
        QCOMPARE(QFileInfo(files.first()).fileName(), QStringLiteral("top.png"));
        QVERIFY(files.contains(root + QStringLiteral("/a/deeper/deep.jpg")));
        // A missing folder gives an empty list, not an error.
        QVERIFY(GalleryFolderFiles(dir.filePath(QStringLiteral("missing")), ArtworkPatterns()).isEmpty());
    }

    void galleryWalkSurvivesLinkLoops()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("user"));
        Touch(root + QStringLiteral("/one.png"));
        Touch(root + QStringLiteral("/sub/two.png"));
        QVERIFY(QFile::link(root, root + QStringLiteral("/sub/back")));
        // One link points back to the root and one to the subfolder, making loops; the walk must
        // end and list each of the two files once.
        QVERIFY(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/again")));
        const QStringList files = GalleryFolderFiles(root, ArtworkPatterns());
        QCOMPARE(files.size(), 2);
    }

    void projectCaptions()
    {
        // The caption is the base name without its folder and ending.
        QCOMPARE(ProjectCaption(QStringLiteral("/p/Holiday.psd")), QStringLiteral("Holiday"));
        // A .ps file gets no caption.
        QCOMPARE(ProjectCaption(QStringLiteral("x.ps")), QString());
    }

    void userArtworkCopiesNeverOverwrite()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("pick/a/same.png")),
                      b = dir.filePath(QStringLiteral("pick/b/same.png"));
        Touch(a);
        Touch(b);
        QFile fb(b);
        QVERIFY(fb.open(QIODevice::WriteOnly));
        fb.write("second");
        fb.close();
        const QString target = dir.filePath(QStringLiteral("Data/Artwork/user"));
        QDir().mkpath(target);
        int failed = -1;
        // The copy keeps its name; the second file with the same name does not write over the
        // first, and the path of the copy is returned.
        QCOMPARE(CopyUserArtwork({a, b}, target, &failed), target + QStringLiteral("/same.png"));
        // failed comes back as 0 here.
        QCOMPARE(failed, 0);
        QFile copy(target + QStringLiteral("/same.png"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy holds "x", so it is the first file, not the second.
        QCOMPARE(copy.readAll(), QByteArray("x")); // the first one
        // An empty list copies nothing and returns an empty string.
        QCOMPARE(CopyUserArtwork({}, target), QString());
    }

    // Each row: the files that ship, the user's files and the user's removed
    // shipped items (names relative to the gallery); expected lists what the
    // gallery shows, "s:" from the shipped folder and "u:" from the user's.
    void galleryJoinsShippedAndOwnFiles_data()
    {
        QTest::addColumn<QStringList>("shipped");
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("expected");
        const QStringList ab{"a.jpg", "b.jpg"};
        QTest::newRow("fresh profile")
            << ab << QStringList() << QStringList() << QStringList{"s:a.jpg", "s:b.jpg"};
        QTest::newRow("own addition") << ab << QStringList{"user/mine.png"} << QStringList()
                                      << QStringList{"s:a.jpg", "s:b.jpg", "u:user/mine.png"};
        QTest::newRow("profile with copies of the shipped files")
            << ab << QStringList{"a.jpg", "b.jpg", "user/mine.png"} << QStringList()
            << QStringList{"u:a.jpg", "u:b.jpg", "u:user/mine.png"};
        QTest::newRow("same name in another folder is another item")
            << QStringList{"a.jpg"} << QStringList{"user/a.jpg"} << QStringList()
            << QStringList{"s:a.jpg", "u:user/a.jpg"};
        QTest::newRow("removed shipped item")
            << ab << QStringList() << QStringList{"a.jpg"} << QStringList{"s:b.jpg"};
        QTest::newRow("removed shipped item in a subfolder")
            << QStringList{"a.jpg", "sub/c.jpg"} << QStringList() << QStringList{"sub/c.jpg"}
            << QStringList{"s:a.jpg"};
        QTest::newRow("the user's file of a removed name shows")
            << ab << QStringList{"a.jpg"} << QStringList{"a.jpg"} << QStringList{"u:a.jpg", "s:b.jpg"};
        QTest::newRow("nothing shipped")
            << QStringList() << QStringList{"x.png"} << QStringList() << QStringList{"u:x.png"};
    }
    void galleryJoinsShippedAndOwnFiles()
    {
        QFETCH(QStringList, shipped);
        QFETCH(QStringList, own);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        // The shipped folder is given without a trailing slash and the user's with one; the places
        // come out as folders ending in a slash either way.
        const GalleryPlaces places =
            GalleryPlacesOf(dir.filePath(QStringLiteral("share/Data")),
                            dir.filePath(QStringLiteral("home/Data/")), QStringLiteral("Frames"));
        QCOMPARE(places.user, dir.filePath(QStringLiteral("home/Data/Frames/")));
        for (const QString &f : shipped)
            Touch(places.shipped + f);
        for (const QString &f : own)
            Touch(places.user + f);
        for (const QString &f : removed) {
            QString error;
            // Removing a shipped item hides it for the user and leaves the shipped file in place.
            QVERIFY2(RemoveGalleryFile(places, places.shipped + f, &error), qPrintable(error));
        }
        QStringList shown;
        // Each path is written with s: or u: and the name relative to its folder, so the rows can
        // state where each entry comes from.
        for (const QString &file : GalleryFiles(places, ArtworkPatterns())) {
            if (file.startsWith(places.user))
                shown << QStringLiteral("u:") + file.mid(places.user.size());
            else if (file.startsWith(places.shipped))
                shown << QStringLiteral("s:") + file.mid(places.shipped.size());
            else
                shown << file;
        }
        // The shipped items keep their place; the user's additions follow them.
        const auto firstAddition = std::find_if(shown.begin(), shown.end(), [&](const QString &e) {
            // The first user entry whose name is not a shipped one is the first of the user's own
            // additions.
            return e.startsWith(QLatin1String("u:")) && !shipped.contains(e.mid(2));
        });
        // From there on every entry is the user's: additions come after all shipped items.
        QVERIFY(std::all_of(firstAddition, shown.end(),
                            [](const QString &e) { return e.startsWith(QLatin1String("u:")); }));
        // Both lists are sorted, so the comparison checks only which entries appear.
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
        // Nothing shipped was touched.
        for (const QString &f : shipped)
            QVERIFY(QFileInfo::exists(places.shipped + f));
    }

    void removingGalleryItems()
    {
        QTemporaryDir dir;
        const GalleryPlaces places =
            GalleryPlacesOf(dir.filePath(QStringLiteral("share/Data/")),
                            dir.filePath(QStringLiteral("home/Data/")), QStringLiteral("Artwork"));
        for (const char *f : {"a.svg", "b.svg", "c.svg"})
            Touch(places.shipped + QLatin1String(f));
        // A user copy of a shipped item, standing in for it.
        Touch(places.user + QStringLiteral("b.svg")); // a copy from an older start
        Touch(places.user + QStringLiteral("user/mine.png"));
        QString error;

        // A shipped item is hidden, once however often it is removed; the list
        // is read from disk, so it holds for the next start.
        QVERIFY2(RemoveGalleryFile(places, places.shipped + QStringLiteral("a.svg"), &error),
                 qPrintable(error));
        // A second removal of the same item also succeeds, yet the hidden list holds it once.
        QVERIFY(RemoveGalleryFile(places, places.shipped + QStringLiteral("a.svg"), &error));
        QCOMPARE(HiddenShippedItems(places), QStringList{"a.svg"});
        // Hiding leaves the shipped file itself on disk.
        QVERIFY(QFileInfo::exists(places.shipped + QStringLiteral("a.svg")));

        // The user's own file is deleted; one that stood for a shipped item
        // takes that item with it.
        QVERIFY(RemoveGalleryFile(places, places.user + QStringLiteral("user/mine.png"), &error));
        QVERIFY(!QFileInfo::exists(places.user + QStringLiteral("user/mine.png")));
        QVERIFY(RemoveGalleryFile(places, places.user + QStringLiteral("b.svg"), &error));
        QVERIFY(!QFileInfo::exists(places.user + QStringLiteral("b.svg")));
        QCOMPARE(HiddenShippedItems(places), QStringList({"a.svg", "b.svg"}));
        // Only c.svg is left, shown from the shipped folder.
        QCOMPARE(GalleryFiles(places, ArtworkPatterns()),
                 QStringList{places.shipped + QStringLiteral("c.svg")});

        // A file in neither place cannot be removed, and the error names it.
        QVERIFY(!RemoveGalleryFile(places, dir.filePath(QStringLiteral("elsewhere.png")), &error));
        QVERIFY2(error.contains(QLatin1String("elsewhere.png")), qPrintable(error));
    }

    // The user's Data folder cannot be made (a file stands in its place): the
    // removal says so and the item stays.
    void removingAShippedItemWithoutAUserFolderFails()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("home/Data"));
        // Touch makes a file named Data where the user's Data folder would go, so no folder can be
        // made there.
        Touch(data);
        const GalleryPlaces places =
            GalleryPlacesOf(dir.filePath(QStringLiteral("share/Data/")), data, QStringLiteral("Frames"));
        Touch(places.shipped + QStringLiteral("a.svg"));
        QString error;
        QVERIFY(!RemoveGalleryFile(places, places.shipped + QStringLiteral("a.svg"), &error));
        // The error names the user folder that could not be made.
        QVERIFY2(error.contains(places.user), qPrintable(error));
        // The item is still shown, because the removal failed.
        QCOMPARE(GalleryFiles(places, ArtworkPatterns()).size(), 1);
    }
};

// The tests make no window, so the runner needs no GUI.
QTEST_GUILESS_MAIN(TestLayoutModel)
#include "tst_layoutmodel.moc"
