#include "engine/FaceFinder.h"

#include "common/ImportPolicy.h"
#include "effects/CvBridge.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentMap>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace mtv {

namespace {

constexpr const char *kCacheHeader = "montavigo-faces 1";

// Path, size and modification time: a photo edited or replaced in place is searched again.
QString CacheKey(const QFileInfo &info)
{
    return info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char(' ') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

QString CacheFileName(const QString &folder, const QFileInfo &info)
{
    const QByteArray hash =
        QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + QLatin1Char('/') + QString::fromLatin1(hash) + QStringLiteral(".faces");
}

} // namespace

QString DefaultFaceCascade()
{
    return QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml");
}

QString DefaultFaceCacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/montavigo/faces");
}

QByteArray WriteFaceCacheEntry(const QString &key, const PictureFaces &faces)
{
    QByteArray out = kCacheHeader;
    out += '\n' + key.toUtf8() + '\n';
    out += QByteArray::number(faces.picture.width()) + ' ' + QByteArray::number(faces.picture.height()) +
           ' ' + QByteArray::number(faces.boxes.size()) + '\n';
    for (const QRectF &b : faces.boxes)
        out += QByteArray::number(b.x(), 'g', 6) + ' ' + QByteArray::number(b.y(), 'g', 6) + ' ' +
               QByteArray::number(b.width(), 'g', 6) + ' ' + QByteArray::number(b.height(), 'g', 6) + '\n';
    return out;
}

bool ReadFaceCacheEntry(const QByteArray &text, const QString &key, PictureFaces *faces)
{
    const QList<QByteArray> lines = text.split('\n');
    const QList<QByteArray> keyLines = key.toUtf8().split('\n');
    const int head = 1 + int(keyLines.size());
    if (lines.size() < head + 1 || lines[0] != kCacheHeader)
        return false;
    for (int i = 0; i < int(keyLines.size()); ++i)
        if (lines[1 + i] != keyLines[i])
            return false;
    const QList<QByteArray> counts = lines[head].split(' ');
    if (counts.size() != 3)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int w = counts[0].toInt(&ok1), h = counts[1].toInt(&ok2), n = counts[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || w <= 0 || h <= 0 || n < 0 || n > MaxFacesPerPicture ||
        lines.size() < head + 1 + n)
        return false;
    PictureFaces out;
    out.picture = QSize(w, h);
    for (int i = 0; i < n; ++i) {
        const QList<QByteArray> v = lines[head + 1 + i].split(' ');
        if (v.size() != 4)
            return false;
        double d[4];
        for (int k = 0; k < 4; ++k) {
            bool ok = false;
            d[k] = v[k].toDouble(&ok);
            if (!ok || !std::isfinite(d[k]) || d[k] < 0 || d[k] > 1)
                return false;
        }
        if (d[2] <= 0 || d[3] <= 0)
            return false;
        out.boxes.append(QRectF(d[0], d[1], d[2], d[3]));
    }
    *faces = std::move(out);
    return true;
}

struct FaceFinder::Detector {
    mutable QMutex lock; // one cascade, used by one search at a time
    QString file;
    bool loaded = false;
    cv::CascadeClassifier cascade;
    QString error;

    // Reading the cascade takes longer than a search: it is read for the first search only, so
    // photos answered from the cache never pay for it. Call with lock held.
    bool load()
    {
        if (loaded || !error.isEmpty())
            return loaded;
        try {
            if (!cascade.load(file.toStdString()) || cascade.empty())
                error = QStringLiteral("the detector's data file %1 cannot be read").arg(file);
        } catch (const std::exception &e) {
            error = QStringLiteral("the detector's data file %1 cannot be read (%2)")
                        .arg(file, QString::fromLocal8Bit(e.what()));
        }
        loaded = error.isEmpty();
        return loaded;
    }
};

FaceFinder::FaceFinder(const QString &cascadeFile, const QString &cacheFolder_)
    : d(std::make_unique<Detector>()), cacheFolder(cacheFolder_)
{
    d->file = cascadeFile;
    if (!QFileInfo(cascadeFile).isFile())
        d->error = QStringLiteral("the detector's data file %1 is missing").arg(cascadeFile);
}

FaceFinder::~FaceFinder() = default;

bool FaceFinder::available() const
{
    QMutexLocker locker(&d->lock);
    return d->error.isEmpty();
}

QString FaceFinder::unavailableReason() const
{
    QMutexLocker locker(&d->lock);
    return d->error;
}

int FaceFinder::searches() const
{
    QMutexLocker locker(&memoryLock);
    return searchCount;
}

QList<QRectF> FaceFinder::detect(const QImage &image)
{
    QList<QRectF> boxes;
    if (!available() || image.isNull())
        return boxes;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return boxes;
    const cv::Mat view(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                       size_t(grey.bytesPerLine()));
    cv::Mat equalised;
    std::vector<cv::Rect> found;
    try {
        cv::equalizeHist(view, equalised);
        // Faces smaller than 20 pixels at the search size are too small to matter on a collage.
        const int smallest = std::max(12, std::min(20, std::min(grey.width(), grey.height()) / 4));
        QMutexLocker locker(&d->lock);
        if (!d->load())
            return boxes;
        d->cascade.detectMultiScale(equalised, found, 1.1, 5, 0, cv::Size(smallest, smallest));
    } catch (const std::exception &) {
        return boxes;
    }
    const double w = grey.width(), h = grey.height();
    for (const cv::Rect &r : found) {
        if (int(boxes.size()) >= MaxFacesPerPicture)
            break;
        const QRectF box = QRectF(r.x / w, r.y / h, r.width / w, r.height / h) & QRectF(0, 0, 1, 1);
        if (!box.isEmpty())
            boxes.append(box);
    }
    return boxes;
}

PictureFaces FaceFinder::faces(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QString key = CacheKey(info);
    {
        QMutexLocker locker(&memoryLock);
        const auto it = memoryKey.constFind(path);
        if (it != memoryKey.constEnd() && *it == key)
            return memory.value(path);
    }
    PictureFaces result;
    const QString cacheFile = cacheFolder.isEmpty() ? QString() : CacheFileName(cacheFolder, info);
    bool cached = false;
    if (!cacheFile.isEmpty()) {
        QFile file(cacheFile);
        // A cache file is a few hundred bytes; anything larger is not ours.
        if (file.size() < 64 * 1024 && file.open(QIODevice::ReadOnly))
            cached = ReadFaceCacheEntry(file.readAll(), key, &result);
    }
    if (!cached) {
        if (!available())
            return {};
        const LoadedPicture picture =
            ReadPicture(path, QSize(FaceSearchSide, FaceSearchSide), {PictureScaling::Fit, true});
        if (picture.image.isNull())
            return {};
        result.picture = picture.fullSize.isValid() ? picture.fullSize : picture.image.size();
        result.boxes = detect(picture.image);
        // A cascade that could not be read found nothing: that is no answer to keep.
        if (!available())
            return {};
        {
            QMutexLocker locker(&memoryLock);
            ++searchCount;
        }
        // Damaged pictures are searched, but not remembered: the file may still be being written.
        if (!cacheFile.isEmpty() && !picture.damaged && QDir().mkpath(cacheFolder)) {
            QSaveFile out(cacheFile);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(WriteFaceCacheEntry(key, result));
                out.commit();
            }
        }
    }
    QMutexLocker locker(&memoryLock);
    memory.insert(path, result);
    memoryKey.insert(path, key);
    return result;
}

QHash<QString, PictureFaces> FaceFinder::facesOf(const QStringList &paths)
{
    QStringList unique = paths;
    unique.removeDuplicates();
    unique.removeAll(QString());
    const QList<PictureFaces> found = QtConcurrent::blockingMapped<QList<PictureFaces>>(
        unique, [this](const QString &p) { return faces(p); });
    QHash<QString, PictureFaces> out;
    for (int i = 0; i < int(unique.size()); ++i)
        out.insert(unique[i], found[i]);
    return out;
}

} // namespace mtv
