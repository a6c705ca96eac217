// Picture-library benchmark driver (bench/library.sh runs it).
//   mtv_librarybench make DIR COUNT [UNIQUE]
//       writes COUNT camera-like 4000 x 3000 JPEGs photo_NNNNN.jpg (grain and fine detail, about
//       2 bits a pixel); only UNIQUE of them (default COUNT) are encoded, the others are hard
//       links to those, so 5,000 names need not take 15 GB. Files already there are kept.
//   mtv_librarybench run DIR
//       Add folder on DIR with the library page in sight, then: how long the call kept the
//       user-interface thread, how long until the thumbnails of the rows in sight were there,
//       the same after scrolling to five places, the longest stall of the event loop meanwhile,
//       and the thumbnail cache's peak. Prints "key value" lines.

#include "common/Folders.h"
#include "common/ThumbnailLoader.h"
#include "common/ui/ThumbnailList.h"
#include "library/FolderListing.h"
#include "library/LibraryState.h"
#include "library/ui/AddPage.h"
#include "library/ui/LibMgtPage.h"
#include "library/ui/LibraryController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSlider>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace mtv;

namespace {

// Soft light, a few hard-edged objects, fine texture and sensor grain: the mix that makes a
// camera JPEG about 2 bits a pixel and decode as slowly as a real one.
QImage CameraLike(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_RGB32);
    const int tone = rng.bounded(80);
    struct Box {
        int x0, y0, x1, y1, r, g, b;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < 40; ++i) {
        const int x = rng.bounded(w), y = rng.bounded(h);
        boxes.push_back({x, y, x + rng.bounded(w / 4), y + rng.bounded(h / 4), rng.bounded(-60, 60),
                         rng.bounded(-60, 60), rng.bounded(-60, 60)});
    }
    const double fx = 0.05 + rng.bounded(0.2), fy = 0.04 + rng.bounded(0.2);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        quint32 noise = rng.generate();
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int gr = int((noise >> 28) & 15) - 8;
            const int gg = int((noise >> 23) & 15) - 8;
            const int gb = int((noise >> 18) & 15) - 8;
            const int detail = int(18.0 * std::sin(x * fx + 3.0 * std::sin(y * fy)) * std::cos(y * 0.11));
            int r = 50 + tone + 110 * x / w + detail + gr;
            int g = 70 + 100 * y / h + detail + gg;
            int b = 170 - tone - 80 * x / w + gb;
            for (const Box &bx : boxes)
                if (x >= bx.x0 && x < bx.x1 && y >= bx.y0 && y < bx.y1) {
                    r += bx.r;
                    g += bx.g;
                    b += bx.b;
                }
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return img;
}

QString PhotoName(const QString &dir, int i)
{
    return dir + QStringLiteral("/photo_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
}

int Make(const QStringList &a)
{
    if (a.size() < 2)
        return 2;
    const QString dir = a[0];
    const int count = a[1].toInt();
    const int unique = a.size() > 2 ? std::clamp(a[2].toInt(), 1, count) : count;
    QDir().mkpath(dir);
    QList<int> todo;
    for (int i = 0; i < unique; ++i)
        if (!QFileInfo::exists(PhotoName(dir, i)))
            todo << i;
    QtConcurrent::blockingMap(todo, [&](int i) {
        const QImage img = CameraLike(4000, 3000, quint32(1000 + i));
        const QString tmp = PhotoName(dir, i) + QStringLiteral(".part");
        if (img.save(tmp, "JPEG", 92))
            QFile::rename(tmp, PhotoName(dir, i));
    });
    for (int i = unique; i < count; ++i) {
        const QString name = PhotoName(dir, i);
        if (QFileInfo::exists(name))
            continue;
        const QString from = PhotoName(dir, i % unique);
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(name).constData()) != 0)
            QFile::copy(from, name);
    }
    qint64 bytes = 0;
    for (int i = 0; i < unique; ++i)
        bytes += QFileInfo(PhotoName(dir, i)).size();
    std::printf("bits_per_pixel %.2f\n", unique ? 8.0 * double(bytes) / unique / 12e6 : 0.0);
    return 0;
}

// The rows of the list whose cells are in sight.
QList<int> RowsInSight(ThumbnailList *list)
{
    QList<int> rows;
    const QRect view = list->viewport()->rect();
    const QModelIndex first = list->indexAt(QPoint(8, 8));
    const int start = first.isValid() ? first.row() : 0;
    for (int r = start; r < list->count(); ++r) {
        const QRect cell = list->visualRect(list->model()->index(r, 0));
        if (cell.top() > view.bottom())
            break;
        if (cell.intersects(view))
            rows << r;
    }
    return rows;
}

// Runs the event loop until every row in sight has its thumbnail; returns the milliseconds. It
// waits in the event loop rather than polling, so the measuring takes no time from the decoders.
double WaitForRowsInSight(ThumbnailList *list, int timeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents(); // lay out and paint: the rows in sight ask for thumbnails
    const QList<int> rows = RowsInSight(list);
    auto done = [&] {
        return std::all_of(rows.begin(), rows.end(), [&](int r) { return list->thumbnailLoaded(r); });
    };
    if (!done()) {
        QEventLoop loop;
        QObject::connect(list, &ThumbnailList::thumbnailReady, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// The cost of one thumbnail: decodes FILE COUNT times at the list's size.
int Decode(const QStringList &a)
{
    if (a.size() < 2)
        return 2;
    QElapsedTimer t;
    t.start();
    const int n = a[1].toInt();
    for (int i = 0; i < n; ++i)
        ThumbnailLoader::decode(a[0], 135);
    std::printf("decode_ms %.1f\n", double(t.nsecsElapsed()) / 1e6 / std::max(1, n));
    return 0;
}

int Run(const QStringList &a)
{
    if (a.isEmpty())
        return 2;
    const QString dir = QDir(a[0]).absolutePath();

    QWidget root;
    root.resize(1051, 654);
    auto *add = new AddPage(&root);
    add->hide();
    auto *page = new LibMgtPage(&root);
    page->setGeometry(root.rect());
    auto *photos = new ThumbnailList(&root);
    photos->setObjectName(QStringLiteral("MultiPhoto"));
    photos->hide();
    LibraryState state;
    Folders folders;
    folders.DesktopFolder = dir;
    LibraryController ctl(&root, state, folders, [] { return true; });
    root.findChild<QSlider *>(QStringLiteral("LibThumbSize"))->setValue(135); // the setting's default
    root.show();
    QCoreApplication::processEvents();

    // Longest time the event loop did not come round, sampled every 5 ms.
    QElapsedTimer beat;
    qint64 longestStall = 0;
    QTimer heart;
    heart.setInterval(5);
    QObject::connect(&heart, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, beat.restart()); });

    ThumbnailLoader::shared().resetPeak();
    QElapsedTimer t;
    t.start();
    const int listed = int(FolderFiles(dir, AcceptedExtensionList()).size());
    const double listMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    ctl.AddFolder();
    const double addMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("listing_ms %.1f (%d files)\n", listMs, listed);
    beat.start();
    heart.start();
    ThumbnailList *list = ctl.libraryView();
    const double firstMs = WaitForRowsInSight(list);
    std::printf("entries %d\n", list->count());
    std::printf("add_folder_ms %.1f\n", addMs);
    std::printf("first_rows_ms %.1f\n", firstMs);
    std::printf("rows_in_sight %d\n", int(RowsInSight(list).size()));

    double worstScroll = 0;
    for (double at : {0.5, 0.9, 0.2, 1.0, 0.7}) {
        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(int(bar->maximum() * at));
        worstScroll = std::max(worstScroll, WaitForRowsInSight(list));
    }
    heart.stop();
    std::printf("scroll_rows_worst_ms %.1f\n", worstScroll);
    std::printf("longest_event_loop_stall_ms %lld\n", static_cast<long long>(longestStall));
    std::printf("thumbnail_cache_peak_mb %.1f\n", double(ThumbnailLoader::shared().peakBytes()) / 1048576.0);
    // What one decode costs on this machine now, for reading the figures above: the rows in sight
    // need about rows x this / threads.
    QElapsedTimer d;
    d.start();
    for (int i = 0; i < 4; ++i)
        ThumbnailLoader::decode(list->fileName(i * 7), 135);
    std::printf("one_decode_ms %.1f\n", double(d.nsecsElapsed()) / 1e6 / 4);
    std::printf("decode_threads %d\n", std::max(2, QThread::idealThreadCount()));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("process_peak_rss_mb %.1f\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: mtv_librarybench make DIR COUNT [UNIQUE] | run DIR\n");
        return 2;
    }
    const QString mode = args.takeFirst();
    if (mode == QLatin1String("make"))
        return Make(args);
    if (mode == QLatin1String("run"))
        return Run(args);
    if (mode == QLatin1String("decode"))
        return Decode(args);
    return 2;
}
