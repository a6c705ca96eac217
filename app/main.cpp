// Program entry: splash, main window, stored skin, message loop.

#include "app/InfoWindow.h"
#include "app/MainProgram.h"
#include "app/Skins.h"
#include "app/Splash.h"
#include "common/Folders.h"
#include "common/Functions.h"
#include "common/MemoryTuning.h"
#include "common/SystemInfo.h"
#include "common/ui/QtUserPrompts.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    mtv::KeepPictureBuffersForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Montavigo"));
    QApplication::setApplicationDisplayName(mtv::MainCaption);
    mtv::UserPrompts::install(std::make_unique<mtv::QtUserPrompts>());
    // The skin the window is built in until the stored one is applied.
    mtv::ActivateSkin(mtv::DefaultSkin);

    auto *splash = new mtv::TSplash;
    splash->show();
    QCoreApplication::processEvents();

    auto *form = new mtv::TForm1(splash);
    mtv::ApplyStoredSkin(mtv::SettingsFilePath(form->folders()));
    auto *info = new mtv::TForm2(form->webUpdate(), form->folders().TempFolder);
    form->setInfoWindow(info);
    QApplication::setApplicationDisplayName(mtv::MainCaption);

    form->show();
    if (qEnvironmentVariableIsSet("MONTAVIGO_STARTUP_PROBE")) {
        // Benchmark hook: report when the main window is on screen, then leave; with the value
        // "libraries", list the shared libraries mapped by then on stdout.
        QMetaObject::invokeMethod(
            &app,
            [] {
                if (qgetenv("MONTAVIGO_STARTUP_PROBE") == "libraries")
                    std::fputs(qPrintable(mtv::MappedSharedLibraries().join(QLatin1Char('\n')) + QLatin1Char('\n')),
                               stdout);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }
    const int rc = app.exec();

    splash->close();
    info->hide();
    delete info;
    delete form;
    delete splash;
    return rc;
}
