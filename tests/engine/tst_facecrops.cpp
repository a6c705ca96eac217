// Crops centred on faces where the page, the collage and the result editor cut a photo to a box.

#include "engine/ArtworkCollage.h"
#include "engine/FaceFinder.h"
#include "engine/FaceLayout.h"
#include "engine/MosaicCollage.h"
#include "engine/PhotoSource.h"
#include "engine/PlanEdit.h"
#include "layout/FaceCrop.h"
#include "layout/Placement.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

namespace {

constexpr QRgb Marker = 0xFFFF0000;

// A photo-like picture: a soft blue-green ramp with a red disc where its "face" is. The face box
// (fractions of the picture) is the disc's bounding box.
QImage PictureWithFace(QSize size, const QRectF &face)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(40, 80 + 120 * x / size.width(), 200 - 120 * y / size.height()));
    if (!face.isEmpty()) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(Marker));
        p.drawEllipse(QRectF(face.x() * size.width(), face.y() * size.height(), face.width() * size.width(),
                             face.height() * size.height()));
    }
    return img;
}

bool IsMarker(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
}

// How many marker pixels an image shows inside area, and where their middle lies.
std::pair<int, QPointF> MarkerIn(const QImage &img, const QRect &area)
{
    int n = 0;
    double sx = 0, sy = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsMarker(img.pixel(x, y))) {
                ++n;
                sx += x;
                sy += y;
            }
    return {n, n ? QPointF(sx / n, sy / n) : QPointF()};
}

// Mean difference of red, green and blue over area.
double MeanDifference(const QImage &a, const QImage &b, const QRect &area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * area.width() * area.height());
}

CollageControl QuietControl()
{
    CollageControl control;
    control.threads = 1;
    control.log = [](const QString &) {};
    return control;
}

} // namespace

class TestFaceCrops : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // A page the collage draws at the page's own size, with no frame, shadow or effect, so
    // that the page and the collage can be laid side by side pixel for pixel.
    LayoutSnapshot Page(QSize page)
    {
        LayoutSnapshot s;
        s.layoutWidth = s.collageWidth = page.width();
        s.layoutHeight = s.collageHeight = page.height();
        s.options.frame = 0;
        s.options.shadeDepth = 0;
        s.options.effect = 0;
        QImage white(page, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        s.stack.addLayer(white, QPoint(0, 0));
        s.stack.addLayer();
        s.stack.records.resize(2);
        s.stack.records.setRecord(0, {KindBackground, QString(), 0, 0, false, false});
        return s;
    }

private slots:
    // A photo layer whose box has other proportions than its photo fills the box, cut around the
    // face, and the page shows the cut the collage prints.
    void photoLayerPageMatchesPrint_data()
    {
        QTest::addColumn<QRectF>("face");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("face at the right, portrait box")
            << QRectF(0.78, 0.35, 0.14, 0.2) << QRect(30, 20, 80, 120) << false;
        QTest::newRow("face at the top, wide box")
            << QRectF(0.4, 0.04, 0.12, 0.18) << QRect(20, 40, 200, 60) << false;
        QTest::newRow("face at the left, mirrored photo")
            << QRectF(0.05, 0.5, 0.14, 0.2) << QRect(30, 20, 80, 120) << true;
        QTest::newRow("no face: the middle") << QRectF() << QRect(30, 20, 80, 120) << false;
    }
    void photoLayerPageMatchesPrint()
    {
        QFETCH(QRectF, face);
        QFETCH(QRect, box);
        QFETCH(bool, mirrored);
        const QImage photo = PictureWithFace(QSize(600, 400), face);
        const QString file = dir_.filePath(QStringLiteral("photo%1.png").arg(QTest::currentDataTag()[0]));
        QVERIFY(photo.save(file));

        LayoutSnapshot page = Page(QSize(240, 160));
        QImage shown = photo.scaled(150, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (mirrored)
            shown = shown.mirrored(true, false);
        const int i = page.stack.addLayer(shown, box.topLeft());
        page.stack.layer(i).Width = box.width();
        page.stack.layer(i).Height = box.height();
        page.stack.records.resize(3);
        page.stack.records.setRecord(i, {KindPhoto, file, 0, 1, mirrored, false});
        const QList<QRectF> faces = face.isEmpty() ? QList<QRectF>() : QList<QRectF>{face};
        const auto lookup = [&](const QString &f) { return f == file ? faces : QList<QRectF>(); };
        QVERIFY(SetFaceCrops(page.stack, QSize(240, 160), true, false, QSize(), lookup).layers);
        QVERIFY(!page.stack.layer(i).crop.isEmpty());

        const QImage onPage =
            page.stack.flatten(QSize(240, 160), Qt::white).convertToFormat(QImage::Format_RGB32);
        CollageControl control = QuietControl();
        const QImage printed =
            CreateArtworkCollage({page, QSize()}, control).image.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(printed.size(), onPage.size());
        const QRect inside = box.adjusted(2, 2, -2, -2);
        QVERIFY2(MeanDifference(onPage, printed, inside) < 6,
                 qPrintable(QString::number(MeanDifference(onPage, printed, inside))));
        // The photo fills its box on the page and on paper: nothing of it outside.
        QCOMPARE(printed.pixel(box.left() + box.width() / 2, box.bottom() + 3), QColor(Qt::white).rgb());
        if (face.isEmpty())
            return;
        // The face is whole in the box, at the same place on both.
        const auto [pageCount, pageMiddle] = MarkerIn(onPage, box);
        const auto [printCount, printMiddle] = MarkerIn(printed, box);
        QVERIFY(pageCount > 0 && printCount > 0);
        QVERIFY(std::abs(pageCount - printCount) < pageCount / 8 + 4);
        QVERIFY(QLineF(pageMiddle, printMiddle).length() < 1.5);
        QVERIFY2(MarkerIn(onPage, box.adjusted(1, 1, -1, -1)).first > pageCount * 0.95,
                 "the face touches the cut");
    }

    // The Fill background cut around the face: the page's picture and the collage's background
    // show the same part of the picture.
    void fillBackgroundPageMatchesPrint_data()
    {
        QTest::addColumn<QRectF>("face");
        QTest::addColumn<QSize>("pageSize");
        QTest::newRow("face at the left of a wide picture")
            << QRectF(0.05, 0.4, 0.06, 0.2) << QSize(160, 160);
        QTest::newRow("face at the bottom of a tall page")
            << QRectF(0.55, 0.85, 0.08, 0.12) << QSize(100, 200);
        QTest::newRow("no face: the middle as always") << QRectF() << QSize(160, 160);
    }
    void fillBackgroundPageMatchesPrint()
    {
        QFETCH(QRectF, face);
        QFETCH(QSize, pageSize);
        const QImage picture = PictureWithFace(QSize(600, 240), face);
        const QString file = dir_.filePath(QStringLiteral("back%1.png").arg(QTest::currentDataTag()[0]));
        QVERIFY(picture.save(file));
        const QList<QRectF> faces = face.isEmpty() ? QList<QRectF>() : QList<QRectF>{face};
        const int W = pageSize.width(), H = pageSize.height();

        LayoutSnapshot page = Page(pageSize);
        page.options.fill = BackgroundFill::Full;
        page.stack.setPicture(0, FillPictureToPage(picture, W, H, faces));
        page.stack.records.setRecord(0, {KindBackground, file, 0, 0, false, false});
        SetFaceCrops(page.stack, pageSize, true, true, picture.size(),
                     [&](const QString &f) { return f == file ? faces : QList<QRectF>(); });
        QCOMPARE(page.stack.layer(0).crop.isEmpty(), faces.isEmpty());
        const QImage onPage = page.stack.layer(0).picture.convertToFormat(QImage::Format_RGB32);

        LayoutCompositor background(page);
        QImage printed(pageSize, QImage::Format_RGB32);
        CollageControl control = QuietControl();
        background.BuildCollageBackground(printed, control);
        const QRect all(0, 0, W, H);
        QVERIFY2(MeanDifference(onPage, printed, all.adjusted(1, 1, -1, -1)) < 4,
                 qPrintable(QString::number(MeanDifference(onPage, printed, all))));
        if (faces.isEmpty()) {
            // Without faces the page is today's centred cut.
            QCOMPARE(onPage, FillPictureToPage(picture, W, H).convertToFormat(QImage::Format_RGB32));
            return;
        }
        const auto [pageCount, pageMiddle] = MarkerIn(onPage, all);
        const auto [printCount, printMiddle] = MarkerIn(printed, all);
        QVERIFY(pageCount > 20 && printCount > 20);
        QVERIFY(QLineF(pageMiddle, printMiddle).length() < 1.5);
        QCOMPARE(MarkerIn(onPage, all.adjusted(1, 1, -1, -1)).first, pageCount);
    }

    // A mosaic cell that cuts its picture shows the picture's face; the cut keeps its size.
    void mosaicCellCoversTheFace()
    {
        QStringList files;
        const QList<QSize> sizes = {QSize(300, 100), QSize(100, 100), QSize(150, 100), QSize(300, 100),
                                    QSize(100, 150)};
        for (int k = 0; k < int(sizes.size()); ++k) {
            files.append(dir_.filePath(QStringLiteral("cell%1.png").arg(k)));
            QVERIFY(PictureWithFace(sizes[k], QRectF()).save(files.last()));
        }
        ShapeCollageInput in;
        in.options.amount = int(files.size());
        in.options.randomSelection = false;
        in.options.cropLimit = 25;
        in.collageWidth = 400;
        in.collageHeight = 300;
        in.layoutWidth = 200;
        in.layoutHeight = 150;
        in.libraryFiles = files;
        in.seed = 3;
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        const MosaicCollagePlan mosaic = PlanMosaicCollage(in, source, [](const QString &) {});
        QVERIFY(mosaic.ok);

        // A face at the very edge of every cut picture, on the side the centred cut loses.
        QHash<QString, PictureFaces> faces;
        int cut = 0;
        for (const PlannedPhoto &p : mosaic.collage.photos) {
            if (p.crop.isEmpty())
                continue;
            ++cut;
            const QSize size = source.pictureSize(p.file);
            const bool across = p.crop.width() < 1;
            const QRectF face = across ? QRectF(0.0, 0.4, 0.05, 0.1) : QRectF(0.45, 0.95, 0.1, 0.05);
            faces.insert(p.file, {size, {face}});
            QVERIFY2(!p.crop.contains(face), "the centred cut keeps the face already");
        }
        QVERIFY(cut > 0);
        CollagePlan onFaces = mosaic.collage;
        CutAroundFaces(onFaces, faces);
        for (int i = 0; i < int(onFaces.photos.size()); ++i) {
            const PlannedPhoto &was = mosaic.collage.photos[i], &now = onFaces.photos[i];
            QCOMPARE(now.crop.size(), was.crop.size());
            if (now.crop.isEmpty())
                continue;
            const QRectF face = faces.value(now.file).boxes.first();
            QVERIFY2(now.crop.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(face), qPrintable(now.file));
        }
        // The plan keeps the cut: written and read back it is the same.
        CollagePlan back;
        QString error;
        QVERIFY2(ReadCollagePlan(WriteCollagePlan(onFaces), &back, &error), qPrintable(error));
        for (int i = 0; i < int(onFaces.photos.size()); ++i)
            QVERIFY(std::abs(back.photos[i].crop.x() - onFaces.photos[i].crop.x()) < 1e-9);
    }

    // With the option off a face finder at hand changes nothing: no search, the same plan.
    void mosaicWithTheOptionOffIsTodays()
    {
        QStringList files;
        for (int k = 0; k < 4; ++k) {
            files.append(dir_.filePath(QStringLiteral("off%1.png").arg(k)));
            QVERIFY(PictureWithFace(QSize(100 + 60 * k, 100), QRectF(0, 0.4, 0.1, 0.1)).save(files.last()));
        }
        ShapeCollageInput in;
        in.options.amount = 4;
        in.options.randomSelection = false;
        in.options.cropLimit = 25;
        in.options.keepFaces = false;
        in.collageWidth = 400;
        in.collageHeight = 300;
        in.layoutWidth = 200;
        in.layoutHeight = 150;
        in.libraryFiles = files;
        in.seed = 5;
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        const QByteArray today = WriteCollagePlan(PlanMosaicCollage(in, source, {}).collage);
        auto finder = std::make_shared<FaceFinder>();
        in.faceFinder = finder;
        QCOMPARE(WriteCollagePlan(PlanMosaicCollage(in, source, {}).collage), today);
        QCOMPARE(finder->searches(), 0);
    }

    // The result editor's Replace: a photo cut to fill its box is cut for the new picture,
    // around its face; a photo shown whole stays whole.
    void replaceCutsTheNewPicture()
    {
        CollagePlan plan;
        plan.width = 400;
        plan.height = 300;
        PlannedPhoto cut;
        cut.file = QStringLiteral("old.jpg");
        cut.width = 100;
        cut.height = 100;
        cut.crop = QRectF(0.25, 0, 0.5, 1); // a 2:1 picture cut to the square box
        PlannedPhoto whole = cut;
        whole.x = 200;
        whole.stack = 1;
        whole.crop = QRectF();
        plan.photos = {cut, whole};
        const PictureSizeFn sizes = [](const PlannedPhoto &p) {
            return p.file == QLatin1String("tall.jpg") ? QSize(100, 300) : QSize(200, 100);
        };
        const QRectF face(0.3, 0.02, 0.4, 0.1); // near the top of the tall picture
        QVERIFY(!ApplyEdit(plan, PlanEdit::replaced(0, QStringLiteral("tall.jpg"), {QSize(100, 300), {face}}),
                           sizes)
                     .isEmpty());
        QCOMPARE(plan.photos[0].crop.width(), 1.0);
        QVERIFY(std::abs(plan.photos[0].crop.height() - 1.0 / 3) < 1e-9);
        QVERIFY(plan.photos[0].crop.contains(face));
        QVERIFY(plan.photos[0].crop.top() < 0.05);
        // No faces: the middle.
        QVERIFY(!ApplyEdit(plan, PlanEdit::replaced(0, QStringLiteral("other.jpg")), sizes).isEmpty());
        QCOMPARE(plan.photos[0].crop, QRectF(0.25, 0, 0.5, 1));
        QVERIFY(!ApplyEdit(plan, PlanEdit::replaced(1, QStringLiteral("tall.jpg"), {QSize(100, 300), {face}}),
                           sizes)
                     .isEmpty());
        QVERIFY(plan.photos[1].crop.isEmpty());
    }

    // Swap in cut boxes of different proportions: each picture is cut anew for the box it comes
    // to, around its faces, and undo gives back both old cuts exactly.
    void swapCutsBothPictures()
    {
        CollagePlan plan;
        plan.width = 400;
        plan.height = 300;
        PlannedPhoto wide; // a 2:1 picture in a tall box, cut to its left end
        wide.file = QStringLiteral("wide.jpg");
        wide.width = 100;
        wide.height = 200;
        wide.crop = QRectF(0, 0, 0.25, 1);
        PlannedPhoto tall; // a 1:3 picture in a square box, cut to its bottom
        tall.file = QStringLiteral("tall.jpg");
        tall.x = 200;
        tall.width = 120;
        tall.height = 120;
        tall.stack = 1;
        tall.crop = QRectF(0, 2.0 / 3, 1, 1.0 / 3);
        plan.photos = {wide, tall};
        const PictureSizeFn sizes = [](const PlannedPhoto &p) {
            return p.file == QLatin1String("tall.jpg") ? QSize(100, 300) : QSize(200, 100);
        };
        const PictureFaces tallFaces{QSize(100, 300), {QRectF(0.3, 0.05, 0.4, 0.1)}};
        const PictureFaces wideFaces{QSize(200, 100), {QRectF(0.8, 0.3, 0.1, 0.2)}};

        PlanHistory history(plan);
        history.setPictureSizes(sizes);
        QVERIFY(history.apply(PlanEdit::swapped(0, 1, tallFaces, wideFaces)));
        const CollagePlan &swapped = history.current();
        QCOMPARE(swapped.photos[0].file, QStringLiteral("tall.jpg"));
        QCOMPARE(swapped.photos[0].crop, FaceCropWindow(QSizeF(100, 300), QSizeF(100, 200), tallFaces.boxes));
        QVERIFY(swapped.photos[0].crop.contains(tallFaces.boxes[0]));
        QCOMPARE(swapped.photos[1].crop, FaceCropWindow(QSizeF(200, 100), QSizeF(120, 120), wideFaces.boxes));
        QVERIFY(swapped.photos[1].crop.contains(wideFaces.boxes[0]));
        // A plan that keeps no faces stays so.
        QVERIFY(swapped.faces.isEmpty());

        QVERIFY(history.undo());
        QCOMPARE(history.current().photos[0].crop, wide.crop);
        QCOMPARE(history.current().photos[1].crop, tall.crop);
        QCOMPARE(WriteCollagePlan(history.current()), WriteCollagePlan(plan));

        // Without faces both are centred; photos shown whole stay whole.
        QVERIFY(ApplyEdit(plan, PlanEdit::swapped(1, 0), sizes).isValid());
        QCOMPARE(plan.photos[0].crop, QRectF(0, 1.0 / 6, 1, 2.0 / 3));
        QCOMPARE(plan.photos[1].crop, QRectF(0.25, 0, 0.5, 1));
        plan.photos[0].crop = plan.photos[1].crop = QRectF();
        QVERIFY(ApplyEdit(plan, PlanEdit::swapped(0, 1, wideFaces, tallFaces), sizes).isValid());
        QVERIFY(plan.photos[0].crop.isEmpty() && plan.photos[1].crop.isEmpty());
    }

    // A plan that records faces records those of a picture a replace or swap brings, so the face
    // check counts them; the faces the plan already has for a picture are the ones it keeps.
    void newPicturesJoinThePlansFaces()
    {
        CollagePlan plan;
        plan.width = 400;
        plan.height = 300;
        PlannedPhoto below;
        below.file = QStringLiteral("a.jpg");
        below.width = below.height = 100;
        PlannedPhoto above = below; // covers the top of the one below
        above.file = QStringLiteral("b.jpg");
        above.x = 50;
        above.stack = 1;
        plan.photos = {below, above};
        plan.faces.insert(QStringLiteral("a.jpg"), {QSize(100, 100), {}});
        plan.faces.insert(QStringLiteral("b.jpg"), {QSize(100, 100), {}});
        QCOMPARE(CheckFaces(plan).faces, 0);
        const PictureFaces face{QSize(100, 100), {QRectF(0.6, 0.1, 0.3, 0.3)}}; // under b where a lies

        CollagePlan replaced = plan;
        QVERIFY(ApplyEdit(replaced, PlanEdit::replaced(0, QStringLiteral("c.jpg"), face)).isValid());
        QCOMPARE(replaced.faces.value(QStringLiteral("c.jpg")), face);
        FaceCheck check = CheckFaces(replaced);
        QCOMPARE(check.faces, 1);
        QCOMPARE(check.hiddenFiles, QStringList{QStringLiteral("c.jpg")});

        // c.jpg now lies on top, b.jpg (known to have no faces) beneath: no face is hidden, and
        // the faces the swap was given for b.jpg do not replace what the plan knows.
        QVERIFY(ApplyEdit(replaced, PlanEdit::swapped(0, 1, face, face)).isValid());
        QCOMPARE(replaced.faces.value(QStringLiteral("b.jpg")).boxes, QList<QRectF>());
        check = CheckFaces(replaced);
        QCOMPARE(check.faces, 1);
        QCOMPARE(check.hidden, 0);

        // Faces of a picture of unknown size say nothing of where they lie: not recorded.
        CollagePlan unsized = plan;
        QVERIFY(ApplyEdit(unsized, PlanEdit::replaced(0, QStringLiteral("c.jpg"), {QSize(), face.boxes}))
                    .isValid());
        QVERIFY(!unsized.faces.contains(QStringLiteral("c.jpg")));
        // A plan without faces keeps none.
        CollagePlan plain = plan;
        plain.faces.clear();
        QVERIFY(ApplyEdit(plain, PlanEdit::replaced(0, QStringLiteral("c.jpg"), face)).isValid());
        QVERIFY(plain.faces.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFaceCrops)
#include "tst_facecrops.moc"
