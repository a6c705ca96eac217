// Video entries of the picture library in the main window: their details, the "Use this video
// file" box and the amount of pictures it hands to the Collage page, with videos made here.

#include "../support/FakePrompts.h"
#include "../support/MakeVideo.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "app/Skins.h"
#include "app/StatusLine.h"
#include "common/ActivityLog.h"
#include "common/Functions.h"
#include "common/ui/ThumbnailList.h"
#include "engine/ui/CollageController.h"
#include "layout/ui/LayoutController.h"
#include "library/LibraryState.h"
#include "library/ui/ExplorerBrowser.h"
#include "library/ui/LibraryController.h"
#include "library/ui/VideoDetails.h"
#include "output/ui/SaveController.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;
using mtv::test::FakePrompts;

class TestVideoWindow : public QObject {
    Q_OBJECT

    QTemporaryDir *root_ = nullptr;
    QString systemTemp_;
    QString folder_; // two pictures, a 10 s video at 25 fps and a file that only claims to be one

    std::unique_ptr<TForm1> start()
    {
        StartupEnvironment env;
        env.programFolder = QCoreApplication::applicationDirPath();
        auto w = std::make_unique<TForm1>(nullptr, env);
        // The library: everything in the folder.
        w->libraryController()->explorer()->setPath(folder_);
        w->findChild<QAbstractButton *>(QStringLiteral("AddfolderBtn"))->click();
        return w;
    }

    static ThumbnailList *library(TForm1 *w) { return w->libraryController()->libraryView(); }
    static VideoDetails *video(TForm1 *w) { return w->libraryController()->videoDetails(); }
    static const LibraryState &state(TForm1 *w) { return video(w)->libraryState(); }
    static QSlider *numberBar(TForm1 *w) { return w->findChild<QSlider *>(QStringLiteral("NumberBar")); }
    static QAbstractButton *useVideo(TForm1 *w)
    {
        return w->findChild<QAbstractButton *>(QStringLiteral("CBUseVideo"));
    }
    static QString text(TForm1 *w, const char *label)
    {
        return w->findChild<QLabel *>(QString::fromLatin1(label))->text();
    }
    static bool shown(TForm1 *w, const char *name)
    {
        return !w->findChild<QWidget *>(QString::fromLatin1(name))->isHidden();
    }

    // Selects the entry named file, as a click in the library does.
    static void select(TForm1 *w, const QString &file)
    {
        ThumbnailList *lib = library(w);
        for (int i = 0; i < lib->count(); ++i)
            if (QFileInfo(lib->fileName(i)).fileName() == file) {
                lib->setSelectedIndex(i);
                return;
            }
        QFAIL(qPrintable(file + QStringLiteral(" is not in the library")));
    }
    // Selects a video entry and waits for its analysis.
    static bool selectVideo(TForm1 *w, const QString &file)
    {
        QSignalSpy done(video(w), &VideoDetails::analysed);
        select(w, file);
        return done.wait(20000);
    }

    void checkAmount(TForm1 *w, int available, int use)
    {
        QCOMPARE(numberBar(w)->maximum(), available);
        QCOMPARE(numberBar(w)->value(), use);
        QCOMPARE(state(w).AvailableCount, available);
        QCOMPARE(state(w).UseCount, use);
    }

private slots:
    void initTestCase()
    {
        systemTemp_ = QDir::tempPath();
        ActivateSkin(DefaultSkin);
    }
    void init()
    {
        root_ = new QTemporaryDir(systemTemp_ + QStringLiteral("/tst_videowindow-XXXXXX"));
        QVERIFY(root_->isValid());
        for (const char *dir : {"home/Desktop", "pictures"})
            QDir().mkpath(root_->filePath(QString::fromLatin1(dir)));
        mtv::test::IsolateUserFolders(root_->path());
        ActivityLog::instance().clear();
        FakePrompts::install();

        folder_ = root_->filePath(QStringLiteral("pictures")) + QLatin1Char('/');
        for (const char *name : {"a.png", "b.png"}) {
            QImage img(30, 20, QImage::Format_RGB32);
            img.fill(Qt::darkGreen);
            QVERIFY(img.save(folder_ + QString::fromLatin1(name)));
        }
        QVERIFY(test::MakeVideo(folder_ + QStringLiteral("ten.mp4"), 250, 25));
        QVERIFY(test::WriteBytes(folder_ + QStringLiteral("fake.avi"), "not a video, only named like one\n"));
    }
    void cleanup()
    {
        delete root_;
        root_ = nullptr;
    }

    void videoDetailsAndTheUseBox()
    {
        auto w = start();
        QCOMPARE(library(w.get())->count(), 4);
        QSignalSpy labels(w->libraryController(), &LibraryController::amountLabelChanged);

        QVERIFY(selectVideo(w.get(), QStringLiteral("ten.mp4")));
        QCOMPARE(text(w.get(), "ReflectLbl3"), QStringLiteral("Video details"));
        QCOMPARE(text(w.get(), "Label18"), QStringLiteral("Duration: 00:10 at 25.00 fps"));
        QCOMPARE(text(w.get(), "Label3"), QStringLiteral("Size in pixels: 64 x 48"));
        QCOMPARE(text(w.get(), "Label38"), QStringLiteral("Frames: 250"));
        QCOMPARE(text(w.get(), "Label1"), QStringLiteral("Name: ten.mp4"));
        QCOMPARE(w->statusLine()->panelText(1), QStringLiteral("Frames: 250"));
        QVERIFY(shown(w.get(), "Label18") && shown(w.get(), "Label38") && shown(w.get(), "CBUseVideo"));
        QVERIFY(state(w.get()).VideoUsable);
        QCOMPARE(state(w.get()).VideoPath, folder_ + QStringLiteral("ten.mp4"));
        QCOMPARE(state(w.get()).VideoFrameCount, 250);
        QVERIFY(qAbs(state(w.get()).VideoDuration - 10'000'000) <= 40'000);
        // The box is not ticked yet: the library's own entries stay available.
        checkAmount(w.get(), 4, 4);

        useVideo(w.get())->click();
        checkAmount(w.get(), 250, 12);
        QCOMPARE(labels.last().at(0).toString(), QStringLiteral("250/250"));

        useVideo(w.get())->click();
        checkAmount(w.get(), 4, 4);
        QCOMPARE(labels.last().at(0).toString(), QStringLiteral("4/4"));

        // Ticked again, then a still picture: the box goes off and the library is back.
        useVideo(w.get())->click();
        checkAmount(w.get(), 250, 12);
        select(w.get(), QStringLiteral("a.png"));
        QVERIFY(!useVideo(w.get())->isChecked());
        QVERIFY(!state(w.get()).VideoUsable);
        checkAmount(w.get(), 4, 4);
        QCOMPARE(text(w.get(), "ReflectLbl3"), QStringLiteral("Picture details"));
        QCOMPARE(text(w.get(), "Label3"), QStringLiteral("Size in pixels: 30 x 20"));
        QCOMPARE(w->statusLine()->panelText(1), QStringLiteral("Images: 4"));
        QVERIFY(!shown(w.get(), "Label18") && !shown(w.get(), "Label38") && !shown(w.get(), "CBUseVideo"));
    }

    // A collage of video frames is kept as a variant like any other: Back draws it again from its
    // plan, the frames' varied hues and the video included, pixel for pixel.
    void videoCollageComesBackExactly()
    {
        auto w = start();
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->startupDone(); }, 20000));
        FakePrompts::install()->answers = QList<Answer>(8, Answer::Yes); // photos past the edges: go on
        w->findChild<QSlider *>(QStringLiteral("QualitySlider"))->setValue(1);
        w->findChild<QComboBox *>(QStringLiteral("CBPaperSize"))->setCurrentIndex(0);
        LayoutController *layout = w->layoutController();
        QVERIFY(layout->gallery(FromMultiShape)->count() > 0);
        layout->state().DragSource = FromMultiShape;
        layout->state().SelectedItem = 0;
        layout->LayOutViewDragDrop();
        w->findChild<QComboBox *>(QStringLiteral("ColorBox"))->setCurrentIndex(4);
        w->findChild<QAbstractButton *>(QStringLiteral("CBHueVary"))->setChecked(true);
        QVERIFY(selectVideo(w.get(), QStringLiteral("ten.mp4")));
        useVideo(w.get())->click();
        QVERIFY(useVideo(w.get())->isChecked());

        CollageController *c = w->collageController();
        const auto run = [&](const char *button) {
            w->findChild<QAbstractButton *>(QString::fromLatin1(button))->click();
            return QTest::qWaitFor([c] { return !c->isBusy(); }, 20000);
        };
        QVERIFY(run("CreateBtn"));
        QCOMPARE(c->lastOutcome(), CollageOutcome::Completed);
        const QImage made = w->saveController()->resultBitmap();
        QCOMPARE(c->variantCount(), 1);
        QCOMPARE(c->variantPlan(0).video, folder_ + QStringLiteral("ten.mp4"));
        QVERIFY(run("VariantBtn"));
        QVERIFY(w->saveController()->resultBitmap() != made);
        QVERIFY(run("VariantBackBtn"));
        QCOMPARE(c->variantIndex(), 0);
        QVERIFY(w->saveController()->resultBitmap() == made);
    }

    // A ticked box stays ticked for the next usable video, whose frames then count.
    void nextVideoKeepsTheBox()
    {
        auto w = start();
        QVERIFY(test::MakeVideo(folder_ + QStringLiteral("four.avi"), 100, 25));
        w->libraryController()->explorer()->setPath(folder_);
        w->findChild<QAbstractButton *>(QStringLiteral("ReplaceallBtn"))->click();
        QCOMPARE(library(w.get())->count(), 5);
        QVERIFY(selectVideo(w.get(), QStringLiteral("ten.mp4")));
        useVideo(w.get())->click();
        checkAmount(w.get(), 250, 12);
        QVERIFY(selectVideo(w.get(), QStringLiteral("four.avi")));
        QVERIFY(useVideo(w.get())->isChecked());
        QCOMPARE(text(w.get(), "Label38"), QStringLiteral("Frames: 100"));
        checkAmount(w.get(), 100, 5);
    }

    // A file that is no video, chosen after a usable one with the box ticked: logged, and the
    // details are its own (nothing left of the earlier video), the box unticked and disabled.
    void unreadableVideoShowsItsOwnDetails()
    {
        auto w = start();
        QVERIFY(selectVideo(w.get(), QStringLiteral("ten.mp4")));
        useVideo(w.get())->click();
        checkAmount(w.get(), 250, 12);
        QVERIFY(selectVideo(w.get(), QStringLiteral("fake.avi")));
        QVERIFY(!state(w.get()).VideoUsable);
        QVERIFY(ActivityLog::instance().lines().last().contains(
            QStringLiteral("Warning: the Video file could not be read: ")));
        QCOMPARE(text(w.get(), "ReflectLbl3"), QStringLiteral("Video details"));
        QCOMPARE(text(w.get(), "Label1"), QStringLiteral("Name: fake.avi"));
        QCOMPARE(text(w.get(), "Label3"), QStringLiteral("Size in pixels: 0 x 0"));
        QCOMPARE(text(w.get(), "Label18"), QStringLiteral("Duration: 00:00"));
        QCOMPARE(text(w.get(), "Label38"), QStringLiteral("Frames: 0"));
        QVERIFY(shown(w.get(), "CBUseVideo"));
        QVERIFY(!useVideo(w.get())->isChecked());
        QVERIFY(!useVideo(w.get())->isEnabled());
        checkAmount(w.get(), 4, 4);
        QCOMPARE(w->statusLine()->panelText(1), QStringLiteral("Images: 4"));

        // A usable video afterwards can be ticked again.
        QVERIFY(selectVideo(w.get(), QStringLiteral("ten.mp4")));
        QVERIFY(useVideo(w.get())->isEnabled());
        QCOMPARE(text(w.get(), "Label38"), QStringLiteral("Frames: 250"));
    }

    // A video past the length the program can hold: its box is greyed out and says why.
    void tooLongVideoSaysWhy()
    {
        // One tiny frame a second keeps 36 minutes small and quick to make.
        QVERIFY(test::MakeVideo(folder_ + QStringLiteral("long.mp4"), 36 * 60, 1, 16, 16));
        auto w = start();
        QVERIFY(selectVideo(w.get(), QStringLiteral("long.mp4")));
        QVERIFY(!useVideo(w.get())->isEnabled());
        const QString why = iact(166) + QStringLiteral(" 35:47");
        QCOMPARE(useVideo(w.get())->toolTip(), why);
        QCOMPARE(ActivityLog::instance().lines().last().mid(11), why);

        QVERIFY(selectVideo(w.get(), QStringLiteral("ten.mp4")));
        QVERIFY(useVideo(w.get())->isEnabled());
        QVERIFY(useVideo(w.get())->toolTip().isEmpty());
    }

    // Upper-case names pass the folder filter and are videos all the same; a portrait phone
    // clip shows its upright size.
    void upperCaseAndTurnedVideos()
    {
        QVERIFY(test::MakeVideo(folder_ + QStringLiteral("PHONE.MOV"), 50, 25, 64, 48, {}, 90));
        auto w = start();
        QCOMPARE(library(w.get())->count(), 5);
        QVERIFY(selectVideo(w.get(), QStringLiteral("PHONE.MOV")));
        QVERIFY(state(w.get()).VideoUsable);
        QCOMPARE(text(w.get(), "ReflectLbl3"), QStringLiteral("Video details"));
        QCOMPARE(text(w.get(), "Label3"), QStringLiteral("Size in pixels: 48 x 64"));
        QCOMPARE(text(w.get(), "Label38"), QStringLiteral("Frames: 50"));
    }

    // The analysis runs off the window's thread; a still picture chosen before it answers wins.
    void stillPictureBeforeTheAnswerWins()
    {
        auto w = start();
        QSignalSpy done(video(w.get()), &VideoDetails::analysed);
        select(w.get(), QStringLiteral("ten.mp4"));
        select(w.get(), QStringLiteral("a.png"));
        QTest::qWait(1000);
        QVERIFY(done.isEmpty());
        QVERIFY(!state(w.get()).VideoUsable);
        QCOMPARE(text(w.get(), "ReflectLbl3"), QStringLiteral("Picture details"));
        QVERIFY(!shown(w.get(), "CBUseVideo"));
        checkAmount(w.get(), 4, 4);
    }
};

QTEST_MAIN(TestVideoWindow)
#include "tst_videowindow.moc"
