// The EXIF reader: capture dates with and without their zone, the embedded
// thumbnail, and files that have no EXIF or are no pictures at all.

#include "../support/ExifFixture.h"
#include "../support/TestFiles.h"

#include "common/ExifReader.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace mtv;

namespace {

QByteArray Jpeg(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "JPEG", 90);
    return bytes;
}

} // namespace

class TestExif : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString &name) const { return dir_.filePath(name); }

private slots:
    void captureDate_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("iso");
        QTest::newRow("date without zone stays local") << "2021:07:04 10:20:30" << "" << "2021-07-04T10:20:30";
        QTest::newRow("zone east of UTC") << "2021:07:04 10:20:30" << "+02:00" << "2021-07-04T10:20:30+02:00";
        QTest::newRow("zone west of UTC") << "2019:12:31 23:59:59" << "-05:30" << "2019-12-31T23:59:59-05:30";
        QTest::newRow("camera without clock") << "0000:00:00 00:00:00" << "" << "";
        QTest::newRow("blank date") << "                   " << "" << "";
        QTest::newRow("no date at all") << "" << "" << "";
    }
    void captureDate()
    {
        QFETCH(QString, taken);
        QFETCH(QString, offset);
        QFETCH(QString, iso);
        const QString file = path(QStringLiteral("%1.jpg").arg(QTest::currentDataTag()));
        QVERIFY(test::WriteBytes(file, Jpeg(QSize(64, 48), Qt::red)));
        if (!taken.isEmpty() || !offset.isEmpty())
            QVERIFY(test::WriteExif(file, taken, offset));
        const ExifSummary exif = ReadExif(file, ExifPart::CaptureDate);
        QCOMPARE(IsoDateTime(exif.taken), iso);
        QVERIFY(exif.thumbnail.isEmpty());
    }

    void embeddedThumbnail()
    {
        const QString file = path(QStringLiteral("thumb.jpg"));
        QVERIFY(test::WriteBytes(file, Jpeg(QSize(400, 300), Qt::red)));
        const QByteArray small = Jpeg(QSize(160, 120), Qt::blue);
        QVERIFY(test::WriteExif(file, QStringLiteral("2020:01:02 03:04:05"), QString(), small));
        const ExifSummary exif = ReadExif(file, ExifPart::Both);
        QCOMPARE(exif.thumbnail, small);
        QCOMPARE(IsoDateTime(exif.taken), QStringLiteral("2020-01-02T03:04:05"));
        // Only what was asked for is read.
        QVERIFY(ReadExif(file, ExifPart::CaptureDate).thumbnail.isEmpty());
        QVERIFY(!ReadExif(file, ExifPart::Thumbnail).taken.isValid());
    }

    // Nothing to read gives an empty answer, never an exception or a blocked thread.
    void filesWithoutExif_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain JPEG") << "plain.jpg" << Jpeg(QSize(32, 32), Qt::green);
        QTest::newRow("text named .jpg") << "text.jpg" << QByteArray("not a picture\n");
        QTest::newRow("JPEG cut after its header") << "cut.jpg" << Jpeg(QSize(32, 32), Qt::green).left(40);
        QTest::newRow("EXIF block that lies about its size")
            << "lying.jpg"
            << QByteArray::fromHex("FFD8FFE1FFF0" "457869660000" "49492A0008000000" "FFFF");
        QTest::newRow("empty file") << "empty.jpg" << QByteArray();
    }
    void filesWithoutExif()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(test::WriteBytes(path(name), bytes));
        const ExifSummary exif = ReadExif(path(name), ExifPart::Both);
        QVERIFY(!exif.taken.isValid());
        QVERIFY(exif.thumbnail.isEmpty());
    }

    // Only pictures of a format we accept and that carries EXIF reach the EXIF reader: a video in
    // the library (its details show a date too) once kept the reader's video parser looping.
    void videosAreNotParsed_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"avi-good.avi", "avi-cut50.avi", "avi-cut99.avi", "avi-flipped.avi"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void videosAreNotParsed()
    {
        QFETCH(QString, name);
        const QString file = QStringLiteral(MTV_TEST_DATA "/badinput/") + name;
        // On a thread of its own, so that a reader that never returns fails the test instead of
        // blocking it; such a thread is left behind and ends with the process.
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto taken = std::make_shared<QDateTime>();
        std::thread([file, done, taken] {
            *taken = ReadExif(file, ExifPart::Both).taken;
            done->store(true);
        }).detach();
        QVERIFY2(QTest::qWaitFor([&] { return done->load(); }, 5000), "the EXIF reader did not return");
        QVERIFY(!taken->isValid());
    }

    void placesThatAreNoFiles()
    {
        QVERIFY(!ReadExif(path(QStringLiteral("missing.jpg")), ExifPart::Both).taken.isValid());
        QVERIFY(!ReadExif(dir_.path(), ExifPart::Both).taken.isValid());
        const QString fifo = path(QStringLiteral("fifo.jpg"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!ReadExif(fifo, ExifPart::Both).taken.isValid());
    }
};

QTEST_GUILESS_MAIN(TestExif)
#include "tst_exif.moc"
