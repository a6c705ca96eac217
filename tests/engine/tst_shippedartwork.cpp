// Shipped artwork prints sharp at any size (the stickers and frames are
// drawings, drawn at the size of their box on the canvas), frames keep their
// proportions on a page of another shape, projects naming the old shipped
// pictures still open, and the print check names artwork enlarged below 150 dpi.

#include "common/Functions.h"
#include "engine/ArtworkCollage.h"
#include "layout/Placement.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

namespace {

QString ShippedArtwork(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Artwork/") + name;
}

QString ShippedFrame(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Frames/") + name;
}

// A black page of collage x layout pixels (one layout pixel = scale collage
// pixels) with a black background and an empty shape layer.
LayoutSnapshot BlackPage(QSize collage, int scale, int dpi)
{
    LayoutSnapshot page;
    page.collageWidth = collage.width();
    page.collageHeight = collage.height();
    page.layoutWidth = collage.width() / scale;
    page.layoutHeight = collage.height() / scale;
    page.dpi = dpi;
    page.options.noBackground = true;
    page.options.backColour = QColor(Qt::black);
    page.options.resizeFilter = 6; // Mitchell: a sharp filter, so softness comes from the source
    const QSize layout(page.layoutWidth, page.layoutHeight);
    page.stack.addLayer(QImage(layout, QImage::Format_RGB32), QPoint(0, 0));
    page.stack.addLayer(QImage(layout, QImage::Format_ARGB32_Premultiplied), QPoint(0, 0));
    page.stack.records.setRecord(0, {KindBackground, QString(), 0, 0, false, false});
    page.stack.records.setRecord(1, {KindShape, QStringLiteral("1"), 0, 0, false, false});
    return page;
}

void AddLayer(LayoutSnapshot &page, LayerKind kind, const QString &file, QRect box)
{
    const int i = page.stack.addLayer(QImage(box.size(), QImage::Format_ARGB32_Premultiplied), box.topLeft());
    page.stack.layer(i).Width = box.width();
    page.stack.layer(i).Height = box.height();
    page.stack.records.setRecord(i, {quint32(kind), file, 0, 0, false, false});
}

CollageResult Make(const LayoutSnapshot &page)
{
    CollageControl control;
    control.log = [](const QString &) {};
    return CreateArtworkCollage({page, QSize()}, control);
}

// Along row y, from the left: the number of pixels between black and white
// where the first light shape begins (a sharp edge takes a pixel or two).
int EdgeWidth(const QImage &img, int y)
{
    int x = 0;
    while (x < img.width() && qGray(img.pixel(x, y)) <= 40)
        ++x;
    int soft = 0;
    while (x < img.width() && qGray(img.pixel(x, y)) < 215) {
        ++soft;
        ++x;
    }
    return soft;
}

} // namespace

class TestShippedArtwork : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // The star sticker ten times its drawn size: its white die-cut edge stays
    // crisp. The project names the old picture, gold-star.png, which the
    // drawing replaces; the print check has nothing to say about a drawing.
    void stickerPrintsSharpWhenLarge()
    {
        LayoutSnapshot page = BlackPage(QSize(3200, 3200), 10, 480);
        AddLayer(page, KindArtwork, ShippedArtwork(QStringLiteral("gold-star.png")), QRect(10, 10, 300, 300));
        const CollageResult result = Make(page);
        QCOMPARE(result.outcome, CollageOutcome::Completed);
        // Through the star's middle: the left edge of its white border.
        const int edge = EdgeWidth(result.image, 100 + 1500);
        QVERIFY2(edge <= 3, qPrintable(QStringLiteral("the edge is %1 pixels soft").arg(edge)));
        QVERIFY(result.lowDpiFiles.isEmpty());
    }

    // A picture enlarged below 150 dpi is named by the print check, whatever its kind.
    void printCheckNamesEnlargedArtwork_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("artwork") << int(KindArtwork);
        QTest::newRow("frame") << int(KindFrame);
    }
    void printCheckNamesEnlargedArtwork()
    {
        QFETCH(int, kind);
        QImage small(40, 40, QImage::Format_ARGB32);
        small.fill(Qt::red);
        const QString file = dir_.filePath(QStringLiteral("small.png"));
        QVERIFY(small.save(file));
        LayoutSnapshot page = BlackPage(QSize(800, 800), 4, 300);
        AddLayer(page, LayerKind(kind), file, QRect(0, 0, 200, 200)); // 40 pixels over 800: 15 dpi
        const CollageResult result = Make(page);
        QCOMPARE(result.lowDpiFiles, QStringList{file});
    }

    // A shipped (landscape) frame over a whole portrait A4 page at 480 dpi:
    // the curved edge of its opening is crisp all along, and its side and top
    // bands are equally thick. A project naming the old picture,
    // scalloped-pink.png, still prints.
    void shippedFramePrintsSharpOnPortraitA4_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("drawing") << QStringLiteral("scalloped-pink.svg");
        QTest::newRow("old picture name") << QStringLiteral("scalloped-pink.png");
    }
    void shippedFramePrintsSharpOnPortraitA4()
    {
        QFETCH(QString, name);
        LayoutSnapshot page = BlackPage(QSize(3968, 5612), 4, 480);
        AddLayer(page, KindFrame, ShippedFrame(name), QRect(0, 0, page.layoutWidth, page.layoutHeight));
        const CollageResult result = Make(page);
        QCOMPARE(result.outcome, CollageOutcome::Completed);
        const QImage &img = result.image;
        const int midX = img.width() / 2, midY = img.height() / 2;
        // From the black opening outwards across the scallops' white edge, on
        // rows over several scallops (an enlarged bitmap blurs them to 2-3 pixels).
        int soft = 0, side = midX, top = midY;
        for (int y = midY - 300; y < midY + 300; ++y) {
            soft += EdgeWidth(img.copy(0, y, midX, 1).mirrored(true, false), 0);
            int x = midX;
            while (x > 0 && qGray(img.pixel(x - 1, y)) <= 40)
                --x;
            side = std::min(side, x);
        }
        QVERIFY2(soft <= 600 * 3 / 2,
                 qPrintable(QStringLiteral("the edge is %1 pixels soft on average").arg(soft / 600.0)));
        // The bands: from the page's edge to the nearest black of the opening.
        for (int x = midX - 300; x < midX + 300; ++x) {
            int y = midY;
            while (y > 0 && qGray(img.pixel(x, y - 1)) <= 40)
                --y;
            top = std::min(top, y);
        }
        QVERIFY2(side > 200 && qAbs(top - side) <= 2,
                 qPrintable(QStringLiteral("top band %1, side band %2").arg(top).arg(side)));
        QVERIFY(result.lowDpiFiles.isEmpty());
    }

    // A landscape frame on a portrait page: its bands keep one thickness all
    // round and its round beads stay round.
    void frameKeepsItsProportions()
    {
        QImage frame(400, 320, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        {
            QPainter p(&frame);
            p.setPen(Qt::NoPen);
            QPainterPath band;
            band.addRect(frame.rect());
            band.addRect(frame.rect().adjusted(40, 40, -40, -40));
            p.fillPath(band, QColor(200, 200, 200));
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(Qt::blue));
            p.drawEllipse(QPointF(20, 20), 14, 14); // a bead in the top-left corner
        }
        const QString file = dir_.filePath(QStringLiteral("frame.png"));
        QVERIFY(frame.save(file));
        LayoutSnapshot page = BlackPage(QSize(640, 900), 2, 300);
        AddLayer(page, KindFrame, file, QRect(0, 0, 320, 450));
        const CollageResult result = Make(page);
        QCOMPARE(result.outcome, CollageOutcome::Completed);
        const QImage &img = result.image;
        auto run = [&](bool down, int at) {
            int n = 0;
            while ((down ? n < img.height() : n < img.width()) &&
                   qGray(down ? img.pixel(at, n) : img.pixel(n, at)) > 100)
                ++n;
            return n;
        };
        const int top = run(true, img.width() / 2), side = run(false, img.height() / 2);
        QVERIFY2(qAbs(top - side) <= 2,
                 qPrintable(QStringLiteral("top band %1, side band %2").arg(top).arg(side)));
        // The bead: as wide as it is high.
        int w = 0, h = 0;
        for (int x = 0; x < 100; ++x)
            w += qBlue(img.pixel(x, Round(20 * 1.6))) > 128 && qRed(img.pixel(x, Round(20 * 1.6))) < 100;
        for (int y = 0; y < 100; ++y)
            h += qBlue(img.pixel(Round(20 * 1.6), y)) > 128 && qRed(img.pixel(Round(20 * 1.6), y)) < 100;
        QVERIFY2(w > 30 && qAbs(w - h) <= 2, qPrintable(QStringLiteral("bead %1 x %2").arg(w).arg(h)));
    }

    // Every slice plan covers the box exactly once.
    void frameSlicesCoverTheBox_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::newRow("landscape frame, portrait A4") << QSize(2400, 1920) << QSize(2480, 3508);
        QTest::newRow("landscape frame, wide page") << QSize(2400, 1920) << QSize(5000, 1000);
        QTest::newRow("same proportions") << QSize(2400, 1920) << QSize(1200, 960);
        QTest::newRow("tiny box") << QSize(2400, 1920) << QSize(3, 7);
    }
    void frameSlicesCoverTheBox()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QImage cover(box, QImage::Format_Grayscale8);
        cover.fill(0);
        for (const FrameSlice &slice : FrameSlices(picture, box)) {
            QVERIFY(QRect(QPoint(0, 0), picture).contains(slice.source));
            for (int y = slice.target.top(); y <= slice.target.bottom(); ++y)
                for (int x = slice.target.left(); x <= slice.target.right(); ++x)
                    cover.scanLine(y)[x] += 1;
        }
        int wrong = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                wrong += cover.constScanLine(y)[x] != 1;
        QCOMPARE(wrong, 0);
    }
};

QTEST_GUILESS_MAIN(TestShippedArtwork)
#include "tst_shippedartwork.moc"
