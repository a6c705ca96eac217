/*
 * Tests the photo treatment steps: sizes and shade values worked out from collage options and cell
 * or page size, resampling, drawn frames, rotation and soft shadows. A treatment is built from the
 * options first, and its numbers then drive the image steps. The final test runs those steps in
 * the order frame, turn, shadow, each growing the image the previous one returned. PhotoFixture
 * supplies a fixed 48 x 36 photo that many tests rebuild to compare against, and MatchesGolden
 * checks results against stored reference images.
 */
#include "ImageFixtures.h"

#include "engine/PhotoFrame.h"
#include "engine/PhotoTreatment.h"
#include "engine/Resampler.h"
#include "engine/Rotation.h"
#include "engine/SoftShadow.h"

#include <QTest>

using namespace mtv;
using mtv::test::MatchesGolden;
using mtv::test::PhotoFixture;

// Registers ResampleFilter with the meta-type system so it can serve as a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(mtv::ResampleFilter)

namespace {

// Sets only enlargement (a percentage), rim thickness and frame type; every other option keeps its
// default, so any test that needs shade or effect sets those fields itself.
TCollageOptions Options(int size, int rim, int frame)
{
    TCollageOptions o;
    o.enlargement = size;
    o.rimThickness = rim;
    o.frame = frame;
    return o;
}

// True when every pixel of image inside rect equals the fixture's pixel at
// the same place less the offset.
bool HoldsPhoto(const QImage &image, const QImage &photo, QPoint offset)
{
    // Compares whole QRgb values, so colour and alpha must both match exactly, and it returns
    // false at the first pixel that differs.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            if (image.pixel(x + offset.x(), y + offset.y()) != photo.pixel(x, y))
                return false;
    return true;
}

// pixel() returns straight ARGB even for premultiplied images, so this reads the true alpha
// whatever the format.
int Alpha(const QImage &image, int x, int y) { return qAlpha(image.pixel(x, y)); }

} // namespace

class TestTreatment : public QObject {
    Q_OBJECT
private slots:
    // The expected sizes fit this rule: the photo's short side is scaled to cell x enlargement /
    // 100, then frameWidth is added on each side. For example, 400 x 300 in a 100 cell at 100 %
    // gives 133.3 x 100, rounded to 133, plus 2 x 2 = 137 x 104; at 150 % it gives 200 x 150 plus
    // 2 x 3 = 206 x 156. In the 20 cell, 40 x 30 gives 26.7 x 20, rounded to 27 x 20, with no
    // band.
    void shapeCollageSizes_data()
    {
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<int>("frameWidth");
        QTest::addColumn<QSize>("resampled");
        QTest::newRow("100 cell, 100 %") << QSize(100, 100) << 100 << 1 << QSize(400, 300) << 2 << QSize(137, 104);
        QTest::newRow("100 cell, 150 %") << QSize(100, 100) << 150 << 1 << QSize(400, 300) << 3 << QSize(206, 156);
        QTest::newRow("portrait photo") << QSize(100, 100) << 100 << 1 << QSize(300, 400) << 2 << QSize(104, 137);
        QTest::newRow("no frame still widens") << QSize(100, 100) << 100 << 0 << QSize(400, 300) << 2
                                               << QSize(137, 104);
        QTest::newRow("120 cell simple") << QSize(120, 120) << 100 << 1 << QSize(100, 100) << 2 << QSize(124, 124);
        QTest::newRow("120 cell retro") << QSize(120, 120) << 100 << 3 << QSize(100, 100) << 4 << QSize(128, 128);
        QTest::newRow("small cell, no band") << QSize(20, 20) << 100 << 2 << QSize(40, 30) << 0 << QSize(27, 20);
    }
    void shapeCollageSizes()
    {
        QFETCH(QSize, cell);
        QFETCH(int, size);
        QFETCH(int, frame);
        QFETCH(QSize, photo);
        QFETCH(int, frameWidth);
        QFETCH(QSize, resampled);
        const PhotoTreatment t = ShapeCollageTreatment(Options(size, 3, frame), cell.width(), cell.height());
        // Frame type 0 still yields a band of 2 in the 100 cell, so the band width alone cannot
        // tell whether a frame is drawn.
        QCOMPARE(t.frameWidth, frameWidth);
        QCOMPARE(ShapePhotoSize(photo, t), resampled);
    }

    // On an 800 x 566 page the frame width scales with rim thickness (32 at rim 3 becomes 32 / 3 =
    // 10.67, rounded to 11 at rim 1) and with frame type (type 3 gives 48, which is 1.5 x 32).
    // Options sets no shade fields, yet with the last two arguments at 120 the treatment still
    // carries shade intensity 100 and offset 5.
    void artworkFrameFollowsThePage()
    {
        QCOMPARE(ArtworkCollageTreatment(Options(100, 3, 1), 800, 566, 0, 0).frameWidth, 32);
        QCOMPARE(ArtworkCollageTreatment(Options(100, 3, 3), 800, 566, 0, 0).frameWidth, 48);
        QCOMPARE(ArtworkCollageTreatment(Options(100, 1, 1), 800, 566, 0, 0).frameWidth, 11); // 32 / 3 = 10.67
        const PhotoTreatment t = ArtworkCollageTreatment(Options(100, 3, 1), 800, 566, 120, 120);
        QCOMPARE(t.shadeIntensity, 100);
        QCOMPARE(t.shadeOffset, 5);
    }

    // The rows show the radius following intensity and the offset following depth, each scaled by
    // the cell, with intensity passed through unchanged. The growth column fits 2 x offset + 5 x
    // radius with a floor of 1: (1, 5) gives 15 and (40, 40) gives 280, while (0, 0) gives 1, not
    // 0.
    void shadeSizes_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("intensity");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("growth");
        QTest::newRow("120, 10, 4") << 120 << 10 << 4 << 1 << 5 << 15;
        QTest::newRow("no intensity") << 120 << 0 << 4 << 0 << 5 << 10;
        QTest::newRow("no depth") << 120 << 10 << 0 << 1 << 0 << 5;
        QTest::newRow("both zero") << 120 << 0 << 0 << 0 << 0 << 1;
        QTest::newRow("big cell") << 400 << 100 << 10 << 40 << 40 << 280;
    }
    void shadeSizes()
    {
        QFETCH(int, cell);
        QFETCH(int, intensity);
        QFETCH(int, depth);
        QFETCH(int, radius);
        QFETCH(int, offset);
        QFETCH(int, growth);
        TCollageOptions o;
        o.shadeIntensity = intensity;
        o.shadeDepth = depth;
        const PhotoTreatment t = ShapeCollageTreatment(o, cell, cell);
        QCOMPARE(t.shadeRadius, radius);
        QCOMPARE(t.shadeOffset, offset);
        QCOMPARE(t.shadeIntensity, intensity);
        QCOMPARE(ShadowGrowth(radius, offset), growth);
    }

    // The greys fit 255 - 255 x intensity / 100 rounded down: intensity 10 gives 229.5, which
    // becomes 229, and intensity 50 gives 127.5, which becomes 127.
    void shadeSwatchGrey_data()
    {
        QTest::addColumn<int>("intensity");
        QTest::addColumn<int>("grey");
        QTest::newRow("0 white") << 0 << 255;
        QTest::newRow("10 just below the half") << 10 << 229;
        QTest::newRow("50 just below the half") << 50 << 127;
        QTest::newRow("100 black") << 100 << 0;
    }
    void shadeSwatchGrey()
    {
        QFETCH(int, intensity);
        QFETCH(int, grey);
        QCOMPARE(ShadeGrey(intensity), grey);
    }

    // The boundary sits at a 5 : 1 ratio in either direction: 100 x 20 passes but 100 x 19 does
    // not, 20 x 100 passes but 20 x 101 does not, and any zero side counts as extreme. An extreme
    // photo comes back untouched, with no resize and no effect.
    void extremeAspectPhotosAreLeftAlone()
    {
        QVERIFY(IsExtremeAspect(QSize(100, 19)));
        QVERIFY(!IsExtremeAspect(QSize(100, 20)));
        QVERIFY(!IsExtremeAspect(QSize(20, 100)));
        QVERIFY(IsExtremeAspect(QSize(20, 101)));
        QVERIFY(IsExtremeAspect(QSize(0, 10)));
        QImage strip = PhotoFixture(100, 10);
        TCollageOptions o = Options(100, 3, 1);
        o.effect = 1;
        PreparePhoto(strip, ShapeCollageTreatment(o, 50, 50), true);
        QCOMPARE(strip, PhotoFixture(100, 10)); // no resampling, no effect
        QImage photo = PhotoFixture();
        PreparePhoto(photo, ShapeCollageTreatment(o, 50, 50), true);
        // With the last argument true the photo is resized: a cell of 50 and frame width 1 give
        // Round(50 / 0.75) = 67 plus 2 for the width and 50 plus 2 for the height.
        QCOMPARE(photo.size(), QSize(69, 52)); // Round(50 / 0.75) + 2 x 1
        QVERIFY(qRed(photo.pixel(60, 10)) == qBlue(photo.pixel(60, 10))); // effect 1: grey
        QImage whole = PhotoFixture();
        PreparePhoto(whole, ShapeCollageTreatment(o, 50, 50), false);
        QCOMPARE(whole.size(), QSize(48, 36)); // artwork collage: effect only
    }

    // Runs all eight slider positions, so every filter the slider can pick is checked.
    void resampleKeepsFlatColour_data()
    {
        QTest::addColumn<ResampleFilter>("filter");
        for (int i = 0; i < 8; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << FilterForSlider(i);
    }
    // A flat colour has to come through unchanged at every target size, including the 1 x 1 size
    // and the same size, and in the same format; any filter whose weights did not sum to one would
    // shift the channel values.
    void resampleKeepsFlatColour()
    {
        QFETCH(ResampleFilter, filter);
        QImage flat(37, 23, QImage::Format_RGB32);
        flat.fill(qRgb(12, 200, 99));
        for (QSize to : {QSize(100, 9), QSize(5, 60), QSize(1, 1), QSize(37, 23)}) {
            const QImage out = Resample(flat, to.width(), to.height(), filter);
            QCOMPARE(out.size(), to);
            QCOMPARE(out.format(), QImage::Format_RGB32);
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x)
                    QCOMPARE(out.pixel(x, y), qRgb(12, 200, 99));
        }
    }

    // Shrinking 40 to 13 pixels puts about three source pixels under each output pixel, so an
    // averaging filter lands near mid grey, within 24 of 128. The nearest pixel filter (None)
    // copies a single source pixel, so the result is exactly black or white.
    void resampleFiltersDiffer_data()
    {
        QTest::addColumn<ResampleFilter>("filter");
        QTest::addColumn<bool>("averages"); // a 1-pixel checkerboard halved turns grey
        QTest::newRow("none") << ResampleFilter::None << false;
        QTest::newRow("linear") << ResampleFilter::Linear << true;
        QTest::newRow("triangle") << ResampleFilter::Triangle << true;
        QTest::newRow("bell") << ResampleFilter::Bell << true;
        QTest::newRow("mitchell") << ResampleFilter::Mitchell << true;
        QTest::newRow("b-spline") << ResampleFilter::BSpline << true;
    }
    void resampleFiltersDiffer()
    {
        QFETCH(ResampleFilter, filter);
        QFETCH(bool, averages);
        QImage board(40, 40, QImage::Format_RGB32);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        const QImage out = Resample(board, 13, 13, filter);
        const int centre = qRed(out.pixel(6, 6));
        if (averages)
            QVERIFY2(std::abs(centre - 128) < 24, qPrintable(QString::number(centre)));
        else
            QVERIFY(centre == 0 || centre == 255);
    }

    // Doubling 2 x 2 to 4 x 4 with the nearest pixel filter turns each source pixel into a 2 x 2
    // block: output (1, 1) comes from (0, 0), and output (2, 1) from (1, 0).
    void resampleNearestCopiesPixels()
    {
        QImage two(2, 2, QImage::Format_RGB32);
        two.setPixel(0, 0, qRgb(255, 0, 0));
        two.setPixel(1, 0, qRgb(0, 255, 0));
        two.setPixel(0, 1, qRgb(0, 0, 255));
        two.setPixel(1, 1, qRgb(9, 9, 9));
        const QImage out = Resample(two, 4, 4, ResampleFilter::None);
        QCOMPARE(out.pixel(1, 1), qRgb(255, 0, 0));
        QCOMPARE(out.pixel(2, 1), qRgb(0, 255, 0));
        QCOMPARE(out.pixel(1, 3), qRgb(0, 0, 255));
        QCOMPARE(out.pixel(3, 3), qRgb(9, 9, 9));
        // A zero target side or a null source gives a null image rather than a resized one.
        QVERIFY(Resample(two, 0, 4, ResampleFilter::None).isNull());
        QVERIFY(Resample(QImage(), 4, 4, ResampleFilter::None).isNull());
    }

    // Fully transparent pixels still hold red here, so this checks that the colour of alpha-0
    // pixels does not leak into the opaque blue they are blended with.
    void resampleDoesNotBleedTransparentColour()
    {
        // Left half transparent red, right half opaque blue.
        QImage half(20, 10, QImage::Format_ARGB32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                half.setPixel(x, y, x < 10 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
        const QImage out = Resample(half, 7, 5, ResampleFilter::Mitchell);
        // The input is straight ARGB32, but the result comes back premultiplied.
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, 2); // pixel() gives straight ARGB
            QVERIFY2(qAlpha(p) == 0 || qRed(p) <= 2, qPrintable(QString::number(p, 16)));
        }
        QCOMPARE(qAlpha(out.pixel(0, 2)), 0);
        QCOMPARE(qAlpha(out.pixel(6, 2)), 255);
    }

    void framesMatchTheirReferences_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("simple") << 1;
        QTest::newRow("round") << 2;
        QTest::newRow("retro") << 3;
    }
    // A width-8 frame grows the 48 x 36 fixture by 8 on each side, to 64 x 52. The log callback
    // fails the test if DrawPhotoFrame reports anything at all.
    void framesMatchTheirReferences()
    {
        QFETCH(int, type);
        const QImage photo = PhotoFixture();
        QImage framed = photo;
        DrawPhotoFrame(framed, type, 8, [](const QString &l) { QFAIL(qPrintable(l)); });
        QCOMPARE(framed.size(), QSize(64, 52));
        QCOMPARE(framed.format(), QImage::Format_ARGB32_Premultiplied);
        // The round frame's outline is centred on the band and rounds the
        // photo's corners as well; elsewhere the photo stays as it was.
        QVERIFY(HoldsPhoto(framed, type == 2 ? photo.copy(4, 4, 40, 28) : photo, type == 2 ? QPoint(12, 12) : QPoint(8, 8)));
        QVERIFY(MatchesGolden(framed, QStringLiteral("frame-%1").arg(type)));
        const QRgb band = qRgb(FrameBandGrey, FrameBandGrey, FrameBandGrey);
        if (type == 1) {
            QCOMPARE(framed.pixel(0, 0), band);
            QCOMPARE(framed.pixel(63, 51), band);
            QCOMPARE(framed.pixel(7, 30), band);
        } else {
            // Outside the rounded corner or the waves: transparent; the
            // middle of an edge: the opaque outline grey or the band.
            QCOMPARE(Alpha(framed, 0, 0), 0);
            QCOMPARE(Alpha(framed, 63, 51), 0);
            QCOMPARE(Alpha(framed, 32, 4), 255);
            QCOMPARE(Alpha(framed, 7, 26), 255);
        }
    }

    // The photo never turns transparent. The simple frame leaves it alone, the
    // retro frame too once its waves fit in the band; the round frame rounds
    // its corners.
    void framePassNeverTouchesThePhoto_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("width");
        for (int type = 1; type <= 3; ++type)
            for (int width : {1, 2, 3, 5, 14, 30})
                QTest::newRow(qPrintable(QStringLiteral("type %1 width %2").arg(type).arg(width))) << type << width;
    }
    void framePassNeverTouchesThePhoto()
    {
        QFETCH(int, type);
        QFETCH(int, width);
        QImage white(50, 40, QImage::Format_RGB32);
        white.fill(Qt::white);
        QImage framed = white;
        // Called without a log callback, unlike the reference test above.
        DrawPhotoFrame(framed, type, width);
        QCOMPARE(framed.size(), QSize(50 + 2 * width, 40 + 2 * width));
        for (int y = width; y < width + 40; ++y)
            for (int x = width; x < width + 50; ++x)
                QVERIFY2(Alpha(framed, x, y) == 255, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // Exact photo pixels are required only where the header comment says the frame leaves them
        // alone: the simple frame at any width, and the retro frame from a width of 4.
        if (type == 1 || (type == 3 && width >= 4))
            QVERIFY(HoldsPhoto(framed, white, {width, width}));
    }

    // A zero width or a zero type leaves the image unchanged: same size and same pixels.
    void noFrameWithoutWidthOrType()
    {
        QImage photo = PhotoFixture();
        DrawPhotoFrame(photo, 2, 0);
        QCOMPARE(photo, PhotoFixture());
        DrawPhotoFrame(photo, 0, 5);
        QCOMPARE(photo, PhotoFixture());
    }

    // A quarter turn swaps the sides, and -270 lands where +90 does. A half turn sends the
    // bottom-right pixel (47, 35) to the top-left corner.
    void rotationTurnsCounterClockwise()
    {
        const QImage photo = PhotoFixture();
        QCOMPARE(RotateImage(photo, 0), photo);
        const QImage quarter = RotateImage(photo, 90);
        QCOMPARE(quarter.size(), QSize(36, 48));
        // The top right corner comes to the top left.
        QCOMPARE(quarter.pixel(0, 0), photo.pixel(47, 0));
        QCOMPARE(quarter.pixel(35, 47), photo.pixel(0, 35));
        QCOMPARE(RotateImage(photo, -270).pixel(0, 0), photo.pixel(47, 0));
        QCOMPARE(RotateImage(photo, 180).pixel(0, 0), photo.pixel(47, 35));

        // A dot right of the centre rises when turned by 30 degrees.
        QImage dot(41, 41, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::white);
        for (int y = 19; y <= 21; ++y)
            for (int x = 33; x <= 35; ++x)
                dot.setPixel(x, y, qRgb(0, 0, 0));
        const QImage turned = RotateImage(dot, 30);
        QCOMPARE(turned.size(), RotatedSize(dot.size(), 30));
        const QPointF centre((turned.width() - 1) / 2.0, (turned.height() - 1) / 2.0);
        // The dot's centre is 14 pixels right of the image centre. Turned by 30 degrees
        // counter-clockwise, it moves to 14 cos 30 = 12.1 right and 14 sin 30 = 7 up, measured
        // from the turned image's own centre at (size - 1) / 2.
        const QPoint expected = (centre + QPointF(14 * std::cos(M_PI / 6), -14 * std::sin(M_PI / 6))).toPoint();
        QVERIFY(qRed(turned.pixel(expected)) < 60);
    }

    void rotationLeavesTransparentCorners()
    {
        const QImage photo = PhotoFixture();
        const QImage turned = RotateImage(photo, 13);
        QCOMPARE(turned.format(), QImage::Format_ARGB32_Premultiplied);
        // The corners fall outside the turned rectangle and stay transparent, while the centre
        // stays opaque.
        QCOMPARE(turned.size(), QSize(55, 46)); // 48 cos 13 + 36 sin 13, 48 sin 13 + 36 cos 13, rounded up
        QCOMPARE(Alpha(turned, 0, 0), 0);
        QCOMPARE(Alpha(turned, 54, 45), 0);
        QCOMPARE(Alpha(turned, 27, 23), 255);
        // Antialiased: the edge holds partly transparent pixels.
        bool partial = false;
        for (int x = 0; x < turned.width(); ++x)
            partial = partial || (Alpha(turned, x, 5) > 0 && Alpha(turned, x, 5) < 255);
        QVERIFY(partial);
        QVERIFY(MatchesGolden(turned, QStringLiteral("rotate-13")));
    }

    // The arguments are radius 1, offset 5 and intensity 10, and the growth of 15 is added to both
    // sides. The card sits 7 pixels in from the top left, so 8 pixels are left on the right and
    // bottom, where the offset shadow falls.
    void shadowGrowsAndFallsRightAndDown()
    {
        QImage card(30, 20, QImage::Format_RGB32);
        card.fill(qRgb(200, 30, 30));
        QImage shaded = card;
        AddSoftShadow(shaded, 1, 5, 10);
        QCOMPARE(shaded.size(), QSize(45, 35)); // growth 15
        QVERIFY(HoldsPhoto(shaded, card, {7, 7}));
        QCOMPARE(Alpha(shaded, 1, 1), 0);
        QVERIFY(Alpha(shaded, 40, 30) > 0); // below right of the card
        QCOMPARE(Alpha(shaded, 40, 3), 0);  // above right: no shadow
        QCOMPARE(qRed(shaded.pixel(40, 30)), 0); // black
        // Intensity 100 keeps the whole blurred alpha, 0 a third of it.
        QImage strong = card, weak = card;
        AddSoftShadow(strong, 1, 5, 100);
        AddSoftShadow(weak, 1, 5, 0);
        const int s = Alpha(strong, 30, 30), w = Alpha(weak, 30, 30);
        // The tolerance of 3 allows for rounding in the two alpha readings.
        QVERIFY2(std::abs(s - 3 * w) <= 3, qPrintable(QStringLiteral("%1 %2").arg(s).arg(w)));
        QVERIFY(MatchesGolden(strong, QStringLiteral("shadow")));
    }

    // A zero radius or a zero offset each leaves the photo untouched.
    void noShadowWithoutRadiusOrOffset()
    {
        QImage card = PhotoFixture();
        AddSoftShadow(card, 0, 5, 100);
        QCOMPARE(card, PhotoFixture());
        AddSoftShadow(card, 3, 0, 100);
        QCOMPARE(card, PhotoFixture());
    }

    // The round frame of width 6 makes 60 x 48, and the turn of -8 degrees goes clockwise. The
    // shadow with radius 3 and offset 4 adds 2 x 4 + 5 x 3 = 23, in line with the growth rows in
    // shadeSizes.
    void shadowOfATurnedFramedPhoto()
    {
        // The whole chain on the fixture: frame, turn, shadow.
        QImage photo = PhotoFixture();
        DrawPhotoFrame(photo, 2, 6);
        photo = RotateImage(photo, -8);
        AddSoftShadow(photo, 3, 4, 60);
        QCOMPARE(photo.size(), RotatedSize(QSize(60, 48), -8) + QSize(23, 23));
        QVERIFY(MatchesGolden(photo, QStringLiteral("chain")));
    }
};

// Runs the tests under a QCoreApplication, with no GUI. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTreatment)
#include "tst_treatment.moc"
