#pragma once
// Faces in library photos: frontal-face cascades run on a reduced decode
// (about 500 pixels on the longer side), once per photo. The detector lives in
// a plugin (libmontavigo-faces.so, FacePluginApi.h) loaded on the first search.
// The boxes are kept in memory and in a small cache on disk under the user's
// cache folder, one file per photo, keyed on the photo's path, size and
// modification time; a cache file that cannot be read is ignored and written
// anew. GUI-free and thread-safe: the engine asks for many photos at once from
// its thread pool, and the library can have photos searched in the background
// before any collage asks for them.

#include "engine/CollagePlan.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <QThreadPool>

#include <memory>

namespace mtv {

// The detector's data: the cascades the Debian package of OpenCV's data installs, a quick one
// that proposes faces and a surer one that confirms them.
QStringList DefaultFaceDetectorFiles();
// <user cache folder>/montavigo/faces
QString DefaultFaceCacheFolder();

// The plugin's file name.
extern const QString FacePluginFileName;
// Loads the face plugin from path instead of the usual places, for finders made from now on (tests).
void UseFacePluginFile(const QString &path);

// The longer side photos are decoded at for the search.
inline constexpr int FaceSearchSide = 500;
// More boxes than this in one photo are not kept (a crowd or a texture).
inline constexpr int MaxFacesPerPicture = 256;

class FaceFinder {
public:
    // An empty cacheFolder keeps nothing on disk.
    // detectorFiles: one cascade that searches alone, or a proposing and a confirming one.
    explicit FaceFinder(const QStringList &detectorFiles = DefaultFaceDetectorFiles(),
                        const QString &cacheFolder = DefaultFaceCacheFolder());
    ~FaceFinder();
    FaceFinder(const FaceFinder &) = delete;
    FaceFinder &operator=(const FaceFinder &) = delete;

    // False when the plugin or a data file of the detector is missing, or the data could not be
    // read at the first search; unavailableReason() says why.
    bool available() const;
    QString unavailableReason() const;

    // The faces of a picture file: from memory, the disk cache, or a search.
    // A file that cannot be read, or a finder without its data, gives no faces.
    // A photo another caller is searching is waited for, not searched twice.
    PictureFaces faces(const QString &path);

    // Has these files searched in the background, one at a time on a thread of
    // the lowest priority, so that a later faces() finds them in memory.
    void searchInBackground(const QStringList &paths);
    // Drops the background searches not started yet.
    void stopBackgroundSearch();
    // Waits until the background searches are done (tests, the benchmark).
    void waitForBackgroundSearch();

    // The faces of many files, searched in parallel on the global thread pool.
    QHash<QString, PictureFaces> facesOf(const QStringList &paths);

    // The search on an image already in memory (any format); boxes are fractions of it.
    QList<QRectF> detect(const QImage &image);

    // Searches run so far (not answered from memory or the disk cache).
    int searches() const;

private:
    PictureFaces lookUp(const QString &path, const QFileInfo &info, const QString &key);

    struct Detector;
    std::unique_ptr<Detector> d;
    QString cacheFolder;
    mutable QMutex memoryLock;
    QHash<QString, PictureFaces> memory; // by path, with the key it was found for
    QHash<QString, QString> memoryKey;
    int searchCount = 0;
    struct Pending;
    QHash<QString, std::shared_ptr<Pending>> pending; // searches under way, by path
    QThreadPool background;                           // last: its tasks use the members above
};

// Where cacheFolder keeps the faces of the picture at path, and the key they are kept under (the
// path, size and time of the file as it is now), so a tool or a test can fill the cache.
QString FaceCacheFile(const QString &cacheFolder, const QString &path);
QString FaceCacheKey(const QString &path);

// The cache file's text for a picture, and back; false for anything that does not parse.
QByteArray WriteFaceCacheEntry(const QString &key, const PictureFaces &faces);
bool ReadFaceCacheEntry(const QByteArray &text, const QString &key, PictureFaces *faces);

} // namespace mtv
