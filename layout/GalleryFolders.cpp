/*
 * Lists the files a gallery shows by walking folders recursively under depth and file caps, and
 * merges the shipped folder with the user's folder by each file's path relative to its folder.
 * GalleryFiles keeps the shipped walk's order, puts a user file of the same relative path in the
 * shipped file's place, and drops shipped names listed in a hidden-list file kept in the user's
 * folder. RemoveGalleryFile deletes user files and appends shipped names to that list, which
 * HiddenShippedItems reads back one name per line. The rest supplies file patterns, project
 * captions and artwork copies.
 */
#include "layout/GalleryFolders.h"

#include "common/Folders.h"
#include "common/Functions.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace mtv {

namespace {

void Walk(const QString &folder, const QStringList &patterns, const GalleryWalkLimits &limits, int depth,
          QSet<QString> &seen, QStringList &out)
{
    // The test is "greater than", so with maxDepth 32 the levels 0 to 32 are still read. The file
    // cap is checked here and again for each file.
    if (depth > limits.maxDepth || out.size() >= limits.maxFiles)
        return;
    // The canonical path resolves symbolic links, so a link back to an ancestor yields a path
    // already in seen and that branch stops. An empty result (a folder that no longer exists) is
    // skipped.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || seen.contains(canonical))
        return;
    seen.insert(canonical);

    QDir dir(folder);
    // Files are appended before any subfolder is entered, so a folder's own files always come
    // before its subfolders' files. Without QDir::Hidden, hidden files are left out.
    const QFileInfoList files = dir.entryInfoList(patterns, QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QFileInfo &f : files) {
        if (out.size() >= limits.maxFiles)
            return;
        out.append(f.filePath());
    }
    // This overload uses the QDir's own name filters, which are empty here, so every subfolder is
    // entered whatever the patterns are. Hidden subfolders are skipped.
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
    // cleanPath drops a trailing slash and "." or ".." segments, so the paths built from the
    // folder are normalised.
    Walk(QDir::cleanPath(folder), patterns, limits, 0, seen, out);
    return out;
}

QString ShippedGalleryData(const Folders &folders)
{
    return folders.ShippedFolder.isEmpty() ? QString() : folders.ShippedFolder + QStringLiteral("Data/");
}

GalleryPlaces GalleryPlacesOf(const QString &shippedDataFolder, const QString &userDataFolder,
                              const QString &name)
{
    const auto place = [&](const QString &data) {
        // An empty data folder gives an empty place, which the other functions treat as that side
        // being absent.
        return data.isEmpty() ? QString() : WithSeparator(data) + name + QLatin1Char('/');
    };
    return {place(shippedDataFolder), place(userDataFolder)};
}

namespace {

// The list of removed shipped items: a dot file, so the walk never shows it.
QString HiddenListPath(const GalleryPlaces &places)
{
    return places.user + QStringLiteral(".removed-shipped-items");
}

// file's path below folder ("" when it is not below it).
QString RelativeTo(const QString &folder, const QString &file)
{
    if (folder.isEmpty())
        return QString();
    // The "/" is appended before the prefix test, so "/d/Shapes2/x.png" does not count as being
    // below "/d/Shapes". "/d/Shapes/a/b.png" gives "a/b.png".
    const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
    const QString path = QDir::cleanPath(file);
    return path.startsWith(base) ? path.mid(base.size()) : QString();
}

} // namespace

QStringList HiddenShippedItems(const GalleryPlaces &places)
{
    QFile f(HiddenListPath(places));
    // With no user place, the open is never attempted (short-circuit) and the list is empty. A
    // list file that is missing or cannot be read also gives no hidden items.
    if (places.user.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    // Blank lines are dropped, so the trailing newline that RemoveGalleryFile writes adds no empty
    // name.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QStringList GalleryFiles(const GalleryPlaces &places, const QStringList &patterns,
                         const GalleryWalkLimits &limits)
{
    const QStringList own = GalleryFolderFiles(places.user, patterns, limits);
    QHash<QString, QString> ownByName;
    for (const QString &file : own)
        ownByName.insert(RelativeTo(places.user, file), file);
    const QStringList hiddenList = HiddenShippedItems(places);
    const QSet<QString> hidden(hiddenList.begin(), hiddenList.end());

    QStringList out;
    QSet<QString> taken;
    for (const QString &file : GalleryFolderFiles(places.shipped, patterns, limits)) {
        const QString name = RelativeTo(places.shipped, file);
        const auto mine = ownByName.constFind(name);
        if (mine != ownByName.constEnd()) {
            out << *mine;
            taken.insert(name);
        } else if (!hidden.contains(name)) {
            out << file;
        }
    }
    // User files that replace no shipped file follow, in the user walk's order, only while the
    // combined list is below maxFiles.
    for (const QString &file : own)
        if (!taken.contains(RelativeTo(places.user, file)) && out.size() < limits.maxFiles)
            out << file;
    return out;
}

bool IsGalleryFile(const GalleryPlaces &places, const QString &file)
{
    return !RelativeTo(places.user, file).isEmpty() || !RelativeTo(places.shipped, file).isEmpty();
}

bool RemoveGalleryFile(const GalleryPlaces &places, const QString &file, QString *error)
{
    // The user's folder is tried first. When a shipped file of the same relative name exists, it
    // must be hidden as well, or GalleryFiles would show it again once the user's copy is gone.
    QString name = RelativeTo(places.user, file);
    if (!name.isEmpty()) {
        QFile own(file);
        // A user file that is already gone counts as deleted.
        if (own.exists() && !own.remove()) {
            *error = QStringLiteral("cannot delete %1: %2").arg(file, own.errorString());
            return false;
        }
        if (places.shipped.isEmpty() || !QFileInfo::exists(places.shipped + name))
            return true;
    } else {
        name = RelativeTo(places.shipped, file);
        if (name.isEmpty()) {
            *error = QStringLiteral("%1 is not in the gallery's folders").arg(file);
            return false;
        }
    }
    QStringList hidden = HiddenShippedItems(places);
    // A name that is already hidden causes no rewrite. Otherwise the whole list is written again
    // with the new name appended, one name per line.
    if (hidden.contains(name))
        return true;
    hidden << name;
    // The user's folder may not exist yet when only shipped items were shown, so it is created
    // before the list is written.
    if (!QDir().mkpath(places.user)) {
        *error = QStringLiteral("cannot create the folder %1").arg(places.user);
        return false;
    }
    return WriteTextBytes(HiddenListPath(places),
                          (hidden.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), error);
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
    // qMax keeps the count from going negative: "ab.psd" gives "ab", and "abc" gives "".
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
        // An existing target is neither copied nor counted as a failure, yet last is still set to
        // it. A second source with the same file name reaches this branch after the first one has
        // been copied.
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
