// Editing a finished shape collage on the Save page's viewer: selection by
// click and keys, the pointer gestures, drops, and that the print-resolution
// image after any edit (and its undo) is exactly the edited plan's pixels.

#include "common/Functions.h"
#include "common/ui/ZoomImageView.h"
#include "engine/LayerCompositor.h"
#include "engine/PhotoSource.h"
#include "engine/ShapeCollage.h"
#include "engine/ui/ResultEditor.h"
#include "output/ui/ResultView.h"

#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace mtv;

namespace {

// Edits a test applies through the editor, by name in the data tables.
enum class Edit { Move, Scale, Rotate, Front, Back, Remove, Replace, Swap, Pin };

// Everything a key or gesture may change, compared at once.
struct Seen {
    // Fields after photos describe the photo at index 1, whichever picture sits there at the time;
    // seen() fills them with zeros when the plan has fewer than two photos.
    int selected, photos, x1, y1, width1, rotation1, stack1;
    bool operator==(const Seen &o) const
    {
        // All seven fields take part, so QCOMPARE on a Seen catches a change to the selection, the
        // count or any one of photo 1's values.
        return selected == o.selected && photos == o.photos && x1 == o.x1 && y1 == o.y1 &&
               width1 == o.width1 && rotation1 == o.rotation1 && stack1 == o.stack1;
    }
};

// QTest finds this overload beside Seen and frees the returned buffer with delete[], which is why
// the text is copied with qstrdup rather than returned from a temporary QByteArray.
char *toString(const Seen &s) // QCOMPARE prints it on a mismatch
{
    return qstrdup(QStringLiteral("selected %1, photos %2, photo 1 at %3,%4 width %5 turned %6 stack %7")
                       .arg(s.selected)
                       .arg(s.photos)
                       .arg(s.x1)
                       .arg(s.y1)
                       .arg(s.width1)
                       .arg(s.rotation1)
                       .arg(s.stack1)
                       .toUtf8()
                       .constData());
}

} // namespace

// Registering these types lets the data tables hold Edit, Seen and Qt::Key columns and QFETCH read
// them back.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Seen)
Q_DECLARE_METATYPE(Qt::Key)

class TestResultEditor : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Built once in initTestCase; every test starts from a fresh editor seeded with this plan, so
    // edits in one test never leak into the next.
    CollagePlan plan_;
    // The plan's render with its resolution stamped on; undo tests compare against these exact
    // pixels.
    QImage original_;
    // Both are recreated in init and destroyed in cleanup, view first.
    std::unique_ptr<ResultEditor> editor_;
    std::unique_ptr<ResultView> view_;

    // Files 0 to 2 are placed in the plan; file 3 is only ever brought in by replace, drop or the
    // library menu.
    QString photo(int i) const { return dir_.filePath(QStringLiteral("photo%1.png").arg(i)); }

    // The plan rendered from scratch: what the editor's image must equal.
    static QImage render(const CollagePlan &plan)
    {
        // Same colour as the background handed to the editor in init, so a from-scratch render and
        // the editor's render can match byte for byte.
        PlainBackground page(QColor(250, 250, 240));
        FilePhotoSource photos;
        CollageControl control;
        // One thread, as the editor is set to in init.
        control.threads = 1;
        return RenderCollagePlan(plan, page, photos, control).image;
    }

    // Maps through the view's current zoom and scroll, so the same collage point lands on
    // different viewport pixels after setScale or setScrollPosition.
    QPoint at(const QPointF &collagePoint) const { return view_->toView(collagePoint).toPoint(); }

    Seen seen() const
    {
        const CollagePlan &p = editor_->plan();
        // After Delete on photo 1 only two photos remain, and index 1 is then the former photo 2;
        // the Delete row in keys_data expects exactly that.
        const bool has1 = p.photos.size() > 1;
        return {editor_->selected(),         int(p.photos.size()),         has1 ? p.photos[1].x : 0,
                has1 ? p.photos[1].y : 0,    has1 ? p.photos[1].width : 0, has1 ? p.photos[1].rotation : 0,
                has1 ? p.photos[1].stack : 0};
    }

    // Acts on whatever the editor has selected, with fixed amounts, and passes back the editor's
    // own success flag so a refused edit fails the test.
    bool apply(Edit edit)
    {
        ResultEditor &e = *editor_;
        switch (edit) {
        case Edit::Move:
            return e.moveBy(17, -9);
        case Edit::Scale:
            return e.scaleBy(1.3);
        case Edit::Rotate:
            return e.rotateBy(25);
        case Edit::Front:
            return e.bringToFront();
        case Edit::Back:
            return e.sendToBack();
        case Edit::Remove:
            return e.remove();
        case Edit::Replace:
            return e.replaceWith(photo(3));
        case Edit::Swap:
            return e.swapWith(2);
        case Edit::Pin:
            return e.togglePin();
        }
        // Only reached for a value outside the enum.
        return false;
    }

private slots:
    void initTestCase()
    {
        // The pictures are written into the temporary directory, so it must exist before anything
        // else.
        QVERIFY(dir_.isValid());
        // Photos with a pattern, so a turned, moved or exchanged photo shows in the pixels.
        for (int i = 0; i < 4; ++i) {
            // Hue steps of 80 give each file its own colour, and the darker inset rectangle sits
            // off-centre so a turn or flip changes pixels too.
            QImage img(60, 40, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 80, 200, 220));
            QPainter p(&img);
            p.fillRect(5, 5, 20, 10, QColor::fromHsv(i * 80 + 40, 255, 120));
            p.end();
            QVERIFY(img.save(photo(i)));
        }
        // A 240 x 160 collage at 100 dpi; the rows below place photos inside it by collage pixel.
        plan_.width = 240;
        plan_.height = 160;
        plan_.dpi = 100;
        const auto add = [this](int file, int x, int y, int w, int h, int rotation) {
            PlannedPhoto p;
            p.file = photo(file);
            p.x = x;
            p.y = y;
            p.width = w;
            p.height = h;
            p.rotation = rotation;
            // Stack equals the order of adding, so photos stack 0, 1, 2 from bottom to top.
            p.stack = int(plan_.photos.size());
            // Every photo gets the same frame and shade, so a replace or swap must carry these
            // over unchanged.
            p.frameType = 1;
            p.frameWidth = 3;
            p.shadeRadius = 2;
            p.shadeOffset = 3;
            plan_.photos.append(p);
        };
        // Photo 0 spans 20..110 x 20..80 and photo 1 spans 80..170 x 50..110, so they overlap in
        // 80..110 x 50..80.
        add(0, 20, 20, 90, 60, 0);   // 0: at the bottom
        add(1, 80, 50, 90, 60, 0);   // 1: over photo 0's lower right
        // Photo 2 spans 160..220 x 70..110 before its turn, with its centre at 190,90.
        add(2, 160, 70, 60, 40, 20); // 2: turned, on its own
        original_ = render(plan_);
        QVERIFY(!original_.isNull());
        // 3937 dots per metre is 100 / 0.0254, the plan's 100 dpi; editsInARowMatchTheirPlan
        // checks that the editor keeps it.
        original_.setDotsPerMeterX(3937);
        original_.setDotsPerMeterY(3937);
    }

    void init()
    {
        editor_ = std::make_unique<ResultEditor>();
        editor_->setRenderThreads(1);
        // The editor receives the already-rendered image as its starting pixels, so before any
        // edit finishedImage() is original_ itself.
        editor_->setCollage(plan_, std::make_shared<PlainBackground>(QColor(250, 250, 240)), original_);
        view_ = std::make_unique<ResultView>();
        view_->resize(320, 240);
        // Scale 1.0 makes view pixels and collage pixels the same size until a test zooms.
        view_->setImage(original_);
        view_->setScale(1.0);
        view_->setEditor(editor_.get());
        // Keeps the viewer showing each image the editor produces after an edit or undo.
        connect(editor_.get(), &ResultEditor::imageChanged, view_.get(), &ZoomImageView::setImage);
        view_->show();
        // Mouse and key events sent before the window is exposed may not reach the viewport.
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
        // QTest::keyClick on the view only drives the editor's keys while the view has focus.
        view_->setFocus();
    }

    void cleanup()
    {
        // The view was handed the editor's raw pointer in init, so it is torn down before the
        // editor it points to.
        view_.reset();
        editor_.reset();
    }

    void clickSelectsTheTopmostPhoto_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("selected");
        // 100,70 lies inside both photo 0 and photo 1; photo 1 has the higher stack, so it wins.
        QTest::newRow("where two photos overlap, the upper one") << QPointF(100, 70) << 1;
        QTest::newRow("the lower photo where it shows") << QPointF(40, 35) << 0;
        // 190,90 is the turned photo's centre, which its 20 degree turn leaves inside it.
        QTest::newRow("inside the turned photo") << QPointF(190, 90) << 2;
        // 10,150 is left of every photo and below photos 0 and 1.
        QTest::newRow("bare background clears the selection") << QPointF(10, 150) << -1;
    }

    void clickSelectsTheTopmostPhoto()
    {
        QFETCH(QPointF, point);
        QFETCH(int, selected);
        // Photo 2 is selected first so each row shows that a click replaces or clears an existing
        // selection rather than only setting an empty one.
        editor_->select(2);
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, at(point));
        QCOMPARE(editor_->selected(), selected);
        // Four corner handles while something is selected, none otherwise.
        QCOMPARE(view_->cornerHandles().size(), selected < 0 ? 0 : 4);
        // A click selects; it moves nothing.
        QCOMPARE(editor_->plan().photos.at(1).x, plan_.photos.at(1).x);
        // Selection alone leaves nothing to undo.
        QVERIFY(!editor_->canUndo());
    }

    // The handles follow the photo at any zoom: they sit on its corners as the view shows them.
    void handlesFollowTheZoom_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("zoomed out") << 0.5;
        QTest::newRow("one to one") << 1.0;
        QTest::newRow("zoomed in, scrolled") << 3.0;
    }

    void handlesFollowTheZoom()
    {
        QFETCH(double, scale);
        // After the zoom and scroll the handles must still land on the photo's corners as the view
        // draws them.
        view_->setScale(scale);
        // Scrolled so that the turned photo is in sight.
        view_->setScrollPosition((QPointF(190, 90) * scale - QPointF(150, 100)).toPoint());
        editor_->select(2);
        const QPolygonF outline = editor_->selectedOutline();
        const QPolygonF handles = view_->cornerHandles();
        QCOMPARE(handles.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY(QLineF(view_->toPicture(handles[i]), outline[i]).length() < 1e-6);
        // The midpoint of opposite handles is the photo's centre; clicking it keeps photo 2
        // selected.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, ((handles[0] + handles[2]) / 2).toPoint());
        QCOMPARE(editor_->selected(), 2);
    }

    // Every edit: the image rendered region by region equals the edited plan
    // rendered from scratch; undo brings back the exact pixels before it; redo the edit.
    void editThenUndoGivesExactPixels_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("photo");
        QTest::newRow("move") << Edit::Move << 1;
        QTest::newRow("scale") << Edit::Scale << 0;
        QTest::newRow("rotate") << Edit::Rotate << 2;
        QTest::newRow("bring to front") << Edit::Front << 0;
        QTest::newRow("send to back") << Edit::Back << 1;
        // Removing photo 1 uncovers the part of photo 0 it hid, which a region render must
        // repaint.
        QTest::newRow("remove: the photo beneath shows") << Edit::Remove << 1;
        QTest::newRow("replace") << Edit::Replace << 1;
        // Photo 0 exchanges its picture with photo 2.
        QTest::newRow("swap") << Edit::Swap << 0;
        QTest::newRow("pin: no pixel changes") << Edit::Pin << 2;
    }

    void editThenUndoGivesExactPixels()
    {
        QFETCH(Edit, edit);
        QFETCH(int, photo);
        editor_->select(photo);
        // Every row's edit must be accepted for its chosen photo.
        QVERIFY(apply(edit));
        const CollagePlan edited = editor_->plan();
        // finishedImage is the editor's result once its region render is done, unlike image() in
        // the next test.
        const QImage after = editor_->finishedImage();
        QCOMPARE(after, render(edited));
        // Pin changes the editor's state but not the plan's pixels, so only this row expects the
        // untouched image.
        if (edit == Edit::Pin)
            QCOMPARE(after, original_); // the mark is the editor's, never the result's
        else
            QVERIFY(after != original_);
        QVERIFY(editor_->undo());
        // Undo must restore the original bytes exactly, not an approximate re-render.
        QCOMPARE(editor_->finishedImage(), original_);
        QVERIFY(editor_->redo());
        QCOMPARE(editor_->finishedImage(), after);
    }

    // Several edits in quick succession (each cancelling the region render before it) end
    // in the same pixels as the plan rendered from scratch; so does undoing them all.
    void editsInARowMatchTheirPlan()
    {
        editor_->select(1);
        // Each edit starts a new region render while earlier ones may still be running.
        QVERIFY(editor_->moveBy(30, 10));
        QVERIFY(editor_->rotateBy(-40));
        editor_->select(0);
        QVERIFY(editor_->scaleBy(0.7));
        QVERIFY(editor_->bringToFront());
        QVERIFY(editor_->swapWith(2));
        // image() is read directly, so the test first waits up to five seconds for no render to be
        // pending.
        QVERIFY(QTest::qWaitFor([this] { return !editor_->renderPending(); }, 5000));
        QCOMPARE(editor_->image(), render(editor_->plan()));
        // undo returns false once the history is empty, which ends the loop.
        while (editor_->undo()) {
        }
        QCOMPARE(editor_->finishedImage(), original_);
        // The resolution the collage was made for stays with it.
        QCOMPARE(editor_->finishedImage().dotsPerMeterX(), original_.dotsPerMeterX());
    }

    void hundredStepsUndo()
    {
        editor_->select(2);
        // x moves -2 on even steps and +1 on odd ones, y +1 each time: after 120 steps a net -60,
        // +120.
        for (int i = 0; i < 120; ++i)
            QVERIFY(editor_->moveBy(i % 2 ? 1 : -2, 1));
        for (int i = 0; i < 120; ++i)
            QVERIFY2(editor_->undo(), qPrintable(QString::number(i)));
        QVERIFY(!editor_->canUndo());
        QCOMPARE(editor_->finishedImage(), original_);
    }

    void keys_data()
    {
        // Photo 1 as planned, with photo 1 selected and all three photos present; rows that start
        // with no selection still compare photo 1 against these values.
        const Seen start = {1, 3, 80, 50, 90, 0, 1};
        QTest::addColumn<int>("selectFirst");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Seen>("expected");
        // Copies the start and applies the row's change, so each row states only what its key
        // alters.
        const auto with = [start](auto change) {
            Seen s = start;
            change(s);
            return s;
        };
        // With nothing selected, Tab starts at stack 0, the bottom photo.
        QTest::newRow("Tab with nothing selected: the bottom photo")
            << -1 << int(Qt::Key_Tab) << 0 << with([](Seen &s) { s.selected = 0; });
        QTest::newRow("Tab: the next photo up")
            << 1 << int(Qt::Key_Tab) << 0 << with([](Seen &s) { s.selected = 2; });
        QTest::newRow("Shift+Tab: the next photo down")
            << 1 << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << with([](Seen &s) { s.selected = 0; });
        QTest::newRow("Esc clears") << 1 << int(Qt::Key_Escape) << 0
                                    << with([](Seen &s) { s.selected = -1; });
        // Photo 2 moves to index 1 and its stack is renumbered from 2 to 1, closing the gap.
        QTest::newRow("Delete removes") << 1 << int(Qt::Key_Delete) << 0 << Seen{-1, 2, 160, 70, 60, 20, 1};
        // Stack 2 is the top of three; stack 0 the bottom.
        QTest::newRow("Page Up: to the front")
            << 1 << int(Qt::Key_PageUp) << 0 << with([](Seen &s) { s.stack1 = 2; });
        QTest::newRow("Page Down: to the back")
            << 1 << int(Qt::Key_PageDown) << 0 << with([](Seen &s) { s.stack1 = 0; });
        // One degree per press: [ gives +1, ] gives -1, so a clockwise turn lowers rotation.
        QTest::newRow("[ turns counter-clockwise")
            << 1 << int(Qt::Key_BracketLeft) << 0 << with([](Seen &s) { s.rotation1 = 1; });
        QTest::newRow("] turns clockwise")
            << 1 << int(Qt::Key_BracketRight) << 0 << with([](Seen &s) { s.rotation1 = -1; });
        QTest::newRow("arrow nudges a pixel")
            << 1 << int(Qt::Key_Right) << 0 << with([](Seen &s) { s.x1 = 81; });
        // Ten pixels up: y 50 becomes 40.
        QTest::newRow("Shift+arrow nudges ten")
            << 1 << int(Qt::Key_Up) << int(Qt::ShiftModifier) << with([](Seen &s) { s.y1 = 40; });
        QTest::newRow("arrow without a selection moves nothing")
            << -1 << int(Qt::Key_Left) << 0 << with([](Seen &s) { s.selected = -1; });
    }

    void keys()
    {
        QFETCH(int, selectFirst);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(Seen, expected);
        editor_->select(selectFirst);
        QTest::keyClick(view_.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(seen(), expected);
        // Even selection-only keys must leave the finished image equal to the plan's render.
        QCOMPARE(editor_->finishedImage(), render(editor_->plan()));
    }

    void undoRedoKeys_data()
    {
        QTest::addColumn<int>("redoKey");
        QTest::addColumn<int>("redoModifiers");
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier);
    }

    void undoRedoKeys()
    {
        QFETCH(int, redoKey);
        QFETCH(int, redoModifiers);
        editor_->select(1);
        // Delete removes photo 1 (three photos to two), Ctrl+Z brings it and the original pixels
        // back, then the row's redo shortcut removes it again.
        QTest::keyClick(view_.get(), Qt::Key_Delete);
        QCOMPARE(editor_->plan().photos.size(), 2);
        QTest::keyClick(view_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor_->plan().photos.size(), 3);
        QCOMPARE(editor_->finishedImage(), original_);
        QTest::keyClick(view_.get(), Qt::Key(redoKey), Qt::KeyboardModifiers(redoModifiers));
        QCOMPARE(editor_->plan().photos.size(), 2);
    }

    // A drag that starts on a photo moves it; one on bare background, or with Space held, pans.
    void dragMovesOrPans_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<bool>("space");
        QTest::addColumn<bool>("moves");
        QTest::newRow("on a photo: moves it") << QPointF(100, 70) << false << true;
        // 40,115 is below photo 0, which ends at y 80, and left of photo 1, which starts at x 80.
        QTest::newRow("on bare background: pans") << QPointF(40, 115) << false << false;
        QTest::newRow("with Space held: pans") << QPointF(100, 70) << true << false;
    }

    void dragMovesOrPans()
    {
        QFETCH(QPointF, from);
        QFETCH(bool, space);
        QFETCH(bool, moves);
        // Zoomed in, so the view can pan; the photo moves by the drag in collage pixels.
        view_->setScale(2.0);
        view_->setScrollPosition(QPoint(40, 40));
        // A pan emits mouseMoved once here; a photo move must emit none.
        QSignalSpy panned(view_.get(), &ZoomImageView::mouseMoved);
        if (space)
            QTest::keyPress(view_.get(), Qt::Key_Space);
        const QPoint press = at(from);
        // 30,20 view pixels at scale 2 are 15,10 collage pixels, the distance checked below.
        const QPoint release = press + QPoint(30, 20);
        QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, press);
        // The move carries the held left button in its button state, so the viewport treats it as
        // a drag.
        QMouseEvent move(QEvent::MouseMove, release, view_->viewport()->mapToGlobal(release), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(view_->viewport(), &move);
        QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, release);
        if (space)
            QTest::keyRelease(view_.get(), Qt::Key_Space);
        if (moves) {
            QCOMPARE(editor_->plan().photos.at(1).x, plan_.photos.at(1).x + 15);
            QCOMPARE(editor_->plan().photos.at(1).y, plan_.photos.at(1).y + 10);
            QVERIFY(panned.isEmpty());
            QCOMPARE(editor_->finishedImage(), render(editor_->plan()));
        } else {
            QCOMPARE(editor_->plan().photos.at(1).x, plan_.photos.at(1).x);
            // A pan records no edit.
            QVERIFY(!editor_->canUndo());
            QCOMPARE(panned.size(), 1);
        }
    }

    // The corner handles scale with the aspect kept, the turn handle turns, Ctrl+wheel scales.
    void handlesAndWheel_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("corner handle dragged outwards") << QStringLiteral("corner");
        QTest::newRow("turn handle dragged a quarter round") << QStringLiteral("turn");
        QTest::newRow("Ctrl+wheel one notch up") << QStringLiteral("wheel");
    }

    void handlesAndWheel()
    {
        QFETCH(QString, gesture);
        editor_->select(1);
        const PlannedPhoto before = editor_->plan().photos.at(1);
        const QPolygonF corners = view_->cornerHandles();
        // The midpoint of opposite corner handles is the selected photo's centre in view
        // coordinates.
        const QPointF centre = (corners[0] + corners[2]) / 2;
        if (gesture == QLatin1String("wheel")) {
            const QPoint p = centre.toPoint();
            // An angle delta of 120 is one wheel notch; with Ctrl held it scales instead of
            // zooming, expected by 1.05.
            QWheelEvent wheel(p, view_->viewport()->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view_->viewport(), &wheel);
        } else {
            const QPointF grip = gesture == QLatin1String("corner") ? corners[2] : view_->turnHandle();
            // The corner goes 1.5 times as far from the centre; the turn handle a quarter round, clockwise.
            const QPointF to = gesture == QLatin1String("corner")
                                   ? centre + (grip - centre) * 1.5
                                   : centre + QPointF(-(grip - centre).y(), (grip - centre).x());
            QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, grip.toPoint());
            QMouseEvent move(QEvent::MouseMove, to, view_->viewport()->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, {});
            QCoreApplication::sendEvent(view_->viewport(), &move);
            QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, to.toPoint());
        }
        const PlannedPhoto after = editor_->plan().photos.at(1);
        QCOMPARE(editor_->selected(), 1);
        if (gesture == QLatin1String("turn")) {
            // A quarter turn clockwise is -90, matching ] lowering rotation; turning leaves the
            // size alone.
            QCOMPARE(after.rotation, -90);
            QCOMPARE(after.width, before.width);
        } else {
            const double factor = gesture == QLatin1String("corner") ? 1.5 : 1.05;
            // Width within two pixels of the target: 90 * 1.5 = 135 for the corner, 90 * 1.05 =
            // 94.5 for the wheel.
            QVERIFY2(std::abs(after.width - before.width * factor) <= 2,
                     qPrintable(QString::number(after.width)));
            // The aspect kept (to a pixel) and the centre where it was.
            QVERIFY(std::abs(after.width * before.height - after.height * before.width) <= before.width);
            // Horizontal centre held within a pixel: photo 1's is 80 + 45 = 125.
            QVERIFY(std::abs((after.x + after.width / 2.0) - (before.x + before.width / 2.0)) <= 1);
        }
        QCOMPARE(editor_->finishedImage(), render(editor_->plan()));
    }

    // A picture dropped on a photo takes its box, treatment and place in the stack.
    void dropReplacesThePhotoUnderIt_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("replaced");
        QTest::newRow("on the upper of two photos") << QPointF(100, 70) << 1;
        QTest::newRow("on bare background: refused") << QPointF(10, 150) << -1;
    }

    void dropReplacesThePhotoUnderIt()
    {
        QFETCH(QPointF, point);
        QFETCH(int, replaced);
        QMimeData mime;
        // One local file URL, the picture not yet in the plan.
        mime.setUrls({QUrl::fromLocalFile(photo(3))});
        const QPoint p = at(point);
        QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view_->viewport(), &enter);
        // Entering is accepted anywhere; only move and drop decide by what lies under the point.
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(p, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view_->viewport(), &move);
        QCOMPARE(move.isAccepted(), replaced >= 0);
        QDropEvent drop(p, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view_->viewport(), &drop);
        QCOMPARE(drop.isAccepted(), replaced >= 0);
        if (replaced < 0) {
            // A refused drop leaves nothing to undo.
            QVERIFY(!editor_->canUndo());
            return;
        }
        // Only the file differs from the planned photo; box, stack and treatment must stay.
        PlannedPhoto expected = plan_.photos.at(replaced);
        expected.file = photo(3);
        const PlannedPhoto &now = editor_->plan().photos.at(replaced);
        QCOMPARE(now.file, expected.file);
        QCOMPARE(QRect(now.x, now.y, now.width, now.height),
                 QRect(expected.x, expected.y, expected.width, expected.height));
        QCOMPARE(now.stack, expected.stack);
        QCOMPARE(now.frameWidth, expected.frameWidth);
        QCOMPARE(editor_->finishedImage(), render(editor_->plan()));
    }

    // Ctrl-drag onto another photo, or the Swap command and a click on it, exchanges the pictures.
    void swap_data()
    {
        QTest::addColumn<bool>("command");
        QTest::newRow("Ctrl-drag onto the other photo") << false;
        QTest::newRow("Swap command, then a click on it") << true;
    }

    void swap()
    {
        QFETCH(bool, command);
        // The first point lies only in photo 0, the second at photo 2's centre.
        const QPoint first = at(QPointF(40, 35)), second = at(QPointF(190, 90));
        if (command) {
            // The click selects photo 0, beginSwap arms the swap, and the next click on photo 2
            // completes it.
            QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, first);
            view_->beginSwap();
            QVERIFY(view_->swapPending());
            QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, second);
        } else {
            // Ctrl must be held on press, move and release for the drag to swap instead of move.
            QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, first);
            QMouseEvent move(QEvent::MouseMove, second, view_->viewport()->mapToGlobal(second), Qt::NoButton,
                             Qt::LeftButton, Qt::ControlModifier);
            QCoreApplication::sendEvent(view_->viewport(), &move);
            QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, second);
        }
        const CollagePlan &p = editor_->plan();
        // Pictures are exchanged between indices 0 and 2 while each keeps its own box and turn.
        QCOMPARE(p.photos.at(0).file, plan_.photos.at(2).file);
        QCOMPARE(p.photos.at(2).file, plan_.photos.at(0).file);
        // The boxes stay.
        QCOMPARE(p.photos.at(0).x, plan_.photos.at(0).x);
        QCOMPARE(p.photos.at(2).rotation, plan_.photos.at(2).rotation);
        // Swap mode ends once used.
        QVERIFY(!view_->swapPending());
        QCOMPARE(editor_->finishedImage(), render(p));
    }

    // Swap and replace ask the window's lookup for the faces of the pictures they bring where they
    // matter: a cut box is cut around them, and a plan that records faces records them.
    void editsAskForTheFacesTheyNeed()
    {
        CollagePlan plan = plan_;
        // Tall boxes hold wide 60 x 40 pictures, so only a centred band is shown: photo 0 keeps
        // 1/6..5/6 of the width, photo 2 keeps 0.25..0.75.
        plan.photos[0].width = 40; // tall boxes: the 3:2 pictures are cut
        plan.photos[0].crop = QRectF(1.0 / 6, 0, 2.0 / 3, 1);
        plan.photos[2].width = 30;
        plan.photos[2].crop = QRectF(0.25, 0, 0.5, 1);
        const auto faceAt = [this](const QString &file) {
            // Photo 2's face spans 0.02..0.12 and the others' 0.85..0.95, each outside the other
            // box's centred band, so a swap must move the crop to keep it.
            return QRectF(file == photo(2) ? 0.02 : 0.85, 0.4, 0.1, 0.2); // near one side or the other
        };
        QStringList asked;
        const auto lookup = [&](const QString &file) {
            asked << file;
            // Records every file asked about and reports a 60 x 40 picture with one face.
            return PictureFaces{QSize(60, 40), {faceAt(file)}};
        };
        // Replaces the collage from init with the cut plan and its own render.
        editor_->setCollage(plan, std::make_shared<PlainBackground>(QColor(250, 250, 240)), render(plan));
        editor_->setFaceLookup(lookup);
        editor_->select(0);
        QVERIFY(editor_->swapWith(2));
        // One lookup for each of the two pictures exchanged.
        QCOMPARE(asked.size(), 2);
        QVERIFY(editor_->plan().photos[0].crop.contains(faceAt(photo(2))));
        QVERIFY(editor_->plan().photos[2].crop.contains(faceAt(photo(0))));
        // This plan records no faces, so the swap adds none.
        QVERIFY(editor_->plan().faces.isEmpty());
        QVERIFY(editor_->undo());
        // Undo restores the crops as well as the files.
        QCOMPARE(editor_->plan().photos[0].crop, plan.photos[0].crop);
        QCOMPARE(editor_->plan().photos[2].crop, plan.photos[2].crop);

        // A photo shown whole: no search for a plan without faces; one with faces gains the new picture's.
        asked.clear();
        editor_->select(1);
        QVERIFY(editor_->replaceWith(photo(3)));
        // Photo 1 has no cut box and the plan records no faces, so no lookup is needed.
        QVERIFY(asked.isEmpty());
        // An entry for any file marks the plan as one that records faces; replace must then add
        // the new picture's.
        plan.faces.insert(photo(0), {QSize(60, 40), {}});
        editor_->setCollage(plan, std::make_shared<PlainBackground>(QColor(250, 250, 240)), render(plan));
        editor_->select(1);
        QVERIFY(editor_->replaceWith(photo(3)));
        QCOMPARE(asked, QStringList{photo(3)});
        QCOMPARE(editor_->plan().faces.value(photo(3)).boxes, QList<QRectF>{faceAt(photo(3))});
    }

    // The context menu offers the commands and the library's pictures to replace the photo with.
    void contextMenuReplacesFromTheLibrary()
    {
        // The library supplies two files; the Replace submenu gets one action per file.
        view_->setLibraryFiles([this] { return QStringList{photo(0), photo(3)}; });
        // Opening the menu over photo 2 selects it, as the next check shows.
        std::unique_ptr<QMenu> menu(view_->makeContextMenu(at(QPointF(190, 90))));
        QVERIFY(menu);
        QCOMPARE(editor_->selected(), 2);
        // The submenu is found by its object name.
        auto *replace = menu->findChild<QMenu *>(QStringLiteral("EditReplaceMenu"));
        QVERIFY(replace);
        QCOMPARE(replace->actions().size(), 2);
        // Actions are labelled by file name, in library order.
        QCOMPARE(replace->actions().at(1)->text(), QStringLiteral("photo3.png"));
        replace->actions().at(1)->trigger();
        QCOMPARE(editor_->plan().photos.at(2).file, photo(3));
        // Nothing to offer on bare background.
        QVERIFY(!view_->makeContextMenu(at(QPointF(10, 150))));
    }

    // The status text names the photo and the resolution its own pixels print at.
    void selectionTextNamesFileAndDpi()
    {
        editor_->select(0);
        // A 60 x 40 picture covering a 90 x 60 box (less its frame band) at 100 dpi.
        const QSize drawn = ShapePhotoSize(QSize(60, 40), TreatmentOf(plan_.photos.at(0)));
        // Picture pixels per drawn pixel times the plan's 100 dpi, rounded; were the drawn width
        // 80, 60 * 100 / 80 = 75 dpi.
        const int dpi = Round(60 * 100.0 / drawn.width());
        QCOMPARE(editor_->selectionText(), QStringLiteral("photo0.png · %1 dpi").arg(dpi));
        editor_->select(-1);
        // No selection, no text.
        QVERIFY(editor_->selectionText().isEmpty());
    }

    // Nothing to edit (an artwork collage, a cancelled one): the view only pans.
    void inactiveEditorOnlyPans()
    {
        // Clearing leaves the editor with no collage, so it reports inactive.
        editor_->clear();
        QVERIFY(!editor_->isActive());
        QSignalSpy pressed(view_.get(), &ZoomImageView::mousePressed);
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, at(QPointF(100, 70)));
        // The press passes through to the base viewer's own signal once, as a plain viewer would
        // send it.
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(editor_->selected(), -1);
        // Tab selects nothing while inactive.
        QTest::keyClick(view_.get(), Qt::Key_Tab);
        QCOMPARE(editor_->selected(), -1);
        QVERIFY(!view_->makeContextMenu(at(QPointF(100, 70))));
    }
};

// Builds the application and runs each private slot; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestResultEditor)
#include "tst_resulteditor.moc"
