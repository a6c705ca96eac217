// Editor benchmark (bench/editor.sh): the engine's side of editing a finished
// shape collage, each figure next to a full render of the same plan in the
// same run.
//   mtv_editbench LIST [THREADS]
// LIST names the photos, one a line (at least 200). A 200-photo shape
// collage of A3 at quality 3 (4762 x 3368: round frames, shadows, the
// colourise effect, turns up to 20 degrees) is planned and rendered twice
// (decoded-photo cache cold, then warm); then one photo is moved, replaced and
// removed, each brought up to date by its region alone and undone the same
// way. Last, the plan of a 500-photo collage of the same page is written to a
// file and read back, against a full render of that collage. The image after the edits and undos is checked
// against the full render, pixel for pixel.

#include "engine/PlanEdit.h"
#include "engine/ShapeCollage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace mtv;

namespace {

constexpr int PageWidth = 4762, PageHeight = 3368, Dpi = 288;

ShapeCollageInput Input(const QStringList &files, int amount)
{
    ShapeCollageInput in;
    in.options.amount = amount;
    in.options.frame = 2;
    in.options.effect = 4;
    in.options.varyHue = true;
    in.options.shadeIntensity = 50;
    in.options.maxRotation = 20;
    in.collageWidth = PageWidth;
    in.collageHeight = PageHeight;
    in.layoutWidth = 476;
    in.layoutHeight = 337;
    QImage shape(360, 260, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.drawEllipse(shape.rect());
    p.end();
    in.shapePicture = shape;
    in.shapePosition = QPoint(58, 38);
    in.shapeDisplaySize = shape.size();
    in.libraryFiles = files;
    in.seed = 1;
    in.dpi = Dpi;
    return in;
}

// The plan of a collage of about wanted photos: the amount is set so that the placement holds no
// more (it makes some more positions than the amount asks for), and what is left over is dropped
// from the top of the stack.
CollagePlan PlanOf(const QStringList &files, int wanted, PhotoSource &source, const LogFn &log)
{
    int amount = wanted;
    CollagePlan plan;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ShapeCollageInput input = Input(files, amount);
        ShapeCollagePlan planned = PlanShapeCollage(input, source, log);
        if (!planned.ok)
            return {};
        plan = PlanCollagePhotos(planned, input, false);
        const int count = int(plan.photos.size());
        if (count <= wanted * 21 / 20 && count >= wanted)
            break;
        amount = std::max(1, amount * wanted / std::max(1, count));
    }
    if (plan.photos.size() > wanted) {
        const QList<int> order = DrawingOrder(plan);
        QList<PlannedPhoto> kept;
        for (int i = 0; i < wanted; ++i)
            kept.append(plan.photos[order[i]]);
        plan.photos = kept;
    }
    return plan;
}

double Seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

void Row(const char *what, double seconds, double full, const QString &note = QString())
{
    std::printf("%-34s %8.3f s   1/%-6.0f %s\n", what, seconds, full / std::max(seconds, 1e-9),
                qPrintable(note));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: mtv_editbench LIST [THREADS]\n");
        return 2;
    }
    QFile list(args[1]);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(list.errorString()));
        return 1;
    }
    QStringList files;
    QTextStream in(&list);
    while (!in.atEnd())
        if (const QString line = in.readLine().trimmed(); !line.isEmpty())
            files << line;
    if (files.size() < 200) {
        std::fprintf(stderr, "%s names %lld photos; 200 are needed\n", qPrintable(args[1]),
                     static_cast<long long>(files.size()));
        return 1;
    }
    files = files.mid(0, 200);
    const int threads = args.size() > 2 ? args[2].toInt() : 2;

    DecodedPhotoCache cache;
    FilePhotoSource source(&cache);
    CollageControl control;
    control.threads = threads;
    control.log = [](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    PlainBackground page(QColor(250, 248, 240));

    const CollagePlan plan = PlanOf(files, 200, source, control.log);
    if (plan.photos.isEmpty()) {
        std::fprintf(stderr, "the shape cannot hold the photos\n");
        return 1;
    }

    QElapsedTimer t;
    t.start();
    RenderCollagePlan(plan, page, source, control);
    const double cold = Seconds(t);
    // The editor keeps the photos the render prepared, for the regions edits draw again.
    PreparedPhotoCache prepared;
    t.restart();
    const CollageResult full = RenderCollagePlan(plan, page, source, control, {}, &prepared);
    const double warm = Seconds(t);
    if (full.outcome != CollageOutcome::Completed) {
        std::fprintf(stderr, "the full render failed\n");
        return 1;
    }
    std::printf("%lld photos on %d x %d, %d threads\n", static_cast<long long>(plan.photos.size()), PageWidth,
                PageHeight, threads);
    std::printf("%-34s %8.3f s\n", "full render, cache cold", cold);
    std::printf("%-34s %8.3f s   (the ratios below are against this)\n", "full render, cache warm", warm);
    std::printf("%-34s %8lld MB\n", "prepared photos kept", static_cast<long long>(prepared.bytes() >> 20));

    PlanHistory history(plan);
    const PictureSizeFn sizes = PictureSizesFrom(source);
    history.setPictureSizes(sizes);
    t.restart();
    PhotoAt(plan, QPointF(PageWidth / 2.0, PageHeight / 2.0), sizes);
    Row("picture sizes read (once)", Seconds(t), warm);

    // A photo half-way up the stack, with photos above and below it.
    const int chosen = DrawingOrder(plan)[plan.photos.size() / 2];
    t.restart();
    const int hit = PhotoAt(plan, QRectF(PhotoOutline(plan, chosen, sizes).boundingRect()).center(), sizes);
    Row("select (hit test)", Seconds(t), warm, QStringLiteral("photo %1").arg(hit));

    // A copy of its own, so that the full render stays for the check at the end; made now, not by
    // the first edit's write.
    QImage image = full.image.copy();
    bool ok = true;
    const auto timed = [&](const char *what, const std::function<bool(QRect *)> &step) {
        QRect region;
        QElapsedTimer s;
        s.start();
        if (!step(&region)) {
            std::printf("%-34s refused\n", what);
            ok = false;
            return;
        }
        const CollageResult r = RenderCollagePlanRegion(history.current(), region, image, page, source,
                                                        control, {}, sizes, &prepared);
        ok = ok && r.outcome == CollageOutcome::Completed;
        Row(what, Seconds(s), warm,
            QStringLiteral("region %1 x %2, %3 photos")
                .arg(region.width())
                .arg(region.height())
                .arg(r.positions));
    };
    const auto edit = [&](const PlanEdit &e) {
        return [&history, e](QRect *r) { return history.apply(e, r); };
    };
    const auto undo = [&history](QRect *r) { return history.undo(r); };
    timed("move by region", edit(PlanEdit::moved(chosen, QPoint(180, 120))));
    timed("  undo by region", undo);
    timed("replace by region", edit(PlanEdit::replaced(chosen, files[(chosen + 57) % files.size()])));
    timed("  undo by region", undo);
    timed("remove by region", edit(PlanEdit::removed(chosen)));
    timed("  undo by region", undo);
    // The same move with no photo kept prepared (a collage reopened from its project).
    prepared.clear();
    timed("move, nothing prepared yet", edit(PlanEdit::moved(chosen, QPoint(180, 120))));
    timed("  undo by region", undo);
    const bool same = image == full.image;
    std::printf("after the edits and undos the image is %s the full render\n",
                same ? "identical to" : "NOT identical to");

    // The plan of 500 photos, written to a file and read back, against its own full render.
    const CollagePlan plan500 = PlanOf(files, 500, source, control.log);
    t.restart();
    const CollageResult full500 = RenderCollagePlan(plan500, page, source, control);
    const double warm500 = Seconds(t);
    std::printf("%-34s %8.3f s   (the ratios below are against this)\n", "500-photo full render", warm500);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.json"));
    t.restart();
    QFile out(path);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(WriteCollagePlan(plan500)) > 0;
    out.close();
    const double write = Seconds(t);
    t.restart();
    CollagePlan back;
    QString error;
    const bool read = ReadCollagePlanFile(path, &back, &error);
    const double readTime = Seconds(t);
    if (full500.outcome != CollageOutcome::Completed || !written || !read ||
        back.photos.size() != plan500.photos.size()) {
        std::fprintf(stderr, "the 500-photo plan did not survive: %s\n", qPrintable(error));
        return 1;
    }
    Row("500-photo plan written", write, warm500,
        QStringLiteral("%1 photos, %2 KB").arg(back.photos.size()).arg(QFileInfo(path).size() / 1024));
    Row("500-photo plan read", readTime, warm500);
    return ok && same ? 0 : 1;
}
