// The shape editor's drawing surface: strokes, border fill, undo snapshots,
// the fitted character and saved shape files.

#include "../support/ImageChecks.h"
#include "shapes/SavedShapes.h"
#include "shapes/ShapeDrawing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

namespace {

// The alpha byte is masked off and only pure black counts, so grey anti-aliased edges are left
// out.
int CountBlack(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == 0;
    return n;
}

using mtv::test::InkBox;

// One straight segment: begin, a single move, end. The width defaults to 10.
void Stroke(ShapeDrawing &d, QPoint from, QPoint to, int width = 10)
{
    d.beginStroke(from, width);
    d.strokeTo(to);
    d.endStroke();
}

} // namespace

// Each test builds its own ShapeDrawing, so no state is shared between tests.
class TestShapeDrawing : public QObject {
    Q_OBJECT

private slots:
    // Each stroke stores a snapshot of the image before it, so two undos step back through
    // afterFirst to blank.
    void twoStrokesAndTwoUndosRestoreTheFirstState()
    {
        ShapeDrawing d(QSize(200, 100));
        const QImage blank = d.image().copy();
        Stroke(d, {20, 20}, {180, 20});
        const QImage afterFirst = d.image().copy();
        Stroke(d, {20, 80}, {180, 80});
        QVERIFY(d.image() != afterFirst);

        QVERIFY(d.undo());
        QCOMPARE(d.image(), afterFirst);
        QVERIFY(d.undo());
        QCOMPARE(d.image(), blank);
        // A third undo has nothing left to restore.
        QVERIFY(!d.undo());
        QCOMPARE(d.image(), blank);
    }

    // A 30-wide pen from x 50 to x 150: the round caps reach about x 35 and x 165, and the ink is
    // about 30 tall.
    void strokeIsRoundAndAsWideAsThePen()
    {
        ShapeDrawing d(QSize(200, 100));
        Stroke(d, {50, 50}, {150, 50}, 30);
        const QRect ink = InkBox(d.image());
        // Round caps stick out by half the width at both ends.
        QVERIFY2(qAbs(ink.height() - 30) <= 2, qPrintable(QString::number(ink.height())));
        QVERIFY2(qAbs(ink.left() - 35) <= 2 && qAbs(ink.right() - 165) <= 2,
                 qPrintable(QString::number(ink.left())));
        // The corner of the cap's box stays white: the end is round.
        QCOMPARE(d.image().pixel(36, 36), qRgb(255, 255, 255));
    }

    void movesWithoutPressDrawNothingAndEraseUsesWhite()
    {
        ShapeDrawing d(QSize(100, 100));
        // strokeTo with no beginStroke leaves no ink and takes no snapshot.
        d.strokeTo({90, 90});
        QCOMPARE(CountBlack(d.image()), 0);
        QCOMPARE(d.undoCount(), 0);

        // A fill on the all-white page turns all 100 × 100 pixels black.
        d.fill({50, 50});
        QCOMPARE(CountBlack(d.image()), 100 * 100);
        d.setPenColour(Qt::white);
        Stroke(d, {0, 50}, {99, 50}, 20);
        // A 20-wide white stroke clears at least 20 × 100 pixels, which leaves at most 100 × 80
        // black.
        QVERIFY(CountBlack(d.image()) <= 100 * 80);
        QCOMPARE(d.image().pixel(50, 50), qRgb(255, 255, 255));
    }

    // The ring's outer square is 80 × 80 and its wall is 10 thick, so its hole is 60 × 60. Filling
    // at the centre makes the whole 80 × 80 square black, 6400 pixels, while the corner outside
    // the ring stays white.
    void fillStopsAtBlackAndFillInsideBlackChangesNothing()
    {
        ShapeDrawing d(QSize(120, 120));
        // A closed black ring drawn with a square so no anti-aliased gap exists.
        QImage ring = d.image().copy();
        for (int y = 20; y < 100; ++y)
            for (int x = 20; x < 100; ++x)
                if (x < 30 || x >= 90 || y < 30 || y >= 90)
                    ring.setPixel(x, y, qRgb(0, 0, 0));
        d.setImage(ring);

        d.fill({60, 60});
        QCOMPARE(CountBlack(d.image()), 80 * 80);
        QCOMPARE(d.image().pixel(5, 5), qRgb(255, 255, 255));

        const QImage before = d.image().copy();
        d.fill({25, 25}); // on black
        QCOMPARE(d.image(), before);
        // Both fills took a snapshot. Undo then restores an image equal to before, because the
        // second fill changed nothing.
        QCOMPARE(d.undoCount(), 2); // the fill still took its snapshot
        QVERIFY(d.undo());
        QCOMPARE(d.image(), before);
    }

    // The anti-diagonal runs from (0, 9) to (9, 0). From (0, 0) only pixels with x + y < 9 are
    // reachable: 1 + 2 + … + 9 = 45. A seed outside the image fills nothing.
    void borderFillIsFourConnected()
    {
        // A diagonal of black pixels closes a corner for a 4-connected fill.
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int i = 0; i < 10; ++i)
            image.setPixel(i, 9 - i, qRgb(0, 0, 0));
        const qint64 filled = BorderFill(image, {0, 0}, qRgb(0, 0, 0), qRgb(255, 0, 0));
        QCOMPARE(filled, qint64(45));
        QCOMPARE(image.pixel(9, 9), qRgb(255, 255, 255));
        QCOMPARE(BorderFill(image, {-1, 3}, qRgb(0, 0, 0), qRgb(255, 0, 0)), qint64(0));
    }

    // Two strokes give two snapshots and clear adds none. Undo therefore goes straight from white
    // back to the image after the first stroke.
    void clearTakesNoSnapshot()
    {
        ShapeDrawing d(QSize(100, 100));
        Stroke(d, {10, 10}, {90, 90});
        const QImage drawn = d.image().copy();
        Stroke(d, {10, 90}, {90, 10});
        d.clear();
        QCOMPARE(CountBlack(d.image()), 0);
        QCOMPARE(d.undoCount(), 2);
        QVERIFY(d.undo());
        QCOMPARE(d.image(), drawn);
    }

    // UndoLimit + 5 strokes, the last at column 4 × 54 + 2 = 218, fit in 240 columns. Only
    // UndoLimit snapshots are kept, so undoing everything leaves strokes 0 to 4: column 18 stays
    // black and column 22 is white.
    void undoKeepsTheLatestFiftySnapshots()
    {
        // Stroke i covers columns 4i + 1 and 4i + 2.
        ShapeDrawing d(QSize(240, 20));
        for (int i = 0; i < ShapeDrawing::UndoLimit + 5; ++i)
            Stroke(d, {4 * i + 2, 5}, {4 * i + 2, 15}, 2);
        QCOMPARE(d.undoCount(), ShapeDrawing::UndoLimit);
        while (d.undo()) {
        }
        // The oldest snapshots were dropped: the first five strokes remain.
        QCOMPARE(d.image().pixel(4 * 4 + 2, 10), qRgb(0, 0, 0));
        QCOMPARE(d.image().pixel(4 * 5 + 2, 10), qRgb(255, 255, 255));
    }

    // Doubling the size moves the line from y 25 to y 50. The stored snapshot is scaled too, so
    // undo gives a 200 × 100 image.
    void resizeScalesDrawingAndSnapshots()
    {
        ShapeDrawing d(QSize(100, 50));
        Stroke(d, {10, 25}, {90, 25});
        d.resize(QSize(200, 100));
        QCOMPARE(d.size(), QSize(200, 100));
        QVERIFY(qGray(d.image().pixel(100, 50)) < 64);
        QVERIFY(d.undo());
        QCOMPARE(d.image().size(), QSize(200, 100));
    }

    void characterIsFittedAndCentred_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("page");
        QTest::newRow("one letter, landscape") << QStringLiteral("A") << QSize(400, 300);
        QTest::newRow("one letter, portrait") << QStringLiteral("A") << QSize(300, 400);
        QTest::newRow("wide text shrinks") << QStringLiteral("WWWWWW") << QSize(400, 300);
        QTest::newRow("200 characters") << QString(200, QLatin1Char('m')) << QSize(400, 300);
    }

    void characterIsFittedAndCentred()
    {
        QFETCH(QString, text);
        QFETCH(QSize, page);
        ShapeDrawing d(page);
        Stroke(d, {0, 0}, {page.width(), page.height()});
        QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        const int points = d.drawText(text, font);
        // For example, a 400 × 300 page starts at 0.8 × 300 = 240 points. Any point size that fits
        // must then be 240 minus an even number.
        const int start = qRound(0.8 * qMin(page.width(), page.height()));
        // Lowered in 2-point steps from 0.8 x the smaller side.
        QVERIFY(points <= start);
        QCOMPARE((start - points) % 2, 0);
        const QRect ink = InkBox(d.image());
        QVERIFY(!ink.isEmpty());
        QVERIFY(d.image().rect().contains(ink));
        // The old stroke is gone: the drop replaced the drawing.
        QCOMPARE(d.image().pixel(2, 2), qRgb(255, 255, 255));
        const int centreX = ink.center().x();
        // The ink's centre must lie within a tenth of the width from the page centre: 40 pixels on
        // a 400-wide page.
        QVERIFY2(qAbs(centreX - page.width() / 2) <= page.width() / 10, qPrintable(QString::number(centreX)));
        // No snapshot for a drop: undo goes back past it to the blank page.
        QVERIFY(d.undo());
        QCOMPARE(CountBlack(d.image()), 0);
    }

    void emptyTextGivesAWhitePage()
    {
        ShapeDrawing d(QSize(80, 60));
        Stroke(d, {0, 30}, {80, 30});
        // Empty text still wipes the stroke and leaves the page white.
        d.drawText(QString(), QFont());
        QCOMPARE(CountBlack(d.image()), 0);
    }

    void savedShapeFiles()
    {
        QTemporaryDir dir;
        // The Shapes folder does not exist yet, so the listing is empty. Writing the first file
        // must still succeed there.
        const QString data = dir.path() + QStringLiteral("/Data/");
        QCOMPARE(SavedShapePath(data, QStringLiteral("heart")), data + QStringLiteral("Shapes/heart.jpg"));
        QCOMPARE(SavedShapeFiles(data), QStringList());

        ShapeDrawing d(QSize(64, 48));
        Stroke(d, {0, 24}, {64, 24});
        QString error;
        QVERIFY(WriteShapeFile(d.image(), SavedShapePath(data, QStringLiteral("b")), &error));
        QVERIFY(WriteShapeFile(d.image(), SavedShapePath(data, QStringLiteral("A")), &error));
        QFile(data + QStringLiteral("Shapes/notes.txt")).open(QIODevice::WriteOnly);
        // notes.txt is left out, and A.jpg sorts before b.jpg.
        QCOMPARE(SavedShapeFiles(data),
                 QStringList({data + QStringLiteral("Shapes/A.jpg"), data + QStringLiteral("Shapes/b.jpg")}));
        const QImage back(SavedShapePath(data, QStringLiteral("b")));
        QCOMPARE(back.size(), QSize(64, 48));
        QVERIFY(qGray(back.pixel(32, 24)) < 64);
    }

    // The shipped shapes are read where they are installed and sorted in
    // among the user's; the user's file of the same name stands in for one.
    void savedShapesJoinTheShippedOnes()
    {
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/home/Data/");
        const QString shipped = dir.path() + QStringLiteral("/share/Data/");
        for (const QString &f :
             {shipped + QStringLiteral("Shapes/heart.png"), shipped + QStringLiteral("Shapes/B.jpg"),
              shipped + QStringLiteral("Shapes/deeper/no.png"), data + QStringLiteral("Shapes/a.jpg"),
              data + QStringLiteral("Shapes/B.jpg")}) {
            QVERIFY(QDir().mkpath(QFileInfo(f).path()));
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(SavedShapeFiles(data, shipped),
                 QStringList({data + QStringLiteral("Shapes/a.jpg"), data + QStringLiteral("Shapes/B.jpg"),
                              shipped + QStringLiteral("Shapes/heart.png")}));
        QCOMPARE(SavedShapeFiles(dir.path() + QStringLiteral("/fresh/Data/"), shipped),
                 QStringList({shipped + QStringLiteral("Shapes/B.jpg"),
                              shipped + QStringLiteral("Shapes/heart.png")}));
    }

    void shapeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("myShape") << true;
        QTest::newRow("blanks and accents") << QStringLiteral("Cœur d'été") << true;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) << false;
    }

    // An invalid name must come with a reason, and a valid one must leave the reason empty.
    void shapeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QString why;
        QCOMPARE(IsValidShapeName(name, &why), valid);
        QCOMPARE(why.isEmpty(), valid);
    }
};

// QTEST_MAIN provides the application object and runs every private slot as a test.
QTEST_MAIN(TestShapeDrawing)
#include "tst_shapedrawing.moc"
