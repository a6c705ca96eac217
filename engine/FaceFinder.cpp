#include "engine/FaceFinder.h"

#include "common/ImportPolicy.h"
#include "common/ProgramPlugin.h"
#include "engine/FacePluginApi.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace mtv {

namespace {

// The number changes with the detector: photos searched by an earlier one are searched again.
constexpr const char *kCacheHeader = "montavigo-faces 2";

ProgramPlugin &Plugin()
{
    static ProgramPlugin plugin(
        FacePluginFileName, FacePluginEntryName,
        [](void (*entry)()) -> const void * {
            const auto *api = static_cast<const FacePluginApi *>(reinterpret_cast<FacePluginEntry>(entry)());
            const bool fits = api && api->version == FacePluginApiVersion && api->apiSize == sizeof(FacePluginApi);
            return fits ? api : nullptr;
        },
        QStringLiteral("face support"), QStringLiteral("a face plugin"));
    return plugin;
}

// The plugin, loaded on the first call; null with the reason in *error when it cannot be.
const FacePluginApi *PluginApi(QString *error)
{
    return static_cast<const FacePluginApi *>(Plugin().api(error));
}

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

const QString FacePluginFileName = QStringLiteral("libmontavigo-faces.so");

QString FaceCacheFile(const QString &cacheFolder, const QString &path)
{
    return CacheFileName(cacheFolder, QFileInfo(path));
}

QString FaceCacheKey(const QString &path)
{
    return CacheKey(QFileInfo(path));
}

void UseFacePluginFile(const QString &path)
{
    Plugin().useFile(path);
}

QStringList DefaultFaceDetectorFiles()
{
    return {QStringLiteral("/usr/share/opencv4/lbpcascades/lbpcascade_frontalface.xml"),
            QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml")};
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
    mutable QMutex lock;
    QStringList files;
    const FacePluginApi *api = nullptr;
    QString error;
    bool read = false;        // one detector was made from the file
    std::vector<void *> idle; // detectors not searching now: one search uses one at a time

    ~Detector()
    {
        for (void *detector : idle)
            api->deleteDetector(detector);
    }

    // A detector for one search, made on first need: reading the data takes longer than a
    // search, so photos answered from the cache never pay for it. Null when the data is
    // unusable, with the reason in error.
    void *take()
    {
        {
            QMutexLocker locker(&lock);
            if (!error.isEmpty())
                return nullptr;
            if (!idle.empty()) {
                void *detector = idle.back();
                idle.pop_back();
                return detector;
            }
        }
        std::vector<QByteArray> names;
        std::vector<const char *> pointers;
        for (const QString &file : files)
            names.push_back(QFile::encodeName(file));
        for (const QByteArray &name : names)
            pointers.push_back(name.constData());
        char why[512] = {};
        void *detector = api->newDetector(pointers.data(), int(pointers.size()), why, sizeof why);
        QMutexLocker locker(&lock);
        if (!detector && !read && error.isEmpty())
            error = QStringLiteral("the detector's data cannot be read (%1)").arg(QString::fromUtf8(why));
        read = read || detector;
        return detector;
    }

    void give(void *detector)
    {
        QMutexLocker locker(&lock);
        idle.push_back(detector);
    }
};

struct FaceFinder::Pending {
    QMutex lock;
    QWaitCondition doneSignal;
    bool done = false;
    PictureFaces result;
};

FaceFinder::FaceFinder(const QStringList &detectorFiles, const QString &cacheFolder_)
    : d(std::make_unique<Detector>()), cacheFolder(cacheFolder_)
{
    d->files = detectorFiles;
    QString why;
    d->api = PluginApi(&why);
    if (!d->api)
        d->error = why;
    for (const QString &file : detectorFiles)
        if (d->error.isEmpty() && !QFileInfo(file).isFile())
            d->error = QStringLiteral("the detector's data file %1 is missing").arg(file);
    if (d->error.isEmpty() && (detectorFiles.isEmpty() || detectorFiles.size() > 2))
        d->error = QStringLiteral("the detector needs one or two data files");
    background.setMaxThreadCount(1);
}

FaceFinder::~FaceFinder()
{
    background.clear();
    background.waitForDone();
}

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
    void *detector = d->take();
    if (!detector)
        return boxes;
    // Faces narrower than 34 pixels at the search size (7 % of its longer side) are too small
    // to matter on a collage, and looking for them would double the search's time.
    const int smallest = std::clamp(std::min(grey.width(), grey.height()) / 4, 12, 34);
    std::vector<int> found(4 * size_t(MaxFacesPerPicture));
    const int n = d->api->detect(detector, grey.constBits(), grey.width(), grey.height(),
                                 int(grey.bytesPerLine()), smallest, found.data(), MaxFacesPerPicture);
    d->give(detector);
    const double w = grey.width(), h = grey.height();
    for (int i = 0; i < n; ++i) {
        const int *r = &found[4 * size_t(i)];
        const QRectF box = QRectF(r[0] / w, r[1] / h, r[2] / w, r[3] / h) & QRectF(0, 0, 1, 1);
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
    std::shared_ptr<Pending> mine, theirs;
    {
        QMutexLocker locker(&memoryLock);
        const auto it = memoryKey.constFind(path);
        if (it != memoryKey.constEnd() && *it == key)
            return memory.value(path);
        theirs = pending.value(path);
        if (!theirs) {
            mine = std::make_shared<Pending>();
            pending.insert(path, mine);
        }
    }
    if (theirs) {
        QMutexLocker locker(&theirs->lock);
        while (!theirs->done)
            theirs->doneSignal.wait(&theirs->lock);
        return theirs->result;
    }
    const PictureFaces result = lookUp(path, info, key);
    {
        QMutexLocker locker(&memoryLock);
        pending.remove(path);
    }
    QMutexLocker locker(&mine->lock);
    mine->result = result;
    mine->done = true;
    mine->doneSignal.wakeAll();
    return result;
}

PictureFaces FaceFinder::lookUp(const QString &path, const QFileInfo &info, const QString &key)
{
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
        // A detector that could not be read found nothing: that is no answer to keep.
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

void FaceFinder::searchInBackground(const QStringList &paths)
{
    if (!available())
        return;
    for (const QString &path : paths)
        if (!path.isEmpty())
            background.start([this, path] {
                // A smaller share of the processor (nice 10, for this thread only on Linux):
                // thumbnails and the window go first. Not the least share: a collage started now
                // waits for the photo this thread is searching, and at nice 19 a busy machine
                // would starve that wait. A thread priority would do nothing here, as the normal
                // scheduling class has only one.
                setpriority(PRIO_PROCESS, id_t(gettid()), 10);
                faces(path);
            });
}

void FaceFinder::stopBackgroundSearch()
{
    background.clear();
}

void FaceFinder::waitForBackgroundSearch()
{
    background.waitForDone();
}

} // namespace mtv
