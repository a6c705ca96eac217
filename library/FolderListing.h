#pragma once
// What the library reads from a folder, and the tests a path passes on its way into the library.
// Folders are read flat, without hidden entries, in the explorer's order: by name, ignoring case,
// numbers in names compared by value ("IMG_2" before "IMG_10").

#include <QString>
#include <QStringList>

namespace mtv {

// The extensions of AcceptedExtensions and of ExplorerFileMask, lower case, without dots.
QStringList AcceptedExtensionList();
QStringList MaskExtensionList();

// The regular files of folder whose extension is one of extensions (case ignored, as the
// platform's own file dialogs do), as full paths.
QStringList FolderFiles(const QString &folder, const QStringList &extensions);

// The items the explorer shows for folder: its subfolders, then its files of ExplorerFileMask.
QStringList ExplorerItems(const QString &folder);

// The extension of a path, dot included ("" when its last component holds no dot). A trailing
// separator is ignored, so a folder named "Trip.2020" has the extension ".2020".
QString PathExtension(const QString &path);

// A dropped path with an extension is taken as a file and accepted when that extension, dot
// included, is found in ExplorerFileMask as it is written: ".JPG" is not.
bool PassesDropFilter(const QString &path);

// The video test: the extension, dot included and in lower case, is found in ExplorerFileMask at
// a 1-based position above 50, which is where the three video patterns stand.
bool IsVideoPath(const QString &path);

} // namespace mtv
