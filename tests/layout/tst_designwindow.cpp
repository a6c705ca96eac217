// The design page through the whole window: the page keeps its design when
// the window or the paper changes, small snapped layers stay, only the
// program's own drags are taken, the shape editor's drawing survives visits,
// and undo and redo bring back every step.

#include "../support/ImageChecks.h"
#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "common/ui/ThumbnailList.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "shapes/ui/ShapeController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace mtv;
using mtv::test::Pattern;
using mtv::test::FakePrompts;

namespace {

int BlackPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 64;
    return n;
}

} // namespace

class TestDesignWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;
    FakePrompts *prompts_ = nullptr;
    std::unique_ptr<TForm1> w_;

    QString program() const { return root_->filePath(QStringLiteral("program/")); }
    QString art(const QString &name) const { return root_->filePath(QStringLiteral("art/") + name); }
    LayoutController *layout() const { return w_->layoutController(); }
    LayerCanvas *view() const { return layout()->layoutView(); }
    QSize page() const { return QSize(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight); }
    QImage shown() const { return layout()->layers().flatten(page(), Qt::white); }
    template <typename T> T *control(const char *name) const
    {
        return w_->findChild<T *>(QString::fromLatin1(name));
    }
    void click(const char *name) { control<QAbstractButton>(name)->click(); }

    int drop(int source, const QString &file)
    {
        ThumbnailList *g = layout()->gallery(source);
        const int item = g->appendFile(file, QFileInfo(file).fileName());
        layout()->ArtworkDblClick(source, item);
        return layout()->layers().count() - 1;
    }

private slots:
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        mtv::test::IsolateUserFolders(root_->path());
        prompts_ = FakePrompts::install();
        const QString languages = QCoreApplication::applicationDirPath() + QStringLiteral("/Languages/");
        QDir().mkpath(program() + QStringLiteral("Languages"));
        for (const QString &f : QDir(languages).entryList(QDir::Files))
            QFile::copy(languages + f, program() + QStringLiteral("Languages/") + f);
        QDir().mkpath(program() + QStringLiteral("Data/Backgrounds"));
        QVERIFY(Pattern(40, 30, 200).save(program() + QStringLiteral("Data/Backgrounds/back0.png")));
        QDir().mkpath(root_->filePath(QStringLiteral("art")));
        QVERIFY(Pattern(90, 60, 10).save(art(QStringLiteral("back.png"))));
        QVERIFY(Pattern(30, 20, 150).save(art(QStringLiteral("art.png"))));
        StartupEnvironment env;
        env.programFolder = program();
        w_ = std::make_unique<TForm1>(nullptr, env);
        w_->resize(1051, 654);
        w_->show();
        QVERIFY(QTest::qWaitFor([&] { return w_->startupDone(); }, 20000));
        w_->SelectPage(TForm1::LayoutPage);
        QCoreApplication::processEvents();
    }

    void cleanup()
    {
        w_.reset();
        root_.reset();
    }

    // A layer keeps its place on the page when the window grows or shrinks.
    void resizingTheWindowKeepsTheDesign()
    {
        const int i = drop(FromMultiArtwork, art(QStringLiteral("art.png")));
        Layer &l = layout()->layers().layer(i);
        l.PosX = page().width() - l.Width; // in the bottom-right corner
        l.PosY = page().height() - l.Height;
        const QSize before = page();
        w_->resize(1400, 900);
        QTRY_VERIFY(page() != before);
        QVERIFY(page().width() > before.width());
        const Layer &grown = layout()->layers().layer(i);
        QVERIFY(qAbs(grown.PosX + grown.Width - page().width()) <= 1);
        QVERIFY(qAbs(grown.PosY + grown.Height - page().height()) <= 1);
        QCOMPARE(layout()->layers().layer(0).box(), QRect(QPoint(0, 0), page()));
    }

    // A tile keeps its share of the page at every print quality and window
    // size: the page shows it at its size on paper.
    void tilesKeepTheirShareOfThePage()
    {
        QImage texture(120, 80, QImage::Format_RGB32); // a dark square well inside: repeats seamlessly
        texture.fill(qRgb(200, 200, 200));
        QPainter(&texture).fillRect(30, 20, 30, 30, Qt::black);
        QVERIFY(texture.save(art(QStringLiteral("texture.png"))));
        click("RBTiles");
        drop(FromMultiBack, art(QStringLiteral("texture.png")));
        QVERIFY(control<QAbstractButton>("RBTiles")->isChecked());
        // The tile's width as a share of the page's: between the first two dark runs along a row.
        auto share = [&] {
            const QImage back = layout()->layers().layer(0).picture;
            const int y = back.width() * 35 / 2835; // through the first square at the default page
            int first = -1;
            bool inside = false;
            for (int x = 0; x < back.width(); ++x) {
                const bool dark = qGray(back.pixel(x, y)) < 120;
                if (dark && !inside) {
                    if (first >= 0)
                        return double(x - first) / back.width();
                    first = x;
                }
                inside = dark;
            }
            return -1.0;
        };
        const double atDefault = share();
        QVERIFY(atDefault > 0);
        const double onePixel = 1.0 / page().width();
        auto *quality = control<QAbstractSlider>("QualitySlider");
        for (int q : {1, 5, 3}) {
            quality->setValue(q);
            QCoreApplication::processEvents();
            QVERIFY2(qAbs(share() - atDefault) <= onePixel, qPrintable(QStringLiteral("quality %1").arg(q)));
        }
        w_->resize(1400, 900);
        QTRY_VERIFY(page().width() > 1.5 / onePixel);
        QVERIFY(qAbs(share() - atDefault) <= onePixel);
    }

    // A whole picture would repeat with hard seams: it comes in filling the
    // page, and undo brings back the tiles.
    void wholePictureComesInFilling()
    {
        QImage sky(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < sky.height(); ++y)
            for (int x = 0; x < sky.width(); ++x)
                sky.setPixel(x, y, qRgb(20 + y / 2, 40 + x / 4, 120));
        QVERIFY(sky.save(art(QStringLiteral("sky.png"))));
        click("RBTiles");
        drop(FromMultiBack, art(QStringLiteral("sky.png")));
        QVERIFY(control<QAbstractButton>("RBFull")->isChecked());
        const QImage back = layout()->layers().layer(0).picture;
        QCOMPARE(back.size(), page());
        // Filled: the darkest corner top left, the lightest bottom right, no repeat between.
        QVERIFY(qGray(back.pixel(0, 0)) < qGray(back.pixel(back.width() - 1, back.height() - 1)));
        for (int x = 1; x < back.width(); ++x)
            QVERIFY(qAbs(qGreen(back.pixel(x, 5)) - qGreen(back.pixel(x - 1, 5))) <= 3);
        click("LayoutUndoBtn");
        QVERIFY(control<QAbstractButton>("RBTiles")->isChecked());
    }

    void snappedSmallLayersStayClickable()
    {
        control<QCheckBox>("CBGrid")->setChecked(true);
        control<QSpinBox>("GridSpin")->setValue(10);
        const int i = drop(FromMultiArtwork, art(QStringLiteral("art.png")));
        Layer &l = layout()->layers().layer(i);
        l.PosX = 40;
        l.PosY = 40;
        l.Width = 6;
        l.Height = 4;
        layout()->state().CurrentLayer = quint16(i);
        layout()->LayOutViewLayerNotify(i, LayerCanvas::ielResized);
        QCOMPARE(l.Width, 10);
        QVERIFY(l.Height >= 1);
        QCOMPARE(layout()->layers().layerAt(QPointF(l.PosX + 5, l.PosY + l.Height / 2.0)), i);
    }

    // Text and file names dragged from other programs are not drops of ours.
    void onlyOwnDragsAreTaken()
    {
        QMimeData foreign;
        foreign.setText(QStringLiteral("hello"));
        foreign.setUrls({QUrl::fromLocalFile(art(QStringLiteral("art.png")))});
        QMimeData own;
        own.setData(QString::fromLatin1(ThumbnailList::ItemMimeType), QByteArray("4 0"));
        drop(FromMultiArtwork, art(QStringLiteral("art.png"))); // the drop a foreign drag used to repeat
        const int count = layout()->layers().count();
        for (LayerCanvas *canvas : {view(), layout()->collageView(), layout()->miniViewer()}) {
            QVERIFY(canvas);
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(canvas, &enter);
            QVERIFY(!enter.isAccepted());
            QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(canvas, &dropped);
            QCOMPARE(layout()->layers().count(), count);
            QDragEnterEvent ours(QPoint(5, 5), Qt::CopyAction, &own, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(canvas, &ours);
            QVERIFY(ours.isAccepted());
        }
    }

    void portraitPageIsCoveredByTheBackground()
    {
        drop(FromMultiBack, art(QStringLiteral("back.png")));
        click("RBPort");
        QVERIFY(page().height() > page().width());
        QCOMPARE(layout()->layers().layer(0).box(), QRect(QPoint(0, 0), page()));
        const QImage bare = layout()->layers().flatten(page());
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x)
                QVERIFY2(qAlpha(bare.pixel(x, y)) == 255, qPrintable(QStringLiteral("uncovered at %1,%2").arg(x).arg(y)));
    }

    void drawingSurvivesVisitsAndGoesWithThePaper()
    {
        // The first visits of both pages after a fresh start.
        w_.reset();
        StartupEnvironment env;
        env.programFolder = program();
        w_ = std::make_unique<TForm1>(nullptr, env);
        w_->show();
        QVERIFY(QTest::qWaitFor([&] { return w_->startupDone(); }, 20000));
        auto *shapes = w_->findChild<ShapeController *>();
        QVERIFY(shapes);
        w_->SelectPage(TForm1::ShapesPage);
        QCoreApplication::processEvents();
        shapes->ShapeImgMouseDown(QPoint(20, 20));
        shapes->ShapeImgMouseMove(QPoint(120, 90));
        shapes->ShapeImgMouseUp();
        const int drawn = BlackPixels(shapes->drawing().image());
        QVERIFY(drawn > 100);
        // Transfer is the first visit to the layout page.
        click("TransferBtn");
        QCoreApplication::processEvents();
        QVERIFY(BlackPixels(shapes->drawing().image()) > drawn / 2);
        w_->SelectPage(TForm1::LayoutPage);
        w_->SelectPage(TForm1::ShapesPage);
        QCoreApplication::processEvents();
        QVERIFY(BlackPixels(shapes->drawing().image()) > drawn / 2);
        // Another paper size is another page: the drawing goes.
        auto *paper = control<QComboBox>("CBPaperSize");
        paper->setCurrentIndex(paper->currentIndex() == 0 ? 1 : 0);
        QCOMPARE(BlackPixels(shapes->drawing().image()), 0);
    }

    void undoAndRedoEveryStep()
    {
        layout()->clearHistory();
        QVERIFY(!control<QAbstractButton>("LayoutUndoBtn")->isEnabled());
        QVERIFY(!control<QAbstractButton>("LayoutUndoBtn")->toolTip().isEmpty());
        QList<QImage> pages{shown()};
        auto step = [&](const std::function<void()> &change) {
            change();
            pages << shown();
        };
        step([&] { drop(FromMultiBack, art(QStringLiteral("back.png"))); });
        step([&] { drop(FromMultiArtwork, art(QStringLiteral("art.png"))); });
        step([&] { click("RotLeftBtn"); });
        step([&] { click("FlipHorBtn"); });
        step([&] { click("FillOutBtn"); });
        step([&] { click("RBFull"); });
        step([&] { click("MoveDownBtn"); });
        step([&] { click("DelAllBtn"); });
        const int paperBefore = control<QComboBox>("CBPaperSize")->currentIndex();
        step([&] { control<QComboBox>("CBPaperSize")->setCurrentIndex(paperBefore == 0 ? 1 : 0); });
        step([&] { click("RBPort"); });
        QCOMPARE(layout()->history().undoCount(), pages.size() - 1);
        QVERIFY(control<QAbstractButton>("LayoutUndoBtn")->isEnabled());

        for (int k = int(pages.size()) - 2; k >= 0; --k) {
            view()->setFocus();
            QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(shown() == pages[k], qPrintable(QStringLiteral("undo to step %1").arg(k)));
        }
        QCOMPARE(control<QComboBox>("CBPaperSize")->currentIndex(), paperBefore);
        QVERIFY(!control<QAbstractButton>("LayoutUndoBtn")->isEnabled());
        for (int k = 1; k < pages.size(); ++k) {
            click("LayoutRedoBtn");
            QVERIFY2(shown() == pages[k], qPrintable(QStringLiteral("redo to step %1").arg(k)));
        }
        // A new change ends the redo steps.
        click("LayoutUndoBtn");
        QVERIFY(control<QAbstractButton>("LayoutRedoBtn")->isEnabled());
        click("FlipVerBtn");
        QVERIFY(!control<QAbstractButton>("LayoutRedoBtn")->isEnabled());
    }

    // The page never contradicts the options shown: "No background" and the
    // collage type are steps of their own, undone and redone with the page.
    void undoKeepsThePageAndItsOptionsTogether()
    {
        drop(FromMultiBack, art(QStringLiteral("back.png")));
        drop(FromMultiArtwork, art(QStringLiteral("art.png")));
        layout()->clearHistory();
        auto *noBackground = control<QAbstractButton>("BackBox");
        const int shape = layout()->ShapeLayerIndex();
        const QImage start = shown();
        QVERIFY(!noBackground->isChecked());
        QVERIFY(layout()->layers().layer(shape).Visible);

        click("BackBox");
        const QImage plain = shown();
        QVERIFY(plain != start);
        click("RBMultiple");
        const QImage artwork = shown();
        QVERIFY(!layout()->layers().layer(shape).Visible);
        QCOMPARE(layout()->history().undoCount(), 2);

        click("LayoutUndoBtn");
        QVERIFY(control<QAbstractButton>("RBFollow")->isChecked());
        QVERIFY(layout()->layers().layer(shape).Visible);
        QVERIFY(noBackground->isChecked());
        QCOMPARE(shown(), plain);
        click("LayoutUndoBtn");
        QVERIFY(!noBackground->isChecked());
        QCOMPARE(shown(), start);
        click("LayoutRedoBtn");
        QVERIFY(noBackground->isChecked());
        QCOMPARE(shown(), plain);
        click("LayoutRedoBtn");
        QVERIFY(control<QAbstractButton>("RBMultiple")->isChecked());
        QCOMPARE(shown(), artwork);
        // Back to a shape collage rebuilds the shape on the page's background: one step for both.
        click("RBFollow");
        QVERIFY(!noBackground->isChecked());
        click("LayoutUndoBtn");
        QVERIFY(noBackground->isChecked());
        QVERIFY(control<QAbstractButton>("RBMultiple")->isChecked());
        QCOMPARE(shown(), artwork);
    }

    // Ctrl+Z works as soon as the page is shown, wherever the focus is, and
    // only on the shown page: on the Shapes page it undoes the drawing.
    void ctrlZWorksWhereThePageIsShown()
    {
        QApplication::setActiveWindow(w_.get());
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
        auto *shapes = w_->findChild<ShapeController *>();
        const int layers = layout()->layers().count();
        drop(FromMultiArtwork, art(QStringLiteral("art.png")));
        QCOMPARE(layout()->layers().count(), layers + 1);

        // Away and back by the side buttons; the focus stays on the side panel.
        click("ShapesBtn");
        shapes->ShapeImgMouseDown(QPoint(20, 20));
        shapes->ShapeImgMouseMove(QPoint(120, 90));
        shapes->ShapeImgMouseUp();
        QVERIFY(BlackPixels(shapes->drawing().image()) > 0);
        control<QWidget>("ShapesBtn")->setFocus();
        QTest::keyClick(w_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(BlackPixels(shapes->drawing().image()), 0);
        QCOMPARE(layout()->layers().count(), layers + 1); // the design is not the Shapes page's

        click("DesignBtn");
        control<QWidget>("DesignBtn")->setFocus();
        QTest::keyClick(w_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(layout()->layers().count(), layers);
        QTest::keyClick(w_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(layout()->layers().count(), layers + 1);
    }

    // A page turned from landscape to portrait keeps a centred shape centred.
    void turningThePageKeepsTheShapeCentred()
    {
        const int shape = layout()->ShapeLayerIndex();
        const QRect before = layout()->layers().layer(shape).box();
        QVERIFY(qAbs(before.center().y() - page().height() / 2) <= 1);
        click("RBPort");
        QVERIFY(page().height() > page().width());
        const QRect after = layout()->layers().layer(shape).box();
        QVERIFY2(qAbs(after.center().x() - page().width() / 2) <= 1 &&
                     qAbs(after.center().y() - page().height() / 2) <= 1,
                 qPrintable(QStringLiteral("shape at %1,%2 %3x%4 on %5x%6")
                                .arg(after.x())
                                .arg(after.y())
                                .arg(after.width())
                                .arg(after.height())
                                .arg(page().width())
                                .arg(page().height())));
        click("RBLand");
        QVERIFY(qAbs(layout()->layers().layer(shape).box().center().y() - page().height() / 2) <= 1);
    }

    // "Keep faces visible" on: a photo layer in a box of other proportions is cut to the box
    // around the faces the finder brings, and so is a Fill background; off, the page is drawn as
    // before (the photo stretched, the background cut in the middle).
    void cropsFollowTheFacesAndTheOption()
    {
        QImage group(600, 300, QImage::Format_RGB32);
        for (int y = 0; y < group.height(); ++y)
            for (int x = 0; x < group.width(); ++x)
                group.setPixel(x, y, qRgb(60, 90 + x / 5, 160 - y / 3));
        QVERIFY(group.save(art(QStringLiteral("group.png"))));
        click("RBFull");
        drop(FromMultiBack, art(QStringLiteral("group.png")));
        const int i = drop(FromMultiPhoto, art(QStringLiteral("group.png")));
        {
            // Not kept: the page replaces its layers when the faces arrive.
            Layer &l = layout()->layers().layer(i);
            l.Width = l.Height / 2;
        }
        layout()->SyncLayoutMirrors();
        const Layer &placed = layout()->layers().layer(i);
        const QPoint middle(placed.PosX + placed.Width / 2, placed.PosY + placed.Height / 2);
        auto *keep = control<QAbstractButton>("CBKeepFaces");
        QVERIFY(keep->isChecked());
        // The window's finder answers (no faces in a plain ramp): the cut is centred meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(layout()->filesWantingFaces().isEmpty(), 10000);
        QCOMPARE(layout()->layers().layer(i).crop, QRectF(0.375, 0, 0.25, 1));
        QVERIFY(layout()->layers().layer(0).crop.isEmpty());
        const QImage backBefore = layout()->layers().layer(0).picture;

        const QRectF face(0.9, 0.3, 0.06, 0.12);
        layout()->setFaces({{art(QStringLiteral("group.png")), {face}}});
        QVERIFY(layout()->layers().layer(i).crop.contains(face));
        QCOMPARE(layout()->layers().layer(i).crop.size(), QSizeF(0.25, 1));
        const QRectF fill = layout()->layers().layer(0).crop;
        QVERIFY(fill.contains(face));
        QVERIFY(layout()->layers().layer(0).picture != backBefore);
        // The page shows the cut: the middle of the box is the middle of the cut.
        const auto greenAt = [&group](double x) { return qGreen(group.pixel(qRound(x * 599), 150)); };
        QVERIFY(qAbs(qGreen(shown().pixel(middle)) - greenAt(layout()->layers().layer(i).crop.center().x())) <
                6);

        keep->setChecked(false);
        QVERIFY(layout()->layers().layer(i).crop.isEmpty());
        QVERIFY(layout()->layers().layer(0).crop.isEmpty());
        QCOMPARE(layout()->layers().layer(0).picture, backBefore);
        // Stretched as before: the middle of the box is the middle of the photo.
        QVERIFY(qAbs(qGreen(shown().pixel(middle)) - greenAt(0.5)) < 6);
        keep->setChecked(true);
        QVERIFY(layout()->layers().layer(i).crop.contains(face));
    }
};

QTEST_MAIN(TestDesignWindow)
#include "tst_designwindow.moc"
