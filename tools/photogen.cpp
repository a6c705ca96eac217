// Benchmark helper.
//   mtv_photogen make OUTDIR COUNT [WIDTH HEIGHT]
//       writes COUNT photo-like JPEGs (every fourth one portrait): smooth
//       gradients, soft blobs and sensor-like noise, so they compress and
//       decode like camera pictures.
//   mtv_photogen project BASE shape|artwork [a1|poster] PHOTO...
//       writes BASE.xml and BASE.psd: an A3 shape collage over a drawn oval
//       (round frames, shadows, an effect), or an A3 artwork collage of ten
//       photo layers (turned, framed, shaded) from the first ten photos.
//       a1: the same on A1; poster: A1 with the sepia effect and the first
//       photo as the background picture, filling the page.
//   mtv_photogen floor LIST NEEDED OUTW OUTH OUT.jpg [THREADS]
//       the least work any collage of those photos needs: decode each file
//       of the list at the reduced JPEG scale that still covers NEEDED pixels
//       on its shorter side, then encode one OUTW x OUTH picture.
//   mtv_photogen save IN OUT [JPEG-QUALITY]
//       reads IN as the collage canvas (RGB32) and writes it with the
//       program's writer (format by OUT's extension, 480 dpi); prints the
//       wall and CPU seconds the write took and how far it raised the peak
//       memory (MB) beyond the canvas already held.

#include "common/SystemInfo.h"
#include "engine/MosaicCollage.h"
#include "engine/PhotoSource.h"
#include "layout/ProjectFile.h"
#include "layout/PsdFile.h"
#include "output/OutputFormats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <cmath>
#include <ctime>
#include <cstdio>

namespace {

QImage PhotoLike(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_RGB32);
    const double cx = rng.bounded(w), cy = rng.bounded(h), r2 = double(w) * h / 6.0;
    const int tone = rng.bounded(120);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        quint32 noise = rng.generate();
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int((noise >> 24) & 15) - 8;
            const double d = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r2;
            const int glow = int(120.0 * std::exp(-d));
            const int r = std::clamp(40 + tone + 100 * x / w + glow + n, 0, 255);
            const int g = std::clamp(60 + 120 * y / h + glow / 2 + n, 0, 255);
            const int b =
                std::clamp(200 - tone - 90 * x / w + int(30 * std::sin(x / 37.0 + y / 53.0)) + n, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return img;
}

int Make(const QStringList &a)
{
    if (a.size() < 2)
        return 2;
    const QString dir = a[0];
    const int count = a[1].toInt();
    const int w = a.size() > 3 ? a[2].toInt() : 4000, h = a.size() > 3 ? a[3].toInt() : 3000;
    QDir().mkpath(dir);
    QList<int> indexes;
    for (int i = 0; i < count; ++i)
        indexes << i;
    QtConcurrent::blockingMap(indexes, [&](int i) {
        const QString path = QStringLiteral("%1/photo%2.jpg").arg(dir).arg(i + 1, 4, 10, QLatin1Char('0'));
        if (QFileInfo::exists(path)) // made by an earlier run: only the missing ones are made
            return;
        const bool portrait = i % 4 == 3;
        const QImage img = PhotoLike(portrait ? h : w, portrait ? w : h, quint32(1000 + i));
        img.save(path, "JPEG", 90);
    });
    return 0;
}

int Floor(const QStringList &a)
{
    if (a.size() < 5)
        return 2;
    QFile list(a[0]);
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    QStringList files;
    for (const QByteArray &line : list.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            files << QString::fromUtf8(line.trimmed());
    const int needed = a[1].toInt();
    if (a.size() > 5)
        QThreadPool::globalInstance()->setMaxThreadCount(a[5].toInt());
    const QList<QImage> decoded =
        QtConcurrent::blockingMapped<QList<QImage>>(files, [needed](const QString &path) {
            QImageReader reader(path);
            const QSize full = reader.size();
            const QSize want = full.scaled(needed, needed, Qt::KeepAspectRatioByExpanding);
            reader.setScaledSize(mtv::JpegDecodeSize(full, want));
            const QImage img = reader.read();
            if (img.isNull())
                std::fprintf(stderr, "cannot decode %s\n", qPrintable(path));
            return img;
        });
    // Encoding photo content costs what encoding a collage costs; a blank page would not.
    QImage out(a[2].toInt(), a[3].toInt(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    int x = 0, y = 0, rowHeight = 0;
    for (int i = 0; !decoded.isEmpty() && y < out.height(); i = (i + 1) % int(decoded.size())) {
        const QImage &img = decoded[i];
        if (img.isNull())
            break;
        p.drawImage(x, y, img);
        rowHeight = std::max(rowHeight, img.height());
        x += img.width();
        if (x >= out.width()) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
    }
    p.end();
    return out.save(a[4], "JPEG", 80) ? 0 : 1;
}

qint64 PeakKB() { return std::max<qint64>(0, mtv::OwnStatusKibibytes("VmHWM")); }

int Save(const QStringList &a)
{
    if (a.size() < 2)
        return 2;
    QImageReader::setAllocationLimit(4096);
    const QImage canvas = QImageReader(a[0]).read().convertToFormat(QImage::Format_RGB32);
    if (canvas.isNull())
        return 1;
    mtv::CollageFormat format = mtv::CollageFormat::Jpeg;
    if (!mtv::FormatForFileName(a[1], &format))
        return 2;
    const qint64 before = PeakKB();
    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpu = std::clock();
    QString error;
    if (!mtv::SaveCollageImage(canvas, a[1], format, a.size() > 2 ? a[2].toInt() : 80, 480, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%.3f %.3f %.0f\n", clock.nsecsElapsed() / 1e9, double(std::clock() - cpu) / CLOCKS_PER_SEC,
                (PeakKB() - before) / 1024.0);
    return 0;
}

// Any picture as a binary PPM, the input cjpeg reads fastest.
int Ppm(const QStringList &a)
{
    if (a.size() < 2)
        return 2;
    QImageReader::setAllocationLimit(4096);
    const QImage picture = QImageReader(a[0]).read();
    return !picture.isNull() && picture.save(a[1], "PPM") ? 0 : 1;
}

int Project(const QStringList &a)
{
    if (a.size() < 2)
        return 2;
    const QString base = a[0];
    const bool shape = a[1] == QLatin1String("shape");
    // "a1" after the type: the largest paper instead of A3; "poster": A1 with sepia and a background picture.
    const bool poster = a.size() > 2 && a[2] == QLatin1String("poster");
    const bool a1 = poster || (a.size() > 2 && a[2] == QLatin1String("a1"));
    const QStringList photos = a.mid(a.size() > 2 && (poster || a[2] == QLatin1String("a1")) ? 3 : 2);
    const QSize page(420, 297);
    mtv::LayerStack stack;
    QImage white(page, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    stack.addLayer(white, QPoint(0, 0));
    QImage oval(360, 250, QImage::Format_ARGB32_Premultiplied);
    oval.fill(Qt::transparent);
    {
        QPainter p(&oval);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(oval.rect());
    }
    stack.addLayer(oval, QPoint(30, 24));
    stack.records.setRecord(0, {mtv::KindBackground, poster ? photos.value(0) : QString(), 0, 0, false, false});
    stack.records.setRecord(1, {mtv::KindDrawnShape, QStringLiteral("1"), 0, 0, false, false});
    if (!shape) {
        for (int i = 0; i < 10 && i < photos.size(); ++i) {
            const int k = stack.addLayer(QImage(), QPoint(10 + (i % 5) * 80, 10 + (i / 5) * 140));
            stack.layer(k).Width = 120;
            stack.layer(k).Height = 100;
            stack.records.setRecord(k, {mtv::KindPhoto, photos[i], (i % 3 - 1) * 12, 1, i == 4, false});
        }
    }
    mtv::ProjectOptions o;
    o.size = a1 ? 8 : 6; // A1 or A3
    o.frame = 2; // round
    o.intensity = 100;
    o.depth = 4;
    o.effect = poster ? 2 : 4; // sepia or colourise
    if (poster) {
        o.tiles = false;
        o.fill = true;
    }
    o.hue = 30;
    o.saturation = 40;
    o.type = shape;
    if (!mtv::WriteProjectXml(base, o, stack))
        return 1;
    mtv::PsdDocument psd;
    psd.size = page;
    for (int i = 0; i < 2; ++i)
        psd.layers.append(
            {QStringLiteral("L%1").arg(i), stack.layer(i).box().topLeft(), stack.layer(i).picture});
    return mtv::SavePsd(base + QStringLiteral(".psd"), psd) ? 0 : 1;
}

} // namespace

// The mosaic's planning of the photos of LIST on a W x H page: the whole plan
// (headers read) and the layout alone, in seconds.
int MosaicPlan(const QStringList &a)
{
    if (a.size() < 3)
        return 2;
    QFile list(a[0]);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return 1;
    mtv::ShapeCollageInput input;
    input.libraryFiles = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    input.options.type = mtv::CollageType::Mosaic;
    input.options.amount = int(input.libraryFiles.size());
    input.collageWidth = a[1].toInt();
    input.collageHeight = a[2].toInt();
    input.seed = 1;
    mtv::FilePhotoSource photos;
    QElapsedTimer clock;
    clock.start();
    const mtv::MosaicCollagePlan plan = mtv::PlanMosaicCollage(input, photos);
    const double planned = clock.nsecsElapsed() / 1e9;
    mtv::MosaicRequest request;
    request.page = QSizeF(input.collageWidth, input.collageHeight);
    request.gap = mtv::MosaicGap(input.options, input.collageWidth, input.collageHeight);
    for (const mtv::PlannedPhoto &p : plan.collage.photos) {
        mtv::MosaicPicture picture;
        picture.aspect = double(p.width) / p.height;
        request.pictures.append(picture);
    }
    clock.restart();
    const mtv::MosaicLayout layout = mtv::LayoutPageMosaic(request);
    std::printf("%.4f %.4f %d\n", planned, clock.nsecsElapsed() / 1e9, int(layout.cells.size()));
    return plan.ok ? 0 : 1;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    const int rc = mode == QLatin1String("make")         ? Make(args)
                   : mode == QLatin1String("floor")      ? Floor(args)
                   : mode == QLatin1String("project")    ? Project(args)
                   : mode == QLatin1String("save")       ? Save(args)
                   : mode == QLatin1String("ppm")        ? Ppm(args)
                   : mode == QLatin1String("mosaicplan") ? MosaicPlan(args)
                                                         : 2;
    if (rc == 2)
        std::fputs("usage: mtv_photogen make OUTDIR COUNT [W H]\n"
                   "       mtv_photogen project BASE shape|artwork [a1|poster] PHOTO...\n"
                   "       mtv_photogen floor LIST NEEDED OUTW OUTH OUT.jpg [THREADS]\n"
                   "       mtv_photogen save IN OUT [JPEG-QUALITY]\n"
                   "       mtv_photogen ppm IN OUT.ppm\n"
                   "       mtv_photogen mosaicplan LIST W H\n",
                   stderr);
    return rc;
}
