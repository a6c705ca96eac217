// Layered image files: round trip, damaged input, and what other programs see.

#include "layout/PsdFile.h"

#include <QBuffer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

namespace {

// Builds an ARGB32 picture whose red rises by 7 per column and green by 5 per row, both wrapped
// with & 255, so a shifted, swapped or flipped plane shows up in a compare. Example: base red 200
// at x = 10 gives (200 + 70) & 255 = 14.
QImage Pattern(int w, int h, QRgb base, bool withAlpha)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With alpha, opacity ramps from 0 in the left column to 255 in the right; qMax(1, w -
            // 1) keeps a one-pixel-wide picture from dividing by zero. For w = 30, column 29 gives
            // 29 * 255 / 29 = 255.
            const int a = withAlpha ? (x * 255) / qMax(1, w - 1) : 255;
            img.setPixel(x, y, qRgba((qRed(base) + x * 7) & 255, (qGreen(base) + y * 5) & 255, qBlue(base), a));
        }
    return img;
}

// Covers each case the reader and writer must keep: an opaque page-sized background, a partly
// transparent layer with a non-ASCII name hanging off the top-left, a hidden layer past the
// bottom-right, and a layer with no pixels.
PsdDocument Sample()
{
    PsdDocument doc;
    doc.size = QSize(64, 48);
    doc.layers.append({QStringLiteral("background"), QPoint(0, 0), Pattern(64, 48, qRgb(200, 30, 30), false)});
    doc.layers.append({QStringLiteral("Blumen – groß"), QPoint(-10, -6), Pattern(30, 20, qRgb(10, 200, 90), true)});
    PsdLayer hidden{QStringLiteral("hidden"), QPoint(50, 40), Pattern(25, 15, qRgb(0, 0, 255), false)};
    hidden.visible = false;
    doc.layers.append(hidden);
    // A null image checks that a layer without pixels still keeps its record, name and position.
    doc.layers.append({QStringLiteral("empty"), QPoint(3, 3), QImage()});
    return doc;
}

// A write failure only warns, so a caller then gets short or empty bytes and its read fails there
// instead.
QByteArray Bytes(const PsdDocument &doc)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QString error;
    if (!WritePsd(&buf, doc, &error))
        qWarning() << error;
    return buf.data();
}

} // namespace

class TestPsd : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsLayersPositionsAndPixels()
    {
        const PsdDocument doc = Sample();
        PsdDocument back;
        QString error;
        QVERIFY2(ReadPsd(Bytes(doc), &back, &error), qPrintable(error));
        QCOMPARE(back.size, doc.size);
        QCOMPARE(back.layers.size(), doc.layers.size());
        for (int i = 0; i < doc.layers.size(); ++i) {
            QCOMPARE(back.layers[i].name, doc.layers[i].name);
            QCOMPARE(back.layers[i].position, doc.layers[i].position);
            QCOMPARE(back.layers[i].visible, doc.layers[i].visible);
            // Empty layers must come back null; the others are compared after conversion to
            // ARGB32, so the source format does not matter.
            if (doc.layers[i].image.isNull())
                QVERIFY(back.layers[i].image.isNull());
            else
                QCOMPARE(back.layers[i].image, doc.layers[i].image.convertToFormat(QImage::Format_ARGB32));
        }
        // The composite is the flattened visible layers over white.
        QCOMPARE(back.composite.size(), doc.size);
        // Pixel (63, 47) lies under both the background and the hidden layer (50..74 by 40..54);
        // matching the background alone proves hidden layers stay out of the composite.
        QCOMPARE(back.composite.pixel(63, 47), doc.layers[0].image.pixel(63, 47)); // hidden layer not drawn
        // The second layer covers x -10..19 and y -6..13, so (5, 5) is its local column 15 with
        // alpha 15 * 255 / 29 = 131; the composite must still be fully opaque there.
        QCOMPARE(qAlpha(back.composite.pixel(5, 5)), 255);
    }

    void compositeOnlySkipsLayers()
    {
        PsdDocument back;
        // A null error pointer is accepted, and this mode must leave the layer list empty while
        // still giving the page-sized composite.
        QVERIFY(ReadPsd(Bytes(Sample()), &back, nullptr, PsdRead::CompositeOnly));
        QVERIFY(back.layers.isEmpty());
        QCOMPARE(back.composite.size(), QSize(64, 48));
    }

    void truncatedAnywhereFailsCleanly()
    {
        const QByteArray full = Bytes(Sample());
        // Every prefix from zero bytes up to one byte short of the whole file must be refused with
        // a message; the complete file itself is never tried here.
        for (qsizetype n = 0; n < full.size(); ++n) {
            PsdDocument back;
            QString error;
            QVERIFY2(!ReadPsd(full.left(n), &back, &error), qPrintable(QString::number(n)));
            QVERIFY(!error.isEmpty());
        }
    }

    void bitFlipsNeverCrash()
    {
        const QByteArray full = Bytes(Sample());
        // A fixed seed makes the 3000 corruptions the same on each run, so any crash can be
        // reproduced.
        QRandomGenerator rng(7);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bad = full;
            // Rounds cycle through 1, 2, 3 and 4 replaced bytes, chosen at random positions.
            for (int k = 0; k < 1 + round % 4; ++k)
                bad[rng.bounded(int(bad.size()))] = char(rng.bounded(256));
            PsdDocument back;
            ReadPsd(bad, &back); // any outcome but a crash or a hang
        }
    }

    // Each row overwrites bytes at a fixed offset in the sample as written by Bytes(Sample()) with
    // a value the reader must refuse.
    void lyingHeaders_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("patch");
        QTest::newRow("version 2") << 4 << QByteArray("\x00\x02", 2);
        QTest::newRow("zero width") << 18 << QByteArray("\x00\x00\x00\x00", 4);
        QTest::newRow("huge height") << 14 << QByteArray("\x00\x00\xff\xff", 4);
        QTest::newRow("depth 16") << 22 << QByteArray("\x00\x10", 2);
        QTest::newRow("cmyk") << 24 << QByteArray("\x00\x04", 2);
        QTest::newRow("200 channels") << 12 << QByteArray("\x00\xc8", 2);
        QTest::newRow("resources 4 GB") << 30 << QByteArray("\xff\xff\xff\xf0", 4);
        QTest::newRow("layer count 32767") << 42 << QByteArray("\x7f\xff", 2);
    }
    void lyingHeaders()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, patch);
        QByteArray bad = Bytes(Sample());
        // The patch is as long as the span it replaces, so the file length and every later offset
        // stay unchanged.
        bad.replace(offset, patch.size(), patch);
        PsdDocument back;
        QString error;
        QVERIFY(!ReadPsd(bad, &back, &error));
        QVERIFY(!error.isEmpty());
    }

    void rowCountsBeyondTheFileAreRefusedBeforeDecoding()
    {
        // 30000 x 8000 pixels claimed by 48 KB: the row counts promise far more
        // data than follows, so nothing of the 240 MB planes may be allocated.
        const int w = 30000, h = 8000;
        QByteArray psd("8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03", 14);
        // Height, then width, each as four bytes with the most significant first: 8000 becomes 00
        // 00 1F 40.
        for (quint32 v : {quint32(h), quint32(w)})
            for (int shift : {24, 16, 8, 0})
                psd.append(char(v >> shift));
        psd.append("\x00\x08\x00\x03", 4);
        psd.append(QByteArray(12, '\0')); // no colour data, resources or layers
        psd.append("\x00\x01", 2);        // RLE
        // One row count for each row of the three planes, 24000 in all, each claiming 256 bytes,
        // about 6 MB promised against the 1024 bytes that follow.
        for (int row = 0; row < 3 * h; ++row)
            psd.append("\x01\x00", 2);    // 256 bytes per row
        psd.append(QByteArray(1024, '\x81'));
        // Both read modes must stop at the size check with the "cut short" message.
        for (PsdRead mode : {PsdRead::Full, PsdRead::CompositeOnly}) {
            PsdDocument back;
            QString error;
            QVERIFY(!ReadPsd(psd, &back, &error, mode));
            QVERIFY2(error.contains(QLatin1String("cut short")), qPrintable(error));
        }
    }

    void layerWithoutChannelsBuildsNoPicture()
    {
        // A 20000 x 10000 layer record with no channel data: a few bytes must not become 200
        // megapixels (found by fuzzing as a reader that ran for seconds).
        auto be = [](QByteArray &b, quint32 v, int bytes) {
            // Appends v in the given number of bytes, most significant first: be(b, 12, 4) appends
            // 00 00 00 0C.
            for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
                b.append(char(v >> shift));
        };
        QByteArray record;
        for (quint32 v : {0u, 0u, 10000u, 20000u}) // top, left, bottom, right
            be(record, v, 4);
        be(record, 0, 2); // no channels
        record.append("8BIMnorm\xff\x00\x00\x00", 12);
        // The extra-data length counts the 12 zero bytes appended next.
        be(record, 12, 4); // extra data: empty mask, empty blending ranges, empty name
        record.append(QByteArray(12, '\0'));
        QByteArray info;
        // A layer count of one comes before the single record, and the section then gets its own
        // four-byte length in front.
        be(info, 1, 2);
        info.append(record);
        QByteArray section;
        be(section, quint32(info.size()), 4);
        section.append(info);
        QByteArray psd("8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03", 14);
        be(psd, 4, 4); // height
        be(psd, 4, 4); // width
        psd.append("\x00\x08\x00\x03", 4);
        be(psd, 0, 4); // colour mode data
        be(psd, 0, 4); // resources
        be(psd, quint32(section.size()), 4);
        psd.append(section);
        be(psd, 0, 2); // raw composite
        // The raw composite holds 3 planes of 4 x 4 = 16 pixels, 48 bytes in all.
        psd.append(QByteArray(3 * 16, '\x40'));

        PsdDocument back;
        QString error;
        // The file is well formed, so reading must succeed, keep the one record and leave its
        // image null.
        QVERIFY2(ReadPsd(psd, &back, &error), qPrintable(error));
        QCOMPARE(back.layers.size(), 1);
        QVERIFY(back.layers[0].image.isNull());
        QCOMPARE(back.composite.size(), QSize(4, 4));
    }

    void refusesWhatIsNotAFile()
    {
        QTemporaryDir dir;
        PsdDocument back;
        QString error;
        // A directory that exists must be refused by its type, with the "not a regular file" text.
        QVERIFY(!LoadPsd(dir.path(), &back, &error));
        QVERIFY(error.contains(QStringLiteral("not a regular file")));
    }

    void otherProgramsSeeLayersAndComposite()
    {
        const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
        // Where ImageMagick's identify is not on the path, the test is skipped instead of failing.
        if (identify.isEmpty())
            QSKIP("ImageMagick is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("design.psd"));
        QVERIFY(SavePsd(path, Sample()));
        QProcess p;
        // Asks for one line per image in the file: width, height and page offsets.
        p.start(identify, {QStringLiteral("-format"), QStringLiteral("%w %h %X %Y\\n"), path});
        QVERIFY(p.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The composite, then one entry per layer that holds pixels, with its size
        // and page offset (the empty layer has nothing to show).
        QCOMPARE(lines.size(), 4);
        // Entries are the composite, the background, the second layer and the hidden layer; the
        // empty layer adds none, which gives four lines.
        QCOMPARE(lines[0], QStringLiteral("64 48 +0 +0"));
        // The second layer's negative offsets must reach other programs as written.
        QCOMPARE(lines[2], QStringLiteral("30 20 -10 -6"));
    }
};

QTEST_GUILESS_MAIN(TestPsd)
#include "tst_psd.moc"
