/*
 * Finds and loads plugin shared objects by trying a list of candidate paths in order and keeping
 * the first whose entry yields a table. ProgramPlugin wraps this behind a mutex and loads on the
 * first api() call. It caches the table or the error for every later call until useFile points it
 * at another file.
 */
#include "common/ProgramPlugin.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace mtv {

namespace {

// The folder of the running executable, without a QCoreApplication.
QString ExecutableFolder()
{
    // Follows the /proc/self/exe link of Linux, so it works before any QCoreApplication exists.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

} // namespace

QStringList ProgramPluginCandidates(const QString &fileName)
{
    const QString bin = ExecutableFolder();
    QStringList candidates{bin + QLatin1Char('/') + fileName};
    // The install's library folder (lib/<multiarch>/montavigo in the Debian
    // package), then the plain one of earlier installs.
    for (const QString &dir : {QStringLiteral(MTV_PLUGIN_INSTALL_DIR), QStringLiteral("lib/montavigo")}) {
        // cleanPath folds "bin/../" into one path, so the contains check below can catch two
        // folders that name the same place.
        const QString file = QDir::cleanPath(bin + QStringLiteral("/../") + dir + QLatin1Char('/') + fileName);
        if (!candidates.contains(file))
            candidates << file;
    }
    return candidates;
}

PluginLoad LoadProgramPlugin(const QStringList &candidates, const char *entryName,
                             const std::function<const void *(void (*entry)())> &open, const QString &support,
                             const QString &kind)
{
    PluginLoad out;
    QStringList problems;
    for (const QString &file : candidates) {
        // A missing file adds no problem. An empty problems list at the end therefore means no
        // candidate existed, which chooses the "not installed" message.
        if (!QFileInfo(file).isFile())
            continue;
        QLibrary library(file);
        if (!library.load()) {
            problems << library.errorString();
            continue;
        }
        const QFunctionPointer entry = library.resolve(entryName);
        const void *api = entry ? open(entry) : nullptr;
        if (!api) {
            problems << QStringLiteral("%1 is not %2 of this version of the program").arg(file, kind);
            // A rejected file is unloaded. The accepted one stays loaded, because the QLibrary
            // object going out of scope does not unload it.
            library.unload();
            continue;
        }
        out.api = api;
        out.loadedFrom = file;
        return out;
    }
    const QString fileName = candidates.isEmpty() ? QString() : QFileInfo(candidates.first()).fileName();
    out.error =
        problems.isEmpty()
            ? QStringLiteral("%1 is not installed (%2 not found in %3)")
                  .arg(support, fileName, candidates.join(QStringLiteral(", ")))
            : QStringLiteral("%1 could not be loaded: %2").arg(support, problems.join(QStringLiteral("; ")));
    return out;
}

ProgramPlugin::ProgramPlugin(QString fileName, const char *entryName, Open open, QString support, QString kind)
    : fileName_(std::move(fileName)), support_(std::move(support)), kind_(std::move(kind)), entryName_(entryName),
      open_(std::move(open))
{
}

const void *ProgramPlugin::api(QString *error)
{
    QMutexLocker lock(&mutex_);
    // tried_ caches a failure as well as a success. A failed load is not tried again until useFile
    // resets it.
    if (!tried_) {
        tried_ = true;
        const QStringList candidates =
            fileOverride_.isEmpty() ? ProgramPluginCandidates(fileName_) : QStringList{fileOverride_};
        const PluginLoad load = LoadProgramPlugin(candidates, entryName_, open_, support_, kind_);
        api_ = load.api;
        error_ = load.error;
    }
    if (!api_ && error)
        *error = error_;
    return api_;
}

QString ProgramPlugin::error()
{
    QString why;
    // Calls api so that a first call loads the plugin; why stays empty when the table was found.
    api(&why);
    return why;
}

void ProgramPlugin::useFile(const QString &path)
{
    QMutexLocker lock(&mutex_);
    fileOverride_ = path;
    // Clearing tried_ makes the next api() call load from the override path only.
    tried_ = false;
    api_ = nullptr;
    error_.clear();
}

} // namespace mtv
