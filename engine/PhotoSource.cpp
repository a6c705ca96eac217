#include "engine/PhotoSource.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>

#include <algorithm>

namespace mtv {

DecodedPhotoCache::DecodedPhotoCache(qint64 maxBytes) : maxBytes_(maxBytes) {}

QImage DecodedPhotoCache::find(const Key &key)
{
    QMutexLocker lock(&mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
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
    if (image.isNull() || size > maxBytes_)
        return;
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
    for (int div : {8, 4, 2}) {
        const QSize reduced((full.width() + div - 1) / div, (full.height() + div - 1) / div);
        if (reduced.width() >= needed.width() && reduced.height() >= needed.height())
            return reduced;
    }
    return full;
}

FilePhotoSource::FilePhotoSource(DecodedPhotoCache *cache, int maxMegabytes)
    : cache_(cache), maxMegabytes_(maxMegabytes)
{
}

namespace {

bool Transposes(QImageIOHandler::Transformations t) { return t & QImageIOHandler::TransformationRotate90; }

} // namespace

QSize FilePhotoSource::pictureSize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QImageReader reader(path);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    return Transposes(reader.transformation()) ? stored.transposed() : stored;
}

LoadedPhoto FilePhotoSource::load(const QString &path, const std::function<QSize(QSize)> &neededSize)
{
    LoadedPhoto out;
    const QFileInfo info(path);
    if (!info.exists()) {
        out.error = QStringLiteral("file not found");
        return out;
    }
    if (!info.isFile()) {
        out.error = QStringLiteral("not a regular file");
        return out;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(maxMegabytes_);
    const QSize stored = reader.size();
    const bool transposed = Transposes(reader.transformation());
    QSize decode;
    if (stored.isValid()) {
        out.fullSize = transposed ? stored.transposed() : stored;
        // Only JPEG reduces while decoding; other formats are read whole and
        // resampled by us, with our filter.
        if (reader.format() == "jpeg" && neededSize) {
            QSize needed = neededSize(out.fullSize);
            if (transposed)
                needed.transpose();
            decode = JpegDecodeSize(stored, needed);
            if (decode != stored)
                reader.setScaledSize(decode);
            else
                decode = QSize();
        }
    }

    DecodedPhotoCache::Key key{info.absoluteFilePath(), info.size(),
                               info.lastModified().toMSecsSinceEpoch(), decode};
    if (cache_) {
        QImage cached = cache_->find(key);
        if (!cached.isNull()) {
            out.image = std::move(cached);
            out.fromCache = true;
            return out;
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        out.error = reader.errorString();
        return out;
    }
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (!out.fullSize.isValid())
        out.fullSize = image.size();
    if (cache_)
        cache_->insert(key, image);
    out.image = std::move(image);
    return out;
}

} // namespace mtv
