// A random user at the real window: a seeded sequence of clicks on every
// enabled button and check box, slider, combo and spin box values, gallery
// double-clicks, drops and drags on the page, tab and page switches, language
// switches, collages created, cancelled or let run, dialogs answered at random,
// and exits answered at random (a confirmed exit starts the window again).
// The library holds good, odd and damaged pictures and a video. Network and
// launchers go through fakes. After every action the window must still agree
// with itself: the page shown is the one its side button marks, every picture
// layer has its record, the status line counts what the library holds.
//
// A hang of more than ten seconds aborts with the seed and the last actions.
//   MTV_RANDOMUSER_SEEDS=1,2,3   the seeds to run (a failing seed replays with
//   MTV_RANDOMUSER_SEED=n        the same actions)
//   MTV_RANDOMUSER_ACTIONS=n     actions per seed
//   MTV_RANDOMUSER_SECONDS=n     time box for all seeds: the walk stops when it is over
//   MTV_RANDOMUSER_VERBOSE=1     prints every action

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "app/SideButton.h"
#include "app/StatusLine.h"
#include "app/WebUpdate.h"
#include "common/ui/ThumbnailList.h"
#include "engine/ui/CollageController.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "library/ui/LibraryController.h"
#include "output/ui/SaveController.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace mtv;
using mtv::test::FakePrompts;

namespace {

// Aborts the process when the main thread has not reported progress for the
// allowed time: a modal dialog nobody answers, a dead lock, an endless loop.
class Watchdog {
public:
    // Starts the watcher thread at once and beats first, so the time limit counts from
    // construction and not from the clock's epoch.
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit)
    {
        beat();
        // The thread captures this, so the object must not be copied or moved while it runs; the
        // deleted copy operations below keep it in place.
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                // Polls ten times a second, so a hang is noticed at most about 100 ms after the
                // limit runs out.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // Both sides are raw steady_clock ticks: last_ holds the tick count of the latest
                // beat, and Ticks turns the limit into the same unit, so a 10 s limit is compared
                // as 10 s of ticks.
                if (Clock::now().time_since_epoch().count() - last_.load() > Ticks(limit_)) {
                    // Takes the same lock as setTrail, so the trail is never read while the main
                    // thread is replacing it.
                    std::lock_guard<std::mutex> lock(mutex_);
                    std::fprintf(stderr, "HANG: no progress for %lld s\n%s\n", qlonglong(limit_.count()),
                                 trail_.c_str());
                    std::fflush(stderr);
                    // Ends the whole process instead of failing the test, because a main thread
                    // that is stuck cannot run any further test code.
                    std::abort();
                }
            }
        });
    }
    ~Watchdog()
    {
        // Stopping and then joining makes the destructor wait up to one 100 ms poll for the thread
        // to see the flag.
        stop_.store(true);
        thread_.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // Called from the main thread after each bit of progress; the store is atomic, so the watcher
    // reads it without the lock.
    void beat() { last_.store(Clock::now().time_since_epoch().count()); }
    void setTrail(const QString &trail)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored as std::string under the lock, so the watcher can print it with c_str without
        // touching any Qt object from its thread.
        trail_ = trail.toStdString();
    }

private:
    using Clock = std::chrono::steady_clock;
    // Converts a seconds limit into steady_clock's native tick count, so it compares with the
    // stored counts in last_.
    static Clock::rep Ticks(std::chrono::seconds s)
    {
        return std::chrono::duration_cast<Clock::duration>(s).count();
    }

    std::chrono::seconds limit_;
    // Tick count of the last beat, written by the main thread and read by the watcher.
    std::atomic<Clock::rep> last_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    // The last actions, already joined into lines, printed with the hang message.
    std::string trail_;
    std::thread thread_;
};

// The Save page's own dialogs, answered at random: a name and a type, or cancel; a PDF file, or cancel.
class RandomOutputDialogs final : public OutputDialogs {
public:
    RandomOutputDialogs(QRandomGenerator *rng, QString folder) : rng_(rng), folder_(std::move(folder)) {}
    // One time in three this is a cancel, returned as an empty name; otherwise the type index is 1
    // to 5 and the name is collage0, collage1 or collage2 in the output folder, with no extension.
    QString chooseSaveFile(QWidget *, const QString &, const QString &, const QString &, int *index) override
    {
        if (rng_->bounded(3) == 0)
            return {};
        *index = 1 + int(rng_->bounded(5)); // one past the list too
        return folder_ + QStringLiteral("/collage%1").arg(rng_->bounded(3));
    }
    // Half the time the print dialog is cancelled; otherwise the printer is set to write a PDF
    // into the output folder, so nothing reaches a real printer.
    bool setUpPrinter(QWidget *, QPrinter *printer) override
    {
        if (rng_->bounded(2) == 0)
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(folder_ + QStringLiteral("/print.pdf"));
        return true;
    }

private:
    // The run's generator, shared with the run, so the answers follow the seed.
    QRandomGenerator *rng_;
    QString folder_;
};

// Only widgets that are visible, enabled and whose top-level window is the main window, so widgets
// inside other top-level windows such as dialogs and popups are never picked.
template <typename T> QList<T *> Usable(QWidget *window)
{
    QList<T *> out;
    for (T *w : window->findChildren<T *>())
        if (w->isVisible() && w->isEnabled() && w->window() == window)
            out << w;
    return out;
}

QString Describe(const QObject *o)
{
    // Falls back to the class name when a widget has no object name, so every trail line names
    // something.
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// A single MTV_RANDOMUSER_SEED wins over the list, for replaying one failing seed; without either
// variable the seeds are 1, 2, 3 and 4.
QList<quint64> SeedsFromEnvironment()
{
    if (qEnvironmentVariableIsSet("MTV_RANDOMUSER_SEED"))
        return {qEnvironmentVariable("MTV_RANDOMUSER_SEED").toULongLong()};
    QList<quint64> seeds;
    // Blank entries are skipped, so a trailing comma or a variable set to an empty string gives
    // fewer seeds, possibly none.
    for (const QString &s :
         qEnvironmentVariable("MTV_RANDOMUSER_SEEDS", QStringLiteral("1,2,3,4")).split(QLatin1Char(',')))
        if (!s.trimmed().isEmpty())
            seeds << s.trimmed().toULongLong();
    return seeds;
}

} // namespace

class TestRandomUser : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // Installed in initTestCase; its queued answers and texts are refilled before every action.
    FakePrompts *prompts_ = nullptr;
    QStringList pictures_; // the library's files, good and bad
    // Filled in initTestCase with an empty text, the photo folder, a new path in the output
    // folder, a path that does not exist, a plain word and the first four library files.
    QStringList answers_;  // what a file or text dialog may be answered with

    // Holds copies of the Languages and Data folders, so the window starts from its own temporary
    // program folder.
    QString program() const { return root_.filePath(QStringLiteral("program/")); }
    QString photos() const { return root_.filePath(QStringLiteral("photos")); }
    QString out() const { return root_.filePath(QStringLiteral("out")); }

    // ---- one run ----

    struct Run {
        // Seeded once per seed; every random choice of the run draws from it in order, so the same
        // seed repeats the same actions.
        QRandomGenerator rng;
        // Reset and built again after each confirmed exit.
        std::unique_ptr<TForm1> window;
        // The last 25 actions, handed to the watchdog and printed on failure.
        std::deque<QString> trail;
        int actions = 0;
        int restarts = 0;
        int collages = 0;
    };

    // The window gets a URL opener that succeeds or fails at random, an update opener that always
    // fails, and the random Save dialogs. It then waits up to 60 s for startup to finish, beating
    // the watchdog between 5 ms waits so a slow start does not count as a hang.
    bool startWindow(Run &run, Watchdog &dog)
    {
        StartupEnvironment env;
        env.programFolder = program();
        run.window = std::make_unique<TForm1>(nullptr, env);
        TForm1 *w = run.window.get();
        w->setUrlOpener(
            [&run](const QUrl &, std::function<void(bool)> done) { done(run.rng.bounded(2) == 0); });
        w->webUpdate()->setOpener([](const QString &, std::function<void(bool)> done) { done(false); });
        w->saveController()->setDialogs(std::make_unique<RandomOutputDialogs>(&run.rng, out()));
        w->show();
        QElapsedTimer t;
        t.start();
        while (!w->startupDone() && t.elapsed() < 60000) {
            QTest::qWait(5);
            dog.beat();
        }
        // False when startup has not finished after 60 s; the caller fails the test on that.
        return w->startupDone();
    }

    void note(Run &run, Watchdog &dog, const QString &what)
    {
        // Each line is numbered with the action count, e.g. "#12 click ExitBtn".
        run.trail.push_back(QStringLiteral("#%1 %2").arg(run.actions).arg(what));
        // Keeps only the newest 25 lines, so the hang report stays short.
        if (run.trail.size() > 25)
            run.trail.pop_front();
        QStringList lines(run.trail.begin(), run.trail.end());
        // Handed to the watchdog before the action runs, so a hang inside the action still prints
        // that action as the last line.
        dog.setTrail(lines.join(QLatin1Char('\n')));
    }

    // Queues four dialog answers (Yes, No or Cancel) and four texts drawn from answers_, enough
    // for an action that opens several dialogs in a row.
    void answerAtRandom(Run &run)
    {
        static const Answer kinds[] = {Answer::Yes, Answer::No, Answer::Cancel};
        prompts_->answers.clear();
        prompts_->texts.clear();
        for (int i = 0; i < 4; ++i) {
            prompts_->answers << kinds[run.rng.bounded(3)];
            prompts_->texts << answers_.at(int(run.rng.bounded(int(answers_.size()))));
        }
    }

    template <typename T> T *pick(Run &run, const QList<T *> &list)
    {
        // Returns null on an empty list, so each caller checks before using the widget.
        return list.isEmpty() ? nullptr : list.at(int(run.rng.bounded(int(list.size()))));
    }

    // Events settle: the posted ones, the deferred deletes, and the timers already due.
    static void settle()
    {
        // Three rounds, each sending pending deferred deletes and then processing events for up to
        // 5 ms, so deletions and timers set off by the previous round also run.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // Polls every 10 ms while beating the watchdog; returns true once the collage controller is
    // idle, false if it is still busy after ms milliseconds.
    bool waitForCollage(Run &run, Watchdog &dog, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (run.window->collageController()->isBusy() && t.elapsed() < ms) {
            QTest::qWait(10);
            dog.beat();
        }
        return !run.window->collageController()->isBusy();
    }

    // One random action; returns what it did.
    QString act(Run &run, Watchdog &dog)
    {
        TForm1 *w = run.window.get();
        // The roll picks the kind of action by ranges: 28 button clicks, 8 sliders, 9 combos, 4
        // spin boxes, 5 tabs, 8 page switches, 7 gallery double-clicks, 6 gallery drops, 10 drags
        // on the page, 3 collages, 3 language switches, 6 library drops, 1 window close and 2 exit
        // clicks out of 100.
        const int roll = int(run.rng.bounded(100));
        if (roll < 28) {
            QAbstractButton *b = pick(run, Usable<QAbstractButton>(w));
            if (!b)
                return QStringLiteral("no button");
            const QString what = QStringLiteral("click %1").arg(Describe(b));
            note(run, dog, what);
            // Clicked at the middle of the button through real mouse events, so the button's own
            // click handling runs.
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            return what;
        }
        if (roll < 36) {
            QAbstractSlider *s = pick(run, Usable<QAbstractSlider>(w));
            if (!s)
                return QStringLiteral("no slider");
            // A value anywhere from minimum to maximum inclusive: with minimum 0 and maximum 10
            // the bound is 11, giving 0 to 10.
            const int v = s->minimum() + int(run.rng.bounded(quint32(s->maximum() - s->minimum()) + 1));
            const QString what = QStringLiteral("slider %1 = %2").arg(Describe(s)).arg(v);
            note(run, dog, what);
            s->setValue(v);
            return what;
        }
        if (roll < 45) {
            QList<QComboBox *> combos = Usable<QComboBox>(w);
            // Empty combos are left out, since bounded(0) could not give an index.
            combos.removeIf([](QComboBox *c) { return c->count() == 0; });
            QComboBox *c = pick(run, combos);
            if (!c)
                return QStringLiteral("no combo");
            const int i = int(run.rng.bounded(c->count()));
            const QString what = QStringLiteral("combo %1 = %2").arg(Describe(c)).arg(i);
            note(run, dog, what);
            c->setCurrentIndex(i);
            return what;
        }
        if (roll < 49) {
            QList<QAbstractSpinBox *> boxes = Usable<QAbstractSpinBox>(w);
            QAbstractSpinBox *box = pick(run, boxes);
            if (!box)
                return QStringLiteral("no spin box");
            QString what;
            // Whole-number and decimal spin boxes get a value in their range; any other kind, such
            // as a date edit, is stepped one up or one down.
            if (auto *s = qobject_cast<QSpinBox *>(box)) {
                const int v = s->minimum() + int(run.rng.bounded(quint32(s->maximum() - s->minimum()) + 1));
                what = QStringLiteral("spin %1 = %2").arg(Describe(s)).arg(v);
                note(run, dog, what);
                s->setValue(v);
            } else if (auto *d = qobject_cast<QDoubleSpinBox *>(box)) {
                // generateDouble gives a value in [0, 1), so the value lands from minimum up to
                // just below maximum.
                const double v = d->minimum() + run.rng.generateDouble() * (d->maximum() - d->minimum());
                what = QStringLiteral("spin %1 = %2").arg(Describe(d)).arg(v);
                note(run, dog, what);
                d->setValue(v);
            } else {
                what = QStringLiteral("step %1").arg(Describe(box));
                note(run, dog, what);
                box->stepBy(run.rng.bounded(2) ? 1 : -1);
            }
            return what;
        }
        if (roll < 54) {
            QTabWidget *t = pick(run, Usable<QTabWidget>(w));
            if (!t || t->count() == 0)
                return QStringLiteral("no tabs");
            const int i = int(run.rng.bounded(t->count()));
            const QString what = QStringLiteral("tab %1 = %2").arg(Describe(t)).arg(i);
            note(run, dog, what);
            t->setCurrentIndex(i);
            return what;
        }
        if (roll < 62) {
            // Page buttons are taken from all children, not only usable ones, so a page switch is
            // tried even while a button is hidden or disabled.
            QList<SideButton *> sides = w->findChildren<SideButton *>();
            SideButton *b = pick(run, sides);
            const QString what = QStringLiteral("page %1").arg(Describe(b));
            note(run, dog, what);
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            return what;
        }
        if (roll < 69) {
            QList<ThumbnailList *> lists = Usable<ThumbnailList>(w);
            // Galleries with no items are left out, so the item index below always exists.
            lists.removeIf([](ThumbnailList *l) { return l->count() == 0; });
            ThumbnailList *l = pick(run, lists);
            if (!l)
                return QStringLiteral("no gallery");
            const int i = int(run.rng.bounded(l->count()));
            const QString what = QStringLiteral("double-click %1 item %2").arg(Describe(l)).arg(i);
            note(run, dog, what);
            const QModelIndex index = l->model()->index(i, 0);
            // Scrolled into view first, so the item's visual rectangle is inside the viewport and
            // the clicks reach it.
            l->scrollTo(index);
            const QPoint at = l->visualRect(index).center();
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
            // A single click selects the item and the double-click then acts on it, as a user's
            // double-click would.
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
            return what;
        }
        if (roll < 75) {
            // A gallery item dropped on the page, as the drag ends there.
            LayoutController *layout = w->layoutController();
            // A source from FromMultiShape to FromMultiProj inclusive.
            const int source = FromMultiShape + int(run.rng.bounded(FromMultiProj - FromMultiShape + 1));
            ThumbnailList *gallery = layout->gallery(source);
            if (!gallery || gallery->count() == 0)
                return QStringLiteral("empty gallery %1").arg(source);
            const int item = int(run.rng.bounded(gallery->count()));
            const QString what = QStringLiteral("drop gallery %1 item %2").arg(source).arg(item);
            note(run, dog, what);
            // The controller's drag state is set as a gallery drag would leave it, and its drop
            // handler is called directly, with no real drag and drop.
            layout->state().DragSource = source;
            layout->state().SelectedItem = item;
            layout->LayOutViewDragDrop();
            return what;
        }
        if (roll < 85) {
            LayerCanvas *canvas = w->layoutController()->layoutView();
            // A hidden page canvas is first brought up by switching to the layout page; if it is
            // still hidden the action is skipped.
            if (canvas && !canvas->isVisible())
                w->SelectPage(TForm1::LayoutPage);
            if (!canvas || !canvas->isVisible())
                return QStringLiteral("page not shown");
            const auto point = [&] {
                // std::max keeps the bound at least 1, so a canvas of zero width or height gives
                // coordinate 0.
                return QPoint(int(run.rng.bounded(std::max(1, canvas->width()))),
                              int(run.rng.bounded(std::max(1, canvas->height()))));
            };
            QPoint from = point();
            const QPoint to = point();
            const QString what = QStringLiteral("drag on page %1,%2 to %3,%4")
                                     .arg(from.x())
                                     .arg(from.y())
                                     .arg(to.x())
                                     .arg(to.y());
            note(run, dog, what);
            QTest::mousePress(canvas, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 3; ++step) {
                // Three moves at thirds of the way: from (0,0) to (30,60) they are (10,20),
                // (20,40) and (30,60).
                const QPoint p = from + (to - from) * step / 3;
                // Each move carries the left button as held, so the canvas sees a drag in progress
                // and not a plain hover.
                QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(canvas, &move);
            }
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
            return what;
        }
        if (roll < 88) {
            auto *create = w->findChild<QAbstractButton *>(QStringLiteral("CreateBtn"));
            // The collage page is selected before checking the Create button, so its enabled state
            // is the one shown on that page.
            w->SelectPage(TForm1::CollagePage);
            if (!create || !create->isEnabled())
                return QStringLiteral("create not offered");
            // Cancelled at once, or let run for a moment and cancelled then if it is still busy
            // (a large page at the highest quality takes minutes).
            const bool cancel = run.rng.bounded(2) == 0;
            const QString what = cancel ? QStringLiteral("create and cancel") : QStringLiteral("create");
            note(run, dog, what);
            QTest::mouseClick(create, Qt::LeftButton);
            if (!cancel)
                waitForCollage(run, dog, 3000);
            // A second click on Create while the collage is still busy is the cancel, whether it
            // came right away or after the 3 s wait.
            if (w->collageController()->isBusy() && create->isEnabled())
                QTest::mouseClick(create, Qt::LeftButton);
            // A cancelled collage must end within 60 s; otherwise the test fails here and the main
            // loop stops after this action.
            if (!waitForCollage(run, dog, 60000))
                QTest::qFail("the collage did not end after its cancel", __FILE__, __LINE__);
            ++run.collages;
            return what;
        }
        if (roll < 91) {
            const QList<QComboBox *> combos = w->findChildren<QComboBox *>(QStringLiteral("LanguageCombo"));
            QComboBox *c = combos.isEmpty() ? nullptr : combos.first();
            if (!c || c->count() < 2)
                return QStringLiteral("no language list");
            // Never the current language: with 4 entries and entry 2 current, the offset 0 to 2
            // gives 3, 4 or 5, which wrap to 3, 0 or 1.
            const int i = (c->currentIndex() + 1 + int(run.rng.bounded(c->count() - 1))) % c->count();
            const QString what = QStringLiteral("language %1").arg(c->itemText(i));
            note(run, dog, what);
            c->setCurrentIndex(i);
            return what;
        }
        if (roll < 97) {
            QList<QUrl> urls;
            // One time in three the whole photo folder is dropped; otherwise at least one library
            // file is dropped, picked at random with repeats allowed.
            if (run.rng.bounded(3) == 0) {
                urls << QUrl::fromLocalFile(photos());
            } else {
                for (int i = 0; i < 1 + int(run.rng.bounded(6)); ++i)
                    urls << QUrl::fromLocalFile(pictures_.at(int(run.rng.bounded(int(pictures_.size())))));
            }
            const QString what = QStringLiteral("drop %1 into the library").arg(urls.size());
            note(run, dog, what);
            w->libraryController()->DropFiles(urls);
            return what;
        }
        if (roll < 98) {
            const QString what = QStringLiteral("close the window");
            note(run, dog, what);
            // A close goes through the window's own exit handling; whether the window really
            // closes depends on the queued dialog answers.
            w->close();
            return what;
        }
        auto *exitBtn = w->findChild<QAbstractButton *>(QStringLiteral("ExitBtn"));
        const QString what = QStringLiteral("exit");
        note(run, dog, what);
        QTest::mouseClick(exitBtn, Qt::LeftButton);
        return what;
    }

    // What must hold after every action; empty when it does.
    static QString brokenInvariant(TForm1 *w)
    {
        // The stacked page shown must be the one the side tabs mark as current.
        const auto *pages = w->findChild<QStackedWidget *>(QStringLiteral("PageControl1"));
        const int tab = w->currentSideTab();
        if (pages->currentIndex() != tab)
            return QStringLiteral("page %1 shown, side tab %2").arg(pages->currentIndex()).arg(tab);
        for (SideButton *b : w->findChildren<SideButton *>()) {
            // The current page's button shows image index + 10, the others their own index: with
            // page 2 current, button 2 must show image 12 and button 3 image 3.
            const int wanted = b->index() == tab ? b->index() + 10 : b->index();
            if (b->imageIndex() != wanted)
                return QStringLiteral("side button %1 shows image %2 with page %3")
                    .arg(b->index())
                    .arg(b->imageIndex())
                    .arg(tab);
        }
        const LayerStack &layers = w->layoutController()->layers();
        // Starts at layer 1, so layer 0 is never checked; layers without a picture are skipped
        // too.
        for (int i = 1; i < layers.count(); ++i) {
            if (layers.layer(i).picture.isNull())
                continue;
            // A picture layer past the end of the records has no record to check.
            if (i >= layers.records.size())
                return QStringLiteral("layer %1 of %2 has no record (%3 records)")
                    .arg(i)
                    .arg(layers.count())
                    .arg(layers.records.size());
            const LayerRecord r = layers.records.record(i);
            // Any record kind greater than KindPhoto fails.
            if (r.type > KindPhoto)
                return QStringLiteral("layer %1 has a record of kind %2").arg(i).arg(r.type);
            // Photo, artwork and frame records must name their file.
            if ((r.type == KindPhoto || r.type == KindArtwork || r.type == KindFrame) && r.file.isEmpty())
                return QStringLiteral("layer %1 of kind %2 names no file").arg(i).arg(r.type);
        }
        // The image count, unless the panel shows a video's figures.
        static const QRegularExpression count(QStringLiteral("^(.*): (\\d+)$"));
        // Panel text "Label: 12" gives "Label" and "12"; text of any other form does not match,
        // and nothing is checked.
        const QRegularExpressionMatch m = count.match(w->statusLine()->panelText(1));
        const QStringList labels = {iact(22), iact(63), iact(66)};
        // The count is compared only when the label is one of the three iact texts, so other
        // figures shown in that panel are not compared.
        if (m.hasMatch() && labels.contains(m.captured(1)) &&
            m.captured(2).toInt() != w->libraryController()->libraryCount())
            return QStringLiteral("status line says \"%1\", the library holds %2")
                .arg(w->statusLine()->panelText(1))
                .arg(w->libraryController()->libraryCount());
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root_.isValid());
        // User folders are moved under the temporary root, so settings and files the window writes
        // do not touch the real user's.
        mtv::test::IsolateUserFolders(root_.path());
        const QString bin = QCoreApplication::applicationDirPath();
        for (const char *sub : {"Languages", "Data"}) {
            const QString from = bin + QLatin1Char('/') + QLatin1String(sub);
            QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString f = it.next();
                // The path below the source folder is kept: bin/Data/a/b.x is copied to
                // program/Data/a/b.x.
                const QString to = program() + QLatin1String(sub) + f.mid(from.size());
                QDir().mkpath(QFileInfo(to).path());
                QFile::copy(f, to);
            }
        }
        QVERIFY(QDir().mkpath(photos()));
        QVERIFY(QDir().mkpath(out()));
        // Good pictures of a few shapes and formats.
        const QList<QSize> sizes = {{320, 240}, {240, 320}, {400, 100}, {64, 64}, {300, 200}, {1, 1}};
        for (int i = 0; i < sizes.size(); ++i) {
            QImage img(sizes[i], QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 50, 120, 220));
            QPainter p(&img);
            p.setBrush(QColor::fromHsv((i * 50 + 120) % 360, 200, 160));
            // The ellipse fills the lower right part, from a quarter inset to the corner; for the
            // 1x1 picture the inset is 0, so it covers the whole picture.
            p.drawEllipse(img.rect().adjusted(img.width() / 4, img.height() / 4, 0, 0));
            p.end();
            // Formats rotate with i: i = 4 gives 4 % 3 = 1, so good4.png is a 300x200 PNG.
            const char *format = i % 3 == 0 ? "JPEG" : i % 3 == 1 ? "PNG" : "BMP";
            const QString name =
                photos() + QStringLiteral("/good%1.").arg(i) + QString::fromLatin1(format).toLower();
            QVERIFY(img.save(name, format));
        }
        // Odd and damaged files, and videos good and cut, from the bad-input corpus.
        const QString corpus = QStringLiteral(MTV_TEST_DATA "/badinput/");
        for (const char *name : {"jpeg-cut50.jpg", "bmp-cut50.bmp", "gif-good.gif", "gif-huge.gif",
                                 "png-huge.png", "bmp-wrongext.gif", "text-notapicture.jpg", "empty.png",
                                 "avi-good.avi", "avi-cut50.avi", "empty.mp4"}) {
            const QString from = corpus + QLatin1String(name);
            // Fails with the file name if a corpus file is missing, so a damaged case is never
            // silently left out.
            QVERIFY2(QFile::copy(from, photos() + QLatin1Char('/') + QLatin1String(name)), name);
        }
        // Sorted by name, so pictures_ and the first four answers are the same for every run.
        for (const QFileInfo &f : QDir(photos()).entryInfoList(QDir::Files, QDir::Name))
            pictures_ << f.absoluteFilePath();
        answers_ = QStringList{QString(), photos(), out() + QStringLiteral("/answer"),
                               QStringLiteral("/nonexistent/x.jpg"), QStringLiteral("Summer")} +
                   pictures_.mid(0, 4);
        // Installed before any window exists, so every prompt from the start on is answered by the
        // fakes.
        prompts_ = FakePrompts::install();
        // No transfer can reach the network: the update check fails as without a connection.
        UseNetPluginFile(root_.filePath(QStringLiteral("no-net-plugin.so")));
    }

    void randomActions()
    {
        const QList<quint64> seeds = SeedsFromEnvironment();
        // 500 actions per seed unless a positive number is given.
        const int perSeed = qEnvironmentVariableIntValue("MTV_RANDOMUSER_ACTIONS") > 0
                                ? qEnvironmentVariableIntValue("MTV_RANDOMUSER_ACTIONS")
                                : 500;
        // A time box of 170 s unless a positive number of seconds is given.
        const qint64 box = qEnvironmentVariableIntValue("MTV_RANDOMUSER_SECONDS") > 0
                               ? qEnvironmentVariableIntValue("MTV_RANDOMUSER_SECONDS") * 1000LL
                               : 170'000;
        const bool verbose = qEnvironmentVariableIsSet("MTV_RANDOMUSER_VERBOSE");
        // One watchdog for all seeds: 10 s without a beat aborts the process.
        Watchdog dog(std::chrono::seconds(10));
        QElapsedTimer clock;
        clock.start();
        int total = 0, runs = 0;
        for (const quint64 seed : seeds) {
            if (clock.elapsed() > box) {
                std::printf("random user: time box of %lld s reached before seed %llu\n", box / 1000,
                            qulonglong(seed));
                break;
            }
            // The 64-bit seed is folded into 32 bits by XOR of its halves: seed 5 stays 5, while
            // 0x100000001 becomes 0x100000000 and is cut to 0.
            Run run{QRandomGenerator(quint32(seed ^ (seed >> 32))), nullptr, {}, 0, 0, 0};
            QVERIFY2(startWindow(run, dog), "the window did not start");
            fillLibrary(run);
            for (run.actions = 0; run.actions < perSeed; ++run.actions) {
                if (clock.elapsed() > box) {
                    std::printf("random user: time box of %lld s reached in seed %llu\n", box / 1000,
                                qulonglong(seed));
                    break;
                }
                // Answers are drawn again before every action, so a dialog opened by this action
                // takes fresh random answers.
                answerAtRandom(run);
                dog.beat();
                const QString what = act(run, dog);
                if (verbose)
                    std::printf("%llu #%d %s\n", qulonglong(seed), run.actions, qPrintable(what));
                // Stops at the first failure, such as a collage that did not end after its cancel.
                if (QTest::currentTestFailed())
                    break;
                settle();
                dog.beat();
                // A window hidden after an action means a close or exit was confirmed: any collage
                // must end within 120 s, then the window is destroyed and started again.
                if (!run.window->isVisible()) {
                    // A confirmed exit: the program starts again, as the user would start it.
                    QVERIFY2(waitForCollage(run, dog, 120000), "a collage ran on after the exit");
                    run.window.reset();
                    settle();
                    ++run.restarts;
                    QVERIFY2(startWindow(run, dog), "the window did not start again");
                    // Skips the invariant check for this action; the next action runs on the new
                    // window.
                    continue;
                }
                const QString broken = brokenInvariant(run.window.get());
                if (!broken.isEmpty()) {
                    QStringList lines(run.trail.begin(), run.trail.end());
                    // The failure names the seed and action number, so MTV_RANDOMUSER_SEED replays
                    // the same run.
                    QFAIL(qPrintable(QStringLiteral("seed %1, action %2 (%3): %4\nlast actions:\n%5")
                                         .arg(seed)
                                         .arg(run.actions)
                                         .arg(what, broken, lines.join(QLatin1Char('\n')))));
                }
            }
            // A failure prints the trail and returns, so the remaining seeds are not run.
            if (QTest::currentTestFailed()) {
                QStringList lines(run.trail.begin(), run.trail.end());
                std::printf("random user: seed %llu failed at action %d; last actions:\n%s\n",
                            qulonglong(seed), run.actions, qPrintable(lines.join(QLatin1Char('\n'))));
                return;
            }
            // At the end of a seed, a running collage gets up to 120 s before the window is hidden
            // and destroyed.
            waitForCollage(run, dog, 120000);
            run.window->hide();
            run.window.reset();
            // Lets deferred deletes from the destroyed window run before the next seed starts its
            // window.
            settle();
            total += run.actions;
            ++runs;
            std::printf("random user: seed %llu, %d actions, %d collages, %d restarts\n", qulonglong(seed),
                        run.actions, run.collages, run.restarts);
            std::fflush(stdout);
        }
        std::printf("random user: %d actions over %d seeds in %.1f s\n", total, runs,
                    clock.elapsed() / 1000.0);
        // Fails when no seed ran, for example when the seed list is empty.
        QVERIFY(runs > 0);
    }

private:
    void fillLibrary(Run &run)
    {
        // The whole photo folder is dropped at once, so every run starts with the full library of
        // good, odd and damaged files.
        run.window->libraryController()->DropFiles({QUrl::fromLocalFile(photos())});
    }
};

// Creates the application object, runs initTestCase and then randomActions.
QTEST_MAIN(TestRandomUser)
#include "tst_randomuser.moc"
