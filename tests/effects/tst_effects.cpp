/*
 * Checks the photo effects at two levels: the table that turns an effect number and its bar
 * settings into a list of image operations, and the operations themselves on small pictures drawn
 * by formula. Table rows are compared step by step with EffectSteps. Whole effects run through
 * ApplyPhotoEffect on the 48 x 36 photo fixture and are matched against stored reference pictures
 * within a small tolerance. The remaining slots call each operation directly on flat colours,
 * ramps and step edges, where the expected change can be worked out by hand.
 */
#include "../engine/ImageFixtures.h"

#include "effects/ImageOperations.h"
#include "effects/PhotoEffect.h"

#include <QTest>

using namespace mtv;
using mtv::test::MatchesGolden;
using mtv::test::PhotoFixture;

// Both registrations let QTest keep these types in data columns, since addColumn and QFETCH need a
// metatype for every column type.
Q_DECLARE_METATYPE(mtv::EffectParameters)
Q_DECLARE_METATYPE(QList<mtv::EffectStep>)

namespace {

// Arguments follow the manual filter's bars in the order hue, saturation, blur, sharpness,
// contrast, so Params(0, 0, 1) sets only blur to 1. Every other field keeps its EffectParameters
// default.
EffectParameters Params(int hue = 0, int sat = 0, int blur = 0, int sharp = 0, int contrast = 0)
{
    EffectParameters p;
    p.hue = hue;
    p.saturation = sat;
    p.blur = blur;
    p.sharpness = sharp;
    p.contrast = contrast;
    return p;
}

// Smallest and largest luma of an image.
std::pair<int, int> LumaRange(const QImage &image)
{
    // Starts inverted so the first pixel sets both ends; an empty image returns {255, 0}, with lo
    // above hi.
    int lo = 255, hi = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(image.pixel(x, y));
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        }
    return {lo, hi};
}

// Opaque single-colour picture, 20 x 10 unless a size is given; filters that average neighbours
// are expected to leave it exactly as it is.
QImage Flat(QRgb colour, int w = 20, int h = 10)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

} // namespace

class TestEffects : public QObject {
    Q_OBJECT
private slots:
    void stepsFollowTheEffectTable_data()
    {
        using S = EffectStep;
        using O = EffectOp;
        QTest::addColumn<int>("effect");
        QTest::addColumn<EffectParameters>("params");
        QTest::addColumn<QList<EffectStep>>("steps");
        EffectParameters preview = Params();
        preview.preview = true;
        EffectParameters vary = Params(50, 0);
        vary.varyHue = true;
        vary.hueDraw = 17;
        EffectParameters varyPreview = vary;
        varyPreview.preview = true;

        QTest::newRow("none") << 0 << Params() << QList<S>{};
        QTest::newRow("black and white") << 1 << Params() << QList<S>{{O::Gray}};
        QTest::newRow("sepia") << 2 << Params() << QList<S>{{O::Colorize, 26, 15, 1.1}};
        // Hazeglow halves its blur radius for the preview: 2.0 on the collage, 1.0 when preview is
        // set.
        QTest::newRow("hazeglow collage") << 3 << Params() << QList<S>{{O::HSVvar, 0, 8, 0}, {O::Blur, 2.0}};
        QTest::newRow("hazeglow preview") << 3 << preview << QList<S>{{O::HSVvar, 0, 8, 0}, {O::Blur, 1.0}};
        // The colour filter moves the hue bar's -180..180 into 0..360 by adding 180, and turns
        // saturation s into 50 + s / 2 rounded half to even. For -99 that is -49.5, rounded to
        // -50, giving 0; for -97 it is -48.5, rounded to -48, giving 2.
        QTest::newRow("colour hue -180") << 4 << Params(-180) << QList<S>{{O::Colorize, 0, 50, 1.1}};
        QTest::newRow("colour hue 180") << 4 << Params(180) << QList<S>{{O::Colorize, 360, 50, 1.1}};
        QTest::newRow("colour sat -99 rounds to even") << 4 << Params(0, -99)
                                                        << QList<S>{{O::Colorize, 180, 0, 1.1}};
        QTest::newRow("colour sat -97") << 4 << Params(0, -97) << QList<S>{{O::Colorize, 180, 2, 1.1}};
        // With varyHue set and a hueDraw of 17, the hue step becomes 343 instead of the bar's 230
        // = 50 + 180. The preview row below uses the same draw and keeps 230.
        QTest::newRow("colour varied per photo") << 4 << vary << QList<S>{{O::Colorize, 343, 50, 1.1}};
        QTest::newRow("colour preview never varies") << 4 << varyPreview << QList<S>{{O::Colorize, 230, 50, 1.1}};
        QTest::newRow("manual all zero") << 5 << Params() << QList<S>{};
        // The manual filter adds a step for each bar that is not zero, even when the derived value
        // is zero. Saturation is divided by 4 toward zero, so 3 gives 0, -7 gives -1 and 20 gives
        // 5; blur is halved, so 1 gives 0.5 and 4 gives 2.0.
        QTest::newRow("manual sat 3") << 5 << Params(0, 3) << QList<S>{{O::HSVvar, 0, 0, 0}};
        QTest::newRow("manual sat -7") << 5 << Params(0, -7) << QList<S>{{O::HSVvar, 0, -1, 0}};
        QTest::newRow("manual blur 1") << 5 << Params(0, 0, 1) << QList<S>{{O::Blur, 0.5}};
        // The contrast bar feeds AutoSharp's amount and the sharpness bar feeds Contrast. In both
        // rows the order is hue and saturation, then sharpening, then contrast, then blur.
        QTest::newRow("manual crossed bars") << 5 << Params(0, 0, 0, 6, 40)
                                             << QList<S>{{O::AutoSharp, 40, 0.035}, {O::Contrast, 6}};
        QTest::newRow("manual everything") << 5 << Params(-30, 20, 4, 2, -10)
                                           << QList<S>{{O::HSVvar, -30, 5, 0},
                                                       {O::AutoSharp, -10, 0.035},
                                                       {O::Contrast, 2},
                                                       {O::Blur, 2.0}};
        QTest::newRow("stretch") << 6 << Params() << QList<S>{{O::GainOffset}};
        QTest::newRow("tone mapping") << 7 << Params() << QList<S>{{O::ToneMap, 0.35, 80}};
        QTest::newRow("auto sharpness") << 8 << Params() << QList<S>{{O::AutoSharp, 68, 0.035}};
        QTest::newRow("equalize") << 9 << Params() << QList<S>{{O::Equalize}};
        // A number past the table gives an empty list rather than an error.
        QTest::newRow("out of range") << 10 << Params() << QList<S>{};
    }
    void stepsFollowTheEffectTable()
    {
        QFETCH(int, effect);
        QFETCH(EffectParameters, params);
        QFETCH(QList<EffectStep>, steps);
        QCOMPARE(EffectSteps(effect, params), steps);
    }

    // Runs each effect 1..9 once; effect 5 needs bar values because with every bar at 0 it has no
    // steps at all.
    void everyEffectMatchesItsReference_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<EffectParameters>("params");
        QTest::newRow("1") << 1 << Params();
        QTest::newRow("2") << 2 << Params();
        QTest::newRow("3") << 3 << Params();
        QTest::newRow("4") << 4 << Params(-60, 40);
        QTest::newRow("5") << 5 << Params(45, 60, 2, 8, 50);
        QTest::newRow("6") << 6 << Params();
        QTest::newRow("7") << 7 << Params();
        QTest::newRow("8") << 8 << Params();
        QTest::newRow("9") << 9 << Params();
    }
    void everyEffectMatchesItsReference()
    {
        QFETCH(int, effect);
        QFETCH(EffectParameters, params);
        QImage image = PhotoFixture();
        // The log callback fails the test on any line, so a warning cannot pass unnoticed.
        QVERIFY(ApplyPhotoEffect(image, effect, params, [](const QString &line) { QFAIL(qPrintable(line)); }));
        QCOMPARE(image.size(), QSize(48, 36));
        // Comparing with a fresh fixture proves pixels changed, so an effect that does nothing
        // cannot match a reference written from the untouched picture.
        QVERIFY(image != PhotoFixture());
        // References are named effect-1 to effect-9; with MTV_WRITE_GOLDEN set, this call writes
        // them and passes.
        QVERIFY(MatchesGolden(image, QStringLiteral("effect-%1").arg(effect)));
    }

    void effectZeroChangesNothing()
    {
        QImage image = PhotoFixture();
        // Non-zero bars show that effect 0 ignores its parameters entirely.
        QVERIFY(ApplyPhotoEffect(image, 0, Params(40, 40, 4, 4, 4)));
        QCOMPARE(image, PhotoFixture());
    }

    void alphaAndFormatSurvive()
    {
        QImage image = PhotoFixture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setPixel(0, 0, qRgba(0, 0, 0, 0));
        // (0, 0) is fully clear and (5, 5) half transparent. Effect 3 blurs, yet each pixel must
        // keep its own alpha and the image must stay premultiplied.
        image.setPixel(5, 5, qPremultiply(qRgba(200, 100, 50, 128)));
        ApplyPhotoEffect(image, 3, Params());
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(5, 5)), 128);
        QCOMPARE(qAlpha(image.pixel(20, 20)), 255);
    }

    void anErrorIsLoggedAndTheCallerGoesOn()
    {
        QStringList lines;
        QImage none;
        // A null image makes ApplyPhotoEffect return false and report exactly one warning line
        // through the callback.
        QVERIFY(!ApplyPhotoEffect(none, 2, Params(), [&](const QString &l) { lines << l; }));
        QCOMPARE(lines, QStringList{QStringLiteral("Warning: image effects could not be applied (no picture)")});
    }

    void grayAndColorizeGiveOneHue()
    {
        QImage gray = PhotoFixture();
        ConvertToGray(gray);
        QImage sepia = PhotoFixture();
        Colorize(sepia, 26, 15, 1.1);
        for (int y = 0; y < gray.height(); ++y)
            for (int x = 0; x < gray.width(); ++x) {
                const QRgb g = gray.pixel(x, y);
                QVERIFY(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g));
                const QColor c = QColor::fromRgb(sepia.pixel(x, y));
                // Hue is measured only where HSL hue is stable; nearly grey, black or white pixels
                // have a hue that jumps with a single level of rounding.
                if (c.hslSaturation() > 10 && c.lightness() > 10 && c.lightness() < 245)
                    QVERIFY2(std::abs(c.hslHue() - 26) <= 3, qPrintable(QString::number(c.hslHue())));
            }
        // Brighter in, brighter out; 10 % lighter overall.
        QImage ramp(256, 1, QImage::Format_RGB32);
        for (int x = 0; x < 256; ++x)
            ramp.setPixel(x, 0, qRgb(x, x, x));
        // The third argument scales lightness: grey 100 should come out near 110 and stay ordered
        // along the ramp, while 255 clips to pure white.
        Colorize(ramp, 200, 50, 1.1);
        for (int x = 1; x < 256; ++x)
            QVERIFY(QColor(ramp.pixel(x, 0)).lightness() >= QColor(ramp.pixel(x - 1, 0)).lightness());
        QVERIFY(std::abs(QColor(ramp.pixel(100, 0)).lightness() - 110) <= 1);
        QCOMPARE(ramp.pixel(255, 0), qRgb(255, 255, 255));
    }

    void hsvShiftTurnsAndSaturates()
    {
        QImage red = Flat(qRgb(200, 40, 40));
        // Pure red turned by 120 degrees lands on hue 120.
        HSVvar(red, 120, 0, 0);
        QCOMPARE(QColor(red.pixel(3, 3)).hsvHue(), 120);
        QImage pale = Flat(qRgb(200, 150, 150));
        const int before = QColor(pale.pixel(0, 0)).hsvSaturation();
        HSVvar(pale, 0, 20, -10);
        const QColor after(pale.pixel(0, 0));
        // The last two HSVvar arguments act as percentages of full scale 255. +20 adds 51 to
        // saturation, which starts at about 64 for (200, 150, 150), and -10 takes 25.5, rounded to
        // 26, off the value 200.
        QVERIFY(std::abs(after.hsvSaturation() - (before + 51)) <= 2);
        QVERIFY(std::abs(after.value() - (200 - 26)) <= 1);
        QImage same = PhotoFixture();
        // A full turn of 360 must leave every pixel exactly as it was.
        HSVvar(same, 360, 0, 0);
        QCOMPARE(same, PhotoFixture());
    }

    void blurSmoothsAndKeepsFlatAreas()
    {
        QImage image = PhotoFixture();
        // Radius 0 changes nothing.
        Blur(image, 0);
        QCOMPARE(image, PhotoFixture());
        Blur(image, 1.5);
        // The stripes of the left edge melt together.
        QVERIFY(std::abs(qRed(image.pixel(3, 10)) - qRed(image.pixel(3, 12))) < 20);
        QImage flat = Flat(qRgb(90, 120, 30));
        // Flat areas stay exactly flat, borders included, even with a radius of 3.
        Blur(flat, 3);
        QCOMPARE(flat, Flat(qRgb(90, 120, 30)));
    }

    void sharpenRaisesEdgesAndLeavesNoiseFloor()
    {
        QImage step(40, 10, QImage::Format_RGB32);
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 10; ++y)
                step.setPixel(x, y, x < 20 ? qRgb(80, 80, 80) : qRgb(160, 160, 160));
        QImage sharp = step;
        // Amount 68 with a floor of 0.035 are the auto sharpness effect's own values from the
        // table; the edge lies between x = 19 and x = 20.
        AutoSharp(sharp, 68, 0.035);
        QVERIFY(qRed(sharp.pixel(19, 5)) < 80); // undershoot on the dark side
        QVERIFY(qRed(sharp.pixel(20, 5)) > 160);
        QCOMPARE(sharp.pixel(2, 5), step.pixel(2, 5)); // far from the edge nothing moves
        QImage soft = step;
        // A negative amount softens instead, so the dark side of the edge rises above 80.
        AutoSharp(soft, -100, 0.035);
        QVERIFY(qRed(soft.pixel(19, 5)) > 80);
        // Grain smaller than the floor (3.5 % of full scale) stays as it is.
        QImage grain = Flat(qRgb(100, 100, 100));
        grain.setPixel(10, 5, qRgb(106, 106, 106));
        QImage kept = grain;
        // 0.035 x 255 is about 8.9 levels, so the 6-level speck stays unchanged even at amount
        // 100.
        AutoSharp(kept, 100, 0.035);
        QCOMPARE(kept, grain);
    }

    void contrastAndStretchWidenTheRange()
    {
        QImage narrow(64, 4, QImage::Format_RGB32);
        // A ramp from 100 to 150 across 64 columns; x = 63 gives 100 + 50.
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 4; ++y)
                narrow.setPixel(x, y, qRgb(100 + x * 50 / 63, 100 + x * 50 / 63, 100 + x * 50 / 63));
        QImage stretched = narrow;
        // Stretching should move the darkest and brightest luma close to 0 and 255.
        AdjustGainOffset(stretched);
        auto [lo, hi] = LumaRange(stretched);
        QVERIFY2(lo <= 5 && hi >= 250, qPrintable(QStringLiteral("%1..%2").arg(lo).arg(hi)));
        QImage doubled = narrow;
        Contrast(doubled, 20); // 20 steps of 5 %: twice the contrast around the mean
        auto [dlo, dhi] = LumaRange(doubled);
        QVERIFY(std::abs((dhi - dlo) - 100) <= 2);
        QImage flattened = narrow;
        // -20 steps of 5 % remove all of the contrast, so every pixel ends on the same luma.
        Contrast(flattened, -20);
        auto [flo, fhi] = LumaRange(flattened);
        QCOMPARE(flo, fhi);
        QImage flat = Flat(qRgb(77, 77, 77));
        // A picture with no range to stretch must come through unchanged.
        AdjustGainOffset(flat);
        QCOMPARE(flat, Flat(qRgb(77, 77, 77)));
    }

    void toneMappingLiftsShadowsAndEqualizeSpreads()
    {
        // A dim gradient with red 20..51, green 25..46 and blue 30, so luma stays low throughout.
        QImage dark(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                dark.setPixel(x, y, qRgb(20 + x / 2, 25 + y / 3, 30));
        QImage mapped = dark;
        // 0.35 and 80 are the tone mapping effect's values from the table; the centre pixel must
        // gain more than 10 luma levels.
        AutoImageEnhance3(mapped, 0.35, 80);
        QVERIFY(qGray(mapped.pixel(32, 32)) > qGray(dark.pixel(32, 32)) + 10);
        QImage equal = dark;
        // Equalizing spreads the few luma levels in use over more than 200 of the 256.
        HistAutoEqualize(equal);
        auto [lo, hi] = LumaRange(equal);
        QVERIFY(hi - lo > 200);
    }
};

// A GUI-less main is enough, because these image operations build no widgets.
QTEST_GUILESS_MAIN(TestEffects)
#include "tst_effects.moc"
