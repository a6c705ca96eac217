#pragma once
// How montavigo-cli talks: results on stdout, everything else on stderr.
//
// Every line on stderr starts with "montavigo-cli: " and names one problem: an
// error is "montavigo-cli: <reason>", a warning (a photo left out, photos that
// may be cropped) "montavigo-cli: warning: <what>". --quiet drops warnings;
// --strict makes the first one end the run with ExitStrict. The progress line and
// the closing summary show only on a terminal unless --progress asks for them,
// so a redirected run leaves nothing in a log file when it succeeds. Qt's own
// chatter goes through the same gate.

#include <QCommandLineOption>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QCommandLineParser;

namespace mtv::cli {

// The exit statuses of every command; ExitCodeHelp() describes them.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1; // the work failed
constexpr int ExitUsage = 2;  // the command line is wrong, or names a file that is not there
constexpr int ExitStrict = 3; // a warning, which --strict turns into an error

// The text shared by every --help: what the exit statuses mean.
QString ExitCodeHelp();

enum class Verbosity { Quiet, Normal, Progress };

// Sets what is shown; Normal shows the progress when stderr is a terminal.
void SetVerbosity(Verbosity v);
bool ShowsProgress();
bool ShowsWarnings();

// Before the application object exists: the message gate for Qt's own lines,
// and a runtime folder when the session gives none (Qt asks for one while it
// starts, and would otherwise make one in the temp folder and leave it
// there). The folder returned is removed with it; null when the session has
// its own.
std::unique_ptr<QTemporaryDir> PrepareQuietQt();

// --strict: a warning ends the run (see Warning).
void SetStrict(bool strict);
bool IsStrict();

// A line that is no problem (the closing summary); --quiet drops it.
void Note(const QString &line);
// "montavigo-cli: warning: what". Returns ExitStrict under --strict, after
// printing it even with --quiet (it is then the reason of the failure); else
// ExitOk, and the run goes on.
int Warning(const QString &what);
// Prints "montavigo-cli: reason" and returns code.
int Fail(const QString &reason, int code = ExitFailed);
// A command-line mistake: the reason and where to read more; returns ExitUsage.
int UsageError(const QString &reason, const QString &helpCommand = QString());

// -h, --help: the parser's own help option would also offer Qt's options
// (--help-all), which a program without a window has no use for.
QCommandLineOption AddHelpOption(QCommandLineParser &parser);

// Prints the parser's help on stdout, its usage line naming the program as
// "montavigo-cli" plus command (argv[0] may be any path).
void PrintHelp(const QCommandLineParser &parser, const QString &command = QString());

// "\r<label>: value / maximum" on a terminal, ended by a line feed; into a
// file or pipe (--progress) a whole line per tenth of the work; nothing when
// progress is not shown.
class ProgressLine {
public:
    explicit ProgressLine(QString label) : label_(std::move(label)) {}
    ~ProgressLine() { end(); }
    void show(int value, int maximum);
    void end();

private:
    QString label_;
    bool open_ = false;
    int lastTenth_ = -1;
};

} // namespace mtv::cli
