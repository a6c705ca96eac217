// Start-up, settings round trip, language choice, navigation and exit of the
// main window, run against temporary data, temp and program folders.

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/HelpPage.h"
#include "app/MainProgram.h"
#include "app/SideButton.h"
#include "app/Skins.h"
#include "app/Splash.h"
#include "app/StatusLine.h"
#include "common/ActivityLog.h"
#include "common/Functions.h"
#include "common/TextFile.h"
#include "common/ui/QtUserPrompts.h"
#include "library/ui/LibraryController.h"
#include "settings/LanguageIO.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace mtv;
using mtv::test::FakePrompts;

namespace {

// Collects the key of every line that holds an '=', trimmed and in file order, across all
// sections; section headers such as "[Settings]" have no '=' and are skipped, so "Quality=5" adds
// "Quality" and the header adds nothing.
QStringList KeysInFile(const QString &path)
{
    QString text, error;
    ReadTextFile(path, &text, &error);
    QStringList keys;
    for (const QString &line : SplitLines(text))
        if (line.contains(QLatin1Char('=')))
            keys << line.section(QLatin1Char('='), 0, 0).trimmed();
    return keys;
}

// The 28 keys a freshly written settings file is expected to open with, counted across all its
// sections; yesWritesEveryKeyInTableOrder compares exactly this many leading keys from KeysInFile
// against it.
const QStringList kWriteOrder = {
    "CopyAddFolder",   "RememberLastFolder", "VisualStyle",   "Language",     "RandomPlacement",
    "FollowShape",     "FillTiles",          "FillFull",      "FillStretch",  "GridSize",
    "SnapToGrid",      "OpenHelp",           "Quality",       "CropProject",  "UpdateFXSource",
    "KeepShow",        "VaryHuePerImage",    "ResizeFilter",  "RimThickness", "ShadeIntensity",
    "ShadeDepth",      "LibThumbSize",       "MosaicCollage", "MosaicShape",  "MosaicGap",
    "MosaicCropLimit", "KeepFaces",          "LastPictureFolder"};

} // namespace

// Every test runs against a new temporary root: init points XDG_DATA_HOME and TMPDIR into it,
// clears the activity log and installs fake prompts, so nothing a test writes reaches the next
// one.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir *root_ = nullptr;
    // Replaced in init by FakePrompts::install; tests fill answers or texts before the call that
    // asks, then read asked to see which prompts came and in what order.
    FakePrompts *prompts_ = nullptr;

    // Lies under the XDG_DATA_HOME set in init; the trailing slash lets iniPath and the Libraries
    // check append names directly.
    QString dataRoot() const { return root_->filePath(QStringLiteral("data/Orvel/Montavigo/")); }
    QString iniPath() const { return dataRoot() + QStringLiteral("Montavigo.ini"); }
    // The folder TMPDIR points at, with a trailing slash so file names can be appended, as the
    // error log and saved reports are.
    QString tempDir() const { return root_->filePath(QStringLiteral("tmp/")); }

    // Creates the folder chain first, since a fresh root holds only "data"; the bytes are written
    // unchanged, so tests can feed a BOM, CR-only line ends or NUL bytes.
    void writeIni(const QByteArray &text)
    {
        QDir().mkpath(dataRoot());
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // An empty argument means the test binary's folder, where the real Languages folder is looked
    // for; the whole start-up, log lines included, runs inside the constructor, so callers can
    // inspect the window without showing it.
    std::unique_ptr<TForm1> start(const QString &programFolder = {})
    {
        StartupEnvironment env;
        env.programFolder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
        return std::make_unique<TForm1>(nullptr, env);
    }

    // Strips the 11-character time prefix, 8 for "hh:nn:ss" plus 3 for " - ", so "12:00:01 -
    // Application ready" becomes "Application ready".
    QStringList logTexts() const
    {
        QStringList out;
        for (const QString &l : ActivityLog::instance().lines())
            out << l.mid(11); // drop "hh:nn:ss - "
        return out;
    }

private slots:
    // The environment is set before any window is built, because the window reads these paths
    // while it starts; resetting the skin lets skin checks expect the default again.
    void init()
    {
        root_ = new QTemporaryDir;
        QDir().mkpath(root_->filePath(QStringLiteral("data")));
        QDir().mkpath(tempDir());
        qputenv("XDG_DATA_HOME", root_->filePath(QStringLiteral("data")).toUtf8());
        qputenv("TMPDIR", tempDir().toUtf8());
        ActivityLog::instance().clear();
        prompts_ = FakePrompts::install();
        ActivateSkin(DefaultSkin);
    }
    // Deleting the temporary directory removes it with everything the test wrote; the environment
    // still names it until the next init replaces it.
    void cleanup()
    {
        delete root_;
        root_ = nullptr;
    }

    // No settings file exists, so every value comes from the defaults table; the log must open
    // with the date, version and load lines and end with "Application ready", with no prompt
    // asked.
    void freshStartLogsInOrderAndUsesDefaults()
    {
        auto w = start();
        const QStringList log = logTexts();
        QVERIFY(log.size() >= 4);
        QVERIFY2(log[0].startsWith(QStringLiteral("Date: ")), qPrintable(log[0]));
        QCOMPARE(log[1], QStringLiteral("Montavigo version: 3.0.6.4"));
        QCOMPARE(log[2], QStringLiteral("Last known configuration loaded and ready"));
        QCOMPARE(log.last(), QStringLiteral("Application ready"));
        QVERIFY(QFileInfo(dataRoot() + QStringLiteral("Libraries")).isDir());
        QVERIFY(prompts_->asked.isEmpty());
        QVERIFY(w->mainFormReady());

        // Without a file the table defaults win over the controls' own values.
        QCOMPARE(w->findChild<QAbstractSlider *>("LibThumbSize")->value(), 135);
        QCOMPARE(w->findChild<QAbstractSlider *>("ResizeSlider")->value(), 4);
        QCOMPARE(w->findChild<QAbstractSlider *>("ShadeColorBar")->value(), 100);
        QVERIFY(w->findChild<QCheckBox *>("CBRandBox")->isChecked());
        QVERIFY(w->findChild<QCheckBox *>("CBCrop")->isChecked());
        QVERIFY(w->findChild<QCheckBox *>("CBUpdateFX")->isChecked());
        QCOMPARE(w->findChild<QComboBox *>("StyleCombo")->currentText(), QStringLiteral("Sky"));
        QCOMPARE(w->findChild<QComboBox *>("LanguageCombo")->currentText(), QStringLiteral("English"));
        // 96 dots per inch over 25.4 mm per inch is about 3.78 pixels per mm, and three times that
        // is about 11.34; the same float expression is compared.
        QCOMPARE(w->pageState().PixelsPerMm, 3.0f * 96.0f / 25.4f);

        // Status line and pages as the window opens.
        QCOMPARE(w->statusLine()->panelText(1), QStringLiteral("Images: 0"));
        // The memory panel pads its text with one space on each side.
        QVERIFY(w->statusLine()->panelText(0).startsWith(QStringLiteral(" Memory use: ")));
        QVERIFY(w->statusLine()->panelText(0).endsWith(QStringLiteral(" MB ")));
        // The progress gauge stays hidden until work is running.
        QVERIFY(!w->statusLine()->gaugePanel()->isVisible());
        // The window opens on the Home page of a stack holding 11 pages.
        QCOMPARE(w->findChild<QStackedWidget *>("PageControl1")->currentIndex(), int(TForm1::HomePage));
        QCOMPARE(w->findChild<QStackedWidget *>("PageControl1")->count(), 11);
        // The log list mirrors the activity log line for line at this point.
        QCOMPARE(w->findChild<QListWidget *>("LogListBox")->count(), ActivityLog::instance().lines().size());
    }

    // The one-time start-up step waits for the first show; QTRY_VERIFY keeps the event loop
    // running until it reports done, after which the status label is hidden.
    void firstActivationRunsOnce()
    {
        auto w = start();
        QVERIFY(!w->startupDone());
        w->show();
        QTRY_VERIFY(w->startupDone());
        auto *status = w->findChild<QWidget *>("StatusLbl");
        QVERIFY(status && !status->isVisible());
    }

    // A "No" to the exit question keeps the window open, and no settings file is written.
    void closeAsksAndNoChangesNothing()
    {
        auto w = start();
        w->show();
        prompts_->answers = {Answer::No};
        w->close();
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].kind, QStringLiteral("question"));
        QCOMPARE(prompts_->asked[0].text, QStringLiteral("Are you sure to exit the application?"));
        QVERIFY(w->isVisible());
        QVERIFY(!QFile::exists(iniPath()));
    }

    // Moving the slider before exit proves the written value comes from the control, not from the
    // defaults table.
    void yesWritesEveryKeyInTableOrder()
    {
        auto w = start();
        w->show();
        w->findChild<QAbstractSlider *>("QualitySlider")->setValue(5);
        prompts_->answers = {Answer::Yes};
        auto *exitBtn = w->findChild<QPushButton *>("ExitBtn");
        QVERIFY(exitBtn);
        exitBtn->click();
        QVERIFY(!w->isVisible());
        // The table's keys in its order; the window's own section follows them.
        const QStringList keys = KeysInFile(iniPath());
        QCOMPARE(keys.mid(0, kWriteOrder.size()), kWriteOrder);
        QCOMPARE(keys.mid(kWriteOrder.size()),
                 (QStringList{"Left", "Top", "Width", "Height", "Maximized", "Page"}));
        IniFileCheck(QStringLiteral("Quality=5"));
    }

    // Matches a whole line, so "Quality=5" does not pass on "Quality=50"; on failure the file's
    // text is printed.
    void IniFileCheck(const QString &line)
    {
        QString text, error;
        QVERIFY(ReadTextFile(iniPath(), &text, &error));
        QVERIFY2(SplitLines(text).contains(line), qPrintable(text));
    }

    // The file uses CRLF and holds a key the program does not know; after exit the first four
    // lines are unchanged, LibThumbSize is added at the end of the Settings section before
    // [Interface], and a Folders section is created.
    void writeKeepsOrderAndUnknownKeys()
    {
        writeIni("[Settings]\r\nQuality=2\r\nMyOwnKey=keep me\r\nGridSize=7\r\n[Interface]\r\nLanguage=English\r\n");
        auto w = start();
        prompts_->answers = {Answer::Yes};
        w->ExitApplication();
        QString text, error;
        QVERIFY(ReadTextFile(iniPath(), &text, &error));
        const QStringList lines = SplitLines(text);
        QCOMPARE(lines.mid(0, 4), (QStringList{"[Settings]", "Quality=2", "MyOwnKey=keep me", "GridSize=7"}));
        QVERIFY(lines.indexOf("LibThumbSize=135") > lines.indexOf("GridSize=7"));
        QVERIFY(lines.indexOf("LibThumbSize=135") < lines.indexOf("[Interface]"));
        QVERIFY(lines.contains("[Folders]"));
    }

    // Each row writes a file, starts the window and reads one control: values outside the range
    // are clamped (Quality 9 gives 5, LibThumbSize 20 gives 84), section and key names match in
    // any case, "$" marks hex so "$0F" gives 15, quotes are stripped, and text that is no number
    // leaves the default.
    void settingsEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("expected"); // slider value, or 0/1 for a check state
        QTest::newRow("quality clamps high") << QByteArray("[Settings]\nQuality=9\n") << "QualitySlider" << 5;
        QTest::newRow("thumb clamps low") << QByteArray("[Settings]\nLibThumbSize=20\n") << "LibThumbSize" << 84;
        QTest::newRow("true is no integer") << QByteArray("[Settings]\nSnapToGrid=true\n") << "CBGrid" << 0;
        QTest::newRow("2 is true") << QByteArray("[Settings]\nSnapToGrid=2\n") << "CBGrid" << 1;
        QTest::newRow("hex") << QByteArray("[settings]\ngridsize=$0F\n") << "GridSpin" << 15;
        QTest::newRow("quoted") << QByteArray("[Settings]\nRimThickness=\"7\"\n") << "RimThickSlider" << 7;
        QTest::newRow("not a number") << QByteArray("[Settings]\nShadeDepth=deep\n") << "ShadeDepthBar" << 4;
        QTest::newRow("bom and CR only") << QByteArray("\xEF\xBB\xBF[Settings]\rShadeDepth=9\r") << "ShadeDepthBar" << 9;
        QTest::newRow("fill none") << QByteArray("[Settings]\nFillTiles=0\nFillFull=0\nFillStretch=0\n") << "RBTiles" << 0;
        QTest::newRow("fill stretch") << QByteArray("[Settings]\nFillTiles=1\nFillFull=0\nFillStretch=1\n") << "RBStretch" << 1;
        // The explicit length keeps the embedded NUL bytes, which the plain char-pointer
        // constructor would stop at.
        QTest::newRow("binary junk") << QByteArray("\x00\x01[Settings\x00]\n=\n==\nQuality\n\xff\xfe\xfd", 24) << "QualitySlider" << 3;
    }
    // QSpinBox does not derive from QAbstractSlider, hence the separate branch; any other control
    // is read as a button's check state, 0 or 1.
    void settingsEdgeCases()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, control);
        QFETCH(int, expected);
        writeIni(ini);
        auto w = start();
        QObject *o = w->findChild<QObject *>(control);
        QVERIFY2(o, qPrintable(control));
        if (auto *s = qobject_cast<QAbstractSlider *>(o))
            QCOMPARE(s->value(), expected);
        else if (auto *sp = qobject_cast<QSpinBox *>(o))
            QCOMPARE(sp->value(), expected);
        else
            QCOMPARE(int(qobject_cast<QAbstractButton *>(o)->isChecked()), expected);
        // Even junk input counts as a successful load: the load message must still appear.
        QVERIFY(logTexts().contains(QStringLiteral("Last known configuration loaded and ready")));
    }

    // With all three fill flags 0, none of the three radio buttons ends up checked.
    void fillNoneLeavesAllThreeUnchecked()
    {
        writeIni("[Settings]\nFillTiles=0\nFillFull=0\nFillStretch=0\n");
        auto w = start();
        for (const char *name : {"RBTiles", "RBFull", "RBStretch"})
            QVERIFY2(!w->findChild<QRadioButton *>(name)->isChecked(), name);
    }

    // Style names match case-sensitively: "carbon" leaves the default "Sky" selected, while
    // "Carbon" is selected in the combo without being activated, so the active skin is still the
    // one init set.
    void styleNameMustMatchExactly()
    {
        writeIni("[Interface]\nVisualStyle=carbon\n");
        auto w = start();
        QCOMPARE(w->findChild<QComboBox *>("StyleCombo")->currentText(), QStringLiteral("Sky"));
        writeIni("[Interface]\nVisualStyle=Carbon\n");
        auto w2 = start();
        QCOMPARE(w2->findChild<QComboBox *>("StyleCombo")->currentText(), QStringLiteral("Carbon"));
        // Selecting it did not apply it.
        QCOMPARE(ActiveSkin(), QStringLiteral("Sky"));
    }

    // Each start() result is a temporary destroyed at the end of its statement; a stored folder is
    // used, with a trailing slash, only when it exists and RememberLastFolder is 1, otherwise the
    // system picture folder is used.
    void rememberedFolder()
    {
        const QString existing = root_->filePath(QStringLiteral("photos"));
        QDir().mkpath(existing);
        writeIni("[Interface]\nRememberLastFolder=1\n[Folders]\nLastPictureFolder=" + existing.toUtf8() + "\n");
        QCOMPARE(start()->folders().PictureFolder, existing + QLatin1Char('/'));
        const QString before = Folders::FromSystem({}).PictureFolder;
        writeIni("[Interface]\nRememberLastFolder=1\n[Folders]\nLastPictureFolder=/no/such/folder\n");
        QCOMPARE(start()->folders().PictureFolder, before);
        writeIni("[Interface]\nRememberLastFolder=0\n[Folders]\nLastPictureFolder=" + existing.toUtf8() + "\n");
        QCOMPARE(start()->folders().PictureFolder, before);
    }

    // A directory at the settings path makes reading fail; the failure is logged with its reason
    // in parentheses, counts as an error, and start-up still reaches "Application ready".
    void unreadableSettingsAreLoggedAndStartGoesOn()
    {
        QDir().mkpath(iniPath()); // a folder where the file should be
        auto w = start();
        bool found = false;
        for (const QString &t : logTexts())
            found = found || (t.startsWith(QStringLiteral("Error in reading the configuration files (")) && t.endsWith(')'));
        QVERIFY(found);
        QVERIFY(ActivityLog::instance().errorsLogged());
        QCOMPARE(logTexts().last(), QStringLiteral("Application ready"));
        // The exit must not replace what it could not read.
        prompts_->answers = {Answer::Yes};
        w->ExitApplication();
        QVERIFY(QFileInfo(iniPath()).isDir());
    }

    // The inner blocks destroy each window before the file is read; after the second exit the
    // error log must read the same as after the first, with no rewrite.
    void errorLogOnlyWhenWarned()
    {
        const QString errorLog = tempDir() + QStringLiteral("montavigo_errorlog.txt");
        {
            auto w = start();
            LogActivity(QStringLiteral("Warning: the layer rotation could not be completed"));
            prompts_->answers = {Answer::Yes};
            w->ExitApplication();
        }
        // The warning line in the log led the exit to write the error log into TMPDIR, with CRLF
        // line ends.
        QVERIFY(QFile::exists(errorLog));
        QString first, error;
        QVERIFY(ReadTextFile(errorLog, &first, &error));
        QVERIFY(first.contains(QStringLiteral("Warning: the layer rotation could not be completed\r\n")));

        ActivityLog::instance().clear();
        {
            auto w = start();
            LogActivity(QStringLiteral("Internal error: XML document could not be read"));
            prompts_->answers = {Answer::Yes};
            w->ExitApplication();
        }
        QString second;
        QVERIFY(ReadTextFile(errorLog, &second, &error));
        QCOMPARE(second, first); // the earlier log stays
    }

    // A program folder without Languages brings one warning, whose text breaks at a bare CR; an
    // English language file is then generated in TMPDIR and used for the captions.
    void missingLanguageFallsBackToEnglish()
    {
        QTemporaryDir program; // no Languages folder here
        auto w = start(program.path());
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].kind, QStringLiteral("warning"));
        QCOMPARE(prompts_->asked[0].text,
                 QStringLiteral("Warning: language file not found.\rSwitching to English (default)"));
        QCOMPARE(w->languageFile(), tempDir() + QStringLiteral("Mtv_English.lan"));
        QVERIFY(QFile::exists(w->languageFile()));
        QCOMPARE(w->findChild<QAbstractButton *>("CreateBtn")->text(), QStringLiteral("Create collage"));
        QCOMPARE(logTexts().last(), QStringLiteral("Application ready"));
    }

    // Broken language files start without a prompt; where slot 145 is not found the exit question
    // shows the placeholder "iact[145]", while a quoted value under a lower-case section header is
    // read with its quotes removed.
    void badLanguageFilesStillStart_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("exitQuestion");
        QTest::newRow("only interface") << QByteArray("[Interface]\r\n19=Go\r\n") << "iact[145]";
        QTest::newRow("binary") << QByteArray("\x00\xff[Interactions\x00\n145=\xfe\xfe", 20) << "iact[145]";
        QTest::newRow("quoted, lower-case section") << QByteArray("[interactions]\n145=\"Really quit?\"\n") << "Really quit?";
    }
    // Each row writes its English.lan into a Languages folder of a temporary program folder and
    // starts from there.
    void badLanguageFilesStillStart()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, exitQuestion);
        QTemporaryDir program;
        QDir().mkpath(program.filePath(QStringLiteral("Languages")));
        QFile f(program.filePath(QStringLiteral("Languages/English.lan")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        auto w = start(program.path());
        QVERIFY(prompts_->asked.isEmpty());
        QVERIFY(w->mainFormReady());
        prompts_->answers = {Answer::No};
        w->ExitApplication();
        QCOMPARE(prompts_->asked.last().text, exitQuestion);
    }

    // Switching to German loads Deutsch.lan from the test binary's Languages folder, rebuilds the
    // captions and keeps the frame combo's index and its four items.
    void switchingLanguageRecaptions()
    {
        auto w = start();
        auto *combo = w->findChild<QComboBox *>("LanguageCombo");
        const int german = combo->findText(QStringLiteral("Deutsch"));
        QVERIFY(german >= 0);
        auto *frames = w->findChild<QComboBox *>("FrameComboBox");
        frames->setCurrentIndex(2);
        const QString english = w->findChild<QAbstractButton *>("CreateBtn")->text();
        combo->setCurrentIndex(german);
        QVERIFY(w->languageFile().endsWith(QStringLiteral("Languages/Deutsch.lan")));
        QVERIFY(w->findChild<QAbstractButton *>("CreateBtn")->text() != english);
        QCOMPARE(frames->currentIndex(), 2); // the choice survives the new captions
        // A caption taken from the interaction texts follows as well.
        QCOMPARE(w->findChild<QAbstractButton *>("VariantBtn")->text(), QStringLiteral("Neue Variante"));
        QCOMPARE(frames->count(), 4);
        // Messages asked afterwards come in the new language.
        prompts_->answers = {Answer::No};
        w->ExitApplication();
        QVERIFY(prompts_->asked.last().text != QStringLiteral("Are you sure to exit the application?"));
    }

    // With no language file the warning comes while the splash is up; the
    // splash steps aside so the box can be seen and answered.
    void startupWarningIsInFrontOfTheSplash()
    {
        // Real message boxes are used here: while the constructor waits in the box's modal loop,
        // the 20 ms timer finds the box, records its text and whether the splash had hidden, and
        // clicks Ok.
        UserPrompts::install(std::make_unique<QtUserPrompts>());
        TSplash splash;
        splash.show();
        QString asked;
        bool splashHidden = false;
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            asked = box->text();
            splashHidden = !splash.isVisible();
            box->button(QMessageBox::Ok)->click();
        });
        answer.start();
        QTemporaryDir program; // no Languages folder here
        StartupEnvironment env;
        env.programFolder = program.path();
        auto w = std::make_unique<TForm1>(&splash, env);
        answer.stop();
        // Fake prompts come back once the window is built, so the rest of this test and cleanup
        // see no real dialogs.
        prompts_ = FakePrompts::install();
        QVERIFY2(asked.startsWith(LanguageNotFoundText), qPrintable(asked));
        QVERIFY(splashHidden);
        QVERIFY(!splash.isVisible()); // start-up is over
    }

    // Showing any message box hides the splash and hiding the box brings it back; after stop() the
    // splash stays hidden.
    void splashComesBackAfterTheBox()
    {
        TSplash splash;
        splash.show();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"));
        box.show();
        QVERIFY(!splash.isVisible());
        box.hide();
        QVERIFY(splash.isVisible());
        splash.stop();
        box.show();
        box.hide();
        QVERIFY(!splash.isVisible());
    }

    // Three small pictures are saved to a Desktop folder under a temporary HOME; HOME is restored
    // right after start() because the window reads it only during construction.
    void statusCountsTheLibraryShownAtStart()
    {
        const QString desktop = root_->filePath(QStringLiteral("home/Desktop"));
        QDir().mkpath(desktop);
        for (int i = 0; i < 3; ++i) {
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::red);
            QVERIFY(img.save(desktop + QStringLiteral("/p%1.png").arg(i)));
        }
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", root_->filePath(QStringLiteral("home")).toUtf8());
        auto w = start();
        qputenv("HOME", home);
        QCOMPARE(w->libraryController()->libraryCount(), 3);
        QCOMPARE(w->statusLine()->panelText(1), QStringLiteral("Images: 3"));
    }

    // After the switch, the status panels are rebuilt from iact(22) and iact(85), Qt's own texts
    // are translated, and a German warning text still marks the log as holding errors; switching
    // back restores the English texts.
    void languageSwitchReachesPanelsAndQtTexts()
    {
        auto w = start();
        auto *combo = w->findChild<QComboBox *>("LanguageCombo");
        const int german = combo->findText(QStringLiteral("Deutsch"));
        const int english = combo->findText(QStringLiteral("English"));
        QVERIFY(german >= 0 && english >= 0);
        combo->setCurrentIndex(german);
        QCOMPARE(w->statusLine()->panelText(1), iact(22) + QStringLiteral(": 0"));
        QVERIFY2(w->statusLine()->panelText(0).startsWith(QLatin1Char(' ') + iact(85)),
                 qPrintable(w->statusLine()->panelText(0)));
        QVERIFY(iact(22) != QStringLiteral("Images"));
        // Qt's own dialog buttons come in German too.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
        // A German warning still marks the log for the error log.
        ActivityLog::instance().clear();
        LogActivity(iact(26));
        QVERIFY(ActivityLog::instance().errorsLogged());

        combo->setCurrentIndex(english);
        QCOMPARE(w->statusLine()->panelText(1), QStringLiteral("Images: 0"));
        QVERIFY(w->statusLine()->panelText(0).startsWith(QStringLiteral(" Memory use: ")));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    }

    // The German texts are the default lines with four slots overwritten, so "Warnung" and
    // "Fehler" each open two texts; once one text begins with "Die", that word alone must not
    // become a marker.
    void warningWordsOfALanguage()
    {
        LanguageSlots german = LanguageFromLines(DefaultLanguageLines());
        german.iact[26] = QStringLiteral("Warnung: Effektansicht");
        german.iact[28] = QStringLiteral("Warnung: Collagegröße");
        german.iact[94] = QStringLiteral("Fehler: Grafik");
        german.iact[96] = QStringLiteral("Fehler: Schriften");
        const QStringList words = WarningWords(german);
        QVERIFY(words.contains(QStringLiteral("Warnung")));
        QVERIFY(words.contains(QStringLiteral("Fehler")));
        // Words that open only one text are ordinary words, not markers.
        german.iact[26] = QStringLiteral("Die Effektansicht");
        QVERIFY(!WarningWords(german).contains(QStringLiteral("Die")));
        QVERIFY(MarksError(QStringLiteral("Fehler: x"), words));
        // An empty word list marks nothing.
        QVERIFY(!MarksError(QStringLiteral("Fehlerfrei"), {}));
    }

    // The injected opener records the URL and reports failure through done(false); the window then
    // shows that same URL in its built-in browser on the Help page and logs iact(178).
    void webHelpWithoutALauncherShowsTheBuiltInBrowser()
    {
        auto w = start();
        w->findChild<QCheckBox *>("CBHelp")->setChecked(false);
        QList<QUrl> offered;
        w->setUrlOpener([&](const QUrl &url, std::function<void(bool)> done) {
            offered << url;
            done(false);
        });
        w->findChild<QAbstractButton *>("HelpToolBtn")->click();
        QCOMPARE(offered.size(), 1);
        QCOMPARE(w->findChild<QStackedWidget *>("PageControl1")->currentIndex(), int(TForm1::HelpPage));
        auto *browser = w->findChild<QTextBrowser *>("WebBrowser");
        QVERIFY(browser->isVisibleTo(w.get()) || !browser->isHidden());
        QCOMPARE(browser->source(), offered[0]);
        QCOMPARE(logTexts().last(), iact(178));
    }

    // The launcher is there but finds no browser (xdg-open exits 3): the help
    // shows in the built-in browser all the same.
    void webHelpWithAFailingLauncherShowsTheBuiltInBrowser()
    {
        // The fake xdg-open, first on PATH, writes its argument to "asked" beside itself and exits
        // 3; the scope guard restores PATH on every return, a failed check included.
        const QString bin = root_->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QFile launcher(bin + QStringLiteral("/xdg-open"));
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        launcher.write("#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/asked\"\nexit 3\n");
        launcher.close();
        launcher.setPermissions(launcher.permissions() | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + path);
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

        auto w = start();
        w->findChild<QCheckBox *>("CBHelp")->setChecked(false);
        auto *browser = w->findChild<QTextBrowser *>("WebBrowser");
        w->findChild<QAbstractButton *>("HelpToolBtn")->click();
        // The launcher runs outside the test, so the check polls for up to 3 s until the built-in
        // browser appears.
        QTRY_VERIFY_WITH_TIMEOUT(!browser->isHidden(), 3000);
        QCOMPARE(w->findChild<QStackedWidget *>("PageControl1")->currentIndex(), int(TForm1::HelpPage));
        QVERIFY(browser->source().isLocalFile());
        QCOMPARE(logTexts().last(), iact(178));
        // The launcher was asked first: a desktop with a browser would have shown it there.
        QCOMPARE(test::ReadBytes(bin + QStringLiteral("/asked")).trimmed(),
                 browser->source().toLocalFile().toUtf8());
    }

    // With nothing selected CopyLog copies every line joined by '\n', and with one row selected
    // only that row; SaveLogAs takes its file name from the fake prompt texts.
    void logCanBeCopiedAndSaved()
    {
        auto w = start();
        auto *page = w->findChild<HelpPage *>();
        auto *log = w->findChild<QListWidget *>("LogListBox");
        QVERIFY(page && log && log->count() >= 3);
        QCOMPARE(log->contextMenuPolicy(), Qt::CustomContextMenu);
        QStringList all;
        for (int i = 0; i < log->count(); ++i)
            all << log->item(i)->text();

        page->CopyLog(); // nothing selected: every line
        QCOMPARE(QApplication::clipboard()->text(), all.join(QLatin1Char('\n')));
        log->clearSelection();
        log->item(1)->setSelected(true);
        page->CopyLog();
        QCOMPARE(QApplication::clipboard()->text(), all[1]);

        const QString saved = tempDir() + QStringLiteral("report.txt");
        prompts_->texts = {saved};
        page->SaveLogAs();
        QString text, error;
        QVERIFY(ReadTextFile(saved, &text, &error));
        QCOMPARE(SplitLines(text).mid(0, all.size()), all);

        // A file that cannot be written says so and keeps the log.
        prompts_->texts = {tempDir() + QStringLiteral("missing/folder/report.txt")};
        // The folder does not exist, so the write fails, a warning starting with iact(188) is
        // asked, and the failure adds a line to the log.
        page->SaveLogAs();
        QCOMPARE(prompts_->asked.last().kind, QStringLiteral("warning"));
        QVERIFY(prompts_->asked.last().text.startsWith(iact(188)));
        QVERIFY(log->count() > all.size());
    }

    // Saving the log over a file asks first, with the question every save asks.
    void savingTheLogOverAFileAsksFirst()
    {
        // The existing file's bytes are kept: a "No" brings two prompts, the save dialog then the
        // overwrite question, and leaves the file unchanged, while a "Yes" replaces it with the
        // log.
        auto w = start();
        auto *page = w->findChild<HelpPage *>();
        const QString saved = tempDir() + QStringLiteral("report.txt");
        QVERIFY(WriteTextLines(saved, {QStringLiteral("kept")}, nullptr));
        const QByteArray before = test::ReadBytes(saved);

        prompts_->texts = {saved};
        prompts_->answers = {Answer::No};
        page->SaveLogAs();
        QCOMPARE(prompts_->asked.size(), 2);
        QCOMPARE(prompts_->asked[0].kind, QStringLiteral("save"));
        // The dialog adds the pattern in brackets itself: the filter names the kind once.
        QCOMPARE(ToQtFilter(prompts_->asked[0].filter), QStringLiteral("Text files (*.txt)"));
        QCOMPARE(prompts_->asked[1].kind, QStringLiteral("question"));
        QCOMPARE(prompts_->asked[1].text,
                 JoinLines({QLatin1Char('"') + saved + QLatin1Char('"'), iact(190)}));
        QCOMPARE(test::ReadBytes(saved), before);

        prompts_->texts = {saved};
        prompts_->answers = {Answer::Yes};
        page->SaveLogAs();
        QString text, error;
        QVERIFY(ReadTextFile(saved, &text, &error));
        QVERIFY(!text.contains(QStringLiteral("kept")));
        QCOMPARE(SplitLines(text).first(), w->findChild<QListWidget *>("LogListBox")->item(0)->text());
    }

    // Side buttons switch pages and their images: Settings shows 17 and keeps it when clicked
    // again, and once About moves to the Help page, Settings drops back to 7.
    void pageButtonsSwitchPagesAndImages()
    {
        auto w = start();
        auto *stack = w->findChild<QStackedWidget *>("PageControl1");
        auto *settingsBtn = w->findChild<SideButton *>("SettingsBtn");
        auto *homeBtn = w->findChild<SideButton *>("Home2Btn");
        QCOMPARE(homeBtn->imageIndex(), 18); // the Home page shows at start: its button glows
        settingsBtn->click();
        QCOMPARE(stack->currentIndex(), int(TForm1::SettingsPage));
        QCOMPARE(settingsBtn->imageIndex(), 17);
        settingsBtn->click();
        QCOMPARE(settingsBtn->imageIndex(), 17);
        w->findChild<SideButton *>("AboutBtn")->click();
        QCOMPARE(stack->currentIndex(), int(TForm1::HelpPage));
        QCOMPARE(settingsBtn->imageIndex(), 7);
        QCOMPARE(w->currentSideTab(), 9);
    }

    // A pen thickness of 24 gives a 24 by 24 cursor whose hot spot is at its centre, 24 / 2 = 12
    // on each axis.
    void penCursorIsAsWideAsThePen()
    {
        auto w = start();
        auto *thick = w->findChild<QAbstractSlider *>("ThickSlider");
        QVERIFY(thick);
        thick->setValue(24);
        w->BuildPenCursor();
        QCOMPARE(w->penCursor().pixmap().size(), QSize(24, 24));
        QCOMPARE(w->penCursor().hotSpot(), QPoint(12, 12));
    }
};

// The moc output is included here because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
