// The command-line front end, run as a separate process on a tiny project and library.

#include "../support/ExifFixture.h"
#include "../support/FullDisk.h"
#include "../support/MakeVideo.h"
#include "../support/TestFiles.h"

#include "engine/FaceFinder.h"
#include "layout/PageState.h"
#include "layout/ProjectFile.h"
#include "layout/PsdFile.h"
#include "library/LibraryFiles.h"
#include "settings/LanguageIO.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace mtv;

namespace {

// Holds the outcome of one child run. exitCode stays -1 when the run timed out, did not start or
// crashed (see Cli), so such a run fails every comparison against the statuses 0 to 3 the tests
// expect. out and err are the two streams decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out, err;
    // Splits on newlines and drops empty parts, so the newline that ends stderr does not turn the
    // last line into an empty string. With no stderr at all the result is empty, and every
    // startsWith or endsWith check against a real message then fails.
    QString lastErrLine() const
    {
        const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }
};

// The colours of the three seconds of the test video: hues 30, 150 and 270, none of which the
// library's pictures have.
const QList<QRgb> kVideoColours = {qRgb(255, 128, 0), qRgb(0, 255, 128), qRgb(128, 0, 255)};

// Hashes the whole file with SHA-256 so that two outputs can be compared byte for byte. A file
// that cannot be opened gives an empty array. seedsAndVariants therefore checks that a digest is
// non-empty before it relies on two digests being different.
QByteArray FileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Drives the command line as a child process. initTestCase builds the shared fixture inside dir_:
// small photos, folders, library lists, projects, a colour video, a cut JPEG and a one-pixel
// shape. The slots after it refer to those files by path, so they need it to have run first. Some
// slots leave files behind, such as block.png, wide-face.png and the face cache entries. Later
// calls reuse these when they already exist.
class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Absolute paths filled in by initTestCase. The three projects come from WriteProject: a shape
    // collage, an artwork collage, and an artwork whose photo was deleted after saving. library_
    // and emptyLibrary_ are list files. photo_ is the first small photo, p0.jpg.
    QString project_, artworkProject_, library_, emptyLibrary_, missingArtProject_, photo_;
    // colourProject_ has no effect, so video frames keep their own colours. video_ holds three
    // flat-colour seconds. videoLibrary_ lists only that video. fakeVideo_ is a line of text under
    // a video name.
    QString colourProject_, video_, videoLibrary_, fakeVideo_;

    // Every fixture and output lives in the one temporary folder, which is removed with the test
    // object.
    QString Path(const QString &name) const { return dir_.filePath(name); }

    // The photo count of the summary line ("Collage created with N images and ...").
    static int DrawnCount(const QString &err)
    {
        // Both texts are escaped so that any regex metacharacters in them match literally. The
        // count is the digits between them. When the line is absent the result is -1, which fails
        // every "at least n" check.
        const QRegularExpression line(QRegularExpression::escape(iact(16)) + QStringLiteral(" (\\d+) ") +
                                      QRegularExpression::escape(iact(17)));
        const QRegularExpressionMatch m = line.match(err);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    static QString CliProgram()
    {
        // The program is expected to sit beside the test binary.
        return QCoreApplication::applicationDirPath() + QStringLiteral("/montavigo-cli");
    }

    // Runs the command line; changes replaces variables of the environment (an empty value
    // removes one), stdoutFile takes its standard output in place of the pipe.
    Run Cli(const QStringList &args, const QHash<QString, QString> &changes = {},
            const QString &stdoutFile = {}, const QString &program = CliProgram())
    {
        QProcess p;
        // Starts from this process's environment, then points HOME and the XDG data and config
        // folders into dir_. The child's settings and data stay there. The face tests also write
        // their cache under dir_'s own .cache folder, which matches this HOME.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Keep the user's settings file out of it.
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        // The offscreen platform keeps every run independent of a display. runsWithoutDisplay
        // replaces it through changes.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The changes are applied after the defaults, so a test can override HOME or the platform.
        // An empty value removes the variable altogether rather than setting it empty. For
        // example, {"DISPLAY", ""} leaves the child with no DISPLAY at all.
        for (auto c = changes.cbegin(); c != changes.cend(); ++c) {
            if (c.value().isEmpty())
                env.remove(c.key());
            else
                env.insert(c.key(), c.value());
        }
        p.setProcessEnvironment(env);
        // When a file is given, the child's stdout goes there. readAllStandardOutput then returns
        // nothing and r.out stays empty. With /dev/full as the file, every write by the child
        // fails with ENOSPC.
        if (!stdoutFile.isEmpty())
            p.setStandardOutputFile(stdoutFile);
        p.start(program, args);
        Run r;
        // Each run gets sixty seconds. A run that does not finish, or never starts, is killed and
        // returned with exitCode -1 and empty streams.
        if (!p.waitForFinished(60000)) {
            p.kill();
            return r;
        }
        // A crash is recorded as -1 instead of whatever code QProcess reports, so a crashed child
        // can never pass as an expected status.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // The streams are read only after the process has ended. Both were buffered by QProcess
        // while it ran, so these calls return the whole output.
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Builds the argument list of a create run from the given project and the shared library, at
    // quality 1 and with --yes. more is appended last, so extra options always follow these.
    QStringList Create(const QString &project, const QString &out, const QStringList &more = {}) const
    {
        return QStringList{QStringLiteral("create"),
                           QStringLiteral("--project"),
                           project,
                           QStringLiteral("--library"),
                           library_,
                           QStringLiteral("--out"),
                           out,
                           QStringLiteral("--quality"),
                           QStringLiteral("1"),
                           QStringLiteral("--yes")} +
               more;
    }

    // Background (white, no picture), the drawn shape kept in the .psd and,
    // for the artwork collage, one photo layer turned by rotation.
    QString WriteProject(const QString &name, bool shapeCollage, const QString &photoFile, int effect = 1,
                         int rotation = 10)
    {
        // The page is 120 x 80 pixels. Layer 0 is a white background of that size, and layer 1 is
        // a black disc 60 pixels wide placed at (30, 10). The disc's centre is therefore (60, 40),
        // the page's middle.
        const QSize page(120, 80);
        LayerStack stack;
        QImage white(page, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        stack.addLayer(white, QPoint(0, 0));
        QImage disc(60, 60, QImage::Format_ARGB32_Premultiplied);
        disc.fill(Qt::transparent);
        {
            QPainter p(&disc);
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(0, 0, 60, 60);
        }
        stack.addLayer(disc, QPoint(30, 10));
        // Records are set only after the layers exist, at the indices the two addLayer calls
        // produced (0 and 1). The third field carries the rotation passed in for the photo layer
        // below.
        stack.records.setRecord(0, {KindBackground, QString(), 0, 0, false, false});
        stack.records.setRecord(1, {KindDrawnShape, QStringLiteral("1"), 0, 0, false, false});
        if (!photoFile.isEmpty()) {
            // The picture is loaded from photoFile, so the file must exist at this moment;
            // missingArtProject_ deletes its photo only afterwards. The layer's Width and Height
            // are then set to 64 x 48 whatever the picture's own size. addLayer's return value is
            // the index that the record uses.
            const int i = stack.addLayer(QImage(photoFile), QPoint(10, 10));
            stack.layer(i).Width = 64;
            stack.layer(i).Height = 48;
            stack.records.setRecord(i, {KindPhoto, photoFile, rotation, 1, false, false});
        }
        ProjectOptions o;
        o.size = 0; // 150 x 100 mm: 567 x 378 at quality 1
        o.frame = 1;
        // type takes the bool directly: true gives a shape collage, false an artwork collage. The
        // effect defaults to 1; colourProject_ passes 0.
        o.type = shapeCollage;
        o.effect = effect;
        const QString base = Path(name);
        // An empty return tells the caller that writing failed, and initTestCase checks for it
        // with isEmpty.
        if (!WriteProjectXml(base, o, stack))
            return QString();
        PsdDocument psd;
        psd.size = page;
        // Each layer goes into the .psd under the name "L" plus its index, at its box's top-left
        // and with its own picture. The .psd sits beside the XML of the same base name.
        for (int i = 0; i < stack.count(); ++i)
            psd.layers.append(
                {QStringLiteral("L%1").arg(i), stack.layer(i).box().topLeft(), stack.layer(i).picture});
        if (!SavePsd(base + QStringLiteral(".psd"), psd))
            return QString();
        return base + QStringLiteral(".xml");
    }

    // A square in the middle of the page, the corners bare.
    QString BlockShape() const
    {
        // The file is built on the first call and returned as it is on every later call. It is a
        // 200 x 200 white picture with a black 80 x 80 square covering (60, 60) to (139, 139).
        // When saving fails the result is empty, which callers check.
        const QString path = Path(QStringLiteral("block.png"));
        if (QFile::exists(path))
            return path;
        QImage shape(200, 200, QImage::Format_RGB32);
        shape.fill(Qt::white);
        // The temporary QPainter ends its painting at the end of this statement, before the
        // picture is saved.
        QPainter(&shape).fillRect(60, 60, 80, 80, Qt::black);
        return shape.save(path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QStringList photos;
        for (int i = 0; i < 6; ++i) {
            // Photos 2 and 5 (i % 3 == 2) are 48 x 64 portrait, and the others are 64 x 48
            // landscape. Their hues are 0, 60, ..., 300 degrees. The info rows expect p2.jpg to
            // report 48 x 64.
            QImage img(i % 3 == 2 ? 48 : 64, i % 3 == 2 ? 64 : 48, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 60, 200, 200));
            const QString path = Path(QStringLiteral("p%1.jpg").arg(i));
            QVERIFY(img.save(path, "JPEG", 90));
            photos << path;
        }
        // p0.jpg serves as the artwork collage's photo, as a file for info, and as the source of
        // taken.jpg.
        photo_ = photos[0];
        // Folders for --photos: the six pictures, nothing, and files that are no pictures.
        QDir root(dir_.path());
        // The && chain stops at the first folder that cannot be made, and the QVERIFY fails.
        QVERIFY(root.mkpath(QStringLiteral("photos")) && root.mkpath(QStringLiteral("empty")) &&
                root.mkpath(QStringLiteral("nopics")));
        // Large enough to print above 150 dpi in these collages, so a good run has nothing to warn about.
        for (int i = 0; i < 6; ++i) {
            QImage img(640, 480, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 60, 200, 200));
            QVERIFY(img.save(Path(QStringLiteral("photos/p%1.jpg").arg(i)), "JPEG", 90));
        }
        // A non-picture beside the pictures. createsFromFolderWithShippedShape expects no stderr
        // at all from this folder, so a .txt file must be passed over without a word.
        QVERIFY(test::WriteBytes(Path(QStringLiteral("photos/notes.txt")), "not a picture\n"));
        QVERIFY(test::WriteBytes(Path(QStringLiteral("nopics/readme.txt")), "hello\n"));
        // Text under a picture's name. The "no photo usable" row expects a warning for fake.jpg
        // and none for readme.txt.
        QVERIFY(test::WriteBytes(Path(QStringLiteral("nopics/fake.jpg")), "only the name of a picture\n"));
        // library_ and emptyLibrary_ record the list paths built from the folder and these names.
        // The empty list backs the "empty library" failure row.
        QVERIFY(WriteLibraryList(dir_.path() + QLatin1Char('/'), QStringLiteral("lib"), photos, nullptr));
        library_ = Path(QStringLiteral("lib.lst"));
        QVERIFY(WriteLibraryList(dir_.path() + QLatin1Char('/'), QStringLiteral("empty"), {}, nullptr));
        emptyLibrary_ = Path(QStringLiteral("empty.lst"));
        project_ = WriteProject(QStringLiteral("shape"), true, QString());
        artworkProject_ = WriteProject(QStringLiteral("art"), false, photo_);
        // The photo is copied in just long enough for WriteProject to load it, then removed. The
        // project still names it, and the "artwork gone" row relies on that.
        QFile::copy(photo_, Path(QStringLiteral("gone.jpg")));
        missingArtProject_ = WriteProject(QStringLiteral("missing"), false, Path(QStringLiteral("gone.jpg")));
        QFile::remove(Path(QStringLiteral("gone.jpg")));
        QVERIFY(!project_.isEmpty() && !artworkProject_.isEmpty() && !missingArtProject_.isEmpty());

        // Three seconds of flat colour, one colour a second; no effect on the photos, so the
        // collage shows the frames' own colours.
        colourProject_ = WriteProject(QStringLiteral("colours"), true, QString(), 0);
        QVERIFY(!colourProject_.isEmpty());
        video_ = Path(QStringLiteral("colours.mp4"));
        // Frame k gets colour k / 25. Frames 0 to 24 take the first colour, 25 to 49 the second
        // and 50 to 74 the third. infoOfVideos expects 75 frames at 25 frames a second.
        QVERIFY(test::MakeVideo(video_, 75, 25, 160, 120, [](int k) { return kVideoColours[k / 25]; }));
        QVERIFY(
            WriteLibraryList(dir_.path() + QLatin1Char('/'), QStringLiteral("onevideo"), {video_}, nullptr));
        videoLibrary_ = Path(QStringLiteral("onevideo.lst"));
        // A picture cut short: its header is whole, its pixels end a third before they should. Busy
        // enough that the cut falls well inside the picture data, past the tables.
        QImage busy(200, 150, QImage::Format_RGB32);
        for (int y = 0; y < busy.height(); ++y)
            for (int x = 0; x < busy.width(); ++x)
                busy.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x * 13) % 256));
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(busy.save(&buffer, "JPEG", 90));
        }
        // left keeps the first two thirds of the bytes. For example, a 30 000-byte JPEG keeps 20
        // 000 bytes. The header stays whole, so info without --decode still reports 200 x 150.
        QVERIFY(test::WriteBytes(Path(QStringLiteral("cut.jpg")), jpeg.left(jpeg.size() * 2 / 3)));
        // A shape of one black pixel, too small for any photo.
        QImage dot(200, 200, QImage::Format_RGB32);
        dot.fill(Qt::white);
        // A single black pixel at (100, 100). The "shape that holds none" row expects it to be
        // refused for six photos.
        dot.setPixel(100, 100, qRgb(0, 0, 0));
        QVERIFY(dot.save(Path(QStringLiteral("dot.png"))));
        // A folder of two good photos, one cut short and one that only has a picture's name.
        QVERIFY(root.mkpath(QStringLiteral("mixed")));
        // mixed holds two good photos, the cut one and fake.jpg. Its rows expect warnings for
        // fake.jpg and cut.jpg, in that order.
        for (int i = 0; i < 2; ++i)
            QVERIFY(QFile::copy(Path(QStringLiteral("photos/p%1.jpg").arg(i)),
                                Path(QStringLiteral("mixed/p%1.jpg").arg(i))));
        QVERIFY(QFile::copy(Path(QStringLiteral("cut.jpg")), Path(QStringLiteral("mixed/cut.jpg"))));
        QVERIFY(QFile::copy(Path(QStringLiteral("nopics/fake.jpg")), Path(QStringLiteral("mixed/fake.jpg"))));
        fakeVideo_ = Path(QStringLiteral("fake.avi"));
        // Used by the "video that is none" failure and by infoOfVideos, which expects video fields
        // marked unusable.
        QVERIFY(test::WriteBytes(fakeVideo_, "only the name of a video\n"));
    }

    void createsShapeCollageWithDpi()
    {
        const QString out = Path(QStringLiteral("shape.jpg"));
        const Run r = Cli(Create(project_, out, {"--seed", "7", "--progress"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The summary counts the photos drawn: each of the six at least once.
        QVERIFY2(DrawnCount(r.err) >= 6, qPrintable(r.err));
        // Besides the count, the summary must hold " 2 " right after the second text.
        QVERIFY(r.err.contains(iact(17) + QStringLiteral(" 2 ")));
        QImageReader reader(out);
        const QImage img = reader.read();
        // The size is paper 0 at quality 1's pixels per millimetre. dotsPerMeterX times 0.0254
        // gives dots per inch, which must round to 96.
        QCOMPARE(img.size(), CollageSizeFor(0, PixelsPerMmForQuality(1)));
        QCOMPARE(qRound(img.dotsPerMeterX() * 0.0254), 96);
        // The shape sits at the page's middle: photos there, bare page in the corner.
        const QRgb centre = img.pixel(img.width() / 2, img.height() / 2);
        QVERIFY(qRed(centre) < 245 || qGreen(centre) < 245 || qBlue(centre) < 245);
        // The bottom-left pixel lies outside the disc. OR with 0x0F0F0F sets each channel's four
        // low bits, so any channel from 240 up reads as 255. JPEG noise near white therefore
        // passes, while a photo colour fails.
        QCOMPARE(img.pixel(3, img.height() - 4) | 0x0F0F0F, qRgb(255, 255, 255));
    }

    // The disk runs full while a new poster replaces an older one: the run
    // fails with the system's reason, the older poster stays byte for byte
    // and nothing half-written is left beside it.
    void createOntoFullDiskKeepsOldFile()
    {
        // A 2 MB file system of its own, on which leaveFree can later shrink the space still
        // available.
        test::FullDisk disk(2 * 1024 * 1024);
        QVERIFY2(disk.mounted(), qPrintable(disk.error()));
        const QString out = disk.filePath(QStringLiteral("poster.tiff"));
        Run r = Cli(Create(project_, out, {"--seed", "3"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QByteArray old = test::ReadBytes(out);
        // The first poster must be larger than 24 KB, more than the 16 KB left free below, so the
        // second write cannot fit and has to fail midway.
        QVERIFY(old.size() > 24 * 1024);
        // Room for the first strips only: the disk runs full while the rest is written.
        QString why;
        QVERIFY2(disk.leaveFree(16 * 1024, &why), qPrintable(why));

        r = Cli(Create(project_, out, {"--seed", "4"}));
        // The old bytes must be untouched. The folder may hold only poster.tiff, so no temporary
        // or partial file may remain beside it.
        QVERIFY(test::ReadBytes(out) == old);
        QCOMPARE(disk.files(), QStringList{QStringLiteral("poster.tiff")});
        QVERIFY(r.exitCode != 0);
        // The last stderr line must end with the output path and the system's text for ENOSPC, in
        // the C library's local encoding.
        QVERIFY2(r.lastErrLine().endsWith(out + QStringLiteral(": ") +
                                          QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(r.err));
    }

    // The same seed gives the same file whatever the number of threads; the
    // variants take the following seeds and land in numbered files.
    void seedsAndVariants()
    {
        const QString one = Path(QStringLiteral("t1.jpg")), two = Path(QStringLiteral("t2.jpg"));
        QCOMPARE(Cli(Create(project_, one, {"--seed", "11", "--threads", "1"})).exitCode, 0);
        QCOMPARE(Cli(Create(project_, two, {"--seed", "11", "--threads", "2"})).exitCode, 0);
        // The same seed with one thread and with two threads must give identical bytes.
        QCOMPARE(FileDigest(one), FileDigest(two));

        const QString batch = Path(QStringLiteral("batch.jpg"));
        const Run r = Cli(Create(project_, batch, {"--seed", "11", "--variants", "2", "--threads", "2"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // With --variants 2 nothing is written under batch.jpg itself. The variants get -1 and -2
        // before the extension, and the first one, made with seed 11, must equal t1.jpg.
        QVERIFY(!QFile::exists(batch));
        QCOMPARE(FileDigest(Path(QStringLiteral("batch-1.jpg"))), FileDigest(one));
        const QByteArray second = FileDigest(Path(QStringLiteral("batch-2.jpg")));
        QVERIFY(!second.isEmpty());
        // The second variant must exist and differ from the first.
        QVERIFY(second != FileDigest(one));
    }

    void createsArtworkCollage()
    {
        const QString out = Path(QStringLiteral("art.png"));
        const Run r = Cli(Create(artworkProject_, out));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QImage img(out);
        // 150 x 100 mm at quality 1, the size WriteProject's paper gives.
        QCOMPARE(img.size(), QSize(567, 378));
        // The shape layer is left out of an artwork collage: the page's middle stays white.
        QCOMPARE(img.pixel(378, 307) | 0x030303, qRgb(255, 255, 255));
    }

    // Photos taken from the video's frames: the collage shows the frames' colours and no other,
    // and without --amount it holds one frame in twenty (75 frames: 3).
    void createsShapeCollageOfVideoFrames_data()
    {
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("coloursSeen");
        // The named rows ask for 12 frames and must show all three colours. The library row has no
        // --amount, so it gets one frame in twenty of 75, which is 3, and only needs one colour to
        // show.
        QTest::newRow("named video") << QStringList{"--video", video_, "--amount", "12"} << 12 << 3;
        QTest::newRow("library of one video") << QStringList{"--library", videoLibrary_} << 3 << 1;
        QTest::newRow("named video over a library of pictures")
            << QStringList{"--library", library_, "--video", video_, "--amount", "12"} << 12 << 3;
    }
    void createsShapeCollageOfVideoFrames()
    {
        QFETCH(QStringList, source);
        QFETCH(int, amount);
        QFETCH(int, coloursSeen);
        const QString out =
            Path(QStringLiteral("video-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
        const Run r = Cli(QStringList{"create", "--project", colourProject_, "--out", out, "--quality", "1",
                                      "--yes", "--seed", "3", "--progress"} +
                          source);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(DrawnCount(r.err) >= amount, qPrintable(r.err));
        // No line with the program's prefix means the run printed neither a warning nor an error.
        QVERIFY2(!r.err.contains(QStringLiteral("montavigo-cli:")), qPrintable(r.err));
        const QImage img(out);
        QVERIFY(!img.isNull());
        QList<int> counts(kVideoColours.size(), 0);
        int strangers = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Pixels with saturation or value below 120 are skipped. Because white has
                // saturation 0, this also keeps hsvHue's -1 for achromatic colours out of the hue
                // test.
                if (c.hsvSaturation() < 120 || c.value() < 120)
                    continue; // white page, grey frames, shadows and their blends
                int match = -1;
                for (int i = 0; i < kVideoColours.size(); ++i) {
                    // The hue distance goes round the circle. For example, hue 350 against 30
                    // gives dh 320 and min(320, 40) = 40, which is no match. The video hues are
                    // 30, 150 and 270, so a 15-degree window can match at most one of them.
                    const int dh = qAbs(c.hsvHue() - QColor(kVideoColours[i]).hsvHue());
                    if (qMin(dh, 360 - dh) <= 15)
                        match = i;
                }
                if (match < 0)
                    ++strangers;
                else
                    ++counts[match];
            }
        // Fewer than 20 saturated pixels may have a hue outside every window, which allows a
        // little blending at photo edges.
        QVERIFY2(strangers < 20, qPrintable(QString::number(strangers)));
        int seen = 0;
        for (int n : counts)
            seen += n >= 50 ? 1 : 0;
        QVERIFY2(seen >= coloursSeen,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(counts[0]).arg(counts[1]).arg(counts[2])));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");
        const QString out = dir_.filePath(QStringLiteral("never.jpg"));
        const QString lib = dir_.filePath(QStringLiteral("lib.lst"));
        const QString shape = dir_.filePath(QStringLiteral("shape.xml"));
        // Rows that misuse the command line expect status 2. Rows whose input fails while the run
        // works expect status 1.
        QTest::newRow("no command") << QStringList() << 2 << QStringLiteral("no command");
        QTest::newRow("quality out of range")
            << QStringList{"create", "--project", shape, "--library", lib, "--out", out, "--quality", "9"}
            << 2 << QStringLiteral("bad value for --quality");
        QTest::newRow("no output") << QStringList{"create", "--project", shape, "--library", lib} << 2
                                   << QStringLiteral("create needs --out");
        QTest::newRow("empty library")
            << QStringList{"create", "--project", shape, "--library", dir_.filePath("empty.lst"),
                           "--out",  out}
            << 1 << QStringLiteral("no photos: the library %1 is empty").arg(dir_.filePath("empty.lst"));
        QTest::newRow("artwork gone")
            << QStringList{"create", "--project", dir_.filePath("missing.xml"), "--library", lib,
                           "--out",  out}
            << 1 << iact(111);
        QTest::newRow("video that is none")
            << QStringList{"create", "--project", shape, "--video", dir_.filePath("fake.avi"), "--out", out}
            << 1 << QStringLiteral("cannot be used: the Video file could not be read");
        QTest::newRow("video for an artwork collage") << QStringList{"create",
                                                                     "--project",
                                                                     dir_.filePath("art.xml"),
                                                                     "--video",
                                                                     dir_.filePath("colours.mp4"),
                                                                     "--out",
                                                                     out}
                                                      << 1 << QStringLiteral("artwork collage");
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        const Run r = Cli(args);
        QCOMPARE(r.exitCode, exitCode);
        // Only the last stderr line is checked, so warnings printed before the error are allowed.
        QVERIFY2(r.lastErrLine().startsWith(QStringLiteral("montavigo-cli: ")), qPrintable(r.err));
        QVERIFY2(r.lastErrLine().contains(reason), qPrintable(r.lastErrLine()));
        // No failing row may leave the output file behind.
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("never.jpg"))));
    }

    // By default the header tells the size and damage is not looked for; --decode reads the
    // pixels. Whatever the locale, dates are ISO 8601; a file refused says why.
    void info_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("damaged"); // "" when the key is absent
        QTest::addColumn<bool>("error");
        // Without --decode only the header is read, and the "damaged" key must be absent. With
        // --decode the key appears, and the cut JPEG gets damaged true together with an error key.
        // The folder row exits with 1 as unreadable. The 256 bytes of "x" under an .mp4 name count
        // as a video that is damaged.
        QTest::newRow("picture") << "p2.jpg" << QStringList() << 0 << "picture" << 48 << 64 << "" << false;
        QTest::newRow("picture decoded")
            << "p2.jpg" << QStringList{"--decode"} << 0 << "picture" << 48 << 64 << "false" << false;
        QTest::newRow("truncated picture, header only")
            << "cut.jpg" << QStringList() << 0 << "picture" << 200 << 150 << "" << false;
        QTest::newRow("truncated picture decoded")
            << "cut.jpg" << QStringList{"--decode"} << 0 << "picture" << 200 << 150 << "true" << true;
        QTest::newRow("text") << "notes.txt" << QStringList() << 0 << "unsupported" << 0 << 0 << "" << true;
        QTest::newRow("folder") << "photos" << QStringList() << 1 << "unreadable" << 0 << 0 << "" << true;
        QTest::newRow("video that does not open")
            << "clip.mp4" << QStringList() << 0 << "video" << 0 << 0 << "true" << true;
    }
    void info()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, kind);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, damaged);
        QFETCH(bool, error);
        // Both files are rewritten for every row in dir_'s root, not in photos/, and the info call
        // reads them there.
        QVERIFY(test::WriteBytes(Path(QStringLiteral("notes.txt")), "hello\n"));
        QVERIFY(test::WriteBytes(Path(QStringLiteral("clip.mp4")), QByteArray(256, 'x')));

        // A German locale is forced so that a date written in the locale's own form would break
        // the YYYY-MM-DD check below.
        const Run r = Cli(QStringList{QStringLiteral("info"), Path(file)} + options,
                          {{QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8")}});
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.err, QString());
        // Exactly one line of JSON on stdout, and nothing on stderr even for refused files.
        QCOMPARE(r.out.count(QLatin1Char('\n')), 1);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("path")).toString(), QFileInfo(Path(file)).absoluteFilePath());
        QCOMPARE(o.value(QStringLiteral("kind")).toString(), kind);
        QCOMPARE(o.contains(QStringLiteral("error")), error);
        // An unreadable file carries only path, kind and error, so the size and date checks stop
        // here.
        if (kind == QLatin1String("unreadable"))
            return;
        QCOMPARE(o.value(QStringLiteral("width")).toInt(), width);
        QCOMPARE(o.value(QStringLiteral("height")).toInt(), height);
        QCOMPARE(o.contains(QStringLiteral("damaged")), !damaged.isEmpty());
        if (!damaged.isEmpty())
            QCOMPARE(o.value(QStringLiteral("damaged")).toBool(), damaged == QLatin1String("true"));
        const QString date = o.value(QStringLiteral("date")).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(date).hasMatch(),
                 qPrintable(date));
        // The date must match the file's modification date as QFileInfo reports it.
        QCOMPARE(QDate::fromString(date, Qt::ISODate), QFileInfo(Path(file)).lastModified().date());
    }

    // A video's details as the decoder finds them; pictures do not get these fields.
    void infoOfVideos_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fields");
        QTest::addColumn<int>("durationUs");
        QTest::addColumn<double>("frameRate");
        QTest::addColumn<int>("frameCount");
        QTest::addColumn<bool>("usable");
        // Three seconds at 25 frames a second gives 75 frames. The text file still gets the four
        // keys, with zeros and usable false, while a picture gets none of them.
        QTest::newRow("3 s at 25 fps")
            << QStringLiteral("colours.mp4") << true << 3'000'000 << 25.0 << 75 << true;
        QTest::newRow("no video inside") << QStringLiteral("fake.avi") << true << 0 << 0.0 << 0 << false;
        QTest::newRow("picture") << QStringLiteral("p0.jpg") << false << 0 << 0.0 << 0 << false;
    }
    void infoOfVideos()
    {
        QFETCH(QString, file);
        QFETCH(bool, fields);
        QFETCH(int, durationUs);
        QFETCH(double, frameRate);
        QFETCH(int, frameCount);
        QFETCH(bool, usable);
        const Run r = Cli({QStringLiteral("info"), Path(file)});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // All four keys appear when the row expects fields and none appear otherwise.
        for (const char *key : {"duration_us", "frame_rate", "frame_count", "usable"})
            QCOMPARE(o.contains(QLatin1String(key)), fields);
        if (!fields)
            return;
        // Within 40 000 microseconds, one frame's length at 25 frames a second, of the expected
        // duration.
        QVERIFY2(qAbs(o.value(QStringLiteral("duration_us")).toInt() - durationUs) <= 40'000,
                 qPrintable(r.out));
        QCOMPARE(o.value(QStringLiteral("frame_rate")).toDouble(), frameRate);
        QCOMPARE(o.value(QStringLiteral("frame_count")).toInt(), frameCount);
        QCOMPARE(o.value(QStringLiteral("usable")).toBool(), usable);
    }
    // Help and version go to stdout with status 0; mistakes are one line on stderr with status 2.
    void helpVersionAndUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: montavigo-cli"
                                << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "create"
                            << "";
        QTest::newRow("create --help")
            << QStringList{"create", "--help"} << 0 << "Usage: montavigo-cli create"
            << "";
        QTest::newRow("info --help") << QStringList{"info", "--help"} << 0 << "JSON"
                                     << "";
        QTest::newRow("render --help")
            << QStringList{"render", "--help"} << 0 << "Usage: montavigo-cli render"
            << "";
        QTest::newRow("render without --out")
            << QStringList{"render", "plan.json"} << 2 << ""
            << "montavigo-cli: render needs --out (see 'montavigo-cli render --help')";
        QTest::newRow("render of two plans")
            << QStringList{"render", "a.json", "b.json", "--out", "x.png"} << 2 << ""
            << "montavigo-cli: render takes one plan file (see 'montavigo-cli render --help')";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "montavigo-cli 3.0.6.4\n"
                                   << "";
        QTest::newRow("-v") << QStringList{"-v"} << 0 << "montavigo-cli 3.0.6.4\n"
                            << "";
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << 2 << ""
            << "montavigo-cli: Unknown option 'frobnicate' (see 'montavigo-cli --help')";
        QTest::newRow("unknown option of create")
            << QStringList{"create", "--colour", "red"} << 2 << ""
            << "montavigo-cli: Unknown option 'colour' (see 'montavigo-cli create --help')";
        QTest::newRow("unknown command")
            << QStringList{"make"} << 2 << ""
            << "montavigo-cli: unknown command 'make' (see 'montavigo-cli --help')";
        QTest::newRow("info without files") << QStringList{"info"} << 2 << ""
                                            << "montavigo-cli: info needs at least one file (see "
                                               "'montavigo-cli info --help')";
    }
    void helpVersionAndUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run r = Cli(args);
        QCOMPARE(r.exitCode, exitCode);
        // An empty expected text means stdout must be empty. Otherwise it only needs to contain
        // the text.
        if (out.isEmpty())
            QVERIFY(r.out.isEmpty());
        else
            QVERIFY2(r.out.contains(out), qPrintable(r.out));
        // stderr must be exactly the expected line plus one newline, or nothing at all.
        QCOMPARE(r.err, err.isEmpty() ? QString() : err + QLatin1Char('\n'));
    }

    // A collage without any project: the photos of a folder in a shipped shape, at the paper's
    // pixel size for the quality and with its dpi, and not a word on stderr.
    void createsFromFolderWithShippedShape_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("dpi");
        // The sizes follow from millimetres at the dpi. 150 mm at 96 dpi is 150 x 96 / 25.4 =
        // 566.9, so 567. The portrait row at quality 2 uses 192 dpi: 100 mm gives 755.9, so 756.
        // A4's 297 x 210 mm at 96 dpi gives 1123 x 794.
        QTest::newRow("10x15 at quality 1")
            << QStringList{"--paper", "10x15", "--quality", "1"} << QSize(567, 378) << 96;
        QTest::newRow("portrait 10x15 at quality 2")
            << QStringList{"--paper", "10x15", "--portrait", "--quality", "2"} << QSize(756, 1134) << 192;
        QTest::newRow("A4 at quality 1")
            << QStringList{"--paper", "a4", "--quality", "1"} << QSize(1123, 794) << 96;
    }
    void createsFromFolderWithShippedShape()
    {
        QFETCH(QStringList, options);
        QFETCH(QSize, size);
        QFETCH(int, dpi);
        // The data tag names the output, with spaces turned into hyphens, so each row writes its
        // own file.
        const QString out =
            Path(QStringLiteral("folder-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
        const Run r = Cli(QStringList{"create", "--photos", Path(QStringLiteral("photos")), "--shape",
                                      "heart", "--out", out, "--seed", "5", "--yes"} +
                          options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QString());
        QImageReader reader(out);
        const QImage img = reader.read();
        QCOMPARE(img.size(), size);
        QCOMPARE(qRound(img.dotsPerMeterX() * 0.0254), dpi);
        // The photos lie in the page's middle third, around the heart's centre; the corner stays white.
        int inMiddle = 0;
        // Every second pixel of the middle third is sampled in both directions. On 567 x 378 that
        // is 63 rows by about 95 columns, roughly 6000 samples, and more than 567 x 378 / 200 =
        // 1071 of them must be non-white.
        for (int y = img.height() / 3; y < img.height() * 2 / 3; y += 2)
            for (int x = img.width() / 3; x < img.width() * 2 / 3; x += 2)
                inMiddle += (img.pixel(x, y) | 0x0F0F0F) != qRgb(255, 255, 255) ? 1 : 0;
        QVERIFY2(inMiddle > img.width() * img.height() / 200, qPrintable(QString::number(inMiddle)));
        // Pixel (2, 2) must stay white within the same low-bit tolerance as before.
        QCOMPARE(img.pixel(2, 2) | 0x0F0F0F, qRgb(255, 255, 255));
    }

    // Options replace values: a plain background colour instead of the white page, and a
    // project's paper replaced by another.
    void optionsReplaceDesignValues()
    {
        const QString coloured = Path(QStringLiteral("coloured.png"));
        // Two photos are given as plain arguments and one through --photos. The background's exact
        // colour must then show at (2, 2), which the PNG keeps unchanged.
        Run r = Cli({"create",
                     Path(QStringLiteral("photos/p0.jpg")),
                     Path(QStringLiteral("photos/p1.jpg")),
                     "--photos",
                     Path(QStringLiteral("photos/p2.jpg")),
                     "--background",
                     "#2040c0",
                     "--paper",
                     "10x15",
                     "--quality",
                     "1",
                     "--frame",
                     "simple",
                     "--effect",
                     "sepia",
                     "--shadow",
                     "0",
                     "--out",
                     coloured,
                     "--yes"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(QImage(coloured).pixel(2, 2), qRgb(0x20, 0x40, 0xc0));

        const QString bigger = Path(QStringLiteral("bigger.png"));
        r = Cli(Create(project_, bigger, {"--paper", "13x18"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // --paper 13x18 replaces the project's paper, so the size is that of paper 1 rather than
        // paper 0.
        QCOMPARE(QImage(bigger).size(), CollageSizeFor(1, PixelsPerMmForQuality(1)));
    }

    // create --save-plan writes the plan of what it made; render draws the plan again pixel for
    // pixel, into any format and with any number of threads.
    void planRoundTrip_data()
    {
        QTest::addColumn<QStringList>("design");
        QTest::addColumn<QString>("format");
        QTest::newRow("project") << QStringList{"--project", project_, "--library", library_} << "tif";
        QTest::newRow("photos in a shipped shape on a colour")
            << QStringList{"--photos",     Path(QStringLiteral("photos")),
                           "--shape",      "heart",
                           "--background", "#102030",
                           "--paper",      "10x15"}
            << "bmp";
    }
    void planRoundTrip()
    {
        QFETCH(QStringList, design);
        QFETCH(QString, format);
        // Takes the first character of the data tag as its character code in decimal. For example,
        // "project" gives "112". This names the row's files.
        const QString tag = QString::number(QTest::currentDataTag()[0]);
        const QString made = Path("made-" + tag + ".png"), plan = Path("plan-" + tag + ".json"),
                      again = Path("again-" + tag + "." + format);
        // The collage is made with one thread and seed 11 and its plan saved. The render then uses
        // two threads and another file format, and must give the same pixels.
        Run r = Cli(QStringList{"create", "--out", made, "--save-plan", plan, "--seed", "11", "--yes",
                                "--quality", "1", "--threads", "1"} +
                    design);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = Cli({"render", plan, "--out", again, "--threads", "2"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        // Both pictures are converted to RGB32, so differences in format or depth between PNG,
        // TIFF and BMP do not count, and only pixel values are compared.
        const QImage a = QImage(made).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!a.isNull());
        QCOMPARE(QImage(again).convertToFormat(QImage::Format_RGB32), a);
    }

    // A mosaic of the six photos, on the page and in a shape: each photo once, boxes apart by the
    // gap, cropped within the limit; the plan renders back to the same picture.
    void createsMosaic_data()
    {
        QTest::addColumn<QStringList>("more");
        QTest::newRow("on the page") << QStringList{"--gap", "1", "--crop-limit", "15"};
        QTest::newRow("in a heart") << QStringList{"--shape", "heart", "--gap", "0.5"};
    }
    void createsMosaic()
    {
        QFETCH(QStringList, more);
        const QString tag = QString::number(QTest::currentDataTag()[0]);
        const QString out = Path("mosaic-" + tag + ".png"), plan = Path("mosaic-" + tag + ".json"),
                      again = Path("mosaic-again-" + tag + ".png");
        Run r = Cli(QStringList{"create", "--photos", Path(QStringLiteral("photos")), "--kind", "mosaic",
                                "--out", out, "--save-plan", plan, "--quality", "1", "--seed", "4"} +
                    more);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QFile f(plan);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject top = QJsonDocument::fromJson(f.readAll()).object();
        const QJsonObject page = top.value("page").toObject();
        const QRect pageRect(0, 0, page.value("width").toInt(), page.value("height").toInt());
        const QJsonArray photos = top.value("photos").toArray();
        // Six entries from six different files: each photo is placed once and only once.
        QCOMPARE(photos.size(), 6);
        const auto box = [](const QJsonValue &v) {
            const QJsonObject o = v.toObject();
            return QRect(o.value("x").toInt(), o.value("y").toInt(), o.value("width").toInt(),
                         o.value("height").toInt());
        };
        QSet<QString> files;
        for (int i = 0; i < photos.size(); ++i) {
            const QJsonObject o = photos[i].toObject();
            files.insert(o.value("file").toString());
            QCOMPARE(o.value("rotation").toInt(), 0);
            // Each box lies inside the page, and each photo stays unrotated.
            QVERIFY(pageRect.contains(box(o)));
            const QJsonObject crop = o.value("crop").toObject();
            // The crop's width and height are fractions of the picture. Their product is the share
            // kept, which must be at least 0.85 in both rows. For example, 0.9 x 0.95 = 0.855
            // passes.
            if (!crop.isEmpty())
                QVERIFY(crop.value("width").toDouble() * crop.value("height").toDouble() >= 0.85 - 1e-6);
            // Each box is grown by one pixel on every side, and it still may not overlap another
            // box. So any two boxes have at least one clear pixel between them.
            for (int j = 0; j < photos.size(); ++j)
                if (i != j)
                    QVERIFY(!box(o).adjusted(-1, -1, 1, 1).intersects(box(photos[j])));
        }
        QCOMPARE(files.size(), 6);
        r = Cli({"render", plan, "--out", again});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(QImage(again).convertToFormat(QImage::Format_RGB32),
                 QImage(out).convertToFormat(QImage::Format_RGB32));
    }

    // --faces: off leaves the plan as it always was; on (the default) records the faces found in
    // the photos, here a group photo with three faces.
    void facesOnAndOff()
    {
        // A group photo installed with the system's example files. The test stops when the photo
        // is absent.
        const QString photo = QStringLiteral("/usr/share/doc/libdlib19.1/examples/faces/2008_002506.jpg");
        QVERIFY2(QFile::exists(photo), "libdlib19.1's example photos are needed (scripts/setup.sh)");
        QByteArray plans[2];
        for (int on = 0; on < 2; ++on) {
            const QString plan = Path(QStringLiteral("faces-%1.json").arg(on));
            QStringList args{
                "create",      "--photos", photo,      "--out", Path(QStringLiteral("faces-%1.png").arg(on)),
                "--save-plan", plan,       "--seed",   "5",     "--yes",
                "--quality",   "1",        "--amount", "4"};
            // Only the first run turns the faces off; the second relies on the default.
            if (on == 0)
                args << "--faces"
                     << "off";
            const Run r = Cli(args);
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QFile f(plan);
            QVERIFY(f.open(QIODevice::ReadOnly));
            plans[on] = f.readAll();
        }
        // With faces off the plan has no "faces" key at all. With faces on it has one entry, for
        // the only photo, holding three boxes.
        QVERIFY(!plans[0].contains("\"faces\""));
        const QJsonArray faces = QJsonDocument::fromJson(plans[1]).object().value("faces").toArray();
        QCOMPARE(faces.size(), 1);
        QCOMPARE(faces[0].toObject().value("file").toString(), photo);
        QCOMPARE(faces[0].toObject().value("boxes").toArray().size(), 3);
    }

    // --faces on cuts the design around the faces known for its pictures, as the design page
    // does: a photo layer of other proportions than its picture, and the Fill background. The
    // picture is red on its left half and blue on its right, its face (from the cache) at the
    // right end; the pixel looked at shows red when cut in the middle or not at all.
    void facesCutTheDesign_data()
    {
        QTest::addColumn<bool>("layer");
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("photo layer") << true << QPoint(77, 100);
        QTest::newRow("fill background") << false << QPoint(3, 3);
    }
    void facesCutTheDesign()
    {
        QFETCH(bool, layer);
        QFETCH(QPoint, pixel);
        const QString wide = Path(QStringLiteral("wide-face.png")), block = BlockShape();
        QVERIFY(!block.isEmpty());
        // Built on the first row and reused by the second. The left half of the picture is pure
        // red (hue 0) and the right half pure blue (hue 240).
        if (!QFile::exists(wide)) {
            QImage img(300, 100, QImage::Format_RGB32);
            img.fill(Qt::red);
            QPainter(&img).fillRect(150, 0, 150, 100, Qt::blue);
            QVERIFY(img.save(wide));
            const QString cache = Path(QStringLiteral(".cache/montavigo/faces"));
            QVERIFY(QDir().mkpath(cache));
            // The face is given as fractions of the picture. x runs from 0.85 to 0.95 and y from
            // 0.3 to 0.6, which is pixels 255 to 285 by 30 to 60 of 300 x 100, inside the blue
            // half.
            const PictureFaces faces{QSize(300, 100), {QRectF(0.85, 0.3, 0.1, 0.3)}};
            QVERIFY(
                test::WriteBytes(FaceCacheFile(cache, wide), WriteFaceCacheEntry(FaceCacheKey(wide), faces)));
        }
        // The layer row uses an artwork with the wide picture as a 64 x 48 photo layer, without
        // effect or rotation. That layer is 4:3 while the picture is 3:1, so it must be cut. The
        // other row uses the picture as a full background behind the block shape.
        const QStringList design =
            layer ? QStringList{"create", "--project",
                                WriteProject(QStringLiteral("wide-art"), false, wide, 0, 0), "--library",
                                library_}
                  : QStringList{"create",  "--photos", Path(QStringLiteral("photos")),
                                "--shape", block,      "--background",
                                wide,      "--fill",   "full"};
        QImage images[2];
        for (int on = 0; on < 2; ++on) {
            const QString out = Path(QStringLiteral("cut-%1-%2.png").arg(layer).arg(on));
            const Run r = Cli(design + QStringList{"--out", out, "--quality", "1", "--seed", "3", "--yes",
                                                   "--faces", on ? "on" : "off"});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            images[on] = QImage(out);
            QVERIFY(!images[on].isNull());
        }
        QCOMPARE(QColor(images[0].pixel(pixel)).hue(), 0);
        QCOMPARE(QColor(images[1].pixel(pixel)).hue(), 240);
    }

    // --faces on gives the mosaic the face finder: a cell cut from a picture holds its face (from
    // the cache), at the picture's top; off, the cut is centred.
    void mosaicCutsAroundFaces()
    {
        QDir root(dir_.path());
        QVERIFY(root.mkpath(QStringLiteral("facemosaic")));
        // A 160 x 100 red picture beside four of the folder photos.
        const QString wide = Path(QStringLiteral("facemosaic/wide.png"));
        QImage img(160, 100, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(wide));
        for (int i = 0; i < 4; ++i) {
            const QString copy = Path(QStringLiteral("facemosaic/p%1.jpg").arg(i));
            // An existing copy is reused, so a repeated run in the same folder does not fail on
            // QFile::copy.
            QVERIFY(QFile::exists(copy) || QFile::copy(Path(QStringLiteral("photos/p%1.jpg").arg(i)), copy));
        }
        const QString cache = Path(QStringLiteral(".cache/montavigo/faces"));
        QVERIFY(QDir().mkpath(cache));
        // The face sits at the top middle: x from 0.4 to 0.6, and only 4 of the picture's 100 rows
        // from the top.
        const QRectF face(0.4, 0.0, 0.2, 0.04);
        QVERIFY(test::WriteBytes(FaceCacheFile(cache, wide),
                                 WriteFaceCacheEntry(FaceCacheKey(wide), {QSize(160, 100), {face}})));
        QRectF crops[2];
        for (int on = 0; on < 2; ++on) {
            const QString plan = Path(QStringLiteral("facemosaic-%1.json").arg(on));
            const Run r = Cli({"create", "--photos", Path(QStringLiteral("facemosaic")), "--kind", "mosaic",
                               "--shape", BlockShape(), "--crop-limit", "25", "--out",
                               Path(QStringLiteral("facemosaic-%1.png").arg(on)), "--save-plan", plan,
                               "--quality", "1", "--seed", "2", "--faces", on ? "on" : "off"});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QFile f(plan);
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (const QJsonValue &v :
                 QJsonDocument::fromJson(f.readAll()).object().value("photos").toArray())
                if (v.toObject().value("file").toString() == wide) {
                    const QJsonObject c = v.toObject().value("crop").toObject();
                    crops[on] = QRectF(c.value("x").toDouble(), c.value("y").toDouble(),
                                       c.value("width").toDouble(), c.value("height").toDouble());
                }
        }
        // With faces off the cut keeps a centred band of the height, so its vertical centre is
        // 0.5. With faces on, the cut must contain the whole face at the top.
        QVERIFY(!crops[0].isEmpty() && crops[0].height() < 0.99); // the fixture cuts the picture's height
        QVERIFY(std::abs(crops[0].center().y() - 0.5) < 1e-6);
        QVERIFY(crops[1].contains(face));
    }

    // A plan edited by hand: a photo that has gone is named and the rest drawn; a wrong number is
    // refused with the field and the photo.
    void renderOfEditedPlan()
    {
        const QString plan = Path(QStringLiteral("edited.json")), out = Path(QStringLiteral("edited.png"));
        Run r = Cli(
            Create(project_, Path(QStringLiteral("before-edit.png")), {"--save-plan", plan, "--seed", "3"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QFile f(plan);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonObject top = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        QJsonArray photos = top.value("photos").toArray();
        QVERIFY(photos.size() >= 6);
        // Replaces the photos array in the plan read before, and writes the whole plan back over
        // the same file.
        const auto save = [&](QJsonArray edited) {
            top.insert("photos", edited);
            return test::WriteBytes(plan, QJsonDocument(top).toJson());
        };
        // The first photo is pointed at a file that does not exist. The render must still succeed,
        // name that file on stderr and keep the page size.
        QJsonArray gone = photos;
        QJsonObject first = gone[0].toObject();
        first.insert("file", Path(QStringLiteral("gone-away.jpg")));
        gone[0] = first;
        QVERIFY(save(gone));
        r = Cli({"render", plan, "--out", out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains("gone-away.jpg"), qPrintable(r.err));
        QVERIFY(QImage(out).size() == QImage(Path(QStringLiteral("before-edit.png"))).size());

        // A width of -4 for the second photo makes the plan unreadable. The run exits with 1, the
        // message names the field as photos[1].width, and no output is written.
        QJsonArray negative = photos;
        QJsonObject second = negative[1].toObject();
        second.insert("width", -4);
        negative[1] = second;
        QVERIFY(save(negative));
        // The earlier output is removed first, so the check that nothing exists afterwards means
        // something.
        QFile::remove(out);
        r = Cli({"render", plan, "--out", out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("montavigo-cli: the plan " + plan +
                                  " cannot be read: photos[1].width: -4 is outside"),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(out));
    }

    // Input create cannot use: status 2 and one line that says what is wrong.
    void badCreateInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("reason");
        const QString out = dir_.filePath(QStringLiteral("never.jpg"));
        const QString photos = dir_.filePath(QStringLiteral("photos"));
        // Each row is refused while the options are checked. The background row shows that a
        // picture given as an option goes through the same size limits as a photo.
        QTest::newRow("background too large")
            << QStringList{"create",
                           "--photos",
                           photos,
                           "--background",
                           QStringLiteral(MTV_TEST_DATA "/badinput/png-bomb.png"),
                           "--out",
                           out}
            << "png-bomb.png cannot be used: the picture is too large: 30000 x 30000 pixels";
        QTest::newRow("shape name that does not exist")
            << QStringList{"create", "--photos", photos, "--shape", "dragon", "--out", out}
            << "no shape named \"dragon\"; the shapes are: circle, cloud, heart, house, letter-m, star";
        QTest::newRow("paper name that does not exist")
            << QStringList{"create", "--photos", photos, "--paper", "letter", "--out", out}
            << "no paper named \"letter\"; the paper names are: 10x15, 13x18, 20x25, 30x40, 50x70, A4, A3, "
               "A2, A1";
        QTest::newRow("faces neither on nor off")
            << QStringList{"create", "--photos", photos, "--faces", "maybe", "--out", out}
            << "bad value for --faces: maybe (on or off)";
        QTest::newRow("effect name that does not exist")
            << QStringList{"create", "--photos", photos, "--effect", "glow", "--out", out}
            << "no effect named";
        QTest::newRow("library and photos")
            << QStringList{"create", "--photos", photos, "--library", dir_.filePath("lib.lst"), "--out", out}
            << "--library and --photos cannot be used together";
        QTest::newRow("artwork without project")
            << QStringList{"create", "--photos", photos, "--artwork", "--out", out} << "give --project";
        QTest::newRow("colour that is none")
            << QStringList{"create", "--photos", photos, "--background", "#12345", "--out", out}
            << "#12345 is no colour of the form #RRGGBB";
        QTest::newRow("shadow out of range")
            << QStringList{"create", "--photos", photos, "--shadow", "101", "--out", out}
            << "bad value for --shadow";
        QTest::newRow("no photos") << QStringList{"create", "--shape", "heart", "--out", out}
                                   << "create needs --photos, --library or --video";
        QTest::newRow("plan of an artwork collage") << QStringList{"create",      "--project",
                                                                   project_,      "--artwork",
                                                                   "--save-plan", dir_.filePath("p.json"),
                                                                   "--out",       out}
                                                    << "--save-plan saves the plan of a shape collage";
        QTest::newRow("kind that does not exist")
            << QStringList{"create", "--photos", photos, "--kind", "grid", "--out", out}
            << "no kind named \"grid\"; the kinds are: shape, mosaic";
        QTest::newRow("gap of a shape collage")
            << QStringList{"create", "--photos", photos, "--gap", "1", "--out", out} << "give --kind mosaic";
        QTest::newRow("gap too wide")
            << QStringList{"create", "--photos", photos, "--kind", "mosaic", "--gap", "6", "--out", out}
            << "bad value for --gap: 6 (a number from 0 to 5)";
        QTest::newRow("crop limit out of range")
            << QStringList{"create",       "--photos", photos,  "--kind", "mosaic",
                           "--crop-limit", "30",       "--out", out}
            << "bad value for --crop-limit";
        QTest::newRow("plan of video frames")
            << QStringList{"create", "--video", video_, "--save-plan", dir_.filePath("p.json"), "--out", out}
            << "--save-plan cannot keep video frames";
    }
    void badCreateInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, reason);
        const Run r = Cli(args);
        // Exactly one newline on stderr means one line, always with status 2.
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("montavigo-cli: ")), qPrintable(r.err));
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("never.jpg"))));
    }

    // What a script sees: the exit status and every line on stderr, for warnings that let the run
    // go on (and stop it under --strict), bad photos, and command lines that are refused before any
    // work. %D stands for the test's folder; made names the file that must be written, or none.
    void scriptsSeeStatusAndLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("errLines");
        QTest::addColumn<QString>("made");
        // Quality 1, 10x15 paper, seed 1 and one thread keep each row small and its output
        // repeatable.
        const QStringList small{"--quality", "1", "--paper", "10x15", "--seed", "1", "--threads", "1"};
        const QStringList circle =
            QStringList{"create", "--photos", "%D/photos", "--shape", "circle"} + small;
        const QStringList heart = QStringList{"--shape", "heart"} + small;
        const QString crop = QStringLiteral("the images may be cropped at the edges of the background");
        const QString strict = QStringLiteral(" (an error with --strict)");
        const QString help = QStringLiteral(" (see 'montavigo-cli create --help')");

        // The circle shape lets photos reach past the edges. Without --yes the run warns once,
        // even with two variants, and still writes both files. --strict turns the same text into
        // an error with status 3, and --yes silences it.
        QTest::newRow("photos past the edges: warned once, made")
            << circle + QStringList{"--variants", "2", "--out", "%D/made.png"} << 0
            << QStringList{"montavigo-cli: warning: " + crop} << "%D/made-2.png";
        QTest::newRow("photos past the edges, --strict")
            << circle + QStringList{"--strict", "--out", "%D/never.png"} << 3
            << QStringList{"montavigo-cli: " + crop + strict} << "";
        QTest::newRow("photos past the edges, --yes")
            << circle + QStringList{"--yes", "--out", "%D/made.png"} << 0 << QStringList() << "%D/made.png";
        QTest::newRow("unreadable photos of a folder left out")
            << QStringList{"create", "--photos", "%D/mixed", "--out", "%D/made.png"} + heart << 0
            << QStringList{"montavigo-cli: warning: %D/mixed/fake.jpg was left out: not a picture that can "
                           "be read",
                           "montavigo-cli: warning: %D/mixed/cut.jpg was left out: could not be read"}
            << "%D/made.png";
        // Under --strict the run stops at the first photo left out, so only fake.jpg is named.
        QTest::newRow("unreadable photos of a folder, --strict")
            << QStringList{"create", "--photos", "%D/mixed", "--strict", "--out", "%D/never.png"} + heart << 3
            << QStringList{"montavigo-cli: %D/mixed/fake.jpg was left out: not a picture that can be read" +
                           strict}
            << "";
        QTest::newRow("photo cut short, --strict: nothing written")
            << QStringList{"create", "%D/photos/p0.jpg", "%D/cut.jpg", "--strict", "--yes",
                           "--out",  "%D/never.png"} +
                   heart
            << 3 << QStringList{"montavigo-cli: %D/cut.jpg was left out: could not be read" + strict} << "";
        QTest::newRow("named file that is no picture left out")
            << QStringList{"create", "%D/photos/p0.jpg", "%D/nopics/fake.jpg", "--out", "%D/made.png"} + heart
            << 0
            << QStringList{"montavigo-cli: warning: %D/nopics/fake.jpg was left out: not a picture that can "
                           "be read"}
            << "%D/made.png";
        // Every picture was left out: a warning for each, then one error and status 1.
        QTest::newRow("no photo usable")
            << QStringList{"create", "--photos", "%D/nopics", "--out", "%D/never.png"} << 1
            << QStringList{"montavigo-cli: warning: %D/nopics/fake.jpg was left out: not a picture that can "
                           "be read",
                           "montavigo-cli: none of the photos can be used"}
            << "";
        QTest::newRow("empty folder")
            << QStringList{"create", "--photos", "%D/empty", "--out", "%D/never.png"} << 1
            << QStringList{"montavigo-cli: no photos: %D/empty holds no picture"} << "";
        QTest::newRow("shape that holds none: one line")
            << QStringList{"create",     "--photos", "%D/photos",   "--shape",
                           "%D/dot.png", "--out",    "%D/never.png"} +
                   small
            << 1
            << QStringList{"montavigo-cli: the shape cannot hold the photos (the shape has too few black "
                           "pixels for 6 "
                           "photos)"}
            << "";
        // --settings and --project cannot supply photos, so --photos is added for them. Each
        // missing file gives status 2 with the create help hint.
        for (const char *option : {"--project", "--library", "--video", "--settings"})
            QTest::newRow(qPrintable(QStringLiteral("missing file for %1").arg(option)))
                << QStringList{"create", option, "%D/nothing.xml", "--out", "%D/never.png"} +
                       (QLatin1String(option) == QLatin1String("--settings") ||
                                QLatin1String(option) == QLatin1String("--project")
                            ? QStringList{"--photos", "%D/photos"}
                            : QStringList())
                << 2 << QStringList{"montavigo-cli: %D/nothing.xml: no such file" + help} << "";
        QTest::newRow("missing photo")
            << QStringList{"create", "%D/photos/p0.jpg", "%D/gone.jpg", "--out", "%D/never.png"} << 2
            << QStringList{"montavigo-cli: %D/gone.jpg: no such file or folder" + help} << "";
        QTest::newRow("--video with --photos")
            << QStringList{"create",         "--photos", "%D/photos",   "--video",
                           "%D/colours.mp4", "--out",    "%D/never.png"}
            << 2 << QStringList{"montavigo-cli: --video and --photos cannot be used together" + help} << "";
        QTest::newRow("--out in a folder that is not there")
            << QStringList{"create", "--photos", "%D/photos", "--out", "%D/nowhere/never.png"} << 2
            << QStringList{"montavigo-cli: %D/nowhere/never.png: the folder %D/nowhere does not exist"} << "";
        QTest::newRow("--out is a folder")
            << QStringList{"create", "--photos", "%D/photos", "--out", "%D/empty"} << 2
            << QStringList{"montavigo-cli: %D/empty is a folder"} << "";
        QTest::newRow("--save-plan in a folder that is not there")
            << QStringList{"create",       "--photos",    "%D/photos",        "--out",
                           "%D/never.png", "--save-plan", "%D/nowhere/p.json"}
            << 2 << QStringList{"montavigo-cli: %D/nowhere/p.json: the folder %D/nowhere does not exist"}
            << "";
        QTest::newRow("--out - without --format")
            << QStringList{"create", "--photos", "%D/photos", "--out", "-"} << 2
            << QStringList{"montavigo-cli: --out - needs --format" + help} << "";
        QTest::newRow("manual filter not offered")
            << QStringList{"create",        "--photos", "%D/photos",   "--effect",
                           "manual-filter", "--out",    "%D/never.png"}
            << 2
            << QStringList{"montavigo-cli: no effect named \"manual-filter\"; the effect names are: none, "
                           "black-and-white, sepia, hazeglow, colour-filter, stretch-colours, "
                           "local-tone-mapping, "
                           "auto-sharpness, auto-equalize" +
                           help}
            << "";
        QTest::newRow("on|off option")
            << QStringList{"create", "--photos", "%D/photos", "--vary-hue", "yes", "--out", "%D/never.png"}
            << 2 << QStringList{"montavigo-cli: bad value for --vary-hue: yes (on or off)" + help} << "";
        QTest::newRow("--help-all")
            << QStringList{"--help-all"} << 2
            << QStringList{"montavigo-cli: Unknown option 'help-all' (see 'montavigo-cli --help')"} << "";
        // A missing plan file gets the render command's own help hint.
        QTest::newRow("render of a plan that is not there")
            << QStringList{"render", "%D/nothing.json", "--out", "%D/never.png"} << 2
            << QStringList{"montavigo-cli: %D/nothing.json: no such file (see 'montavigo-cli render --help')"}
            << "";
    }
    void scriptsSeeStatusAndLines()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, errLines);
        QFETCH(QString, made);
        // %D becomes the test folder in arguments, expected lines and the expected output alike.
        const auto inDir = [this](QString text) { return text.replace(QStringLiteral("%D"), dir_.path()); };
        for (QString &a : args)
            a = inDir(a);
        for (QString &l : errLines)
            l = inDir(l);
        made = inDir(made);
        // Outputs of earlier rows are removed first, so a leftover file cannot make a row pass.
        QDir(dir_.path()).remove(QStringLiteral("made.png"));
        QDir(dir_.path()).remove(QStringLiteral("made-2.png"));

        const Run r = Cli(args);
        // stderr must hold exactly these lines in this order, and nothing else.
        QCOMPARE(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts), errLines);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out, QString());
        if (!made.isEmpty())
            QVERIFY(!QImage(made).isNull());
        // No row may write never.png, whatever its status.
        QVERIFY(!QFile::exists(Path(QStringLiteral("never.png"))));
    }

    // A file that cannot be replaced is refused before any work (root may write anywhere).
    void readOnlyOutputRefusedAtOnce()
    {
        // The superuser can write over read-only files, so the refusal cannot be tested as root.
        if (geteuid() == 0)
            QSKIP("root writes read-only files");
        const QString out = Path(QStringLiteral("locked.png"));
        QVERIFY(test::WriteBytes(out, "old"));
        // The owner may only read the file, so the program has to refuse it before starting.
        QVERIFY(QFile::setPermissions(out, QFile::ReadOwner));
        const Run r = Cli({"create", "--photos", Path(QStringLiteral("photos")), "--out", out});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(QStringLiteral("montavigo-cli: %1 cannot be replaced: ").arg(out)),
                 qPrintable(r.err));
        // The old content must be left as it was.
        QCOMPARE(test::ReadBytes(out), QByteArray("old"));
    }

    // The command line never needs a display, whatever platform the session names, and leaves no
    // runtime folder behind.
    void runsWithoutDisplay_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("wayland") << "wayland";
        QTest::newRow("xcb") << "xcb";
        QTest::newRow("eglfs") << "eglfs";
    }
    void runsWithoutDisplay()
    {
        QFETCH(QString, platform);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // Empty values remove DISPLAY, WAYLAND_DISPLAY and XDG_RUNTIME_DIR, and TMPDIR points at a
        // fresh folder. The platform names a real windowing system each time.
        const Run r = Cli({"--version"}, {{"QT_QPA_PLATFORM", platform},
                                          {"DISPLAY", ""},
                                          {"WAYLAND_DISPLAY", ""},
                                          {"XDG_RUNTIME_DIR", ""},
                                          {"TMPDIR", tmp.path()}});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("montavigo-cli 3.0.6.4\n"));
        QCOMPARE(r.err, QString());
        // Hidden entries count too, so the run may leave nothing in the temporary folder.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // The same command on two accounts whose window settings differ gives the same file; the
    // settings are read only when asked for.
    void sameFileOnEveryAccount()
    {
        // Two settings files with CRLF line ends that differ in every key they share, including
        // the quality.
        const QList<QByteArray> settings = {
            "[Settings]\r\nQuality=1\r\nRandomPlacement=1\r\nVaryHuePerImage=0\r\nShadeIntensity=100\r\n"
            "ShadeDepth=4\r\nRimThickness=3\r\nResizeFilter=4\r\nFollowShape=1\r\n",
            "[Settings]\r\nQuality=2\r\nRandomPlacement=0\r\nVaryHuePerImage=1\r\nShadeIntensity=40\r\n"
            "ShadeDepth=9\r\nRimThickness=8\r\nResizeFilter=0\r\nFollowShape=0\r\nFillTiles=0\r\nFillStretch="
            "1\r\n"};
        QStringList files, settingsFiles;
        for (int account = 0; account < 2; ++account) {
            const QString home = Path(QStringLiteral("account%1").arg(account));
            // Each account's settings file sits under its own XDG data folder, which the changes
            // below point to.
            const QString ini = home + QStringLiteral("/data/Orvel/Montavigo/Montavigo.ini");
            QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
            QVERIFY(QDir().mkpath(home + QStringLiteral("/config")));
            QVERIFY(test::WriteBytes(ini, settings[account]));
            settingsFiles << ini;
            const QString out = Path(QStringLiteral("account%1.png").arg(account));
            const Run r = Cli({"create", "--photos", Path(QStringLiteral("photos")), "--shape", "heart",
                               "--paper", "10x15", "--seed", "4", "--frame", "simple", "--out", out},
                              {{"HOME", home},
                               {"XDG_DATA_HOME", home + QStringLiteral("/data")},
                               {"XDG_CONFIG_HOME", home + QStringLiteral("/config")}});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            files << out;
        }
        QVERIFY(!test::ReadBytes(files[0]).isEmpty());
        // Equal digests show that neither account's settings were read, since no --settings was
        // given.
        QCOMPARE(FileDigest(files[1]), FileDigest(files[0]));
        // The default quality is 3: 150 x 100 mm at 288 dpi.
        QCOMPARE(QImage(files[0]).size(), CollageSizeFor(0, PixelsPerMmForQuality(3)));

        // Asked for, the second account's settings change the collage; an option still wins.
        const QString chosen = Path(QStringLiteral("with-settings.png"));
        // The second account's settings are given, but --quality 1 overrides their Quality=2, so
        // the size is that of quality 1.
        const Run r = Cli({"create", "--photos", Path(QStringLiteral("photos")), "--shape", "heart",
                           "--paper", "10x15", "--seed", "4", "--frame", "simple", "--settings",
                           settingsFiles[1], "--quality", "1", "--out", chosen});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(QImage(chosen).size(), CollageSizeFor(0, PixelsPerMmForQuality(1)));
        const QString plain = Path(QStringLiteral("without-settings.png"));
        QCOMPARE(Cli({"create", "--photos", Path(QStringLiteral("photos")), "--shape", "heart", "--paper",
                      "10x15", "--seed", "4", "--frame", "simple", "--quality", "1", "--out", plain})
                     .exitCode,
                 0);
        // The other settings still change the collage, so its bytes differ from the run without
        // settings.
        QVERIFY(FileDigest(chosen) != FileDigest(plain));
    }

    // --out - writes the very bytes the file would hold; a full standard output is an error.
    void writesToStandardOutput()
    {
        const QStringList design{"create",  "--photos",  Path(QStringLiteral("photos")),
                                 "--shape", "heart",     "--paper",
                                 "10x15",   "--quality", "1",
                                 "--seed",  "2",         "--format",
                                 "png",     "--yes"};
        const QString file = Path(QStringLiteral("to-file.png"));
        QCOMPARE(Cli(design + QStringList{"--out", file}).exitCode, 0);
        const QString piped = Path(QStringLiteral("piped.png"));
        // stdout goes to piped.png instead of the pipe, and its bytes must equal the file written
        // with --out.
        const Run r = Cli(design + QStringList{"--out", "-"}, {}, piped);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        QVERIFY(!test::ReadBytes(file).isEmpty());
        QCOMPARE(test::ReadBytes(piped), test::ReadBytes(file));

        // A create to stdout and an info both write to /dev/full. Each must exit with 1 and print
        // the one ENOSPC line.
        for (const QStringList &args : {design + QStringList{"--out", "-"}, QStringList{"info", photo_}}) {
            const Run full = Cli(args, {}, QStringLiteral("/dev/full"));
            QCOMPARE(full.exitCode, 1);
            QCOMPARE(full.err, QStringLiteral("montavigo-cli: standard output: %1\n")
                                   .arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
        }
    }

    // Names that are no UTF-8 (Latin-1 bytes) are used as given: a folder and a photo of such
    // names as input, and the output written under the bytes asked for.
    void namesThatAreNoUtf8()
    {
        // The folder name ends in a byte that is not valid UTF-8 on its own, built as raw bytes so
        // no QString conversion touches it.
        const QByteArray folder = QFile::encodeName(dir_.path()) + "/latin\xe9";
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        const QByteArray photo = test::ReadBytes(Path(QStringLiteral("photos/p0.jpg")));
        // stdio writes the files under the raw byte names, bypassing Qt's name conversion.
        for (const QByteArray &name : {QByteArray("/caf\xe9.jpg"), QByteArray("/na\xefve.jpg")}) {
            FILE *f = std::fopen((folder + name).constData(), "wb");
            QVERIFY(f);
            QCOMPARE(std::fwrite(photo.constData(), 1, size_t(photo.size()), f), size_t(photo.size()));
            std::fclose(f);
        }
        // QProcess passes text; the shell hands the program the bytes.
        const QString script = QStringLiteral(
            "cd \"$1\" && exec \"$0\" create --photos \"$(printf 'latin\\351')\" "
            "\"$(printf 'latin\\351/caf\\351.jpg')\" --shape heart --paper 10x15 --quality 1 --seed 1 "
            "--progress --out \"$(printf 'latin\\351/out\\351.png')\"");
        // /bin/sh runs the script with $0 set to the program and $1 to the test folder. printf
        // turns each octal \351 into the single raw byte, so the program receives the names as
        // bytes.
        const Run r = Cli({"-c", script, CliProgram(), dir_.path()}, {}, {}, QStringLiteral("/bin/sh"));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Both photos of the folder are drawn (the one named twice counts once).
        QVERIFY2(DrawnCount(r.err) >= 2, qPrintable(r.err));
        struct stat st;
        // stat on the raw bytes must find a non-empty output. The name run through decodeName must
        // not be found, so the program kept the bytes it was given rather than a converted name.
        QVERIFY(::stat((folder + "/out\xe9.png").constData(), &st) == 0 && st.st_size > 0);
        QVERIFY(!QFile::exists(QFile::decodeName(folder + "/out\xe9.png")));
    }

    // Many files, one JSON object per line, dates in ISO 8601; a file that is not there gets its
    // line on stderr and the status 2, and the others are still described.
    void infoPrintsJsonLines()
    {
        const QString taken = Path(QStringLiteral("taken.jpg"));
        QVERIFY(QFile::copy(photo_, taken));
        // Gives taken.jpg a capture time with a +02:00 offset. It must come back in ISO form with
        // that offset.
        QVERIFY(test::WriteExif(taken, QStringLiteral("2021:07:04 10:20:30"), QStringLiteral("+02:00")));
        const QString missing = Path(QStringLiteral("gone-away.jpg"));
        const Run r = Cli({"info", taken, missing, Path(QStringLiteral("p1.jpg"))});
        // The missing file costs status 2 and one stderr line, yet the two other files are still
        // described, one line each.
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, QStringLiteral("montavigo-cli: %1: no such file\n").arg(missing));
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(r.out.endsWith(QLatin1Char('\n')));
        QJsonParseError error;
        const QJsonObject first = QJsonDocument::fromJson(lines[0].toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject second = QJsonDocument::fromJson(lines[1].toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(first.value("path").toString(), taken);
        QCOMPARE(first.value("taken").toString(), QStringLiteral("2021-07-04T10:20:30+02:00"));
        QVERIFY(!second.contains("taken"));
        for (const QJsonObject &o : {first, second}) {
            // The modification time with its offset, to the second.
            const QString modified = o.value("modified").toString();
            const QDateTime when = QDateTime::fromString(modified, Qt::ISODate);
            // Either UTC with Z, or an offset form of 25 characters such as
            // "2021-07-04T10:20:30+02:00". Both carry seconds.
            QVERIFY2(when.isValid() && (modified.endsWith(QLatin1Char('Z')) || modified.size() == 25),
                     qPrintable(modified));
            const QDateTime file = QFileInfo(o.value("path").toString()).lastModified();
            // The time must equal the file's modification time to the second.
            QCOMPARE(when.toSecsSinceEpoch(), file.toSecsSinceEpoch());
            QVERIFY(!o.value("date").toString().isEmpty());
        }
    }
};

// The test itself needs no GUI application; each child run sets up its own.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
