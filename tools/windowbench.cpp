// Poster benchmark of the window (bench/collage.sh, P3): the program's own
// window, offscreen, with a library and a project, makes the collage at print
// quality 5 and shows it on the Save page. Prints one line:
//   <longest event-loop stall ms> <engine s> <shown after finish ms> <peak MB> <cancel ms>
// The stall is the longest gap between two ticks of a 5 ms timer from the
// click on "Create collage" until the collage is shown: how long a click or a
// repaint would have waited. "Shown after finish" runs from the engine's
// result reaching the window to the Save page's viewer having painted it.
// With a cancel delay in seconds, Cancel is clicked that long after Create
// instead, and the last figure is the time until the window is idle again.
// With MTV_BENCH_OUTPUT=<folder> the finished collage is then saved as PNG and
// printed to a PDF file there, and a sixth figure gives the peak after both;
// with MTV_BENCH_SHOT=<file.png> the window showing the poster is grabbed first.
//   mtv_windowbench LIBRARY.lst PROJECT-BASE [CANCEL-AFTER-S]

#include "../tests/support/FakePrompts.h"
#include "ShotSupport.h"

#include "app/MainProgram.h"
#include "app/Skins.h"
#include "common/ActivityLog.h"
#include "common/MemoryTuning.h"
#include "common/SystemInfo.h"
#include "common/ui/ThumbnailList.h"
#include "common/ui/ZoomImageView.h"
#include "engine/ui/CollageController.h"
#include "layout/ui/ProjectController.h"
#include "library/ui/LibraryController.h"
#include "output/ui/SaveController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

long PeakMB()
{
    const qint64 kib = mtv::OwnStatusKibibytes("VmHWM");
    return kib < 0 ? -1 : long(kib / 1024);
}

// Notes when the viewer paints after the collage arrived.
class PaintWatch : public QObject {
public:
    bool armed = false;
    qint64 paintedAt = -1;
    qint64 shownAt = -1;
    const QElapsedTimer *clock = nullptr;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (armed && paintedAt < 0 && event->type() == QEvent::Paint)
            paintedAt = clock->nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }
};

// The Save page's dialogs answered at once: a PNG file, a PDF file as the printer.
class OutputFiles final : public mtv::OutputDialogs {
public:
    QString folder;
    QString chooseSaveFile(QWidget *, const QString &, const QString &, const QString &, int *index) override
    {
        *index = 2;
        return folder + QStringLiteral("/window.png");
    }
    bool setUpPrinter(QWidget *, QPrinter *printer) override
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(folder + QStringLiteral("/window.pdf"));
        return true;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    mtv::KeepPictureBuffersForReuse();
    if (argc < 3) {
        std::fputs("usage: mtv_windowbench LIBRARY.lst PROJECT-BASE [CANCEL-AFTER-S]\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    const QString listPath = QString::fromLocal8Bit(argv[1]);
    const QString project = QString::fromLocal8Bit(argv[2]);
    const double cancelAfter = argc > 3 ? QString::fromLocal8Bit(argv[3]).toDouble() : 0;
    mtv::test::FakePrompts *prompts = mtv::test::FakePrompts::install();
    prompts->answers = QList<mtv::Answer>(64, mtv::Answer::Yes);

    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    QList<QUrl> photos;
    for (const QByteArray &line : list.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            photos << QUrl::fromLocalFile(QString::fromLocal8Bit(line.trimmed()));

    mtv::ActivateSkin(mtv::DefaultSkin); // as the program entry does it
    mtv::TForm1 w;
    w.RestoreStoredSkin();
    w.show();
    mtv::tools::Wait(50);
    while (!w.startupDone())
        mtv::tools::Wait(50);
    w.libraryController()->DropFiles(photos);
    auto *library = w.findChild<mtv::ThumbnailList *>(QStringLiteral("MultiLibrary"));
    while (library && library->count() < photos.size())
        mtv::tools::Wait(50);
    w.projectController()->ReadProjectXml(project);
    if (auto *quality = w.findChild<QSlider *>(QStringLiteral("QualitySlider")))
        quality->setValue(5);
    if (auto *amount = w.findChild<QSlider *>(QStringLiteral("NumberBar"))) // every photo, as the command line
        amount->setValue(int(photos.size()));
    w.SelectPage(mtv::TForm1::CollagePage);
    mtv::tools::Wait(500);
    if (qEnvironmentVariableIsSet("MTV_BENCH_VERBOSE"))
        std::fprintf(stderr, "peak before the creation: %ld MB\n", PeakMB());

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticker;
    QList<QPair<qint64, qint64>> stalls; // (when, how long) of every gap over 50 ms
    PaintWatch watch;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        if (now - lastTick > 50000000)
            stalls.append({lastTick, now - lastTick});
        // The first tick after the viewer began painting: the paint is over.
        if (watch.paintedAt >= 0 && watch.shownAt < 0)
            watch.shownAt = now;
        lastTick = now;
    });
    watch.clock = &clock;
    auto *viewer = w.saveController()->viewer();
    viewer->viewport()->installEventFilter(&watch);
    qint64 readyAt = -1;
    QObject::connect(w.collageController(), &mtv::CollageController::collageReady, [&] {
        readyAt = clock.nsecsElapsed();
        watch.armed = true;
    });

    auto *create = w.findChild<QAbstractButton *>(QStringLiteral("CreateBtn"));
    if (!create)
        return 1;
    clock.restart();
    lastTick = 0;
    ticker.start(5);
    create->click();
    qint64 cancelClick = -1, idleAt = -1;
    while (true) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // the ticker wakes it
        const qint64 now = clock.nsecsElapsed();
        if (cancelAfter > 0 && cancelClick < 0 && now > qint64(cancelAfter * 1e9)) {
            cancelClick = clock.nsecsElapsed();
            create->click();
        }
        if (!w.collageController()->isBusy() && idleAt < 0)
            idleAt = clock.nsecsElapsed();
        if (idleAt >= 0 && (cancelAfter > 0 || watch.shownAt >= 0))
            break;
        if (now > qint64(600e9))
            return 1;
    }
    ticker.stop();
    mtv::tools::Wait(200);
    const double engine = readyAt >= 0 ? readyAt / 1e9 : idleAt / 1e9;
    const double shown = watch.shownAt >= 0 ? (watch.shownAt - readyAt) / 1e6 : -1;
    const double cancel = cancelClick >= 0 ? (idleAt - cancelClick) / 1e6 : -1;
    if (qEnvironmentVariableIsSet("MTV_BENCH_VERBOSE")) {
        for (const QString &line : mtv::ActivityLog::instance().lines())
            std::fprintf(stderr, "%s\n", qPrintable(line));
        for (const auto &[when, length] : stalls)
            std::fprintf(stderr, "stall of %.0f ms at %.2f s\n", length / 1e6, when / 1e9);
        std::fprintf(stderr, "collage ready at %.2f s\n", readyAt / 1e9);
        std::fprintf(stderr, "collage %d x %d\n", w.saveController()->resultBitmap().width(),
                     w.saveController()->resultBitmap().height());
    }
    const QString shot = qEnvironmentVariable("MTV_BENCH_SHOT"); // the Save page as a PNG file
    if (!shot.isEmpty() && cancelAfter <= 0) {
        mtv::tools::Wait(1500); // the smooth copy of the poster arrives
        w.grab().save(shot);
    }
    const long peak = PeakMB();
    long outputPeak = -1;
    const QString output = qEnvironmentVariable("MTV_BENCH_OUTPUT");
    if (!output.isEmpty() && cancelAfter <= 0) {
        auto files = std::make_unique<OutputFiles>();
        files->folder = output;
        w.saveController()->setDialogs(std::move(files));
        w.saveController()->SaveCollage();
        w.saveController()->PrintCollage();
        outputPeak = PeakMB();
    }
    std::printf("%.0f %.2f %.0f %ld %.0f %ld\n", longestGap / 1e6, engine, shown, peak, cancel, outputPeak);
    return 0;
}
