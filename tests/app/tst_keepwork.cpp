// Nothing of the user's is lost: settings kept as they change (also through a
// kill -9), the window's place, unsaved work named before it would go, the
// title's unsaved mark, autosave and the recovery after a crash.

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "app/Skins.h"
#include "app/WorkKeeper.h"
#include "common/ActivityLog.h"
#include "common/Functions.h"
#include "common/RecoveryFolder.h"
#include "common/TextFile.h"
#include "engine/ui/CollageController.h"
#include "layout/ui/LayoutController.h"
#include "layout/ui/ProjectController.h"
#include "library/ui/LibraryController.h"
#include "output/ui/SaveController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace mtv;
using mtv::test::FakePrompts;

namespace {

// The values are single bits so makeChanges can take any mix of them. For example, NamedDesign |
// CollageChange == 12 saves a design, changes it and hands the window a collage. NamedDesign alone
// also counts as a design change, because the RBPort click tests the two bits together.
enum Change { DesignChange = 1, LibraryChange = 2, CollageChange = 4, NamedDesign = 8 };

// The error text is dropped. Callers only test the result with contains, so an unread file just
// fails to match, and the QTRY checks poll again until the file is written.
QString IniText(const QString &path)
{
    QString text, error;
    ReadTextFile(path, &text, &error);
    return text;
}

} // namespace

// Each test gets a fresh temporary root and fake prompts from init. Settings, recovery folders and
// saved files from one test therefore never reach the next.
class TestKeepWork : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;
    // Installed again in every init. Tests queue answers and texts before an action, then read
    // asked to see which question was shown, with what text and how many times.
    FakePrompts *prompts_ = nullptr;

    // The program's data folder inside the temporary root, where the ini and the Recovery folder
    // are expected in these tests. The trailing slash lets iniPath and recoveryRoot simply append
    // a name.
    QString dataRoot() const { return root_->filePath(QStringLiteral("data/Orvel/Montavigo/")); }
    QString iniPath() const { return dataRoot() + QStringLiteral("Montavigo.ini"); }
    QString recoveryRoot() const { return dataRoot() + QStringLiteral("Recovery/"); }

    // Uses the test binary's folder as the program folder, shows the window and waits up to ten
    // seconds for the first activation. qFatal stops the whole run, since no later check means
    // anything without a started window.
    std::unique_ptr<TForm1> start()
    {
        StartupEnvironment env;
        env.programFolder = QCoreApplication::applicationDirPath();
        auto w = std::make_unique<TForm1>(nullptr, env);
        w->show();
        if (!QTest::qWaitFor([&] { return w->startupDone(); }, 10000))
            qFatal("the window did not finish its first activation");
        return w;
    }

    // A small picture file for the library.
    QString picture(const QString &name, const QColor &colour) const
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = root_->filePath(name);
        image.save(path);
        return path;
    }

    // Starts the helper program named by MTV_KEEPWORK_CHILD on the offscreen platform, so it needs
    // no display. The process is parented to the test object. start does not wait, so callers read
    // its output through waitForLine.
    QProcess *child(const QStringList &args)
    {
        auto *p = new QProcess(this);
        p->setProgram(QStringLiteral(MTV_KEEPWORK_CHILD));
        p->setArguments(args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start();
        return p;
    }

    // Waits for the child's line that starts with what; the rest of it.
    static QString waitForLine(QProcess *p, const QByteArray &what)
    {
        // Holds all output since the wait began, so a marker split across two reads is still
        // found.
        QByteArray seen;
        (void)QTest::qWaitFor(
            [&] {
                // A child that has ended stops the wait at once instead of using the full 20 s;
                // the search below then decides whether the marker came.
                if (p->state() == QProcess::NotRunning)
                    return true;
                p->waitForReadyRead(50);
                seen += p->readAllStandardOutput();
                return seen.contains(what);
            },
            20000);
        const qsizetype at = seen.indexOf(what);
        if (at < 0)
            return QString();
        // The text after the marker up to the end of its line. For the output "saved
        // /r/Recovery/7\n" and the marker "saved " this gives "/r/Recovery/7 ". The added space
        // makes any found line non-empty, so an empty result means only that the marker never
        // came.
        const QByteArray line = seen.mid(at + what.size()).split('\n').first();
        return QString::fromUtf8(line).trimmed() + QLatin1Char(' '); // never empty once found
    }

    static void kill9(QProcess *p)
    {
        p->kill(); // SIGKILL: no exit handler, no destructor runs
        // Reaps the killed child so that its files and locks are final before the test looks at
        // them.
        p->waitForFinished(5000);
    }

    void makeChanges(TForm1 *w, int changes)
    {
        // The design is saved first, so the RBPort click below changes a design that already has a
        // name.
        if (changes & NamedDesign) {
            // The fake name box returns this path when SaveProject asks where to save.
            prompts_->texts = {w->folders().ProjectsFolder + QStringLiteral("Summer.xml")};
            w->projectController()->SaveProject();
            QVERIFY(QFile::exists(w->folders().ProjectsFolder + QStringLiteral("Summer.psd")));
            QCOMPARE(w->windowTitle(), MainCaption); // a saved design is no unsaved work
        }
        if (changes & (DesignChange | NamedDesign))
            w->findChild<QAbstractButton *>("RBPort")->click();
        if (changes & LibraryChange)
            w->libraryController()->DropFiles({QUrl::fromLocalFile(picture("red.png", Qt::red))});
        if (changes & CollageChange) {
            QImage collage(120, 80, QImage::Format_RGB32);
            collage.fill(Qt::darkGreen);
            // Emitting collageReady from the test hands the window a finished collage without
            // starting a collage run.
            emit w->collageController()->collageReady(collage);
        }
    }

private slots:
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        // Redirects the program's user folders into the temporary root. The activity log and the
        // skin are also reset, so nothing carries over between tests.
        test::IsolateUserFolders(root_->path());
        ActivityLog::instance().clear();
        prompts_ = FakePrompts::install();
        ActivateSkin(DefaultSkin);
    }
    // Destroying the QTemporaryDir removes it together with everything the test wrote there.
    void cleanup() { root_.reset(); }

    // ---- settings ----

    void settingsSurviveAKill()
    {
        QProcess *p = child({QStringLiteral("settings")});
        // The helper prints "changed" once it has made its settings change. If that line never
        // comes, its error output becomes the failure message.
        QVERIFY2(!waitForLine(p, "changed").isEmpty(), p->readAllStandardError().constData());
        // Written a moment after the change, while the program still runs.
        QTRY_VERIFY_WITH_TIMEOUT(IniText(iniPath()).contains(QStringLiteral("Quality=5\r\n")), 5000);
        // Still running here proves the write happened during the run, not at exit.
        QCOMPARE(p->state(), QProcess::Running);
        kill9(p);
        // After SIGKILL the value is still on disk, so it was complete before the kill.
        QVERIFY(IniText(iniPath()).contains(QStringLiteral("Quality=5\r\n")));
        // The file was replaced whole: no temporary file beside it.
        QCOMPARE(QDir(dataRoot()).entryList({QStringLiteral("Montavigo.ini*")}, QDir::Files),
                 QStringList{QStringLiteral("Montavigo.ini")});
    }

    void windowPlaceAndPageComeBack()
    {
        QSize firstSize;
        {
            // This scope destroys the window without ExitApplication, so the second start sees
            // only what the delayed write stored.
            auto w = start();
            firstSize = w->size();
            QCOMPARE(w->currentSideTab(), int(TForm1::HomePage)); // a first start as always
            w->resize(firstSize - QSize(30, 20));
            w->SelectPage(TForm1::LayoutPage);
            // Kept a moment after the last change, without an exit.
            QTRY_VERIFY_WITH_TIMEOUT(IniText(iniPath()).contains(QStringLiteral("[Window]")), 4000);
            // Once the [Window] section has appeared, the selected page must be stored with it.
            QVERIFY(IniText(iniPath()).contains(QStringLiteral("Page=2\r\n")));
        }
        auto again = start();
        QCOMPARE(again->size(), firstSize - QSize(30, 20));
        QCOMPARE(again->currentSideTab(), int(TForm1::LayoutPage));
        // An unchanged first window leaves nothing to offer, so the second start asks no question
        // at all.
        QVERIFY(prompts_->asked.isEmpty());
    }

    // ---- unsaved work ----

    void unsavedWorkIsNamed_data()
    {
        // Each row pairs a Change mask with the exact text expected. The text names a new design
        // without a name, quotes a saved design's name, and lists the parts as design, library,
        // collage, joined with commas and "and".
        QTest::addColumn<int>("changes");
        QTest::addColumn<QString>("question");
        QTest::newRow("nothing changed: the usual question") << 0 << "Are you sure to exit the application?";
        QTest::newRow("a new design") << int(DesignChange) << "The design has not been saved";
        QTest::newRow("a saved design changed")
            << int(NamedDesign) << "The design \"Summer\" has not been saved";
        QTest::newRow("the library") << int(LibraryChange) << "The library \"InitialLib\" has not been saved";
        QTest::newRow("a collage") << int(CollageChange) << "The collage has not been saved";
        QTest::newRow("design and collage") << int(NamedDesign | CollageChange)
                                            << "The design \"Summer\" and the collage have not been saved";
        QTest::newRow("all three")
            << int(DesignChange | LibraryChange | CollageChange)
            << "The design, the library \"InitialLib\" and the collage have not been saved";
    }
    void unsavedWorkIsNamed()
    {
        QFETCH(int, changes);
        QFETCH(QString, question);
        auto w = start();
        makeChanges(w.get(), changes);
        // Any change puts a leading '*' before the caption.
        QCOMPARE(w->windowTitle(), changes ? QStringLiteral("*") + MainCaption : MainCaption);
        prompts_->asked.clear();
        // Cancel to the single question must leave the window open.
        prompts_->answers = {Answer::Cancel};
        w->close();
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].kind, changes ? QStringLiteral("unsaved") : QStringLiteral("question"));
        QCOMPARE(prompts_->asked[0].text, question);
        QVERIFY(w->isVisible());
        // Discard ends the program as Yes to the usual question does.
        prompts_->answers = {changes ? Answer::No : Answer::Yes};
        w->ExitApplication();
        QVERIFY(!w->isVisible());
    }

    void saveAnswerSavesFirst()
    {
        auto w = start();
        makeChanges(w.get(), LibraryChange);
        // The name box cancelled: nothing saved, nothing lost, the program stays.
        prompts_->answers = {Answer::Yes};
        w->ExitApplication();
        QVERIFY(w->isVisible());
        QVERIFY(w->windowTitle().startsWith(QLatin1Char('*')));
        // Named this time: saved, and the exit goes on without a second question.
        prompts_->asked.clear();
        prompts_->answers = {Answer::Yes};
        prompts_->texts = {QStringLiteral("Kept")};
        w->ExitApplication();
        // The name typed into the box, "Kept", becomes the library file name.
        QVERIFY(QFile::exists(w->folders().LibrariesFolder + QStringLiteral("Kept.lst")));
        QVERIFY(!w->isVisible());
        QCOMPARE(prompts_->asked.size(), 2); // the question and the name box
    }

    void openingAProjectAsksForTheDesignShown()
    {
        auto w = start();
        // Winter is saved before any change, so on disk it holds the original design. makeChanges
        // then saves the window's design again as Summer.
        const QString winter = w->folders().ProjectsFolder + QStringLiteral("Winter");
        prompts_->texts = {winter + QStringLiteral(".xml")};
        w->projectController()->SaveProject();
        makeChanges(w.get(), NamedDesign); // saved as "Summer", then changed
        auto *size = w->findChild<QAbstractSlider *>("SizeBar");
        const int saved = size->value();
        // A second change after the Summer save, so that Cancel keeping it and No replacing it can
        // be checked by value.
        size->setValue(saved + 20);

        prompts_->asked.clear();
        prompts_->answers = {Answer::Cancel};
        // Opening a project while work is unsaved asks first; Cancel stops the read.
        w->projectController()->ReadProjectXml(winter);
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].text, QStringLiteral("The design \"Summer\" has not been saved"));
        QCOMPARE(size->value(), saved + 20); // kept, under its own name
        QCOMPARE(w->property("projectName").toString(), QStringLiteral("Summer"));

        prompts_->answers = {Answer::No};
        w->projectController()->ReadProjectXml(winter);
        // Winter was saved before the slider moved, so reading it brings back the old value.
        QCOMPARE(size->value(), saved);
        QCOMPARE(w->property("projectName").toString(), QStringLiteral("Winter"));
        QCOMPARE(w->windowTitle(), MainCaption); // just opened: nothing unsaved
    }

    // ---- autosave and recovery ----

    void normalExitRemovesTheRecoveryFiles()
    {
        auto w = start();
        // Records each autosaved signal; after a real write its first argument is checked to be
        // true.
        QSignalSpy saved(w->workKeeper(), &WorkKeeper::autosaved);
        w->workKeeper()->Autosave();
        QVERIFY(saved.isEmpty()); // nothing changed, nothing written
        // An unchanged window creates no recovery folder, or at most an empty one.
        QVERIFY(!QFileInfo::exists(recoveryRoot()) || QDir(recoveryRoot()).isEmpty());

        makeChanges(w.get(), DesignChange);
        // A short interval lets the autosave timer fire within the five-second wait below.
        w->workKeeper()->setAutosaveInterval(20);
        QVERIFY(saved.wait(5000));
        QVERIFY(saved.first().at(0).toBool());
        const QString folder = w->workKeeper()->recoveryFolder();
        QVERIFY(QFile::exists(folder + QStringLiteral("design.snapshot")));
        QVERIFY(QFile::exists(folder + QStringLiteral("state.ini")));

        prompts_->answers = {Answer::No};
        w->ExitApplication();
        // A normal exit, with No to discard, removes this instance's recovery folder.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void recoveryAfterAKillRestoresTheDesignAndLibrary()
    {
        const QString page = root_->filePath(QStringLiteral("page.png"));
        const QStringList pictures{picture("a.png", Qt::red), picture("b.png", Qt::blue)};
        // The first child gets a page path plus two pictures; the page image and its ".lst" file
        // are read later as the expected result. The second child gets only its own page path.
        QProcess *first = child(QStringList{QStringLiteral("autosave"), page} + pictures);
        QProcess *second = child({QStringLiteral("autosave"), root_->filePath(QStringLiteral("other.png"))});
        // Each child prints "saved" and its recovery folder after autosaving. trimmed removes the
        // space that waitForLine adds.
        const QString firstFolder = waitForLine(first, "saved ").trimmed();
        const QString secondFolder = waitForLine(second, "saved ").trimmed();
        QVERIFY2(!firstFolder.isEmpty(), first->readAllStandardError().constData());
        QVERIFY2(!secondFolder.isEmpty(), second->readAllStandardError().constData());

        // Two instances at once: a folder each, and neither is anyone else's to offer.
        QVERIFY(firstFolder != secondFolder);
        // Both instances still hold their folders, so neither folder can be claimed while they
        // run.
        QVERIFY(ClaimLeftRecoveries(recoveryRoot()).isEmpty());

        kill9(first);
        // Once the first child is killed, its folder is the only one left unheld, so exactly one
        // claim succeeds.
        const QList<ClaimedRecovery> left = ClaimLeftRecoveries(recoveryRoot());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].path, firstFolder);
        // Releasing the claim lets the next window's startup claim the folder itself and offer it.
        left[0].lock->unlock();

        // The next start offers it, and the design comes back exactly as autosaved.
        prompts_->answers = {Answer::Yes};
        auto w = start();
        QCOMPARE(prompts_->asked.size(), 1);
        QVERIFY2(prompts_->asked[0].text.startsWith(
                     QStringLiteral("Montavigo was not closed properly. Restore the design of ")),
                 qPrintable(prompts_->asked[0].text));
        const QImage expected(page);
        QVERIFY(!expected.isNull());
        // The render is converted to the saved image's format, so == compares pixels and not pixel
        // formats.
        const QImage shown = w->layoutController()->RenderLayoutPreview().convertToFormat(expected.format());
        QCOMPARE(shown.size(), expected.size());
        QVERIFY2(shown == expected, "the restored page differs from the autosaved one");
        // The library entries, one per line, must equal byte for byte the list file beside the
        // page image.
        QCOMPARE(w->libraryController()->entries().join(QLatin1Char('\n')).toUtf8(),
                 test::ReadBytes(page + QStringLiteral(".lst")));
        // Restored work is in no file yet: it is unsaved.
        QVERIFY(w->windowTitle().startsWith(QLatin1Char('*')));
        QVERIFY(w->workKeeper()->unsaved().design);
        QVERIFY(w->workKeeper()->unsaved().library);
        // The other instance still runs: its folder was not offered and is still there.
        QVERIFY(QFileInfo::exists(secondFolder + QStringLiteral("state.ini")));
        // The second child has served its purpose; killing it ends the run without leaving a
        // process behind.
        kill9(second);
    }

    void recoveredCollageIsDrawnAgainFromItsPlan()
    {
        QImage expected;
        {
            auto w = start();
            w->findChild<QAbstractSlider *>("QualitySlider")->setValue(1);
            w->findChild<QComboBox *>("CBPaperSize")->setCurrentIndex(0);
            QList<QUrl> photos;
            for (int i = 0; i < 5; ++i)
                photos << QUrl::fromLocalFile(
                    picture(QStringLiteral("photo%1.png").arg(i), QColor::fromHsv(i * 70, 200, 220)));
            w->libraryController()->DropFiles(photos);
            CollageController *c = w->collageController();
            QSignalSpy ready(c, &CollageController::collageReady);
            // Eight Yes answers cover however many "photos past the page's edges" warnings the run
            // raises.
            prompts_->answers = QList<Answer>(8, Answer::Yes); // photos past the page's edges: go on
            w->findChild<QPushButton *>("CreateBtn")->click();
            QVERIFY(ready.wait(20000));
            // collageReady can arrive before the controller stops being busy; reading the result
            // before then could catch the run midway.
            QTRY_VERIFY(!c->isBusy());
            QCOMPARE(c->variantCount(), 1);
            expected = w->saveController()->resultBitmap();
            QSignalSpy saved(w->workKeeper(), &WorkKeeper::autosaved);
            w->workKeeper()->Autosave();
            QVERIFY(saved.wait(5000));
            // The autosave stores the collage as a plan file, which the next start draws again.
            QVERIFY(QFile::exists(w->workKeeper()->recoveryFolder() + QStringLiteral("collage.plan")));
        } // gone without its exit: the files stay, as after a crash
        prompts_->asked.clear();
        prompts_->answers = {Answer::Yes};
        auto w = start();
        QCOMPARE(prompts_->asked.size(), 1);
        // The collage is drawn again from its plan after startup, so the wait covers both a result
        // and the end of that run.
        QTRY_VERIFY_WITH_TIMEOUT(w->saveController()->hasCollage() && !w->collageController()->isBusy(),
                                 20000);
        // The redrawn bitmap must equal, pixel for pixel, the one made before the window went.
        QCOMPARE(w->saveController()->resultBitmap(), expected);
        QVERIFY(w->workKeeper()->unsaved().collage);
    }
};

QTEST_MAIN(TestKeepWork)
#include "tst_keepwork.moc"
