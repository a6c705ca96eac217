// The shape collage as a plan: the pixels a plan renders to are the pixels
// the engine made before planning and rendering were split, for any thread count.

#include "engine/ShapeCollage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

namespace {

// A plan file around the given photos (a JSON list's contents) and page.
QByteArray
PlanText(const QString &photos,
         const QString &page = QStringLiteral(R"("page": {"width": 200, "height": 100, "dpi": 96})"))
{
    return QStringLiteral(R"({"format": "montavigo-collage-plan", "version": 1, %1,
"photos": [%2]})")
        .arg(page, photos)
        .toUtf8();
}

// The single photo entry the bad-plan rows start from. It holds "40" only in its height and "10"
// only in x and y, so plain text replacement can target one field.
const QString kPhoto =
    QStringLiteral(R"({"file": "a.jpg", "x": 10, "y": 10, "width": 50, "height": 40, "stack": 0})");
// The second entry takes stack 1 next to kPhoto's 0, which gives a gap-free order. Its only "1}"
// is the stack's closing brace, and its only "50" is the width, so the rows rewrite exactly one
// field.
const QString kPhoto1 =
    QStringLiteral(R"({"file": "b.jpg", "x": 20, "y": 0, "width": 50, "height": 40, "stack": 1})");

QByteArray Digest(const QImage &image)
{
    // Hashes each scan line's first width*4 bytes, so any row padding is left out. This assumes a
    // 4-byte pixel format such as ARGB32 or RGB32.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(
            QByteArrayView(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4));
    // Only the first 16 hex characters (8 bytes of the SHA-256) are kept and compared against the
    // fixed strings in the tests.
    return hash.result().toHex().left(16);
}

} // namespace

// Every test shares the photos written once by initTestCase. Each test builds its own cache,
// source, background and control, so no render state carries from one test to the next.
class TestCollagePlan : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Seven paths: p0..p3, then the never-written gone.jpg at index 4, then p4 and p5 at indices 5
    // and 6.
    QStringList photos_; // six small pictures, landscape and portrait, and one that has gone

    // Fixes every option and varies only the seed, so a digest depends on the seed alone. It
    // copies photos_, so it is only valid after initTestCase has run.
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
        // The shape is a black ellipse filling a transparent 100x90 image, shown at its own size
        // at (30,15).
        QImage shape(100, 90, QImage::Format_ARGB32);
        shape.fill(Qt::transparent);
        QPainter p(&shape);
        p.setBrush(Qt::black);
        p.drawEllipse(shape.rect());
        // The painter is ended before the image is copied into the input, so all drawing is
        // finished by then.
        p.end();
        in.shapePicture = shape;
        in.shapePosition = QPoint(30, 15);
        in.shapeDisplaySize = shape.size();
        in.libraryFiles = photos_;
        in.seed = seed;
        in.dpi = 96;
        return in;
    }

    // Runs planning and rendering together through CreateShapeCollage. It uses the same background
    // colour, source setup and silent log as Render, so the two differ only in whether a plan is
    // made first.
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

    // Renders an existing plan with the same setup as Create. A digest match between the two
    // therefore comes from the plan alone.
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
        // Even and odd indices alternate jpg and png. Indices 0 and 3 are 48x64 portraits and the
        // rest are 64x48 landscapes. For example, i=4 gives a 64x48 p4.jpg with hue 200 and a
        // rectangle of hue 20.
        for (int i = 0; i < 6; ++i) {
            QImage img(i % 3 ? 64 : 48, i % 3 ? 48 : 64, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 50, 180, 230));
            QPainter p(&img);
            p.fillRect(6, 8, 20, 14, QColor::fromHsv((i * 50 + 180) % 360, 255, 110));
            p.end();
            // With a null format, save picks the format from the suffix. The quality of 90 matters
            // for the jpg files.
            const QString path = dir_.filePath(QStringLiteral("p%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"));
            QVERIFY(img.save(path, nullptr, 90));
            photos_ << path;
            // The missing file is listed after p3 but never written, so every collage meets one
            // file that does not exist.
            if (i == 3)
                photos_ << dir_.filePath(QStringLiteral("gone.jpg"));
        }
    }

    // Digests of the collages the engine made before it was split into planning and rendering.
    void sameCollageAsBefore_data()
    {
        // Each row pairs a seed with the digest that every path in sameCollageAsBefore must
        // reproduce.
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
        // One thread and two threads must give identical pixels.
        for (int threads : {1, 2}) {
            const CollageResult r = Create(Input(seed), threads);
            QCOMPARE(r.outcome, CollageOutcome::Completed);
            QCOMPARE(Digest(r.image), digest);
        }
        // With faces kept visible switched off, a face finder at hand changes nothing.
        ShapeCollageInput off = Input(seed);
        // The face finder is attached but keepFaces is off, so the result must still match the
        // digest.
        off.options.keepFaces = false;
        off.faceFinder = std::make_shared<FaceFinder>(DefaultFaceDetectorFiles(), QString());
        QCOMPARE(Digest(Create(off, 2).image), digest);
        // The plan alone renders the same pixels, for any thread count.
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        const ShapeCollageInput in = Input(seed);
        ShapeCollagePlan planned = PlanShapeCollage(in, source);
        QVERIFY(planned.ok);
        // Planning is split into PlanShapeCollage and PlanCollagePhotos here, and the plan is then
        // rendered without the input.
        const CollagePlan plan = PlanCollagePhotos(planned, in, false);
        // The plan has exactly one entry per placement.
        QCOMPARE(plan.photos.size(), planned.placement.count());
        for (int threads : {1, 2}) {
            const CollageResult r = Render(plan, threads);
            QCOMPARE(r.outcome, CollageOutcome::Completed);
            QCOMPARE(Digest(r.image), digest);
            // The picture that had gone is named, and the rest is drawn.
            QCOMPARE(r.badFiles, QStringList{photos_[4]});
            // Each planned photo is counted exactly once, either as placed or as missing.
            QCOMPARE(r.placed + r.missing, int(plan.photos.size()));
        }
    }

    // A collage of video frames whose first frames cannot be taken: the frames' varied hues follow
    // the same random sequence as before.
    void videoCollageAsBefore()
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background(QColor(240, 235, 220));
        CollageControl control;
        control.threads = 2;
        control.log = [](const QString &) {};
        // Counts calls to the frame callback across the whole render. It is captured by reference
        // so the lambda can change it.
        int asked = 0;
        const CollageResult r = CreateShapeCollage(Input(7), background, source, control, {}, [&](double at) {
            // The first two calls return a null image, which the render counts as two missing
            // frames.
            if (++asked <= 2)
                return QImage();
            QImage frame(64, 48, QImage::Format_RGB32);
            // The hue comes from the requested position, e.g. at=0.5 gives hue 150, so the frame
            // pixels depend only on where they are taken.
            frame.fill(QColor::fromHsv(int(at * 300), 200, 220));
            return frame;
        });
        QCOMPARE(r.missing, 2);
        // The digest also fixes the hues drawn for the varied effect, so the random sequence must
        // be consumed in the same order.
        QCOMPARE(Digest(r.image), QByteArray("506a5d7dbfeab9fa"));
    }

    // A video collage's plan keeps the hues drawn for its frames and the video they come from:
    // drawn again, alone or read back from its file, it gives the same pixels.
    void videoPlanDrawsTheSameAgain()
    {
        // Unlike the callback in videoCollageAsBefore, this one never fails, and its output
        // depends only on at, so repeating the same positions repeats the pixels.
        const auto frames = [](double at) {
            QImage frame(64, 48, QImage::Format_RGB32);
            frame.fill(QColor::fromHsv(int(at * 300), 200, 220));
            return frame;
        };
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background(QColor(240, 235, 220));
        CollageControl control;
        control.log = [](const QString &) {};
        const ShapeCollageInput in = Input(7);
        ShapeCollagePlan planned = PlanShapeCollage(in, source);
        // Renders the plan just produced, with the thread count left at the control's default.
        const CollageResult made = RenderShapeCollage(planned, in, background, source, control, frames);
        QCOMPARE(made.outcome, CollageOutcome::Completed);
        // The video path and duration are set on a copy of the plan and must survive
        // WriteCollagePlan followed by ReadCollagePlan.
        CollagePlan plan = planned.collage;
        plan.video = QStringLiteral("/videos/trip.mp4");
        plan.videoDurationUs = 2'500'000;
        CollagePlan back;
        QString error;
        QVERIFY2(ReadCollagePlan(WriteCollagePlan(plan), &back, &error), qPrintable(error));
        QCOMPARE(back.video, plan.video);
        QCOMPARE(back.videoDurationUs, plan.videoDurationUs);
        // Both the plan in memory and the one read back must match the first render.
        for (const CollagePlan &again : {plan, back}) {
            const CollageResult r = RenderCollagePlan(again, background, source, control, frames);
            QCOMPARE(r.outcome, CollageOutcome::Completed);
            QCOMPARE(Digest(r.image), Digest(made.image));
        }
    }

    // A plan remembers each file's size and time: a file changed since is drawn as it is now and
    // named, one that has gone is left out and named, and the rest is drawn as planned.
    void changedAndMissingPhotosAreNamed()
    {
        // Copies go into a separate directory so that touching, overwriting and deleting them
        // leaves photos_ intact for the other tests.
        QTemporaryDir own;
        QStringList files;
        // Index 4, the missing path, is skipped, so all five copies exist when planning.
        for (int i : {0, 1, 2, 3, 5}) {
            const QString copy = own.filePath(QFileInfo(photos_[i]).fileName());
            QVERIFY(QFile::copy(photos_[i], copy));
            files << copy;
        }
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        ShapeCollageInput in = Input(2024);
        in.libraryFiles = files;
        ShapeCollagePlan planned = PlanShapeCollage(in, source);
        const CollagePlan plan = PlanCollagePhotos(planned, in, false);
        // Each planned photo must record a positive file size and modification time.
        QVERIFY(std::all_of(plan.photos.cbegin(), plan.photos.cend(),
                            [](const PlannedPhoto &p) { return p.fileBytes > 0 && p.fileModified > 0; }));
        // The digest is taken while every file still matches the plan, and no file is reported as
        // changed yet.
        const QByteArray asMade = Digest(Render(plan, 2).image);
        QCOMPARE(ChangedPlanFiles(plan), QStringList());

        // The same size, another time: changed all the same.
        QFile touched(files[1]);
        // The file must be open for setFileTime to work. Its content stays the same; only its time
        // moves back an hour.
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                    QFileDevice::FileModificationTime));
        touched.close();
        QImage other(64, 48, QImage::Format_RGB32);
        other.fill(Qt::darkMagenta);
        // Overwrites files[2] with a different picture, in the format chosen by its suffix, so
        // both its size and its time differ.
        QVERIFY(other.save(files[2]));
        // The removed file must count as bad, not as changed.
        QVERIFY(QFile::remove(files[3]));

        QStringList lines;
        CollageControl control;
        control.log = [&lines](const QString &line) { lines << line; };
        PlainBackground background(QColor(240, 235, 220));
        const CollageResult r = RenderCollagePlan(plan, background, source, control);
        QCOMPARE(r.outcome, CollageOutcome::Completed);
        // The touched file and the rewritten file are both reported, in this order, even though
        // the touched file's bytes are unchanged.
        QCOMPARE(r.changedFiles, (QStringList{files[1], files[2]}));
        QCOMPARE(r.badFiles, QStringList{files[3]});
        QVERIFY(Digest(r.image) != asMade);
        // Something is still drawn, and every planned photo is counted once as placed or missing.
        QVERIFY(r.placed > 0 && r.placed + r.missing == int(plan.photos.size()));
        // The result's summary line must be exactly what ChangedFilesLine builds from the list,
        // and it must name the rewritten file. Both this line and the left-out line must reach the
        // log.
        QCOMPARE(r.changedLine, ChangedFilesLine(r.changedFiles));
        QVERIFY(r.changedLine.contains(QFileInfo(files[2]).fileName()));
        QVERIFY(lines.contains(r.changedLine));
        QVERIFY(lines.contains(r.leftOutLine));

        // A plan that recorded nothing of its files (an older one) notices no change.
        CollagePlan older = plan;
        // A value of -1 for both fields means nothing was recorded, so no file can be reported as
        // changed even though three files were altered.
        for (PlannedPhoto &p : older.photos)
            p.fileBytes = p.fileModified = -1;
        QCOMPARE(ChangedPlanFiles(older), QStringList());
    }

    // The plan file keeps everything rendering needs: what it reads back renders the same pixels.
    void planFileRoundTrip()
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        const ShapeCollageInput in = Input(2024);
        ShapeCollagePlan planned = PlanShapeCollage(in, source);
        CollagePlan plan = PlanCollagePhotos(planned, in, false);
        // 2^60+3 needs 61 significant bits. A double near 2^60 has a spacing of 256, so the +3
        // would be lost if the seed went through a JSON number.
        plan.seed = (quint64(1) << 60) + 3; // beyond what a JSON number keeps exactly
        plan.design.project = QStringLiteral("/designs/trip.xml");
        plan.design.colour = QColor(12, 34, 56);
        plan.photos[2].pinned = true;
        const QByteArray text = WriteCollagePlan(plan);
        CollagePlan back;
        QString error;
        QStringList notes;
        // Reading the plan must produce no notes, and writing it again must reproduce the text
        // byte for byte.
        QVERIFY2(ReadCollagePlan(text, &back, &error, &notes), qPrintable(error));
        QCOMPARE(notes, QStringList());
        QCOMPARE(WriteCollagePlan(back), text);
        QCOMPARE(back.seed, plan.seed);
        QCOMPARE(back.design.colour, plan.design.colour);
        QVERIFY(back.photos[2].pinned);
        // The changed seed, project, colour and pin leave the pixels exactly as rendered for seed
        // 2024 in sameCollageAsBefore.
        QCOMPARE(Digest(Render(back, 2).image), QByteArray("74d59ded6f89528b"));

        // The stacking order decides what lies on top, not the order of the list.
        std::reverse(back.photos.begin(), back.photos.end());
        QCOMPARE(Digest(Render(back, 1).image), QByteArray("74d59ded6f89528b"));
        for (PlannedPhoto &photo : back.photos)
            photo.stack = int(back.photos.size()) - 1 - photo.stack;
        QVERIFY(Digest(Render(back, 1).image) != QByteArray("74d59ded6f89528b"));

        // A damaged picture is left out and named; the rest is drawn.
        const QString damaged = dir_.filePath(QStringLiteral("damaged.jpg"));
        QFile f(damaged);
        // A file with a handful of bytes, written to look like a picture that cannot be decoded.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("\xff\xd8 not much of a picture") > 0);
        f.close();
        // The damaged file replaces the first photo of plan, not of back, so the stacking changes
        // above do not affect this render.
        plan.photos[0].file = damaged;
        const CollageResult r = Render(plan, 2);
        QCOMPARE(r.outcome, CollageOutcome::Completed);
        // The damaged file is listed ahead of the missing one. The unreadable count of 1 shows
        // that only the damaged file is counted there, not the file that was never written.
        QCOMPARE(r.badFiles, (QStringList{damaged, photos_[4]}));
        QCOMPARE(r.unreadable, 1);
        QVERIFY(r.placed > 0);
    }

    void badPlans_data()
    {
        QTest::addColumn<QByteArray>("text");
        // An empty error means the text must be read successfully, producing exactly the note in
        // the next column.
        QTest::addColumn<QString>("error"); // empty: read, with the note
        QTest::addColumn<QString>("note");
        // kPhoto without its closing brace, so a row can append fields and then close the object
        // itself.
        const QString p = kPhoto.chopped(1);
        QTest::newRow("not JSON") << QByteArray("{\n\"format\": \n") << "line 3"
                                  << "";
        // NaN is not valid JSON, so this fails while parsing, on the photos line.
        QTest::newRow("NaN") << PlanText(p + R"(, "rotation": NaN})") << "line 2"
                             << "";
        QTest::newRow("a list") << QByteArray("[1, 2]") << "no JSON object"
                                << "";
        QTest::newRow("other format") << QByteArray(R"({"format": "x", "version": 1})") << "format: \"x\""
                                      << "";
        QTest::newRow("newer version")
            << PlanText(kPhoto).replace("\"version\": 1", "\"version\": 7") << "version: 7 is newer"
            << "";
        QTest::newRow("no page") << QByteArray(
                                        R"({"format": "montavigo-collage-plan", "version": 1, "photos": []})")
                                 << "page: missing"
                                 << "";
        QTest::newRow("negative page") << PlanText(kPhoto, R"("page": {"width": -5, "height": 100})")
                                       << "page.width: -5 is outside 1..20000"
                                       << "";
        // The message prints the value as 1e+12, the form a double takes when converted to text.
        QTest::newRow("huge page") << PlanText(kPhoto, R"("page": {"width": 100, "height": 1e12})")
                                   << "page.height: 1e+12 is outside"
                                   << "";
        QTest::newRow("no photos") << PlanText(kPhoto).replace("\"photos\"", "\"pictures\"")
                                   << "photos: missing"
                                   << "";
        QTest::newRow("photo no object") << PlanText("3") << "photos: photo 0: an object was expected"
                                         << "";
        QTest::newRow("no file") << PlanText(kPhoto + ", " +
                                             QString(kPhoto1).replace("\"file\": \"b.jpg\", ", ""))
                                 << "photos[1].file: missing"
                                 << "";
        // Only the width of the second photo becomes -50. Widths are bounded to 1..400.
        QTest::newRow("negative size") << PlanText(kPhoto + ", " + QString(kPhoto1).replace("50", "-50"))
                                       << "photos[1].width: -50 is outside 1..400"
                                       << "";
        // 401 is one past the upper bound of 400 for a box side.
        QTest::newRow("box past the bound")
            << PlanText(QString(kPhoto).replace("40", "401")) << "photos[0].height: 401 is outside 1..400"
            << "";
        QTest::newRow("text for a number") << PlanText(QString(kPhoto).replace("\"x\": 10", "\"x\": \"ten\""))
                                           << "photos[0].x: a number was expected, found text"
                                           << "";
        QTest::newRow("half a degree")
            << PlanText(p + R"(, "rotation": 12.5})") << "photos[0].rotation: 12.5 is not a whole number"
            << "";
        QTest::newRow("hue draw") << PlanText(p + R"(, "effect": {"type": 4, "hueDraw": 400}})")
                                  << "photos[0].effect.hueDraw: 400 is outside 0..359"
                                  << "";
        QTest::newRow("shadow beyond the box") << PlanText(p + R"(, "shadow": {"radius": 51}})")
                                               << "photos[0].shadow.radius: 51 is outside 0..50"
                                               << "";
        QTest::newRow("file and video")
            << PlanText(p + R"(, "video": 0.5})") << "photos[0].video: a photo is a file"
            << "";
        // Changing "1}" to "0}" gives both photos stack 0, which is refused.
        QTest::newRow("same stack twice") << PlanText(kPhoto + ", " + QString(kPhoto1).replace("1}", "0}"))
                                          << "photos[1].stack: 0 is also the stack of photos[0]"
                                          << "";
        // 7230 is 20*360+30, so it is read with a note as 30 degrees instead of being refused.
        QTest::newRow("huge rotation") << PlanText(p + R"(, "rotation": 7230})") << ""
                                       << "photos[0].rotation: 7230 taken as 30";
        // Stacks 0 and 9 are accepted with a note and renumbered 0 and 1, keeping their order.
        QTest::newRow("stacking gaps")
            << PlanText(kPhoto + ", " + QString(kPhoto1).replace("1}", "9}")) << ""
            << "photos: the stacking order had gaps; renumbered 0..1 in the same order";
        QTest::newRow("unknown field") << PlanText(p + R"(, "sparkle": true})") << ""
                                       << "photos[0].sparkle: unknown field, ignored";
        QTest::newRow("file size negative")
            << PlanText(p + R"(, "source": {"bytes": -1, "modified": "2026-01-02T03:04:05.000Z"}})")
            << "photos[0].source.bytes: -1 is no file size"
            << "";
        QTest::newRow("file time no date")
            << PlanText(p + R"(, "source": {"bytes": 10, "modified": "yesterday"}})")
            << "photos[0].source.modified: \"yesterday\" is no date and time"
            << "";
        // An empty video object is inserted ahead of the photos key, so the video section is
        // checked and refused for lacking a file.
        QTest::newRow("video without file")
            << PlanText(kPhoto).replace("\"photos\"", "\"video\": {}, \"photos\"") << "video.file: missing"
            << "";
        QTest::newRow("video length out of range")
            << PlanText(kPhoto).replace("\"photos\"",
                                        "\"video\": {\"file\": \"v.mp4\", \"duration\": -3}, \"photos\"")
            << "video.duration: -3 is outside"
            << "";
        // Found by fuzzing: a length past any integer was converted before it was refused.
        QTest::newRow("video length past any integer")
            << PlanText(kPhoto).replace("\"photos\"",
                                        "\"video\": {\"file\": \"v.mp4\", \"duration\": 1e96}, \"photos\"")
            << "video.duration: 1e+96 is outside"
            << "";
    }
    void badPlans()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QFETCH(QString, note);
        CollagePlan plan;
        QString why;
        QStringList notes;
        // The plan is passed in freshly constructed, so after a refusal its photo list must still
        // be empty.
        const bool read = ReadCollagePlan(text, &plan, &why, &notes);
        if (!error.isEmpty()) {
            QVERIFY(!read);
            QVERIFY2(why.contains(error), qPrintable(why));
            QVERIFY(plan.photos.isEmpty());
            return;
        }
        QVERIFY2(read, qPrintable(why));
        QCOMPARE(notes, QStringList{note});
        // After any renumbering, the photo at drawing position i must have stack i, so the stacks
        // run 0..n-1.
        for (int i = 0; i < int(plan.photos.size()); ++i)
            QCOMPARE(plan.photos[DrawingOrder(plan)[i]].stack, i);
    }
};

// Runs the tests without a GUI application. Images and painting on images need none.
QTEST_GUILESS_MAIN(TestCollagePlan)
#include "tst_collageplan.moc"
