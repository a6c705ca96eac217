// Writing the finished collage: the file name the chosen type gives, the JPEG
// quality, the resolution stored in each format, and failed writes that must
// leave the old file as it was.

#include "../support/FullDisk.h"

#include "output/CollageWriters.h"
#include "output/OutputFormats.h"

#include <QBuffer>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using namespace mtv;

// Registers CollageFormat with Qt's meta-type system so it can be a QTest data column and a QFETCH
// target, as in resolutionStoredInEveryFormat and fullDiskKeepsOldFile.
Q_DECLARE_METATYPE(mtv::CollageFormat)

namespace {

// Colour and fine detail everywhere, so compression has something to lose.
QImage Busy(int w, int h)
{
    // The pixels are half transparent (alpha 128), which lets resolutionStoredInEveryFormat check
    // that the saved file drops the alpha channel.
    QImage img(w, h, QImage::Format_ARGB32);
    // Each channel follows its own pattern so neighbouring pixels differ; for example, pixel (10,
    // 20) gets red (70 + 60) % 256 = 130, green 200 % 256 = 200 and blue ((10 ^ 20) * 5) % 256 =
    // 30 * 5 = 150.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 7 + y * 3) % 256, (x * y) % 256, ((x ^ y) * 5) % 256, 128));
    return img;
}

// Mean absolute difference of the green channel.
double MeanError(const QImage &a, const QImage &b)
{
    // Reads both images over the size of a, so b must be at least as large; the callers first
    // check that the decoded size equals the collage's size.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += qAbs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y)));
    // For the 240 x 160 collage, the summed differences are divided by 38400 pixels, giving the
    // average green error per pixel on a 0 to 255 scale.
    return sum / (a.width() * a.height());
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array; the tests either require a non-empty
    // result or compare it against the old bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lowers the largest file this process may write until destroyed. Writes past
// it fail with "File too large", even for root, who ignores folder permissions.
struct FileSizeLimit {
    // Keeps the limits found on entry so the destructor can put them back once the guarded save is
    // done.
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default, writing past RLIMIT_FSIZE raises SIGXFSZ and ends the process; ignoring it
        // makes the write return an error that the saver can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lower = old;
        // Only the soft limit is lowered and the hard limit is kept, so the destructor may raise
        // the soft limit back without privileges.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

} // namespace

// dir_ is one temporary folder shared by every test function, so each test writes under names of
// its own.
class TestSave : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void fileNameFollowsChosenType_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("written");
        // The expected format is stored as an int and compared as int(target.format). The rows use
        // entries 1 to 4 as JPEG, PNG, BMP and TIFF.
        QTest::addColumn<int>("format");
        // A typed extension we write wins over the entry.
        QTest::newRow("jpeg name, PNG entry") << "/p/collage.jpeg" << 2 << "/p/collage.jpeg" << int(CollageFormat::Jpeg);
        QTest::newRow("png name, JPEG entry") << "/p/collage1.png" << 1 << "/p/collage1.png" << int(CollageFormat::Png);
        QTest::newRow("upper-case TIF") << "/p/SCAN.TIF" << 2 << "/p/SCAN.TIF" << int(CollageFormat::Tiff);
        // Other names get the entry's format, the last dot counting as extension.
        QTest::newRow("last dot counts") << "/p/my.photo" << 1 << "/p/my.jpg" << int(CollageFormat::Jpeg);
        // Only the last suffix is replaced: ".gz" becomes ".bmp" and ".tar" stays part of the base
        // name.
        QTest::newRow("two dots") << "/p/archive.tar.gz" << 3 << "/p/archive.tar.bmp" << int(CollageFormat::Bmp);
        QTest::newRow("no extension") << "/p/summer" << 4 << "/p/summer.tiff" << int(CollageFormat::Tiff);
        // The dot in the folder name "v1.2" is not taken as an extension, so ".png" is added to
        // "summer".
        QTest::newRow("dot in folder only") << "/p/v1.2/summer" << 2 << "/p/v1.2/summer.png" << int(CollageFormat::Png);
        // ".ico" is a picture type that is not written, so unlike "collage1.png" it is replaced by
        // the entry's extension.
        QTest::newRow("icon name") << "/p/icon.ico" << 2 << "/p/icon.png" << int(CollageFormat::Png);
        // Entry 9 lies beyond the four offered entries and falls back to JPEG.
        QTest::newRow("unknown entry") << "/p/x" << 9 << "/p/x.jpg" << int(CollageFormat::Jpeg);
    }
    void fileNameFollowsChosenType()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filterIndex);
        QFETCH(QString, written);
        QFETCH(int, format);
        const SaveTarget target = SaveTargetFor(chosen, filterIndex);
        QCOMPARE(target.path, written);
        QCOMPARE(int(target.format), format);
    }

    // A picture type we do not write is named to the user; other extensions are just part of the name.
    void unwrittenPictureTypes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("type");
        QTest::newRow("GIF") << "/p/Party.gif"
                             << "GIF";
        QTest::newRow("icon in capitals") << "/p/icon.ICO"
                                          << "ICO";
        // A type that is written, checked case-insensitively here through "TIFF", gives an empty
        // string, as does a name whose extension is not a picture type.
        QTest::newRow("a type we write") << "/p/summer.TIFF"
                                         << "";
        QTest::newRow("no picture type") << "/p/my.photo"
                                         << "";
        // Only the file name's own extension counts; ".gif" inside a folder name is ignored.
        QTest::newRow("dot in folder only") << "/p/v1.gif/summer"
                                            << "";
    }
    void unwrittenPictureTypes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, type);
        QCOMPARE(UnwrittenPictureType(typed), type);
    }

    // Only the formats we really write are offered.
    void dialogListsTheWrittenTypesInOrder()
    {
        const QStringList entries = SaveFilterEntries();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.first(), QStringLiteral("JPEG Image (*.jpg;*.jpeg)|*.jpg;*.jpeg"));
        QCOMPARE(entries.last(), QStringLiteral("TIFF Image (*.tiff;*.tif)|*.tiff;*.tif"));
        // Each of the 4 entries has the form "label|pattern", so the joined filter splits on '|'
        // into 8 pieces with no empty piece at the end.
        QCOMPARE(SaveDialogFilter().split(QLatin1Char('|')).size(), 8);
    }

    void jpegQualityEndsBothDecode()
    {
        const QImage collage = Busy(240, 160);
        const QString low = dir_.filePath("q0.jpg"), high = dir_.filePath("q100.jpg");
        QString error;
        // The lowest and highest qualities are written at 96 dpi; error is only read when a save
        // fails.
        QVERIFY2(SaveCollageImage(collage, low, CollageFormat::Jpeg, 0, 96, &error), qPrintable(error));
        QVERIFY2(SaveCollageImage(collage, high, CollageFormat::Jpeg, 100, 96, &error), qPrintable(error));
        // Quality 100 must give a file more than three times the size of the quality 0 file.
        QVERIFY(QFileInfo(low).size() * 3 < QFileInfo(high).size());
        for (const QString &path : {low, high}) {
            const QImage back(path);
            QCOMPARE(back.size(), collage.size());
        }
        // The quality really reaches the encoder: 100 stays much closer to the picture.
        QVERIFY(MeanError(QImage(high), collage) * 2 < MeanError(QImage(low), collage));
    }

    void resolutionStoredInEveryFormat_data()
    {
        QTest::addColumn<CollageFormat>("format");
        QTest::addColumn<int>("dpi");
        // 4 formats times 3 resolutions give 12 rows, with tags such as "png 288".
        const QList<std::pair<const char *, CollageFormat>> formats = {{"jpeg", CollageFormat::Jpeg},
                                                                       {"png", CollageFormat::Png},
                                                                       {"bmp", CollageFormat::Bmp},
                                                                       {"tiff", CollageFormat::Tiff}};
        for (const auto &[name, format] : formats)
            for (int dpi : {96, 288, 480})
                QTest::addRow("%s %d", name, dpi) << format << dpi;
    }
    void resolutionStoredInEveryFormat()
    {
        QFETCH(CollageFormat, format);
        QFETCH(int, dpi);
        // The file name joins the resolution and the format's extension, so each row writes a file
        // of its own in the shared folder.
        const QString path = dir_.filePath(QStringLiteral("dpi%1%2").arg(dpi).arg(ExtensionFor(format)));
        QString error;
        QVERIFY2(SaveCollageImage(Busy(64, 48), path, format, 80, dpi, &error), qPrintable(error));
        const QImage back(path);
        QVERIFY(!back.isNull());
        QCOMPARE(back.size(), QSize(64, 48));
        // Busy's alpha of 128 must not reach the file in any of the four formats.
        QVERIFY(!back.hasAlphaChannel());
        // Converting the stored dots-per-metre back must give exactly the requested dpi, in both
        // directions.
        QCOMPARE(DpiForDotsPerMeter(back.dotsPerMeterX()), dpi);
        QCOMPARE(DpiForDotsPerMeter(back.dotsPerMeterY()), dpi);
    }

    // PNG rows are compressed in bands on several threads: the bands must join
    // into one stream that decodes to every pixel, and the file must not depend
    // on the number of threads.
    void pngIsExactForAnyThreadCount_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::newRow("wide, three bands") << QSize(2000, 1500) << int(QImage::Format_RGB32);
        QTest::newRow("narrow, three bands, alpha") << QSize(3, 2500) << int(QImage::Format_ARGB32);
        QTest::newRow("two whole bands") << QSize(3, 2048) << int(QImage::Format_RGB32);
        QTest::newRow("converted a band at a time") << QSize(1500, 2000) << int(QImage::Format_RGB888);
        QTest::newRow("one pixel") << QSize(1, 1) << int(QImage::Format_RGB32);
    }
    void pngIsExactForAnyThreadCount()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        // The source pixels are converted into the row's format first, so RGB32, ARGB32 and RGB888
        // input each pass through the PNG row writer.
        const QImage collage = Busy(size.width(), size.height()).convertToFormat(QImage::Format(format));
        QByteArray files[2];
        // The same image is written once with 1 thread and once with 3, each time into an
        // in-memory buffer.
        const int threads[2] = {1, 3};
        for (int i = 0; i < 2; ++i) {
            QBuffer buffer(&files[i]);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QString error;
            // Quality 80 and 300 dpi are passed as well; the decoded file must then report 300
            // dpi.
            QVERIFY2(WriteCollageRows(collage, &buffer, CollageFormat::Png, 80, 300, &error, threads[i]),
                     qPrintable(error));
        }
        // Byte-for-byte equality shows that the output does not depend on the thread count.
        QVERIFY(files[0] == files[1]);
        QImage back;
        QVERIFY(back.loadFromData(files[0], "PNG"));
        QCOMPARE(back.size(), size);
        QCOMPARE(DpiForDotsPerMeter(back.dotsPerMeterX()), 300);
        // Only the colour is compared: the mask 0xffffff drops the alpha byte, so the ARGB32 row
        // is checked on its red, green and blue values alone. The first differing pixel fails the
        // test and names its coordinates.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if ((collage.pixel(x, y) & 0xffffff) != (back.pixel(x, y) & 0xffffff))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
    }

    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("situation");
        QTest::newRow("missing folder") << "missing/deeper"
                                        << "missing";
        QTest::newRow("file too large") << "full"
                                        << "too large";
        QTest::newRow("read-only folder") << "locked"
                                          << "read-only";
    }
    void failedWriteKeepsOldFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, situation);
        // The row's data tag names the base folder, so the three rows never share a target inside
        // dir_.
        const QString base = dir_.filePath(QStringLiteral("fail-") + QTest::currentDataTag());
        const QString target = base + QLatin1Char('/') + folder + QStringLiteral("/collage.bmp");
        QByteArray old;
        // In the "missing" row nothing is created, so old stays empty and the target's folder does
        // not exist.
        if (situation != QLatin1String("missing")) {
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QString error;
            QVERIFY(SaveCollageImage(Busy(8, 8), target, CollageFormat::Bmp, 80, 96, &error));
            old = ReadAll(target);
            QVERIFY(!old.isEmpty());
        }
        // Records the folder's files, hidden ones included, before the failing save, so any
        // temporary file left behind would show as a difference.
        const QStringList before = QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden);

        QString error;
        bool ok = true;
        if (situation == QLatin1String("read-only")) {
            const QString locked = QFileInfo(target).path();
            // Takes away the owner's write permission on the target's folder, keeping read and
            // search.
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
            QFile probe(locked + QStringLiteral("/probe"));
            // If a probe file can still be created, the permissions have no effect here; they are
            // restored so the temporary folder can be removed, and the row is skipped.
            if (probe.open(QIODevice::WriteOnly)) { // root writes anyway
                probe.remove();
                QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("folder permissions do not apply to this user");
            }
            ok = SaveCollageImage(Busy(400, 300), target, CollageFormat::Bmp, 80, 96, &error);
            // Write permission is restored right after the attempt, before any check can end the
            // test early.
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else if (situation == QLatin1String("too large")) {
            // 400 x 300 pixels at 3 bytes each is 360000 bytes, far beyond the 16 KB limit. The
            // limit holds only until the end of this branch.
            const FileSizeLimit limit(16 * 1024); // the 400 x 300 bitmap needs 360 KB
            ok = SaveCollageImage(Busy(400, 300), target, CollageFormat::Bmp, 80, 96, &error);
        } else {
            ok = SaveCollageImage(Busy(400, 300), target, CollageFormat::Bmp, 80, 96, &error);
        }

        QVERIFY(!ok);
        // The message must name the target and carry more than the path plus a separator, and it
        // must not be a generic "Unknown error".
        QVERIFY2(error.contains(target), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("Unknown error"), Qt::CaseInsensitive), qPrintable(error));
        QVERIFY2(error.size() > target.size() + 4, qPrintable(error));
        if (situation == QLatin1String("missing")) {
            // A failed save into a missing folder must not create that folder.
            QVERIFY(!QFileInfo::exists(QFileInfo(target).path()));
        } else {
            // The 8 x 8 bitmap written earlier must still be there, unchanged.
            QCOMPARE(ReadAll(target), old);
            // No half-written copy or temporary file stays behind.
            QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden), before);
        }
    }

    // The disk runs full part-way through the save: in the headers, in the
    // rows, or where the writer goes back to fill in what it left open (the
    // TIFF directory). The old collage stays byte for byte, no temporary or
    // partial file is left, and the message is the file system's.
    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<CollageFormat>("format");
        QTest::addColumn<int>("room");
        const QList<std::pair<const char *, CollageFormat>> formats = {{"JPEG", CollageFormat::Jpeg},
                                                                       {"PNG", CollageFormat::Png},
                                                                       {"BMP", CollageFormat::Bmp},
                                                                       {"TIFF", CollageFormat::Tiff}};
        // Each format gets two rows: no free room at all, and 64 KB of room. That gives 8 rows in
        // all.
        for (const auto &[name, format] : formats) {
            QTest::addRow("%s, full at once", name) << format << 0;
            QTest::addRow("%s, full after 64 KB", name) << format << 64 * 1024;
        }
    }
    void fullDiskKeepsOldFile()
    {
        QFETCH(CollageFormat, format);
        QFETCH(int, room);
        test::FullDisk disk(1024 * 1024);
        QVERIFY2(disk.mounted(), qPrintable(disk.error()));
        const QString target = disk.filePath(QStringLiteral("collage") + ExtensionFor(format));
        QString error;
        // A small 64 x 48 save must succeed first, giving the old file that the failed save must
        // leave intact.
        QVERIFY2(SaveCollageImage(Busy(64, 48), target, format, 90, 96, &error), qPrintable(error));
        const QByteArray old = ReadAll(target);
        QVERIFY(!old.isEmpty());
        QVERIFY2(disk.leaveFree(room, &error), qPrintable(error));

        // The larger 1000 x 800 collage at quality 100 and 288 dpi is meant to need more than the
        // room left free.
        QVERIFY(!SaveCollageImage(Busy(1000, 800), target, format, 100, 288, &error));
        QCOMPARE(ReadAll(target), old);
        // Only the original file may remain on the disk.
        QCOMPARE(disk.files(), QStringList{QFileInfo(target).fileName()});
        const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
        // The message must be exactly the path, ": ", and the system's text for ENOSPC, with
        // nothing added.
        QVERIFY2(error == target + QStringLiteral(": ") + full, qPrintable(error));
    }
};

// Runs the tests under a core application without a GUI, since these tests only encode and decode
// images.
QTEST_GUILESS_MAIN(TestSave)
#include "tst_save.moc"
