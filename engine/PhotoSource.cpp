/*
 * Keeps decoded pictures in a byte-bounded, least-recently-used list guarded by one mutex, and
 * hands them to the engine through FilePhotoSource. load checks the file, turns the caller's
 * needed size into a decode size, and looks the picture up under a key of absolute path, file
 * size, modification time and decode size. Only on a miss does it read the file, storing the
 * result when it is sound. makeRoomForCanvas lowers the cache budget before a canvas is made, and
 * trim then drops entries from the least recently used end.
 */
#include "engine/PhotoSource.h"

#include "common/ImportPolicy.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

namespace mtv {

DecodedPhotoCache::DecodedPhotoCache(qint64 maxBytes) : maxBytes_(maxBytes) {}

QImage DecodedPhotoCache::find(const Key &key)
{
    QMutexLocker lock(&mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            // Splicing moves the hit to the front without copying it, so the list stays ordered by
            // last use and trim evicts from the back.
            entries_.splice(entries_.begin(), entries_, it);
            ++hits_;
            return entries_.front().image;
        }
    }
    ++misses_;
    return {};
}

void DecodedPhotoCache::insert(const Key &key, const QImage &image)
{
    const qint64 size = image.sizeInBytes();
    QMutexLocker lock(&mutex_);
    // A picture larger than the whole budget is not stored, and the entries already held stay.
    if (image.isNull() || size > maxBytes_)
        return;
    // Replacing an entry under the same key takes its bytes off first, so bytes_ stays the sum of
    // the images held.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            bytes_ -= it->image.sizeInBytes();
            entries_.erase(it);
            break;
        }
    }
    entries_.push_front({key, image});
    bytes_ += size;
    trim();
}

void DecodedPhotoCache::trim()
{
    // Runs with the mutex already held by insert or setMaxBytes.
    while (bytes_ > maxBytes_ && !entries_.empty()) {
        bytes_ -= entries_.back().image.sizeInBytes();
        entries_.pop_back();
    }
}

void DecodedPhotoCache::clear()
{
    QMutexLocker lock(&mutex_);
    entries_.clear();
    bytes_ = 0;
    hits_ = misses_ = 0;
}

void DecodedPhotoCache::setMaxBytes(qint64 maxBytes)
{
    QMutexLocker lock(&mutex_);
    maxBytes_ = maxBytes;
    trim();
}

qint64 DecodedPhotoCache::bytes() const
{
    QMutexLocker lock(&mutex_);
    return bytes_;
}

int DecodedPhotoCache::hits() const
{
    QMutexLocker lock(&mutex_);
    return hits_;
}

int DecodedPhotoCache::misses() const
{
    QMutexLocker lock(&mutex_);
    return misses_;
}

DecodedPhotoCache &DecodedPhotoCache::shared()
{
    static DecodedPhotoCache cache;
    return cache;
}

QSize JpegDecodeSize(QSize full, QSize needed)
{
    return JpegReducedSize(full, needed);
}

qint64 PhotoCacheBudget(qint64 canvasBytes)
{
    constexpr qint64 MB = qint64(1) << 20;
    // For a 300 MB canvas the cache keeps 468 MB; for 100 MB, 668 MB is clamped to 512 MB; for 800
    // MB the negative result becomes 32 MB.
    return std::clamp(768 * MB - std::max<qint64>(0, canvasBytes), 32 * MB, 512 * MB);
}

FilePhotoSource::FilePhotoSource(DecodedPhotoCache *cache) : cache_(cache) {}

void FilePhotoSource::makeRoomForCanvas(qint64 canvasBytes)
{
    if (cache_)
        cache_->setMaxBytes(PhotoCacheBudget(canvasBytes));
}

QSize FilePhotoSource::pictureSize(const QString &path)
{
    const PictureCheck check = CheckPictureFile(path);
    return check.ok() ? check.size : QSize();
}

LoadedPhoto FilePhotoSource::load(const QString &path, const std::function<QSize(QSize)> &neededSize)
{
    LoadedPhoto out;
    const PictureCheck check = CheckPictureFile(path);
    if (!check.ok()) {
        out.error = check.error;
        return out;
    }
    out.fullSize = check.size;
    // Only JPEG reduces while decoding; other formats are read whole and resampled by us, with our
    // filter.
    const QSize needed = neededSize ? neededSize(check.size) : QSize();
    const QSize decode = PictureDecodeSize(check, needed);

    const QFileInfo info(path);
    // A changed size or modification time gives a new key, so an edited file misses; the decode
    // size in the key keeps each scale of a file as its own entry.
    DecodedPhotoCache::Key key{info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch(),
                               decode};
    if (cache_) {
        QImage cached = cache_->find(key);
        if (!cached.isNull()) {
            out.image = std::move(cached);
            out.fromCache = true;
            return out;
        }
    }
    LoadedPicture picture = ReadPicture(path, needed);
    // Failed and damaged reads are not cached, so a later load reads the file again.
    if (picture.image.isNull() || picture.damaged) {
        // A damaged photo is left out rather than drawn with its grey or garbled part.
        out.damaged = picture.damaged;
        out.error = picture.error;
        return out;
    }
    if (cache_)
        cache_->insert(key, picture.image);
    out.image = std::move(picture.image);
    return out;
}

} // namespace mtv
