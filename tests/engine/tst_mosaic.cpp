/*
 * Checks the mosaic engine at three levels. First, the layout functions (LayoutPageMosaic,
 * LayoutShapeMosaic and MosaicCrop) are fed synthetic proportions and checked for overlap, crop,
 * coverage and margins. Second, the collage plan text is written and read back, and malformed
 * crops must be refused. Third, the full path is run: Plan calls PlanMosaicCollage and Render
 * calls RenderCollagePlan on small JPEGs that initTestCase writes into dir_ and lists in photos_.
 * Every slot that plans or renders from photos_ depends on those files existing first.
 */
#include "common/Functions.h"
#include "engine/MosaicCollage.h"
#include "engine/MosaicLayout.h"
#include "settings/LanguageIO.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace mtv;

namespace {

// Proportions of a photo set: panoramas (4:1), portraits, squares and ordinary landscapes.
QList<MosaicPicture> PhotoSet(const QString &kind, int count)
{
    // Each value is width divided by height, so 4.0 is a panorama and 2/3 a portrait.
    static const QList<double> mixed{1.5, 2.0 / 3.0, 1.0, 4.0, 0.75, 16.0 / 9.0, 2.0 / 3.0, 1.5};
    static const QList<double> tall{2.0 / 3.0, 4.0, 2.0 / 3.0, 1.0, 0.75, 2.0 / 3.0};
    const QList<double> &cycle = kind == QLatin1String("mixed") ? mixed : tall;
    QList<MosaicPicture> set;
    for (int i = 0; i < count; ++i) {
        MosaicPicture p;
        // The i / 7 term shifts the cycle after every seven photos, so the set does not repeat
        // with the list's period. For mixed (8 values): i=0 gives index 0 (1.5), i=1 gives 5
        // (16/9), i=2 gives 10 % 8 = 2 (1.0), and i=7 gives 36 % 8 = 4 (0.75).
        p.aspect = cycle[(i * 5 + i / 7) % cycle.size()];
        set.append(p);
    }
    return set;
}

// A cell's box as the plan stores it: edges rounded, so neighbours share them.
QRect Rounded(const QRectF &box)
{
    // Each edge is rounded on its own rather than the width, so a box from 10.4 to 20.6 becomes x
    // 10, width 11. A neighbour starting at 20.6 then starts at 21 and does not share a pixel.
    const int x = Round(box.left()), y = Round(box.top());
    return QRect(x, y, Round(box.right()) - x, Round(box.bottom()) - y);
}

// No two boxes share a pixel, and no box reaches past the page.
bool Separate(const QList<MosaicCell> &cells, QSize page, QString *why)
{
    QList<QRect> boxes;
    for (const MosaicCell &c : cells)
        boxes.append(Rounded(c.box));
    for (int i = 0; i < boxes.size(); ++i) {
        // The box must lie wholly inside the page rectangle; touching its last row or column is
        // allowed.
        if (!QRect(QPoint(0, 0), page).contains(boxes[i])) {
            *why = QStringLiteral("box %1 leaves the page").arg(i);
            return false;
        }
        // Each pair is tested once; the first overlap found is the one reported.
        for (int j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].intersects(boxes[j])) {
                *why = QStringLiteral("boxes %1 and %2 overlap").arg(i).arg(j);
                return false;
            }
    }
    return true;
}

// Returns the largest fraction of any photo cut away, with crop given in fractions of the picture.
// A crop of 0.8 by 1 cuts 0.2. Any crop whose proportions differ from its box returns 1.0, which
// fails every limit check the tests make.
double LargestCrop(const QList<MosaicCell> &cells, const QList<MosaicPicture> &pictures)
{
    double worst = 0;
    for (const MosaicCell &c : cells) {
        const double shown = c.crop.width() * c.crop.height();
        worst = std::max(worst, 1.0 - shown);
        // The crop keeps the box's proportions (so the photo is not stretched).
        const double cropAspect = pictures[c.picture].aspect * c.crop.width() / c.crop.height();
        if (std::abs(cropAspect / (c.box.width() / c.box.height()) - 1.0) > 1e-6)
            return 1.0;
    }
    return worst;
}

// A filled shape as a black-on-white mask of size, the shape as tall as the page.
QImage ShapeMask(const QString &kind, QSize size)
{
    // Black marks inside and white outside; antialiasing is off so every pixel is one or the
    // other.
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The shape is as tall as the mask and centred at cx. The heart runs as two mirrored curves
    // from the bottom tip up to the dip at 0.27 of the height.
    const double h = size.height(), cx = size.width() / 2.0;
    if (kind == QLatin1String("circle")) {
        p.drawEllipse(QPointF(cx, h / 2), h / 2, h / 2);
    } else {
        QPainterPath heart;
        heart.moveTo(cx, h);
        heart.cubicTo(cx - 0.62 * h, 0.62 * h, cx - 0.62 * h, -0.02 * h, cx, 0.27 * h);
        heart.cubicTo(cx + 0.62 * h, -0.02 * h, cx + 0.62 * h, 0.62 * h, cx, h);
        p.drawPath(heart);
    }
    return mask;
}

// Hashes only width × 4 bytes of each row, so padding at a row's end never affects the result. Two
// images with the same pixels give the same digest.
QByteArray Digest(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(
            QByteArrayView(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4));
    return hash.result();
}

} // namespace

// Holds the photo files shared by the slots and three helpers that build a fixed request, plan it
// and render it.
class TestMosaic : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QStringList photos_; // small JPEGs of mixed proportions

    // With a 420-wide layout and a 297-wide heart, x = (420 - 297) / 2 = 61.5, cut to 61, centres
    // the heart. The fixed seed 77 lets two calls plan the same collage.
    ShapeCollageInput Input(int amount) const
    {
        ShapeCollageInput in;
        in.options.type = CollageType::Mosaic;
        in.options.amount = amount;
        in.options.mosaicGap = 10;
        in.options.shadeIntensity = 0;
        in.options.randomSelection = true;
        in.collageWidth = 840;
        in.collageHeight = 594;
        in.layoutWidth = 420;
        in.layoutHeight = 297;
        QImage shape =
            ShapeMask(QStringLiteral("heart"), QSize(297, 297)).convertToFormat(QImage::Format_ARGB32);
        in.shapePicture = shape;
        in.shapePosition = QPoint(61, 0);
        in.shapeDisplaySize = shape.size();
        in.libraryFiles = photos_;
        in.seed = 77;
        return in;
    }

    CollageResult Render(const CollagePlan &plan, int threads)
    {
        // A fresh cache and source are built for each call, so one render or plan never reuses
        // another's objects.
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        PlainBackground background(QColor(250, 250, 250));
        CollageControl control;
        // Only the thread count varies between renders; the plan and background are the same.
        control.threads = threads;
        return RenderCollagePlan(plan, background, source, control);
    }

    MosaicCollagePlan Plan(const ShapeCollageInput &in, const CollagePlan *previous = nullptr,
                           QStringList *log = nullptr)
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        return PlanMosaicCollage(
            in, source,
            [log](const QString &line) {
                if (log)
                    log->append(line);
            },
            previous);
    }

private slots:
    // QtTest runs this before every other slot. With six sizes cycled, photos_[2] is 80 × 80 and
    // photos_[3] is 200 × 50, which later slots rely on.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const QList<QSize> sizes{{120, 80}, {60, 90}, {80, 80}, {200, 50}, {90, 120}, {160, 90}};
        for (int i = 0; i < 24; ++i) {
            QImage img(sizes[i % sizes.size()], QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 15, 160, 230));
            QPainter p(&img);
            // A contrasting square in one corner makes each photo's content differ, not just its
            // colour.
            p.fillRect(4, 4, img.width() / 3, img.height() / 3,
                       QColor::fromHsv((i * 15 + 180) % 360, 255, 90));
            p.end();
            // Zero-padded names, m00 to m23, keep the files in creation order when sorted.
            const QString path = dir_.filePath(QStringLiteral("m%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(img.save(path, "JPEG", 92));
            photos_ << path;
        }
    }

    void pageMosaicFillsThePage_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("page");
        // Layout pixels of A4 and A3 (about 3.8 per millimetre), both orientations.
        const QList<std::pair<const char *, QSize>> pages{{"A4 landscape", {1123, 794}},
                                                          {"A4 portrait", {794, 1123}},
                                                          {"A3 landscape", {1587, 1123}},
                                                          {"A3 portrait", {1123, 1587}}};
        // Two sets, four counts and four pages give 32 rows.
        for (const char *set : {"mixed", "tall"})
            for (const int count : {20, 50, 100, 200})
                for (const auto &[name, size] : pages)
                    QTest::addRow("%s, %d photos, %s", set, count, name)
                        << QString::fromLatin1(set) << count << size;
    }
    void pageMosaicFillsThePage()
    {
        QFETCH(QString, set);
        QFETCH(int, count);
        QFETCH(QSize, page);
        MosaicRequest request;
        request.page = page;
        // At most a tenth of any photo may be cut away, which LargestCrop checks below.
        request.cropLimit = 0.10;
        request.pictures = PhotoSet(set, count);
        const MosaicLayout layout = LayoutPageMosaic(request);

        QString why;
        QVERIFY2(Separate(layout.cells, page, &why), qPrintable(why));
        QSet<int> used;
        qint64 covered = 0;
        for (const MosaicCell &c : layout.cells) {
            // A picture index may appear once only, and all count of them must appear.
            QVERIFY2(!used.contains(c.picture), "a photo is used twice");
            used.insert(c.picture);
            covered += qint64(Rounded(c.box).width()) * Rounded(c.box).height();
        }
        QCOMPARE(used.size(), count);
        QVERIFY(LargestCrop(layout.cells, request.pictures) <= 0.10 + 1e-9);
        // Coverage is measured on the rounded boxes, the pixels the plan would store, and must
        // reach 95 % of the page.
        const double coverage = double(covered) / (qint64(page.width()) * page.height());
        QVERIFY2(coverage >= 0.95, qPrintable(QStringLiteral("covered %1").arg(coverage)));
    }

    void gapsAndMarginAreEven()
    {
        MosaicRequest request;
        // A gap of 12 is used between photos and as the page margin.
        request.page = QSizeF(1123, 794);
        request.gap = 12;
        request.pictures = PhotoSet(QStringLiteral("mixed"), 40);
        const MosaicLayout layout = LayoutPageMosaic(request);
        QVERIFY(layout.filled);
        QCOMPARE(layout.cells.size(), 40);
        QRectF hull;
        for (const MosaicCell &a : layout.cells) {
            // The hull grows to the union of all boxes, so its edges show the margin left on each
            // side.
            hull = hull.isNull() ? a.box : hull.united(a.box);
            for (const MosaicCell &b : layout.cells) {
                if (&a == &b)
                    continue;
                // Apart by at least the gap on one axis.
                const double dx = std::max(b.box.left() - a.box.right(), a.box.left() - b.box.right());
                const double dy = std::max(b.box.top() - a.box.bottom(), a.box.top() - b.box.bottom());
                QVERIFY(std::max(dx, dy) >= 12 - 1e-6);
            }
        }
        // Filled: the photos reach the margin of one gap on every side.
        QCOMPARE(hull.left(), 12.0);
        QCOMPARE(hull.top(), 12.0);
        QVERIFY(std::abs(hull.right() - (1123 - 12)) < 1e-6);
        QVERIFY(std::abs(hull.bottom() - (794 - 12)) < 1e-6);
    }

    void anUnfillablePageKeepsAnEvenBorder()
    {
        // One panorama cannot fill a portrait page within 10 %: it is shown cropped no more than
        // the limit, centred, with the same border above and below.
        MosaicRequest request;
        // Even cropped by 10 %, a 4:1 panorama stays near 3.6:1, far from the page's 0.75. So the
        // page cannot be filled and the test expects filled to be false.
        request.page = QSizeF(600, 800);
        MosaicPicture panorama;
        panorama.aspect = 4.0;
        request.pictures = {panorama};
        const MosaicLayout layout = LayoutPageMosaic(request);
        QVERIFY(!layout.filled);
        QCOMPARE(layout.cells.size(), 1);
        const QRectF box = layout.cells.first().box;
        QVERIFY(LargestCrop(layout.cells, request.pictures) <= 0.10 + 1e-9);
        // The border above the box must equal the one below, and the border on the left the one on
        // the right.
        QVERIFY(std::abs(box.top() - (800 - box.bottom())) < 1e-6);
        QVERIFY(std::abs(box.left() - (600 - box.right())) < 1e-6);
    }

    void cropFollowsTheFocus_data()
    {
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QPointF>("focus");
        QTest::addColumn<double>("boxAspect");
        QTest::addColumn<QRectF>("crop");
        // Box 1.6 on a 2.0 picture needs 1.6 / 2 = 0.8 of the width, centred at (1 - 0.8) / 2 =
        // 0.1.
        QTest::newRow("centred, sides cut") << 2.0 << QPointF(0.5, 0.5) << 1.6 << QRectF(0.1, 0, 0.8, 1);
        QTest::newRow("centred, top and bottom cut")
            << 1.0 << QPointF(0.5, 0.5) << 1.25 << QRectF(0, 0.1, 1, 0.8);
        // Centring on 0.2 would start the crop at -0.2, so it is held at the left edge, 0.
        QTest::newRow("a face on the left") << 2.0 << QPointF(0.2, 0.5) << 1.6 << QRectF(0, 0, 0.8, 1);
        // Height 1 / 1.25 = 0.8 centred on 0.7 would start at 0.3 and end at 1.1, so it is moved
        // up to 1 - 0.8 = 0.2.
        QTest::newRow("a face low down") << 1.0 << QPointF(0.5, 0.7) << 1.25 << QRectF(0, 0.2, 1, 0.8);
        // With matching proportions nothing is cut, wherever the focus lies.
        QTest::newRow("same proportions") << 1.5 << QPointF(0.9, 0.9) << 1.5 << QRectF(0, 0, 1, 1);
    }
    void cropFollowsTheFocus()
    {
        QFETCH(double, aspect);
        QFETCH(QPointF, focus);
        QFETCH(double, boxAspect);
        QFETCH(QRectF, crop);
        MosaicPicture picture;
        picture.aspect = aspect;
        picture.focus = focus;
        const QRectF got = MosaicCrop(picture, boxAspect);
        QVERIFY2(
            std::abs(got.x() - crop.x()) < 1e-9 && std::abs(got.y() - crop.y()) < 1e-9 &&
                std::abs(got.width() - crop.width()) < 1e-9 && std::abs(got.height() - crop.height()) < 1e-9,
            qPrintable(
                QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }

    void shapeMosaicCoversTheShape_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("least");
        for (const char *shape : {"circle", "heart"}) {
            // The coverage required rises with the count, since smaller photos follow the outline
            // more closely.
            QTest::addRow("%s, 30 photos", shape) << QString::fromLatin1(shape) << 30 << 0.80;
            QTest::addRow("%s, 60 photos", shape) << QString::fromLatin1(shape) << 60 << 0.85;
            QTest::addRow("%s, 120 photos", shape) << QString::fromLatin1(shape) << 120 << 0.90;
            QTest::addRow("%s, 200 photos", shape) << QString::fromLatin1(shape) << 200 << 0.90;
        }
    }
    void shapeMosaicCoversTheShape()
    {
        QFETCH(QString, shape);
        QFETCH(int, count);
        QFETCH(double, least);
        const QSize size(1123, 794);
        const QImage mask = ShapeMask(shape, size);
        // The result is indexed row by row below and summed as the shape's area, so each entry is
        // read as 1 inside and 0 outside.
        const std::vector<unsigned char> inside = BlackPixels(mask);
        MosaicRequest request;
        request.page = size;
        request.pictures = PhotoSet(QStringLiteral("mixed"), count);
        const MosaicLayout layout = LayoutShapeMosaic(inside, size, request);

        QString why;
        QVERIFY2(Separate(layout.cells, size, &why), qPrintable(why));
        QVERIFY(LargestCrop(layout.cells, request.pictures) <= 0.10 + 1e-9);
        qint64 shapeArea = 0, onShape = 0, photoArea = 0;
        for (const unsigned char in : inside)
            shapeArea += in;
        QSet<int> used;
        for (const MosaicCell &c : layout.cells) {
            QVERIFY(!used.contains(c.picture));
            used.insert(c.picture);
            const QRect box = Rounded(c.box);
            photoArea += qint64(box.width()) * box.height();
            // Loops are inclusive, since QRect's right and bottom are its last pixel, not one past
            // it.
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    onShape += inside[size_t(y) * size.width() + x];
        }
        // Most of the photos asked are laid: the cells are sized to the amount.
        QVERIFY2(used.size() >= count * 9 / 10, qPrintable(QStringLiteral("%1 laid").arg(used.size())));
        // Coverage is the fraction of the shape under a photo; off is the fraction of photo area
        // lying outside the shape, which must stay under 3 %.
        const double coverage = double(onShape) / double(shapeArea);
        const double off = 1.0 - double(onShape) / double(photoArea);
        QVERIFY2(coverage >= least, qPrintable(QStringLiteral("covered %1").arg(coverage)));
        QVERIFY2(off < 0.03, qPrintable(QStringLiteral("off the shape %1").arg(off)));
    }

    void planFileKeepsCropAndFavourite()
    {
        CollagePlan plan;
        plan.width = 400;
        plan.height = 300;
        PlannedPhoto p;
        p.file = QStringLiteral("/photos/a.jpg");
        p.width = 100;
        p.height = 80;
        // The crop keeps the middle three quarters of the width and the full height.
        p.crop = QRectF(0.125, 0, 0.75, 1);
        p.favourite = true;
        plan.photos.append(p);
        p.file = QStringLiteral("/photos/b.jpg");
        // An empty crop stands for the whole picture, as the checks below expect after reading.
        p.crop = QRectF();
        p.favourite = false;
        p.stack = 1;
        plan.photos.append(p);
        const QByteArray text = WriteCollagePlan(plan);
        CollagePlan back;
        QString error;
        QVERIFY2(ReadCollagePlan(text, &back, &error), qPrintable(error));
        QCOMPARE(back.photos[0].crop, QRectF(0.125, 0, 0.75, 1));
        QVERIFY(back.photos[0].favourite);
        // Absent: the whole picture, no favourite (and nothing written for them).
        QVERIFY(back.photos[1].crop.isEmpty());
        QVERIFY(!back.photos[1].favourite);
        // Each key appears once in the text, so the second photo's whole-picture crop and false
        // favourite are left out, not written as defaults.
        QCOMPARE(text.count("\"crop\""), 1);
        QCOMPARE(text.count("\"favourite\""), 1);
    }

    void badCropsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("crop");
        QTest::addColumn<QString>("error");
        // Each row's error must start with the path of the offending field, for example
        // photos[0].crop.width when x + width passes 1.
        QTest::newRow("past the right edge") << QByteArray(R"({"x":0.5,"y":0,"width":0.6,"height":1})")
                                             << QStringLiteral("photos[0].crop.width");
        QTest::newRow("negative") << QByteArray(R"({"x":-0.1,"y":0,"width":0.5,"height":1})")
                                  << QStringLiteral("photos[0].crop.x");
        QTest::newRow("nothing shown")
            << QByteArray(R"({"x":0,"y":0,"width":1,"height":0})") << QStringLiteral("photos[0].crop.height");
        QTest::newRow("a field missing")
            << QByteArray(R"({"x":0,"y":0,"width":1})") << QStringLiteral("photos[0].crop.height: missing");
        QTest::newRow("not an object") << QByteArray(R"("half")") << QStringLiteral("photos[0].crop");
    }
    void badCropsAreRefused()
    {
        QFETCH(QByteArray, crop);
        QFETCH(QString, error);
        // The smallest plan text the reader accepts, with only the crop varied.
        const QByteArray text =
            R"({"format":"montavigo-collage-plan","version":1,"page":{"width":400,"height":300},)"
            R"("photos":[{"file":"a.jpg","x":0,"y":0,"width":100,"height":80,"stack":0,"crop":)" +
            crop + "}]}";
        CollagePlan plan;
        QString why;
        QVERIFY(!ReadCollagePlan(text, &plan, &why));
        QVERIFY2(why.startsWith(error), qPrintable(why));
    }

    void renderingShowsTheCroppedPart()
    {
        // Left half red, right half blue: a crop of the left half fills its box with red only.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QPainter(&picture).fillRect(0, 0, 100, 100, Qt::red);
        const QString path = dir_.filePath(QStringLiteral("halves.png"));
        QVERIFY(picture.save(path));
        CollagePlan plan;
        plan.width = 300;
        plan.height = 200;
        PlannedPhoto p;
        p.file = path;
        p.x = 50;
        p.y = 40;
        p.width = 120;
        p.height = 120;
        // The left half of a 200 × 100 picture is 100 × 100, square like the 120 × 120 box, so
        // nothing further is cut.
        p.crop = QRectF(0, 0, 0.5, 1);
        plan.photos.append(p);
        const CollageResult result = Render(plan, 1);
        QCOMPARE(result.outcome, CollageOutcome::Completed);
        const QImage &image = result.image;
        // The points lie near the box's top-left corner, near its bottom-right corner and at its
        // centre; the box spans x 50 to 169 and y 40 to 159.
        for (const QPoint at : {QPoint(52, 42), QPoint(167, 157), QPoint(110, 100)})
            QVERIFY(qRed(image.pixel(at)) > 200 && qBlue(image.pixel(at)) < 60);
        // Exactly the box: the page shows just outside it.
        for (const QPoint at : {QPoint(49, 100), QPoint(170, 100), QPoint(110, 39), QPoint(110, 160)})
            QCOMPARE(image.pixel(at), qRgb(250, 250, 250));
    }

    void sameSeedSameCollageForAnyThreadCount_data()
    {
        QTest::addColumn<bool>("inShape");
        QTest::newRow("on the page") << false;
        QTest::newRow("in a heart") << true;
    }
    void sameSeedSameCollageForAnyThreadCount()
    {
        QFETCH(bool, inShape);
        ShapeCollageInput in = Input(24);
        in.options.mosaicShape = inShape;
        // The plan is made twice and its text compared, so planning must depend on the seed alone.
        const MosaicCollagePlan plan = Plan(in);
        QVERIFY(plan.ok);
        QCOMPARE(WriteCollagePlan(Plan(in).collage), WriteCollagePlan(plan.collage));
        const CollageResult one = Render(plan.collage, 1);
        const CollageResult three = Render(plan.collage, 3);
        QCOMPARE(one.outcome, CollageOutcome::Completed);
        // The pixels from one and three threads must match exactly.
        QCOMPARE(Digest(one.image), Digest(three.image));
        // Another seed: another arrangement of the same photos.
        ShapeCollageInput other = in;
        other.seed = 78;
        const MosaicCollagePlan second = Plan(other);
        QVERIFY(WriteCollagePlan(second.collage) != WriteCollagePlan(plan.collage));
        QSet<QString> a, b;
        for (const PlannedPhoto &p : plan.collage.photos)
            a.insert(p.file);
        for (const PlannedPhoto &p : second.collage.photos)
            b.insert(p.file);
        // On the page all 24 photos are laid under both seeds. In a shape the set may differ, so
        // only the arrangement is compared.
        if (!inShape) {
            QCOMPARE(a.size(), 24);
            QCOMPARE(a, b);
        }
    }

    void aPinnedPhotoKeepsItsCellInANewVariant_data()
    {
        QTest::addColumn<bool>("inShape");
        QTest::newRow("on the page") << false;
        QTest::newRow("in a heart") << true;
    }
    void aPinnedPhotoKeepsItsCellInANewVariant()
    {
        QFETCH(bool, inShape);
        ShapeCollageInput in = Input(20);
        in.options.mosaicShape = inShape;
        MosaicCollagePlan first = Plan(in);
        QVERIFY(first.ok);
        // A photo from the middle of the list is pinned, and kept is copied before planning again.
        PlannedPhoto &pinned = first.collage.photos[first.collage.photos.size() / 2];
        pinned.pinned = true;
        const PlannedPhoto kept = pinned;

        ShapeCollageInput next = in;
        next.seed = in.seed + 1;
        // The first collage is passed as the previous plan, which is how the pin reaches the new
        // variant.
        const MosaicCollagePlan variant = Plan(next, &first.collage);
        QVERIFY(variant.ok);
        int found = 0;
        for (const PlannedPhoto &p : variant.collage.photos) {
            if (p.file == kept.file) {
                ++found;
                QCOMPARE(QRect(p.x, p.y, p.width, p.height), QRect(kept.x, kept.y, kept.width, kept.height));
                QCOMPARE(p.crop, kept.crop);
                QVERIFY(p.pinned);
            } else {
                QVERIFY2(!QRect(p.x, p.y, p.width, p.height)
                              .intersects(QRect(kept.x, kept.y, kept.width, kept.height)),
                         "a photo is laid over the pinned one");
            }
        }
        QCOMPARE(found, 1);
        // Fewer photos are required in a heart, which has less room than the page.
        QVERIFY(variant.collage.photos.size() >= (inShape ? 10 : 18));
    }

    // What cannot be laid as asked is said in the log: no room at all, or a page that cannot be
    // filled within the crop limit (its photos then keep an even border).
    // A favourite (marked in the collage before) keeps its mark in the next arrangement and gets a
    // row of fewer, larger photos: its box is larger than most.
    void aFavouriteGetsMoreRoom()
    {
        ShapeCollageInput in = Input(24);
        MosaicCollagePlan first = Plan(in);
        QVERIFY(first.ok);
        const QString favourite = photos_[2]; // 80 x 80
        for (PlannedPhoto &p : first.collage.photos)
            p.favourite = p.file == favourite;
        // Three seeds guard against a favourite that is large by chance under one arrangement.
        for (const quint64 seed : {78u, 79u, 80u}) {
            ShapeCollageInput next = in;
            next.seed = seed;
            const MosaicCollagePlan variant = Plan(next, &first.collage);
            QList<qint64> areas;
            qint64 favouriteArea = 0;
            for (const PlannedPhoto &p : variant.collage.photos) {
                areas.append(qint64(p.width) * p.height);
                QCOMPARE(p.favourite, p.file == favourite);
                if (p.favourite)
                    favouriteArea = areas.last();
            }
            std::sort(areas.begin(), areas.end());
            // With 24 photos laid, index 18 of the ascending areas is the 75th percentile, which
            // the favourite must exceed.
            QVERIFY2(favouriteArea > areas[areas.size() * 3 / 4],
                     qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(favouriteArea)));
        }
    }

    void aMosaicThatFallsShortSaysSo_data()
    {
        QTest::addColumn<bool>("inShape");
        QTest::addColumn<bool>("laid");
        QTest::addColumn<int>("line");
        // The last column names the log line that iact must give; each row expects exactly that
        // one line.
        QTest::newRow("a shape with no black") << true << false << 125;
        QTest::newRow("one panorama on the page") << false << true << 123;
    }
    void aMosaicThatFallsShortSaysSo()
    {
        QFETCH(bool, inShape);
        QFETCH(bool, laid);
        QFETCH(int, line);
        ShapeCollageInput in = Input(1);
        in.options.mosaicShape = inShape;
        // Both rows clear the shape, but it matters only when mosaicShape is set.
        in.shapePicture = QImage();     // nothing black: no shape at all
        // A single 4:1 photo, which cannot fill the page within the crop limit.
        in.libraryFiles = {photos_[3]}; // 200 x 50
        QStringList log;
        const MosaicCollagePlan plan = Plan(in, nullptr, &log);
        QCOMPARE(plan.ok, laid);
        QCOMPARE(plan.filled, !laid);
        QCOMPARE(log, QStringList{iact(line)});
        if (laid) {
            const PlannedPhoto &p = plan.collage.photos.first();
            // The horizontal borders must be equal; the vertical ones may differ by a pixel of
            // rounding.
            QCOMPARE(p.x, in.collageWidth - p.x - p.width);
            QVERIFY(std::abs(p.y - (in.collageHeight - p.y - p.height)) <= 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestMosaic)
#include "tst_mosaic.moc"
