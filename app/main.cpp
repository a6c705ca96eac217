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

#include "library/ui/LibraryController.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QUrl>
#include <QtPlugin>

#include <chrono>
#include <cstdio>
#include <optional>

// PNG icons without asking every image-format plugin (app/PngIconEngine.h).
Q_IMPORT_PLUGIN(PngIconPlugin)

namespace {

// --help and --version answer before the application object exists, so they work without a display.
std::optional<int> AnswerHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help") {
            std::fputs("Usage: montavigo [FILE...]\n"
                       "Photo collage maker. The files given are added to the picture library.\n\n"
                       "  -h, --help     Print this help.\n"
                       "  -v, --version  Print the version.\n\n"
                       "For collages without the window see montavigo-cli --help.\n",
                       stdout);
            return 0;
        }
        if (arg == "-v" || arg == "--version") {
            std::printf("montavigo %s\n", qPrintable(mtv::ProgramVersion));
            return 0;
        }
    }
    return std::nullopt;
}

// The files given (a file manager's "Open with"), read once the application object has taken its
// own options (-platform and the like) out. An exit code for anything else.
std::optional<int> ReadFiles(const QStringList &arguments, QStringList *files)
{
    QCommandLineParser parser;
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "montavigo: %s (see 'montavigo --help')\n", qPrintable(parser.errorText()));
        return 2;
    }
    *files = parser.positionalArguments();
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> code = AnswerHelpOrVersion(argc, argv))
        return *code;
    mtv::KeepPictureBuffersForReuse();
    QApplication app(argc, argv);
    QStringList files;
    if (const std::optional<int> code = ReadFiles(app.arguments(), &files))
        return *code;
    QApplication::setApplicationName(QStringLiteral("Montavigo"));
    QApplication::setApplicationDisplayName(mtv::MainCaption);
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
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromUserInput(file, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!urls.isEmpty())
        form->libraryController()->DropFiles(urls);
    if (qEnvironmentVariableIsSet("MONTAVIGO_STARTUP_PROBE")) {
        // Benchmark hook: report when the main window is on screen, then leave; with the value
        // "libraries", list the shared libraries mapped by then on stdout. With
        // MONTAVIGO_STARTUP_T0 (the caller's clock at the start, ns since the epoch) it prints the
        // microseconds from then to here: the start-up without the clean-up at exit.
        QMetaObject::invokeMethod(
            &app,
            [] {
                if (const QByteArray t0 = qgetenv("MONTAVIGO_STARTUP_T0"); !t0.isEmpty()) {
                    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
                    std::printf("shown %lld\n", static_cast<long long>((now - t0.toLongLong()) / 1000));
                }
                if (qgetenv("MONTAVIGO_STARTUP_PROBE") == "libraries")
                    std::fputs(
                        qPrintable(mtv::MappedSharedLibraries().join(QLatin1Char('\n')) + QLatin1Char('\n')),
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
