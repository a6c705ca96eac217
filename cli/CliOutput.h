#pragma once
// How montavigo-cli talks: results on stdout, everything else on stderr.
//
// An error is one line "montavigo-cli: <reason>"; warnings (a photo the engine
// skipped) are lines of their own and --quiet drops them. The progress line and
// the closing summary show only on a terminal unless --progress asks for them,
// so a redirected run leaves nothing in a log file when it succeeds. Qt's own
// chatter goes through the same gate.

#include <QString>

class QCommandLineParser;

namespace mtv::cli {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1; // the work failed
constexpr int ExitUsage = 2;  // the command line is wrong

enum class Verbosity { Quiet, Normal, Progress };

// Sets what is shown; Normal shows the progress when stderr is a terminal.
void SetVerbosity(Verbosity v);
bool ShowsProgress();
bool ShowsWarnings();

// Before the application object exists: a private runtime folder when the
// session has none (Qt complains otherwise) and the message gate.
void PrepareQuietQt();

void Warn(const QString &line);
// Prints "montavigo-cli: reason" and returns code.
int Fail(const QString &reason, int code = ExitFailed);
// A command-line mistake: the reason and where to read more; returns ExitUsage.
int UsageError(const QString &reason, const QString &helpCommand = QString());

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
