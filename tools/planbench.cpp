// Variants benchmark of the window (bench/plan.sh): the program's own window,
// offscreen, with a library and a project, makes a collage at print quality 3,
// then nine new variants, then goes Back to the one before the last. Prints one line:
//   <create s> <mean new variant s> <back s> <RSS after 1 MB> <RSS after 10 MB>
//   <cache after 1 MB> <cache after 10 MB> <plans KB> <photos per plan> <one collage MB>
// Times run from the click to the window being idle with the collage shown.
// RSS is the resident memory once the window is idle; "cache" is what the
// decoded-photo cache holds then (it fills as variants draw other photos, up to
// its budget); "plans" is the size of the ten kept plans written out as JSON,
// an upper bound of what they take in memory; "one collage" is the size of the
// result's pixels, what each kept copy of a result would cost.
//   mtv_planbench LIBRARY.lst PROJECT-BASE

#include "../tests/support/FakePrompts.h"
#include "ShotSupport.h"

#include "app/MainProgram.h"
#include "app/Skins.h"
#include "common/MemoryTuning.h"
#include "common/SystemInfo.h"
#include "common/ui/ThumbnailList.h"
#include "engine/PhotoSource.h"
#include "engine/ui/CollageController.h"
#include "layout/ui/ProjectController.h"
#include "library/ui/LibraryController.h"
#include "output/ui/SaveController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QUrl>

#include <cstdio>

namespace {

double ResidentMB()
{
    return double(mtv::OwnStatusKibibytes("VmRSS")) / 1024;
}

double CacheMB()
{
    return double(mtv::DecodedPhotoCache::shared().bytes()) / (1024 * 1024);
}

// Clicks the button and runs the event loop until the window is idle again; seconds.
double Timed(mtv::TForm1 &w, const char *button)
{
    auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(button));
    if (!b || !b->isEnabled())
        return -1;
    QElapsedTimer clock;
    clock.start();
    b->click();
    while (w.collageController()->isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    mtv::KeepPictureBuffersForReuse();
    if (argc < 3) {
        std::fputs("usage: mtv_planbench LIBRARY.lst PROJECT-BASE\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    mtv::test::FakePrompts *prompts = mtv::test::FakePrompts::install();
    prompts->answers = QList<mtv::Answer>(64, mtv::Answer::Yes);

    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    QList<QUrl> photos;
    for (const QByteArray &line : list.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            photos << QUrl::fromLocalFile(QString::fromLocal8Bit(line.trimmed()));

    mtv::ActivateSkin(mtv::DefaultSkin);
    mtv::TForm1 w;
    w.show();
    while (!w.startupDone())
        mtv::tools::Wait(50);
    w.libraryController()->DropFiles(photos);
    auto *library = w.findChild<mtv::ThumbnailList *>(QStringLiteral("MultiLibrary"));
    while (library && library->count() < photos.size())
        mtv::tools::Wait(50);
    w.projectController()->ReadProjectXml(QString::fromLocal8Bit(argv[2]));
    if (auto *quality = w.findChild<QSlider *>(QStringLiteral("QualitySlider")))
        quality->setValue(3);
    if (auto *amount = w.findChild<QSlider *>(QStringLiteral("NumberBar")))
        amount->setValue(int(photos.size()));
    w.SelectPage(mtv::TForm1::CollagePage);
    mtv::tools::Wait(500);

    const double create = Timed(w, "CreateBtn");
    mtv::tools::Wait(300);
    const double rss1 = ResidentMB(), cache1 = CacheMB();
    double variants = 0;
    for (int i = 1; i < mtv::CollageController::MaxVariants; ++i)
        variants += Timed(w, "VariantBtn");
    mtv::tools::Wait(300);
    const double rss10 = ResidentMB(), cache10 = CacheMB();
    const double back = Timed(w, "VariantBackBtn");

    mtv::CollageController *c = w.collageController();
    qint64 planBytes = 0;
    for (int i = 0; i < c->variantCount(); ++i)
        planBytes += mtv::WriteCollagePlan(c->variantPlan(i), true).size();
    const qsizetype perPlan = c->variantCount() > 0 ? c->variantPlan(0).photos.size() : 0;
    if (c->variantCount() != mtv::CollageController::MaxVariants || create < 0 || back < 0)
        return 1;
    const double collageMB = double(w.saveController()->resultBitmap().sizeInBytes()) / (1024 * 1024);
    std::printf("%.2f %.2f %.2f %.0f %.0f %.0f %.0f %.0f %lld %.0f\n", create,
                variants / (mtv::CollageController::MaxVariants - 1), back, rss1, rss10, cache1, cache10,
                planBytes / 1024.0, static_cast<long long>(perPlan), collageMB);
    return 0;
}
