// Designs come back as they were made: generated designs (every layer kind,
// turns and mirrors in any order, layers partly off the page, cropped or not,
// snapped to the grid) go through the project document and the layered image
// and are rebuilt, on the same page and on a larger one; the artwork collage
// made from the rebuilt design is the one made before saving.

#include "../support/ImageChecks.h"
#include "engine/ArtworkCollage.h"
#include "engine/CollageControl.h"
#include "layout/LayerEdits.h"
#include "layout/Placement.h"
#include "layout/ProjectFile.h"
#include "layout/ProjectLayers.h"
#include "layout/PsdFile.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace mtv;
using mtv::test::Pattern;

namespace {

// Black on white, like a shape picture: a disc with a notch, so turns show.
QImage ShapeSource()
{
    QImage img(90, 70, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(10, 8, 60, 54);
    p.fillRect(60, 10, 25, 14, Qt::black);
    return img;
}

// An "L", which reads differently after every turn and mirror.
QImage Drawing(QSize page)
{
    QImage img(page, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The upright stroke starts at a fifth of the width and a sixth of the height; on a 120 x 90
    // page it is 15 x 60 at (24, 15), and the foot below is 60 x 15 at (24, 60).
    p.fillRect(page.width() / 5, page.height() / 6, page.width() / 8, page.height() * 2 / 3, Qt::black);
    p.fillRect(page.width() / 5, page.height() * 2 / 3, page.width() / 2, page.height() / 6, Qt::black);
    return img;
}

// Mean absolute difference per channel, 0..255.
double MeanDifference(const QImage &a, const QImage &b)
{
    // Both sides are converted to RGB32, so alpha and source format are ignored; a size mismatch
    // returns the maximum 255, which fails every threshold used below.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // Dividing by three channels times the pixel count gives a per-channel mean: one pixel off by
    // 30 in red on a 120 x 90 page gives 30 / 32400, about 0.0009.
    return sum / (3.0 * x.width() * x.height());
}

// Holds, beside the stack, what reopening needs that the stack does not: the background fitting
// mode and whether the layered image is cropped, plus a text of the random choices for failure
// messages.
struct Design {
    LayerStack stack;
    int backgroundMode = 1; // fill or stretch: both scale with the page
    bool crop = false;
    QString description;
};

} // namespace

class TestRoundTrip : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Paths of four source pictures written once in initTestCase; layer records refer to the
    // pictures by these paths.
    QString back_, frame_, art_, photo_;
    const QSize page_{120, 90};

    // Built from the same source at any page size, so a reopen on a larger page can ask for it
    // again at that size.
    QImage galleryShape(QSize page) const { return ShapePictureFromImage(ShapeSource(), page.width(), page.height()); }

    QImage fitBackground(const QImage &source, QSize page, int mode) const
    {
        // Mode 1 fills the page; any other mode resamples to exactly the page size with the
        // bicubic filter.
        return mode == 1 ? FillPictureToPage(source, page.width(), page.height())
                         : ResamplePicture(source, page, LayoutFilter::Bicubic);
    }

    // What the window does for a drop of each kind, on page_.
    Design generate(QRandomGenerator &rng) const
    {
        Design d;
        LayerStack &s = d.stack;
        const int W = page_.width(), H = page_.height();
        // The background mode is 1 or 2, and cropping is on or off with equal chance.
        d.backgroundMode = 1 + int(rng.bounded(2));
        d.crop = rng.bounded(2) == 1;
        s.addLayer(fitBackground(QImage(back_), page_, d.backgroundMode), QPoint(0, 0));
        // Layer 1 starts without a picture; one of the two branches below gives it one, and the
        // record list is sized to the two layers first.
        s.addLayer(QImage(), QPoint(0, 0));
        s.records.resize(2);
        s.records.setRecord(0, {KindBackground, back_, 0, 0, false, false});
        const bool drawn = rng.bounded(2) == 1;
        if (drawn) {
            PutDrawnShape(s, Drawing(page_), 1);
        } else {
            s.records.setRecord(1, {KindShape, QStringLiteral("1"), 0, 0, false, false});
            s.setPicture(1, FitShapeToPage(galleryShape(page_), W, H));
            s.fixBorders(1);
        }
        d.description = drawn ? QStringLiteral("drawn shape") : QStringLiteral("gallery shape");
        const struct {
            LayerKind kind;
            QString file;
        } kinds[] = {{KindFrame, frame_}, {KindArtwork, art_}, {KindPhoto, photo_}};
        for (const auto &k : kinds) {
            QImage picture(k.file);
            if (k.kind == KindPhoto)
                picture = ScalePhotoForLayout(picture, W, H);
            // Positions fall in [-W/4, 3W/4): with W = 120, x runs from -30 to 89, so some layers
            // begin off the left or top edge.
            const int i = s.addLayer(picture, QPoint(int(rng.bounded(W)) - W / 4, int(rng.bounded(H)) - H / 4));
            s.records.setRecord(i, {quint32(k.kind), k.file, 0, k.kind == KindPhoto ? 1 : 0, false, false});
        }
        // Random turns and mirrors in any order, on every layer but the background.
        for (int i = 1; i < s.count(); ++i) {
            // Zero to four random turns per layer, each appended as "layer:turn" so a failing
            // design can be read from its message.
            const int steps = int(rng.bounded(5));
            for (int k = 0; k < steps; ++k) {
                const auto turn = LayerTurn(rng.bounded(4));
                TurnLayer(s, turn, i);
                d.description += QStringLiteral(" %1:%2").arg(i).arg(int(turn));
            }
            // One layer in three, on average, is snapped to a grid of 10.
            if (rng.bounded(3) == 0) {
                SnapLayerToGrid(s.layer(i), 10);
                d.description += QStringLiteral(" %1:snap").arg(i);
            }
        }
        // One layer well off the page.
        s.layer(s.count() - 1).PosX = W - s.layer(s.count() - 1).Width / 3;
        return d;
    }

    // Save and reopen on a page: the document and the layered image through
    // their bytes, the layers rebuilt as the window rebuilds them.
    LayerStack reopen(const Design &d, QSize page)
    {
        // Both files are written on the design's own page page_; only the rebuild below sees the
        // target page.
        const QByteArray xml = WriteProjectXmlBytes(QStringLiteral("d"), ProjectOptions(), d.stack);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Any failure in writing, reading, parsing or either problem check returns an empty stack,
        // which then fails the caller's count comparison.
        if (!WritePsd(&buffer, ProjectLayeredImage(d.stack, page_, d.crop)))
            return LayerStack();
        PsdDocument layered;
        ProjectDocument doc;
        if (!ReadPsd(buffer.data(), &layered) || !ParseProjectXml(xml, &doc))
            return LayerStack();
        if (!ProjectPageProblem(doc).isEmpty() || !LayeredImageProblem(doc, layered).isEmpty())
            return LayerStack();
        ProjectLayerSources src;
        src.page = page;
        src.backgroundMode = d.backgroundMode;
        // The rebuild gets pictures from disk, the gallery shape at the target page, and
        // layered-image layers by index; value() gives a default PsdLayer for an index out of
        // range.
        src.loadPicture = [](const QString &file, QString *error) { return LoadLayerPicture(file, error); };
        src.galleryShape = [this, page](int, QString *) { return galleryShape(page); };
        src.layeredImageLayer = [&layered](int index, QString *) { return layered.layers.value(index); };
        LayerStack out;
        QString error;
        // A rebuild error only warns; the stack is still returned so the caller's comparisons
        // report what differs.
        if (!RebuildProjectLayers(doc, src, &out, &error))
            qWarning() << error;
        return out;
    }

    QImage collage(const LayerStack &stack)
    {
        // Both collages use the same layout size, a collage twice as large, a full background and
        // no shading, so only the stack can make them differ.
        LayoutSnapshot page;
        page.stack = stack;
        page.layoutWidth = page_.width();
        page.layoutHeight = page_.height();
        page.collageWidth = page_.width() * 2;
        page.collageHeight = page_.height() * 2;
        page.options.fill = BackgroundFill::Full;
        page.options.shadeDepth = 0;
        CollageControl control;
        return CreateArtworkCollage({page, QSize()}, control).image;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        back_ = dir_.filePath(QStringLiteral("back.png"));
        frame_ = dir_.filePath(QStringLiteral("frame.png"));
        art_ = dir_.filePath(QStringLiteral("art.png"));
        photo_ = dir_.filePath(QStringLiteral("photo.png"));
        // Distinct sizes keep the four sources apart in the rebuilt stack.
        QVERIFY(Pattern(70, 50, 20).save(back_));
        QVERIFY(Pattern(60, 44, 100, true).save(frame_));
        QVERIFY(Pattern(26, 17, 180).save(art_));
        QVERIFY(Pattern(80, 52, 280).save(photo_));
    }

    void designsComeBackAsMade()
    {
        // A fixed seed makes the twelve designs the same on each run; the message names the one
        // that fails.
        QRandomGenerator rng(20261216);
        for (int n = 0; n < 12; ++n) {
            const Design d = generate(rng);
            const QString what =
                QStringLiteral("design %1 (%2%3)").arg(n).arg(d.description, d.crop ? QStringLiteral(", cropped") : QString());
            const QImage made = d.stack.flatten(page_, Qt::white);

            // Same window: the same page, pixel for pixel.
            const LayerStack same = reopen(d, page_);
            // The count and every layer record must come back unchanged before the pixels are
            // compared.
            QVERIFY2(same.count() == d.stack.count(), qPrintable(what));
            for (int i = 0; i < same.count(); ++i)
                QVERIFY2(same.records.record(i) == d.stack.records.record(i), qPrintable(what));
            const QImage back = same.flatten(page_, Qt::white);
            // Equality is exact; the mean difference appears only in the failure message.
            QVERIFY2(back == made, qPrintable(what + QStringLiteral(": differs by %1").arg(MeanDifference(back, made))));

            // A larger window: the same page, scaled.
            const QSize larger = page_ * 2;
            // On a 240 x 180 page the rebuilt design is compared with the reference scaled
            // smoothly; a mean of under 12 out of 255 allows for the different resampling.
            const QImage big = reopen(d, larger).flatten(larger, Qt::white);
            const QImage scaled = made.scaled(larger, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const double difference = MeanDifference(big, scaled);
            QVERIFY2(difference < 12, qPrintable(what + QStringLiteral(": larger page differs by %1").arg(difference)));

            // The collage made from the reopened design is the one made before.
            const QImage before = collage(d.stack);
            QVERIFY(!before.isNull());
            // The collage from the reopened stack must equal the one from the original, pixel for
            // pixel.
            QVERIFY2(collage(same) == before, qPrintable(what));
        }
    }

    // Projects written before the record kept the on-screen meaning open as
    // they did: turned by the stored angle, then mirrored.
    void olderProjectsOpenAsTheyDid()
    {
        // Layer 1 stores a 90-degree rotation with a horizontal flip; its 17 x 26 size is the art
        // picture's 26 x 17 after a quarter turn. BACK and ART are replaced with the real paths
        // before parsing.
        const QByteArray xml = QByteArrayLiteral(
            "<dataset><layers>"
            "<layer nr=\"0\"><type>2</type><xpos>0</xpos><ypos>0</ypos><width>120</width><height>90</height>"
            "<rotation>0</rotation><vflip>False</vflip><hflip>False</hflip><picture>0</picture><file>BACK</file></layer>"
            "<layer nr=\"1\"><type>4</type><xpos>5</xpos><ypos>6</ypos><width>17</width><height>26</height>"
            "<rotation>90</rotation><vflip>False</vflip><hflip>True</hflip><picture>0</picture><file>ART</file></layer>"
            "</layers></dataset>");
        ProjectDocument doc;
        QVERIFY(ParseProjectXml(QByteArray(xml).replace("BACK", back_.toUtf8()).replace("ART", art_.toUtf8()), &doc));
        ProjectLayerSources src;
        src.page = page_;
        src.loadPicture = [](const QString &file, QString *error) { return LoadLayerPicture(file, error); };
        LayerStack s;
        QString error;
        QVERIFY2(RebuildProjectLayers(doc, src, &s, &error), qPrintable(error));
        // The source picture is premultiplied, turned by 90 and then mirrored horizontally, in the
        // order the comment above names.
        const QImage expected =
            QImage(art_).convertToFormat(QImage::Format_ARGB32_Premultiplied).transformed(TurnTransform(90)).mirrored(true, false);
        QCOMPARE(s.layer(1).picture, expected);
    }

    void unusableProjectsAreRefused_data()
    {
        // Each row sets the page size, the number of layers in the layered image and whether its
        // layer 1 holds pixels, then says which of the two checks must report a problem.
        QTest::addColumn<QSize>("page");
        QTest::addColumn<int>("imageLayers");
        QTest::addColumn<bool>("drawnPicture");
        QTest::addColumn<bool>("pageRefused");
        QTest::addColumn<bool>("imageRefused");
        QTest::newRow("sound") << QSize(120, 90) << 2 << true << false << false;
        // Zero, negative and oversized pages must be refused by the page check alone, with the
        // layered image still matching.
        QTest::newRow("page of width 0") << QSize(0, 90) << 2 << true << true << false;
        QTest::newRow("negative page") << QSize(120, -5) << 2 << true << true << false;
        QTest::newRow("absurd page") << QSize(2000000, 90) << 2 << true << true << false;
        // Three image layers against two records, or a drawn shape whose picture is missing, must
        // be refused by the layered-image check alone.
        QTest::newRow("layer count disagrees") << QSize(120, 90) << 3 << true << false << true;
        QTest::newRow("drawn shape missing from the image") << QSize(120, 90) << 2 << false << false << true;
    }
    void unusableProjectsAreRefused()
    {
        QFETCH(QSize, page);
        QFETCH(int, imageLayers);
        QFETCH(bool, drawnPicture);
        QFETCH(bool, pageRefused);
        QFETCH(bool, imageRefused);
        LayerStack s;
        s.addLayer(QImage(), QPoint(0, 0));
        // The background layer takes the row's page size, which is how that size reaches the
        // written document.
        s.layer(0).Width = page.width();
        s.layer(0).Height = page.height();
        s.addLayer(QImage(), QPoint(3, 4));
        s.records.resize(2);
        s.records.setRecord(0, {KindBackground, back_, 0, 0, false, false});
        // Layer 1 is recorded as a drawn shape, whose picture has to come from the layered image.
        s.records.setRecord(1, {KindDrawnShape, QStringLiteral("1"), 0, 0, false, false});
        ProjectDocument doc;
        QVERIFY(ParseProjectXml(WriteProjectXmlBytes(QStringLiteral("p"), ProjectOptions(), s), &doc));
        PsdDocument image;
        for (int i = 0; i < imageLayers; ++i)
            image.layers.append(PsdLayer());
        // Only layer 1 gets pixels, and only when the row asks for them; every other layer stays
        // default-built.
        if (drawnPicture)
            image.layers[1].image = Pattern(5, 5, 0);
        // Each check is compared both ways, so a check that refuses a sound project fails as well.
        QCOMPARE(!ProjectPageProblem(doc).isEmpty(), pageRefused);
        QCOMPARE(!LayeredImageProblem(doc, image).isEmpty(), imageRefused);
    }
};

QTEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
