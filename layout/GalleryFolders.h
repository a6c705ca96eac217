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

struct Folders;

// The folder of the gallery content that comes with the program:
// ShippedFolder + "Data/", or "" when ShippedFolder is unknown (never a
// folder relative to wherever the program was started).
QString ShippedGalleryData(const Folders &folders);

// A gallery reads two folders: the one that comes with the program (read
// only, possibly absent) and the user's own in the data folder. Both end with "/".
struct GalleryPlaces {
    QString shipped;
    QString user;
};
// The gallery named name ("Backgrounds", "Shapes", ...) under the shipped
// and the user's Data folders.
GalleryPlaces GalleryPlacesOf(const QString &shippedDataFolder, const QString &userDataFolder,
                              const QString &name);

// The gallery's files: the shipped folder's walk (GalleryFolderFiles), a file
// of the same path below the user's folder taking its place, shipped items
// the user removed left out; then the user's files that shipped none of.
// So a profile that still holds copies of the shipped files shows each once.
QStringList GalleryFiles(const GalleryPlaces &places, const QStringList &patterns,
                         const GalleryWalkLimits &limits = {});

// True when file lies below the shipped or the user's folder.
bool IsGalleryFile(const GalleryPlaces &places, const QString &file);

// Removes a gallery item. The user's file is deleted; a shipped one cannot
// be, so its name goes on the user's list of hidden items (and a user's file
// that stood in for a shipped one hides that one too, or it would come back).
// False with error set when nothing could be removed.
bool RemoveGalleryFile(const GalleryPlaces &places, const QString &file, QString *error);

// The shipped items the user removed, as paths relative to the gallery.
QStringList HiddenShippedItems(const GalleryPlaces &places);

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
