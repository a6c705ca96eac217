#include "cli/CliOutput.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace mtv::cli {

namespace {

Verbosity g_verbosity = Verbosity::Normal;
bool g_strict = false;

// One line, whatever the text holds: a reason put together from a decoder's or
// the engine's words may hold line breaks, and a script reads a line per problem.
void Line(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

void Gate(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        Line(QStringLiteral("montavigo-cli: ") + message);
        std::abort();
    }
    // Debug and info lines are for developers: MONTAVIGO_DEBUG=1 lets them through.
    if (type == QtDebugMsg || type == QtInfoMsg) {
        if (qEnvironmentVariableIsSet("MONTAVIGO_DEBUG"))
            Line(message);
        return;
    }
    if (!ShowsWarnings())
        return;
    const QLatin1String category(context.category ? context.category : "default");
    Line(QStringLiteral("montavigo-cli: warning: ") + message +
         (category == QLatin1String("default") ? QString() : QStringLiteral(" [%1]").arg(category)));
}

} // namespace

void SetVerbosity(Verbosity v)
{
    g_verbosity = v;
}

bool ShowsProgress()
{
    if (g_verbosity == Verbosity::Progress)
        return true;
    return g_verbosity == Verbosity::Normal && isatty(fileno(stderr));
}

bool ShowsWarnings()
{
    return g_verbosity != Verbosity::Quiet;
}

QString ExitCodeHelp()
{
    return QStringLiteral(
               "Exit status: %1 success, %2 the work failed, %3 the command line is wrong (an unknown "
               "option or value, a file that is not there), %4 a warning with --strict.")
        .arg(ExitOk)
        .arg(ExitFailed)
        .arg(ExitUsage)
        .arg(ExitStrict);
}

std::unique_ptr<QTemporaryDir> PrepareQuietQt()
{
    qInstallMessageHandler(Gate);
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return nullptr;
    // Made private to us (0700), as a runtime folder must be.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/montavigo-cli-XXXXXX"));
    if (!dir->isValid())
        return nullptr;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir->path()));
    return dir;
}

void SetStrict(bool strict)
{
    g_strict = strict;
}
bool IsStrict()
{
    return g_strict;
}

void Note(const QString &line)
{
    if (ShowsWarnings())
        Line(line);
}

int Warning(const QString &what)
{
    if (g_strict) {
        Line(QStringLiteral("montavigo-cli: ") + what + QStringLiteral(" (an error with --strict)"));
        return ExitStrict;
    }
    if (ShowsWarnings())
        Line(QStringLiteral("montavigo-cli: warning: ") + what);
    return ExitOk;
}

int Fail(const QString &reason, int code)
{
    Line(QStringLiteral("montavigo-cli: ") + reason);
    return code;
}

int UsageError(const QString &reason, const QString &helpCommand)
{
    const QString help = helpCommand.isEmpty() ? QStringLiteral("montavigo-cli --help")
                                               : QStringLiteral("montavigo-cli %1 --help").arg(helpCommand);
    // Qt's parser ends its sentences with a full stop; the hint follows in brackets.
    QString text = reason;
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return Fail(QStringLiteral("%1 (see '%2')").arg(text, help), ExitUsage);
}

QCommandLineOption AddHelpOption(QCommandLineParser &parser)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    parser.addOption(help);
    return help;
}

void PrintHelp(const QCommandLineParser &parser, const QString &command)
{
    QString text = parser.helpText();
    const QString exe = QCoreApplication::arguments().value(0);
    const QString usage = QStringLiteral("Usage: ");
    if (text.startsWith(usage + exe))
        text.replace(0, usage.size() + exe.size(),
                     usage + QStringLiteral("montavigo-cli") +
                         (command.isEmpty() ? QString() : QLatin1Char(' ') + command));
    std::fputs(qPrintable(text), stdout);
    std::fflush(stdout);
}

void ProgressLine::show(int value, int maximum)
{
    if (!ShowsProgress())
        return;
    // The engine's steps can run past its estimate (layers above the photos); a bar stops full.
    value = std::clamp(value, 0, std::max(maximum, 0));
    const QString text = QStringLiteral("%1: %2 / %3").arg(label_).arg(value).arg(maximum);
    if (isatty(fileno(stderr))) {
        std::fputs(qPrintable(QLatin1Char('\r') + text), stderr);
        open_ = true;
    } else {
        // Into a file or a pipe: whole lines, one per tenth of the way, no carriage returns.
        const int tenth = maximum > 0 ? value * 10 / maximum : 0;
        if (tenth == lastTenth_)
            return;
        lastTenth_ = tenth;
        std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    }
    std::fflush(stderr);
}

void ProgressLine::end()
{
    if (open_)
        std::fputc('\n', stderr);
    open_ = false;
}

} // namespace mtv::cli
