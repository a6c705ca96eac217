// Video files as picture sources: details, frame counts, frame grabs and
// files that only pretend to be videos.

#include "../support/MakeVideo.h"

#include "common/ActivityLog.h"
#include "library/VideoFile.h"
#include "library/VideoPlugin.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

class TestVideo : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Makes the video only if it is not there yet, so tests that ask for the same name share one
    // file. When making it fails, only a warning is printed and the path is still returned, so the
    // failure shows later when the file is read.
    QString made(const QString &name, int frames, int fps)
    {
        const QString path = dir_.filePath(name);
        if (!QFile::exists(path) && !test::MakeVideo(path, frames, fps))
            qWarning() << "could not make" << path;
        return path;
    }

private slots:
    void formatVideoTime_data()
    {
        QTest::addColumn<qint64>("us");
        QTest::addColumn<QString>("text");
        // 75 s is 01:15 and 3725 s is 1 h 2 min 5 s, shown as 01:02:05; hours appear only when
        // needed.
        QTest::newRow("75 s") << qint64(75'000'000) << "01:15";
        QTest::newRow("3725 s") << qint64(3725'000'000LL) << "01:02:05";
        QTest::newRow("0") << qint64(0) << "00:00";
        // 59.9 s shows 00:59, so fractions of a second are dropped, not rounded up.
        QTest::newRow("59.9 s") << qint64(59'900'000) << "00:59";
    }
    void formatVideoTime()
    {
        QFETCH(qint64, us);
        QFETCH(QString, text);
        QCOMPARE(FormatVideoTime(us), text);
    }

    void frameCount_data()
    {
        QTest::addColumn<qint64>("fileUs");
        QTest::addColumn<qint64>("streamUs");
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        QTest::addColumn<int>("frames");
        // Frames are duration times num / den: 10 s x 25 = 250.
        QTest::newRow("10 s at 25") << qint64(10'000'000) << qint64(10'000'000) << 25 << 1 << 250;
        // A stream time of 0 falls back to the file time: 4 s x 30000 / 1001 = 119.88, which gives
        // 120.
        QTest::newRow("stream 0 takes file") << qint64(4'000'000) << qint64(0) << 30000 << 1001 << 120;
        QTest::newRow("stream missing takes file") << qint64(2'000'000) << NoVideoTime << 25 << 1 << 50;
        // A zero denominator gives no rate and 0 frames, as does having no time at all.
        QTest::newRow("no rate") << qint64(2'000'000) << qint64(2'000'000) << 25 << 0 << 0;
        QTest::newRow("nothing known") << NoVideoTime << NoVideoTime << 25 << 1 << 0;
        // 0.1 s x 25 = 2.5, and the half goes to the even neighbour, 2.
        QTest::newRow("half frame to even") << qint64(100'000) << qint64(100'000) << 25 << 1 << 2; // 2.5
    }
    void frameCount()
    {
        QFETCH(qint64, fileUs);
        QFETCH(qint64, streamUs);
        QFETCH(int, num);
        QFETCH(int, den);
        QFETCH(int, frames);
        QCOMPARE(VideoFrameCount(fileUs, streamUs, num, den), frames);
    }

    void readsDetailsOfRealVideos_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("avi") << "ten.avi";
        QTest::newRow("mp4") << "ten.mp4";
        QTest::newRow("mov") << "ten.mov";
    }
    void readsDetailsOfRealVideos()
    {
        QFETCH(QString, name);
        const QString path = made(name, 250, 25);
        VideoDecoder decoder;
        const VideoInfo info = ReadVideoInfo(decoder, path);
        QVERIFY2(info.usable, qPrintable(decoder.lastError()));
        QCOMPARE(info.frameCount, 250);
        // 250 frames at 25 fps make 10 s; the allowed 40000 us is one frame's length.
        QVERIFY(qAbs(info.durationUs - 10'000'000) <= 40'000);
        QCOMPARE(info.durationLine, QStringLiteral("Duration: 00:10 at 25.00 fps"));
        QCOMPARE(info.sizeLine, QStringLiteral("Size in pixels: 64 x 48"));
    }

    void grabsTheFrameAtItsTime()
    {
        const QString path = made("ten.mp4", 250, 25);
        VideoDecoder decoder;
        const VideoInfo info = ReadVideoInfo(decoder, path);
        QVERIFY(info.usable);
        for (int k : {1, 100, 200}) {
            // Frame k sits at k / 25 s; ask for the middle of it.
            const float p = float((k + 0.5) / 25.0 * 1e6 / info.durationUs);
            QImage frame;
            QVERIFY(GrabVideoFrame(decoder, p, info.durationUs, &frame));
            QCOMPARE(frame.size(), QSize(64, 48));
            // Each frame carries its own red level from test::FrameRed, and 12 levels leave room
            // for compression loss.
            QVERIFY2(qAbs(qRed(frame.pixel(32, 24)) - test::FrameRed(k)) <= 12,
                     qPrintable(QStringLiteral("frame %1 red %2").arg(k).arg(qRed(frame.pixel(32, 24)))));
        }
    }

    // The source the collage takes frames from: any order (each grab seeks), and when a grab
    // fails the frame before comes again, with the reason in the caller's log and not the window's.
    void frameSourceGrabsInAnyOrderAndKeepsTheLastFrame()
    {
        const QString path = made("ten.mp4", 250, 25);
        VideoDecoder probe;
        const VideoInfo info = ReadVideoInfo(probe, path);
        QVERIFY(info.usable);
        QCOMPARE(info.frameRate, 25.0);
        // The shared log is emptied so that the last check sees only what the frame source writes
        // there.
        ActivityLog::instance().clear();
        QStringList lines;
        const auto source =
            MakeVideoFrameSource(path, info.durationUs, [&lines](const QString &line) { lines << line; });
        auto middleOf = [&info](int k) { return (k + 0.5) / 25.0 * 1e6 / info.durationUs; };
        auto red = [](const QImage &frame) { return frame.isNull() ? -1 : qRed(frame.pixel(32, 24)); };
        // The requests go forward, back and forward again, so each grab has to seek on its own.
        for (int k : {150, 20, 240}) {
            const QImage frame = source(middleOf(k));
            QCOMPARE(frame.size(), QSize(64, 48));
            QVERIFY2(qAbs(red(frame) - test::FrameRed(k)) <= 12,
                     qPrintable(QStringLiteral("frame %1 red %2").arg(k).arg(red(frame))));
        }
        QVERIFY(lines.isEmpty());

        // A position of 5.0 is past the end, so the grab fails and the frame from k = 240 comes
        // back, with the reason sent only to the caller's callback.
        const QImage past = source(5.0); // 50 s into a 10 s video
        QVERIFY2(qAbs(red(past) - test::FrameRed(240)) <= 12, qPrintable(QString::number(red(past))));
        QVERIFY(!lines.isEmpty());
        QVERIFY(ActivityLog::instance().lines().isEmpty());
    }

    void frameSourceOfUnreadableFileSaysSoOnce()
    {
        const QString path = dir_.filePath(QStringLiteral("garbage.mp4"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QStringList lines;
        // Both grabs of the garbage file give a null image, but the callback hears about it only
        // once.
        const auto source = MakeVideoFrameSource(path, 2'000'000, [&lines](const QString &line) { lines << line; });
        QVERIFY(source(0.25).isNull());
        QVERIFY(source(0.5).isNull());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith(QStringLiteral("Warning: the Video file could not be read: ")));
    }

    // Phone clips carry their turn in the display matrix: sizes and frames come upright.
    void rotatedVideosComeUpright_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("none") << 0 << QSize(64, 48);
        // Quarter and three-quarter turns swap width and height; a half turn keeps them.
        QTest::newRow("quarter turn (portrait phone clip)") << 90 << QSize(48, 64);
        QTest::newRow("upside down") << 180 << QSize(64, 48);
        QTest::newRow("three quarters") << 270 << QSize(48, 64);
    }
    void rotatedVideosComeUpright()
    {
        QFETCH(int, rotation);
        QFETCH(QSize, shown);
        const QString path = dir_.filePath(QStringLiteral("turned%1.mp4").arg(rotation));
        QVERIFY(test::MakeVideo(path, 10, 10, 64, 48, {}, rotation));
        VideoDecoder decoder;
        const VideoInfo info = ReadVideoInfo(decoder, path);
        QVERIFY(info.usable);
        // The rotation read from the stream must match what MakeVideo stored.
        QCOMPARE(decoder.stream(decoder.firstVideoStream()).rotation, rotation);
        QCOMPARE(info.sizeLine, QStringLiteral("Size in pixels: %1 x %2").arg(shown.width()).arg(shown.height()));
        QImage frame;
        QVERIFY(GrabVideoFrame(decoder, 0.5f, info.durationUs, &frame));
        QCOMPARE(frame.size(), shown);
        // The collage's frame source turns them too.
        QCOMPARE(MakeVideoFrameSource(path, info.durationUs)(0.2).size(), shown);
    }

    void refusesWhatIsNotAVideo_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello, this is not a video at all\n");
        QTest::newRow("playlist") << QByteArray("#EXTM3U\n#EXT-X-VERSION:3\n#EXTINF:10,\nhttp://127.0.0.1:9/x.ts\n");
        // A 16-byte start of a PNG under a .avi name.
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }
    void refusesWhatIsNotAVideo()
    {
        QFETCH(QByteArray, content);
        const QString path = dir_.filePath(QStringLiteral("fake.avi"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ActivityLog::instance().clear();
        VideoDecoder decoder;
        QVERIFY(!ReadVideoInfo(decoder, path).usable);
        // The refusal is written to the shared log, cleared above, so its last line is this file's
        // warning.
        QVERIFY(ActivityLog::instance().lines().last().contains(
            QStringLiteral("Warning: the Video file could not be read: ")));
    }

    // A file that opens and tells its streams, but whose decoder refuses to open: every later seek
    // and decode says so again instead of using the half-made decoder.
    void decoderThatDoesNotOpenStaysClosed()
    {
        const QString path = QStringLiteral(MTV_TEST_DATA "/video/decoder-does-not-open.mp4");
        QStringList log;
        const VideoLog collect = [&log](const QString &line) { log << line; };
        VideoDecoder decoder;
        const VideoInfo info = ReadVideoInfo(decoder, path, collect);
        QVERIFY2(info.usable, qPrintable(log.join(QLatin1Char('\n'))));
        QImage frame;
        // The log is cleared before each grab, so every grab, not only the first, has to report
        // the closed decoder.
        for (const float p : {0.5f, 1.0f, 0.0f}) {
            log.clear();
            QVERIFY(!GrabVideoFrame(decoder, p, info.durationUs, &frame, collect));
            QVERIFY(!log.isEmpty());
        }
        QVERIFY(frame.isNull());
    }

    // The duration is held in 32-bit microseconds: 35 minutes still fit, 90 do not.
    void longVideosAreUnusable_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("usable");
        // 32-bit signed microseconds reach 2147483647 us, about 35.8 minutes: 35 minutes (2.1e9
        // us) fit, 90 minutes (5.4e9 us) do not.
        QTest::newRow("35 minutes") << 35 * 60 << true;
        QTest::newRow("90 minutes") << 90 * 60 << false;
    }
    void longVideosAreUnusable()
    {
        QFETCH(int, seconds);
        QFETCH(bool, usable);
        // One tiny frame a second keeps a feature-length video small and quick to make.
        const QString path = dir_.filePath(QStringLiteral("long%1.mp4").arg(seconds));
        QVERIFY(test::MakeVideo(path, seconds, 1, 16, 16));
        VideoDecoder decoder;
        const VideoInfo info = ReadVideoInfo(decoder, path);
        QCOMPARE(info.usable, usable);
        // tooLong must be set exactly when the video is refused, and at one frame a second the
        // frame count equals the seconds.
        QCOMPARE(info.tooLong, !usable);
        if (usable)
            QCOMPARE(info.frameCount, seconds);
    }

    void truncatedVideoNeverHangs()
    {
        const QString path = made("cut.mp4", 100, 25);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        for (int percent : {1, 50, 99}) {
            const QString cut = dir_.filePath(QStringLiteral("cut%1.avi").arg(percent));
            QFile out(cut);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // Keeps the first 1%, 50% or 99% of the MP4 bytes under a .avi name.
            out.write(all.left(all.size() * percent / 100));
            out.close();
            VideoDecoder decoder;
            const VideoInfo info = ReadVideoInfo(decoder, cut);
            if (info.usable) {
                QImage frame;
                GrabVideoFrame(decoder, 0.5f, info.durationUs, &frame); // any outcome but a hang
            }
        }
    }

    // Runs last: it points the program at a plugin that is not there.
    void missingPluginSaysSoClearly()
    {
        const QString path = dir_.filePath(QStringLiteral("clip.avi"));
        QVERIFY(mtv::test::MakeVideo(path, 10, 10));
        // Points the plugin lookup at a file in a folder that was never made.
        UseVideoPluginFile(dir_.filePath(QStringLiteral("gone/libmontavigo-video.so")));
        QString why;
        QVERIFY(!VideoPluginAvailable(&why));
        QVERIFY2(why.contains(QStringLiteral("video support is not installed")), qPrintable(why));
        QStringList lines;
        VideoDecoder decoder;
        const VideoInfo info = ReadVideoInfo(decoder, path, [&lines](const QString &l) { lines << l; });
        QVERIFY(!info.usable);
        // Reading the clip adds exactly one line; the frame source then adds one more over its two
        // failed grabs.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Warning: the Video file could not be read: video support")),
                 qPrintable(lines[0]));
        const auto frames = MakeVideoFrameSource(path, 1000000, [&lines](const QString &l) { lines << l; });
        QVERIFY(frames(0.5).isNull());
        QVERIFY(frames(0.7).isNull());
        QCOMPARE(lines.size(), 2); // said once
        // An empty path returns to the usual plugin, and reading works again.
        UseVideoPluginFile(QString());
        QVERIFY(VideoPluginAvailable());
        VideoDecoder again;
        QVERIFY(ReadVideoInfo(again, path).usable);
    }
};

// Only images and files are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestVideo)
#include "tst_video.moc"
