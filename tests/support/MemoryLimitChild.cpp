// Child process of tst_memorylimit: makes a shape collage with a background
// picture and saves it in every format under an address-space limit, the way
// a machine short of memory stops a poster.
//
//   mtv_memorylimit_child <photo folder> <width> <height> <extra MB> <out folder>
//
// The limit is the address space the process holds once its libraries are
// loaded, plus <extra MB>. Exit code 0: collage and files done; 1: the collage
// or a save failed (the reason on stderr); 2: bad arguments.

#include "common/MemoryTuning.h"
#include "common/SystemInfo.h"
#include "engine/LayerCompositor.h"
#include "engine/PhotoSource.h"
#include "engine/ShapeCollage.h"
#include "output/OutputFormats.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

using namespace mtv;

namespace {

qint64 AddressSpaceBytes()
{
    const qint64 kib = OwnStatusKibibytes("VmSize");
    return kib < 0 ? -1 : kib * 1024;
}

int Fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    KeepPictureBuffersForReuse();
    // One allocator arena: the limit then measures what the engine allocates,
    // not the address space the allocator reserves for each thread.
    mallopt(M_ARENA_MAX, 1);
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6)
        return 2;
    const QDir photos(a[1]);
    const int width = a[2].toInt(), height = a[3].toInt();
    const qint64 extra = a[4].toLongLong() << 20;
    const QString out = a[5];

    QStringList files;
    for (const QString &name : photos.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        files << photos.filePath(name);
    const QImage background(photos.filePath(QStringLiteral("background.png")));
    if (files.isEmpty() || background.isNull())
        return 2;

    ShapeCollageInput in;
    in.options.amount = int(files.size());
    in.options.frame = 2;
    in.options.effect = 4;
    in.options.shadeIntensity = 40;
    in.options.maxRotation = 20;
    in.collageWidth = width;
    in.collageHeight = height;
    in.layoutWidth = 200;
    in.layoutHeight = 200 * height / width;
    QImage shape(160, in.layoutHeight - 20, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.setBrush(Qt::black);
    p.drawEllipse(shape.rect());
    p.end();
    in.shapePicture = shape;
    in.shapePosition = QPoint(20, 10);
    in.shapeDisplaySize = shape.size();
    in.libraryFiles = files;
    in.seed = 16;

    // The first photo is read before the limit so that the decoder's libraries count in the start.
    DecodedPhotoCache cache;
    FilePhotoSource source(&cache);
    if (source.load(files.first(), {}).image.isNull())
        return Fail(QStringLiteral("the photos cannot be read"));
    cache.clear();
    ReturnFreedMemory();
    const qint64 start = AddressSpaceBytes();
    const rlimit limit{rlim_t(start + extra), rlim_t(start + extra)};
    if (start <= 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        return Fail(QStringLiteral("no address-space limit could be set"));

    PlainBackground layers(background, ResampleFilter::Triangle);
    CollageControl control;
    control.threads = 2;
    QStringList log;
    control.log = [&log](const QString &line) { log << line; };
    CollageResult result = CreateShapeCollage(in, layers, source, control, [] { return true; });
    const bool warned = std::any_of(log.begin(), log.end(),
                                    [](const QString &l) { return l.contains(QLatin1String("Warning")); });
    if (result.outcome != CollageOutcome::Completed || result.image.isNull() || warned)
        return Fail(QStringLiteral("the collage did not complete: %1").arg(log.join(QStringLiteral("; "))));
    const QList<CollageFormat> formats = {CollageFormat::Jpeg, CollageFormat::Png, CollageFormat::Tiff,
                                          CollageFormat::Bmp};
    for (CollageFormat format : formats) {
        QString error;
        if (!SaveCollageImage(result.image, out + QStringLiteral("/collage") + ExtensionFor(format), format,
                              80, 480, &error))
            return Fail(error);
    }
    return 0;
}
