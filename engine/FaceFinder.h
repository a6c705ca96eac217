#pragma once
// Faces in library photos: OpenCV's frontal-face cascade run on a reduced
// decode (about 500 pixels on the longer side), once per photo. The boxes are
// kept in a small cache on disk under the user's cache folder, one file per
// photo, keyed on the photo's path, size and modification time; a cache file
// that cannot be read is ignored and written anew. GUI-free and thread-safe:
// the engine asks for many photos at once from its thread pool.

#include "engine/CollagePlan.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

namespace mtv {

// The cascade file the Debian package of OpenCV's data installs.
QString DefaultFaceCascade();
// <user cache folder>/montavigo/faces
QString DefaultFaceCacheFolder();

// The longer side photos are decoded at for the search.
inline constexpr int FaceSearchSide = 500;
// More boxes than this in one photo are not kept (a crowd or a texture).
inline constexpr int MaxFacesPerPicture = 256;

class FaceFinder {
public:
    // An empty cacheFolder keeps nothing on disk.
    explicit FaceFinder(const QString &cascadeFile = DefaultFaceCascade(),
                        const QString &cacheFolder = DefaultFaceCacheFolder());
    ~FaceFinder();
    FaceFinder(const FaceFinder &) = delete;
    FaceFinder &operator=(const FaceFinder &) = delete;

    // False when the detector's data file is missing, or could not be read at the first search;
    // unavailableReason() says why.
    bool available() const;
    QString unavailableReason() const;

    // The faces of a picture file: from memory, the disk cache, or a search.
    // A file that cannot be read, or a finder without its data, gives no faces.
    PictureFaces faces(const QString &path);

    // The faces of many files, searched in parallel on the global thread pool.
    QHash<QString, PictureFaces> facesOf(const QStringList &paths);

    // The search on an image already in memory (any format); boxes are fractions of it.
    QList<QRectF> detect(const QImage &image);

    // Searches run so far (not answered from memory or the disk cache).
    int searches() const;

private:
    struct Detector;
    std::unique_ptr<Detector> d;
    QString cacheFolder;
    mutable QMutex memoryLock;
    QHash<QString, PictureFaces> memory; // by path, with the key it was found for
    QHash<QString, QString> memoryKey;
    int searchCount = 0;
};

// The cache file's text for a picture, and back; false for anything that does not parse.
QByteArray WriteFaceCacheEntry(const QString &key, const PictureFaces &faces);
bool ReadFaceCacheEntry(const QByteArray &text, const QString &key, PictureFaces *faces);

} // namespace mtv
