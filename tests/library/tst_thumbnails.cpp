// Thumbnail decoding, cache and list against small pictures written in a temporary folder.

#include "../support/TestFiles.h"

#include "common/ThumbnailLoader.h"
#include "common/ui/ThumbnailList.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace mtv;

namespace {

// Fills the picture with c and paints a yellow block over its upper-left half-width by
// third-height, so it is not one flat colour; for 800 x 400 the block is 400 x 133.
QImage Picture(int w, int h, QColor c = Qt::darkCyan)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 3, Qt::yellow);
    return img;
}

// A BMP header announcing w x h pixels with no pixel data after it.
QByteArray BmpHeader(qint32 w, qint32 h)
{
    // 54 zero bytes hold the 14-byte BMP file header and the 40-byte info header; any field not
    // set below stays zero.
    QByteArray b(54, '\0');
    // Writes v at byte offset at in little-endian order, lowest byte first, as BMP headers expect.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    // Both the file size and the offset of the pixel data are 54, so the file ends exactly where
    // the pixels would start.
    put32(2, 54);
    put32(10, 54);
    // Info header size 40, then width and height, one plane and 24 bits per pixel: a well-formed
    // header that claims pixels that are not there.
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    b[26] = 1;
    b[28] = 24;
    return b;
}

// A JPEG of the given size and colour, with an EXIF block holding orientation and, when thumb is
// not null, that picture as the EXIF thumbnail.
QByteArray JpegWithExif(QSize size, QColor colour, const QImage &thumb, quint16 orientation)
{
    QImage main(size, QImage::Format_RGB32);
    main.fill(colour);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    main.save(&out, "JPEG", 90);
    QByteArray small;
    QBuffer smallOut(&small);
    smallOut.open(QIODevice::WriteOnly);
    // With a null thumb, small stays empty, and that later decides whether an IFD1 is written at
    // all.
    if (!thumb.isNull())
        thumb.save(&smallOut, "JPEG", 90);

    QByteArray tiff;
    auto u16 = [&](quint32 v) { tiff.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto u32 = [&](quint32 v) { u16(v & 0xffff), u16(v >> 16); };
    // Little-endian TIFF header: "II", the magic 42, then IFD0 at offset 8 from the start of the
    // TIFF data.
    tiff.append("II");
    u16(42);
    u32(8);
    u16(1); // IFD0: orientation
    // Orientation entry: tag 0x0112, type SHORT, count 1, with the value in the first two bytes of
    // the four-byte value field and zero padding after it.
    u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);
    // Next-IFD offset: 8 header bytes + 2 for the count + 12 for the entry + 4 for this offset =
    // 26, where IFD1 begins; 0 ends the chain when there is no thumbnail.
    u32(small.isEmpty() ? 0 : 26);
    if (!small.isEmpty()) {
        u16(2); // IFD1: where the thumbnail is
        // IFD1 takes 2 + 2 x 12 + 4 = 30 bytes from offset 26, so the thumbnail JPEG appended
        // after it starts at 56. Tags 0x0201 and 0x0202 give its offset and length.
        u16(0x0201), u16(4), u32(1), u32(56);
        u16(0x0202), u16(4), u32(1), u32(quint32(small.size()));
        u32(0);
        tiff.append(small);
    }
    QByteArray app1("\xFF\xE1", 2);
    const int length = 2 + 6 + int(tiff.size());
    // The 16-bit APP1 length counts its own two bytes, the six-byte "Exif\0\0" and the TIFF data,
    // but not the FF E1 marker.
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(QByteArray("Exif\0\0", 6)).append(tiff);
    // The APP1 segment goes directly after the two-byte SOI marker, ahead of everything the
    // encoder wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

} // namespace

// Every file is written into dir_, which lives as long as the test object, so data functions can
// create files that the test functions then read.
class TestThumbnails : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString path(const QString &name) const { return dir_.filePath(name); }
    // With format null, QImage::save picks the format from the file suffix; passing a format lets
    // content and name disagree.
    QString savePicture(const QString &name, int w, int h, const char *format = nullptr)
    {
        const QString p = path(name);
        Picture(w, h).save(p, format);
        return p;
    }

private slots:
    // Each row is decoded with side 100. The longer side is scaled down to 100 and the other in
    // proportion: 800 x 400 gives 100 x 50, 30 x 300 gives 10 x 100, and 16 x 12 stays as it is.
    void decode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("thumb");
        QTest::addColumn<bool>("ok");

        QTest::newRow("landscape jpeg")
            << savePicture("wide.jpg", 800, 400) << QSize(800, 400) << QSize(100, 50) << true;
        QTest::newRow("portrait png")
            << savePicture("tall.png", 30, 300) << QSize(30, 300) << QSize(10, 100) << true;
        QTest::newRow("small picture not enlarged")
            << savePicture("tiny.bmp", 16, 12) << QSize(16, 12) << QSize(16, 12) << true;
        // PNG bytes under a .jpg name must still decode, so the format has to be found from the
        // content.
        QTest::newRow("png named .jpg")
            << savePicture("liar.jpg", 200, 200, "PNG") << QSize(200, 200) << QSize(100, 100) << true;
        test::WriteBytes(path("empty.jpg"), {});
        QTest::newRow("empty file") << path("empty.jpg") << QSize() << QSize() << false;
        test::WriteBytes(path("text.png"), "not a picture at all");
        QTest::newRow("text named .png") << path("text.png") << QSize() << QSize() << false;
        QTest::newRow("missing") << path("gone.jpg") << QSize() << QSize() << false;
        QTest::newRow("folder") << dir_.path() << QSize() << QSize() << false;
        // 40000 x 10 has one side too long but only 400000 pixels; 20000 x 20000 has sides below
        // that but 400 million pixels, so each limit is exercised alone. Neither file has any
        // pixel data.
        test::WriteBytes(path("huge.bmp"), BmpHeader(40000, 10));
        QTest::newRow("side above limit") << path("huge.bmp") << QSize() << QSize() << false;
        test::WriteBytes(path("many.bmp"), BmpHeader(20000, 20000));
        QTest::newRow("pixels above limit") << path("many.bmp") << QSize() << QSize() << false;
        // Opening a FIFO for reading blocks until a writer appears, so the row would hang if
        // decode opened it. When mkfifo fails, the row falls back to a path that does not exist
        // and still expects failure.
        const QString fifo = path("pipe.jpg");
        QTest::newRow("fifo never opened")
            << (mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0 ? fifo : path("x")) << QSize() << QSize()
            << false;
    }
    void decode()
    {
        QFETCH(QString, file);
        QFETCH(QSize, original);
        QFETCH(QSize, thumb);
        QFETCH(bool, ok);
        const ThumbnailResult r = ThumbnailLoader::decode(file, 100);
        QCOMPARE(r.ok(), ok);
        if (ok) {
            QCOMPARE(r.originalSize, original);
            QCOMPARE(r.image.size(), thumb);
        } else {
            // A failed decode must always carry a reason.
            QVERIFY(!r.error.isEmpty());
        }
    }

    void truncatedJpegDoesNotCrash()
    {
        const QString full = savePicture("whole.jpg", 640, 480);
        QByteArray bytes = test::ReadBytes(full);
        // Cutting the bytes in half removes the image data but keeps the header. Decode may fail,
        // but if it succeeds the header size must still be 640 x 480.
        bytes.truncate(bytes.size() / 2);
        QVERIFY(test::WriteBytes(path("half.jpg"), bytes));
        const ThumbnailResult r = ThumbnailLoader::decode(path("half.jpg"), 64);
        if (r.ok())
            QCOMPARE(r.originalSize, QSize(640, 480));
    }

    void orientationSwapsOriginalSize()
    {
        QImageWriter w(path("turned.jpg"), "jpeg");
        // With a 90-degree turn stored in the file, 300 x 100 is shown as 100 x 300, and a 60 side
        // gives 20 x 60.
        w.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(w.write(Picture(300, 100)));
        const ThumbnailResult r = ThumbnailLoader::decode(path("turned.jpg"), 60);
        QVERIFY(r.ok());
        if (r.originalSize == QSize(300, 100))
            QSKIP("this JPEG writer stores no orientation");
        QCOMPARE(r.originalSize, QSize(100, 300));
        QCOMPARE(r.image.size(), QSize(20, 60));
    }

    // The main picture is 1600 x 1200. A 160 x 120 EXIF thumbnail covers side 135 and is scaled to
    // 135 x 101, since 1200 x 135 / 1600 = 101.25. Orientation 6 swaps this to 101 x 135. Side 300
    // is larger than the thumbnail, so the main picture is decoded to 300 x 225. A square 160 x
    // 160 thumbnail does not match 4:3, so it is not used.
    void exifThumbnailUsedWhenLargeEnough_data()
    {
        QTest::addColumn<QSize>("thumb");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<bool>("fromExif");
        QTest::newRow("large enough")
            << QSize(160, 120) << 1 << 135 << QSize(1600, 1200) << QSize(135, 101) << true;
        QTest::newRow("turned") << QSize(160, 120) << 6 << 135 << QSize(1200, 1600) << QSize(101, 135)
                                << true;
        QTest::newRow("too small") << QSize(160, 120) << 1 << 300 << QSize(1600, 1200) << QSize(300, 225)
                                   << false;
        QTest::newRow("letterboxed") << QSize(160, 160) << 1 << 135 << QSize(1600, 1200) << QSize(135, 101)
                                     << false;
        QTest::newRow("none") << QSize() << 1 << 135 << QSize(1600, 1200) << QSize(135, 101) << false;
    }
    void exifThumbnailUsedWhenLargeEnough()
    {
        QFETCH(QSize, thumb);
        QFETCH(int, orientation);
        QFETCH(int, side);
        QFETCH(QSize, original);
        QFETCH(QSize, shown);
        QFETCH(bool, fromExif);
        QImage small;
        if (thumb.isValid()) {
            small = QImage(thumb, QImage::Format_RGB32);
            small.fill(Qt::blue);
        }
        // The data tag names the file, so each row writes and reads its own file.
        const QString file = path(QStringLiteral("exif-%1.jpg").arg(QTest::currentDataTag()));
        QVERIFY(
            test::WriteBytes(file, JpegWithExif(QSize(1600, 1200), Qt::red, small, quint16(orientation))));
        const ThumbnailResult r = ThumbnailLoader::decode(file, side);
        QVERIFY(r.ok());
        QCOMPARE(r.originalSize, original);
        QCOMPARE(r.image.size(), shown);
        const QColor centre = r.image.pixelColor(shown.width() / 2, shown.height() / 2);
        // The EXIF thumbnail is blue and the main picture red, so the centre colour shows which
        // one was decoded.
        QCOMPARE(centre.blue() > centre.red(), fromExif);
    }

    void cacheKeepsBudgetAndDropsOldest()
    {
        ThumbnailLoader loader;
        // A 50 x 50 picture at 4 bytes per pixel is 10000 bytes, so the budget holds exactly three
        // entries.
        const qint64 one = 50 * 50 * 4;
        loader.setBudget(3 * one);
        QSignalSpy spy(&loader, &ThumbnailLoader::loaded);
        QList<ThumbnailKey> keys;
        for (int i = 0; i < 5; ++i) {
            loader.request(this, quint64(i), savePicture(QStringLiteral("c%1.png").arg(i), 50, 50), 50);
            loader.waitForIdle(); // one at a time: the order of use is known
            QTRY_COMPARE(spy.size(), i + 1);
            // The third signal argument carries the result, and its key is kept to look up the
            // cache afterwards.
            keys << spy.at(i).at(2).value<ThumbnailResult>().key;
        }
        QCOMPARE(loader.cachedBytes(), 3 * one);
        QVERIFY(loader.peakBytes() <= 3 * one);
        // After five loads into room for three, the two oldest entries have been evicted.
        QVERIFY(loader.lookup(keys[0]).isNull());
        QVERIFY(loader.lookup(keys[1]).isNull());
        QVERIFY(!loader.lookup(keys[2]).isNull()); // now the most recent use
        loader.request(this, 9, savePicture("c9.png", 50, 50), 50);
        loader.waitForIdle();
        QTRY_COMPARE(spy.size(), 6);
        QVERIFY(!loader.lookup(keys[2]).isNull());
        // Because keys[2] was looked up, it is no longer the oldest; the sixth load evicts keys[3]
        // instead.
        QVERIFY(loader.lookup(keys[3]).isNull());
    }

    void changedFileIsDecodedAgain()
    {
        ThumbnailLoader loader;
        QSignalSpy spy(&loader, &ThumbnailLoader::loaded);
        const QString p = savePicture("change.png", 40, 20);
        loader.request(this, 1, p, 100);
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(2).value<ThumbnailResult>().originalSize, QSize(40, 20));
        // The same path now holds a 60 x 20 picture. The second answer must report the new size,
        // so no cached entry for the old content may be returned.
        Picture(60, 20).save(p);
        loader.request(this, 2, p, 100);
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(2).value<ThumbnailResult>().originalSize, QSize(60, 20));
    }

    void cancelledRequestsAreNotDelivered()
    {
        ThumbnailLoader loader;
        QSignalSpy spy(&loader, &ThumbnailLoader::loaded);
        const QString p = savePicture("cancel.jpg", 300, 200);
        int other = 0;
        for (int i = 0; i < 200; ++i)
            loader.request(i % 2 ? this : static_cast<void *>(&other), quint64(i), p, 64);
        const QList<quint64> dropped = loader.cancelPending(this);
        loader.waitForIdle();
        QTRY_VERIFY(spy.size() >= 200 - dropped.size());
        // The short wait gives a late delivery time to arrive before the exact count is checked.
        QTest::qWait(20);
        QCOMPARE(spy.size(), 200 - int(dropped.size()));
        for (const QList<QVariant> &args : spy)
            QVERIFY(!dropped.contains(args.at(1).toULongLong()));
    }

    void listLoadsOnlyRowsInSight()
    {
        ThumbnailLoader loader;
        ThumbnailList list;
        list.setLoader(&loader);
        list.setThumbSize(40);
        list.resize(300, 200);
        const QString p = savePicture("row.jpg", 120, 90);
        // 500 rows share one picture and row 500 is a missing file. Only the rows in view should
        // be decoded, so far fewer than 100 answers may arrive at first.
        for (int i = 0; i < 500; ++i)
            QCOMPARE(list.appendFile(p, QStringLiteral("row %1").arg(i)), i);
        list.appendFile(path("missing.jpg"), QStringLiteral("missing"));
        QCOMPARE(list.count(), 501);
        QSignalSpy ready(&list, &ThumbnailList::thumbnailReady);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_VERIFY(list.thumbnailLoaded(0));
        QCOMPARE(list.imageSize(0), QSize(120, 90));
        // 120 x 90 at thumb size 40 gives 40 x 30, while imageSize still reports the original
        // size.
        QCOMPARE(list.thumbnail(0).size(), QSize(40, 30));
        QVERIFY(!list.thumbnailLoaded(499));
        QVERIFY(ready.size() < 100);

        list.scrollToBottom();
        QTRY_VERIFY(list.thumbnailFailed(500));
        QTRY_VERIFY(list.thumbnailLoaded(499));
        // After the jump to the bottom, the rows in the middle were never in view, so row 250 must
        // stay unloaded.
        QVERIFY(!list.thumbnailLoaded(250));
        QVERIFY(!list.imageSize(500).isValid());
    }

    void thumbSizeChangeReloads()
    {
        ThumbnailLoader loader;
        ThumbnailList list;
        list.setLoader(&loader);
        list.setThumbSize(100);
        list.appendFile(savePicture("resize.jpg", 400, 200), QStringLiteral("resize"));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // 400 x 200 is 100 x 50 at size 100; after setThumbSize(200) it must be decoded again to
        // 200 x 100.
        QTRY_COMPARE(list.thumbnail(0).size(), QSize(100, 50));
        list.setThumbSize(200);
        QCOMPARE(list.thumbSize(), 200);
        QTRY_COMPARE(list.thumbnail(0).size(), QSize(200, 100));
    }

    void entriesKeepOrderThroughEdits()
    {
        ThumbnailList list;
        QImage glyph(16, 16, QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::red);
        list.appendFile(path("a.jpg"), "a");
        QCOMPARE(list.appendImage(glyph, "glyph", "g.png"), 1);
        list.appendFile(path("c.jpg"), "c");
        QCOMPARE(list.imageSize(1), QSize(16, 16));
        QCOMPARE(list.thumbnail(1).size(), QSize(16, 16));
        // Removing row 0 shifts the glyph to index 0 and "c" to index 1; index 7 is out of range
        // and changes nothing.
        list.removeAt(0);
        list.removeAt(7); // out of range: nothing
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.fileName(0), QStringLiteral("g.png"));
        QCOMPARE(list.caption(1), QStringLiteral("c"));
        list.setCaption(1, "renamed");
        QCOMPARE(list.caption(1), QStringLiteral("renamed"));
        QCOMPARE(list.fileName(5), QString());

        QSignalSpy selected(&list, &ThumbnailList::itemSelected);
        QCOMPARE(list.selectedIndex(), -1);
        list.setSelectedIndex(1);
        QCOMPARE(list.selectedIndex(), 1);
        QCOMPARE(selected.size(), 1);
        // itemSelected carries the new index as its first argument; clear() resets the selection
        // to -1.
        QCOMPARE(selected.at(0).at(0).toInt(), 1);
        list.clear();
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.selectedIndex(), -1);
    }

    void bulkAppendIsQuick()
    {
        ThumbnailList list;
        list.resize(600, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QElapsedTimer t;
        t.start();
        // The 5000 paths do not exist, so timing covers only list bookkeeping, not decoding.
        for (int i = 0; i < 5000; ++i)
            list.appendFile(QStringLiteral("/nowhere/picture %1.jpg").arg(i),
                            QStringLiteral("picture %1.jpg").arg(i));
        // Events queued by the appends are processed before the clock is read, so their cost
        // counts too.
        QCoreApplication::processEvents();
        // Generous: it takes a few milliseconds; quadratic work would take seconds.
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(list.count(), 5000);
    }
};

QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
