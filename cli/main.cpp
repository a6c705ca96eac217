// montavigo-cli: collages in batch, from a saved project or straight from a
// folder of photos and a shape, and the details of files as JSON Lines.
//
//   montavigo-cli create --photos DIR --shape heart --paper A3 --out trip.jpg
//   montavigo-cli create --project P.xml --library L.lst --out OUT.jpg
//   montavigo-cli create --photos DIR --out trip.jpg --save-plan trip.json
//   montavigo-cli render trip.json --out trip.tif
//   montavigo-cli info FILE...
//
// The exit statuses and the form of the lines on stderr are kept in CliOutput.h.

#include "cli/CliOutput.h"
#include "cli/CliPaths.h"
#include "cli/Commands.h"
#include "common/Functions.h"
#include "common/MemoryTuning.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

using namespace mtv;

namespace {

int Dispatch(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes photo collages without the window, on the same engine as montavigo.\n\n"
                       "Commands:\n"
                       "  create   make a collage from photos and a shape, or from a project\n"
                       "  render   draw a saved collage plan again (see create --save-plan)\n"
                       "  info     print the details of picture and video files as JSON Lines\n\n"
                       "Run 'montavigo-cli COMMAND --help' for a command's options.\n") +
        cli::ExitCodeHelp());
    const QCommandLineOption help = cli::AddHelpOption(parser);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create, render or info"),
                                 QStringLiteral("COMMAND [OPTIONS]"));
    // Everything after the command belongs to the command's own parser.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(arguments))
        return cli::UsageError(parser.errorText());
    if (parser.isSet(help)) {
        cli::PrintHelp(parser);
        return cli::ExitOk;
    }
    if (parser.isSet(version)) {
        std::fputs(qPrintable(QStringLiteral("montavigo-cli %1\n").arg(ProgramVersion)), stdout);
        return cli::ExitOk;
    }
    const QStringList rest = parser.positionalArguments();
    if (rest.isEmpty())
        return cli::UsageError(QStringLiteral("no command"));
    const QString command = rest.first();
    const QStringList commandArgs = QStringList{arguments.first()} + rest.mid(1);
    if (command == QLatin1String("create"))
        return cli::CreateCommand(commandArgs);
    if (command == QLatin1String("render"))
        return cli::RenderCommand(commandArgs);
    if (command == QLatin1String("info"))
        return cli::InfoCommand(commandArgs);
    return cli::UsageError(QStringLiteral("unknown command '%1'").arg(command));
}

} // namespace

int main(int argc, char *argv[])
{
    KeepPictureBuffersForReuse();
    const auto runtimeFolder = cli::PrepareQuietQt();
    // Shapes are drawn from fonts, which needs a GUI application but never a
    // screen: a platform taken from the session (wayland, xcb without a
    // display) would only make the start fail.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("montavigo-cli"));
    QCoreApplication::setApplicationVersion(ProgramVersion);
    return Dispatch(cli::RememberArguments(argc, argv));
}
