#pragma once
// Where collage photos come from. The engine asks a PhotoSource for a picture
// at the size it needs; files are decoded at a reduced scale where the format
// allows it (JPEG), with their EXIF orientation applied, and kept in a bounded
// cache so that a second collage from the same library does not decode again.

#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

#include <functional>
#include <list>

namespace mtv {

// Decoded pictures keyed by path, file size, modification time and the size
// they were decoded at; the least recently used go first when the byte budget
// is exceeded. Safe to use from several threads.
class DecodedPhotoCache {
public:
    explicit DecodedPhotoCache(qint64 maxBytes = qint64(512) << 20);

    struct Key {
        QString path;
        qint64 fileSize = 0;
        qint64 modified = 0; // ms since the epoch
        QSize decodedSize;
        bool operator==(const Key &o) const
        {
            return path == o.path && fileSize == o.fileSize && modified == o.modified &&
                   decodedSize == o.decodedSize;
        }
    };

    QImage find(const Key &key);
    void insert(const Key &key, const QImage &image);
    void clear();
    void setMaxBytes(qint64 maxBytes);
    qint64 bytes() const;
    int hits() const;
    int misses() const;

    // The cache the program shares between collages.
    static DecodedPhotoCache &shared();

private:
    struct Entry {
        Key key;
        QImage image;
    };
    void trim();
    mutable QMutex mutex_;
    std::list<Entry> entries_; // most recently used first
    qint64 maxBytes_;
    qint64 bytes_ = 0;
    int hits_ = 0, misses_ = 0;
};

// A picture as the engine gets it.
struct LoadedPhoto {
    QImage image;      // null when the picture could not be read
    QSize fullSize;    // size of the whole picture, orientation applied
    QString error;     // why it could not be read
    bool damaged = false; // the file is damaged (error says how): no image is given
    bool fromCache = false;
};

class PhotoSource {
public:
    virtual ~PhotoSource() = default;
    // Size of the picture as shown (orientation applied) from its header;
    // invalid when it cannot be read.
    virtual QSize pictureSize(const QString &path) = 0;
    // The picture, at least as large as neededSize(full size) returns where
    // the decoder can reduce it cheaply, never larger than the picture.
    // Called from several threads at once.
    virtual LoadedPhoto load(const QString &path, const std::function<QSize(QSize)> &neededSize) = 0;
    // A collage canvas of canvasBytes is about to be made: a source that keeps decoded photos
    // shrinks its store so that the two stay within PhotoCacheBudget.
    virtual void makeRoomForCanvas(qint64 canvasBytes) { Q_UNUSED(canvasBytes); }
};

// The bytes of decoded photos worth keeping beside a canvas of canvasBytes. Canvas and cache share
// 768 MB; the cache keeps between 32 and 512 MB. At poster size the photos are too many and too
// large for any cache to hold them all, and a cache that cannot hold them gains a variant nothing.
qint64 PhotoCacheBudget(qint64 canvasBytes);

// Reads picture files through the import policy (common/ImportPolicy.h):
// regular files only, JPEG decoded at 1/2, 1/4 or 1/8 when that still covers
// the needed size, sizes and memory checked before decoding. Damaged pictures
// are not given out.
class FilePhotoSource : public PhotoSource {
public:
    explicit FilePhotoSource(DecodedPhotoCache *cache = &DecodedPhotoCache::shared());
    QSize pictureSize(const QString &path) override;
    LoadedPhoto load(const QString &path, const std::function<QSize(QSize)> &neededSize) override;
    void makeRoomForCanvas(qint64 canvasBytes) override;

private:
    DecodedPhotoCache *cache_;
};

// The reduced size a JPEG of stored size full is decoded at so that it still
// covers needed (both in stored orientation): full divided by 1, 2, 4 or 8,
// rounded up.
QSize JpegDecodeSize(QSize full, QSize needed);

} // namespace mtv
