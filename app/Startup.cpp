// Start-up, first activation and exit of the main window.

#include "app/MainProgram.h"

#include "app/DesktopOpen.h"
#include "app/InfoWindow.h"
#include "app/SideButton.h"
#include "app/Skins.h"
#include "app/Splash.h"
#include "app/StatusLine.h"
#include "app/WebUpdate.h"
#include "app/WorkKeeper.h"
#include "common/ActivityLog.h"
#include "common/Functions.h"
#include "common/SystemInfo.h"
#include "common/TextFile.h"
#include "common/UserPrompts.h"
#include "layout/ui/LayoutController.h"
#include "layout/ui/ProjectController.h"
#include "library/ui/LibraryController.h"
#include "library/ui/ExplorerBrowser.h"
#include "effects/ui/EffectsController.h"
#include "output/ui/SaveController.h"
#include "common/ui/ThumbnailList.h"
#include "engine/ui/CollageController.h"
#include "engine/ui/CollagePage.h"
#include "settings/IniFile.h"
#include "settings/LanguageIO.h"
#include "settings/ui/ApplyLanguage.h"
#include "settings/ui/SettingsBinding.h"
#include "shapes/PenCursor.h"
#include "shapes/ui/ShapeController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLoggingCategory>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>

namespace mtv {

Q_LOGGING_CATEGORY(lcApp, "montavigo.app")

namespace {

// Views that take the skin's button face as their background.
const char *const kSkinnedViews[] = {"LayOutView", "MultiLibrary", "MultiProj",       "MultiPhoto",
                                     "MultiArtwork", "MultiFrame",  "MultiBack",       "ShapeImg",
                                     "CollageView", "EffectViewLeft", "EffectViewRight", "Viewer32"};

void ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

void SetBackground(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void SetTextColour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// Makes the data root's Data and Projects folders when missing. The shipped
// gallery content is read where it is installed, never copied here.
void InstallDataRoot(const Folders &f)
{
    if (!QFileInfo(f.ShippedFolder + QStringLiteral("Data")).isDir())
        qCWarning(lcApp).noquote() << "the program's own files were not found; looked in"
                                   << ShippedDataCandidates(f.ProgramFolder).join(QStringLiteral(" and "));
    for (const QString &dir : {f.DataFolder, f.ProjectsFolder})
        if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
            qCWarning(lcApp) << "cannot create" << dir;
}

} // namespace

TForm1::TForm1(TSplash *splash, const StartupEnvironment &env) : QMainWindow(nullptr)
{
    folders_ = Folders::FromSystem(env.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                               : env.programFolder);
    buildWindow();
    layout_ = new LayoutController(this, page_, layoutState_, folders_, this);
    shapes_->setLayout(layout_);
    projects_ = new ProjectController(this, layout_, folders_, this);
    libraryUi_ = new LibraryController(this, library_, folders_, [this] { return MainFormReady; }, this);
    connect(libraryUi_, &LibraryController::statusText, this, [this](const QString &t) { StatusBar->setPanelText(1, t); });
    if (auto *collage = findChild<mtv::CollagePage *>()) {
        connect(libraryUi_, &LibraryController::amountChanged, collage, &mtv::CollagePage::SetAmountRange);
        connect(libraryUi_, &LibraryController::amountLabelChanged, collage, &mtv::CollagePage::SetAmountLabel);
    }
    saveUi_ = new SaveController(this, folders_, this);
    // Panel 2 is free while no collage is being made: the Save page says there what it saved.
    connect(saveUi_, &SaveController::statusText, this,
            [this](const QString &t) { StatusBar->setPanelText(2, t); });
    connect(layout_, &LayoutController::layoutPreviewRendered, saveUi_,
            &SaveController::ShowLayoutPreview);
    effectsUi_ = new EffectsController(this, effects_, library_, [this] {
        return libraryUi_->explorer() ? libraryUi_->explorer()->items() : QStringList();
    }, this);
    connect(libraryUi_, &LibraryController::previewRequested, effectsUi_, &EffectsController::PreviewRequested);
    if (libraryUi_->explorer())
        connect(libraryUi_->explorer(), &ExplorerBrowser::pathChanged, effectsUi_,
                &EffectsController::FitPreviewMagnification);
    collageUi_ = new CollageController(this, page_, library_, creation_, layout_, this);
    // Photos entering the library are searched for faces as their thumbnails are made.
    connect(libraryUi_, &LibraryController::modifiedChanged, collageUi_, &CollageController::SearchLibraryFaces);
    connect(collageUi_, &CollageController::savePageWanted, this, [this] { SelectPage(SavePage); });
    connect(collageUi_, &CollageController::resultViewerPrepare, saveUi_, &SaveController::PrepareResultViewer);
    connect(collageUi_, &CollageController::collageReady, saveUi_, [this](const QImage &image) {
        saveUi_->SetCollage(image);
        saveUi_->FitCollageZoom();
    });
    // A project keeps the collage shown as its plan, and brings it back when opened.
    projects_->setPlanAccess([this](const QString &xmlPath) { return collageUi_->currentPlanText(xmlPath); });
    connect(projects_, &ProjectController::projectPlanOpened, collageUi_,
            &CollageController::ShowProjectPlan);
    keeper_ = new WorkKeeper({this, layout_, projects_, libraryUi_, collageUi_, saveUi_},
                             folders_.AppDataRoot + QStringLiteral("Recovery/"), this);
    saveUi_->setEditor(collageUi_->editor());
    // The pictures a photo of the result can be replaced with: the library as its list shows it.
    saveUi_->setLibraryFiles([this] {
        QStringList files;
        if (const auto *view = findChild<ThumbnailList *>(QStringLiteral("MultiLibrary")))
            for (int i = 0; i < view->count(); ++i)
                files << view->fileName(i);
        return files;
    });
    FormCreate(splash);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(TSplash *splash)
{
    MainFormReady = false;
    StartupDone = false;
    effects_.PreviewIndex = -1;
    // Folders were fixed when the window was built (the pages need them). There
    // is no installer to lay down the data root, so a first start makes it.
    InstallDataRoot(folders_);

    ChooseLanguageFile();
    ApplyLanguage();

    LogActivity(iact(1) + QStringLiteral(": ") + QLocale::system().toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy")));
    LogActivity(iact(2) + QStringLiteral(": ") + ProgramVersion);

    // Through the page switch, so the Home button shows its selected image from the start.
    SelectPage(HomePage);
    if (auto *version = findChild<QLabel *>(QStringLiteral("Label17")))
        version->setText(iact(2) + QStringLiteral(": ") + ProgramVersion + QStringLiteral(" (64 bit)"));

    ConfigureWeb();

    LoadStartupData();
    // Now that the captions are in the chosen language and the lists are filled.
    FitWindowToPages();
    ReadWindowPlace();

    if (splash)
        splash->stop();
    MainFormReady = true;
}

void TForm1::LoadStartupData()
{
    // Skins: the list, then the view backgrounds of the active one.
    if (auto *styles = findChild<QComboBox *>(QStringLiteral("StyleCombo"))) {
        const QSignalBlocker block(styles);
        styles->clear();
        styles->addItems(SkinNames());
        styles->setCurrentIndex(int(SkinNames().indexOf(ActiveSkin())));
        connect(styles, &QComboBox::currentIndexChanged, this, &TForm1::StyleComboChange, Qt::UniqueConnection);
    }
    if (ActiveSkin() != DefaultSkin)
        StyleComboChange();
    else
        ApplyViewBackgrounds();
    ProcessPendingEvents();

    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    SetDpiScale(screen ? float(screen->logicalDotsPerInch() / 96.0) : 1.0f);

    QDir().mkdir(folders_.LibrariesFolder); // one level only: the data root comes with the program

    LayoutStatusBar();

    // FilterBox is sized to its effect's rows (now that the dpi scale is known).
    effectsUi_->LayOutFilterBox();

    CurrentSideTab = 8;

    ReadSettings();
    ProcessPendingEvents();

    shapes_->LoadShapeFonts();
    // The glyph list is drawn on other threads while the window is finished and shown; the
    // first activation then only fills it in.
    shapes_->PrefetchGlyphList();
    layout_->FillArtworkGalleries();
    // Decoded on another thread while the window is finished and shown.
    layout_->PrefetchStartupBackground();
    libraryUi_->ReadSavedLibraries();

    ApplySkinColours();

    if (auto *tabs = findChild<QTabWidget *>(QStringLiteral("LayoutTab")))
        tabs->setCurrentIndex(3);

    ShowImageCount();
    FitCombosToTheirItems(this); // the lists filled above

    layout_->PrepareLayoutView();
    BuildPenCursor();

    for (SideButton *b : sideButtons_)
        b->setCursor(Qt::PointingHandCursor);

    ExifDateFormat = QStringLiteral("yyyy:MM:dd HH:mm:ss");

    SecondTimer = new QTimer(this);
    SecondTimer->setObjectName(QStringLiteral("SecondTimer"));
    SecondTimer->setInterval(1000);
    connect(SecondTimer, &QTimer::timeout, this, &TForm1::ShowDateTime);
    // Option changes mark the design unsaved without a signal of their own.
    connect(SecondTimer, &QTimer::timeout, keeper_, &WorkKeeper::RefreshTitle);
    SecondTimer->start();
    ShowDateTime();

    LogActivity(iact(3));
}

void TForm1::LayoutStatusBar()
{
    const QString now =
        QLocale::system().toString(QDateTime::currentDateTime(), QStringLiteral("d MMMM yyyy   HH:mm"));
    StatusBar->setPanelText(3, now);
    StatusBar->setPanelWidth(0, Scaled(200));
    StatusBar->setPanelWidth(1, Scaled(140));
    StatusBar->setPanelWidth(3, Scaled(8 * int(now.size())));
    StatusBar->placeGauge();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!activated_) {
        activated_ = true;
        // Runs once the window is on screen, like a first activation.
        QTimer::singleShot(0, this, &TForm1::FormActivate);
    }
}

void TForm1::SetStartupStatus(int slot)
{
    if (auto *status = findChild<QLabel *>(QStringLiteral("StatusLbl"))) {
        status->setText(iact(4) + QStringLiteral(": ") + iact(slot));
        status->show();
    }
    ProcessPendingEvents();
}

void TForm1::FormActivate()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repaint();
    SetStartupStatus(5);
    shapes_->FillShapeGallery();
    SetStartupStatus(6);
    shapes_->FillGlyphList();
    SetStartupStatus(7);
    libraryUi_->OpenDefaultLibrary();
    auto *remember = findChild<QAbstractButton *>(QStringLiteral("CBRemember"));
    if (remember && remember->isChecked() && QDir(folders_.PictureFolder).exists()) {
        SetStartupStatus(8);
        libraryUi_->ShowPictureFolder();
    }
    layout_->StartupSetImageSize();
    layout_->PlaceStartupBackground();
    SetStartupStatus(9);
    layout_->PlaceStartupShape();
    saveUi_->PrepareResultViewer(QSize(page_.CollageWidth, page_.CollageHeight));
    saveUi_->FitCollageZoom();
    collageUi_->BuildShapeMask();
    layout_->SetCollageType();

    // Always reached, whatever the steps above did, so the window is usable.
    if (auto *status = findChild<QLabel *>(QStringLiteral("StatusLbl")))
        status->hide();
    QApplication::restoreOverrideCursor();
    if (auto *panel48 = findChild<QWidget *>(QStringLiteral("Panel48")))
        SetBackground(Panel1, panel48->palette().color(panel48->backgroundRole()));
    StartupDone = true;

    if (lastPage_ >= 0)
        SelectPage(lastPage_);
    // From here on, what the window shows is the user's work and the user's settings.
    keeper_->startWatching();
    WatchSettings();
    keeper_->OfferRecovery();
}

void TForm1::ShowDateTime()
{
    const QString now =
        QLocale::system().toString(QDateTime::currentDateTime(), QStringLiteral("d MMMM yyyy   HH:mm"));
    StatusBar->setPanelText(3, QStringLiteral("  ") + now + QLatin1Char(' '));
    const MemoryFigures m = GetMemoryFigures();
    StatusBar->setPanelText(0, QStringLiteral(" %1: %2 MB / %3 MB ").arg(iact(85)).arg(m.workingSetMiB).arg(m.availableMiB));
}

void TForm1::BuildPenCursor()
{
    auto *thick = findChild<QAbstractSlider *>(QStringLiteral("ThickSlider"));
    QWidget *shapeImg = findChild<QWidget *>(QStringLiteral("ShapeImg"));
    const int zoom = shapeImg && shapeImg->property("zoom").isValid() ? shapeImg->property("zoom").toInt() : 100;
    const int d = Round(double(thick ? thick->value() : 1) * zoom / 100.0);
    const PenCursorImages images = BuildPenCursorImages(d);
    PenCursor = QCursor(QPixmap::fromImage(PenCursorPixmapImage(images)), images.hotX, images.hotY);
    if (shapeImg)
        shapeImg->setCursor(PenCursor);
}

// ---- Update check and help ----

void TForm1::ConfigureWeb()
{
    // The three addresses are settings of their own section; the defaults
    // point at help pages shipped with the program, so help works offline.
    IniFile ini;
    QString ignored;
    ini.load(SettingsFilePath(folders_), &ignored);
    const QString help = QUrl::fromLocalFile(folders_.ShippedFolder + QStringLiteral("help/index.html")).toString();
    const QString home = QUrl::fromLocalFile(folders_.ShippedFolder + QStringLiteral("help/about.html")).toString();
    mxWebUpdate = new WebUpdate(this);
    mxWebUpdate->setOwnVersion(ProgramVersion);
    mxWebUpdate->setInfoUrl(QUrl(ini.readString(QStringLiteral("Web"), QStringLiteral("UpdateAddress"), DefaultUpdateAddress)));
    helpAddress_ = QUrl(ini.readString(QStringLiteral("Web"), QStringLiteral("HelpAddress"), help));
    homeAddress_ = QUrl(ini.readString(QStringLiteral("Web"), QStringLiteral("HomeAddress"), home));
    connect(mxWebUpdate, &WebUpdate::TerminateRequested, this, &TForm1::TerminateNow);
    if (auto *check = findChild<QAbstractButton *>(QStringLiteral("CheckBtn")))
        connect(check, &QAbstractButton::clicked, this, &TForm1::ShowWebUpdate);
    for (const char *name : {"HelpToolBtn", "HomeToolBtn"})
        if (auto *b = findChild<QAbstractButton *>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, &TForm1::ShowHelp);
}

void TForm1::ShowWebUpdate()
{
    if (infoWindow_)
        infoWindow_->ShowWebUpdate();
}

void TForm1::ShowHelp()
{
    const bool home = sender() && sender()->objectName() == QLatin1String("HomeToolBtn");
    const QUrl address = home ? homeAddress_ : helpAddress_;
    auto *builtIn = findChild<QAbstractButton *>(QStringLiteral("CBHelp"));
    auto *browser = findChild<QTextBrowser *>(QStringLiteral("WebBrowser"));
    const auto showBuiltIn = [this, browser, address] {
        browser->setSource(address);
        if (LogListBox)
            LogListBox->hide();
        browser->show();
    };
    if (builtIn && builtIn->isChecked() && browser) {
        showBuiltIn();
        return;
    }
    const auto answered = [this, browser, showBuiltIn](bool opened) {
        if (opened || !browser)
            return;
        // No program took the address (or the launcher failed): the built-in browser shows it.
        LogActivity(iact(178));
        SelectPage(HelpPage);
        showBuiltIn();
    };
    if (urlOpener_)
        urlOpener_(address, answered);
    else
        OpenWithDesktop(address, this, answered);
}

void TForm1::TerminateNow()
{
    exiting_ = true;
    if (settingsTimer_)
        settingsTimer_->stop();
    if (SecondTimer)
        SecondTimer->stop();
    close();
    QCoreApplication::quit();
}

// ---- Settings ----

void TForm1::ReadSettings()
{
    IniFile ini;
    QString error;
    if (!ini.load(SettingsFilePath(folders_), &error)) {
        LogActivity(iact(101) + QStringLiteral(" (") + error + QStringLiteral(")"));
        return;
    }
    const SettingsReadResult r = ReadSettingsIntoControls(this, ini);
    if (!r.ok) {
        LogActivity(iact(101) + QStringLiteral(" (") + r.error + QStringLiteral(")"));
        return;
    }
    if (auto *quality = findChild<QAbstractSlider *>(QStringLiteral("QualitySlider")))
        page_.PixelsPerMm = PixelsPerMmForQuality(quality->value());
    auto *remember = findChild<QAbstractButton *>(QStringLiteral("CBRemember"));
    if (remember && remember->isChecked()) {
        const QString last = ini.readString(QStringLiteral("Folders"), QStringLiteral("LastPictureFolder"), {});
        if (!last.isEmpty() && QFileInfo(last).isDir())
            folders_.PictureFolder = WithSeparator(last);
    }
    SelectStyleQuietly(this, r.visualStyle);
    LogActivity(iact(100));
}

void TForm1::WriteSettings()
{
    IniFile ini;
    QString error;
    const QString path = SettingsFilePath(folders_);
    // A file we could not read is left alone rather than replaced by a partial one.
    if (!ini.load(path, &error)) {
        qCWarning(lcApp) << "settings not written:" << error;
        return;
    }
    WriteControlsToSettings(this, folders_.PictureFolder, &ini);
    WriteWindowPlace(&ini);
    QDir().mkpath(folders_.AppDataRoot);
    if (!ini.save(path, &error))
        qCWarning(lcApp) << "settings not written:" << error;
}

// ---- Language ----

void TForm1::ChooseLanguageFile()
{
    IniFile ini;
    QString ignored;
    ini.load(SettingsFilePath(folders_), &ignored);
    const QString setting = ini.readString(QStringLiteral("Interface"), QStringLiteral("Language"), QStringLiteral("English"));
    const LanguageChoice choice =
        mtv::ChooseLanguageFile(setting, folders_.ShippedFolder + QStringLiteral("Languages/"), folders_.TempFolder);
    if (auto *combo = findChild<QComboBox *>(QStringLiteral("LanguageCombo"))) {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(choice.names);
        combo->setCurrentIndex(choice.selected);
        connect(combo, &QComboBox::currentIndexChanged, this, &TForm1::ChangeLanguage, Qt::UniqueConnection);
    }
    if (choice.fellBack)
        UserPrompts::instance().warning(JoinLines({LanguageNotFoundText, SwitchingToEnglishText}));
    LanguageFile = choice.languageFile;
}

void TForm1::LoadQtTranslations()
{
    // Qt's own texts (dialog buttons, file dialogs, the explorer's column
    // headers) follow the language file's name.
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_);
        delete qtTranslator_;
        qtTranslator_ = nullptr;
    }
    const QString locale = LocaleNameForLanguage(QFileInfo(LanguageFile).completeBaseName());
    if (locale.isEmpty())
        return;
    auto *translator = new QTranslator(this);
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCInfo(lcApp) << "no Qt translation for" << locale;
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    qtTranslator_ = translator;
}

void TForm1::ApplyLanguage()
{
    LoadQtTranslations();
    CurrentLanguage() = ReadLanguageFile(LanguageFile);
    ActivityLog::instance().setWarningWords(WarningWords(CurrentLanguage()));
    ApplyLanguageToWidgets(this, CurrentLanguage());
    FitCombosToTheirItems(this);
}

void TForm1::ChangeLanguage()
{
    auto *combo = findChild<QComboBox *>(QStringLiteral("LanguageCombo"));
    if (!combo)
        return;
    LanguageFile = folders_.ShippedFolder + QStringLiteral("Languages/") + combo->currentText() + QStringLiteral(".lan");
    ApplyLanguage();
    // The status panels written from texts follow the new language at once.
    ShowImageCount();
    ShowDateTime();
    FitWindowToPages();
}

void TForm1::ShowImageCount()
{
    // What the library view holds, not a fixed 0: a library may be there already.
    StatusBar->setPanelText(1, QStringLiteral("%1: %2").arg(iact(22)).arg(libraryUi_ ? libraryUi_->libraryCount() : 0));
}

// ---- Skins ----

void TForm1::StyleComboChange()
{
    if (auto *styles = findChild<QComboBox *>(QStringLiteral("StyleCombo")))
        ActivateSkin(styles->currentText());
    ApplySkinColours();
}

void TForm1::RestoreStoredSkin()
{
    ApplyStoredSkin(SettingsFilePath(folders_));
    // The colours taken from the skin at start-up came from the skin the
    // window was built in; take them again from the one now active.
    ApplySkinColours();
}

void TForm1::ApplyViewBackgrounds()
{
    const QColor face = QApplication::palette().color(QPalette::Button);
    for (const char *name : kSkinnedViews)
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            SetBackground(w, face);
}

void TForm1::ApplySkinColours()
{
    ApplyViewBackgrounds();
    const QPalette pal = QApplication::palette();
    const QColor text = pal.color(QPalette::ButtonText);
    for (SideButton *b : sideButtons_) {
        b->setTextColour(text);
        b->setGlowColour(pal.color(QPalette::Highlight));
    }
    for (int i = 1; i <= 16; ++i)
        if (auto *w = findChild<QWidget *>(QStringLiteral("ReflectLbl%1").arg(i)); w && i != 10)
            SetTextColour(w, text);
    for (int i = 1; i <= 8; ++i)
        if (auto *w = findChild<QWidget *>(QStringLiteral("seXLabel%1").arg(i))) {
            SetTextColour(w, text);
            w->setProperty("glowColour", pal.color(QPalette::Dark));
        }
    // Dark toggle image on a light face, light image on a dark one.
    thumbImageIndex_ = ThumbImageForFace(pal.color(QPalette::Button));
    if (auto *thumb = findChild<QAbstractButton *>(QStringLiteral("ThumbBtn")))
        thumb->setIcon(QIcon(QStringLiteral(":/icons/thumb_%1.svg").arg(thumbImageIndex_)));
    // After start-up the side panel keeps following the picture panel's colour
    // (the new application palette reaches the panel itself only later).
    if (StartupDone)
        if (auto *panel48 = findChild<QWidget *>(QStringLiteral("Panel48"))) {
            const QPalette own = panel48->testAttribute(Qt::WA_SetPalette) ? panel48->palette() : pal;
            SetBackground(Panel1, own.color(panel48->backgroundRole()));
        }
}

// ---- Exit ----

void TForm1::closeEvent(QCloseEvent *event)
{
    if (exiting_) {
        event->accept();
        return;
    }
    // Every close request goes through the exit question.
    event->ignore();
    ExitApplication();
}

void TForm1::ExitApplication()
{
    // With unsaved work the one question names it and offers to save it;
    // without, the usual confirmation.
    if (keeper_->unsaved().any()) {
        if (!keeper_->MayLoseUnsaved(true, true, true))
            return;
    } else if (UserPrompts::instance().question(iact(145)) != Answer::Yes) {
        return;
    }
    if (settingsTimer_)
        settingsTimer_->stop();
    WriteSettings();
    keeper_->EndNormally();
    if (ActivityLog::instance().errorsLogged())
        ActivityLog::instance().saveTo(folders_.TempFolder + QStringLiteral("montavigo_errorlog.txt"));
    exiting_ = true;
    if (SecondTimer)
        SecondTimer->stop();
    close();
    QCoreApplication::quit();
}

// ---- Program entry ----

void ApplyStoredSkin(const QString &settingsPath)
{
    if (!QFileInfo::exists(settingsPath)) {
        ActivateSkin(DefaultSkin);
        return;
    }
    IniFile ini;
    QString error;
    ini.load(settingsPath, &error);
    const QString stored = ini.readString(QStringLiteral("Interface"), QStringLiteral("VisualStyle"), DefaultSkin);
    if (stored.toLower() == QLatin1String("windows")) {
        ActivateSkin(QStringLiteral("Windows"));
        return;
    }
    if (ActivateSkin(stored))
        return;
    ActivateSkin(DefaultSkin);
    if (error.isEmpty()) {
        ini.writeString(QStringLiteral("Interface"), QStringLiteral("VisualStyle"), DefaultSkin);
        ini.save(settingsPath, &error);
    }
}

} // namespace mtv
