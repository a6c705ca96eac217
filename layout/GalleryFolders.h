#pragma once
// Which files the artwork and project galleries show, GUI-free.

#include <QString>
#include <QStringList>

namespace mtv {

// AddFolderToGallery's file order: the files of folder that match patterns (in
// the order the file system lists them, hidden files left out), then the same
// for every subfolder in turn. A folder reached twice (a symbolic link loop)
// is read once; the walk stops after maxFiles files or maxDepth levels, so a
// pathological folder cannot freeze the caller.
struct GalleryWalkLimits {
    int maxFiles = 100000;
    int maxDepth = 32;
};
QStringList GalleryFolderFiles(const QString &folder, const QStringList &patterns,
                               const GalleryWalkLimits &limits = {});

// The artwork galleries' filter (ExplorerFileMask) and the Projects filter.
QStringList ArtworkPatterns();
QStringList ProjectPatterns();

// TrimProjectCaptions: the file name without its folder, minus its last four characters.
QString ProjectCaption(const QString &path);

// AddUserArtwork's copies: every file goes to targetFolder + its file name
// unless a file of that name is there already (never overwritten; the first
// of two equal names wins). Returns the last target path computed, empty when
// files is empty. Copies that fail are skipped; failed counts them.
QString CopyUserArtwork(const QStringList &files, const QString &targetFolder, int *failed = nullptr);

} // namespace mtv
