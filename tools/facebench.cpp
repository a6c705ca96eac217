// Face benchmark: the face search scored against the faces marked by hand on
// the group photos of Debian's libdlib19.1 examples, its cost next to a 1/8
// decode of a 12-megapixel photo, and shape collages of 20, 50 and 200 of
// those photos in a heart and a circle on A3 (seeds 1..10) with "Keep faces
// visible" off and on: the share of marked faces fully visible, the share of
// photo area on the shape, and the adjustment's cost next to the render; and
// square and 2:3 crops of the photos, centred and on the faces found.
//   mtv_facebench [screenshot-folder]
// With a folder it also writes faces-off.png and faces-on.png there: the same
// seed both ways, marked faces circled (green visible, red hidden).

#include "common/ImportPolicy.h"
#include "engine/FaceFinder.h"
#include "engine/FaceLayout.h"
#include "engine/ShapeCollage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace mtv;

namespace {

const QString kFolder = QStringLiteral("/usr/share/doc/libdlib19.1/examples/faces/");

// Hand-marked faces by picture, as fractions of it, from the set's two XML files.
QMap<QString, PictureFaces> MarkedFaces()
{
    QMap<QString, PictureFaces> out;
    const QRegularExpression image(QStringLiteral("file='([^']+)' width='(\\d+)' height='(\\d+)'"));
    const QRegularExpression box(QStringLiteral("top='(\\d+)' left='(\\d+)' width='(\\d+)' height='(\\d+)'"));
    for (const char *xml : {"testing.xml", "training.xml"}) {
        QFile f(kFolder + QLatin1String(xml));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString current;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (const auto m = image.match(line); m.hasMatch()) {
                current = kFolder + m.captured(1);
                out[current].picture = QSize(m.captured(2).toInt(), m.captured(3).toInt());
            } else if (const auto b = box.match(line); b.hasMatch() && !current.isEmpty()) {
                const QSize s = out[current].picture;
                out[current].boxes.append(
                    QRectF(b.captured(2).toDouble() / s.width(), b.captured(1).toDouble() / s.height(),
                           b.captured(3).toDouble() / s.width(), b.captured(4).toDouble() / s.height()));
            }
        }
    }
    return out;
}

// CPU time of the whole process in milliseconds (every thread, the detector's own included).
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Iou(const QRectF &a, const QRectF &b)
{
    const QRectF i = a & b;
    if (i.isEmpty())
        return 0;
    return i.width() * i.height() /
           (a.width() * a.height() + b.width() * b.height() - i.width() * i.height());
}

QImage Shape(bool heart)
{
    QImage shape(300, 260, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    if (heart) {
        QPainterPath path;
        path.moveTo(150, 255);
        path.cubicTo(20, 170, 0, 90, 40, 40);
        path.cubicTo(80, 0, 140, 20, 150, 70);
        path.cubicTo(160, 20, 220, 0, 260, 40);
        path.cubicTo(300, 90, 280, 170, 150, 255);
        p.drawPath(path);
    } else {
        p.drawEllipse(QRect(20, 0, 260, 260));
    }
    return shape;
}

ShapeCollageInput Input(const QStringList &library, int amount, bool heart, quint64 seed)
{
    ShapeCollageInput in;
    in.options.amount = amount;
    in.options.frame = 0;
    in.options.randomSelection = true;
    in.options.maxRotation = 15;
    // A3 landscape at 96 dpi, and the layout page it is drawn from.
    in.collageWidth = 1587;
    in.collageHeight = 1123;
    in.layoutWidth = 420;
    in.layoutHeight = 297;
    in.shapePicture = Shape(heart);
    in.shapePosition = QPoint(60, 18);
    in.shapeDisplaySize = in.shapePicture.size();
    in.libraryFiles = library;
    in.seed = seed;
    return in;
}

// The share of the photos' area on the shape: a 5 x 5 grid over every photo's box.
double OnShape(const CollagePlan &plan, const QImage &mask)
{
    const double gx = double(mask.width()) / plan.width, gy = double(mask.height()) / plan.height;
    int on = 0, all = 0;
    for (const PlannedPhoto &p : plan.photos)
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) {
                const int x = int((p.x + p.width * (i + 0.5) / 5) * gx),
                          y = int((p.y + p.height * (j + 0.5) / 5) * gy);
                ++all;
                on += mask.valid(x, y) && qBlue(mask.pixel(x, y)) == 0;
            }
    return all ? double(on) / all : 0;
}

// Why the marked faces of an adjusted collage are hidden: the search did not find them (the
// adjustment cannot know them), or the page edge cuts them.
struct HiddenKinds {
    int unfound = 0, edge = 0;
};
HiddenKinds Breakdown(const CollagePlan &scored, const QMap<QString, PictureFaces> &searched)
{
    HiddenKinds out;
    const QList<double> visible = FaceVisibility(scored);
    int k = 0;
    for (int i = 0; i < int(scored.photos.size()); ++i) {
        const auto it = scored.faces.constFind(scored.photos[i].file);
        if (it == scored.faces.constEnd())
            continue;
        // The photo drawn alone: what the page edge leaves of its faces.
        CollagePlan single = scored;
        single.photos = {scored.photos[i]};
        const QList<double> onPage = FaceVisibility(single);
        const QList<QRectF> found = searched.value(scored.photos[i].file).boxes;
        for (int f = 0; f < int(it->boxes.size()); ++f, ++k) {
            if (visible[k] >= FaceVisibleShare)
                continue;
            if (std::none_of(found.begin(), found.end(),
                             [&](const QRectF &b) { return Iou(b, it->boxes[f]) > 0.3; }))
                ++out.unfound;
            else if (onPage[f] < FaceVisibleShare)
                ++out.edge;
        }
    }
    return out;
}

void Circle(QImage &image, const CollagePlan &plan, const QMap<QString, PictureFaces> &marked)
{
    CollagePlan scored = plan;
    scored.faces = marked;
    const QList<double> visible = FaceVisibility(scored);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    int k = 0;
    const QList<int> order = DrawingOrder(scored);
    for (int i = 0; i < int(scored.photos.size()); ++i) {
        const PlannedPhoto &ph = scored.photos[i];
        const auto it = marked.constFind(ph.file);
        if (it == marked.constEnd())
            continue;
        const QSize s = ShapePhotoSize(it->picture, TreatmentOf(ph));
        for (const QRectF &b : it->boxes) {
            const double a = ph.rotation * M_PI / 180.0, cs = std::cos(a), sn = std::sin(a);
            const double lx = -s.width() / 2.0 + s.width() * (b.center().x()),
                         ly = -s.height() / 2.0 + s.height() * (b.center().y());
            const QPointF c(ph.x + ph.width / 2.0 + lx * cs + ly * sn,
                            ph.y + ph.height / 2.0 - lx * sn + ly * cs);
            const double r = 0.75 * std::max(b.width() * s.width(), b.height() * s.height());
            p.setPen(QPen(visible[k] >= FaceVisibleShare ? QColor(0, 200, 0) : QColor(230, 0, 0), 4));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, r, r);
            ++k;
        }
    }
    Q_UNUSED(order);
}

// Crops of the marked photos to a square and to 2:3 (upright): the centre crop against the crop
// centred on the faces the search found, each scored by the marked faces it keeps (90 % of the
// marked box inside the crop). The face-centred crop must keep at least as many on every photo.
void CropBench(const QMap<QString, PictureFaces> &marked, FaceFinder &finder)
{
    const auto kept = [](const QRectF &crop, const QList<QRectF> &faces) {
        int n = 0;
        for (const QRectF &f : faces) {
            const QRectF in = crop & f;
            n += in.width() * in.height() >= FaceVisibleShare * f.width() * f.height();
        }
        return n;
    };
    for (const QSizeF box : {QSizeF(1, 1), QSizeF(2, 3)}) {
        int all = 0, centred = 0, onFaces = 0, better = 0, worse = 0;
        for (auto it = marked.constBegin(); it != marked.constEnd(); ++it) {
            const QSizeF picture(it->picture);
            const int c = kept(FaceCropWindow(picture, box, {}), it->boxes);
            const int f = kept(FaceCropWindow(picture, box, finder.faces(it.key()).boxes), it->boxes);
            all += int(it->boxes.size());
            centred += c;
            onFaces += f;
            better += f > c;
            worse += f < c;
        }
        std::printf("crop %s: marked faces kept, centre crop %d of %d (%.1f %%), on the faces found %d "
                    "(%.1f %%); photos kept more %d, fewer %d of %d\n",
                    box.width() == box.height() ? "square" : "2:3   ", centred, all, 100.0 * centred / all,
                    onFaces, 100.0 * onFaces / all, better, worse, int(marked.size()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QMap<QString, PictureFaces> marked = MarkedFaces();
    if (marked.isEmpty()) {
        std::fprintf(stderr, "the marked photos of libdlib19.1 are not installed (%s)\n",
                     qPrintable(kFolder));
        return 1;
    }
    QTemporaryDir cache;
    auto finder = std::make_shared<FaceFinder>(DefaultFaceDetectorFiles(), cache.path());
    if (!finder->available()) {
        std::fprintf(stderr, "%s\n", qPrintable(finder->unavailableReason()));
        return 1;
    }

    // The detector against the marked faces, and its cost on a 12-megapixel photo (a marked
    // photo enlarged to 4000 x 3000) beside the 1/8 decode of that photo. Costs are the CPU
    // time of this process, not wall time: the machine is shared.
    const QString big = cache.filePath(QStringLiteral("big.jpg"));
    QImage(marked.firstKey())
        .scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(big, "JPEG", 92);
    const int rounds = 10;
    const QString haar = DefaultFaceDetectorFiles().last();
    const struct {
        const char *name;
        QStringList files;
    } detectors[] = {{"LBP proposes, Haar confirms (used)", DefaultFaceDetectorFiles()},
                     {"Haar cascade alone", {haar}}};
    for (const auto &detector : detectors) {
        QTemporaryDir none;
        FaceFinder scored(detector.files, none.path());
        int found = 0, missed = 0, falseFaces = 0, faces = 0;
        for (auto it = marked.constBegin(); it != marked.constEnd(); ++it) {
            const QList<QRectF> got = scored.faces(it.key()).boxes;
            QList<bool> used(got.size(), false);
            for (const QRectF &truth : it->boxes) {
                ++faces;
                bool hit = false;
                for (int i = 0; i < int(got.size()) && !hit; ++i)
                    if (!used[i] && Iou(truth, got[i]) > 0.3)
                        used[i] = hit = true;
                hit ? ++found : ++missed;
            }
            falseFaces += int(std::count(used.begin(), used.end(), false));
        }
        // The cascades are read once per program, before the first search: not counted per photo.
        FaceFinder fresh(detector.files, QString());
        double start = CpuMs();
        fresh.detect(QImage(64, 64, QImage::Format_RGB32));
        const double load = CpuMs() - start;
        // Decode and search take turns, so that both meet the same load on a shared machine.
        double decode = 0, search = 0;
        for (int i = 0; i < rounds; ++i) {
            start = CpuMs();
            ReadPicture(big, QSize(500, 500), {PictureScaling::Fit, true});
            decode += (CpuMs() - start) / rounds;
            start = CpuMs();
            fresh.detect(
                ReadPicture(big, QSize(FaceSearchSide, FaceSearchSide), {PictureScaling::Fit, true}).image);
            search += (CpuMs() - start) / rounds;
        }
        std::printf(
            "detector %s: %d photos, %d marked faces: found %d, missed %d, false %d; "
            "12 MP photo: search with its own decode %.1f ms CPU, %.2f x its 1/8 decode (%.1f ms CPU); "
            "reading the cascades %.0f ms CPU\n",
            detector.name, int(marked.size()), faces, found, missed, falseFaces, search, search / decode,
            decode, load);
    }
    {
        for (int i = 0; i < rounds; ++i)
            finder->faces(big);
        FaceFinder cached(DefaultFaceDetectorFiles(), cache.path());
        const double start = CpuMs();
        cached.faces(big);
        std::printf("12 MP photo from the disk cache: %.2f ms CPU\n", CpuMs() - start);
    }
    // The collages below time the adjustment alone: their photos are searched beforehand.
    finder->facesOf(marked.keys());

    // Collages of the marked photos: visible share off / on.
    const QStringList library = marked.keys();
    for (bool heart : {true, false}) {
        for (int amount : {20, 50, 200}) {
            int shownOff = 0, shownOn = 0, all = 0, worstSeedOn = 100, hiddenUnfound = 0, hiddenEdge = 0, ownAll = 0, ownHidden = 0;
            double shapeOff = 0, shapeOn = 0, adjustMs = 0;
            for (quint64 seed = 1; seed <= 10; ++seed) {
                DecodedPhotoCache none(0);
                FilePhotoSource source(&none);
                ShapeCollageInput in = Input(library, amount, heart, seed);
                ShapeCollagePlan planned = PlanShapeCollage(in, source);
                if (!planned.ok)
                    continue;
                CollagePlan off = PlanCollagePhotos(planned, in, false);
                CollagePlan on = off;
                in.faceFinder = finder;
                QElapsedTimer t;
                t.start();
                KeepPlannedFacesVisible(on, in, &planned);
                adjustMs += t.nsecsElapsed() / 1e6;
                const auto searched = on.faces;
                const FaceCheck own = CheckFaces(on); // against the faces the search found
                ownAll += own.faces;
                ownHidden += own.hidden;
                off.faces = marked;
                on.faces = marked;
                const HiddenKinds kinds = Breakdown(on, searched);
                hiddenUnfound += kinds.unfound;
                hiddenEdge += kinds.edge;
                const FaceCheck a = CheckFaces(off), b = CheckFaces(on);
                all += a.faces;
                shownOff += a.faces - a.hidden;
                shownOn += b.faces - b.hidden;
                worstSeedOn = std::min(worstSeedOn, b.faces ? 100 * (b.faces - b.hidden) / b.faces : 100);
                shapeOff += OnShape(off, planned.shape.mask);
                shapeOn += OnShape(on, planned.shape.mask);
            }
            std::printf("%-6s %3d photos: faces fully visible off %.1f %%, on %.1f %% (worst seed %d %%); "
                        "area on the shape off %.1f %%, on %.1f %%; adjustment %.1f ms a collage; "
                        "of the %d marked faces hidden on, %d were not found by the search, %d are cut by the page edge\n",
                        heart ? "heart" : "circle", amount, 100.0 * shownOff / std::max(1, all),
                        100.0 * shownOn / std::max(1, all), worstSeedOn, shapeOff * 10, shapeOn * 10,
                        adjustMs / 10, all - shownOn, hiddenUnfound, hiddenEdge);
            std::printf("       of the faces the search found, %d of %d hidden on\n", ownHidden, ownAll);
        }
    }

    // The adjustment for 500 photos beside the render of the same plan, on the page the collage
    // benchmark's W1 prints: A3 at quality 3 (4762 x 3368).
    {
        DecodedPhotoCache none(0);
        FilePhotoSource source(&none);
        ShapeCollageInput in = Input(library, 500, true, 1);
        in.collageWidth = 4762;
        in.collageHeight = 3368;
        in.faceFinder = finder;
        ShapeCollagePlan planned = PlanShapeCollage(in, source);
        const CollagePlan placed = PlanCollagePhotos(planned, in, false);
        // Best of three each: the machine is shared, and the best run is the least disturbed.
        double adjust = 1e300, render = 1e300, adjustCpu = 1e300, renderCpu = 1e300;
        CollagePlan plan;
        FaceCheck check;
        for (int run = 0; run < 3; ++run) {
            plan = placed;
            QElapsedTimer t;
            const double cpu = CpuMs();
            t.start();
            check = KeepPlannedFacesVisible(plan, in, &planned);
            adjust = std::min(adjust, t.nsecsElapsed() / 1e6);
            adjustCpu = std::min(adjustCpu, CpuMs() - cpu);
        }
        for (int run = 0; run < 3; ++run) {
            PlainBackground white;
            CollageControl control;
            control.log = [](const QString &) {};
            QElapsedTimer t;
            const double cpu = CpuMs();
            t.start();
            RenderCollagePlan(plan, white, source, control);
            render = std::min(render, t.nsecsElapsed() / 1e6);
            renderCpu = std::min(renderCpu, CpuMs() - cpu);
        }
        std::printf("500 photos (%d positions, %d of their %d found faces still hidden) on 4762 x 3368, best of 3: "
                    "adjustment %.0f ms, render %.0f ms (%.3f of the render); CPU time %.0f ms against %.0f ms "
                    "(%.3f)\n",
                    int(plan.photos.size()), check.hidden, check.faces, adjust, render, adjust / render, adjustCpu,
                    renderCpu, adjustCpu / renderCpu);
    }

    CropBench(marked, *finder);

    if (argc > 1) {
        const QString folder = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(folder);
        for (bool keep : {false, true}) {
            DecodedPhotoCache none(0);
            FilePhotoSource source(&none);
            ShapeCollageInput in = Input(library, 50, true, 3);
            in.options.keepFaces = keep;
            in.faceFinder = finder;
            ShapeCollagePlan planned = PlanShapeCollage(in, source);
            PlainBackground white(QColor(250, 248, 240));
            CollageControl control;
            control.log = [](const QString &) {};
            CollageResult r = RenderShapeCollage(planned, in, white, source, control);
            Circle(r.image, planned.collage, marked);
            r.image.save(folder +
                         (keep ? QStringLiteral("/faces-on.png") : QStringLiteral("/faces-off.png")));
        }
    }
    return 0;
}
