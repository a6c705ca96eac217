// Editing a collage plan: hit testing, the edits and their undo, and drawing
// only the changed part of the print-resolution image again, which must give
// the pixels a render of the edited plan from scratch gives.

#include "engine/ArtworkCollage.h"
#include "engine/PlanEdit.h"
#include "engine/ShapeCollage.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace mtv;

Q_DECLARE_METATYPE(mtv::PlanEdit)

namespace {

// The first pixel where two images differ, for a readable failure.
QString FirstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first difference at %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return QString();
}

#define COMPARE_PIXELS(actual, expected)                                                                     \
    do {                                                                                                     \
        const QString why = FirstDifference(actual, expected);                                               \
        QVERIFY2(why.isEmpty(), qPrintable(why));                                                            \
    } while (false)

PlannedPhoto Photo(const QString &file, QRect box, int rotation, int stack)
{
    PlannedPhoto p;
    p.file = file;
    p.x = box.x();
    p.y = box.y();
    p.width = box.width();
    p.height = box.height();
    p.rotation = rotation;
    p.stack = stack;
    p.frameType = 2;
    p.frameWidth = 3;
    p.shadeRadius = 3;
    p.shadeOffset = 4;
    p.shadeIntensity = 60;
    p.effect = 4; // colourise, with each photo's own hue
    p.effectParams.varyHue = true;
    p.effectParams.saturation = 40;
    p.effectParams.hueDraw = 40 * stack;
    return p;
}

} // namespace

class TestPlanEdit : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString wide_, tall_, big_, strip_, square_, tile_, sticker_;

    QString Save(const QString &name, const QImage &image)
    {
        const QString path = dir_.filePath(name);
        if (!image.save(path, nullptr, 92))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QImage Picture(int w, int h, int hue)
    {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(
                    x, y, QColor::fromHsv((hue + x * 3 + y) % 360, 120 + (x * y) % 100, 150 + y % 90).rgb());
        return img;
    }

    // A 300 x 200 page of overlapping photos: turned, framed, shaded, coloured; landscape,
    // portrait, a JPEG that is decoded at a reduced scale, one of extreme proportions drawn at its
    // own size, and one whose file has gone.
    CollagePlan Plan() const
    {
        CollagePlan plan;
        plan.width = 300;
        plan.height = 200;
        plan.dpi = 150;
        plan.photos = {
            Photo(wide_, QRect(20, 20, 60, 60), 0, 0),
            Photo(tall_, QRect(60, 40, 50, 50), 17, 1),
            Photo(big_, QRect(140, 30, 70, 70), -30, 2),
            Photo(strip_, QRect(150, 120, 40, 40), 8, 3),
            Photo(square_, QRect(230, 100, 60, 60), 90, 4),
            Photo(dir_.filePath("gone.jpg"), QRect(100, 120, 40, 40), 0, 5),
            Photo(wide_, QRect(270, 170, 50, 50), -5, 6),
        };
        return plan;
    }

    // The compositors around the photos: plain colour, a resampled picture, and layout pages
    // with tiles or a cover-fitted background and turned layers under and over the photos.
    std::unique_ptr<LayerCompositor> Layers(const QString &kind) const
    {
        if (kind == QLatin1String("colour"))
            return std::make_unique<PlainBackground>(QColor(240, 235, 220));
        if (kind == QLatin1String("picture"))
            return std::make_unique<PlainBackground>(Picture(37, 23, 200), ResampleFilter::Mitchell);
        LayoutSnapshot page;
        page.layoutWidth = 150;
        page.layoutHeight = 100;
        page.collageWidth = 300;
        page.collageHeight = 200;
        page.dpi = 130; // tiles resampled to a size of their own
        page.options.resizeFilter = 4;
        page.options.fill = kind == QLatin1String("tiles") ? BackgroundFill::Tiles : BackgroundFill::Full;
        page.stack.addLayer(QImage(150, 100, QImage::Format_RGB32), QPoint(0, 0));
        page.stack.records.setRecord(0, {KindBackground, tile_, 0, 0, false, false});
        const auto add = [&page](const QString &file, QRect box, quint32 layerKind, int rotation) {
            QImage picture(file);
            if (picture.isNull()) {
                picture = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
                picture.fill(Qt::transparent);
            }
            const int i = page.stack.addLayer(picture, box.topLeft());
            page.stack.layer(i).Width = box.width();
            page.stack.layer(i).Height = box.height();
            page.stack.records.setRecord(i, {layerKind, file, rotation, 0, false, false});
        };
        add(sticker_, QRect(10, 10, 40, 30), KindArtwork, 25);
        add(QStringLiteral("1"), QRect(0, 0, 150, 100), KindShape, 0);
        add(sticker_, QRect(60, 40, 50, 35), KindArtwork, -40);
        return std::make_unique<LayoutCompositor>(page);
    }

    static CollageControl Control(int threads)
    {
        CollageControl control;
        control.threads = threads;
        control.log = [](const QString &) {};
        return control;
    }

    QImage Full(const CollagePlan &plan, const QString &layers, int threads) const
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        CollageControl control = Control(threads);
        const CollageResult r = RenderCollagePlan(plan, *Layers(layers), source, control);
        return r.image;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        wide_ = Save("wide.png", Picture(64, 40, 0));
        tall_ = Save("tall.jpg", Picture(36, 60, 90));
        big_ = Save("big.jpg", Picture(420, 300, 150));
        strip_ = Save("strip.png", Picture(90, 12, 250));
        square_ = Save("square.jpg", Picture(50, 50, 300));
        tile_ = Save("tile.png", Picture(13, 9, 30));
        QImage sticker(30, 20, QImage::Format_ARGB32);
        sticker.fill(Qt::transparent);
        QPainter p(&sticker);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 30, 60, 170));
        p.drawEllipse(sticker.rect());
        p.end();
        sticker_ = Save("sticker.png", sticker);
    }

    void hitTesting_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("photo");
        QTest::newRow("alone") << QPointF(25, 50) << 0;
        QTest::newRow("overlap: the one on top") << QPointF(75, 60) << 1;
        // Photo 1 is turned: the corner of its unturned outline is not part of it.
        QTest::newRow("outside a turned photo's corner") << QPointF(127, 13) << -1;
        QTest::newRow("frame band") << QPointF(30, 15) << 0;
        // The wide picture covers its square box: it is drawn wider than the box.
        QTest::newRow("beyond the box, on the picture") << QPointF(11, 50) << 0;
        QTest::newRow("bare background") << QPointF(130, 10) << -1;
        QTest::newRow("off the page") << QPointF(-1, 50) << -1;
        QTest::newRow("photo reaching past the page") << QPointF(299, 199) << 6;
    }
    void hitTesting()
    {
        QFETCH(QPointF, point);
        QFETCH(int, photo);
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        QCOMPARE(PhotoAt(Plan(), point, PictureSizesFrom(source)), photo);
    }

    void effectiveDpi()
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        const PictureSizeFn sizes = PictureSizesFrom(source);
        CollagePlan plan = Plan();
        // 64 pixels drawn 102 wide (a 60-pixel-high box, the frame's inner band) at 150 dpi.
        QCOMPARE(EffectiveDpi(plan, 0, sizes), 94);
        QCOMPARE(EffectiveDpi(plan, 5, sizes), 0); // the file has gone
        QCOMPARE(EffectiveDpi(plan, 0, {}), 0);
        plan.dpi = 0;
        QCOMPARE(EffectiveDpi(plan, 0, sizes), 0);
    }

    // The outline is where the photo is drawn: the pixels inside it belong to the photo, and the
    // extent holds every pixel it changed.
    void outlineAndExtentFitTheDrawing()
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        const PictureSizeFn sizes = PictureSizesFrom(source);
        CollagePlan all = Plan();
        CollagePlan bare;
        bare.width = all.width;
        bare.height = all.height;
        const QImage empty = Full(bare, "colour", 1);
        for (int i = 0; i < int(all.photos.size()); ++i) {
            CollagePlan one = all;
            one.photos = {all.photos[i]};
            one.photos[0].stack = 0;
            const QImage drawn = Full(one, "colour", 1);
            const QRect extent = PhotoExtent(one, 0, sizes);
            const QRect outline = PhotoOutline(one, 0, sizes).boundingRect().toAlignedRect();
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (drawn.pixel(x, y) != empty.pixel(x, y))
                        QVERIFY2(
                            extent.contains(x, y),
                            qPrintable(
                                QStringLiteral("photo %1 at %2,%3 outside its extent").arg(i).arg(x).arg(y)));
            if (i == 5)
                continue; // its file has gone: nothing is drawn
            // The outline is no larger than the drawing: its centre and its corners' neighbours differ.
            QVERIFY(drawn.pixelColor(outline.center()) != empty.pixelColor(outline.center()));
            QVERIFY(extent.contains(outline.intersected(drawn.rect())));
        }
    }

    void edits_data()
    {
        QTest::addColumn<PlanEdit>("edit");
        QTest::newRow("move") << PlanEdit::moved(2, QPoint(-37, 25));
        QTest::newRow("move off the page") << PlanEdit::moved(0, QPoint(-60, -50));
        QTest::newRow("scale up") << PlanEdit::scaled(1, 1.7);
        QTest::newRow("scale down") << PlanEdit::scaled(2, 0.45);
        QTest::newRow("rotate") << PlanEdit::rotated(4, 33);
        QTest::newRow("to front") << PlanEdit::toFront(0);
        QTest::newRow("to back") << PlanEdit::toBack(3);
        QTest::newRow("replace") << PlanEdit::replaced(1, big_);
        QTest::newRow("replace a gone file") << PlanEdit::replaced(5, strip_);
        QTest::newRow("replace by extreme proportions") << PlanEdit::replaced(0, strip_);
        QTest::newRow("swap") << PlanEdit::swapped(0, 2);
        QTest::newRow("remove") << PlanEdit::removed(1);
        QTest::newRow("pin") << PlanEdit::pin(3);
    }
    // Every edit then undo gives the exact previous pixels; the edited part drawn alone gives the
    // edited plan's pixels, for any thread count and around every kind of page.
    void edits()
    {
        QFETCH(PlanEdit, edit);
        // A resampled picture and tiles under the photos, layers under and over them.
        for (const QString layers : {"picture", "tiles"}) {
            DecodedPhotoCache cache;
            FilePhotoSource source(&cache);
            const PictureSizeFn sizes = PictureSizesFrom(source);
            auto compositor = Layers(layers);
            PlanHistory history(Plan());
            history.setPictureSizes(sizes);
            const QImage before = Full(history.current(), layers, 1);
            QRect region;
            QVERIFY(history.apply(edit, &region));
            QVERIFY(edit.kind == PlanEdit::Pin ? region.isEmpty() : !region.isEmpty());
            const QImage after = Full(history.current(), layers, 2);
            history.undo();
            // The second run takes the photos prepared by the first.
            PreparedPhotoCache prepared;
            for (int threads : {1, 2}) {
                CollageControl control = Control(threads);
                QImage image = before;
                const auto step = [&](bool forward) {
                    QVERIFY(forward ? history.redo(&region) : history.undo(&region));
                    const CollageResult r = RenderCollagePlanRegion(
                        history.current(), region, image, *compositor, source, control, {}, sizes, &prepared);
                    QCOMPARE(r.outcome, CollageOutcome::Completed);
                };
                step(true);
                COMPARE_PIXELS(image, after);
                step(false);
                COMPARE_PIXELS(image, before);
            }
        }
    }

    // Several edits in a row, each drawn by its part alone, end where a render from scratch does.
    void editsInARow()
    {
        for (int threads : {1, 2}) {
            DecodedPhotoCache cache;
            FilePhotoSource source(&cache);
            auto compositor = Layers("tiles");
            CollageControl control = Control(threads);
            PlanHistory history(Plan());
            // The regions are measured with the pictures' own proportions, which the plan does not hold.
            history.setPictureSizes(PictureSizesFrom(source));
            // The whole render keeps its prepared photos for the regions that follow.
            PreparedPhotoCache prepared;
            QImage image =
                RenderCollagePlan(history.current(), *compositor, source, control, {}, &prepared).image;
            const QList<PlanEdit> edits = {
                PlanEdit::moved(0, QPoint(120, 90)),
                PlanEdit::scaled(0, 1.3),
                PlanEdit::toBack(6),
                PlanEdit::rotated(2, -100),
                PlanEdit::swapped(1, 3),
                PlanEdit::replaced(4, tall_),
                PlanEdit::removed(2),
                PlanEdit::toFront(0),
                PlanEdit::moved(3, QPoint(-2, 1)),
            };
            for (const PlanEdit &edit : edits) {
                QRect region;
                QVERIFY(history.apply(edit, &region));
                const CollageResult r = RenderCollagePlanRegion(history.current(), region, image, *compositor,
                                                                source, control, {}, {}, &prepared);
                QCOMPARE(r.outcome, CollageOutcome::Completed);
            }
            COMPARE_PIXELS(image, Full(history.current(), "tiles", threads));
            // Photos came prepared from the whole render, or decoded from the cache.
            QVERIFY(prepared.hits() > 0);
            QVERIFY(cache.hits() > 0);
        }
    }

    // Video frames: a photo whose frame cannot be taken shows the frame of the video photo below
    // it, also when only its part of the page is drawn again.
    void videoFramesByRegion()
    {
        CollagePlan plan = Plan();
        plan.photos = {
            Photo(QString(), QRect(10, 10, 40, 40), 0, 0),    // its frame is taken
            Photo(wide_, QRect(100, 60, 60, 60), 10, 1),      // a picture between
            Photo(QString(), QRect(200, 120, 40, 40), -8, 2), // its frame cannot be taken
        };
        plan.photos[0].videoPosition = 0.2;
        plan.photos[2].videoPosition = 0.4;
        const VideoFrameGrabber video = [](double at) {
            return qFuzzyCompare(at, 0.4) ? QImage() : Picture(64, 36, int(at * 300));
        };
        DecodedPhotoCache cache;
        FilePhotoSource source(&cache);
        const PictureSizeFn sizes = PictureSizesFrom(source, QSize(64, 36));
        PlainBackground page(QColor(240, 235, 220));
        CollageControl control = Control(2);
        QImage image = RenderCollagePlan(plan, page, source, control, video).image;
        PlanHistory history(plan);
        history.setPictureSizes(sizes);
        for (const PlanEdit &edit : {PlanEdit::moved(2, QPoint(20, 10)), PlanEdit::scaled(2, 1.5)}) {
            QRect region;
            QVERIFY(history.apply(edit, &region));
            RenderCollagePlanRegion(history.current(), region, image, page, source, control, video, sizes);
        }
        COMPARE_PIXELS(image, RenderCollagePlan(history.current(), page, source, control, video).image);
    }

    void editedPlan()
    {
        const CollagePlan plan = Plan();
        CollagePlan p = plan;
        bool changed = false;

        // Scaling keeps the centre and the proportions.
        ApplyEdit(p, PlanEdit::scaled(0, 0.5), {}, &changed);
        QVERIFY(changed);
        QCOMPARE(QRect(p.photos[0].x, p.photos[0].y, p.photos[0].width, p.photos[0].height),
                 QRect(35, 35, 30, 30));

        // Turns fold into -180..180.
        p = plan;
        ApplyEdit(p, PlanEdit::rotated(1, 170));
        QCOMPARE(p.photos[1].rotation, -173);

        // Removing and restacking leave no gaps.
        const auto stacks = [](const CollagePlan &c) {
            QList<int> s;
            for (const PlannedPhoto &photo : c.photos)
                s << photo.stack;
            return s;
        };
        p = plan;
        ApplyEdit(p, PlanEdit::removed(2));
        QCOMPARE(stacks(p), (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(p.photos[2].file, strip_);
        ApplyEdit(p, PlanEdit::toFront(0));
        QCOMPARE(stacks(p), (QList<int>{5, 0, 1, 2, 3, 4}));
        ApplyEdit(p, PlanEdit::toBack(4));
        QCOMPARE(stacks(p), (QList<int>{5, 1, 2, 3, 0, 4}));

        // Replace keeps the box, the treatment and the stack; a video frame becomes a picture.
        p = plan;
        p.photos[3].file.clear();
        p.photos[3].videoPosition = 0.25;
        PlannedPhoto expected = p.photos[3];
        ApplyEdit(p, PlanEdit::replaced(3, wide_));
        expected.file = wide_;
        expected.videoPosition = 0;
        CollagePlan want = plan;
        want.photos[3] = expected;
        QCOMPARE(WriteCollagePlan(p), WriteCollagePlan(want));

        // Swap exchanges the pictures with their video places and hues; boxes and stack stay.
        p = plan;
        p.photos[0].file.clear();
        p.photos[0].videoPosition = 0.5;
        want = p;
        ApplyEdit(p, PlanEdit::swapped(0, 4));
        std::swap(want.photos[0].file, want.photos[4].file);
        std::swap(want.photos[0].videoPosition, want.photos[4].videoPosition);
        std::swap(want.photos[0].effectParams.hueDraw, want.photos[4].effectParams.hueDraw);
        QCOMPARE(WriteCollagePlan(p), WriteCollagePlan(want));
        QCOMPARE(p.photos[4].effectParams.hueDraw, 0);
        QCOMPARE(p.photos[0].effectParams.hueDraw, 160);
    }

    void badEdits_data()
    {
        QTest::addColumn<PlanEdit>("edit");
        QTest::newRow("no photo") << PlanEdit::moved(-1, QPoint(3, 3));
        QTest::newRow("past the last photo") << PlanEdit::removed(7);
        QTest::newRow("move by nothing") << PlanEdit::moved(0, QPoint());
        QTest::newRow("move far off the page") << PlanEdit::moved(0, QPoint(2000, 0));
        QTest::newRow("move by the most") << PlanEdit::moved(0, QPoint(std::numeric_limits<int>::max(), 0));
        QTest::newRow("scale by zero") << PlanEdit::scaled(0, 0);
        QTest::newRow("scale by less than nothing") << PlanEdit::scaled(0, -2);
        QTest::newRow("scale by NaN") << PlanEdit::scaled(0, std::nan(""));
        QTest::newRow("scale by infinity") << PlanEdit::scaled(0, INFINITY);
        QTest::newRow("scale beyond the page") << PlanEdit::scaled(0, 100);
        QTest::newRow("scale smaller than the frame") << PlanEdit::scaled(0, 0.05);
        QTest::newRow("scale by too little to show") << PlanEdit::scaled(0, 1.001);
        QTest::newRow("a whole turn") << PlanEdit::rotated(1, 360);
        QTest::newRow("the top to front") << PlanEdit::toFront(6);
        QTest::newRow("the bottom to back") << PlanEdit::toBack(0);
        QTest::newRow("replace by nothing") << PlanEdit::replaced(0, QString());
        QTest::newRow("replace by the same") << PlanEdit::replaced(0, wide_);
        QTest::newRow("swap with itself") << PlanEdit::swapped(2, 2);
        QTest::newRow("swap with none") << PlanEdit::swapped(2, -4);
        QTest::newRow("swap the same picture") << PlanEdit::swapped(0, 6);
        QTest::newRow("unpin an unpinned photo") << PlanEdit::pin(0, false);
    }
    void badEdits()
    {
        QFETCH(PlanEdit, edit);
        CollagePlan plan = Plan();
        plan.photos[6].effectParams.hueDraw = plan.photos[0].effectParams.hueDraw;
        const QByteArray text = WriteCollagePlan(plan);
        QVERIFY(!IsValidEdit(plan, edit));
        bool changed = true;
        QCOMPARE(ApplyEdit(plan, edit, {}, &changed), QRect());
        QVERIFY(!changed);
        QCOMPARE(WriteCollagePlan(plan), text);
        PlanHistory history(plan);
        QVERIFY(!history.apply(edit));
        QVERIFY(!history.canUndo());
        QCOMPARE(WriteCollagePlan(history.current()), text);
    }

    void history()
    {
        const CollagePlan plan = Plan();
        PlanHistory history(plan);
        QCOMPARE(history.capacity(), 200);
        // 150 steps go back to the very start.
        for (int i = 0; i < 150; ++i)
            QVERIFY(history.apply(PlanEdit::moved(i % 7, QPoint(i % 2 ? 1 : -1, 1))));
        const QByteArray last = WriteCollagePlan(history.current());
        while (history.canUndo())
            QVERIFY(history.undo());
        QCOMPARE(history.undoCount(), 0);
        QCOMPARE(history.redoCount(), 150);
        QCOMPARE(WriteCollagePlan(history.current()), WriteCollagePlan(plan));
        while (history.redo()) {
        }
        QCOMPARE(WriteCollagePlan(history.current()), last);

        // A new edit after undo drops what could be redone.
        history.undo();
        history.undo();
        QVERIFY(history.apply(PlanEdit::removed(0)));
        QVERIFY(!history.canRedo());
        QCOMPARE(history.undoEdit().kind, PlanEdit::Remove);

        // The oldest steps go once there are more than the capacity.
        history.setCapacity(3);
        QCOMPARE(history.undoCount(), 3);
        QVERIFY(history.undo() && history.undo() && history.undo());
        QVERIFY(!history.undo());
        QCOMPARE(history.current().photos.size(), plan.photos.size());

        history.reset(plan);
        QVERIFY(!history.canUndo() && !history.canRedo());
    }

    // An image that is not the plan's page is refused and left alone.
    void regionOfAnotherImage()
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background;
        CollageControl control = Control(1);
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QImage copy = image;
        QStringList log;
        control.log = [&log](const QString &line) { log << line; };
        const CollageResult r =
            RenderCollagePlanRegion(Plan(), QRect(0, 0, 50, 50), image, background, source, control);
        QCOMPARE(r.outcome, CollageOutcome::Failed);
        QCOMPARE(image, copy);
        QCOMPARE(log.size(), 1);
    }

    // Pinned photos keep their box, turn, picture and treatment across a new draw and lie on top;
    // fresh photos they would mostly hide are left out, the rest stay.
    void pinnedPhotosStay()
    {
        CollagePlan previous = Plan();
        previous.photos[2].pinned = true; // the big photo, turned
        previous.photos[0].pinned = true;
        CollagePlan fresh;
        fresh.width = previous.width;
        fresh.height = previous.height;
        fresh.seed = 99;
        fresh.photos = {
            Photo(square_, QRect(150, 40, 50, 50), 5, 0), // under the pinned big photo: left out
            Photo(tall_, QRect(10, 120, 50, 50), 0, 1),
            Photo(wide_, QRect(70, 50, 50, 50), 10, 2), // partly under the pinned wide photo: kept
            Photo(strip_, QRect(230, 20, 50, 50), 0, 3),
        };
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        const CollagePlan kept = KeepPinnedPhotos(previous, fresh, PictureSizesFrom(source));
        QCOMPARE(kept.seed, quint64(99));
        QCOMPARE(kept.photos.size(), 5);
        QCOMPARE(kept.photos[0].file, tall_);
        QCOMPARE(kept.photos[1].file, wide_);
        QCOMPARE(kept.photos[1].x, 70);
        QCOMPARE(kept.photos[2].file, strip_);
        // The pinned photos, in their old order, on top, exactly as they were but for the stack.
        for (const auto &[at, was] : {std::pair{3, 0}, std::pair{4, 2}}) {
            PlannedPhoto expected = previous.photos[was];
            expected.stack = at;
            CollagePlan a, b;
            a.photos = {kept.photos[at]};
            b.photos = {expected};
            QCOMPARE(WriteCollagePlan(a), WriteCollagePlan(b));
        }
        for (int i = 0; i < 5; ++i)
            QCOMPARE(kept.photos[i].stack, i);
        // Nothing pinned: the fresh draw as it is.
        CollagePlan none2 = Plan();
        QCOMPARE(WriteCollagePlan(KeepPinnedPhotos(none2, fresh)), WriteCollagePlan(fresh));
    }
};

QTEST_GUILESS_MAIN(TestPlanEdit)
#include "tst_planedit.moc"
