#pragma once
// The steps the library operations share, on the library view and the Photos gallery.

#include "library/PictureList.h"

namespace mtv {

// The shared add step: appends path with its file name as caption when it names an existing
// regular file; returns whether it did. Folders and vanished files add nothing.
bool AddPictureFile(PictureList &list, const QString &path);

// Appends the files of folder with one of extensions, captions = file names; returns how many.
int AppendFolderFiles(PictureList &list, const QString &folder, const QStringList &extensions);

// Appends the existing files among paths (the shared add step for each, in order); returns how
// many. Missing files are skipped silently.
int AppendExistingFiles(PictureList &list, const QStringList &paths);

// Keeps the first entry of every path (exact, case-sensitive comparison) and deletes the others
// from library and, at the same index while it has one, from photos. Returns the number deleted.
int RemoveDuplicateEntries(PictureList &library, PictureList &photos);

// For every item in order, deletes the first library entry still standing with an equal path,
// and the photos entry at the same index. Returns the number deleted.
int RemoveMatchingEntries(PictureList &library, PictureList &photos, const QStringList &items);

// A library entry's caption after a saved library was opened: the file name without its last
// four characters.
QString ShortCaption(const QString &path);

} // namespace mtv
