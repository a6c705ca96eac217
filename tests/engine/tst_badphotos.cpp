// A shape collage from a library in which one photo in ten is bad: cut short, bit-flipped or
// deleted between planning and drawing. The collage completes with every good photo and names
// all the bad ones in one log line.

#include "../support/TestFiles.h"

#include "engine/ShapeCollage.h"
#include "settings/LanguageIO.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

namespace {

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// A tiny photo of its own, busy enough that its compressed pixels are more than a few bytes.
QImage Photo(int i)
{
    const int w = i % 2 ? 32 : 24, h = i % 2 ? 24 : 32;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         qRgb((x * 8 + i * 5) % 256, (y * 8 + x * y) % 256, (i * 7 + (x ^ y) * 9) % 256));
    return img;
}

} // namespace

class TestBadPhotos : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void collageLeavesOutAndNamesTheBadPhotos()
    {
        QVERIFY(dir_.isValid());
        constexpr int Photos = 300;
        QStringList library, good, bad, vanishing;
        for (int i = 0; i < Photos; ++i) {
            const bool png = i % 4 == 3;
            const QString path = dir_.filePath(
                QStringLiteral("photo%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(png ? "png" : "jpg"));
            QByteArray bytes = Encoded(Photo(i), png ? "PNG" : "JPEG");
            // Every tenth photo is bad, in turn cut short, bit-flipped or deleted after planning.
            if (i % 10 == 7) {
                switch (i / 10 % 3) {
                case 0:
                    bytes.truncate(bytes.size() / 2);
                    break;
                case 1: { // bits flipped through the compressed pixels (past the tables)
                    const qsizetype scan = png ? 60 : bytes.indexOf(QByteArray("\xFF\xDA", 2)) + 16;
                    for (qsizetype k = scan; k < bytes.size() - 2; k += 3)
                        bytes[k] = char(bytes[k] ^ 0x24);
                    break;
                }
                default:
                    vanishing.append(path);
                    break;
                }
                bad.append(path);
            } else {
                good.append(path);
            }
            QVERIFY(test::WriteBytes(path, bytes));
            library.append(path);
        }
        QCOMPARE(bad.size(), 30);

        ShapeCollageInput in;
        in.options.amount = Photos;
        in.options.randomSelection = true;
        in.options.frame = 0;
        in.collageWidth = 900;
        in.collageHeight = 675;
        in.layoutWidth = 200;
        in.layoutHeight = 150;
        QImage shape(200, 150, QImage::Format_ARGB32);
        shape.fill(Qt::black);
        in.shapePicture = shape;
        in.shapePosition = QPoint(0, 0);
        in.shapeDisplaySize = shape.size();
        in.libraryFiles = library;
        in.seed = 99;

        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background;
        QStringList log;
        CollageControl control;
        control.threads = 2;
        control.log = [&log](const QString &line) { log.append(line); };

        ShapeCollagePlan plan = PlanShapeCollage(in, source, control.log);
        QVERIFY(plan.ok);
        QVERIFY2(plan.placement.count() >= Photos, "every library photo needs a position");
        for (const QString &path : vanishing)
            QVERIFY(QFile::remove(path));
        const CollageResult r = RenderShapeCollage(plan, in, background, source, control);

        QCOMPARE(r.outcome, CollageOutcome::Completed);
        QCOMPARE(r.image.size(), QSize(900, 675));
        // Each library photo has a position of its own first: all 270 good ones are drawn.
        const QSet<QString> drawn(r.loaded.cbegin(), r.loaded.cend());
        const QSet<QString> goodSet(good.cbegin(), good.cend());
        QVERIFY2(drawn == goodSet,
                 qPrintable(QStringLiteral("not drawn: %1; drawn but bad: %2")
                                .arg(QStringList((goodSet - drawn).values()).join(QLatin1Char(' ')),
                                     QStringList((drawn - goodSet).values()).join(QLatin1Char(' ')))));
        QCOMPARE(r.placed + r.missing + r.unreadable, r.positions);
        QCOMPARE(r.badFiles.size(), 30);
        QCOMPARE(QSet<QString>(r.badFiles.cbegin(), r.badFiles.cend()),
                 QSet<QString>(bad.cbegin(), bad.cend()));

        QVERIFY(log.filter(iact(130)).isEmpty());
        const QStringList lines = log.filter(iact(181));
        QCOMPARE(lines.size(), 1);
        qInfo().noquote() << lines[0];
        for (const QString &path : bad)
            QVERIFY2(lines[0].contains(QFileInfo(path).fileName()), qPrintable(QFileInfo(path).fileName()));
        for (const QString &path : good)
            QVERIFY(!lines[0].contains(QFileInfo(path).fileName() + QLatin1Char(',')));
        QVERIFY(lines[0].contains(iact(165) + QStringLiteral(": ")));
    }
};

QTEST_GUILESS_MAIN(TestBadPhotos)
#include "tst_badphotos.moc"
