// The Shapes page in the main window: galleries, drawing through the canvas,
// drops, saving named shapes and the transfer to the layout page.

#include "../support/FakePrompts.h"

#include "app/MainProgram.h"
#include "app/SideButton.h"
#include "app/Skins.h"
#include "common/ActivityLog.h"
#include "common/ui/ThumbnailList.h"
#include "layout/GalleryFolders.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "shapes/SavedShapes.h"
#include "shapes/SystemShapes.h"
#include "shapes/ui/ShapeCanvas.h"
#include "shapes/ui/ShapeController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;
using mtv::test::FakePrompts;

namespace {

// Counts the pixels whose grey value is below 128. A page turned fully dark therefore gives width
// times height, and a white page gives 0.
int CountDark(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

// A file that cannot be opened yields an empty array. Before-and-after comparisons still run, but
// they cannot tell a missing file from an empty one.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One main window is shared by every test function. It is built once in initTestCase, and init
// clears the prompts, the log and the drawing before each test. Saved shape files and the layer
// stack are not reset, so they carry over from one test to the next.
class TestShapeController : public QObject {
    Q_OBJECT

    QTemporaryDir *root_ = nullptr;
    // The texts list answers input boxes in order, answers replies to questions, and asked records
    // each prompt with its kind and text. A prompt with no planned text counts as cancelled.
    FakePrompts *prompts_ = nullptr;
    std::unique_ptr<TForm1> w_;
    ShapeController *shapes_ = nullptr;

    // The first 11 characters are the eight-character time plus the three-character separator.
    QStringList logTexts() const
    {
        QStringList out;
        for (const QString &l : ActivityLog::instance().lines())
            out << l.mid(11); // drop "hh:nn:ss - "
        return out;
    }

    // The shape gallery lists the 63 glyph entries first, then one entry for each saved shape
    // file.
    ThumbnailList *gallery() const { return w_->findChild<ThumbnailList *>(QStringLiteral("MultiShape")); }
    QAbstractButton *btn(const char *name) const { return w_->findChild<QAbstractButton *>(name); }

    // Calls the controller's mouse handlers directly, so the canvas offset and zoom play no part
    // and the points are bitmap positions. A single move makes one straight segment.
    void stroke(QPoint from, QPoint to)
    {
        shapes_->ShapeImgMouseDown(from);
        shapes_->ShapeImgMouseMove(to);
        shapes_->ShapeImgMouseUp();
    }

private slots:
    // The data and temporary folders are redirected, and the prompts are faked, before the window
    // is created. The temporary directory is kept for the whole run because later tests save files
    // into it.
    void initTestCase()
    {
        root_ = new QTemporaryDir;
        QDir().mkpath(root_->filePath(QStringLiteral("data")));
        QDir().mkpath(root_->filePath(QStringLiteral("tmp")));
        qputenv("XDG_DATA_HOME", root_->filePath(QStringLiteral("data")).toUtf8());
        qputenv("TMPDIR", root_->filePath(QStringLiteral("tmp")).toUtf8());
        prompts_ = FakePrompts::install();
        ActivateSkin(DefaultSkin);
        StartupEnvironment env;
        env.programFolder = QCoreApplication::applicationDirPath();
        w_ = std::make_unique<TForm1>(nullptr, env);
        w_->show();
        // Start-up is allowed up to 30 seconds before the shared pointers are looked up.
        QVERIFY(QTest::qWaitFor([&] { return w_->startupDone(); }, 30000));
        shapes_ = w_->findChild<ShapeController *>();
        QVERIFY(shapes_);
        // The page gets its size once the Layout page has been laid out.
        w_->SelectPage(TForm1::LayoutPage);
        // The shape drawing takes its size from the layout page, so the later size checks need a
        // nonzero LayoutWidth first.
        QVERIFY(QTest::qWaitFor([&] { return w_->pageState().LayoutWidth > 0; }, 5000));
    }
    // The window is destroyed before the temporary directory it writes into is deleted.
    void cleanupTestCase()
    {
        shapes_ = nullptr;
        w_.reset();
        delete root_;
    }
    void init()
    {
        prompts_->asked.clear();
        prompts_->answers.clear();
        prompts_->texts.clear();
        ActivityLog::instance().clear();
        // Each test starts with a white drawing, whatever the previous test left behind.
        shapes_->ClearShape();
    }

    void startupFillsFontsAndGalleries()
    {
        auto *fonts = w_->findChild<QComboBox *>("FontShapeBox");
        QCOMPARE(fonts->count(), 4);
        QCOMPARE(fonts->currentIndex(), 0);
        QCOMPARE(fonts->itemText(0), QStringLiteral("Webdings"));
        // The saved count comes from the same listing functions the gallery uses. The expected
        // total therefore still holds after earlier tests have saved shapes.
        const int saved =
            int(SavedShapeFiles(w_->folders().DataFolder, ShippedGalleryData(w_->folders())).size());
        QCOMPARE(gallery()->count(), 63 + saved);
        QCOMPARE(gallery()->caption(0), QStringLiteral("1 1"));
        // Index 62 is the last of the 63 glyph entries, so any saved files begin at index 63.
        QCOMPARE(gallery()->caption(62), QStringLiteral("411"));
        QVERIFY(gallery()->fileName(62).isEmpty()); // a glyph has no file
        auto *glyphs = w_->findChild<ThumbnailList *>("ShapeView");
        QCOMPARE(glyphs->count(), int(shapes_->glyphCodes().size()));
        QVERIFY(glyphs->count() > 200);
        // The drawing has the layout page's size.
        QCOMPARE(shapes_->drawing().size(), QSize(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight));
    }

    void changingTheGlyphFontRefillsTheList()
    {
        auto *fonts = w_->findChild<QComboBox *>("FontShapeBox");
        auto *glyphs = w_->findChild<ThumbnailList *>("ShapeView");
        // The expected codes are worked out with font number 4, the number this test pairs with
        // "Wingdings 3". A code is kept only where SymbolGlyphFace reports it drawable.
        fonts->setCurrentText(QStringLiteral("Wingdings 3"));
        QList<int> expected;
        for (int code = FirstGlyphCode; code <= LastGlyphCode; ++code)
            if (SymbolGlyphFace(4, code).drawable)
                expected << code;
        QCOMPARE(shapes_->glyphCodes(), expected);
        QCOMPARE(glyphs->count(), int(expected.size()));
        QCOMPARE(glyphs->thumbnail(0), RenderGlyphListItem(4, expected.first()));
        // Restores the first font so that later tests see the start-up list.
        fonts->setCurrentIndex(0);
    }

    // Start-up draws the glyph list on other threads before the window shows: the list is the
    // one drawn here, picture for picture. A list drawn ahead for a font that is no longer
    // selected when the list is filled is not shown.
    void glyphListDrawnAheadIsTheSelectedFonts()
    {
        auto *fonts = w_->findChild<QComboBox *>("FontShapeBox");
        auto *glyphs = w_->findChild<ThumbnailList *>("ShapeView");
        const int startFont = SymbolFontNumber(fonts->currentText());
        // Zero from SymbolFontNumber marks a name it does not know.
        QVERIFY(startFont != 0);
        // Rebuilds the code list from every non-null rendering in the glyph range. It then
        // requires the same codes, the same count and an identical thumbnail at each position.
        const auto sameAsDrawnHere = [&](int font) {
            QList<int> codes;
            for (int code = FirstGlyphCode; code <= LastGlyphCode; ++code)
                if (!RenderGlyphListItem(font, code).isNull())
                    codes << code;
            if (shapes_->glyphCodes() != codes || glyphs->count() != codes.size())
                return false;
            for (int i = 0; i < codes.size(); ++i)
                if (glyphs->thumbnail(i) != RenderGlyphListItem(font, codes[i]))
                    return false;
            return true;
        };
        QVERIFY(sameAsDrawnHere(startFont));

        // Drawing ahead starts for the current font. The font is then changed under a signal
        // blocker, so FillGlyphList meets a list drawn ahead for a font no longer selected, and it
        // must not use it.
        shapes_->PrefetchGlyphList();
        {
            const QSignalBlocker quiet(fonts); // changed without refilling the list
            fonts->setCurrentIndex(fonts->count() - 1);
        }
        const int otherFont = SymbolFontNumber(fonts->currentText());
        QVERIFY(otherFont != startFont);
        shapes_->FillGlyphList();
        QVERIFY(sameAsDrawnHere(otherFont));
        // Restores the first font for later tests.
        fonts->setCurrentIndex(0);
    }

    // Converts bitmap points to widget positions as offset + point × zoom / 100. For example, with
    // zoom 50 and offset (10, 10), the bitmap point (40, 40) becomes (30, 30) on the widget.
    void mouseOnTheCanvasDrawsAndUndoRestores()
    {
        auto *canvas = w_->findChild<ShapeCanvas *>("ShapeImg");
        w_->SelectPage(TForm1::ShapesPage);
        QCoreApplication::processEvents();
        const QImage blank = shapes_->drawing().image().copy();
        const QPointF o = canvas->offset();
        const double z = canvas->zoom() / 100.0;
        const QPoint a = (o + QPointF(40, 40) * z).toPoint();
        const QPoint b = (o + QPointF(200, 40) * z).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, a);
        QVERIFY(shapes_->penIsDown());
        // The move is built by hand so that its button state reports the left button as held while
        // the pointer moves.
        QMouseEvent move(QEvent::MouseMove, QPointF(b), canvas->mapToGlobal(QPointF(b)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, b);
        QVERIFY(!shapes_->penIsDown());
        // The line lies where the mouse went, in bitmap positions.
        QVERIFY(qGray(shapes_->drawing().image().pixel(120, 40)) < 64);
        QCOMPARE(shapes_->drawing().image().pixel(120, 150), qRgb(255, 255, 255));
        btn("UndoBtn")->click();
        QCOMPARE(shapes_->drawing().image(), blank);
    }

    // Ctrl+Z undoes the drawing as soon as the page is shown, wherever the focus is on it.
    void ctrlZUndoesTheDrawing()
    {
        // The window is made active so that the key press reaches its shortcut.
        QApplication::setActiveWindow(w_.get());
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
        w_->SelectPage(TForm1::ShapesPage);
        QCoreApplication::processEvents();
        const QImage blank = shapes_->drawing().image().copy();
        stroke(QPoint(30, 30), QPoint(150, 60));
        QVERIFY(shapes_->drawing().image() != blank);
        // Focus is put on a page button so the shortcut is shown to work when the canvas does not
        // have focus.
        btn("ShapesBtn")->setFocus();
        QTest::keyClick(w_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shapes_->drawing().image(), blank);
    }

    // The tool buttons act as one exclusive group: checking one unchecks the previous one.
    void toolButtons()
    {
        btn("EraseBtn")->click();
        QVERIFY(btn("EraseBtn")->isChecked() && !btn("DrawBtn")->isChecked());
        QCOMPARE(shapes_->drawing().penColour(), QColor(Qt::white));
        // Fill keeps the pen colour of the last draw or erase.
        btn("FillBtn")->click();
        QVERIFY(btn("FillBtn")->isChecked() && !btn("EraseBtn")->isChecked());
        QCOMPARE(shapes_->drawing().penColour(), QColor(Qt::white));
        // On the white page a fill at (5, 5) turns every pixel dark.
        shapes_->ShapeImgMouseDown({5, 5});
        QCOMPARE(CountDark(shapes_->drawing().image()),
                 shapes_->drawing().size().width() * shapes_->drawing().size().height());
        // Clear: white again, and the pen tool is back.
        btn("ClearBtn")->click();
        QCOMPARE(CountDark(shapes_->drawing().image()), 0);
        QVERIFY(btn("DrawBtn")->isChecked());
        QCOMPARE(shapes_->drawing().penColour(), QColor(Qt::black));
    }

    // A stroke plus the Fill tool gives the page change something to reset. The last click
    // restores landscape for the tests that follow.
    void pageSizeChangeClearsTheDrawing()
    {
        stroke({10, 10}, {100, 100});
        btn("FillBtn")->click();
        w_->findChild<QAbstractButton *>("RBPortrait")->click();
        const PageState &page = w_->pageState();
        QVERIFY(page.LayoutHeight > page.LayoutWidth);
        // The drawing follows the new layout size, with its height now greater than its width.
        QCOMPARE(shapes_->drawing().size(), QSize(page.LayoutWidth, page.LayoutHeight));
        QCOMPARE(CountDark(shapes_->drawing().image()), 0);
        QVERIFY(btn("DrawBtn")->isChecked());
        w_->findChild<QAbstractButton *>("RBLandscape")->click();
    }

    void dropsDrawGlyphsAndCharacters()
    {
        auto *glyphs = w_->findChild<ThumbnailList *>("ShapeView");
        auto *charEdit = w_->findChild<QLineEdit *>("CharEdit");
        QMimeData mime;
        // The same mime object is reused for both gallery drops, with its item data rewritten
        // before the second drop.
        mime.setData(QString::fromLatin1(ThumbnailList::ItemMimeType), "0 5");

        // A glyph list entry stands for its own code.
        glyphs->setSelectedIndex(5);
        QCOMPARE(int(shapes_->selectedGlyphCode()), shapes_->glyphCodes()[5]);
        // The stroke first marks the corner, so a white pixel at (2, 2) afterwards shows that the
        // drop replaced the whole drawing.
        stroke({0, 0}, {30, 30});
        shapes_->ShapeImgDragDrop(&mime, glyphs);
        const QImage glyph = shapes_->drawing().image().copy();
        QVERIFY(CountDark(glyph) > 100);
        QCOMPARE(glyph.pixel(2, 2), qRgb(255, 255, 255)); // the drop replaced the stroke

        // Any other gallery: 34 + its selected index, in the glyph font.
        gallery()->setSelectedIndex(3);
        // Selected index 3 gives 34 + 3 = 37.
        QCOMPARE(int(shapes_->selectedGlyphCode()), 37);
        mime.setData(QString::fromLatin1(ThumbnailList::ItemMimeType), "1 3");
        shapes_->ShapeImgDragDrop(&mime, gallery());
        QVERIFY(CountDark(shapes_->drawing().image()) > 100);

        // The character box: its text, and an empty box leaves a white page.
        charEdit->setText(QStringLiteral("Ab"));
        QMimeData text;
        text.setText(QStringLiteral("Ab"));
        shapes_->ShapeImgDragDrop(&text, charEdit);
        QVERIFY(CountDark(shapes_->drawing().image()) > 100);
        charEdit->clear();
        // With the box cleared, the drop draws nothing, even though the mime data still carries
        // text.
        shapes_->ShapeImgDragDrop(&text, charEdit);
        QCOMPARE(CountDark(shapes_->drawing().image()), 0);
        charEdit->setText(QStringLiteral("A"));
    }

    // Each switch toggles only its own style on the character box. The final click leaves both
    // styles off again.
    void boldAndItalicSwitchesStyleTheCharacter()
    {
        auto *charEdit = w_->findChild<QLineEdit *>("CharEdit");
        btn("BoldSwitch")->click();
        QVERIFY(charEdit->font().bold());
        QVERIFY(!charEdit->font().italic());
        btn("ItalicSwitch")->click();
        QVERIFY(charEdit->font().bold() && charEdit->font().italic());
        btn("BoldSwitch")->click();
        QVERIFY(!charEdit->font().bold() && charEdit->font().italic());
        btn("ItalicSwitch")->click();
    }

    // The first save of a new name appends one gallery entry at the old count, shows an
    // information prompt and writes a log line.
    void saveUnderAnExistingNameAndYesKeepsOneEntry()
    {
        const QString path = SavedShapePath(w_->folders().DataFolder, QStringLiteral("testHeart"));
        const int before = gallery()->count();
        stroke({20, 20}, {200, 120});
        prompts_->texts = {QStringLiteral("testHeart")};
        shapes_->SaveShape();
        QVERIFY(QFile::exists(path));
        QCOMPARE(gallery()->count(), before + 1);
        QCOMPARE(gallery()->fileName(before), path);
        QCOMPARE(prompts_->asked.last().kind, QStringLiteral("information"));
        QCOMPARE(prompts_->asked.last().text,
                 JoinLines({QStringLiteral("The shape has been saved successfully."),
                            QStringLiteral("You can now use the shape in Design-mode.")}));
        QVERIFY(logTexts().contains(
            QStringLiteral("Shape \"testHeart\" has been successfully added to the shape library")));
        const QByteArray first = FileBytes(path);

        // A second stroke changes the drawing, so a real overwrite is visible as different file
        // bytes.
        stroke({20, 150}, {200, 150});
        prompts_->asked.clear();
        prompts_->texts = {QStringLiteral("testHeart")};
        prompts_->answers = {Answer::Yes};
        shapes_->SaveShape();
        // Entry 0 is the name input box, so entry 1 is the replace question.
        QCOMPARE(prompts_->asked[1].kind, QStringLiteral("question"));
        QCOMPARE(prompts_->asked[1].text,
                 QStringLiteral("The shape already exists. Do you want to replace the current design?"));
        // Replacing an existing name keeps the gallery count: no second entry is added.
        QCOMPARE(gallery()->count(), before + 1);
        QVERIFY(FileBytes(path) != first);
    }

    // Saves "keepMe" once, then changes the drawing, so a wrongly accepted overwrite would change
    // the stored bytes.
    void answeringNoOrCancelChangesNothing()
    {
        const QString path = SavedShapePath(w_->folders().DataFolder, QStringLiteral("keepMe"));
        prompts_->texts = {QStringLiteral("keepMe")};
        shapes_->SaveShape();
        const QByteArray kept = FileBytes(path);
        const int count = gallery()->count();
        stroke({0, 0}, {300, 200});

        prompts_->asked.clear();
        prompts_->texts = {QStringLiteral("keepMe")};
        prompts_->answers = {Answer::No};
        shapes_->SaveShape();
        QCOMPARE(prompts_->asked.size(), 2); // name, then the question; no information
        QCOMPARE(FileBytes(path), kept);

        prompts_->asked.clear();
        // With no planned text the input box counts as cancelled.
        shapes_->SaveShape(); // no text planned: the input box is cancelled
        // Only the name prompt appears.
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(gallery()->count(), count);
    }

    void invalidNamesAreLoggedAndNothingIsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << QStringLiteral("my/shape");
        QTest::newRow("empty") << QString();
    }

    // Only the name prompt appears, and the gallery is unchanged. The reason is logged in
    // parentheses at the end of the warning. For the slash row, no "Shapes/my" folder may be
    // created.
    void invalidNamesAreLoggedAndNothingIsWritten()
    {
        QFETCH(QString, name);
        const int count = gallery()->count();
        prompts_->texts = {name};
        shapes_->SaveShape();
        QCOMPARE(gallery()->count(), count);
        QCOMPARE(prompts_->asked.size(), 1);
        const QString line = logTexts().last();
        QVERIFY2(
            line.startsWith(QStringLiteral("Warning: new shape could not be added to the shape library (")) &&
                line.endsWith(QLatin1Char(')')),
            qPrintable(line));
        QVERIFY(!QFile::exists(w_->folders().DataFolder + QStringLiteral("Shapes/my")));
    }

    // Removes layers from the top down until only the background at index 0 remains.
    void transferOntoAPageWithOnlyItsBackgroundAddsLayer1()
    {
        LayoutController *layout = w_->layoutController();
        LayerStack &stack = layout->layers();
        while (stack.count() > 1)
            stack.removeLayer(stack.count() - 1);
        const QSize page(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight);
        // A black bar across the middle of the page.
        shapes_->ShapeImgMouseDown({40, page.height() / 2});
        shapes_->ShapeImgMouseMove({page.width() - 40, page.height() / 2});
        shapes_->ShapeImgMouseUp();
        btn("TransferBtn")->click();

        QCOMPARE(stack.count(), 2);
        QCOMPARE(stack.records.record(1).type, quint32(KindDrawnShape));
        const Layer &shape = stack.layer(1);
        QVERIFY(shape.Visible);
        // White became transparent and the empty borders were cut away.
        QVERIFY(shape.picture.height() < page.height() / 4);
        QVERIFY(shape.PosY > page.height() / 4);
        QCOMPARE(qAlpha(shape.picture.pixel(shape.picture.width() / 2, shape.picture.height() / 2)), 255);
        // The collage view shows the same two layers.
        QCOMPARE(layout->collageView()->stack().count(), 2);
        // After the transfer the window switches to the Layout page.
        QCOMPARE(w_->findChild<QStackedWidget *>("PageControl1")->currentIndex(), int(TForm1::LayoutPage));
        QCOMPARE(w_->findChild<SideButton *>("DesignBtn")->imageIndex(), 12);
    }

    // Grows the stack to three red layers and marks layers 1 and up as artwork. The transfer must
    // then overwrite layer 1 in place rather than add a layer.
    void transferReplacesLayer1WhenNoShapeLayerExists()
    {
        LayoutController *layout = w_->layoutController();
        LayerStack &stack = layout->layers();
        QImage red(50, 40, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        while (stack.count() < 3)
            stack.addLayer(red);
        // The records are sized to the layer count before types are written by index.
        stack.records.resize(stack.count());
        for (int i = 1; i < stack.count(); ++i)
            stack.records.type[i] = KindArtwork;
        const int count = stack.count();
        stroke({10, 10}, {60, 60});
        shapes_->TransferShape();
        QCOMPARE(stack.count(), count);
        QCOMPARE(stack.records.record(1).type, quint32(KindDrawnShape));
        QCOMPARE(stack.records.record(2).type, quint32(KindArtwork));
        // The stroke from (10, 10) to (60, 60) is cropped to its ink, so the picture is far
        // narrower than the page.
        QVERIFY(stack.layer(1).picture.width() < 100);
    }
};

// QTEST_MAIN provides the application object the widgets need.
QTEST_MAIN(TestShapeController)
#include "tst_shapecontroller.moc"
