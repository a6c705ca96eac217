// Program entry: splash, main window, stored skin, message loop.

#include "app/InfoWindow.h"
#include "app/MainProgram.h"
#include "app/Skins.h"
#include "app/Splash.h"
#include "common/Folders.h"
#include "common/Functions.h"
#include "common/MemoryTuning.h"
#include "common/ui/QtUserPrompts.h"

#include "library/ui/LibraryController.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

#include <cstdio>

int main(int argc, char *argv[])
{
    mtv::KeepPictureBuffersForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Montavigo"));
    QApplication::setApplicationDisplayName(mtv::MainCaption);
    QApplication::setApplicationVersion(mtv::ProgramVersion);
    // Files given on the command line (a file manager's "Open with") join the picture library as
    // if they were dropped onto it.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Photo collage maker. Files given are added to the picture library."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Pictures or videos to add."),
                                 QStringLiteral("[FILE...]"));
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "montavigo: %s (see 'montavigo --help')\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("montavigo %s\n", qPrintable(mtv::ProgramVersion));
        return 0;
    }
    mtv::UserPrompts::install(std::make_unique<mtv::QtUserPrompts>());
    // The skin the window is built in until the stored one is applied.
    mtv::ActivateSkin(mtv::DefaultSkin);

    auto *splash = new mtv::TSplash;
    splash->show();
    QCoreApplication::processEvents();

    auto *form = new mtv::TForm1(splash);
    form->RestoreStoredSkin();
    auto *info = new mtv::TForm2(form->webUpdate(), form->folders().TempFolder);
    form->setInfoWindow(info);
    QApplication::setApplicationDisplayName(mtv::MainCaption);

    form->show();
    QList<QUrl> files;
    for (const QString &file : parser.positionalArguments())
        files << QUrl::fromUserInput(file, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!files.isEmpty())
        form->libraryController()->DropFiles(files);
    if (qEnvironmentVariableIsSet("MONTAVIGO_STARTUP_PROBE")) {
        // Benchmark hook: report when the main window is on screen, then leave.
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    const int rc = app.exec();

    splash->close();
    info->hide();
    delete info;
    delete form;
    delete splash;
    return rc;
}
