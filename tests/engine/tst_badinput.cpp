// Every file of the bad-input corpus (tests/data/badinput, written by tools/badinput.cpp) and a few
// that only exist at run time (a FIFO, a folder and a device named like pictures) goes through
// every real import path: the import policy itself, the collage engine's photo source, the
// thumbnail loader, the library's details, the layout's layer pictures and the video reader.
// Each must end in good time, within bounded memory, and either read the file or say why not.

#include "common/ImportPolicy.h"
#include "common/ThumbnailLoader.h"
#include "engine/PhotoSource.h"
#include "layout/Placement.h"
#include "library/PictureDetails.h"
#include "library/VideoFile.h"
#include "settings/LanguageIO.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace mtv;

namespace {

// What a file's name promises (see tools/badinput.cpp for the names).
enum class Expect {
    Reads,    // a sound file, whatever its extension
    Refused,  // no path may give a picture
    NotClean, // refused, or read and marked damaged: never taken as sound
    Survives, // anything, as long as a refusal says why
};

Expect ExpectationFor(const QString &name)
{
    if (name.contains(QLatin1String("-good.")) || name.contains(QLatin1String("-wrongext.")))
        return Expect::Reads;
    if (name.contains(QLatin1String("-flipped.")))
        return Expect::Survives;
    if (name.contains(QLatin1String("-cut")) || name.startsWith(QLatin1String("bmp-neg")) ||
        name.startsWith(QLatin1String("bmp-intmin")))
        return Expect::NotClean;
    return Expect::Refused;
}

bool IsVideoName(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix();
    return suffix == QLatin1String("avi") || suffix == QLatin1String("mp4") || suffix == QLatin1String("mov");
}

qint64 PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

constexpr qint64 MaxMsPerFile = 10'000;
constexpr qint64 MaxRssGrowthKb = 400 * 1024;

const QSize GoodSize(96, 64); // the corpus's sound pictures

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    qint64 baselineKb_ = 0;

    static QString Corpus() { return QStringLiteral(MTV_TEST_DATA "/badinput"); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Nothing above has decoded a picture yet: the mark is the process before the corpus.
        baselineKb_ = PeakRssKb();
        QVERIFY(mkfifo(QFile::encodeName(dir_.filePath(QStringLiteral("fifo.jpg"))).constData(), 0600) == 0);
        QVERIFY(mkfifo(QFile::encodeName(dir_.filePath(QStringLiteral("fifo.avi"))).constData(), 0600) == 0);
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.jpg")));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir_.filePath(QStringLiteral("device.jpg"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), dir_.filePath(QStringLiteral("device.png"))));
        QVERIFY(QFile::link(dir_.filePath(QStringLiteral("nowhere")),
                            dir_.filePath(QStringLiteral("dangling.bmp"))));
    }

    void pictureImportPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expect");
        const QFileInfoList files = QDir(Corpus()).entryInfoList(QDir::Files, QDir::Name);
        QVERIFY2(files.size() > 50, "the corpus is missing: run mtv_badinput tests/data/badinput");
        for (const QFileInfo &f : files) {
            if (!IsVideoName(f.fileName()))
                QTest::newRow(qPrintable(f.fileName())) << f.filePath() << int(ExpectationFor(f.fileName()));
        }
        // Videos are library entries too: the picture paths must turn them away.
        QTest::newRow("video as picture")
            << Corpus() + QStringLiteral("/mp4-good.mp4") << int(Expect::Refused);
        for (const char *name : {"fifo.jpg", "folder.jpg", "device.jpg", "device.png", "dangling.bmp"})
            QTest::newRow(name) << dir_.filePath(QString::fromLatin1(name)) << int(Expect::Refused);
    }
    void pictureImportPaths()
    {
        QFETCH(QString, path);
        QFETCH(int, expect);
        QElapsedTimer clock;
        clock.start();

        const PictureCheck check = CheckPictureFile(path);
        const LoadedPicture whole = ReadPicture(path);
        const LoadedPicture fitted = ReadPicture(path, QSize(40, 40), {PictureScaling::Fit, true});
        DecodedPhotoCache noCache(0);
        FilePhotoSource photos(&noCache);
        const QSize photoSize = photos.pictureSize(path);
        const LoadedPhoto photo = photos.load(path, [](QSize full) { return full / 2; });
        const ThumbnailResult thumb = ThumbnailLoader::decode(path, 48);
        const QSize details = PictureSizeFromHeader(path);
        const bool decodable = IsDecodablePicture(path);
        QString layerError;
        const QImage layer = LoadLayerPicture(path, &layerError);

        const qint64 ms = clock.elapsed();
        QVERIFY2(ms < MaxMsPerFile, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        const qint64 growthKb = PeakRssKb() - baselineKb_;
        QVERIFY2(growthKb < MaxRssGrowthKb,
                 qPrintable(QStringLiteral("peak memory grew by %1 MB").arg(growthKb / 1024)));

        // Whatever happened, nothing is left unexplained.
        QVERIFY(check.ok() || !check.error.isEmpty());
        QVERIFY(!whole.image.isNull() || !whole.error.isEmpty());
        QVERIFY(!whole.damaged || !whole.error.isEmpty());
        QVERIFY(!photo.image.isNull() || !photo.error.isEmpty());
        QVERIFY(thumb.ok() || !thumb.error.isEmpty());
        QVERIFY(!layer.isNull() || !layerError.isEmpty());
        // One policy: the header answers agree wherever they are asked.
        QCOMPARE(decodable, check.ok());
        QCOMPARE(details, check.ok() ? check.size : QSize());
        QCOMPARE(photoSize, details);

        switch (Expect(expect)) {
        case Expect::Reads:
            QVERIFY2(whole.ok(), qPrintable(whole.error));
            QCOMPARE(whole.image.size(), GoodSize);
            QCOMPARE(fitted.image.size(), QSize(40, 26));
            QVERIFY(!fitted.damaged);
            // The engine asked for half: JPEG decodes reduced, other formats whole.
            QCOMPARE(photo.image.size(), check.format == PictureFormat::Jpeg ? GoodSize / 2 : GoodSize);
            QCOMPARE(thumb.image.size(), QSize(48, 32));
            QVERIFY(!thumb.damaged);
            QCOMPARE(layer.size(), GoodSize);
            break;
        case Expect::Refused:
            QVERIFY(!check.ok());
            QVERIFY(whole.image.isNull() && fitted.image.isNull() && photo.image.isNull());
            QVERIFY(!thumb.ok());
            QVERIFY(layer.isNull());
            break;
        case Expect::NotClean:
            QVERIFY2(!whole.ok(), "a broken file was taken as sound");
            QVERIFY(!fitted.ok());
            QVERIFY(photo.image.isNull());
            QVERIFY(!thumb.ok() || thumb.damaged);
            QVERIFY(layer.isNull());
            break;
        case Expect::Survives:
            break;
        }
    }

    void videoImportPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("usable");
        const QFileInfoList files = QDir(Corpus()).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &f : files) {
            if (IsVideoName(f.fileName()))
                QTest::newRow(qPrintable(f.fileName()))
                    << f.filePath() << f.fileName().contains(QLatin1String("-good."));
        }
        QTest::newRow("picture as video") << Corpus() + QStringLiteral("/jpeg-good.jpg") << false;
        QTest::newRow("fifo.avi") << dir_.filePath(QStringLiteral("fifo.avi")) << false;
    }
    void videoImportPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, usable);
        QElapsedTimer clock;
        clock.start();
        QStringList log;
        const VideoLog collect = [&log](const QString &line) { log.append(line); };
        VideoDecoder decoder;
        const VideoInfo info = ReadVideoInfo(decoder, path, collect);
        if (info.usable) {
            // What the collage does with a video: frames across its length.
            QImage frame;
            for (float p : {0.0f, 0.5f, 0.95f})
                GrabVideoFrame(decoder, p, info.durationUs, &frame, collect);
        }
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms < MaxMsPerFile, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QVERIFY(PeakRssKb() - baselineKb_ < MaxRssGrowthKb);
        if (usable)
            QVERIFY2(info.usable, qPrintable(log.join(QLatin1Char('\n'))));
        // A file that does not open says so in the log, with the decoder's reason.
        if (!decoder.isOpen()) {
            QVERIFY(!info.usable);
            QCOMPARE(log.size(), 1);
            QVERIFY(log[0].startsWith(iact(148) + QStringLiteral(": ")));
        }
        // Even a refused video is no picture: the thumbnail loader, without a video decoder, says so.
        const ThumbnailResult thumb = ThumbnailLoader::decode(path, 48);
        if (path.endsWith(QLatin1String(".jpg")))
            QVERIFY(thumb.ok());
        else
            QVERIFY(!thumb.ok() && !thumb.error.isEmpty());
    }

    // Damage is told apart per read even when many reads run at once on other threads.
    void damageIsToldApartAcrossThreads()
    {
        const QString good = Corpus() + QStringLiteral("/jpeg-good.jpg");
        const QString cut = Corpus() + QStringLiteral("/jpeg-cut99.jpg");
        QList<QFuture<LoadedPicture>> reads;
        for (int i = 0; i < 64; ++i)
            reads.append(QtConcurrent::run([path = i % 2 ? cut : good] { return ReadPicture(path); }));
        for (int i = 0; i < reads.size(); ++i) {
            const LoadedPicture r = reads[i].result();
            QVERIFY(!r.image.isNull());
            QCOMPARE(r.damaged, i % 2 == 1);
            if (r.damaged)
                QVERIFY(r.error.contains(QLatin1String("damaged")));
        }
    }

    // A colour profile that does not parse leaves the pixels whole: the picture is read, not damaged
    // (a camera or an editor writes such profiles, and the photo must not be left out of a collage).
    void brokenColourProfileIsNoDamage()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(picture.save(&buffer, "JPEG", 90));
        // An ICC segment right after the start marker: a profile header that passes, with one tag
        // too small to be read.
        QByteArray profile(144, '\0');
        const auto put32 = [&profile](int at, quint32 v) {
            for (int k = 0; k < 4; ++k)
                profile[at + k] = char((v >> (24 - 8 * k)) & 0xff);
        };
        put32(0, 144);
        put32(8, 0x04300000);
        profile.replace(12, 4, "mntr");
        profile.replace(16, 4, "RGB ");
        profile.replace(20, 4, "XYZ ");
        profile.replace(36, 4, "acsp");
        put32(68, 0x0000F6D6);
        put32(72, 0x00010000);
        put32(76, 0x0000D32D);
        put32(128, 1);
        profile.replace(132, 4, "rXYZ");
        put32(136, 144);
        put32(140, 0);
        QByteArray segment = QByteArray("ICC_PROFILE", 12) + char(1) + char(1) + profile;
        const int length = int(segment.size()) + 2;
        segment.prepend(char(length & 0xff)).prepend(char(length >> 8)).prepend("\xff\xe2", 2);
        jpeg.insert(2, segment);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("profile.jpg"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(jpeg);
        out.close();
        const LoadedPicture r = ReadPicture(file);
        QVERIFY2(!r.image.isNull(), qPrintable(r.error));
        QVERIFY2(!r.damaged, qPrintable(r.error));
        QCOMPARE(r.image.size(), QSize(40, 30));
    }

    // The corpus's lying and oversized headers are refused from the header, before any decoding.
    void refusalsNameTheirReason_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "empty.jpg"
                               << "the file is empty";
        QTest::newRow("text") << "text-notapicture.jpg"
                              << "not a picture in a format we read";
        QTest::newRow("side") << "png-huge.png"
                              << "the picture is too large: 65535 x 65535 pixels (at most 32768 a side)";
        QTest::newRow("pixels") << "png-bomb.png"
                                << "the picture is too large: 30000 x 30000 pixels (at most 250 megapixels)";
        QTest::newRow("memory") << "png-bombmemory.png"
                                << "the picture is too large to decode: 16000 x 15000 pixels need 916 MB";
        QTest::newRow("no size") << "gif-zero.gif"
                                 << "the GIF header";
    }
    void refusalsNameTheirReason()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        const PictureCheck check = CheckPictureFile(Corpus() + QLatin1Char('/') + file);
        QVERIFY2(check.error.startsWith(reason), qPrintable(check.error));
    }

    // A GIF's header names a logical screen apart from the pictures on it, and the reader decodes
    // onto the whole screen: the limits and the size asked for hold for the screen, not only the
    // one-pixel picture the reader reports.
    void gifScreenLargerThanPicture_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("wide screen, read small") << QSize(4000, 9) << QString();
        QTest::newRow("screen past the memory limit")
            << QSize(20000, 9000)
            << QStringLiteral("the picture is too large to decode: 20000 x 9000 pixels");
        QTest::newRow("screen past the side limit")
            << QSize(40000, 2) << QStringLiteral("the picture is too large: 40000 x 2 pixels");
    }
    void gifScreenLargerThanPicture()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, refusal);
        // One pixel of colour 0 on a screen of the given size (two-colour global table).
        QByteArray gif("GIF89a");
        for (const int v : {screen.width(), screen.height()})
            gif += char(v & 0xFF), gif += char(v >> 8);
        gif += QByteArray("\x80\x00\x00\xFF\x00\x00\x00\x00\xFF", 9);
        gif += QByteArray(",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 16);
        const LoadedPicture fitted = ReadPictureData(gif, QSize(48, 48), {PictureScaling::Fit, true});
        if (!refusal.isEmpty()) {
            QVERIFY(fitted.image.isNull());
            QVERIFY2(fitted.error.startsWith(refusal), qPrintable(fitted.error));
            return;
        }
        QVERIFY2(!fitted.image.isNull(), qPrintable(fitted.error));
        QCOMPARE(fitted.fullSize, screen);
        QVERIFY2(fitted.image.width() <= 48 && fitted.image.height() <= 48,
                 qPrintable(QStringLiteral("%1 x %2").arg(fitted.image.width()).arg(fitted.image.height())));
    }

    // Qt's allocation limit reaches exactly as far as our largest output (A1 at the highest quality),
    // so a finished collage can come back as a background; a little more is refused from the header.
    void largestOutputStillReads_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("A1 at the highest quality") << QSize(15874, 11225) << true;
        QTest::newRow("a few rows more") << QSize(15874, 11230) << false;
    }
    void largestOutputStillReads()
    {
        QFETCH(QSize, size);
        QFETCH(bool, accepted);
        QImage mono(size, QImage::Format_Mono); // a few megabytes in memory, kilobytes on disk
        mono.fill(0);
        const QString path = dir_.filePath(QStringLiteral("large.png"));
        QVERIFY(mono.save(path, "PNG"));
        const PictureCheck check = CheckPictureFile(path);
        QCOMPARE(check.ok(), accepted);
        QCOMPARE(QImageReader::allocationLimit(), PictureAllocationLimitMB);
        if (!accepted)
            QVERIFY2(check.error.startsWith(QLatin1String("the picture is too large to decode")),
                     qPrintable(check.error));
    }

    void specialFilesAreNotOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo.jpg"
                              << "not a regular file (a pipe, a device or a socket)";
        QTest::newRow("device") << "device.jpg"
                                << "not a regular file (a pipe, a device or a socket)";
        QTest::newRow("folder") << "folder.jpg"
                                << "a folder, not a file";
        QTest::newRow("dangling link") << "dangling.bmp"
                                       << "file not found";
    }
    void specialFilesAreNotOpened()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QCOMPARE(ReadPicture(dir_.filePath(name)).error, reason);
    }
};

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
