// Faces stay whole: the plan adjustment on small layouts with given face boxes,
// crops centred on faces, the plan file's face boxes, and the face search on a
// real group photo with boxes marked by hand: in the background, for callers at
// once, and without its plugin.

#include "engine/FaceFinder.h"
#include "engine/FaceLayout.h"
#include "engine/ShapeCollage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <thread>
#include <vector>

using namespace mtv;

Q_DECLARE_METATYPE(mtv::CollagePlan)

namespace {

// A square 100 x 100 picture drawn in a 100 x 100 box with its top left at (x, y).
PlannedPhoto Photo(const QString &file, int x, int y, int stack, int rotation = 0)
{
    PlannedPhoto p;
    p.file = file;
    p.x = x;
    p.y = y;
    p.width = p.height = 100;
    p.stack = stack;
    p.rotation = rotation;
    return p;
}

PictureFaces Faces(const QList<QRectF> &boxes)
{
    return {QSize(100, 100), boxes};
}

const QRectF kCentre(0.4, 0.35, 0.2, 0.25);
const QRectF kRight(0.72, 0.4, 0.2, 0.2);
const QRectF kLeft(0.08, 0.4, 0.2, 0.2);

// The hand-marked faces of the group photos in dlib's examples (Debian's libdlib19.1).
const QString kMarkedPhotos = QStringLiteral("/usr/share/doc/libdlib19.1/examples/faces");

double Overlap(const QRectF &a, const QRectF &b)
{
    const QRectF i = a & b;
    const double u = a.width() * a.height() + b.width() * b.height() - i.width() * i.height();
    return i.isEmpty() ? 0 : i.width() * i.height() / u;
}

} // namespace

class TestFaces : public QObject {
    Q_OBJECT

private slots:
    void adjustmentKeepsFacesVisible_data()
    {
        QTest::addColumn<CollagePlan>("plan");
        QTest::addColumn<int>("hiddenBefore");
        QTest::addColumn<int>("hiddenAfter");

        CollagePlan base;
        base.width = 400;
        base.height = 200;
        {
            // The photo drawn later lies over the face of the one below it.
            CollagePlan p = base;
            p.photos = {Photo("face.jpg", 50, 50, 0), Photo("plain.jpg", 90, 60, 1)};
            p.faces.insert("face.jpg", Faces({kCentre}));
            QTest::newRow("covered by a later photo") << p << 1 << 0;
        }
        {
            // Half of the face lies left of the page: a move of 25 pixels at most brings it in.
            CollagePlan p = base;
            p.photos = {Photo("face.jpg", -45, 50, 0)};
            p.faces.insert("face.jpg", Faces({kCentre}));
            QTest::newRow("cut by the page edge") << p << 1 << 0;
        }
        {
            // Each photo's face lies under the other one: no order shows both, but the faceless
            // photo's free place does.
            CollagePlan p = base;
            p.photos = {Photo("a.jpg", 0, 50, 0), Photo("b.jpg", 60, 50, 1), Photo("plain.jpg", 290, 50, 2)};
            p.faces.insert("a.jpg", Faces({kRight}));
            p.faces.insert("b.jpg", Faces({kLeft}));
            QTest::newRow("crossed faces, a free place to trade") << p << 1 << 0;
        }
        {
            // Two photos in one place, each with a face in its middle: neither a quarter-box move
            // nor a trade of pictures parts them, so one face must go, and only one.
            CollagePlan p = base;
            p.photos = {Photo("a.jpg", 150, 50, 0), Photo("b.jpg", 150, 50, 1)};
            p.faces.insert("a.jpg", Faces({kCentre}));
            p.faces.insert("b.jpg", Faces({kCentre}));
            QTest::newRow("one place, nowhere to go") << p << 1 << 1;
        }
        {
            // Crossed faces a little apart: no order shows both, moving the two aside does.
            CollagePlan p = base;
            p.photos = {Photo("a.jpg", 0, 50, 0), Photo("b.jpg", 60, 50, 1)};
            p.faces.insert("a.jpg", Faces({kRight}));
            p.faces.insert("b.jpg", Faces({kLeft}));
            QTest::newRow("crossed faces, moved apart") << p << 1 << 0;
        }
        {
            // Two photos with faces in the middle of a crowd of faceless ones: only a trade of
            // pictures with the free photo on top shows the covered face.
            CollagePlan p = base;
            p.photos = {Photo("a.jpg", 100, 50, 0), Photo("b.jpg", 110, 55, 1), Photo("plain.jpg", 290, 50, 2)};
            p.faces.insert("a.jpg", Faces({kCentre}));
            p.faces.insert("b.jpg", Faces({kCentre}));
            QTest::newRow("stacked faces, one trade") << p << 1 << 0;
        }
        {
            // Five photos in a row, each drawn over the face of the one before it: the reverse
            // order shows every face.
            CollagePlan p = base;
            for (int i = 0; i < 5; ++i) {
                const QString f = QStringLiteral("f%1.jpg").arg(i);
                p.photos.append(Photo(f, 20 + i * 60, 40, i));
                p.faces.insert(f, Faces({kRight}));
            }
            QTest::newRow("a chain of covers") << p << 4 << 0;
        }
        {
            // A photo too far over the edge for a quarter-cell move keeps its face cut.
            CollagePlan p = base;
            p.photos = {Photo("face.jpg", -80, 50, 0)};
            p.faces.insert("face.jpg", Faces({kCentre}));
            QTest::newRow("too far out to move") << p << 1 << 1;
        }
    }
    void adjustmentKeepsFacesVisible()
    {
        QFETCH(CollagePlan, plan);
        QFETCH(int, hiddenBefore);
        QFETCH(int, hiddenAfter);
        QCOMPARE(CheckFaces(plan).hidden, hiddenBefore);
        const CollagePlan before = plan;
        const FaceCheck check = KeepFacesVisible(plan);
        QCOMPARE(check.hidden, hiddenAfter);
        // The check the adjustment reports is the plan's own.
        QCOMPARE(CheckFaces(plan).hidden, hiddenAfter);
        QCOMPARE(check.hiddenFiles.size() > 0, hiddenAfter > 0);
        // Stacking stays a permutation; photos move by a quarter of their box at most, and every
        // picture stays in the collage.
        QList<int> stacks, files;
        QStringList pictures, picturesBefore;
        for (int i = 0; i < int(plan.photos.size()); ++i) {
            stacks.append(plan.photos[i].stack);
            QVERIFY(std::abs(plan.photos[i].x - before.photos[i].x) <= 25);
            QVERIFY(std::abs(plan.photos[i].y - before.photos[i].y) <= 25);
            pictures.append(plan.photos[i].file);
            picturesBefore.append(before.photos[i].file);
        }
        std::sort(stacks.begin(), stacks.end());
        for (int i = 0; i < int(stacks.size()); ++i)
            QCOMPARE(stacks[i], i);
        pictures.sort();
        picturesBefore.sort();
        QCOMPARE(pictures, picturesBefore);
    }

    // Two photos with faces on both sides, each over a face of the other: only moving them apart
    // shows all four faces, and only where their limits let them go.
    void movesStayWithinTheirLimits_data()
    {
        QTest::addColumn<int>("maxShift");
        QTest::addColumn<bool>("shape");
        QTest::addColumn<int>("hiddenAfter");
        QTest::newRow("a quarter box, no shape") << -1 << false << 0;
        QTest::newRow("a tenth of the box") << 10 << false << 1;
        QTest::newRow("a shape as large as the two") << -1 << true << 1;
    }
    void movesStayWithinTheirLimits()
    {
        QFETCH(int, maxShift);
        QFETCH(bool, shape);
        QFETCH(int, hiddenAfter);
        CollagePlan plan;
        plan.width = 400;
        plan.height = 200;
        plan.photos = {Photo("a.jpg", 100, 50, 0), Photo("b.jpg", 160, 50, 1)};
        plan.faces.insert("a.jpg", Faces({kLeft, kRight}));
        plan.faces.insert("b.jpg", Faces({kLeft, kRight}));
        FaceMoveLimits limits;
        limits.maxShift = maxShift;
        if (shape) {
            // Black exactly under the two photos, at half the page's size.
            limits.shape = QImage(200, 100, QImage::Format_Grayscale8);
            limits.shape.fill(255);
            QPainter(&limits.shape).fillRect(QRect(50, 25, 80, 50), Qt::black);
        }
        const CollagePlan before = plan;
        QCOMPARE(CheckFaces(plan).hidden, 1);
        QCOMPARE(KeepFacesVisible(plan, limits).hidden, hiddenAfter);
        const int limit = maxShift >= 0 ? maxShift : 25;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(std::abs(plan.photos[i].x - before.photos[i].x) <= limit);
            QVERIFY(std::abs(plan.photos[i].y - before.photos[i].y) <= limit);
            if (shape)
                QCOMPARE(QPoint(plan.photos[i].x, plan.photos[i].y), QPoint(before.photos[i].x, before.photos[i].y));
        }
    }

    // People stay upright: a photo with faces turns by 45 degrees at most, a photo without keeps its turn.
    void photosWithFacesStayUpright()
    {
        CollagePlan plan;
        plan.width = 600;
        plan.height = 300;
        plan.photos = {Photo("face.jpg", 100, 100, 0, 78), Photo("plain.jpg", 400, 100, 1, -80),
                       Photo("other.jpg", 250, 100, 2, -60)};
        plan.faces.insert("face.jpg", Faces({kCentre}));
        plan.faces.insert("other.jpg", Faces({kCentre}));
        plan.faces.insert("plain.jpg", Faces({}));
        KeepFacesVisible(plan);
        QCOMPARE(plan.photos[0].rotation, 45);
        QCOMPARE(plan.photos[1].rotation, -80);
        QCOMPARE(plan.photos[2].rotation, -45);
    }

    // Without faces the plan is left exactly as it was.
    void planWithoutFacesIsUntouched()
    {
        CollagePlan plan;
        plan.width = 300;
        plan.height = 200;
        plan.photos = {Photo("a.jpg", -40, 10, 1, 70), Photo("b.jpg", 30, 20, 0, -10)};
        plan.faces.insert("a.jpg", Faces({}));
        const QByteArray before = WriteCollagePlan(plan);
        QCOMPARE(KeepFacesVisible(plan).faces, 0);
        QCOMPARE(WriteCollagePlan(plan), before);
    }

    void cropCoversTheFaces_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QList<QRectF>>("faces");
        QTest::addColumn<QList<int>>("kept"); // the faces the crop must hold whole
        QTest::addColumn<QRect>("crop");

        const QList<QRectF> none;
        QTest::newRow("no faces: the centre")
            << QSize(300, 200) << QSizeF(1, 1) << none << QList<int>{} << QRect(50, 0, 200, 200);
        QTest::newRow("face at the left border")
            << QSize(300, 200) << QSizeF(1, 1) << QList<QRectF>{{0.0, 0.2, 0.12, 0.2}} << QList<int>{0}
            << QRect(0, 0, 200, 200);
        QTest::newRow("face at the right border, portrait box")
            << QSize(300, 200) << QSizeF(2, 3) << QList<QRectF>{{0.85, 0.3, 0.15, 0.2}} << QList<int>{0}
            << QRect(167, 0, 133, 200);
        QTest::newRow("two faces that fit together")
            << QSize(400, 200) << QSizeF(1, 1) << QList<QRectF>{{0.05, 0.3, 0.1, 0.2}, {0.4, 0.3, 0.1, 0.2}}
            << QList<int>{0, 1} << QRect(10, 0, 200, 200);
        QTest::newRow("too far apart: the larger face")
            << QSize(400, 100) << QSizeF(1, 1) << QList<QRectF>{{0.02, 0.2, 0.05, 0.3}, {0.8, 0.1, 0.15, 0.6}}
            << QList<int>{1} << QRect(295, 0, 100, 100);
        QTest::newRow("a group that does not fit with the larger face: the larger group")
            << QSize(600, 200) << QSizeF(1, 1)
            << QList<QRectF>{{0.02, 0.3, 0.1, 0.3},
                             {0.6, 0.4, 0.05, 0.15},
                             {0.7, 0.4, 0.05, 0.15},
                             {0.8, 0.4, 0.05, 0.15}}
            << QList<int>{1, 2, 3} << QRect(318, 0, 200, 200);
        QTest::newRow("a face the centre holds: the centre, so people the search missed stay")
            << QSize(400, 200) << QSizeF(1, 1) << QList<QRectF>{{0.3, 0.3, 0.05, 0.1}} << QList<int>{0}
            << QRect(100, 0, 200, 200);
        QTest::newRow("a tall picture cropped wide")
            << QSize(200, 600) << QSizeF(2, 1) << QList<QRectF>{{0.3, 0.05, 0.3, 0.1}} << QList<int>{0}
            << QRect(0, 15, 200, 100);
    }
    void cropCoversTheFaces()
    {
        QFETCH(QSize, picture);
        QFETCH(QSizeF, box);
        QFETCH(QList<QRectF>, faces);
        QFETCH(QList<int>, kept);
        QFETCH(QRect, crop);
        const QRect got = FaceCentredCrop(picture, box, faces);
        QCOMPARE(got, crop);
        for (int k : kept) {
            const QRectF f = faces[k];
            const QRectF inPixels(f.x() * picture.width(), f.y() * picture.height(),
                                  f.width() * picture.width(), f.height() * picture.height());
            QVERIFY2(QRectF(got).adjusted(-0.5, -0.5, 0.5, 0.5).contains(inPixels),
                     qPrintable(QString::number(k)));
        }
    }

    // The plan file keeps the face boxes; a plan without them reads and writes as before.
    void planFileKeepsFaceBoxes()
    {
        CollagePlan plan;
        plan.width = 300;
        plan.height = 200;
        plan.photos = {Photo("a.jpg", 0, 0, 0)};
        const QByteArray without = WriteCollagePlan(plan);
        QVERIFY(!without.contains("\"faces\""));
        plan.faces.insert("a.jpg", {QSize(640, 480), {QRectF(0.25, 0.125, 0.125, 0.25)}});
        plan.faces.insert("b.jpg", {QSize(10, 20), {}});
        CollagePlan back;
        QString error;
        QVERIFY2(ReadCollagePlan(WriteCollagePlan(plan), &back, &error), qPrintable(error));
        QCOMPARE(back.faces, plan.faces);

        QByteArray bad = WriteCollagePlan(plan);
        bad.replace("0.125", "1.5");
        QVERIFY(!ReadCollagePlan(bad, &back, &error));
        QVERIFY2(error.startsWith(QStringLiteral("faces[0].boxes: box 0")), qPrintable(error));
    }

    // The cache file: read back as written, refused when it is for another version of the photo
    // or damaged in any way.
    void cacheEntries()
    {
        const PictureFaces faces{QSize(4000, 3000),
                                 {QRectF(0.1, 0.2, 0.05, 0.07), QRectF(0.5, 0.5, 0.25, 0.25)}};
        const QString key = QStringLiteral("/photos/a b.jpg\n123 456");
        const QByteArray text = WriteFaceCacheEntry(key, faces);
        PictureFaces back;
        QVERIFY(ReadFaceCacheEntry(text, key, &back));
        QCOMPARE(back.picture, faces.picture);
        QCOMPARE(back.boxes.size(), 2);
        QVERIFY(Overlap(back.boxes[1], faces.boxes[1]) > 0.999);
        QVERIFY(!ReadFaceCacheEntry(text, QStringLiteral("/photos/a b.jpg\n123 457"), &back));
        for (int cut = 0; cut < text.size() - 1; cut += 7)
            QVERIFY(!ReadFaceCacheEntry(text.left(cut), key, &back) || cut >= text.lastIndexOf('\n', -2) + 1);
        QByteArray garbled = text;
        garbled.replace("0.25", "nan");
        QVERIFY(!ReadFaceCacheEntry(garbled, key, &back));
    }

    // The search on a real group photo finds the faces marked by hand; the second search of the
    // same photo comes from the cache on disk; a damaged cache file is searched again.
    void findsTheMarkedFacesOfARealPhoto()
    {
        const QString photo = kMarkedPhotos + QStringLiteral("/2008_002506.jpg");
        QVERIFY2(QFile::exists(photo), "libdlib19.1's example photos are needed (scripts/setup.sh)");
        // Marked in testing.xml: three faces on a 500 x 375 photo.
        const QList<QRect> marked = {QRect(329, 78, 109, 109), QRect(224, 95, 91, 91),
                                     QRect(125, 65, 90, 91)};
        QTemporaryDir cache;
        {
            FaceFinder finder(DefaultFaceDetectorFiles(), cache.path());
            QVERIFY2(finder.available(), qPrintable(finder.unavailableReason()));
            const PictureFaces found = finder.faces(photo);
            QCOMPARE(found.picture, QSize(500, 375));
            QCOMPARE(finder.searches(), 1);
            for (const QRect &m : marked) {
                const QRectF truth(m.x() / 500.0, m.y() / 375.0, m.width() / 500.0, m.height() / 375.0);
                bool hit = false;
                for (const QRectF &b : found.boxes)
                    hit = hit || Overlap(b, truth) > 0.4;
                QVERIFY2(hit, qPrintable(QStringLiteral("face at %1, %2 not found").arg(m.x()).arg(m.y())));
            }
            QCOMPARE(found.boxes.size(), marked.size());
        }
        FaceFinder again(DefaultFaceDetectorFiles(), cache.path());
        const PictureFaces cached = again.faces(photo);
        QCOMPARE(again.searches(), 0);
        QCOMPARE(cached.boxes.size(), marked.size());

        const QStringList files = QDir(cache.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile damaged(cache.filePath(files.first()));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("montavigo-faces 1\ngarbage");
        damaged.close();
        FaceFinder third(DefaultFaceDetectorFiles(), cache.path());
        QCOMPARE(third.faces(photo).boxes.size(), marked.size());
        QCOMPARE(third.searches(), 1);
    }

    // A shape collage of group photos: with the option off, the finder at hand changes no pixel
    // and no face is looked for; with it on, the plan records the faces and hides fewer.
    void shapeCollageKeepsFacesOnlyWhenAsked()
    {
        QStringList library;
        for (const QString &f : QDir(kMarkedPhotos).entryList({QStringLiteral("2008_*.jpg")}, QDir::Files))
            library.append(kMarkedPhotos + QLatin1Char('/') + f);
        QVERIFY(library.size() >= 5);
        library = library.mid(0, 5);
        ShapeCollageInput in;
        in.options.amount = 10;
        in.options.randomSelection = false;
        in.collageWidth = 400;
        in.collageHeight = 300;
        in.layoutWidth = 200;
        in.layoutHeight = 150;
        QImage shape(150, 120, QImage::Format_ARGB32);
        shape.fill(Qt::transparent);
        QPainter painter(&shape);
        painter.setBrush(Qt::black);
        painter.drawEllipse(shape.rect());
        painter.end();
        in.shapePicture = shape;
        in.shapePosition = QPoint(25, 15);
        in.shapeDisplaySize = shape.size();
        in.libraryFiles = library;
        in.seed = 11;
        auto create = [](const ShapeCollageInput &input, CollagePlan *plan) {
            DecodedPhotoCache none(0);
            FilePhotoSource source(&none);
            PlainBackground background(QColor(250, 250, 250));
            CollageControl control;
            control.threads = 2;
            control.log = [](const QString &) {};
            ShapeCollagePlan planned = PlanShapeCollage(input, source);
            const CollageResult r = RenderShapeCollage(planned, input, background, source, control);
            *plan = planned.collage;
            return QCryptographicHash::hash(QByteArrayView(r.image.constBits(), r.image.sizeInBytes()),
                                            QCryptographicHash::Sha256);
        };
        QTemporaryDir cache;
        CollagePlan before, off, on;
        in.options.keepFaces = false;
        const QByteArray today = create(in, &before);
        auto finder = std::make_shared<FaceFinder>(DefaultFaceDetectorFiles(), cache.path());
        in.faceFinder = finder;
        QCOMPARE(create(in, &off), today);
        QCOMPARE(finder->searches(), 0);
        QCOMPARE(WriteCollagePlan(off), WriteCollagePlan(before));

        in.options.keepFaces = true;
        QVERIFY(create(in, &on) != today);
        QVERIFY(!on.faces.isEmpty());
        before.faces = on.faces;
        const FaceCheck was = CheckFaces(before), now = CheckFaces(on);
        QVERIFY(was.faces > 0);
        QVERIFY2(
            now.hidden < was.hidden,
            qPrintable(
                QStringLiteral("%1 of %2 hidden, before %3").arg(now.hidden).arg(now.faces).arg(was.hidden)));
    }

    // Without its data the finder says why and finds nothing; pictures it cannot read, grey or
    // tiny ones give no faces and no trouble.
    void missingDataAndOddPictures()
    {
        QTemporaryDir dir;
        FaceFinder missing({dir.filePath(QStringLiteral("none.xml"))}, dir.path());
        QVERIFY(!missing.available());
        QVERIFY(missing.unavailableReason().contains(QStringLiteral("none.xml")));
        QImage grey(40, 30, QImage::Format_Grayscale8);
        grey.fill(128);
        const QString greyFile = dir.filePath(QStringLiteral("grey.jpg"));
        QVERIFY(grey.save(greyFile));
        QCOMPARE(missing.faces(greyFile), PictureFaces{});

        // A data file that is not a cascade is noticed at the first search, and nothing is kept.
        const QString bad = dir.filePath(QStringLiteral("bad.xml"));
        QFile badFile(bad);
        QVERIFY(badFile.open(QIODevice::WriteOnly));
        badFile.write("<opencv_storage><cascade>nothing</cascade></opencv_storage>");
        badFile.close();
        QTemporaryDir badCache;
        FaceFinder unreadable({DefaultFaceDetectorFiles().first(), bad}, badCache.path());
        QCOMPARE(unreadable.faces(greyFile), PictureFaces{});
        QVERIFY(!unreadable.available());
        QVERIFY(unreadable.unavailableReason().contains(QStringLiteral("bad.xml")));
        QVERIFY(QDir(badCache.path()).isEmpty());

        FaceFinder finder(DefaultFaceDetectorFiles(), dir.path());
        QVERIFY(finder.available());
        const PictureFaces plain = finder.faces(greyFile);
        QCOMPARE(plain.picture, QSize(40, 30));
        QVERIFY(plain.boxes.isEmpty());
        QImage tiny(1, 1, QImage::Format_RGB32);
        tiny.fill(Qt::red);
        const QString tinyFile = dir.filePath(QStringLiteral("tiny.png"));
        QVERIFY(tiny.save(tinyFile));
        QVERIFY(finder.faces(tinyFile).boxes.isEmpty());
        const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("\xFF\xD8\xFF not a picture");
        b.close();
        QCOMPARE(finder.faces(broken), PictureFaces{});
        QCOMPARE(finder.faces(dir.filePath(QStringLiteral("gone.jpg"))), PictureFaces{});
    }

    // Photos searched in the background are answered from memory when a collage asks for
    // them, without a second search.
    void backgroundSearchAnswersTheCollage()
    {
        QStringList photos;
        for (const char *name : {"2008_002506.jpg", "2008_001322.jpg", "2009_004587.jpg"})
            photos << kMarkedPhotos + QLatin1Char('/') + QLatin1String(name);
        QVERIFY2(QFile::exists(photos.first()), "libdlib19.1's example photos are needed (scripts/setup.sh)");
        QTemporaryDir cache;
        FaceFinder finder(DefaultFaceDetectorFiles(), cache.path());
        finder.searchInBackground(photos + photos);
        finder.waitForBackgroundSearch();
        QCOMPARE(finder.searches(), int(photos.size()));
        const QHash<QString, PictureFaces> found = finder.facesOf(photos);
        QCOMPARE(finder.searches(), int(photos.size()));
        QCOMPARE(found.size(), photos.size());
        QCOMPARE(found.value(photos.first()).boxes.size(), 3);
    }

    // Callers asking for the same photo at once share one search and all get its faces.
    void oneSearchForCallersAtOnce()
    {
        const QString photo = kMarkedPhotos + QStringLiteral("/2008_002506.jpg");
        QVERIFY2(QFile::exists(photo), "libdlib19.1's example photos are needed (scripts/setup.sh)");
        FaceFinder finder(DefaultFaceDetectorFiles(), QString());
        constexpr int callers = 4;
        std::latch start(callers);
        std::vector<PictureFaces> got(callers);
        std::vector<std::thread> threads;
        for (int i = 0; i < callers; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                got[size_t(i)] = finder.faces(photo);
            });
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(finder.searches(), 1);
        QCOMPARE(got.front().boxes.size(), 3);
        for (const PictureFaces &f : got)
            QCOMPARE(f, got.front());
    }

    // Without the plugin, or with a file that is not one, the finder says why, finds nothing,
    // searches nothing in the background and keeps nothing on disk.
    void missingPlugin_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not installed") << QByteArray() << QStringLiteral("face support is not installed");
        QTest::newRow("not a plugin")
            << QByteArray("not a shared object") << QStringLiteral("face support could not be loaded");
    }

    void missingPlugin()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir, cache;
        const QString plugin = dir.filePath(FacePluginFileName);
        if (!content.isEmpty()) {
            QFile file(plugin);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        UseFacePluginFile(plugin);
        const auto restore = qScopeGuard([] { UseFacePluginFile(QString()); });
        FaceFinder finder(DefaultFaceDetectorFiles(), cache.path());
        QVERIFY(!finder.available());
        QVERIFY2(finder.unavailableReason().startsWith(reason), qPrintable(finder.unavailableReason()));
        const QString photo = kMarkedPhotos + QStringLiteral("/2008_002506.jpg");
        QCOMPARE(finder.faces(photo), PictureFaces{});
        finder.searchInBackground({photo});
        finder.waitForBackgroundSearch();
        QCOMPARE(finder.searches(), 0);
        QVERIFY(QDir(cache.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFaces)
#include "tst_faces.moc"
