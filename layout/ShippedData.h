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

} // namespace mtv
