#include "cli/CliOutput.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace mtv::cli {

namespace {

Verbosity g_verbosity = Verbosity::Normal;

void Line(const QString &text)
{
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

void SetVerbosity(Verbosity v) { g_verbosity = v; }

bool ShowsProgress()
{
    if (g_verbosity == Verbosity::Progress)
        return true;
    return g_verbosity == Verbosity::Normal && isatty(fileno(stderr));
}

bool ShowsWarnings() { return g_verbosity != Verbosity::Quiet; }

void PrepareQuietQt()
{
    qInstallMessageHandler(Gate);
    // Without a runtime folder Qt makes one in the temp folder and says so on
    // every start; a batch run on a server has no session to give one.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/runtime-montavigo-%1").arg(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QFileInfo info(dir);
        if (info.isDir() && !info.isSymLink() && info.ownerId() == getuid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
}

void Warn(const QString &line)
{
    if (ShowsWarnings())
        Line(line);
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

void PrintHelp(const QCommandLineParser &parser, const QString &command)
{
    QString text = parser.helpText();
    const QString exe = QCoreApplication::arguments().value(0);
    const QString usage = QStringLiteral("Usage: ");
    if (text.startsWith(usage + exe))
        text.replace(0, usage.size() + exe.size(),
                     usage + QStringLiteral("montavigo-cli") + (command.isEmpty() ? QString() : QLatin1Char(' ') + command));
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
