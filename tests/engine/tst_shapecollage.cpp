/*
 * Tests the shape collage engine in three layers: picking which library picture goes to each
 * position, checking whether placed photos stay on the page, and drawing whole collages through
 * CreateShapeCollage. Shared fixtures build ten small JPEGs once in a temporary folder, and
 * Input() gives a fixed 800 x 600 job with an elliptical shape. Run() wires a FilePhotoSource, a
 * PlainBackground and a CollageControl around each call. Determinism is checked by hashing result
 * pixels with the same seed on one, two and three threads. Photo loading is tested on its own for
 * the decode cache, reduced JPEG decoding and EXIF orientation.
 */
#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "engine/ShapeCollage.h"
#include "settings/LanguageIO.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace mtv;

namespace {

// A JPEG with an EXIF orientation tag (6: turn 90 degrees clockwise to show).
QByteArray WithOrientation(const QByteArray &jpeg, quint8 orientation)
{
    // The length is given as 36 because the literal contains zero bytes, which would otherwise end
    // the string early.
    QByteArray app1("\xFF\xE1\x00\x22"
                    "Exif\x00\x00"
                    "II\x2A\x00\x08\x00\x00\x00"
                    "\x01\x00"
                    "\x12\x01\x03\x00\x01\x00\x00\x00\x00\x00\x00\x00"
                    "\x00\x00\x00\x00",
                    36);
    // The requested orientation is written into the prepared segment at a fixed offset; every
    // other byte stays as written above.
    app1[28] = char(orientation);
    // The segment goes right after the two-byte JPEG start marker, so it comes before all of the
    // encoder's own segments.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Encodes in memory at quality 95, so the test can add an EXIF segment before writing the file.
QByteArray JpegBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// Hashes only width x 4 bytes of each row, which fits 32-bit formats such as the RGB32 the collage
// returns. Images with equal pixels therefore get equal digests.
QByteArray Digest(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4));
    return hash.result();
}

} // namespace

// Slots run in declaration order, and each builds its own cache, source and control. Only the
// photo files and the temporary folder are shared between them.
class TestShapeCollage : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QStringList photos_; // ten small JPEGs, landscape and portrait

    // Selection is in library order and the seed is fixed at 2024, so two calls give identical
    // jobs. Tests change single fields on the copy they get back.
    ShapeCollageInput Input(int amount = 23) const
    {
        ShapeCollageInput in;
        in.options.amount = amount;
        in.options.frame = 2;
        in.options.effect = 4;
        in.options.varyHue = true;
        in.options.shadeIntensity = 30;
        in.options.randomSelection = false;
        in.collageWidth = 800;
        in.collageHeight = 600;
        in.layoutWidth = 200;
        in.layoutHeight = 150;
        // The shape is an opaque black ellipse on a transparent 120 x 100 picture. It is placed at
        // (40, 25) and shown at its own size.
        QImage shape(120, 100, QImage::Format_ARGB32);
        shape.fill(Qt::transparent);
        QPainter p(&shape);
        p.setBrush(Qt::black);
        p.drawEllipse(shape.rect());
        p.end();
        in.shapePicture = shape;
        in.shapePosition = QPoint(40, 25);
        in.shapeDisplaySize = shape.size();
        in.libraryFiles = photos_;
        in.seed = 2024;
        return in;
    }

    // When no cache is passed, a zero-budget cache is used, so every photo is decoded afresh. A
    // null background picture selects a plain cream colour; otherwise the picture is resampled
    // with the Mitchell filter.
    CollageResult Run(const ShapeCollageInput &in, int threads, QStringList *log = nullptr,
                      DecodedPhotoCache *cache = nullptr, const QImage &backgroundPicture = QImage())
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(cache ? cache : &none);
        PlainBackground background = backgroundPicture.isNull()
                                         ? PlainBackground(QColor(240, 235, 220))
                                         : PlainBackground(backgroundPicture, ResampleFilter::Mitchell);
        CollageControl control;
        control.threads = threads;
        // The lambda captures the list pointer and drops lines when it is null, so callers may
        // omit the log.
        control.log = [log](const QString &l) {
            if (log)
                log->append(l);
        };
        return CreateShapeCollage(in, background, source, control);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        for (int i = 0; i < 10; ++i) {
            // i % 3 is zero for i = 0, 3, 6 and 9, giving four 60 x 80 portraits and six 80 x 60
            // landscapes. Both orientations are therefore in the library.
            QImage img(i % 3 ? 80 : 60, i % 3 ? 60 : 80, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 36, 200, 220));
            QPainter p(&img);
            // A small rectangle in the opposite hue gives each photo inner detail, so rotation,
            // cropping and scaling change the hashed pixels.
            p.fillRect(10, 10, 20, 15, QColor::fromHsv((i * 36 + 180) % 360, 255, 120));
            p.end();
            const QString path = dir_.filePath(QStringLiteral("p%1.jpg").arg(i));
            QVERIFY(img.save(path, "JPEG", 90));
            photos_ << path;
        }
    }

    void selectionInLibraryOrderOrShuffled()
    {
        RandomSource rng;
        rng.seed(1);
        // Without shuffling the selection is simply 1..n, numbered from one.
        QCOMPARE(ShuffleSelection(5, false, rng), (QList<int>{1, 2, 3, 4, 5}));
        QList<int> shuffled = ShuffleSelection(30, true, rng);
        QList<int> sorted = shuffled;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted.first(), 1);
        QCOMPARE(sorted.last(), 30);
        // Sorting and de-duplicating proves the shuffled list is a permutation of 1..30. The next
        // check proves seed 1 actually reorders it.
        QCOMPARE(QSet<int>(sorted.begin(), sorted.end()).size(), 30);
        QVERIFY(shuffled != sorted);
        QVERIFY(ShuffleSelection(0, true, rng).isEmpty());
    }

    void tenPicturesOnTwentyThreePositions_data()
    {
        QTest::addColumn<bool>("randomize");
        QTest::newRow("library order") << false;
        QTest::newRow("random selection") << true;
    }
    void tenPicturesOnTwentyThreePositions()
    {
        QFETCH(bool, randomize);
        RandomSource rng;
        rng.seed(77);
        const QList<int> selection = ShuffleSelection(10, randomize, rng);
        // Ten pictures for 23 positions: the first ten positions take the selection as it stands,
        // and the other 13 are drawn at random.
        const QList<int> numbers = PhotoNumbers(selection, 10, 23, rng);
        QCOMPARE(numbers.size(), 23);
        QCOMPARE(numbers.mid(0, 10), selection);
        QList<int> firstTen = numbers.mid(0, 10);
        std::sort(firstTen.begin(), firstTen.end());
        QCOMPARE(firstTen, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QSet<int> repeats;
        for (int t : numbers.mid(10)) {
            // Repeats come from 1..9 only; picture 10 is never drawn again.
            QVERIFY(t >= 1 && t <= 9);
            repeats.insert(t);
        }
        // More than three distinct repeats among 13 shows the repeats are spread out rather than
        // one picture reused.
        QVERIFY(repeats.size() > 3);
        // One picture for many positions: always picture 1.
        QCOMPARE(PhotoNumbers({1}, 1, 4, rng), (QList<int>{1, 1, 1, 1}));
    }

    void placementFitsCheck_data()
    {
        QTest::addColumn<QPoint>("corner");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("fits");
        // Cell 100, frame width Round(6 x 3 / 3) = 6, margin C + D = 15 + 4:
        // a 400 x 300 picture needs 145 x 112 plus 2 x 19. The points are where
        // the framed photo's top left lands (it is centred on its cell).
        QTest::newRow("inside") << QPoint(100, 100) << QSize(400, 300) << true;
        // With x = 19 the framed photo starts exactly at the 19-pixel margin; at 18 it fails by
        // one pixel.
        QTest::newRow("left margin exactly") << QPoint(19, 19) << QSize(400, 300) << true;
        QTest::newRow("one pixel too far left") << QPoint(18, 19) << QSize(400, 300) << false;
        // 817 + 145 + 38 = 1000 is accepted, while 818 gives 1001 and is rejected. So the right
        // side is checked against the width plus twice the margin.
        QTest::newRow("right edge exactly") << QPoint(1000 - 145 - 38, 100) << QSize(400, 300) << true;
        QTest::newRow("past the right edge") << QPoint(1000 - 145 - 37, 100) << QSize(400, 300) << false;
        // Portraits swap the framed size to 112 x 145, so the 145 runs down the page: 618 + 145 +
        // 38 = 801 > 800.
        QTest::newRow("portrait past the bottom") << QPoint(100, 800 - 145 - 37) << QSize(300, 400) << false;
        // A 1000 x 100 picture and an empty size are both left out of the check, so even a corner
        // far off the page passes.
        QTest::newRow("extreme picture is skipped") << QPoint(-50, -50) << QSize(1000, 100) << true;
        QTest::newRow("unreadable picture is skipped") << QPoint(-50, -50) << QSize() << true;
    }
    void placementFitsCheck()
    {
        QFETCH(QPoint, corner);
        QFETCH(QSize, picture);
        QFETCH(bool, fits);
        // Landscape or portrait decides which side of the framed size is the long one.
        const QSize framed = picture.width() > picture.height() ? QSize(145, 112) : QSize(112, 145);
        // Turns the wanted top left of the framed photo into the cell's corner. For a landscape
        // photo, (100 - 145) / 2 = -22 and (100 - 112) / 2 = -6 with truncating division, so the
        // cell sits 22 and 6 pixels further right and down.
        corner -= QPoint((100 - framed.width()) / 2, (100 - framed.height()) / 2);
        ShapePlacement placement;
        placement.cellWidth = placement.cellHeight = 100;
        placement.x = {corner.x(), -500};
        placement.y = {corner.y(), -500};
        // Order lists position 1 before position 0. Only one picture size is supplied, so the
        // position at -500 has no picture to measure.
        placement.order = {1, 0};
        placement.rotation = {0, 0};
        TCollageOptions o; // 100 %, thickness 3, intensity 100 (C = 15), depth 4
        // The second position has no library picture to measure: skipped.
        QCOMPARE(CheckPlacementFits(placement, o, {picture}, 1000, 800), fits);
    }

    void croppingQuestionGoesThroughTheDialogs()
    {
        // FakePrompts replaces the real dialogs, hands out the queued answers in order and records
        // every prompt it shows.
        test::FakePrompts *prompts = test::FakePrompts::install();
        prompts->answers = {Answer::Yes, Answer::No};
        QVERIFY(AskCroppingQuestion());
        QVERIFY(!AskCroppingQuestion());
        QCOMPARE(prompts->asked.size(), 2);
        QCOMPARE(prompts->asked[0].kind, QStringLiteral("question"));
        // The expected text uses "\r" as its line break, and it must match exactly.
        QCOMPARE(prompts->asked[0].text, QStringLiteral("Warning: the images may be cropped at the edges of the "
                                                         "background.\rDo you wish to continue?"));
    }

    void sameSeedSameImageForAnyThreadCount_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("backgroundPicture");
        QTest::newRow("a small page in one colour") << QSize(800, 600) << false;
        // Large enough that the background is drawn in bands on several threads.
        QTest::newRow("a poster-sized page with a background picture") << QSize(4800, 3400) << true;
    }
    void sameSeedSameImageForAnyThreadCount()
    {
        QFETCH(QSize, size);
        QFETCH(bool, backgroundPicture);
        ShapeCollageInput in = Input();
        in.collageWidth = size.width();
        in.collageHeight = size.height();
        in.options.maxRotation = 25;
        in.options.shadeIntensity = 60;
        QImage picture;
        if (backgroundPicture) {
            picture = QImage(photos_.first()).scaled(300, 200);
            QPainter p(&picture);
            p.fillRect(20, 20, 100, 60, QColor(30, 60, 200, 120));
        }
        QStringList log1, log2;
        // The same input runs on one and on two threads. Pixels, the list of loaded files and the
        // log must all be identical.
        const CollageResult one = Run(in, 1, &log1, nullptr, picture);
        const CollageResult two = Run(in, 2, &log2, nullptr, picture);
        QCOMPARE(one.outcome, CollageOutcome::Completed);
        QCOMPARE(one.image.size(), size);
        QCOMPARE(one.image.format(), QImage::Format_RGB32);
        // At least 23 photos are placed, one for each requested position.
        QVERIFY(one.placed >= 23);
        QCOMPARE(Digest(one.image), Digest(two.image));
        QCOMPARE(one.loaded, two.loaded);
        QCOMPARE(log1, log2);
        // The poster-sized case stops here; the cheaper small page also checks three threads and a
        // changed seed.
        if (backgroundPicture)
            return;
        QCOMPARE(Digest(one.image), Digest(Run(in, 3).image));
        ShapeCollageInput other = in;
        other.seed = 2025;
        // Seed 2025 must give a different image, so the seed really drives the random choices.
        QVERIFY(Digest(Run(other, 2).image) != Digest(one.image));
    }

    void photosAreUsedInLibraryOrderThenRepeated()
    {
        const CollageResult r = Run(Input(), 2);
        QVERIFY(r.loaded.size() > 10);
        // With randomSelection off, the first ten loads follow the library list. Later loads are
        // only the first nine files, matching picture numbers 1 to 9 from PhotoNumbers.
        QCOMPARE(r.loaded.mid(0, 10), photos_);
        for (const QString &again : r.loaded.mid(10))
            QVERIFY(photos_.indexOf(again) >= 0 && photos_.indexOf(again) <= 8);
    }

    void missingVideoAndBrokenFilesAreLeftOut()
    {
        const QString corrupt = dir_.filePath(QStringLiteral("broken.jpg"));
        QVERIFY(test::WriteBytes(corrupt, QByteArray("not a picture at all")));
        const QString video = dir_.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(test::WriteBytes(video, QByteArray("video")));
        const QString fifo = dir_.filePath(QStringLiteral("fifo.jpg"));
        // mkfifo makes a named pipe with a picture name. The engine must count it as unreadable,
        // and the run must still finish.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        ShapeCollageInput in = Input(12);
        // Six library entries: two good photos, one path that does not exist, a corrupt JPEG, a
        // video file and the pipe.
        in.libraryFiles = {photos_[0], dir_.filePath(QStringLiteral("gone.jpg")), corrupt, video, fifo, photos_[1]};
        QStringList log;
        QList<int> progress;
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background;
        CollageControl control;
        control.threads = 2;
        control.log = [&](const QString &l) { log << l; };
        control.onProgress = [&](int value, int maximum) { progress << value << maximum; };
        const CollageResult r = CreateShapeCollage(in, background, source, control);
        QCOMPARE(r.outcome, CollageOutcome::Completed);
        QVERIFY(r.positions >= 12);
        // Every position is accounted for exactly once: placed, missing file or unreadable file.
        QCOMPARE(r.placed + r.missing + r.unreadable, r.positions);
        QVERIFY(r.missing >= 2);
        QVERIFY(r.unreadable >= 2);
        for (const QString &f : r.loaded)
            QVERIFY(f == photos_[0] || f == photos_[1]);
        // One summary line for the pictures that could not be read.
        QVERIFY(log.filter(iact(130)).isEmpty()); // not a failure: the collage went on without them
        // Exactly one summary line carries iact(181), prefixed with the number of bad files.
        const QStringList leftOut = log.filter(iact(181));
        QCOMPARE(leftOut.size(), 1);
        QVERIFY(leftOut[0].startsWith(QStringLiteral("%1 %2 ").arg(r.badFiles.size()).arg(iact(181))));
        // Files are counted (broken and fifo unreadable, one gone), not the positions they left empty.
        QCOMPARE(r.badFiles.size(), 3);
        // The line breaks the total down as 2 for iact(164) and 1 for iact(165), followed by "; "
        // and further text.
        QVERIFY2(leftOut[0].contains(QStringLiteral("(%1: 2, %2: 1; ").arg(iact(164), iact(165))),
                 qPrintable(leftOut[0]));
        // Progress: maximum = layers (2) + U - 1, one step per photo drawn.
        QCOMPARE(progress.mid(0, 2), (QList<int>{0, 2 + 6 - 1}));
        // The last report's value equals the number of photos drawn, so skipped positions add no
        // step.
        QCOMPARE(progress[progress.size() - 2], r.placed);
    }

    void cancelBeforeAndDuringThePhotoLoop()
    {
        // The flag is already set before the call, so the run stops before drawing. It returns no
        // image and places nothing.
        std::atomic<bool> cancel{true};
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background;
        CollageControl control;
        control.cancelFlag = &cancel;
        control.log = [](const QString &) {};
        CollageResult r = CreateShapeCollage(Input(), background, source, control);
        QCOMPARE(r.outcome, CollageOutcome::Cancelled);
        QVERIFY(r.image.isNull());
        QCOMPARE(r.placed, 0);

        cancel = false;
        control.threads = 2;
        // The progress callback sets the flag after the third photo is drawn. This cancels the run
        // from inside the photo loop.
        control.onProgress = [&](int value, int) {
            if (value == 3)
                cancel = true;
        };
        r = CreateShapeCollage(Input(), background, source, control);
        QCOMPARE(r.outcome, CollageOutcome::Cancelled);
        QCOMPARE(r.placed, 3);
        // A run cancelled mid-loop still returns the full 800 x 600 page with three photos on it.
        QCOMPARE(r.image.size(), QSize(800, 600));
    }

    void decliningTheCroppingQuestionDrawsNothing()
    {
        ShapeCollageInput in = Input();
        in.shapePosition = QPoint(40, 0); // the shape touches the top of the page
        in.options.enlargement = 200;      // photos twice the cell: they run past the edges
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background;
        CollageControl control;
        control.log = [](const QString &) {};
        int asked = 0;
        // The fifth argument is asked whether to go on when photos would be cropped. Returning
        // false ends the run as Declined with no image.
        const CollageResult declined = CreateShapeCollage(in, background, source, control, [&] {
            ++asked;
            return false;
        });
        QCOMPARE(asked, 1);
        QCOMPARE(declined.outcome, CollageOutcome::Declined);
        QVERIFY(declined.image.isNull());
        // The same job continues when the question is answered yes, which raises the counter to 2.
        const CollageResult accepted = CreateShapeCollage(in, background, source, control, [&] {
            ++asked;
            return true;
        });
        QCOMPARE(accepted.outcome, CollageOutcome::Completed);
        // A shape away from the edge, 10 % photos and no shading keep every photo on the page. The
        // counter must stay at 2.
        in.shapePosition = QPoint(40, 25);
        in.options.enlargement = 10;
        in.options.shadeDepth = 0;
        CreateShapeCollage(in, background, source, control, [&] {
            ++asked;
            return true;
        });
        QCOMPARE(asked, 2); // small photos fit: no question
    }

    void aShapeWithoutBlackEndsTheCollage()
    {
        ShapeCollageInput in = Input();
        // A null shape picture has no black pixels, so no positions can be made. The run ends as
        // NoPlacement with a single iact(130) log line.
        in.shapePicture = QImage();
        QStringList log;
        const CollageResult r = Run(in, 2, &log);
        QCOMPARE(r.outcome, CollageOutcome::NoPlacement);
        QVERIFY(r.image.isNull());
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].startsWith(iact(130)));
    }

    void videoFramesStandInForPictures()
    {
        QList<double> asked;
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background;
        CollageControl control;
        control.log = [](const QString &) {};
        int maximum = 0;
        control.onProgress = [&](int, int m) { maximum = m; };
        // The sixth argument takes the place of file loading. It is called with a fraction of the
        // video length and returns a frame.
        const CollageResult r = CreateShapeCollage(Input(), background, source, control, {}, [&](double p) {
            asked << p;
            // The second call returns a null image, which counts as a failed grab.
            return asked.size() == 2 ? QImage() : frame; // a failed grab reuses the last frame
        });
        const int n = int(asked.size());
        QVERIFY(n >= 23);
        // Grabs are evenly spaced and exclude both ends. With n = 23 they are 1/24, 2/24, ...
        // 23/24.
        for (int k = 1; k <= n; ++k)
            QCOMPARE(asked[k - 1], double(k) / (n + 1));
        // Every grab is placed, the failed one included, and the progress maximum is the number of
        // grabs. No file names are loaded.
        QCOMPARE(r.placed, n);
        QCOMPARE(maximum, n);
        QVERIFY(r.loaded.isEmpty());
    }

    void decodedPhotosAreCachedAndReused()
    {
        // A 64 MiB budget holds every decoded photo of the first run, so the second run decodes
        // nothing new. It also produces the same pixels.
        DecodedPhotoCache cache(64 << 20);
        const ShapeCollageInput in = Input();
        const CollageResult first = Run(in, 2, nullptr, &cache);
        const int missesAfterFirst = cache.misses();
        QVERIFY(missesAfterFirst >= 10);
        const CollageResult second = Run(in, 2, nullptr, &cache);
        QCOMPARE(cache.misses(), missesAfterFirst);
        QCOMPARE(Digest(first.image), Digest(second.image));
        // A changed file is decoded again.
        QImage changed(80, 60, QImage::Format_RGB32);
        changed.fill(Qt::red);
        // The file is rewritten and its modification time moved five seconds ahead, so it surely
        // differs from the time seen in the first run.
        QTest::qSleep(20);
        QVERIFY(changed.save(photos_[0], "JPEG"));
        QFile(photos_[0]).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
        Run(in, 2, nullptr, &cache);
        QVERIFY(cache.misses() > missesAfterFirst);
        // A tiny budget keeps nothing.
        cache.setMaxBytes(1);
        QCOMPARE(cache.bytes(), 0);
    }

    void jpegDecodeSizes_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("needed");
        QTest::addColumn<QSize>("decoded");
        // The decode scale is the smallest of 1/8, 1/4, 1/2 and 1 whose result still covers the
        // needed size. Here 4000 / 8 = 500 ≥ 400 and 375 ≥ 300.
        QTest::newRow("eighth") << QSize(4000, 3000) << QSize(400, 300) << QSize(500, 375);
        // A needed width of 600 exceeds 500 at 1/8, so 1/4 is used. Half and whole follow the same
        // rule.
        QTest::newRow("quarter") << QSize(4000, 3000) << QSize(600, 300) << QSize(1000, 750);
        QTest::newRow("half") << QSize(4000, 3000) << QSize(1500, 1000) << QSize(2000, 1500);
        QTest::newRow("whole") << QSize(4000, 3000) << QSize(3000, 10) << QSize(4000, 3000);
        // Scaled sizes round up: 4001 / 8 = 500.125 becomes 501, and 3001 / 8 = 375.125 becomes
        // 376, which still covers 376.
        QTest::newRow("rounded up") << QSize(4001, 3001) << QSize(500, 376) << QSize(501, 376);
    }
    void jpegDecodeSizes()
    {
        QFETCH(QSize, full);
        QFETCH(QSize, needed);
        QFETCH(QSize, decoded);
        QCOMPARE(JpegDecodeSize(full, needed), decoded);
    }

    void exifOrientationIsApplied()
    {
        // Stored 800 x 400 with a red top left corner; orientation 6 shows it
        // turned clockwise, 400 x 800 with the red corner at the top right.
        QImage stored(800, 400, QImage::Format_RGB32);
        stored.fill(Qt::white);
        QPainter p(&stored);
        p.fillRect(0, 0, 100, 100, Qt::red);
        p.end();
        const QString path = dir_.filePath(QStringLiteral("turned.jpg"));
        QVERIFY(test::WriteBytes(path, WithOrientation(JpegBytes(stored), 6)));
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        // pictureSize reports the size as shown after orientation 6, with width and height
        // swapped.
        QCOMPARE(source.pictureSize(path), QSize(400, 800));
        QSize asked;
        // The size callback is given the oriented full size, and its answer picks the decode size.
        // Asking 100 x 200 of 400 x 800 decodes at a quarter.
        const LoadedPhoto photo = source.load(path, [&](QSize full) {
            asked = full;
            return QSize(100, 200);
        });
        QCOMPARE(asked, QSize(400, 800));
        QCOMPARE(photo.fullSize, QSize(400, 800));
        QCOMPARE(photo.image.size(), QSize(100, 200)); // decoded at a quarter
        // After turning, the red square lies at the top right: (90, 8) is red and (8, 8) is white.
        const QColor corner = photo.image.pixelColor(90, 8);
        QVERIFY(corner.red() > 200 && corner.green() < 80);
        QVERIFY(photo.image.pixelColor(8, 8).green() > 200);
        // An empty callback decodes at full size.
        const LoadedPhoto whole = source.load(path, {});
        QCOMPARE(whole.image.size(), QSize(400, 800));
        // A missing file sets an error text rather than failing silently, and a directory has no
        // valid picture size.
        QVERIFY(!source.load(dir_.filePath(QStringLiteral("none.jpg")), {}).error.isEmpty());
        QVERIFY(!source.pictureSize(dir_.path()).isValid());
    }
};

// Runs the tests under a QCoreApplication; every painting here targets a QImage, so no window
// system is needed.
QTEST_GUILESS_MAIN(TestShapeCollage)
#include "tst_shapecollage.moc"
