// The shape collage as a plan: the pixels a plan renders to are the pixels
// the engine made before planning and rendering were split, for any thread count.

#include "engine/ShapeCollage.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

namespace {

QByteArray Digest(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(
            QByteArrayView(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4));
    return hash.result().toHex().left(16);
}

} // namespace

class TestCollagePlan : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QStringList photos_; // six small pictures, landscape and portrait, and one that has gone

    ShapeCollageInput Input(quint64 seed) const
    {
        ShapeCollageInput in;
        in.options.amount = 14;
        in.options.frame = 3;
        in.options.effect = 4;
        in.options.varyHue = true;
        in.options.shadeIntensity = 50;
        in.options.maxRotation = 20;
        in.collageWidth = 480;
        in.collageHeight = 360;
        in.layoutWidth = 160;
        in.layoutHeight = 120;
        QImage shape(100, 90, QImage::Format_ARGB32);
        shape.fill(Qt::transparent);
        QPainter p(&shape);
        p.setBrush(Qt::black);
        p.drawEllipse(shape.rect());
        p.end();
        in.shapePicture = shape;
        in.shapePosition = QPoint(30, 15);
        in.shapeDisplaySize = shape.size();
        in.libraryFiles = photos_;
        in.seed = seed;
        in.dpi = 96;
        return in;
    }

    CollageResult Create(const ShapeCollageInput &in, int threads)
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background(QColor(240, 235, 220));
        CollageControl control;
        control.threads = threads;
        control.log = [](const QString &) {};
        return CreateShapeCollage(in, background, source, control);
    }

    CollageResult Render(const CollagePlan &plan, int threads)
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background(QColor(240, 235, 220));
        CollageControl control;
        control.threads = threads;
        control.log = [](const QString &) {};
        return RenderCollagePlan(plan, background, source, control);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        for (int i = 0; i < 6; ++i) {
            QImage img(i % 3 ? 64 : 48, i % 3 ? 48 : 64, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 50, 180, 230));
            QPainter p(&img);
            p.fillRect(6, 8, 20, 14, QColor::fromHsv((i * 50 + 180) % 360, 255, 110));
            p.end();
            const QString path = dir_.filePath(QStringLiteral("p%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"));
            QVERIFY(img.save(path, nullptr, 90));
            photos_ << path;
            if (i == 3)
                photos_ << dir_.filePath(QStringLiteral("gone.jpg"));
        }
    }

    // Digests of the collages the engine made before it was split into planning and rendering.
    void sameCollageAsBefore_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("seed 1") << quint64(1) << QByteArray("40c1e9c2a372f8f3");
        QTest::newRow("seed 7") << quint64(7) << QByteArray("1ecacd319b20e243");
        QTest::newRow("seed 2024") << quint64(2024) << QByteArray("74d59ded6f89528b");
        QTest::newRow("seed 99991") << quint64(99991) << QByteArray("11e85ac10aaf60ce");
    }
    void sameCollageAsBefore()
    {
        QFETCH(quint64, seed);
        QFETCH(QByteArray, digest);
        for (int threads : {1, 2}) {
            const CollageResult r = Create(Input(seed), threads);
            QCOMPARE(r.outcome, CollageOutcome::Completed);
            QCOMPARE(Digest(r.image), digest);
        }
        // The plan alone renders the same pixels, for any thread count.
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        const ShapeCollageInput in = Input(seed);
        ShapeCollagePlan planned = PlanShapeCollage(in, source);
        QVERIFY(planned.ok);
        const CollagePlan plan = PlanCollagePhotos(planned, in, false);
        QCOMPARE(plan.photos.size(), planned.placement.count());
        for (int threads : {1, 2}) {
            const CollageResult r = Render(plan, threads);
            QCOMPARE(r.outcome, CollageOutcome::Completed);
            QCOMPARE(Digest(r.image), digest);
            // The picture that had gone is named, and the rest is drawn.
            QCOMPARE(r.badFiles, QStringList{photos_[4]});
            QCOMPARE(r.placed + r.missing, int(plan.photos.size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestCollagePlan)
#include "tst_collageplan.moc"
