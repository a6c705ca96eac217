// The Collage page in the whole window: refusals, a real creation on a small
// page, cancelling, portrait, the responsiveness of the window while the
// engine works, and the option handlers.

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "app/Skins.h"
#include "common/ActivityLog.h"
#include "common/Functions.h"
#include "common/ui/ThumbnailList.h"
#include "common/ui/ZoomImageView.h"
#include "engine/CollageTexts.h"
#include "engine/FaceFinder.h"
#include "engine/PhotoSource.h"
#include "engine/ui/CollageController.h"
#include "layout/PageState.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "layout/ui/ProjectController.h"
#include "library/LibraryState.h"
#include "library/ui/LibraryController.h"
#include "output/OutputFormats.h"
#include "output/ui/SaveController.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace mtv;
using mtv::test::FakePrompts;

namespace {

// Cancels the creation as soon as its progress panel shows, before the engine starts.
class CancelOnShow : public QObject {
public:
    // Keeps the controller without owning it, so the filter must be removed from the watched
    // widget before the controller or this object goes away.
    explicit CancelOnShow(CollageController *c) : c_(c) {}
    // Runs on every Show of the watched widget, not only the first, so a second creation while it
    // is still installed is cancelled as well. Returns the base result, false, so the Show still
    // reaches the panel.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            c_->CancelCollage();
        return QObject::eventFilter(watched, event);
    }

private:
    // The controller whose CancelCollage is called; set once by the constructor.
    CollageController *c_;
};

// Number of photos init writes and start puts on NumberBar. Face-search counts, the mosaic's file
// set and the summaries are compared against it.
constexpr int kPhotos = 6;
// Paper 0 (150 x 100 mm) at print quality 1.
const QSize kLandscape(567, 378);

} // namespace

// Each test slot gets a fresh temporary root from init: a program folder with language files and
// one disc shape, six photos, isolated user folders, an empty log and fresh prompt fakes. cleanup
// drops that root after the slot. Most slots build the window through start and wait on the worker
// through waitIdle.
class TestCollageDriver : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;
    // Installed anew by init before every test. start clears its asked record and refills its
    // answers, so checks in a test body see only that body's prompts.
    FakePrompts *prompts_ = nullptr;

    // Ends in a slash so callers append names directly: program() + "Languages" gives
    // ".../program/Languages".
    QString program() const { return root_->filePath(QStringLiteral("program/")); }
    // Has no trailing slash; callers add "/photoN.jpg" themselves.
    QString photoFolder() const { return root_->filePath(QStringLiteral("photos")); }

    // A program folder with the language files and one shipped shape: a black disc.
    void shipProgram()
    {
        // Language files are copied from the folder of the running test binary.
        // entryList(QDir::Files) leaves out subfolders.
        const QString languages = QCoreApplication::applicationDirPath() + QStringLiteral("/Languages/");
        QDir().mkpath(program() + QStringLiteral("Languages"));
        for (const QString &f : QDir(languages).entryList(QDir::Files))
            QFile::copy(languages + f, program() + QStringLiteral("Languages/") + f);
        // The disc image is written into Data/Shapes so the window finds it as a saved shape at
        // startup.
        QDir().mkpath(program() + QStringLiteral("Data/Shapes"));
        // A 300 x 300 white square with a 280-pixel black disc that leaves a 10-pixel margin on
        // each side. Antialiasing is off, so each pixel is pure black or pure white.
        QImage disc(300, 300, QImage::Format_RGB32);
        disc.fill(Qt::white);
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(10, 10, 280, 280));
        p.end();
        // QVERIFY in a void helper returns only from the helper. The failure is recorded, but init
        // goes on.
        QVERIFY(disc.save(program() + QStringLiteral("Data/Shapes/zz_disc.png")));
    }

    // Each photo is 120 x 90 and one flat colour. Hue i * 50 % 360 gives 0, 50, 100, 150, 200 and
    // 250 for the six photos. Saturation 200 is well above the threshold of 100 that the creation
    // test counts as coloured.
    void makePhotos(int count)
    {
        QDir().mkpath(photoFolder());
        for (int i = 0; i < count; ++i) {
            QImage img(120, 90, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 50 % 360, 200, 220));
            QVERIFY(img.save(photoFolder() + QStringLiteral("/photo%1.jpg").arg(i), "JPEG"));
        }
    }

    // Looks up a descendant by objectName and type and returns nullptr when none matches. Most
    // callers use the result at once without a check.
    template <typename T> static T *find(TForm1 *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }

    // Each log line starts with an 11-character "hh:nn:ss - " stamp (8 + 3). Dropping it turns
    // "12:34:56 - Done" into "Done", so lines can be compared without the time.
    static QStringList logTexts()
    {
        QStringList out;
        for (const QString &l : ActivityLog::instance().lines())
            out << l.mid(11); // drop "hh:nn:ss - "
        return out;
    }

    // Rebuilds the controller's summary as texts 16, 17 and 18 with the two counts, joined by
    // single spaces. For example, summary(6, 2) gives "<16> 6 <17> 2 <18>". Tests compare it with
    // log lines character for character, so the spacing must match exactly.
    static QString summary(int images, int layers)
    {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(iact(16))
            .arg(images)
            .arg(iact(17))
            .arg(layers)
            .arg(iact(18));
    }

    // The window after its first activation, on the smallest page, with the
    // disc of the Shape gallery as shape layer and (optionally) a library.
    std::unique_ptr<TForm1> start(bool withLibrary)
    {
        // The environment points the window at the program folder that shipProgram filled.
        StartupEnvironment env;
        env.programFolder = program();
        auto w = std::make_unique<TForm1>(nullptr, env);
        w->show();
        // Waits up to 20 s for startup. On timeout it returns nullptr, which the callers'
        // QVERIFY(w) reports.
        if (!QTest::qWaitFor([&] { return w->startupDone(); }, 20000))
            return nullptr;
        // Quality 1 with paper 0 gives the 567 x 378 page in kLandscape.
        find<QSlider>(w.get(), "QualitySlider")->setValue(1);
        find<QComboBox>(w.get(), "CBPaperSize")->setCurrentIndex(0);

        LayoutController *layout = w->layoutController();
        // Returns nullptr when the Shape gallery is missing or empty, so a disc that failed to
        // load shows up as a failed start.
        ThumbnailList *shapes = layout->gallery(FromMultiShape);
        if (!shapes || shapes->count() == 0)
            return nullptr;
        // LayOutViewDragDrop reads DragSource and SelectedItem, so both must be set before the
        // simulated drop.
        layout->state().DragSource = FromMultiShape;
        layout->state().SelectedItem = shapes->count() - 1; // saved shapes follow the system shapes
        layout->LayOutViewDragDrop();

        if (withLibrary) {
            // A folder URL is dropped, which loads every photo in it. NumberBar is set only after
            // the drop.
            w->libraryController()->DropFiles({QUrl::fromLocalFile(photoFolder())});
            find<QSlider>(w.get(), "NumberBar")->setValue(kPhotos);
        }
        // Clears the prompts that startup and the drop asked, so a test counts only its own.
        prompts_->asked.clear();
        // Photos may run past the page's edges: go on when asked.
        prompts_->answers = QList<Answer>(8, Answer::Yes);
        return w;
    }

    // Whether line is the partial-collage line for `drawn` photos of more than that.
    static bool isPartialLine(const QString &line, int drawn)
    {
        // Splitting text 161 on %1 and %2 must give three pieces, so both placeholders are present
        // once each. Any other shape returns false.
        const QStringList parts = iact(161).split(QRegularExpression(QStringLiteral("%[12]")));
        if (parts.size() != 3)
            return false;
        // Anchored pattern: escaped prefix, the drawn count, the escaped middle, a captured
        // number, then the escaped suffix. The drawn count always fills the first gap, so this
        // assumes %1 comes before %2 in the text.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(parts[0] + QString::number(drawn) + parts[1]) +
            QStringLiteral("(\\d+)") + QRegularExpression::escape(parts[2])));
        // With the English text and drawn = 5, "...with 5 of 40 photos drawn." matches, and 40 > 5
        // makes it true. Equal numbers return false, so a complete run never passes as partial.
        const QRegularExpressionMatch m = pattern.match(line);
        return m.hasMatch() && m.captured(1).toInt() > drawn;
    }

    // Keeps only information prompts, in the order they were asked.
    QStringList toldInformation() const
    {
        QStringList told;
        for (const auto &a : prompts_->asked)
            if (a.kind == QStringLiteral("information"))
                told << a.text;
        return told;
    }

    // Polls isBusy while the event loop runs, for up to 20 s. Returns false on timeout, so
    // QVERIFY(waitIdle(...)) fails rather than hangs.
    static bool waitIdle(TForm1 *w)
    {
        return QTest::qWaitFor([w] { return !w->collageController()->isBusy(); }, 20000);
    }

private slots:
    // root_ is made first because IsolateUserFolders, shipProgram and makePhotos all write under
    // it.
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        mtv::test::IsolateUserFolders(root_->path());
        ActivityLog::instance().clear();
        prompts_ = FakePrompts::install();
        ActivateSkin(DefaultSkin);
        shipProgram();
        makePhotos(kPhotos);
    }

    // Resetting the QTemporaryDir deletes the folder and everything the test wrote in it.
    void cleanup() { root_.reset(); }

    // Four refusal cases. The second row removes the design's layers and has no library, yet
    // expects the no-library text, so that check wins over the empty-layout one.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<bool>("withLibrary");
        QTest::addColumn<bool>("backgroundOnly");
        QTest::addColumn<bool>("artwork");
        QTest::addColumn<QStringList>("message");
        // Each message is two lines that JoinLines puts together for the single warning prompt.
        const QStringList noLibrary{iact(12), iact(13)};
        const QStringList emptyLayout{iact(151), iact(152)};
        QTest::newRow("no library, shape collage") << false << false << false << noLibrary;
        QTest::newRow("no library, background only") << false << true << true << noLibrary;
        QTest::newRow("background only, shape collage") << true << true << false << emptyLayout;
        QTest::newRow("background only, artwork collage") << true << true << true << emptyLayout;
    }
    void refusalsChangeNothing()
    {
        QFETCH(bool, withLibrary);
        QFETCH(bool, backgroundOnly);
        QFETCH(bool, artwork);
        QFETCH(QStringList, message);
        auto w = start(withLibrary);
        QVERIFY(w);
        LayoutController *layout = w->layoutController();
        if (backgroundOnly) {
            // Removes layers from the top until only layer 0, the background, is left.
            while (layout->layers().count() > 1)
                layout->layers().removeLayer(layout->layers().count() - 1);
            // Layers were removed from the stack directly, so the mirrored views are brought up to
            // date by hand.
            layout->SyncLayoutMirrors();
        }
        if (artwork)
            find<QRadioButton>(w.get(), "RBMultiple")->click();
        // Log, side page and collage size are captured so the refusal can be shown to change none
        // of them.
        const QStringList logBefore = logTexts();
        const int pageBefore = w->currentSideTab();
        const QSize sizeBefore(w->pageState().CollageWidth, w->pageState().CollageHeight);
        CollageController *c = w->collageController();
        QSignalSpy ready(c, &CollageController::collageReady);
        QSignalSpy finished(c, &CollageController::creationFinished);

        find<QPushButton>(w.get(), "CreateBtn")->click();
        // Gives queued events 50 ms to run, so anything the click set off would be visible.
        QTest::qWait(50);

        // Exactly one prompt, a warning, and nothing else: no creation question came first.
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].kind, QStringLiteral("warning"));
        QCOMPARE(prompts_->asked[0].text, JoinLines(message));
        QCOMPARE(logTexts(), logBefore);
        QVERIFY(!c->isBusy());
        QCOMPARE(w->currentSideTab(), pageBefore);
        QCOMPARE(QSize(w->pageState().CollageWidth, w->pageState().CollageHeight), sizeBefore);
        // The button still shows text 15, so no run started. The hidden gauge and the empty spies
        // confirm it.
        QCOMPARE(find<QPushButton>(w.get(), "CreateBtn")->text(), iact(15));
        QVERIFY(find<QWidget>(w.get(), "GaugePanel")->isHidden());
        QCOMPARE(ready.size(), 0);
        QCOMPARE(finished.size(), 0);
    }

    // Three cases. There is no landscape artwork row.
    void creationCompletesAndShowsTheSavePage_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("artwork");
        QTest::newRow("shape, landscape") << false << false;
        QTest::newRow("shape, portrait") << true << false;
        QTest::newRow("artwork, portrait") << true << true;
    }
    void creationCompletesAndShowsTheSavePage()
    {
        QFETCH(bool, portrait);
        QFETCH(bool, artwork);
        auto w = start(true);
        QVERIFY(w);
        if (portrait)
            find<QRadioButton>(w.get(), "RBPort")->click();
        if (artwork)
            find<QRadioButton>(w.get(), "RBMultiple")->click();
        // The stored size stays landscape even with portrait chosen; the exchange happens only
        // while a run is in progress.
        QCOMPARE(QSize(w->pageState().CollageWidth, w->pageState().CollageHeight), kLandscape);
        QCOMPARE(find<QSlider>(w.get(), "NumberBar")->value(), kPhotos);
        CollageController *c = w->collageController();
        QSignalSpy ready(c, &CollageController::collageReady);
        QSignalSpy prepared(c, &CollageController::resultViewerPrepare);
        const int layers = w->layoutController()->layers().count();

        auto *create = find<QPushButton>(w.get(), "CreateBtn");
        create->click();
        // Running: the button cancels, the progress panel and the busy line show.
        QVERIFY(c->isBusy());
        QCOMPARE(create->text(), iact(14));
        QVERIFY(find<QWidget>(w.get(), "GaugePanel")->isVisible());
        QVERIFY(!find<QWidget>(w.get(), "BusyLbl")->isHidden());
        // Everything below holds only after the worker has finished.
        QVERIFY(waitIdle(w.get()));

        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        // Portrait exchanges the sides: 567 x 378 becomes 378 x 567.
        const QSize expected = portrait ? kLandscape.transposed() : kLandscape;
        QCOMPARE(ready.size(), 1);
        const QImage image = ready[0][0].value<QImage>();
        QCOMPARE(image.size(), expected);
        QVERIFY(!image.hasAlphaChannel());
        // The result arrives whole; the viewer is not blanked beforehand.
        QVERIFY(prepared.isEmpty());
        // Quality 1 gives 96 dpi. The image's dots-per-metre value is turned back into dpi and
        // must agree with it.
        QCOMPARE(c->lastDpi(), 96);
        QCOMPARE(DpiForDotsPerMeter(image.dotsPerMeterX()), 96);
        if (!artwork) {
            // Photos landed on the white page of the plain start-up background.
            int coloured = 0;
            // Samples every seventh pixel, 81 x 54 = 4374 points on the 567 x 378 page, and needs
            // more than 50 clearly saturated ones.
            for (int y = 0; y < image.height(); y += 7)
                for (int x = 0; x < image.width(); x += 7)
                    coloured += QColor(image.pixel(x, y)).saturation() > 100;
            QVERIFY2(coloured > 50, qPrintable(QString::number(coloured)));
        }

        // After a portrait run the page's stored size is back to landscape.
        QCOMPARE(w->pageState().CollageWidth, kLandscape.width());
        QCOMPARE(w->pageState().CollageHeight, kLandscape.height());
        QCOMPARE(w->currentSideTab(), int(TForm1::SavePage));
        QCOMPARE(create->text(), iact(15));
        QVERIFY(find<QWidget>(w.get(), "GaugePanel")->isHidden());
        QVERIFY(find<QWidget>(w.get(), "BusyLbl")->isHidden());
        // The progress bar is reset to 0 for the next run.
        QCOMPARE(find<QProgressBar>(w.get(), "ProgBar")->value(), 0);
        // The summary counts the photos drawn: every position of the shape, none on a bare design.
        QVERIFY(artwork ? c->lastPhotos() == 0 : c->lastPhotos() >= kPhotos);
        // The summary is the last log line and counts the photos drawn and the layers of the
        // design.
        QCOMPARE(logTexts().last(), summary(c->lastPhotos(), layers));
        // A completed normal run writes no line containing "Warning".
        QVERIFY(!logTexts().join(QLatin1Char('\n')).contains(QStringLiteral("Warning")));
        if (!artwork) {
            // Only a shape collage sets a positive cell width and logs text 131.
            QVERIFY(c->cellWidth() > 0);
            QVERIFY(logTexts().join(QLatin1Char('\n')).contains(iact(131)));
        }
        // The design itself is left as it was.
        QCOMPARE(w->layoutController()->layers().count(), layers);
    }

    // The same cancel is reached through the controller and through a second click on the button.
    void cancelFinishesLikeACompletedRun_data()
    {
        QTest::addColumn<bool>("secondClick");
        QTest::newRow("CancelCollage") << false;
        QTest::newRow("second click on the button") << true;
    }
    void cancelFinishesLikeACompletedRun()
    {
        QFETCH(bool, secondClick);
        auto w = start(true);
        QVERIFY(w);
        find<QRadioButton>(w.get(), "RBPort")->click();
        CollageController *c = w->collageController();
        QSignalSpy finished(c, &CollageController::creationFinished);
        auto *create = find<QPushButton>(w.get(), "CreateBtn");

        create->click();
        // Busy must hold before the cancel, so the cancel arrives during a run.
        QVERIFY(c->isBusy());
        // Portrait exchanges the sizes for the run only.
        QCOMPARE(QSize(w->pageState().CollageWidth, w->pageState().CollageHeight), kLandscape.transposed());
        // While busy, the same button cancels instead of starting a second run.
        if (secondClick)
            create->click();
        else
            c->CancelCollage();
        QVERIFY(waitIdle(w.get()));

        // creationFinished comes once, as for a completed run.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(c->lastOutcome(), CollageOutcome::Cancelled);
        // The portrait exchange is undone even when the run is cancelled.
        QCOMPARE(QSize(w->pageState().CollageWidth, w->pageState().CollageHeight), kLandscape);
        QCOMPARE(create->text(), iact(15));
        // Either nothing was drawn yet (said so) or a part was (counted, and called partial).
        const QStringList log = logTexts();
        // Timing decides whether any photo was drawn before the cancel, so both outcomes are
        // accepted.
        if (c->lastPhotos() == 0) {
            QCOMPARE(log.last(), iact(180));
        } else {
            // After a partial run the summary is somewhere in the log and the partial line is
            // last.
            QVERIFY(log.contains(summary(c->lastPhotos(), w->layoutController()->layers().count())));
            QVERIFY2(isPartialLine(log.last(), c->lastPhotos()), qPrintable(log.last()));
        }
        QCOMPARE(w->currentSideTab(), int(TForm1::SavePage));
        QVERIFY(find<QWidget>(w.get(), "GaugePanel")->isHidden());

        // The button starts a creation again.
        QSignalSpy ready(c, &CollageController::collageReady);
        create->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        QCOMPARE(ready.size(), 1);
    }

    // Cancelled before its first photo, a creation leaves the previous
    // collage in the viewer (and for Save) and says only that; cancelled in the
    // photo loop it shows the photos drawn so far as a partial collage: the log
    // and the Save page say how many of how many were drawn.
    void cancelKeepsThePreviousCollageOrShowsAPartialOne()
    {
        auto w = start(true);
        QVERIFY(w);
        CollageController *c = w->collageController();
        auto *create = find<QPushButton>(w.get(), "CreateBtn");
        create->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        // The completed collage is kept to show that the cancelled run leaves it alone.
        const QImage previous = w->saveController()->resultBitmap();
        QVERIFY(!previous.isNull());

        // The cancel arrives while the creation starts, before the engine draws anything.
        QSignalSpy ready(c, &CollageController::collageReady);
        QWidget *gauge = find<QWidget>(w.get(), "GaugePanel");
        // The gauge panel shows as the creation starts, so the filter cancels before any photo is
        // drawn.
        CancelOnShow cancelOnShow(c);
        gauge->installEventFilter(&cancelOnShow);
        // The log is cleared so the last-line checks see only this run.
        ActivityLog::instance().clear();
        create->click();
        QVERIFY(waitIdle(w.get()));
        // The filter is removed before the next click, which would otherwise be cancelled too.
        gauge->removeEventFilter(&cancelOnShow);
        QCOMPARE(c->lastOutcome(), CollageOutcome::Cancelled);
        // No collageReady: nothing new reaches the viewer, and the Save page keeps the previous
        // bitmap.
        QVERIFY(ready.isEmpty());
        QVERIFY(w->saveController()->resultBitmap() == previous);
        const QStringList log = logTexts();
        QCOMPARE(log.last(), iact(180));
        // No summary line, so no collage of zero photos is counted.
        QVERIFY2(log.filter(iact(16)).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
        auto *note = find<QLabel>(w.get(), "ResultNoteLbl");
        // The partial-result note stays hidden after a cancel that drew nothing.
        QVERIFY(note && note->isHidden());

        // Cancelled once the first photos are drawn: those are shown.
        find<QSlider>(w.get(), "NumberBar")->setMaximum(150);
        find<QSlider>(w.get(), "NumberBar")->setValue(150);
        auto *bar = find<QProgressBar>(w.get(), "ProgBar");
        // Cancels once the progress bar reaches 1. The controller is the context object, so the
        // connection also ends if the controller is destroyed.
        const QMetaObject::Connection early = connect(bar, &QProgressBar::valueChanged, c, [c](int value) {
            if (value >= 1)
                c->CancelCollage();
        });
        create->click();
        QVERIFY(waitIdle(w.get()));
        // Disconnected so the later whole run is not cancelled.
        disconnect(early);
        QCOMPARE(c->lastOutcome(), CollageOutcome::Cancelled);
        // The spy was made before the first cancelled run, which emitted nothing, so this single
        // signal is the partial result.
        QCOMPARE(ready.size(), 1);
        // At least one photo and fewer than 150 were drawn.
        QVERIFY(c->lastPhotos() >= 1 && c->lastPhotos() < 150);
        const QStringList partLog = logTexts();
        // The summary is second to last and the partial line last; the note shows that last line.
        QCOMPARE(partLog[partLog.size() - 2],
                 summary(c->lastPhotos(), w->layoutController()->layers().count()));
        QVERIFY2(isPartialLine(partLog.last(), c->lastPhotos()), qPrintable(partLog.last()));
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), partLog.last());

        // A whole collage again: no note.
        find<QSlider>(w.get(), "NumberBar")->setValue(kPhotos);
        create->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        QVERIFY(note->isHidden());
    }

    // No to "the images may be cropped" makes nothing: the previous collage
    // stays in the viewer and for Save, and the log says nothing was made
    // rather than counting a collage of 0 images.
    void declinedCroppingKeepsThePreviousCollage()
    {
        auto w = start(true);
        QVERIFY(w);
        CollageController *c = w->collageController();
        SaveController *save = w->saveController();
        auto *create = find<QPushButton>(w.get(), "CreateBtn");
        create->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        const QImage previous = save->resultBitmap();
        QVERIFY(!previous.isNull());

        // Photos twice their cell's size run past the page's edges: the question comes.
        find<QSlider>(w.get(), "SizeBar")->setValue(200);
        prompts_->asked.clear();
        // A single No answers the cropping question; any further question would find no answer.
        prompts_->answers = {Answer::No};
        ActivityLog::instance().clear();
        QSignalSpy ready(c, &CollageController::collageReady);
        QSignalSpy prepared(c, &CollageController::resultViewerPrepare);
        create->click();
        QVERIFY(waitIdle(w.get()));
        // Only the cropping question was asked.
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].text, JoinLines({iact(128), iact(129)}));
        // Declined is a separate outcome from Cancelled and Completed.
        QCOMPARE(c->lastOutcome(), CollageOutcome::Declined);

        QVERIFY(ready.isEmpty());
        // No signal reaches the viewer, which keeps the previous collage at its size.
        QVERIFY(prepared.isEmpty());
        QCOMPARE(w->currentSideTab(), int(TForm1::SavePage));
        QVERIFY(save->hasCollage());
        QCOMPARE(save->viewer()->contentSize(), previous.size());
        QVERIFY(save->resultBitmap() == previous); // what Save writes
        const QStringList log = logTexts();
        // The last log line is text 160, and no summary line appears.
        QCOMPARE(log.last(), iact(160));
        QVERIFY2(log.filter(iact(16)).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    }

    // "New variant" makes the same collage from the next seed, from the photos already decoded.
    void newVariantTakesTheNextSeed()
    {
        auto w = start(true);
        QVERIFY(w);
        CollageController *c = w->collageController();
        auto *variant = find<QPushButton>(w.get(), "VariantBtn");
        // New variant is disabled until a creation has finished.
        QVERIFY(variant && !variant->isEnabled());
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QVERIFY(variant->isEnabled());
        const quint64 seed = c->lastSeed();
        // Counts cache hits before the variant; a higher count afterwards shows the photos came
        // from the cache.
        const int hits = DecodedPhotoCache::shared().hits();
        QSignalSpy ready(c, &CollageController::collageReady);
        variant->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        // A new variant uses exactly the next seed.
        QCOMPARE(c->lastSeed(), seed + 1);
        QCOMPARE(ready.size(), 1);
        // The log names the seed as text 185, a space, then the number.
        QVERIFY(logTexts().contains(iact(185) + QLatin1Char(' ') + QString::number(seed + 1)));
        QVERIFY(DecodedPhotoCache::shared().hits() > hits);
    }

    // The mosaic, chosen beside the other two kinds: every library photo once, side by side, and
    // New variant lays them out again as another kept variant.
    void mosaicFromTheWindowIsKeptAsAVariant()
    {
        auto w = start(true);
        QVERIFY(w);
        CollageController *c = w->collageController();
        // Choosing the mosaic sets the type that ReadCollageOptions reads from the window.
        find<QRadioButton>(w.get(), "RBMosaic")->click();
        // GapBar is in tenths of a percent: 20 is shown as "2.0 %".
        find<QSlider>(w.get(), "GapBar")->setValue(20);
        QCOMPARE(find<QLabel>(w.get(), "GapValueLbl")->text(), DecimalText(2.0, 1) + QStringLiteral(" %"));
        QCOMPARE(ReadCollageOptions(w.get()).type, CollageType::Mosaic);
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        // A mosaic keeps a plan, so it counts as one kept variant.
        QCOMPARE(c->variantCount(), 1);
        const CollagePlan first = c->variantPlan(0);
        QSet<QString> files;
        // Every planned photo must be unrotated and overlap no other's box. Comparing addresses
        // skips a photo against itself.
        for (const PlannedPhoto &a : first.photos) {
            files.insert(a.file);
            QCOMPARE(a.rotation, 0);
            for (const PlannedPhoto &b : first.photos)
                if (&a != &b)
                    QVERIFY(
                        !QRect(a.x, a.y, a.width, a.height).intersects(QRect(b.x, b.y, b.width, b.height)));
        }
        // Six distinct files among the planned photos: each library photo appears.
        QCOMPARE(files.size(), kPhotos);
        QVERIFY(logTexts().contains(summary(kPhotos, w->layoutController()->layers().count())));

        auto *variant = find<QPushButton>(w.get(), "VariantBtn");
        QVERIFY(variant->isEnabled());
        variant->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->variantCount(), 2);
        // The second variant's serialised plan differs from the first.
        QVERIFY(WriteCollagePlan(c->variantPlan(1)) != WriteCollagePlan(first));
    }

    // Back and Forward render a kept variant again from its plan: the same
    // pixels as when it was made, shown on the Save page, through the worker.
    void backAndForwardBringVariantsBackExactly()
    {
        auto w = start(true);
        QVERIFY(w);
        CollageController *c = w->collageController();
        SaveController *save = w->saveController();
        auto *variant = find<QPushButton>(w.get(), "VariantBtn");
        auto *back = find<QPushButton>(w.get(), "VariantBackBtn");
        auto *forward = find<QPushButton>(w.get(), "VariantForwardBtn");
        QVERIFY(back && forward);
        // With nothing kept yet, Back and Forward are both disabled. Back shows an icon only.
        QVERIFY(!back->isEnabled() && !forward->isEnabled());
        QVERIFY(back->text().isEmpty() && !back->icon().isNull());
        QCOMPARE(forward->toolTip(), iact(89));

        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        const QImage a = save->resultBitmap();
        const quint64 seedA = c->lastSeed();
        // One kept variant leaves nowhere to go.
        QVERIFY(!back->isEnabled() && !forward->isEnabled());
        variant->click();
        QVERIFY(waitIdle(w.get()));
        const QImage b = save->resultBitmap();
        QVERIFY(a != b);
        // At the newest of two variants only Back is enabled.
        QVERIFY(back->isEnabled() && !forward->isEnabled());

        QSignalSpy ready(c, &CollageController::collageReady);
        // The collage page is selected first so the return to the Save page is visible.
        w->SelectPage(TForm1::CollagePage);
        back->click();
        // Drawn off the window's thread, like a creation: the button cancels meanwhile.
        QVERIFY(c->isBusy());
        QCOMPARE(find<QPushButton>(w.get(), "CreateBtn")->text(), iact(14));
        // Back and Forward are disabled while the redraw runs.
        QVERIFY(!back->isEnabled() && !forward->isEnabled());
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(w->currentSideTab(), int(TForm1::SavePage));
        // The redraw from the plan matches the first variant pixel for pixel, and its dpi is the
        // controller's.
        QVERIFY(save->resultBitmap() == a);
        QCOMPARE(DpiForDotsPerMeter(save->resultBitmap().dotsPerMeterX()), c->lastDpi());
        // The index now points at the first variant, so only Forward is enabled.
        QCOMPARE(c->variantIndex(), 0);
        QVERIFY(!back->isEnabled() && forward->isEnabled());

        forward->click();
        QVERIFY(waitIdle(w.get()));
        QVERIFY(save->resultBitmap() == b);
        QVERIFY(back->isEnabled() && !forward->isEnabled());

        // A new variant drawn from an earlier one goes to the end with the next seed not yet drawn.
        back->click();
        QVERIFY(waitIdle(w.get()));
        variant->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastSeed(), seedA + 2);
        QCOMPARE(c->variantCount(), 3);
        QCOMPARE(c->variantIndex(), 2);
    }

    // A saved project keeps the collage shown: reopened in a new window it comes back pixel for
    // pixel, drawn off the window's thread from its plan without a new draw. Opened again after
    // photos went missing or changed, the rest is drawn and those are named.
    // Opens a project as a user does who lets the design shown go: the unsaved-work question, when
    // asked, is answered Discard; an answer not taken is none for later questions.
    void openProject(TForm1 *w, const QString &base)
    {
        // The record is measured so that only prompts from this open are scanned.
        const qsizetype asked = prompts_->asked.size();
        // The No is put in front so the unsaved-work question, if it comes, gets it before the
        // answers start queued.
        prompts_->answers.prepend(Answer::No); // Discard
        w->projectController()->ReadProjectXml(base);
        // Only the prompts added by this open are searched. An unsaved prompt is dropped from the
        // record so later counts of information prompts stay clean.
        for (qsizetype k = asked; k < prompts_->asked.size(); ++k)
            if (prompts_->asked[k].kind == QLatin1String("unsaved")) {
                prompts_->asked.removeAt(k);
                return;
            }
        // No unsaved question came, so the unused No is taken off and cannot answer a later
        // question.
        prompts_->answers.removeFirst();
    }

    void projectBringsItsCollageBack()
    {
        QString base;
        QImage made;
        quint64 seed = 0;
        {
            auto w = start(true);
            QVERIFY(w);
            find<QPushButton>(w.get(), "CreateBtn")->click();
            QVERIFY(waitIdle(w.get()));
            made = w->saveController()->resultBitmap();
            seed = w->collageController()->lastSeed();
            // Queues the path as the save dialog's text answer and saves. Returns true only if the
            // written XML opens and contains a "<plan>" element.
            const auto saveAs = [&](const QString &name) {
                const QString path = w->folders().ProjectsFolder + name;
                prompts_->texts << path + QStringLiteral(".xml");
                w->projectController()->SaveProject();
                QFile xml(path + QStringLiteral(".xml"));
                return xml.open(QIODevice::ReadOnly) && xml.readAll().contains("<plan>");
            };
            // The collage was not drawn over a design with another background: that keeps no plan.
            find<QAbstractButton>(w.get(), "BackBox")->click();
            QVERIFY(!saveAs(QStringLiteral("other")));
            find<QAbstractButton>(w.get(), "BackBox")->click();
            QVERIFY(saveAs(QStringLiteral("trip")));
            base = w->folders().ProjectsFolder + QStringLiteral("trip");
        }

        // A new window without a library: the photos come only from the project's plan.
        auto w = start(false);
        QVERIFY(w);
        CollageController *c = w->collageController();
        QSignalSpy ready(c, &CollageController::collageReady);
        openProject(w.get(), base);
        // Busy right after the open: the plan is drawn by the worker, not on the window's thread.
        QVERIFY(c->isBusy());
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(ready.size(), 1);
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        QCOMPARE(w->currentSideTab(), int(TForm1::SavePage));
        QVERIFY(w->saveController()->resultBitmap() == made);
        QCOMPARE(c->variantCount(), 1);
        // The kept variant and the controller both carry the saved seed.
        QCOMPARE(c->variantPlan(0).seed, seed);
        QCOMPARE(c->lastSeed(), seed);
        // With every photo present, no information prompt is shown.
        QVERIFY(toldInformation().isEmpty());

        // photo0 is deleted and photo1 is overwritten with a different 90 x 120 picture.
        const QString gone = photoFolder() + QStringLiteral("/photo0.jpg");
        const QString changed = photoFolder() + QStringLiteral("/photo1.jpg");
        QVERIFY(QFile::remove(gone));
        QImage other(90, 120, QImage::Format_RGB32);
        other.fill(Qt::darkCyan);
        QVERIFY(other.save(changed, "JPEG"));
        ActivityLog::instance().clear();
        openProject(w.get(), base);
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        const QImage again = w->saveController()->resultBitmap();
        // The redraw differs from the first collage but keeps its size.
        QVERIFY(again != made && again.size() == made.size());
        const QStringList told = toldInformation();
        // Two prompts in order: the first names photo0.jpg with text 165, the second is the
        // changed-files line. Both also go to the log.
        QCOMPARE(told.size(), 2);
        QVERIFY2(told[0].contains(QStringLiteral("photo0.jpg")) && told[0].contains(iact(165)),
                 qPrintable(told[0]));
        QCOMPARE(told[1], ChangedFilesLine({changed}));
        QVERIFY(logTexts().contains(told[0]));
        QVERIFY(logTexts().contains(told[1]));

        // A plan a newer program wrote is not drawn; the design opens all the same and the log says why.
        QFile xml(base + QStringLiteral(".xml"));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        QByteArray newer = xml.readAll();
        xml.close();
        // The writer may or may not escape the quotes of text.
        newer.replace("\"version\":1", "\"version\":9").replace("version&quot;:1", "version&quot;:9");
        // The project is written back with the plan's version raised to 9.
        QVERIFY(test::WriteBytes(xml.fileName(), newer));
        ready.clear();
        ActivityLog::instance().clear();
        openProject(w.get(), base);
        // Not busy and no collageReady: the newer plan is not drawn.
        QVERIFY(!c->isBusy());
        QCOMPARE(ready.size(), 0);
        // Exactly one log line begins with text 113 and the version note.
        QVERIFY2(logTexts().filter(iact(113) + QStringLiteral(" (plan: version: 9 is newer")).size() == 1,
                 qPrintable(logTexts().join(QLatin1Char('\n'))));
        // The Save page still holds the collage from the previous open.
        QVERIFY(w->saveController()->resultBitmap() == again);
    }

    // The last MaxVariants are kept; Create starts anew; an artwork collage has
    // no plan to go back to.
    void variantsKeptAreBoundedAndCreateStartsAnew()
    {
        auto w = start(true);
        QVERIFY(w);
        CollageController *c = w->collageController();
        auto *back = find<QPushButton>(w.get(), "VariantBackBtn");
        auto *forward = find<QPushButton>(w.get(), "VariantForwardBtn");
        // Twenty Yes answers cover the creation and every variant run, each asking at most once.
        prompts_->answers = QList<Answer>(20, Answer::Yes); // one creation, one question at most
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        const quint64 seed = c->lastSeed();
        // MaxVariants new variants after the first creation make MaxVariants + 1 in all, so the
        // oldest, at the first seed, is dropped.
        for (int i = 0; i < CollageController::MaxVariants; ++i) {
            find<QPushButton>(w.get(), "VariantBtn")->click();
            QVERIFY(waitIdle(w.get()));
        }
        QCOMPARE(c->variantCount(), CollageController::MaxVariants);
        QCOMPARE(c->variantIndex(), CollageController::MaxVariants - 1);
        // The first one made went out.
        QCOMPARE(c->variantPlan(0).seed, seed + 1);
        // The kept seeds run from seed + 1 to seed + MaxVariants, with the last at the end.
        QCOMPARE(c->variantPlan(CollageController::MaxVariants - 1).seed,
                 seed + CollageController::MaxVariants);

        // Create clears the kept variants and keeps only its own, so Back and Forward are disabled
        // again.
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->variantCount(), 1);
        QCOMPARE(c->variantPlan(0).seed, c->lastSeed());
        QVERIFY(!back->isEnabled() && !forward->isEnabled());
        find<QPushButton>(w.get(), "VariantBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QVERIFY(back->isEnabled());

        // An artwork run keeps no variant and disables New variant along with Back and Forward.
        find<QRadioButton>(w.get(), "RBMultiple")->click();
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        QCOMPARE(c->variantCount(), 0);
        QVERIFY(!back->isEnabled() && !forward->isEnabled());
        QVERIFY(!find<QPushButton>(w.get(), "VariantBtn")->isEnabled());
    }

    // An edited variant keeps its edits: after New variant, Back brings it back
    // as it was left, its pixels drawn from scratch equal to those the edits
    // drew region by region, and its undo history with it.
    void editedVariantComesBackWithItsEdits()
    {
        auto w = start(true);
        QVERIFY(w);
        CollageController *c = w->collageController();
        SaveController *save = w->saveController();
        // The editor belongs to the controller and stays the same object across runs.
        ResultEditor *e = c->editor();
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QVERIFY(e->isActive());
        const QImage made = save->resultBitmap();
        // The first photo is moved by 12, 7 and then rotated by 10. Each edit returns true when
        // applied.
        e->select(0);
        QVERIFY(e->moveBy(12, 7));
        QVERIFY(e->rotateBy(10));
        QVERIFY(find<QPushButton>(w.get(), "EditUndoBtn")->isEnabled());
        // The Save page's bitmap already carries the edits.
        const QImage edited = save->resultBitmap(); // what Save and Print write
        QVERIFY(edited != made);

        find<QPushButton>(w.get(), "VariantBtn")->click();
        QVERIFY(waitIdle(w.get()));
        // The new variant shows other pixels and starts with an empty undo history.
        QVERIFY(save->resultBitmap() != edited);
        QVERIFY(!e->canUndo());
        QVERIFY(!find<QPushButton>(w.get(), "EditUndoBtn")->isEnabled());

        find<QPushButton>(w.get(), "VariantBackBtn")->click();
        QVERIFY(waitIdle(w.get()));
        // Back brings the edited pixels back. Those come from a full redraw, so they must equal
        // what the edits drew region by region.
        QVERIFY(save->resultBitmap() == edited);
        QVERIFY(e->canUndo());
        // Two undos reverse the rotation and then the move, giving the original pixels again.
        QVERIFY(e->undo() && e->undo());
        QVERIFY(save->resultBitmap() == made);
    }

    // New variant draws the photos anew around the pinned ones, which keep their box and picture.
    void pinnedPhotoSurvivesNewVariant()
    {
        auto w = start(true);
        QVERIFY(w);
        CollageController *c = w->collageController();
        ResultEditor *e = c->editor();
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        // The middle photo is pinned: with six planned photos that is index 3.
        const int k = int(e->plan().photos.size()) / 2;
        e->select(k);
        find<QPushButton>(w.get(), "EditPinBtn")->click();
        // The pin button is checkable and shows the selected photo's state.
        QVERIFY(find<QPushButton>(w.get(), "EditPinBtn")->isChecked());
        const PlannedPhoto pinned = e->plan().photos.at(k);
        QVERIFY(pinned.pinned);
        const quint64 seed = c->lastSeed();

        find<QPushButton>(w.get(), "VariantBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(c->lastSeed(), seed + 1);
        // A reference into the kept variants, used while no further run changes them.
        const CollagePlan &now = c->variantPlan(c->variantIndex());
        QList<PlannedPhoto> kept;
        for (const PlannedPhoto &p : now.photos)
            if (p.pinned)
                kept << p;
        // Exactly one pinned photo in the new plan, with the same file, box and rotation as
        // before.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].file, pinned.file);
        QCOMPARE(QRect(kept[0].x, kept[0].y, kept[0].width, kept[0].height),
                 QRect(pinned.x, pinned.y, pinned.width, pinned.height));
        QCOMPARE(kept[0].rotation, pinned.rotation);
        // The editor edits what is shown: the new plan, pinned photo included.
        QCOMPARE(e->plan().photos.size(), now.photos.size());
    }

    // An artwork collage has no plan: the editing tools are off and a click selects nothing.
    void artworkCollageCannotBeEdited()
    {
        auto w = start(true);
        QVERIFY(w);
        ResultEditor *e = w->collageController()->editor();
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QVERIFY(e->isActive());
        // Selecting the first photo of a shape collage enables removal, which proves the tools
        // worked before.
        e->select(0);
        QVERIFY(find<QPushButton>(w.get(), "EditRemoveBtn")->isEnabled());

        find<QRadioButton>(w.get(), "RBMultiple")->click();
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(w->collageController()->lastOutcome(), CollageOutcome::Completed);
        // After an artwork run the editor is inactive and the five edit buttons are disabled.
        QVERIFY(!e->isActive());
        for (const char *name : {"EditUndoBtn", "EditFrontBtn", "EditRemoveBtn", "EditPinBtn", "EditSwapBtn"})
            QVERIFY2(!find<QPushButton>(w.get(), name)->isEnabled(), name);
        ZoomImageView *view = w->saveController()->viewer();
        // A click at the viewer's centre must leave the selection at -1 and the status line empty.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
        QCOMPARE(e->selected(), -1);
        QVERIFY(find<QLabel>(w.get(), "EditStatusLabel")->text().isEmpty());
    }

    // Photos that cannot be read are left out with a line of their own, shown
    // to the user once per library (a new variant logs it again without
    // asking); the creation is not reported as failed.
    void leftOutPhotosAreToldOnce()
    {
        // A file with a picture's name but text inside, which cannot be decoded.
        QVERIFY(test::WriteBytes(photoFolder() + QStringLiteral("/broken.jpg"), QByteArray("not a picture")));
        auto w = start(true);
        QVERIFY(w);
        // Seven files now, so the broken one is among those the run tries to use.
        find<QSlider>(w.get(), "NumberBar")->setValue(kPhotos + 1);
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(w->collageController()->lastOutcome(), CollageOutcome::Completed);
        // Only lines containing text 162 are counted.
        const QStringList lines = logTexts().filter(iact(162));
        QCOMPARE(lines.size(), 1);
        // One file, however many positions it left empty.
        QVERIFY2(lines[0].startsWith(QStringLiteral("1 %1 broken.jpg (%2: 1;").arg(iact(162), iact(164))),
                 qPrintable(lines[0]));
        // No line with text 130 appears: leaving a photo out does not count as a failed run.
        QVERIFY(logTexts().filter(iact(130)).isEmpty());
        // The same line was shown once as an information prompt.
        QCOMPARE(toldInformation(), lines);

        find<QPushButton>(w.get(), "VariantBtn")->click();
        QVERIFY(waitIdle(w.get()));
        // The variant logs the line again but asks nothing new.
        QCOMPARE(logTexts().filter(iact(162)).size(), 2);
        QCOMPARE(toldInformation().size(), 1);

        // Another library: told again.
        QVERIFY(QImage(photoFolder() + QStringLiteral("/photo0.jpg"))
                    .save(photoFolder() + QStringLiteral("/photo9.jpg")));
        w->libraryController()->DropFiles({QUrl::fromLocalFile(photoFolder())});
        // Eight files with the broken one; the third log line is shown again because the library
        // changed.
        find<QSlider>(w.get(), "NumberBar")->setValue(kPhotos + 2);
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(logTexts().filter(iact(162)).size(), 3);
        QCOMPARE(toldInformation().size(), 2);
    }

    // With "Keep faces visible" on, photos entering the library are searched in the background,
    // and Create searches none of them again.
    void facesAreSearchedAsPhotosEnterTheLibrary()
    {
        auto w = start(true);
        QVERIFY(w);
        // Face keeping is on by default after start.
        QVERIFY(find<QAbstractButton>(w.get(), "CBKeepFaces")->isChecked());
        const std::shared_ptr<FaceFinder> finder = w->collageController()->faceFinder();
        QVERIFY(finder);
        // Waits for the background search started by the library drop: one search per photo.
        finder->waitForBackgroundSearch();
        QCOMPARE(finder->searches(), kPhotos);
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(w->collageController()->lastOutcome(), CollageOutcome::Completed);
        // Create adds no search, so results found on entry are reused.
        QCOMPARE(finder->searches(), kPhotos);
    }

    // Without the face plugin the collages are made as without faces, and the window says
    // once that faces cannot be found.
    void missingFacePluginIsToldOnce()
    {
        // The plugin path points into a folder that does not exist under the root.
        UseFacePluginFile(root_->filePath(QStringLiteral("none/") + FacePluginFileName));
        // The guard puts the default path back on any exit, including an early return from a
        // failed QVERIFY.
        const auto restore = qScopeGuard([] { UseFacePluginFile(QString()); });
        auto w = start(true);
        QVERIFY(w);
        find<QPushButton>(w.get(), "CreateBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(w->collageController()->lastOutcome(), CollageOutcome::Completed);
        find<QPushButton>(w.get(), "VariantBtn")->click();
        QVERIFY(waitIdle(w.get()));
        QCOMPARE(w->collageController()->lastOutcome(), CollageOutcome::Completed);
        // Over two runs the missing plugin is logged once, with a line that contains text 127.
        const QStringList told = logTexts().filter(iact(127));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("face support is not installed")),
                 qPrintable(told.first()));
    }

    // The lines about a creation's photos in English and German: one photo
    // takes the singular, numbers and reasons follow the language.
    void collageTexts_data()
    {
        // Each row names a language file, a key that picks the text to build, and the exact
        // expected line.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("low dpi, one") << "English"
                                      << "lowdpi 1"
                                      << "1 picture prints below 150 dpi: a.jpg";
        QTest::newRow("low dpi, two") << "English"
                                      << "lowdpi 2"
                                      << "2 pictures print below 150 dpi: a.jpg, b.jpg";
        QTest::newRow("left out, one") << "English"
                                       << "leftout 1"
                                       << "1 photo was left out: a.jpg (could not be read: 1; a.jpg: why)";
        QTest::newRow("left out, three")
            << "English"
            << "leftout 3"
            << "3 photos were left out: a.jpg, b.jpg, c.jpg (could not be read: 2, not found: 1; a.jpg: why)";
        QTest::newRow("output size") << "English"
                                     << "size"
                                     << "Output size: 2245 × 1587 px · 59.4 × 42.0 cm · 96 dpi";
        QTest::newRow("partial") << "English"
                                 << "partial"
                                 << "Collage cancelled: a partial result with 5 of 40 photos drawn.";
        QTest::newRow("German low dpi, one") << "Deutsch"
                                             << "lowdpi 1"
                                             << "1 Bild wird mit weniger als 150 dpi gedruckt: a.jpg";
        QTest::newRow("German low dpi, two")
            << "Deutsch"
            << "lowdpi 2"
            << "2 Bilder werden mit weniger als 150 dpi gedruckt: a.jpg, b.jpg";
        QTest::newRow("German left out, one")
            << "Deutsch"
            << "leftout 1"
            << "1 Foto wurde ausgelassen: a.jpg (nicht lesbar: 1; a.jpg: why)";
        QTest::newRow("German left out, three") << "Deutsch"
                                                << "leftout 3"
                                                << "3 Fotos wurden ausgelassen: a.jpg, b.jpg, c.jpg (nicht "
                                                   "lesbar: 2, nicht gefunden: 1; a.jpg: why)";
        QTest::newRow("German output size") << "Deutsch"
                                            << "size"
                                            << "Ausgabegröße: 2245 × 1587 px · 59,4 × 42,0 cm · 96 dpi";
        QTest::newRow("German partial") << "Deutsch"
                                        << "partial"
                                        << "Collage abgebrochen: ein Teilergebnis mit 5 von 40 Fotos.";
    }
    void collageTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Loads the row's .lan file from the copied program folder as the current language.
        CurrentLanguage() = ReadLanguageFile(program() + QStringLiteral("Languages/%1.lan").arg(language));
        // Restores the default lines on any exit, so the next test runs with the default language
        // again.
        const auto english =
            qScopeGuard([] { CurrentLanguage() = LanguageFromLines(DefaultLanguageLines()); });
        // The files sit in different folders; the lines show file names only: "/p/a.jpg" gives
        // "a.jpg".
        const QStringList files{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg"),
                                QStringLiteral("/q/c.jpg")};
        QString actual;
        if (text == QStringLiteral("lowdpi 1")) {
            actual = LowDpiLine(files.mid(0, 1));
        } else if (text == QStringLiteral("lowdpi 2")) {
            actual = LowDpiLine(files.mid(0, 2));
        } else if (text == QStringLiteral("leftout 1")) {
            // Counts 1 and 0 give only the "could not be read" part. Counts 2 and 1 also add "not
            // found: 1".
            actual = LeftOutLine(1, 0, files.mid(0, 1), QStringLiteral("a.jpg: why"));
        } else if (text == QStringLiteral("leftout 3")) {
            actual = LeftOutLine(2, 1, files, QStringLiteral("a.jpg: why"));
        } else if (text == QStringLiteral("partial")) {
            actual = PartialCollageLine(5, 40);
        } else {
            // A2 at 96 dpi.
            QWidget root;
            auto *label = new QLabel(&root);
            label->setObjectName(QStringLiteral("OutputSizeLbl"));
            PageState page;
            page.PixelsPerMm = PixelsPerMmForQuality(1);
            // At 96 dpi, 2245 px is 2245 / 96 × 2.54 = 59.4 cm, and 1587 px is 41.99 cm, shown as
            // 42.0.
            page.CollageWidth = 2245;
            page.CollageHeight = 1587;
            LibraryState library;
            CreationState creation;
            CollageController controller(&root, page, library, creation, nullptr);
            actual = label->text();
        }
        QCOMPARE(actual, expected);
    }

    void windowStaysResponsiveWhileTheEngineWorks()
    {
        auto w = start(true);
        QVERIFY(w);
        // Repeats of the six photos make the run long enough to watch.
        find<QSlider>(w.get(), "NumberBar")->setMaximum(120);
        find<QSlider>(w.get(), "NumberBar")->setValue(120);
        CollageController *c = w->collageController();
        int ticksWhileBusy = 0;
        QTimer ticker;
        // Interval 0 fires whenever the event loop is free; ticks are counted only while the
        // controller is busy.
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (c->isBusy())
                ++ticksWhileBusy;
        });
        ticker.start();
        find<QPushButton>(w.get(), "CreateBtn")->click();
        // A page switch while running is handled at once.
        w->SelectPage(TForm1::LayoutPage);
        QCOMPARE(w->currentSideTab(), int(TForm1::LayoutPage));
        QVERIFY(waitIdle(w.get()));
        ticker.stop();
        // At least one tick proves the event loop ran during the creation.
        QVERIFY2(ticksWhileBusy > 0, "no timer event ran during the creation");
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        // When the run ends the window goes to the Save page, although the user had switched away.
        QCOMPARE(w->currentSideTab(), int(TForm1::SavePage));
    }

    void shadeSwatchShowsTheIntensity_data()
    {
        QTest::addColumn<int>("intensity");
        QTest::addColumn<int>("grey");
        QTest::newRow("0 white") << 0 << 255;
        // 255 × 90 / 100 = 229.5 is expected as 229, so the grey is rounded down, not to the
        // nearest value.
        QTest::newRow("10 just below 229.5") << 10 << 229;
        QTest::newRow("100 black") << 100 << 0;
    }
    void shadeSwatchShowsTheIntensity()
    {
        QFETCH(int, intensity);
        QFETCH(int, grey);
        StartupEnvironment env;
        env.programFolder = program();
        // The window is neither shown nor waited on; slider handlers update the swatch directly.
        TForm1 w(nullptr, env);
        find<QSlider>(&w, "ShadeColorBar")->setValue(intensity);
        // The swatch's window colour in its palette holds the shade.
        QCOMPARE(find<QFrame>(&w, "ShadeShape")->palette().color(QPalette::Window), QColor(grey, grey, grey));
    }

    void optionLabelsFollowTheirBars()
    {
        StartupEnvironment env;
        env.programFolder = program();
        TForm1 w(nullptr, env);
        find<QSlider>(&w, "RotBar")->setValue(30);
        find<QSlider>(&w, "SizeBar")->setValue(150);
        find<QSlider>(&w, "ShadeDepthBar")->setValue(7);
        find<QSlider>(&w, "RimThickSlider")->setValue(9);
        // The maximum is raised before the value so that 40 is not clamped.
        find<QSlider>(&w, "NumberBar")->setMaximum(100);
        find<QSlider>(&w, "NumberBar")->setValue(40);
        QCOMPARE(find<QLabel>(&w, "Label16")->text(), QStringLiteral("30°"));
        QCOMPARE(find<QLabel>(&w, "Label15")->text(), QStringLiteral("150%"));
        QCOMPARE(find<QLabel>(&w, "Label37")->text(), QStringLiteral("7"));
        QCOMPARE(find<QLabel>(&w, "Label35")->text(), QStringLiteral("9"));
        // With no library loaded, the number after the slash is 0.
        QCOMPARE(find<QLabel>(&w, "Label10")->text(), QStringLiteral("40 / 0"));
    }

    void noBackgroundPaintsAndRestoresLayerZero()
    {
        auto w = start(false);
        QVERIFY(w);
        LayoutController *layout = w->layoutController();
        CollageController *c = w->collageController();
        // A background picture of its own, so that restoring it shows.
        const QSize page(w->pageState().LayoutWidth, w->pageState().LayoutHeight);
        QImage back(page, QImage::Format_ARGB32_Premultiplied);
        back.fill(QColor(10, 200, 30));
        layout->state().BackgroundCopy = back;
        layout->RestoreBackgroundLayer();

        // The colour is set before BackBox is clicked, so the click paints with it.
        c->setBackColour(QColor(200, 0, 0));
        find<QAbstractButton>(w.get(), "BackBox")->click();
        // Both the layout's layers and the collage view's stack get the colour at pixel 3, 3, and
        // layer 0 becomes current.
        for (const LayerStack *s : {&layout->layers(), &layout->collageView()->stack()})
            QCOMPARE(s->layer(0).picture.pixelColor(3, 3), QColor(200, 0, 0));
        QCOMPARE(layout->layoutView()->currentLayer(), 0);

        c->setBackColour(QColor(0, 0, 220));
        // With the box on, a colour change repaints the collage view's background at once.
        c->BackColShapeChange();
        QCOMPARE(layout->collageView()->stack().layer(0).picture.pixelColor(3, 3), QColor(0, 0, 220));

        // Turning the box off puts the green picture back in both stacks.
        find<QAbstractButton>(w.get(), "BackBox")->click();
        for (const LayerStack *s : {&layout->layers(), &layout->collageView()->stack()})
            QCOMPARE(s->layer(0).picture.pixelColor(3, 3), QColor(10, 200, 30));
        // With the box off a new colour leaves the background alone.
        c->setBackColour(QColor(0, 0, 0));
        c->BackColShapeChange();
        QCOMPARE(layout->layers().layer(0).picture.pixelColor(3, 3), QColor(10, 200, 30));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCollageDriver)
#include "tst_collagedriver.moc"
