#include "engine/ArtworkCollage.h"
#include "engine/CollageInput.h"
#include "engine/PhotoFrame.h"
#include "engine/PhotoSource.h"
#include "settings/LanguageIO.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace mtv;

namespace {

constexpr QRgb Red = 0xFFFF0000, Blue = 0xFF0000FF, Green = 0xFF00FF00, Black = 0xFF000000;

bool Near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage Solid(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Left half red, right half blue: shows which way a picture was turned and flipped.
QImage HalfAndHalf(int w, int h)
{
    QImage img = Solid(w, h, Red);
    QPainter(&img).fillRect(w / 2, 0, w - w / 2, h, QColor(Blue));
    return img;
}

// Pseudo-random grey-level noise: every pixel differs from its neighbours.
QImage Noise(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 v = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            v = v * 1664525u + 1013904223u;
            const int g = int(v >> 24);
            img.setPixel(x, y, qRgb(g, 255 - g, g / 2));
        }
    return img;
}

// Mean |Laplacian| of the green channel over the inside of the picture: how much fine detail it holds.
double Detail(const QImage &img)
{
    double sum = 0;
    int n = 0;
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x) {
            const int l = 4 * qGreen(img.pixel(x, y)) - qGreen(img.pixel(x - 1, y)) - qGreen(img.pixel(x + 1, y)) -
                          qGreen(img.pixel(x, y - 1)) - qGreen(img.pixel(x, y + 1));
            sum += std::abs(l);
            ++n;
        }
    return n ? sum / n : 0;
}

// Length and start of the run of red photo pixels through (x, y) along a row or a column.
std::pair<int, int> RedRun(const QImage &img, int x, int y, bool horizontal)
{
    auto red = [&](int i) {
        const QRgb p = horizontal ? img.pixel(i, y) : img.pixel(x, i);
        return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
    };
    const int limit = horizontal ? img.width() : img.height();
    int i = horizontal ? x : y;
    while (i > 0 && red(i - 1))
        --i;
    const int start = i;
    while (i < limit && red(i))
        ++i;
    return {i - start, start};
}

} // namespace

class TestArtworkCollage : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QStringList log_;

    QString Save(const QString &name, const QImage &image)
    {
        const QString path = dir_.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // A 100 x 50 layout page drawn at 400 x 200: background (white unless a
    // file is given) and a shape layer covering the page in black.
    LayoutSnapshot Page(const QString &backgroundFile = QString())
    {
        LayoutSnapshot page;
        page.layoutWidth = 100;
        page.layoutHeight = 50;
        page.collageWidth = 400;
        page.collageHeight = 200;
        page.options.resizeFilter = 4;
        page.options.shadeIntensity = 100;
        page.options.shadeDepth = 0;
        page.stack.addLayer(Solid(100, 50, 0xFFFFFFFF), QPoint(0, 0));
        page.stack.addLayer(Solid(100, 50, Black), QPoint(0, 0));
        page.stack.records.setRecord(0, {KindBackground, backgroundFile, 0, 0, false, false});
        page.stack.records.setRecord(1, {KindShape, QStringLiteral("1"), 0, 0, false, false});
        return page;
    }

    int AddFileLayer(LayoutSnapshot &page, const QString &file, QRect box, LayerKind kind = KindArtwork,
                     int rotation = 0, bool hflip = false, bool vflip = false)
    {
        const int i = page.stack.addLayer(QImage(file), box.topLeft());
        page.stack.layer(i).Width = box.width();
        page.stack.layer(i).Height = box.height();
        page.stack.records.setRecord(
            i, {quint32(kind), file, rotation, kind == KindPhoto ? 1 : 0, hflip, vflip});
        return i;
    }

    CollageControl Control()
    {
        CollageControl control;
        control.log = [this](const QString &line) { log_ << line; };
        return control;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void init() { log_.clear(); }

    void rotatedLayerSize_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<float>("aspect");
        QTest::addColumn<QSize>("expected");
        // Scale 10: a 200 x 100 picture turned a quarter in a box 50 wide
        // stands 500 high and 1000 long before the turn.
        QTest::newRow("quarter turn") << QSize(50, 80) << 90 << 2.0f << QSize(1000, 500);
        QTest::newRow("page-filling box") << QSize(100, 50) << 30 << 2.0f << QSize(1000, 500);
        // 400 / 1.5 = 266.7 -> 267; 1.5 x 267 = 400.5 -> 400 (halves to even).
        QTest::newRow("unturned") << QSize(40, 30) << 0 << 1.5f << QSize(400, 267);
        QTest::newRow("eighth turn") << QSize(50, 50) << -45 << 1.0f << QSize(354, 354);
        QTest::newRow("no aspect") << QSize(50, 50) << 10 << 0.0f << QSize();
    }
    void rotatedLayerSize()
    {
        QFETCH(QSize, box);
        QFETCH(int, rotation);
        QFETCH(float, aspect);
        QFETCH(QSize, expected);
        LayoutSnapshot page;
        page.layoutWidth = 100;
        page.layoutHeight = 50;
        page.collageWidth = 1000;
        page.collageHeight = 500;
        QCOMPARE(RotatedLayerSize(box.width(), box.height(), rotation, aspect, page), expected);
    }

    // Layers 0 and 1 are never copied: the background is drawn by its own
    // routine and the shape layer stays out of an artwork collage.
    void artworkLeavesOutShapeLayer()
    {
        LayoutSnapshot page = Page();
        const QString red = Save("red.png", Solid(20, 10, Red));
        AddFileLayer(page, red, QRect(10, 10, 20, 10));
        CollageControl control = Control();
        const CollageResult r = CreateArtworkCollage({page, QSize()}, control);
        QCOMPARE(r.outcome, CollageOutcome::Completed);
        QCOMPARE(r.image.size(), QSize(400, 200));
        QVERIFY(!r.image.hasAlphaChannel());
        QVERIFY(Near(r.image.pixel(60, 60), Red));          // inside (40, 40, 80, 40)
        QVERIFY(Near(r.image.pixel(300, 150), 0xFFFFFFFF)); // page, not the black shape
        QVERIFY(Near(r.image.pixel(38, 60), 0xFFFFFFFF));
        QVERIFY(Near(r.image.pixel(121, 60), 0xFFFFFFFF));
        QCOMPARE(control.maximum(), 1);
        QCOMPARE(control.value(), 1);
        QVERIFY(log_.isEmpty());

        // Background and shape only: the background alone.
        CollageControl bare = Control();
        const CollageResult empty = CreateArtworkCollage({Page(), QSize()}, bare);
        QCOMPARE(empty.outcome, CollageOutcome::Completed);
        QVERIFY(Near(empty.image.pixel(200, 100), 0xFFFFFFFF));
    }

    void background_data()
    {
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<bool>("noBackground");
        QTest::addColumn<int>("fill");
        QTest::addColumn<QRgb>("topLeft");
        QTest::addColumn<QRgb>("bottomRight");
        QTest::newRow("no picture: white") << false << false << 0 << QRgb(0xFFFFFFFF) << QRgb(0xFFFFFFFF);
        QTest::newRow("no background wins over a picture") << true << true << 2 << Green << Green;
        // The 2 x 1 picture stretched: red left, blue right.
        QTest::newRow("stretch") << true << false << 2 << Red << Blue;
        // Tiles at the picture's own size on the layout page: a 2-pixel repeat.
        QTest::newRow("tiles") << true << false << 0 << Red << Blue;
    }
    void background()
    {
        QFETCH(bool, withPicture);
        QFETCH(bool, noBackground);
        QFETCH(int, fill);
        QFETCH(QRgb, topLeft);
        QFETCH(QRgb, bottomRight);
        const QString file = withPicture ? Save("back.png", HalfAndHalf(2, 1)) : QString();
        LayoutSnapshot page = Page(file);
        page.options.noBackground = noBackground;
        page.options.backColour = QColor(Green);
        page.options.fill = BackgroundFill(fill);
        page.options.resizeFilter = 0; // nearest: colours stay pure
        LayoutCompositor layers(page);
        QImage canvas(400, 200, QImage::Format_RGB32);
        canvas.fill(Black);
        CollageControl control = Control();
        layers.BuildCollageBackground(canvas, control);
        QVERIFY(Near(canvas.pixel(0, 0), topLeft));
        QVERIFY(Near(canvas.pixel(399, 199), bottomRight));
        QVERIFY(log_.isEmpty());
    }

    void unreadableBackgroundKeepsCanvas()
    {
        LayoutSnapshot page = Page(dir_.filePath("gone.png"));
        LayoutCompositor layers(page);
        QImage canvas = Solid(400, 200, Green);
        CollageControl control = Control();
        layers.BuildCollageBackground(canvas, control);
        QCOMPARE(canvas.pixel(10, 10), Green);
        QCOMPARE(log_.size(), 1);
        QVERIFY(log_[0].startsWith(iact(133) + QStringLiteral(" (")));
    }

    // The shape collage gets the layers below the shape layer first and the
    // ones above it after its photos.
    void layersSplitAtShapeLayer()
    {
        LayoutSnapshot page = Page();
        page.stack.records.setRecord(1, {KindArtwork, QString(), 0, 0, false, false});
        page.stack.layer(1).picture = Solid(10, 10, Red);
        page.stack.layer(1).Width = page.stack.layer(1).Height = 10;
        AddFileLayer(page, Save("shape.png", Solid(10, 10, Black)), QRect(40, 20, 10, 10), KindShape);
        AddFileLayer(page, Save("blue.png", Solid(10, 10, Blue)), QRect(80, 0, 10, 10));
        QCOMPARE(int(ShapeLayerIndex(page.stack)), 2);
        LayoutCompositor layers(page);
        QCOMPARE(layers.layerCount(), 4);

        QImage below = Solid(400, 200, 0xFFFFFFFF);
        CollageControl control = Control();
        control.setMaximum(10);
        layers.AddLayoutLayers(below, false, control);
        QVERIFY(Near(below.pixel(20, 20), Red)); // layer 1, from its page picture
        QVERIFY(Near(below.pixel(340, 20), 0xFFFFFFFF));
        QVERIFY(Near(below.pixel(180, 100), 0xFFFFFFFF)); // the shape layer is never drawn
        QCOMPARE(control.value(), 1);

        QImage above = Solid(400, 200, 0xFFFFFFFF);
        layers.AddLayoutLayers(above, true, control);
        QVERIFY(Near(above.pixel(340, 20), Blue));
        QVERIFY(Near(above.pixel(20, 20), 0xFFFFFFFF));
        QCOMPARE(control.value(), 2);
        QVERIFY(log_.isEmpty());
    }

    // Turned a quarter and mirrored left to right: whether a path mirrors
    // first or turns first, the collage shows what the record means (turn,
    // then mirror), as the layout page showed it.
    void flipsAndTurnMeanTheSameOnEveryPath()
    {
        const QString file = Save("halves.png", HalfAndHalf(40, 20));
        LayoutSnapshot page = Page();
        // A box 10 wide and 20 high holds the turned 2:1 picture.
        AddFileLayer(page, file, QRect(20, 10, 10, 20), KindArtwork, 90, true, false);

        CollageControl control = Control();
        const QImage artwork = CreateArtworkCollage({page, QSize()}, control).image;
        QImage around = Solid(400, 200, 0xFFFFFFFF);
        LayoutCompositor(page).AddLayoutLayers(around, true, control);

        // Box at collage scale: (80, 40) 40 x 80. A quarter turn counter-clockwise
        // brings the left (red) half to the bottom.
        QVERIFY(Near(around.pixel(100, 50), Blue));
        QVERIFY(Near(around.pixel(100, 110), Red));
        QVERIFY(Near(artwork.pixel(100, 50), Blue));
        QVERIFY(Near(artwork.pixel(100, 110), Red));
        QVERIFY(log_.isEmpty());
    }

    void photoLayerTreatment_data()
    {
        QTest::addColumn<int>("shadeDepth");
        QTest::addColumn<int>("frame");
        QTest::addColumn<bool>("shadowExpected");
        QTest::newRow("frame, no shade") << 0 << 1 << false;
        QTest::newRow("frame and shade") << 4 << 1 << true;
        QTest::newRow("shade only") << 4 << 0 << true;
    }
    void photoLayerTreatment()
    {
        QFETCH(int, shadeDepth);
        QFETCH(int, frame);
        QFETCH(bool, shadowExpected);
        LayoutSnapshot page = Page();
        page.options.shadeDepth = shadeDepth;
        page.options.frame = frame;
        page.options.rimThickness = 3;
        page.options.effect = 1; // gray
        // A 2:1 photo in a 50 x 25 box: 200 x 100 at collage scale.
        AddFileLayer(page, Save("photo.png", Solid(40, 20, Red)), QRect(20, 10, 50, 25), KindPhoto);
        const ArtworkCollageInput input{page, QSize()};
        const PhotoTreatment t = ArtworkPhotoTreatment(input, QSize(200, 100));
        // Frame from the layout page: Round(100 / 25) = 4, x 3 / 3 = 4.
        QCOMPARE(t.frameWidth, 4);
        QCOMPARE(t.shadeIntensity, 100);
        // The shade follows the photo's own box: min 100, depth 4 -> 4, radius 100 x 100 / 1000 = 10.
        QCOMPARE(t.shadeOffset, shadeDepth == 0 ? 0 : 4);
        QCOMPARE(t.shadeRadius, 10);

        CollageControl control = Control();
        const QImage img = CreateArtworkCollage(input, control).image;
        QVERIFY(!img.isNull());
        const QRgb centre = img.pixel(180, 90);
        QVERIFY2(qRed(centre) == qGreen(centre) && qGreen(centre) == qBlue(centre),
                 "the effect turned it grey");
        QVERIFY(qRed(centre) < 200);
        // The frame band lies over the photo's rim, inside its box (80, 40) - (280, 140).
        if (frame != 0)
            QVERIFY(Near(img.pixel(80 + 1, 90), qRgb(FrameBandGrey, FrameBandGrey, FrameBandGrey), 4));
        // Just beyond the box lies the shadow, or the untouched page.
        if (shadowExpected) {
            const QRgb shadow = img.pixel(282, 142);
            QVERIFY2(qRed(shadow) < 235, qPrintable(QString::number(qRed(shadow))));
        } else {
            QVERIFY(Near(img.pixel(282, 145), 0xFFFFFFFF, 0));
        }
        QVERIFY(log_.isEmpty());
    }

    // A photo fills its designed box with its own proportions whatever the
    // frame and the shadow: the frame band covers its rim, the shadow falls
    // outside. (A 4:3 photo once came out 384 x 258 in a 504 x 378 box.)
    void photoKeepsItsBox_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<bool>("shade");
        for (int frame = 0; frame <= 3; ++frame)
            for (bool shade : {false, true})
                QTest::addRow("frame %d, %s", frame, shade ? "shadow" : "no shadow") << frame << shade;
    }
    void photoKeepsItsBox()
    {
        QFETCH(int, frame);
        QFETCH(bool, shade);
        LayoutSnapshot page = Page();
        page.options.noBackground = true;
        page.options.backColour = QColor(Green);
        page.options.frame = frame;
        page.options.rimThickness = 3;
        page.options.shadeIntensity = 30;
        page.options.shadeDepth = shade ? 4 : 0;
        // A 1600 x 1200 photo in a 40 x 30 box: 160 x 120 at collage scale, from (80, 20).
        AddFileLayer(page, Save("big.png", Solid(1600, 1200, Red)), QRect(20, 5, 40, 30), KindPhoto);
        const ArtworkCollageInput input{page, QSize()};
        const PhotoTreatment t = ArtworkPhotoTreatment(input, QSize(160, 120));
        QCOMPARE(t.shadeRadius > 0 && t.shadeOffset > 0, shade);
        const int band = frame == 0 ? 0 : t.frameWidth;
        QVERIFY(frame == 0 || band >= 4);

        CollageControl control = Control();
        const QImage img = CreateArtworkCollage(input, control).image;
        QVERIFY(!img.isNull());
        const auto [width, left] = RedRun(img, 160, 80, true);
        const auto [height, top] = RedRun(img, 160, 80, false);
        // The photo shows inside the band; with the band it is the box, 160 x 120.
        QVERIFY2(std::abs(width + 2 * band - 160) <= 1 && std::abs(height + 2 * band - 120) <= 1,
                 qPrintable(QStringLiteral("%1 x %2, band %3").arg(width).arg(height).arg(band)));
        QVERIFY(std::abs(left - band - 80) <= 1 && std::abs(top - band - 20) <= 1);
        const double aspect = double(width + 2 * band) / double(height + 2 * band);
        QVERIFY2(std::abs(aspect / (4.0 / 3.0) - 1.0) < 0.01, qPrintable(QString::number(aspect)));
        QVERIFY(log_.isEmpty());
    }

    // The page is paper: a background's transparent parts are white, half
    // transparent parts blend over white, in every fill mode and both collage types.
    void transparentBackground_data()
    {
        QTest::addColumn<int>("fill");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("shapeCollage");
        const char *fills[] = {"tiles", "fill", "stretch"};
        for (int fill = 0; fill < 3; ++fill)
            for (int alpha : {0, 128})
                for (bool shape : {false, true})
                    QTest::addRow("%s, alpha %d, %s", fills[fill], alpha, shape ? "shape" : "artwork")
                        << fill << alpha << shape;
    }
    void transparentBackground()
    {
        QFETCH(int, fill);
        QFETCH(int, alpha);
        QFETCH(bool, shapeCollage);
        QImage back(6, 4, QImage::Format_ARGB32);
        back.fill(qRgba(255, 0, 0, alpha));
        LayoutSnapshot page = Page(Save(QStringLiteral("clear%1.png").arg(alpha), back));
        page.options.fill = BackgroundFill(fill);
        // The shape: a small square in the top-left corner, far from the pixel looked at.
        page.stack.layer(1).picture = Solid(8, 8, Black);
        page.stack.layer(1).Width = page.stack.layer(1).Height = 8;
        page.options.amount = 1;
        page.options.shadeDepth = 0;

        CollageControl control = Control();
        CollageResult r;
        if (shapeCollage) {
            const QString photo = Save("blue-photo.png", Solid(30, 20, Blue));
            LayoutCompositor layers(page);
            DecodedPhotoCache cache(0);
            FilePhotoSource photos(&cache);
            r = CreateShapeCollage(MakeShapeCollageInput(page, {photo}, 7), layers, photos, control);
        } else {
            r = CreateArtworkCollage({page, QSize()}, control);
        }
        QCOMPARE(r.outcome, CollageOutcome::Completed);
        const QRgb p = r.image.pixel(300, 150);
        const QRgb expected = alpha == 0 ? qRgb(255, 255, 255) : qRgb(255, 127, 127);
        QVERIFY2(Near(p, expected, 3), qPrintable(QColor(p).name()));
        QVERIFY(log_.filter(QStringLiteral("Warning")).isEmpty());
    }

    // Odd backgrounds give a sane page or a clear message, never a black page.
    void oddBackgrounds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fill");
        const char *fills[] = {"tiles", "fill", "stretch"};
        for (const char *kind : {"1x1", "transparent", "16-bit", "palette", "huge", "bomb"})
            for (int fill = 0; fill < 3; ++fill)
                QTest::addRow("%s, %s", kind, fills[fill]) << QString::fromLatin1(kind) << fill;
    }
    void oddBackgrounds()
    {
        QFETCH(QString, kind);
        QFETCH(int, fill);
        QString file;
        QRgb expected = qRgb(255, 255, 255);
        if (kind == QLatin1String("1x1")) {
            file = Save("one.png", Solid(1, 1, Red));
            expected = Red;
        } else if (kind == QLatin1String("transparent")) {
            QImage clear(5, 5, QImage::Format_ARGB32);
            clear.fill(Qt::transparent);
            file = Save("clear.png", clear);
        } else if (kind == QLatin1String("16-bit")) {
            QImage deep(6, 4, QImage::Format_RGBA64);
            deep.fill(QColor::fromRgba64(0, 0, 65535, 65535));
            file = Save("deep.png", deep);
            expected = Blue;
        } else if (kind == QLatin1String("palette")) {
            QImage indexed(4, 4, QImage::Format_Indexed8);
            indexed.setColorTable({qRgba(0, 0, 0, 0), qRgba(0, 255, 0, 255)});
            indexed.fill(0);
            file = Save("palette.png", indexed);
        } else {
            file = QStringLiteral(MTV_TEST_DATA "/badinput/png-%1.png").arg(kind);
            QVERIFY(QFile::exists(file));
        }
        LayoutSnapshot page = Page(file);
        page.options.fill = BackgroundFill(fill);
        CollageControl control = Control();
        const CollageResult r = CreateArtworkCollage({page, QSize()}, control);
        QCOMPARE(r.outcome, CollageOutcome::Completed);
        QVERIFY2(Near(r.image.pixel(300, 150), expected, 3), qPrintable(QColor(r.image.pixel(300, 150)).name()));
        // A picture that cannot be used is named in the log.
        if (kind == QLatin1String("huge") || kind == QLatin1String("bomb")) {
            QCOMPARE(log_.size(), 1);
            QVERIFY(log_[0].startsWith(iact(133) + QStringLiteral(" (")));
        } else {
            QVERIFY(log_.isEmpty());
        }
    }

    // Tiles are laid at one picture pixel per collage pixel: the print keeps
    // the texture's detail instead of an enlarged, blurred copy of the page.
    void tilesKeepTheirPixels()
    {
        const QImage tile = Noise(16, 16, 5);
        LayoutSnapshot page = Page(Save("noise.png", tile));
        page.options.fill = BackgroundFill::Tiles;
        page.options.resizeFilter = 5;
        LayoutCompositor layers(page);
        QImage canvas = Solid(400, 200, Black);
        CollageControl control = Control();
        layers.BuildCollageBackground(canvas, control);
        for (int y = 0; y < 200; y += 13)
            for (int x = 0; x < 400; x += 7)
                QCOMPARE(canvas.pixel(x, y), tile.pixel(x % 16, y % 16));
        QVERIFY(Detail(canvas) >= Detail(tile) / 3);
        QVERIFY(log_.isEmpty());
    }

    void unreadableLayerEndsCollage()
    {
        LayoutSnapshot page = Page();
        AddFileLayer(page, Save("ok.png", Solid(10, 10, Red)), QRect(0, 0, 10, 10));
        AddFileLayer(page, dir_.filePath("missing.png"), QRect(20, 0, 10, 10));
        CollageControl control = Control();
        const CollageResult r = CreateArtworkCollage({page, QSize()}, control);
        QCOMPARE(r.outcome, CollageOutcome::Failed);
        QVERIFY(r.image.isNull());
        QCOMPARE(log_.size(), 1);
        QVERIFY(log_[0].startsWith(iact(137) + QStringLiteral(" (")));
        QVERIFY(log_[0].contains(QStringLiteral("missing.png")));

        // Around a shape collage the same layer ends the loop; what was drawn stays.
        log_.clear();
        QImage canvas = Solid(400, 200, 0xFFFFFFFF);
        LayoutCompositor(page).AddLayoutLayers(canvas, true, control);
        QVERIFY(Near(canvas.pixel(20, 20), Red));
        QCOMPARE(log_.size(), 1);
        QVERIFY(log_[0].startsWith(iact(134) + QStringLiteral(" (")));
    }

    // Layers are prepared in parallel but drawn in layout order: overlapping
    // layers come out the same for one thread or several.
    void sameImageForAnyThreadCount()
    {
        LayoutSnapshot page = Page();
        page.options.shadeDepth = 4;
        page.options.frame = 2;
        const QString red = Save("overlap-red.png", Solid(40, 30, Red));
        const QString halves = Save("overlap-halves.png", HalfAndHalf(30, 40));
        for (int i = 0; i < 6; ++i)
            AddFileLayer(page, i % 2 ? red : halves, QRect(5 + 12 * i, 4 + 3 * i, 40, 30),
                         i % 3 == 0 ? KindPhoto : KindArtwork, (i - 2) * 15, i == 1, i == 4);
        QImage images[2];
        for (int threads = 1; threads <= 2; ++threads) {
            CollageControl control = Control();
            control.threads = threads;
            const CollageResult r = CreateArtworkCollage({page, QSize()}, control);
            QCOMPARE(r.outcome, CollageOutcome::Completed);
            QCOMPARE(r.placed, 6);
            images[threads - 1] = r.image;
        }
        QVERIFY(images[0] == images[1]);
        QVERIFY(log_.isEmpty());
    }

    // The print check weighs a photo's own pixels against its size on paper:
    // a large photo decoded small for its box is not called soft, even at the
    // lowest print quality.
    void lowDpiCountsTheSourcesPixels_data()
    {
        QTest::addColumn<int>("sourceWidth");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("soft");
        // The box is 200 collage pixels wide at 96 dpi: 150 dpi needs 313 of the photo's own.
        QTest::newRow("large JPEG") << 1600 << QByteArray("JPEG") << false;
        QTest::newRow("large PNG") << 1600 << QByteArray("PNG") << false;
        QTest::newRow("just enough") << 320 << QByteArray("JPEG") << false;
        QTest::newRow("just too few") << 300 << QByteArray("JPEG") << true;
        QTest::newRow("small") << 100 << QByteArray("PNG") << true;
    }
    void lowDpiCountsTheSourcesPixels()
    {
        QFETCH(int, sourceWidth);
        QFETCH(QByteArray, format);
        QFETCH(bool, soft);
        LayoutSnapshot page = Page();
        page.dpi = 96;
        const QString file =
            dir_.filePath(QStringLiteral("photo-%1.%2").arg(sourceWidth).arg(QString::fromLatin1(format)));
        QVERIFY(Noise(sourceWidth, sourceWidth / 2, 7).save(file, format.constData()));
        AddFileLayer(page, file, QRect(20, 10, 50, 25), KindPhoto);
        CollageControl control = Control();
        const CollageResult r = CreateArtworkCollage({page, QSize()}, control);
        QCOMPARE(r.photos, 1);
        QCOMPARE(r.lowDpiFiles, soft ? QStringList{file} : QStringList());
    }

    // Cancelled before its first layer, the artwork collage gives no picture:
    // the window keeps the previous collage instead of a bare background.
    void cancelBeforeTheFirstLayerGivesNoPicture()
    {
        LayoutSnapshot page = Page(Save("green.png", Solid(4, 4, Green)));
        page.options.fill = BackgroundFill::Stretch;
        AddFileLayer(page, Save("red2.png", Solid(10, 10, Red)), QRect(0, 0, 100, 50));
        std::atomic<bool> cancel{true};
        CollageControl control = Control();
        control.cancelFlag = &cancel;
        const CollageResult r = CreateArtworkCollage({page, QSize()}, control);
        QCOMPARE(r.outcome, CollageOutcome::Cancelled);
        QVERIFY(r.image.isNull());
        QCOMPARE(r.photos, 0);
    }

    // Cancelled in the photo loop, a shape collage keeps the photos drawn so
    // far and still gets the layers above the shape; the count is of photos drawn.
    void cancelInThePhotoLoopKeepsTheLayersAbove()
    {
        LayoutSnapshot page = Page();
        page.options.amount = 40;
        page.options.shadeDepth = 0;
        page.options.maxRotation = 0;
        page.stack.layer(1).picture = Solid(60, 50, Black);
        page.stack.layer(1).Width = 60;
        AddFileLayer(page, Save("sticker.png", Solid(10, 10, Blue)), QRect(85, 35, 10, 10));
        const QString photo = Save("red-photo.png", Solid(30, 20, Red));
        LayoutCompositor layers(page);
        DecodedPhotoCache cache(0);
        FilePhotoSource photos(&cache);
        std::atomic<bool> cancel{false};
        CollageControl control = Control();
        control.threads = 1;
        control.cancelFlag = &cancel;
        control.onProgress = [&cancel](int value, int) {
            if (value >= 1)
                cancel.store(true);
        };
        const CollageResult r =
            CreateShapeCollage(MakeShapeCollageInput(page, {photo}, 3), layers, photos, control);
        QCOMPARE(r.outcome, CollageOutcome::Cancelled);
        QVERIFY(!r.image.isNull());
        QVERIFY(r.placed >= 1 && r.placed < r.positions);
        QCOMPARE(r.photos, r.placed);
        QVERIFY(Near(r.image.pixel(360, 160), Blue)); // the sticker above the shape
    }
};

QTEST_GUILESS_MAIN(TestArtworkCollage)
#include "tst_artworkcollage.moc"
