#pragma once
// File names as the system gives them. A name on the command line or in a
// folder need not be valid UTF-8 (a Latin-1 name copied from an old disk);
// QString cannot hold its bytes, and the text Qt makes of it names another
// file, or none. Such a path is opened once by its bytes and used through its
// descriptor's name under /proc/self/fd, which every QFile reads; the output
// is written under a name of our own and renamed to the bytes given.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mtv::cli {

// Keeps the bytes of every argument whose text does not turn back into them,
// and the arguments as text (what QCoreApplication::arguments() gives).
QStringList RememberArguments(int argc, char **argv);

// A path given on the command line as a path Qt can open: itself, or for a
// name that is not valid UTF-8 the descriptor name of the file its bytes
// name. Unchanged when nothing by those bytes exists.
QString UsablePath(const QString &given);

// The files of folder (a path UsablePath gave) whose names are not valid
// UTF-8 and whose extension is one of extensions, as descriptor names, with
// the names to show for them (the bytes that are no UTF-8 shown as U+FFFD).
struct RawEntry {
    QString path, shown;
};
QList<RawEntry> UndecodableFiles(const QString &folder, const QStringList &extensions);

// Where --out is written. For a name that is valid UTF-8 writePath is the
// name itself; otherwise a file of ours in the same folder, which Finish
// renames to the bytes given once it is complete.
class OutputPath {
public:
    // variant > 0: the numbered variant's file, OUT-N.ext.
    explicit OutputPath(const QString &given, int variant = 0);
    ~OutputPath();
    OutputPath(const OutputPath &) = delete;
    OutputPath &operator=(const OutputPath &) = delete;

    QString writePath() const { return writePath_; }
    // The name to show in messages.
    QString shown() const { return shown_; }
    // The folder the file goes into, as a path Qt can open.
    QString folder() const { return folder_; }
    // False with *error when the finished file cannot be given its name.
    bool finish(QString *error);

private:
    QString writePath_, folder_, shown_;
    QByteArray tempName_, finalName_;
    int dirFd_ = -1;
};

// OUT-N.ext for variant N of OUT.ext (text or bytes).
QString VariantName(const QString &out, int variant);
QByteArray VariantName(const QByteArray &out, int variant);

// Why the collage could not be written to out (shown as shown), known before
// any work: a folder in its place, a folder that is not there or not
// writable, a file that is read-only. Empty when it can be written.
QString OutputProblem(const OutputPath &out);

} // namespace mtv::cli
