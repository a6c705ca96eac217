// Background tiles print as the page shows them: one size on paper at every
// print quality and window size, sampled from the picture's own pixels, and
// whole pictures (the shipped skies and paintings) never repeat with seams.

#include "common/Functions.h"
#include "engine/ArtworkCollage.h"
#include "engine/Resampler.h"
#include "layout/PageState.h"
#include "layout/Placement.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace mtv;

namespace {

constexpr int DefaultQuality = 3;
constexpr double PaperLongCm = 25.0; // the default paper, 20 x 25 cm, landscape

// A grey texture with a dark square well inside it: the square marks each tile.
QImage MarkedTexture()
{
    QImage img(120, 80, QImage::Format_RGB32);
    img.fill(qRgb(200, 200, 200));
    QPainter(&img).fillRect(30, 20, 30, 30, Qt::black);
    return img;
}

// The distance between the first two dark runs along row y: one tile's width in pixels.
int Period(const QImage &img, int y)
{
    QList<int> starts;
    bool inside = false;
    for (int x = 0; x < img.width() && starts.size() < 2; ++x) {
        const bool dark = qGray(img.pixel(x, y)) < 120;
        if (dark && !inside)
            starts.append(x);
        inside = dark;
    }
    return starts.size() == 2 ? starts[1] - starts[0] : -1;
}

QSize CollageSize(int quality)
{
    return CollageSizeFor(DefaultPaperSize, PixelsPerMmForQuality(quality));
}

LayoutSnapshot Snapshot(const QString &background, int quality, BackgroundFill fill)
{
    const QSize collage = CollageSize(quality);
    LayoutSnapshot page;
    page.collageWidth = collage.width();
    page.collageHeight = collage.height();
    page.layoutWidth = 370;
    page.layoutHeight = 296;
    page.dpi = 96 * quality;
    page.options.fill = fill;
    page.options.resizeFilter = 4;
    page.stack.addLayer(QImage(370, 296, QImage::Format_RGB32), QPoint(0, 0));
    page.stack.records.setRecord(0, {KindBackground, background, 0, 0, false, false});
    return page;
}

QImage Print(LayoutCompositor &layers, QStringList *log = nullptr)
{
    const LayoutSnapshot &page = layers.page();
    QImage canvas(page.collageWidth, page.collageHeight, QImage::Format_RGB32);
    CollageControl control;
    control.log = [log](const QString &line) {
        if (log)
            log->append(line);
    };
    layers.BuildCollageBackground(canvas, control);
    return canvas;
}

// Mean |difference| of red, green and blue between column (row) a and a + 1 of img.
double Step(const QImage &img, bool columns, int a)
{
    const int n = columns ? img.height() : img.width();
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const QRgb p = columns ? img.pixel(a, k) : img.pixel(k, a);
        const QRgb q = columns ? img.pixel(a + 1, k) : img.pixel(k, a + 1);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
    return sum / (3.0 * n);
}

// The step at a against the steps of the ten lines on either side of it.
bool ShowsSeam(const QImage &img, bool columns, int a)
{
    double around = 0;
    for (int d = 1; d <= 10; ++d)
        around += Step(img, columns, a - d) + Step(img, columns, a + d);
    around /= 20;
    return Step(img, columns, a) > 2.0 * around + 3.0;
}

// Mean |Laplacian| over the picture's inside, red, green and blue: its fine detail.
double Detail(const QImage &img)
{
    double sum = 0;
    qint64 n = 0;
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x)
            for (int shift : {0, 8, 16}) {
                auto v = [&](int px, int py) { return int((img.pixel(px, py) >> shift) & 0xff); };
                sum += std::abs(4 * v(x, y) - v(x - 1, y) - v(x + 1, y) - v(x, y - 1) - v(x, y + 1));
                ++n;
            }
    return n ? sum / double(n) : 0;
}

QString Shipped(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Backgrounds/") + name;
}

} // namespace

class TestBackgroundTiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // A tile prints at one size in centimetres at qualities 1, 3 and 5, and
    // the page shows it at that size in every window.
    void tileKeepsItsSizeOnPaper()
    {
        const QString file = dir_.filePath(QStringLiteral("marked.png"));
        QVERIFY(MarkedTexture().save(file));
        const double wanted = 120.0 / TileDpi * 2.54;
        for (int quality : {1, 3, 5}) {
            LayoutCompositor layers(Snapshot(file, quality, BackgroundFill::Tiles));
            const QImage print = Print(layers);
            const int dpi = 96 * quality;
            const int period = Period(print, Round(35.0 * dpi / TileDpi));
            const double cm = period * 2.54 / dpi;
            // Whole collage pixels: the tile may differ from the exact size by half a pixel.
            QVERIFY2(
                std::fabs(cm - wanted) <= 2.54 / dpi,
                qPrintable(QStringLiteral("quality %1: %2 cm, not %3").arg(quality).arg(cm).arg(wanted)));

            // The page at the default window size and at two other sizes, at this quality.
            for (int layoutWidth : {370, 250, 900}) {
                PageState page;
                page.CollageWidth = CollageSize(quality).width();
                page.CollageHeight = CollageSize(quality).height();
                page.LayoutWidth = layoutWidth;
                page.LayoutHeight = Round(layoutWidth * 0.8);
                page.PixelsPerMm = PixelsPerMmForQuality(quality);
                const double scale = TileScale(page);
                const QImage shown =
                    TilePictureOnPage(MarkedTexture(), page.LayoutWidth, page.LayoutHeight, scale);
                const double shownCm = Period(shown, Round(35 * scale)) * PaperLongCm / layoutWidth;
                QVERIFY2(
                    std::fabs(shownCm - cm) <= PaperLongCm / layoutWidth,
                    qPrintable(QStringLiteral("quality %1, page %2 px: the page shows %3 cm, the print %4 cm")
                                   .arg(quality)
                                   .arg(layoutWidth)
                                   .arg(shownCm)
                                   .arg(cm)));
            }
        }
    }

    // The shipped backgrounds at the default page and quality: whole pictures
    // are not seamless and come in filling the page, textures repeat; neither
    // shows a seam where a tile ends.
    void shippedBackgroundShowsNoSeam_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("seamless");
        QTest::newRow("starry sky") << QStringLiteral("starry-night.jpg") << false;
        QTest::newRow("sunset") << QStringLiteral("sunset-bokeh.jpg") << false;
        QTest::newRow("watercolour") << QStringLiteral("watercolour-blush.jpg") << false;
        QTest::newRow("oak planks") << QStringLiteral("oak-planks.jpg") << false;
        QTest::newRow("linen texture") << QStringLiteral("linen.jpg") << true;
    }
    void shippedBackgroundShowsNoSeam()
    {
        QFETCH(QString, name);
        QFETCH(bool, seamless);
        const QImage picture = LoadLayerPicture(Shipped(name));
        QVERIFY2(!picture.isNull(), qPrintable(Shipped(name)));
        // As the window and the command line choose: Tiles, unless the picture would show seams.
        const BackgroundFill fill = TilesSeamlessly(picture) ? BackgroundFill::Tiles : BackgroundFill::Full;
        LayoutCompositor layers(Snapshot(Shipped(name), DefaultQuality, fill));
        const QImage print = Print(layers);
        QCOMPARE(print.size(), QSize(2835, 2268));
        QVERIFY2(!ShowsSeam(print, true, picture.width() - 1), "a seam down the page");
        QVERIFY2(!ShowsSeam(print, false, picture.height() - 1), "a seam across the page");
        QCOMPARE(TilesSeamlessly(picture), seamless);
    }

    // The print's tile is drawn from the picture's own pixels: brought back to
    // the picture's scale, its fine detail is at least a third of the picture's.
    void printKeepsFineDetail_data()
    {
        QTest::addColumn<int>("quality");
        QTest::newRow("288 dpi") << 3;
        QTest::newRow("480 dpi") << 5;
    }
    void printKeepsFineDetail()
    {
        QFETCH(int, quality);
        const QString file = Shipped(QStringLiteral("linen.jpg"));
        const QImage source = LoadLayerPicture(file);
        QVERIFY(!source.isNull());
        LayoutCompositor layers(Snapshot(file, quality, BackgroundFill::Tiles));
        const QImage print = Print(layers);
        const double toSource = double(TileDpi) / (96 * quality);
        const QRect part(100, 100, 400, 300); // in the picture's pixels
        const QImage printed =
            print.copy(QRect(Round(part.x() / toSource), Round(part.y() / toSource),
                             Round(part.width() / toSource), Round(part.height() / toSource)));
        const QImage atSourceScale = Resample(printed, part.width(), part.height(), ResampleFilter::Triangle);
        const double own = Detail(source.copy(part)), kept = Detail(atSourceScale);
        QVERIFY2(kept >= own / 3,
                 qPrintable(QStringLiteral("detail %1 of the picture's %2").arg(kept).arg(own)));
    }

    // The print check names a background its pixels are enlarged for below
    // 150 dpi; tiles print at TileDpi and are never named.
    void printCheckNamesASoftBackground_data()
    {
        QTest::addColumn<int>("fill");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("named");
        QTest::newRow("tiles at 480 dpi") << int(BackgroundFill::Tiles) << 5 << false;
        QTest::newRow("a small picture filling the page") << int(BackgroundFill::Full) << 1 << true;
        QTest::newRow("a small picture stretched") << int(BackgroundFill::Stretch) << 1 << true;
    }
    void printCheckNamesASoftBackground()
    {
        QFETCH(int, fill);
        QFETCH(int, quality);
        QFETCH(bool, named);
        const QString file = dir_.filePath(QStringLiteral("small.png"));
        QVERIFY(MarkedTexture().save(file));
        LayoutCompositor layers(Snapshot(file, quality, BackgroundFill(fill)));
        QStringList log;
        Print(layers, &log);
        QVERIFY(log.isEmpty());
        QCOMPARE(layers.lowDpiFiles(), named ? QStringList{file} : QStringList());

        // The artwork collage's print check lists it with its photos.
        ArtworkCollageInput input{Snapshot(file, quality, BackgroundFill(fill)), QSize()};
        input.page.stack.addLayer(QImage(370, 296, QImage::Format_ARGB32_Premultiplied), QPoint(0, 0));
        input.page.stack.records.setRecord(1, {KindShape, QStringLiteral("1"), 0, 0, false, false});
        CollageControl control;
        control.log = [](const QString &) {};
        const CollageResult result = CreateArtworkCollage(input, control);
        QCOMPARE(result.outcome, CollageOutcome::Completed);
        QCOMPARE(result.lowDpiFiles, named ? QStringList{file} : QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBackgroundTiles)
#include "tst_backgroundtiles.moc"
