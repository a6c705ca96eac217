#pragma once
// The main window: side panel with the page buttons, the page stack, the
// status line, start-up, first activation and the confirmed exit.

#include "common/Folders.h"
#include "effects/EffectState.h"
#include "engine/CollageOptions.h"
#include "layout/LayoutState.h"
#include "layout/PageState.h"
#include "library/LibraryState.h"

#include <QCursor>
#include <QIcon>
#include <QMainWindow>
#include <QUrl>
#include <array>
#include <functional>

class QFrame;
class QStackedWidget;
class QTimer;
class QListWidget;
class QPushButton;
class QTranslator;

namespace mtv {

class LayoutController;
class ProjectController;
class LibraryController;
class EffectsController;
class SaveController;
class CollageController;
class SideButton;
class StatusLine;
class TSplash;
class ShapeController;
class TForm2;
class WebUpdate;
class WorkKeeper;
class IniFile;

// What start-up needs from outside; tests point the folders at temporary ones.
struct StartupEnvironment {
    QString programFolder; // empty: the folder of the running executable
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(TSplash *splash = nullptr, const StartupEnvironment &env = {});
    ~TForm1() override;

    // The smallest client area the window allows (96 dpi): a 1024 x 576
    // screen with a window frame, or 800 x 600, still shows all of it.
    static constexpr int MinimumClientWidth = 760;
    static constexpr int MinimumClientHeight = 480;
    // Height the side panel's viewer, buttons and Exit need; a lower window
    // moves the buttons up while the viewer is not in use (120 pixels less).
    static constexpr int SidePanelHeight = 625;

    // Page indexes of PageControl1.
    enum Page { AddPage = 0, LibMgtPage, LayoutPage, ShapesPage, CollagePage, EffectsPage, SavePage,
                SettingsPage, HomePage, HelpPage, SecurityPage, PageCount };

    const Folders &folders() const { return folders_; }
    bool mainFormReady() const { return MainFormReady; }
    bool startupDone() const { return StartupDone; }
    int currentSideTab() const { return CurrentSideTab; }
    const QString &languageFile() const { return LanguageFile; }
    StatusLine *statusLine() const { return StatusBar; }
    const PageState &pageState() const { return page_; }
    LayoutController *layoutController() const { return layout_; }
    ProjectController *projectController() const { return projects_; }
    LibraryController *libraryController() const { return libraryUi_; }
    SaveController *saveController() const { return saveUi_; }
    EffectsController *effectsController() const { return effectsUi_; }
    CollageController *collageController() const { return collageUi_; }
    WorkKeeper *workKeeper() const { return keeper_; }
    // A change of a setting is written this long after the last one.
    static constexpr int SettingsWriteDelayMs = 1500;
    QCursor penCursor() const { return PenCursor; }
    // Image of the explorer's view toggle for the active skin: 16 or 18.
    int thumbImageIndex() const { return thumbImageIndex_; }
    WebUpdate *webUpdate() const { return mxWebUpdate; }
    void setInfoWindow(TForm2 *window) { infoWindow_ = window; }
    // How help addresses reach the desktop (default: its opener, see
    // DesktopOpen.h); the opener calls done(false) when no program took it.
    using UrlOpener = std::function<void(const QUrl &url, std::function<void(bool opened)> done)>;
    void setUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
    // Program entry, once the window exists: activates the stored skin and
    // recolours the window exactly as a live choice in StyleCombo does.
    void RestoreStoredSkin();

public slots:
    void SelectTab();             // click of a page button
    void SelectPage(int index);   // the same for code that names the page
    void ShowLog();
    void ShowDateTime();
    void ExitApplication();
    void ChangeLanguage();
    void StyleComboChange();
    void ShowHideViewer();
    void BuildPenCursor();
    void ShowWebUpdate();
    void ShowHelp();
    // Ends the program without the exit question and without writing the
    // settings, as after starting a downloaded installer.
    void TerminateNow();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void buildSidePanel();
    void LayOutSidePanel();
    // Grows the window, as far as the screen allows, until no page scrolls.
    void FitWindowToPages();
    void FormCreate(TSplash *splash);
    void LoadStartupData();
    void FormActivate();
    void ConfigureWeb();
    void ReadSettings();
    void WriteSettings();
    // Settings are kept as they change: every stored control, the language,
    // the skin, the explorer's folder, the window's place and the page shown.
    void WatchSettings();
    void ScheduleSettingsWrite();
    // The window's size, position and page of the last run (none at a first start).
    void ReadWindowPlace();
    void WriteWindowPlace(IniFile *ini) const;
    void ChooseLanguageFile();
    void ApplyLanguage();
    void LoadQtTranslations();
    void ApplyViewBackgrounds();
    void ApplySkinColours();
    void SetStartupStatus(int slot);
    void ShowImageCount();
    void LayoutStatusBar();
    QIcon sideImage(int imageIndex) const;

    Folders folders_;
    LibraryState library_;
    PageState page_;
    LayoutState layoutState_;
    CreationState creation_;
    EffectState effects_;

    bool MainFormReady = false;
    bool StartupDone = false;
    bool activated_ = false;
    bool exiting_ = false;
    qint16 CurrentSideTab = 8;
    QString LanguageFile;
    QString ExifDateFormat;
    int thumbImageIndex_ = 16;
    QCursor PenCursor;

    QFrame *Panel1 = nullptr;
    QFrame *Viewer = nullptr;
    std::array<SideButton *, 10> sideButtons_{};
    QPushButton *ExitBtn = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    StatusLine *StatusBar = nullptr;
    QTimer *SecondTimer = nullptr;
    QListWidget *LogListBox = nullptr;
    LayoutController *layout_ = nullptr;
    ProjectController *projects_ = nullptr;
    LibraryController *libraryUi_ = nullptr;
    SaveController *saveUi_ = nullptr;
    EffectsController *effectsUi_ = nullptr;
    CollageController *collageUi_ = nullptr;
    ShapeController *shapes_ = nullptr;
    WebUpdate *mxWebUpdate = nullptr;
    TForm2 *infoWindow_ = nullptr;
    WorkKeeper *keeper_ = nullptr;
    QTimer *settingsTimer_ = nullptr;
    bool settingsWatched_ = false;
    int lastPage_ = -1; // the page to show at the end of the first activation
    QUrl helpAddress_, homeAddress_;
    UrlOpener urlOpener_;
    QTranslator *qtTranslator_ = nullptr;
};

// Where the update check looks unless the settings name another address.
inline const QString DefaultUpdateAddress = QStringLiteral("https://www.montavigo.example/update/montavigo-x64.txt");

// Program entry helpers, kept apart from main() so tests can drive them.
// Activates the skin stored in the settings file (or "Sky"); a stored name
// that is not a skin falls back to "Sky", which is written back.
void ApplyStoredSkin(const QString &settingsPath);

} // namespace mtv
