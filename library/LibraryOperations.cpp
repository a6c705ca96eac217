/*
 * Builds and prunes PictureLists. The add helpers keep only existing regular files and caption
 * them with their file names. The removal helpers first collect original indexes, then remove them
 * from the library and from Photos together, highest index first, so no removal shifts an index
 * still waiting.
 */
#include "library/LibraryOperations.h"

#include "library/FolderListing.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>

namespace mtv {

void PictureList::appendMany(const QStringList &paths, const QStringList &captions)
{
    // Entries past the end of captions get an empty caption; extra captions are ignored.
    for (qsizetype i = 0; i < paths.size(); ++i)
        append(paths[i], i < captions.size() ? captions[i] : QString());
}

void PictureList::removeMany(QList<int> indexes)
{
    // Descending order keeps each pending index valid: removing 5 before 2 leaves position 2 where
    // it was.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    for (int i : indexes)
        removeAt(i);
}

QStringList EntryFileNames(const PictureList &list)
{
    QStringList out;
    const int n = list.count();
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << list.fileName(i);
    return out;
}

bool AddPictureFile(PictureList &list, const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isFile())
        return false;
    list.append(path, fi.fileName());
    return true;
}

int AppendFolderFiles(PictureList &list, const QString &folder, const QStringList &extensions)
{
    const QStringList files = FolderFiles(folder, extensions);
    QStringList captions;
    captions.reserve(files.size());
    for (const QString &f : files)
        captions << QFileInfo(f).fileName();
    list.appendMany(files, captions);
    return int(files.size());
}

int AppendExistingFiles(PictureList &list, const QStringList &paths)
{
    QStringList files, captions;
    for (const QString &p : paths) {
        const QFileInfo fi(p);
        if (fi.isFile()) {
            files << p;
            captions << fi.fileName();
        }
    }
    list.appendMany(files, captions);
    return int(files.size());
}

namespace {

// Deleting a set of original indexes from both lists at once ends where deleting them one by one
// at the same index would: a photos entry goes when it exists at that index.
void RemoveFromBoth(PictureList &library, PictureList &photos, const QList<int> &indexes)
{
    if (indexes.isEmpty())
        return;
    QList<int> inPhotos;
    const int photoCount = photos.count();
    // Photos may be shorter than the library. With indexes {1, 4} and three photos, only photo 1
    // is removed.
    for (int i : indexes)
        if (i < photoCount)
            inPhotos << i;
    library.removeMany(indexes);
    photos.removeMany(inPhotos);
}

} // namespace

int RemoveDuplicateEntries(PictureList &library, PictureList &photos)
{
    QSet<QString> seen;
    QList<int> doubles;
    const int n = library.count();
    seen.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString path = library.fileName(i);
        // The first occurrence goes into seen and later ones into doubles. For paths A, B, A, A,
        // indexes 2 and 3 are deleted.
        if (seen.contains(path))
            doubles << i;
        else
            seen.insert(path);
    }
    RemoveFromBoth(library, photos, doubles);
    return int(doubles.size());
}

int RemoveMatchingEntries(PictureList &library, PictureList &photos, const QStringList &items)
{
    // Where each path stands, first first; an item takes the first position not yet taken.
    QHash<QString, std::deque<int>> where;
    const int n = library.count();
    for (int i = 0; i < n; ++i)
        where[library.fileName(i)].push_back(i);
    QList<int> gone;
    // Each item takes the earliest position of its path not yet taken, so two equal items delete
    // the first two entries with that path. An item with no entry left is skipped.
    for (const QString &item : items) {
        auto it = where.find(item);
        if (it == where.end() || it->empty())
            continue;
        gone << it->front();
        it->pop_front();
    }
    RemoveFromBoth(library, photos, gone);
    return int(gone.size());
}

QString ShortCaption(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Names of four characters or fewer give an empty caption; "a.jpg" gives "a".
    return name.left(std::max<qsizetype>(0, name.size() - 4));
}

} // namespace mtv
