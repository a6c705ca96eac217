#pragma once
// Thumbnails made off the user-interface thread, with a bounded cache.
//
//   ThumbnailLoader &loader = ThumbnailLoader::shared();   // or an instance of your own
//   connect(&loader, &ThumbnailLoader::loaded, this, &Me::onLoaded);   // on the loader's thread;
//                                                     // owner arrives as quintptr(this)
//   loader.request(this, ticket, path, 120);   // returns at once; decoding runs on the loader's pool
//   ...onLoaded(owner, ticket, result): result.key names the cache entry; result.image is the picture
//   loader.lookup(result.key) later gives the picture back while the cache still holds it.
//
// Decoding goes through the import policy (common/ImportPolicy.h): regular files only (never a FIFO
// or a device), format decided by content (a PNG named .jpg reads), sizes checked before decoding,
// EXIF orientation applied. For a JPEG the camera's EXIF thumbnail is taken when it is large enough
// and has the picture's shape; otherwise libjpeg decodes at 1/2..1/8 scale. The thumbnail fits a
// square of the requested side (in device pixels) and keeps the aspect ratio; originalSize is the
// picture's size as displayed (after orientation). A damaged picture gives what could be decoded,
// with damaged set and the decoder's complaint in error.
//
// Cache: least recently used entries go first once the images' bytes pass the budget (128 MB by
// default). Keys hold path, file size, modification time and side, so a changed file is decoded
// again. All public functions are thread-safe; signals come on the thread the loader lives in.

#include "common/ImportPolicy.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <list>

namespace mtv {

struct ThumbnailKey {
    QString path;
    qint64 fileSize = -1;
    qint64 modified = 0; // ms since the epoch
    int side = 0;

    bool isValid() const { return side > 0 && fileSize >= 0; }
    friend bool operator==(const ThumbnailKey &a, const ThumbnailKey &b)
    {
        return a.side == b.side && a.fileSize == b.fileSize && a.modified == b.modified && a.path == b.path;
    }
};
size_t qHash(const ThumbnailKey &k, size_t seed = 0) noexcept;

struct ThumbnailResult {
    ThumbnailKey key; // invalid when the file could not be examined
    QImage image;     // null when decoding failed
    QSize originalSize;
    QString error;        // why image is null, or how the picture is damaged
    bool damaged = false; // image shows a damaged file as far as it could be decoded
    bool ok() const { return !image.isNull(); }
};

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxSide = MaxPictureSide;
    static constexpr qint64 MaxPixels = MaxPicturePixels;
    static constexpr qint64 DefaultBudgetBytes = 128LL * 1024 * 1024;

    explicit ThumbnailLoader(QObject *parent = nullptr);
    ~ThumbnailLoader() override;

    // The process-wide loader the thumbnail lists share, so one budget bounds them all.
    static ThumbnailLoader &shared();

    // Queues a thumbnail of at most side x side device pixels. The newest request is served first
    // (the rows the user looks at now). The answer comes by loaded(quintptr(owner), ticket, ...).
    void request(const void *owner, quint64 ticket, const QString &path, int side);
    // Drops the owner's requests that have not started yet; returns their tickets.
    QList<quint64> cancelPending(const void *owner);

    // The cached picture for key, or a null image; a hit counts as a use.
    QImage lookup(const ThumbnailKey &key, QSize *originalSize = nullptr);

    // Decodes on the calling thread, without the cache: the routine the pool runs.
    static ThumbnailResult decode(const QString &path, int side);

    void setBudget(qint64 bytes);
    qint64 budget() const;
    qint64 cachedBytes() const;
    // The most the cache has held since it was created or the mark was reset.
    qint64 peakBytes() const;
    void resetPeak();
    void clearCache();

    // Decoder for files Qt's readers do not take (video frames, later). Runs on pool threads.
    using ExternalDecoder =
        std::function<bool(const QString &path, int side, QImage *thumb, QSize *original)>;
    static void setExternalDecoder(ExternalDecoder decoder);
    // The decoder installed now, so a new one can hand on what it does not take.
    static ExternalDecoder externalDecoder();

    // Waits until no request is queued or running (tests and benchmarks).
    void waitForIdle();

signals:
    // owner is the requester's address as given to request().
    void loaded(quintptr owner, quint64 ticket, const mtv::ThumbnailResult &result);

private:
    struct Job {
        const void *owner;
        quint64 ticket;
        QString path;
        int side;
    };
    struct Entry {
        ThumbnailKey key;
        QImage image;
        QSize originalSize;
    };
    void runJobs();
    void storeLocked(const ThumbnailKey &key, const QImage &image, QSize originalSize);
    void evictLocked();

    mutable QMutex mutex_;
    std::deque<Job> pending_;
    int runners_ = 0;
    bool stopping_ = false;
    // Most recently used at the front.
    std::list<Entry> entries_;
    QHash<ThumbnailKey, std::list<Entry>::iterator> index_;
    qint64 budget_ = DefaultBudgetBytes;
    qint64 bytes_ = 0;
    qint64 peak_ = 0;
    QThreadPool pool_;
};

} // namespace mtv

Q_DECLARE_METATYPE(mtv::ThumbnailResult)
