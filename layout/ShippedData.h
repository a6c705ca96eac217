#pragma once
// The gallery content that comes with the program (backgrounds, frames,
// artwork, saved shapes) is laid down in the user's data folder at the first
// start, so the galleries have something to show and the user's own additions
// live beside it.

#include <QString>

namespace mtv {

// True when folder is missing or holds no entry at all.
bool FolderMissingOrEmpty(const QString &folder);

// Copies the tree under shippedFolder into dataFolder (created when needed):
// folders and regular files only, existing files are never overwritten.
// Returns the number of files copied; -1 when shippedFolder is not a folder.
int InstallShippedData(const QString &shippedFolder, const QString &dataFolder);

// The shipped stickers were once pictures (.png) and are drawings (.svg) now:
// a path naming a file that is gone, whose drawing of the same name lies
// beside it, gives that drawing; any other path is returned as it is. So
// projects and profiles that name the old files keep working.
QString ShippedPictureFile(const QString &path);

} // namespace mtv
