#include "layout/GalleryFolders.h"

#include "common/Functions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace mtv {

namespace {

void Walk(const QString &folder, const QStringList &patterns, const GalleryWalkLimits &limits, int depth,
          QSet<QString> &seen, QStringList &out)
{
    if (depth > limits.maxDepth || out.size() >= limits.maxFiles)
        return;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || seen.contains(canonical))
        return;
    seen.insert(canonical);

    QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(patterns, QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QFileInfo &f : files) {
        if (out.size() >= limits.maxFiles)
            return;
        out.append(f.filePath());
    }
    const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &d : subs)
        Walk(d.filePath(), patterns, limits, depth + 1, seen, out);
}

} // namespace

QStringList GalleryFolderFiles(const QString &folder, const QStringList &patterns,
                               const GalleryWalkLimits &limits)
{
    QStringList out;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return out;
    QSet<QString> seen;
    Walk(QDir::cleanPath(folder), patterns, limits, 0, seen, out);
    return out;
}

QStringList ArtworkPatterns()
{
    // The shipped artwork is drawn as vectors.
    return ExplorerFilePatterns() << QStringLiteral("*.svg");
}

QStringList ProjectPatterns()
{
    return {QStringLiteral("*.psd")};
}

QString ProjectCaption(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.left(qMax(0, int(name.size()) - 4));
}

QString CopyUserArtwork(const QStringList &files, const QString &targetFolder, int *failed)
{
    QString last;
    int errors = 0;
    const QString folder =
        targetFolder.endsWith(QLatin1Char('/')) ? targetFolder : targetFolder + QLatin1Char('/');
    for (const QString &file : files) {
        last = folder + QFileInfo(file).fileName();
        if (QFileInfo::exists(last))
            continue;
        if (!QFile::copy(file, last))
            ++errors;
    }
    if (failed)
        *failed = errors;
    return last;
}

} // namespace mtv
