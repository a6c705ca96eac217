// The layout's part of start-up in the whole window: the galleries filled
// from the shipped content where it lies and from the user's data folder, and
// the first activation's background and shape.

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "common/ActivityLog.h"
#include "common/Functions.h"
#include "common/ui/ThumbnailList.h"
#include "layout/ProjectFile.h"
#include "layout/ProjectLayers.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "layout/ui/ProjectController.h"
#include "settings/LanguageIO.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;
using mtv::test::FakePrompts;

class TestLayoutStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;
    FakePrompts *prompts_ = nullptr;

    QString program() const { return root_->filePath(QStringLiteral("program/")); }
    QString dataFolder() const { return root_->filePath(QStringLiteral("data/Orvel/Montavigo/Data/")); }

    // A program folder with the language files and count shipped backgrounds.
    void shipBackgrounds(int count)
    {
        const QString languages = QCoreApplication::applicationDirPath() + QStringLiteral("/Languages/");
        QDir().mkpath(program() + QStringLiteral("Languages"));
        for (const QString &f : QDir(languages).entryList(QDir::Files))
            QFile::copy(languages + f, program() + QStringLiteral("Languages/") + f);
        QDir().mkpath(program() + QStringLiteral("Data/Backgrounds"));
        for (int i = 0; i < count; ++i) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 60, 120, 230));
            QVERIFY(img.save(program() + QStringLiteral("Data/Backgrounds/back%1.png").arg(i)));
        }
        QImage heart(200, 160, QImage::Format_RGB32);
        heart.fill(Qt::white);
        heart.setPixelColor(100, 80, Qt::black);
        QDir().mkpath(program() + QStringLiteral("Data/Shapes"));
        QVERIFY(heart.save(program() + QStringLiteral("Data/Shapes/dot.png")));
    }

    std::unique_ptr<TForm1> startAndActivate()
    {
        StartupEnvironment env;
        env.programFolder = program();
        auto w = std::make_unique<TForm1>(nullptr, env);
        w->show();
        if (!QTest::qWaitFor([&] { return w->startupDone(); }, 20000))
            return nullptr;
        return w;
    }

private slots:
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        mtv::test::IsolateUserFolders(root_->path());
        ActivityLog::instance().clear();
        prompts_ = FakePrompts::install();
    }

    void cleanup() { root_.reset(); }

    void firstActivationDesignsThePage_data()
    {
        QTest::addColumn<int>("backgrounds");
        QTest::addColumn<quint64>("seed");
        QTest::newRow("none") << 0 << quint64(1);
        QTest::newRow("one") << 1 << quint64(1);
        QTest::newRow("three") << 3 << quint64(1);
        QTest::newRow("three, another seed") << 3 << quint64(7);
    }
    void firstActivationDesignsThePage()
    {
        QFETCH(int, backgrounds);
        QFETCH(quint64, seed);
        shipBackgrounds(backgrounds);
        RandomSource::instance().seed(seed);
        auto w = startAndActivate();
        QVERIFY(w);
        LayoutController *c = w->layoutController();
        QVERIFY(c);

        // The shipped content is read where it lies: nothing copied into the profile.
        QVERIFY(!QFileInfo::exists(dataFolder() + QStringLiteral("Shapes")));
        QVERIFY(!QFileInfo::exists(dataFolder() + QStringLiteral("Backgrounds")));
        QCOMPARE(c->gallery(FromMultiBack)->count(), backgrounds);
        for (int i = 0; i < backgrounds; ++i)
            QVERIFY(c->gallery(FromMultiBack)
                        ->fileName(i)
                        .startsWith(program() + QStringLiteral("Data/Backgrounds/")));
        const ThumbnailList *shapes = c->gallery(FromMultiShape);
        QVERIFY(shapes->count() > 0);
        QCOMPARE(shapes->fileName(shapes->count() - 1), program() + QStringLiteral("Data/Shapes/dot.png"));
        QVERIFY(prompts_->asked.isEmpty());

        const LayerStack &s = c->layers();
        QVERIFY(s.count() >= 2);
        const QString placed = s.records.record(0).file;
        // Layer 0 is the page, with a background picture or without one.
        QCOMPARE(s.records.record(0).type, quint32(KindBackground));
        QCOMPARE(s.layer(0).box(), QRect(0, 0, w->pageState().LayoutWidth, w->pageState().LayoutHeight));
        if (backgrounds == 0) {
            QVERIFY(placed.isEmpty());
        } else {
            QVERIFY(QFileInfo(placed).fileName().startsWith(QStringLiteral("back")));
            // The start-up placement never takes the last of several.
            if (backgrounds > 1)
                QVERIFY(placed != c->gallery(FromMultiBack)->fileName(backgrounds - 1));
        }
        // Shape 2 of the Shape gallery is the shape layer, shown for a shape collage.
        if (c->gallery(FromMultiShape)->count() > 2) {
            QCOMPARE(s.records.record(1), LayerRecord({KindShape, QStringLiteral("1"), 0, 2, false, false}));
            QVERIFY(!s.layer(1).picture.isNull());
            QVERIFY(s.layer(1).Visible);
        }
        // The page fits its panel and the mirrors show the same stack.
        QVERIFY(w->pageState().LayoutWidth > 100);
        QCOMPARE(w->pageState().CollageWidth, 2835);
        QCOMPARE(c->collageView()->stack().count(), s.count());

        // Start-up's log: the galleries between the shape fonts and the libraries.
        QStringList texts;
        for (const QString &l : ActivityLog::instance().lines())
            texts << l.mid(11);
        QVERIFY(texts.contains(iact(93)));
        QVERIFY(texts.indexOf(iact(93)) < texts.indexOf(iact(3)));
        QVERIFY(!texts.join(QLatin1Char('\n')).contains(QStringLiteral("Warning")));
        w.reset();
    }

    // A profile from the days when the first start copied the shipped files:
    // each item shows once, from the user's copy, and nothing is deleted.
    void aProfileWithCopiesOfTheShippedFiles()
    {
        shipBackgrounds(2);
        for (const QString &f : {QStringLiteral("Backgrounds/back0.png"),
                                 QStringLiteral("Backgrounds/back1.png"), QStringLiteral("Shapes/dot.png")}) {
            QVERIFY(QDir().mkpath(QFileInfo(dataFolder() + f).path()));
            QVERIFY(QFile::copy(program() + QStringLiteral("Data/") + f, dataFolder() + f));
        }
        QImage own(30, 30, QImage::Format_RGB32);
        own.fill(Qt::darkBlue);
        QVERIFY(QDir().mkpath(dataFolder() + QStringLiteral("Backgrounds/user")));
        QVERIFY(own.save(dataFolder() + QStringLiteral("Backgrounds/user/mine.png")));
        auto w = startAndActivate();
        QVERIFY(w);
        LayoutController *c = w->layoutController();

        QStringList backs;
        for (int i = 0; i < c->gallery(FromMultiBack)->count(); ++i)
            backs << c->gallery(FromMultiBack)->fileName(i);
        backs.sort();
        QCOMPARE(backs, QStringList({dataFolder() + QStringLiteral("Backgrounds/back0.png"),
                                     dataFolder() + QStringLiteral("Backgrounds/back1.png"),
                                     dataFolder() + QStringLiteral("Backgrounds/user/mine.png")}));
        const ThumbnailList *shapes = c->gallery(FromMultiShape);
        QCOMPARE(shapes->fileName(shapes->count() - 1), dataFolder() + QStringLiteral("Shapes/dot.png"));
        QVERIFY(shapes->count() < 2 || shapes->fileName(shapes->count() - 2).isEmpty()); // dot is listed once
        w.reset();
        QVERIFY(QFileInfo::exists(dataFolder() + QStringLiteral("Backgrounds/back0.png")));
        QVERIFY(QFileInfo::exists(dataFolder() + QStringLiteral("Shapes/dot.png")));
    }

    // Removing a shipped background hides it for good, leaves the installed
    // file alone, and a "No" keeps it; the user's own file is deleted.
    void removedGalleryItemsStayRemoved()
    {
        shipBackgrounds(3);
        QImage own(30, 30, QImage::Format_RGB32);
        own.fill(Qt::darkGreen);
        QVERIFY(QDir().mkpath(dataFolder() + QStringLiteral("Backgrounds/user")));
        QVERIFY(own.save(dataFolder() + QStringLiteral("Backgrounds/user/mine.png")));
        auto w = startAndActivate();
        QVERIFY(w);
        ThumbnailList *backs = w->layoutController()->gallery(FromMultiBack);
        QCOMPARE(backs->count(), 4);
        auto *remove = backs->findChild<QAction *>(QStringLiteral("RemoveGalleryItem"));
        QVERIFY(remove);
        const auto removeFile = [&](const QString &file, Answer answer) {
            for (int i = 0; i < backs->count(); ++i)
                if (backs->fileName(i) == file)
                    backs->setSelectedIndex(i);
            prompts_->answers << answer;
            remove->trigger();
        };
        const QString shipped = program() + QStringLiteral("Data/Backgrounds/back1.png");
        removeFile(shipped, Answer::No);
        QCOMPARE(backs->count(), 4);
        removeFile(shipped, Answer::Yes);
        removeFile(dataFolder() + QStringLiteral("Backgrounds/user/mine.png"), Answer::Yes);
        QCOMPARE(backs->count(), 2);
        QVERIFY(QFileInfo::exists(shipped));
        QVERIFY(!QFileInfo::exists(dataFolder() + QStringLiteral("Backgrounds/user/mine.png")));

        w.reset();
        w = startAndActivate();
        QVERIFY(w);
        backs = w->layoutController()->gallery(FromMultiBack);
        QStringList shown;
        for (int i = 0; i < backs->count(); ++i)
            shown << QFileInfo(backs->fileName(i)).fileName();
        shown.sort();
        QCOMPARE(shown, QStringList({"back0.png", "back2.png"}));
        QVERIFY(!ActivityLog::instance().lines().join(QLatin1Char('\n')).contains(QLatin1String("Warning")));
    }

    // A profile whose Data folder was made before the program first ran (by
    // hand, or with the user's own artwork in it) still gets the shipped
    // galleries, and a project saved from it stores layer 0 as the page.
    void aDataFolderMadeBeforeTheFirstStart_data()
    {
        QTest::addColumn<int>("backgrounds");
        QTest::newRow("shipped backgrounds") << 2;
        QTest::newRow("none shipped") << 0;
    }
    void aDataFolderMadeBeforeTheFirstStart()
    {
        QFETCH(int, backgrounds);
        shipBackgrounds(backgrounds);
        QVERIFY(QDir().mkpath(dataFolder() + QStringLiteral("Frames/user")));
        QImage own(30, 30, QImage::Format_RGB32);
        own.fill(Qt::darkRed);
        QVERIFY(own.save(dataFolder() + QStringLiteral("Frames/user/mine.png")));
        RandomSource::instance().seed(3);
        auto w = startAndActivate();
        QVERIFY(w);
        LayoutController *c = w->layoutController();

        QCOMPARE(c->gallery(FromMultiBack)->count(), backgrounds);
        QCOMPARE(c->gallery(FromMultiFrame)->count(), 1); // the user's own frame stays

        const QString base = w->folders().ProjectsFolder + QStringLiteral("first");
        prompts_->texts << base;
        w->projectController()->SaveProject();
        ProjectDocument doc;
        QString error;
        QVERIFY2(ReadProjectFile(base + QStringLiteral(".xml"), &doc, &error), qPrintable(error));
        const QSize page(w->pageState().LayoutWidth, w->pageState().LayoutHeight);
        QVERIFY(doc.layersRead >= 2);
        QCOMPARE(doc.layers[0].record.type, quint32(KindBackground));
        QCOMPARE(QRect(doc.layers[0].xpos, doc.layers[0].ypos, doc.layers[0].width, doc.layers[0].height),
                 QRect(QPoint(0, 0), page));
        QCOMPARE(ProjectPageProblem(doc), QString());
        QVERIFY(doc.pageNote.isEmpty());
        w.reset();
    }
};

QTEST_MAIN(TestLayoutStartup)
#include "tst_layoutstartup.moc"
