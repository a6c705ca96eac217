/*
 * Decodes thumbnails on a thread pool and keeps them in a byte-bounded least-recently-used cache.
 * request() pushes jobs onto pending_ and starts runners up to the pool's thread count; each
 * runner pops the newest job, answers from the cache when the file's size and time still match,
 * else calls decode() and stores the result, then emits loaded on the loader's thread through a
 * queued call. mutex_ guards the queue, runner count, stop flag and cache, while the external
 * decoder is process-wide under its own mutex. The destructor stops the runners and waits for
 * them.
 */
#include "common/ThumbnailLoader.h"

#include "common/ExifReader.h"
#include "common/ImportPolicy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace mtv {

Q_LOGGING_CATEGORY(lcThumbs, "montavigo.thumbnails")

namespace {

// Shared by every loader, so it is guarded apart from each instance's mutex_.
QMutex g_decoderMutex;
ThumbnailLoader::ExternalDecoder g_externalDecoder;

// Returns a copy so the decoder runs on a pool thread without holding the mutex.
ThumbnailLoader::ExternalDecoder ExternalDecoderCopy()
{
    QMutexLocker lock(&g_decoderMutex);
    return g_externalDecoder;
}

// Picks premultiplied ARGB32 for images with alpha and RGB32 otherwise, converting only when the
// format differs.
QImage ForDrawing(QImage image)
{
    const QImage::Format f =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == f ? image : image.convertToFormat(f);
}

// The thumbnail a camera stores in the EXIF block of its JPEGs, used only when it is at least as
// large as needed and has the picture's shape (some cameras letterbox it). Reading a few kilobytes
// instead of decoding megapixels makes a camera folder's thumbnails appear at once. Returns the
// thumbnail scaled to target, in stored orientation; null when there is none to use.
QImage ExifThumbnail(const QString &path, QSize stored, QSize target)
{
    const QByteArray bytes = ReadExif(path, ExifPart::Thumbnail).thumbnail;
    if (bytes.isEmpty())
        return {};
    const LoadedPicture embedded = ReadPictureData(bytes);
    const QImage &thumb = embedded.image;
    if (!embedded.ok() || thumb.width() < target.width() || thumb.height() < target.height())
        return {};
    const double wanted = double(stored.width()) / stored.height();
    const double shape = double(thumb.width()) / thumb.height();
    // The shapes must agree within 2%: a 4000x3000 picture wants 1.333, so a 160x120 thumbnail
    // passes, while a letterboxed 160x106 (1.509) differs by 0.176, more than 0.027, and is
    // rejected.
    if (std::abs(shape - wanted) > 0.02 * wanted)
        return {};
    return thumb.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Applies an EXIF orientation the way the picture readers do: mirror and flip, then a quarter
// turn clockwise.
QImage Oriented(const QImage &image, QImageIOHandler::Transformations t)
{
    QImage out =
        image.mirrored(t & QImageIOHandler::TransformationMirror, t & QImageIOHandler::TransformationFlip);
    if (t & QImageIOHandler::TransformationRotate90)
        out = out.transformed(QTransform().rotate(90));
    return out;
}

} // namespace

size_t qHash(const ThumbnailKey &k, size_t seed) noexcept
{
    // Hashes the same four fields operator== compares, so equal keys hash equally.
    return qHashMulti(seed, k.path, k.fileSize, k.modified, k.side);
}

ThumbnailLoader::ThumbnailLoader(QObject *parent) : QObject(parent)
{
    // Registration lets ThumbnailResult travel through the queued call in runJobs.
    qRegisterMetaType<mtv::ThumbnailResult>();
    // At least two threads, even where idealThreadCount reports one or fewer.
    pool_.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        QMutexLocker lock(&mutex_);
        // With stopping_ set, runners leave at their next turn and new requests are dropped;
        // waitForDone then waits for decodes already under way.
        stopping_ = true;
        pending_.clear();
    }
    pool_.waitForDone();
}

ThumbnailLoader &ThumbnailLoader::shared()
{
    static ThumbnailLoader loader;
    return loader;
}

void ThumbnailLoader::request(const void *owner, quint64 ticket, const QString &path, int side)
{
    QMutexLocker lock(&mutex_);
    if (stopping_)
        return;
    // Pushed at the back and taken from the back by runJobs, so the newest request is served
    // first. A side below 1 becomes 1.
    pending_.push_back({owner, ticket, path, std::max(1, side)});
    // A new runner starts only while fewer run than the pool allows; otherwise a running one picks
    // the job up.
    if (runners_ < pool_.maxThreadCount()) {
        ++runners_;
        pool_.start([this] { runJobs(); });
    }
}

QList<quint64> ThumbnailLoader::cancelPending(const void *owner)
{
    QList<quint64> tickets;
    QMutexLocker lock(&mutex_);
    // Only jobs still queued go; a job a runner has already taken still answers through loaded.
    auto keep = std::remove_if(pending_.begin(), pending_.end(), [&](const Job &j) {
        if (j.owner != owner)
            return false;
        tickets.append(j.ticket);
        return true;
    });
    pending_.erase(keep, pending_.end());
    return tickets;
}

void ThumbnailLoader::runJobs()
{
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&mutex_);
            // runners_ drops under the same lock as the emptiness test, so a request arriving just
            // after sees the lower count and starts a new runner; no queued job is left without
            // one.
            if (pending_.empty() || stopping_) {
                --runners_;
                return;
            }
            job = std::move(pending_.back());
            pending_.pop_back();
        }
        ThumbnailResult result;
        const QFileInfo info(job.path);
        if (info.isFile()) {
            // The key uses the file's current size and modification time, so an edited file misses
            // the cache and is decoded again.
            const ThumbnailKey key{job.path, info.size(), info.lastModified().toMSecsSinceEpoch(), job.side};
            QMutexLocker lock(&mutex_);
            auto it = index_.find(key);
            if (it != index_.end()) {
                result.key = key;
                // This hit reads through index_ and leaves the entry's place in the recency order
                // as it is, unlike lookup().
                result.image = (*it)->image;
                result.originalSize = (*it)->originalSize;
            }
        }
        if (result.image.isNull()) {
            // Decoding runs without the mutex, so other runners and callers are not held up. Only
            // results with an image are stored, damaged ones included.
            result = decode(job.path, job.side);
            if (result.ok()) {
                QMutexLocker lock(&mutex_);
                storeLocked(result.key, result.image, result.originalSize);
            }
        }
        // The result is copied into the lambda and emitted on the thread the loader lives in;
        // owner travels as an integer.
        QMetaObject::invokeMethod(
            this,
            [this, owner = quintptr(job.owner), ticket = job.ticket, result] {
                emit loaded(owner, ticket, result);
            },
            Qt::QueuedConnection);
    }
}

ThumbnailResult ThumbnailLoader::decode(const QString &path, int side)
{
    ThumbnailResult r;
    side = std::max(1, side);
    QFile file;
    // When the file cannot be opened as a regular file, r.key stays invalid and r.error says why.
    if (!OpenRegularFile(path, file, &r.error))
        return r;
    const QFileInfo info(path);
    r.key = {path, info.size(), info.lastModified().toMSecsSinceEpoch(), side};

    const PictureCheck check = CheckPictureFile(path);
    if (check.format == PictureFormat::None) {
        // The external decoder is tried only for files no built-in reader recognised, with the
        // file closed first. If it declines or returns a null image, the check's error is reported
        // below.
        if (ExternalDecoder external = ExternalDecoderCopy()) {
            file.close();
            QImage thumb;
            QSize original;
            if (external(path, side, &thumb, &original) && !thumb.isNull()) {
                r.image = ForDrawing(thumb);
                r.originalSize = original;
                return r;
            }
        }
    }
    if (!check.ok()) {
        r.error = check.error;
        return r;
    }
    r.originalSize = check.size;

    // The fitted size is in stored orientation; a square box makes the rotation irrelevant.
    const PictureReadOptions fast{PictureScaling::Fit, true};
    if (check.format == PictureFormat::Jpeg) {
        // The target box is side x side; ExifThumbnail returns the stored orientation, which
        // Oriented then turns as displayed.
        const QSize target = PictureDecodeSize(check, QSize(side, side), fast);
        const QImage small = ExifThumbnail(path, check.storedSize, target);
        if (!small.isNull()) {
            r.image = ForDrawing(Oriented(small, check.transformation));
            return r;
        }
    }
    const LoadedPicture picture = ReadPicture(path, QSize(side, side), fast);
    if (picture.image.isNull()) {
        r.error = picture.error;
        qCDebug(lcThumbs) << "cannot decode" << path << r.error;
        return r;
    }
    // A damaged picture still shows what could be read, marked as such.
    r.damaged = picture.damaged;
    if (picture.damaged)
        r.error = picture.error;
    r.image = picture.image;
    return r;
}

QImage ThumbnailLoader::lookup(const ThumbnailKey &key, QSize *originalSize)
{
    QMutexLocker lock(&mutex_);
    auto it = index_.find(key);
    if (it == index_.end())
        return {};
    // splice moves the node to the front without invalidating iterators, so index_ entries stay
    // valid.
    entries_.splice(entries_.begin(), entries_, *it);
    if (originalSize)
        *originalSize = entries_.front().originalSize;
    return entries_.front().image;
}

void ThumbnailLoader::storeLocked(const ThumbnailKey &key, const QImage &image, QSize originalSize)
{
    auto it = index_.find(key);
    if (it != index_.end()) {
        // Storing an existing key replaces its entry and takes back its bytes first, so bytes_
        // counts each key once.
        bytes_ -= (*it)->image.sizeInBytes();
        entries_.erase(*it);
        index_.erase(it);
    }
    entries_.push_front({key, image, originalSize});
    index_.insert(key, entries_.begin());
    bytes_ += image.sizeInBytes();
    evictLocked();
    // The peak is taken after eviction, so it records what the cache kept, not the momentary
    // total.
    peak_ = std::max(peak_, bytes_);
}

void ThumbnailLoader::evictLocked()
{
    // The newest entry always stays, even when it alone passes the budget.
    while (bytes_ > budget_ && entries_.size() > 1) {
        const Entry &last = entries_.back();
        bytes_ -= last.image.sizeInBytes();
        // The index entry goes before pop_back because last refers into the node being removed.
        index_.remove(last.key);
        entries_.pop_back();
    }
}

void ThumbnailLoader::setBudget(qint64 bytes)
{
    QMutexLocker lock(&mutex_);
    // A negative budget counts as 0, which leaves only the newest entry.
    budget_ = std::max<qint64>(0, bytes);
    evictLocked();
}

qint64 ThumbnailLoader::budget() const
{
    QMutexLocker lock(&mutex_);
    return budget_;
}

qint64 ThumbnailLoader::cachedBytes() const
{
    QMutexLocker lock(&mutex_);
    return bytes_;
}

qint64 ThumbnailLoader::peakBytes() const
{
    QMutexLocker lock(&mutex_);
    return peak_;
}

void ThumbnailLoader::resetPeak()
{
    QMutexLocker lock(&mutex_);
    // The mark restarts from the current size, not from zero.
    peak_ = bytes_;
}

void ThumbnailLoader::clearCache()
{
    QMutexLocker lock(&mutex_);
    entries_.clear();
    index_.clear();
    // The peak mark is left as it is.
    bytes_ = 0;
}

void ThumbnailLoader::setExternalDecoder(ExternalDecoder decoder)
{
    QMutexLocker lock(&g_decoderMutex);
    // Static: the decoder changes for every loader at once.
    g_externalDecoder = std::move(decoder);
}

ThumbnailLoader::ExternalDecoder ThumbnailLoader::externalDecoder()
{
    return ExternalDecoderCopy();
}

void ThumbnailLoader::waitForIdle()
{
    // Returns once every runner has left runJobs, which each does when the queue is empty.
    pool_.waitForDone();
}

} // namespace mtv
