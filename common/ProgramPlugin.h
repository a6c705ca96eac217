#pragma once
// Finding and loading the program's own plugins: shared objects that carry a
// heavy library (FFmpeg, Qt Network) and are loaded on first use, so that
// start-up does not map them. Each has one extern "C" entry that returns its
// table of calls.

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace mtv {

// Where a plugin file is looked for: beside the executable (a build tree), then
// the install's ../<libdir>/montavigo/, then ../lib/montavigo/.
QStringList ProgramPluginCandidates(const QString &fileName);

struct PluginLoad {
    const void *api = nullptr; // the accepted table; the library stays loaded for the rest of the run
    QString loadedFrom;
    QString error; // why there is no table, e.g. "video support is not installed (...)"
};

// Loads the first candidate that exists, resolves `entryName` and hands the
// entry to `open`, which returns the plugin's table when it is one of this
// version of the program (else nullptr). `support` names the feature in the
// error ("video support"), `kind` the plugin ("a video plugin").
PluginLoad LoadProgramPlugin(const QStringList &candidates, const char *entryName,
                             const std::function<const void *(void (*entry)())> &open, const QString &support,
                             const QString &kind);

// One of the program's plugins, loaded once, on the first call that needs it;
// thread-safe. Tests may point it at another file, which forgets an earlier load.
class ProgramPlugin {
public:
    using Open = std::function<const void *(void (*entry)())>;
    ProgramPlugin(QString fileName, const char *entryName, Open open, QString support, QString kind);

    // The plugin's table; null, with the reason in *error, when it cannot be loaded.
    const void *api(QString *error = nullptr);
    // Why api() is null (loading the plugin first if it was not tried yet).
    QString error();
    void useFile(const QString &path);

private:
    QMutex mutex_;
    const QString fileName_, support_, kind_;
    const char *const entryName_;
    const Open open_;
    QString fileOverride_;
    bool tried_ = false;
    const void *api_ = nullptr;
    QString error_;
};

} // namespace mtv
