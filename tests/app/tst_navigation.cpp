// The side panel's page buttons, the mini viewer and the skins of the main
// window, run against temporary data and temp folders.

#include "../support/FakePrompts.h"

#include "app/MainProgram.h"
#include "app/SideButton.h"
#include "app/Skins.h"
#include "common/ActivityLog.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "settings/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;
using mtv::test::FakePrompts;

// Each test gets a temporary root. init points XDG_DATA_HOME and TMPDIR into it, so the program's
// ini and temporary files stay inside that root.
class TestNavigation : public QObject {
    Q_OBJECT

    QTemporaryDir *root_ = nullptr;

    // XDG_DATA_HOME plus the program's own folders; writeIni creates the folder before writing.
    QString dataRoot() const { return root_->filePath(QStringLiteral("data/Orvel/Montavigo/")); }
    QString iniPath() const { return dataRoot() + QStringLiteral("Montavigo.ini"); }

    // The raw bytes become the whole ini before a window starts, so the constructor and startup
    // read exactly these settings.
    void writeIni(const QByteArray &text)
    {
        QDir().mkpath(dataRoot());
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Builds the window without showing it. No activation runs, so tests that need startupDone use
    // startShown.
    std::unique_ptr<TForm1> start()
    {
        StartupEnvironment env;
        env.programFolder = QCoreApplication::applicationDirPath();
        return std::make_unique<TForm1>(nullptr, env);
    }

    // Shows the window and waits for the end of its first activation.
    std::unique_ptr<TForm1> startShown()
    {
        auto w = start();
        w->show();
        // A timeout only warns. The test goes on, and its own checks decide.
        if (!QTest::qWaitFor([&] { return w->startupDone(); }, 20000))
            qWarning("first activation did not finish");
        return w;
    }

    // findChild searches the whole tree by objectName and returns null when nothing matches.
    static QWidget *viewer(TForm1 *w) { return w->findChild<QWidget *>(QStringLiteral("Viewer")); }
    static SideButton *button(TForm1 *w, const char *name) { return w->findChild<SideButton *>(name); }

private slots:
    void init()
    {
        root_ = new QTemporaryDir;
        QDir().mkpath(root_->filePath(QStringLiteral("data")));
        QDir().mkpath(root_->filePath(QStringLiteral("tmp")));
        qputenv("XDG_DATA_HOME", root_->filePath(QStringLiteral("data")).toUtf8());
        qputenv("TMPDIR", root_->filePath(QStringLiteral("tmp")).toUtf8());
        ActivityLog::instance().clear();
        FakePrompts::install();
        ActivateSkin(DefaultSkin);
    }
    void cleanup()
    {
        delete root_;
        root_ = nullptr;
    }

    void clickingTheShownPagesButtonKeepsItSelected()
    {
        auto w = start();
        auto *stack = w->findChild<QStackedWidget *>("PageControl1");
        SideButton *shapes = button(w.get(), "ShapesBtn");
        shapes->click();
        QCOMPARE(stack->currentIndex(), int(TForm1::ShapesPage));
        // A selected button shows image index + 10, so image 13 belongs to ShapesPage at index 3,
        // the same value currentSideTab reports.
        QCOMPARE(shapes->imageIndex(), 13);
        // A second click on the shown page's button must not deselect it.
        shapes->click();
        QCOMPARE(stack->currentIndex(), int(TForm1::ShapesPage));
        QCOMPARE(shapes->imageIndex(), 13);
        QCOMPARE(w->currentSideTab(), 3);
        // Only one button shows its selected image.
        int selected = 0;
        for (SideButton *b : w->findChildren<SideButton *>())
            selected += b->imageIndex() >= 10;
        QCOMPARE(selected, 1);
    }

    void everyButtonShowsItsPage()
    {
        auto w = start();
        auto *stack = w->findChild<QStackedWidget *>("PageControl1");
        const QList<SideButton *> buttons = w->findChildren<SideButton *>();
        // Ten buttons, one per page of the stack.
        QCOMPARE(buttons.size(), 10);
        for (SideButton *b : buttons) {
            b->click();
            QCOMPARE(stack->currentIndex(), b->index());
            QCOMPARE(b->imageIndex(), b->index() + 10);
            QCOMPARE(w->currentSideTab(), b->index());
        }
    }

    void keepShowDuringStartupDoesNotShowTheViewer()
    {
        // Written before the window exists, so KeepShow=1 is read during startup.
        writeIni("[Settings]\nKeepShow=1\n");
        auto w = startShown();
        QVERIFY(w->startupDone());
        QVERIFY(w->findChild<QCheckBox *>("CBKeepShow")->isChecked());
        // The stored setting checks the box, yet the viewer stays hidden until startup is over.
        QVERIFY(!viewer(w.get())->isVisible());
        // The first switch to a page other than Home shows it, Home hides it.
        button(w.get(), "DesignBtn")->click();
        QVERIFY(viewer(w.get())->isVisible());
        button(w.get(), "Home2Btn")->click();
        QVERIFY(!viewer(w.get())->isVisible());
        button(w.get(), "SettingsBtn")->click();
        QVERIFY(viewer(w.get())->isVisible());
        // It shows the design of the layout page.
        auto *canvas = w->findChild<LayerCanvas *>("ViewerCanvas");
        QVERIFY(canvas && canvas->isVisible());
        // The viewer canvas holds exactly one entry for each layer of the layout page.
        QCOMPARE(canvas->stack().count(), w->layoutController()->layers().count());
    }

    void keepShowAfterStartupFollowsTheBoxOnAnyPage()
    {
        auto w = startShown();
        auto *keepShow = w->findChild<QCheckBox *>("CBKeepShow");
        QVERIFY(!keepShow->isChecked());
        // A fresh start shows tab 8, which the check below treats as Home.
        QCOMPARE(w->currentSideTab(), 8);
        keepShow->click();
        // Ticking the box after startup shows the viewer at once, even on Home, unlike the stored
        // setting during startup.
        QVERIFY(viewer(w.get())->isVisible()); // even on Home
        keepShow->click();
        QVERIFY(!viewer(w.get())->isVisible());
        button(w.get(), "CollageBtn")->click();
        // With the box unticked, changing page does not bring the viewer back.
        QVERIFY(!viewer(w.get())->isVisible());
    }

    void skinListHoldsEveryNameInOrder()
    {
        // "Windows" comes first; the other names follow in alphabetical order.
        const QStringList expected = {"Windows",
                                      "Amakrits",
                                      "Amethyst Kamri",
                                      "Aqua Graphite",
                                      "Aqua Light Slate",
                                      "Auric",
                                      "Calypso",
                                      "Calypso SLE",
                                      "Carbon",
                                      "Charcoal Dark Slate",
                                      "Cobalt XEMedia",
                                      "Cyan Dusk",
                                      "Cyan Night",
                                      "Diamond",
                                      "Emerald Light Slate",
                                      "Glossy",
                                      "Glow",
                                      "Golden Graphite",
                                      "Iceberg Classico",
                                      "Jet",
                                      "Lavender Classico",
                                      "Light",
                                      "Luna",
                                      "Material Oxford Blue",
                                      "Metropolis UI Black",
                                      "Metropolis UI Blue",
                                      "Metropolis UI Dark",
                                      "Metropolis UI Green",
                                      "Obsidian",
                                      "Onyx Blue",
                                      "Puerto Rico",
                                      "Ruby Graphite",
                                      "Sapphire Kamri",
                                      "Silver",
                                      "Sky",
                                      "Slate Classico",
                                      "Smokey Quartz Kamri",
                                      "Stellar",
                                      "Stellar Dark",
                                      "Tablet Light",
                                      "Turquoise Gray",
                                      "Wedgewood Light",
                                      "Windows10",
                                      "Windows10 Blue",
                                      "Windows10 Dark",
                                      "Windows10 Green",
                                      "Windows10 Purple",
                                      "Windows10 SlateGray"};
        QCOMPARE(SkinNames(), expected);
        auto w = start();
        auto *styles = w->findChild<QComboBox *>("StyleCombo");
        QStringList listed;
        for (int i = 0; i < styles->count(); ++i)
            listed << styles->itemText(i);
        QCOMPARE(listed, expected);
        // A fresh window shows Sky as the chosen skin.
        QCOMPARE(styles->currentText(), QStringLiteral("Sky"));
    }

    void skinsAreDistinctAndReadable()
    {
        QSet<QRgb> faces;
        for (const QString &name : SkinNames()) {
            QPalette p;
            // Only the Windows entry may have no palette of its own; it is skipped and not
            // counted.
            if (!SkinPalette(name, &p)) {
                QCOMPARE(name, QStringLiteral("Windows"));
                continue;
            }
            faces.insert(p.color(QPalette::Button).rgb());
            // Text stands out from its background in every skin.
            const double contrast =
                qAbs(Lightness(p.color(QPalette::ButtonText)) - Lightness(p.color(QPalette::Button)));
            // Button text and button face must differ by more than 0.5 in Lightness; text and base
            // are held to the same rule.
            QVERIFY2(contrast > 0.5, qPrintable(name));
            QVERIFY2(qAbs(Lightness(p.color(QPalette::Text)) - Lightness(p.color(QPalette::Base))) > 0.5,
                     qPrintable(name));
        }
        // One face colour for each skin except Windows, so no two skins share a button face.
        QCOMPARE(faces.size(), int(SkinNames().size()) - 1);
    }

    void thumbToggleImageFollowsLightness_data()
    {
        QTest::addColumn<QColor>("face");
        QTest::addColumn<int>("image");
        QTest::newRow("white") << QColor(Qt::white) << 16;
        QTest::newRow("just above half") << QColor(128, 128, 128) << 16;
        // Pure red has an HSL lightness of exactly half. It gets the dark image 18, so only faces
        // strictly above half get the light image 16.
        QTest::newRow("exactly half") << QColor(255, 0, 0) << 18;
        QTest::newRow("just below half") << QColor(127, 127, 127) << 18;
        QTest::newRow("black") << QColor(Qt::black) << 18;
    }

    void thumbToggleImageFollowsLightness()
    {
        QFETCH(QColor, face);
        QFETCH(int, image);
        QCOMPARE(ThumbImageForFace(face), image);
    }

    void styleChangeAppliesTheSkinColours_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<int>("thumbImage");
        QTest::newRow("light") << QStringLiteral("Sky") << 16;
        QTest::newRow("dark") << QStringLiteral("Carbon") << 18;
        QTest::newRow("dark blue") << QStringLiteral("Metropolis UI Blue") << 18;
        QTest::newRow("light purple") << QStringLiteral("Windows10 Purple") << 16;
    }

    void styleChangeAppliesTheSkinColours()
    {
        QFETCH(QString, skin);
        QFETCH(int, thumbImage);
        auto w = start();
        auto *styles = w->findChild<QComboBox *>("StyleCombo");
        // Switching to another skin first makes the next setCurrentText a real change, even for
        // the Sky row when Sky is already showing.
        styles->setCurrentText(QStringLiteral("Stellar Dark")); // start from another skin
        styles->setCurrentText(skin);
        QCOMPARE(ActiveSkin(), skin);
        const QPalette pal = QApplication::palette();
        // The thumbnail toggle image follows the new skin: 16 for the light rows, 18 for the dark
        // ones.
        QCOMPARE(w->thumbImageIndex(), thumbImage);
        SideButton *home = button(w.get(), "Home2Btn");
        QCOMPARE(home->textColour(), pal.color(QPalette::ButtonText));
        QCOMPARE(home->glowColour(), pal.color(QPalette::Highlight));
        // The image views take the button face as their background.
        for (const char *name : {"ShapeImg", "MultiBack"}) {
            QWidget *view = w->findChild<QWidget *>(name);
            QVERIFY2(view, name);
            QCOMPARE(view->palette().color(QPalette::Window), pal.color(QPalette::Button));
        }
    }

    // Side panel and shown page, grabbed once the first activation is over.
    static QImage grabWindow(TForm1 *w)
    {
        // Lets pending layout and paint events run before the grab.
        QCoreApplication::processEvents();
        QImage panel = w->findChild<QWidget *>("Panel1")->grab().toImage();
        QImage page = w->findChild<QWidget *>("PageControl1")->grab().toImage();
        // The panel goes on the left and the page on the right. When the heights differ, black
        // fills the gap.
        QImage both(panel.width() + page.width(), qMax(panel.height(), page.height()), QImage::Format_RGB32);
        both.fill(Qt::black);
        QPainter p(&both);
        p.drawImage(0, 0, panel);
        p.drawImage(panel.width(), 0, page);
        return both;
    }

    void restoredSkinLooksLikeTheLiveChoice_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::newRow("dark") << QStringLiteral("Carbon");
        QTest::newRow("dark, blue") << QStringLiteral("Windows10 Dark");
        QTest::newRow("light") << QStringLiteral("Amethyst Kamri");
    }
    void restoredSkinLooksLikeTheLiveChoice()
    {
        QFETCH(QString, skin);
        QImage live, restored;
        {
            auto w = startShown();
            w->findChild<QComboBox *>("StyleCombo")->setCurrentText(skin);
            QCOMPARE(ActiveSkin(), skin);
            live = grabWindow(w.get());
        }
        // Resetting the skin means the second window can get it only from the ini written next.
        ActivateSkin(DefaultSkin);
        writeIni("[Interface]\nVisualStyle=" + skin.toUtf8() + "\n");
        {
            // As the program entry does it: window first, then the stored skin.
            auto w = start();
            w->RestoreStoredSkin();
            QCOMPARE(ActiveSkin(), skin);
            w->show();
            QVERIFY(QTest::qWaitFor([&] { return w->startupDone(); }, 20000));
            restored = grabWindow(w.get());
        }
        QCOMPARE(restored.size(), live.size());
        // On a mismatch, both grabs are saved under QDir::temp, which follows the TMPDIR set in
        // init, for a look before the check fails.
        if (restored != live) {
            restored.save(QDir::temp().filePath(QStringLiteral("restored-skin.png")));
            live.save(QDir::temp().filePath(QStringLiteral("live-skin.png")));
        }
        QVERIFY2(restored == live, "a restored skin must look like the same skin chosen live");
    }

    void onlyTheShownPagesButtonGlows()
    {
        auto w = startShown();
        // Focus on another button must not make that button glow.
        w->findChild<SideButton *>("ExplorerBtn")->setFocus();
        button(w.get(), "ShapesBtn")->click();
        for (SideButton *b : w->findChildren<SideButton *>())
            QCOMPARE(b->glows(), b->objectName() == QLatin1String("ShapesBtn"));
    }

    void storedSkinNames_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("written");
        // A known name is applied and kept as written. "WINDOWS" matches Windows in any case and
        // stays as stored. An unknown name applies Sky, and Sky is written back.
        QTest::newRow("known") << QByteArray("Auric") << QStringLiteral("Auric") << QStringLiteral("Auric");
        QTest::newRow("system look, any case")
            << QByteArray("WINDOWS") << QStringLiteral("Windows") << QStringLiteral("WINDOWS");
        QTest::newRow("unknown falls back")
            << QByteArray("Neon Pink") << QStringLiteral("Sky") << QStringLiteral("Sky");
    }

    void storedSkinNames()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, active);
        QFETCH(QString, written);
        // Starting from Carbon, a skin other than the fallback, means leftover state cannot make
        // the fallback row pass.
        ActivateSkin(QStringLiteral("Carbon"));
        writeIni("[Interface]\nVisualStyle=" + stored + "\n");
        ApplyStoredSkin(iniPath());
        QCOMPARE(ActiveSkin(), active);
        IniFile ini;
        QString error;
        QVERIFY(ini.load(iniPath(), &error));
        QCOMPARE(ini.readString(QStringLiteral("Interface"), QStringLiteral("VisualStyle"), {}), written);
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
