#include "engine/MosaicCollage.h"

#include "layout/FaceCrop.h"
#include "library/LibraryState.h"
#include "settings/LanguageIO.h"

#include <QSet>

#include <algorithm>

namespace mtv {

namespace {

// Pictures whose header cannot be read are laid as ordinary photos; the photo
// loop then names them with the other pictures it left out.
constexpr double UnknownAspect = 1.5;

} // namespace

double MosaicGap(const TCollageOptions &options, int width, int height)
{
    return std::clamp(options.mosaicGap, 0, 50) / 1000.0 * std::min(width, height);
}

MosaicCollagePlan PlanMosaicCollage(const ShapeCollageInput &input, PhotoSource &photos, const LogFn &log,
                                    const CollagePlan *previous)
{
    MosaicCollagePlan plan;
    const TCollageOptions &o = input.options;
    const int W = input.collageWidth, H = input.collageHeight;
    CollagePlan &out = plan.collage;
    out.width = W;
    out.height = H;
    out.dpi = input.dpi;
    out.seed = input.seed;
    if (W <= 0 || H <= 0)
        return plan;
    RandomSource rng;
    rng.seed(input.seed);

    // Pinned photos stay as they were, on a page of the same size.
    // Favourites of the collage before stay favourites in the new arrangement.
    QList<PlannedPhoto> kept;
    QSet<QString> keptFiles, favourites;
    if (previous && previous->width == W && previous->height == H)
        for (const PlannedPhoto &p : previous->photos)
            if (p.pinned) {
                kept.append(p);
                keptFiles.insert(p.file);
            }
    if (previous)
        for (const PlannedPhoto &p : previous->photos)
            if (p.favourite)
                favourites.insert(p.file);

    const int L = int(input.libraryFiles.size());
    const QList<int> selection = ShuffleSelection(L, o.randomSelection, rng);
    const int wanted = std::max(0, std::min(o.amount, L) - int(kept.size()));
    QStringList files;
    for (int k = 0; k < L && files.size() < wanted; ++k) {
        const QString &file = input.libraryFiles[selection[k] - 1];
        if (!LibraryState::IsVideoFile(file) && !keptFiles.contains(file))
            files.append(file);
    }
    // Another seed, another order: the layout takes the pictures as they come.
    const QList<int> order = ShuffleOrder(int(files.size()), rng);

    MosaicRequest request;
    request.page = QSizeF(W, H);
    request.gap = MosaicGap(o, W, H);
    request.cropLimit = std::clamp(o.cropLimit, 0, 25) / 100.0;
    QStringList laid;
    for (const int i : order) {
        laid.append(files[i]);
        const QSize size = photos.pictureSize(files[i]);
        // The layout knows the pictures by their proportions only: a crop it makes is centred, and
        // moved onto the picture's faces below.
        MosaicPicture picture;
        picture.aspect =
            size.isValid() && !size.isEmpty() ? double(size.width()) / size.height() : UnknownAspect;
        picture.favourite = favourites.contains(files[i]);
        request.pictures.append(picture);
    }
    for (const PlannedPhoto &p : kept)
        request.kept.append(QRectF(p.x, p.y, p.width, p.height));

    MosaicLayout layout;
    if (o.mosaicShape) {
        plan.shape = BuildShapeMask(input.shapePicture, input.shapePosition, input.shapeDisplaySize,
                                    QSize(input.layoutWidth, input.layoutHeight));
        if (!plan.shape.mask.isNull())
            layout = LayoutShapeMosaic(BlackPixels(plan.shape.mask), plan.shape.mask.size(), request);
    } else {
        layout = LayoutPageMosaic(request);
    }
    if (layout.cells.isEmpty() && kept.isEmpty()) {
        WriteLog(log, iact(125));
        return plan;
    }
    plan.ok = true;
    plan.filled = layout.filled;
    if (!layout.filled)
        WriteLog(log,
                 o.mosaicShape ? iact(124).arg(layout.cells.size()).arg(request.pictures.size()) : iact(123));

    // Frame and shade follow the typical box, as the shape collage's follow its cell.
    QList<int> sides;
    for (const MosaicCell &c : layout.cells)
        sides.append(int(std::min(c.box.width(), c.box.height())));
    std::sort(sides.begin(), sides.end());
    const int side = sides.isEmpty() ? std::min(W, H) / 4 : std::max(1, sides[sides.size() / 2]);
    plan.cell = QSize(side, side);
    TCollageOptions treatmentOptions = o;
    treatmentOptions.enlargement = 100;
    const PhotoTreatment t = ShapeCollageTreatment(treatmentOptions, side, side);
    const bool drawHue = t.effect == 4 && t.effectParams.varyHue;

    for (PlannedPhoto p : kept) {
        p.stack = int(out.photos.size());
        out.photos.append(p);
    }
    const int firstCell = int(out.photos.size());
    for (const MosaicCell &c : layout.cells) {
        PlannedPhoto p;
        p.file = laid[c.picture];
        // Neighbours share their rounded edges, so boxes never overlap.
        p.x = Round(c.box.left());
        p.y = Round(c.box.top());
        p.width = Round(c.box.right()) - p.x;
        p.height = Round(c.box.bottom()) - p.y;
        if (p.width < 1 || p.height < 1)
            continue;
        p.crop = c.crop == QRectF(0, 0, 1, 1) ? QRectF() : c.crop;
        p.favourite = request.pictures[c.picture].favourite;
        p.stack = int(out.photos.size());
        p.frameType = t.frameType;
        p.frameWidth = std::min(t.frameWidth, std::min(p.width, p.height) / 4);
        p.effect = t.effect;
        p.effectParams = t.effectParams;
        if (drawHue)
            p.effectParams.hueDraw = rng.next(360);
        p.shadeRadius = t.shadeRadius;
        p.shadeOffset = t.shadeOffset;
        p.shadeIntensity = t.shadeIntensity;
        p.filter = t.filter;
        out.photos.append(std::move(p));
    }
    // With faces kept visible, a cut picture shows its faces. The plan records the cut, so the
    // collage drawn again cuts the same; pinned photos keep theirs.
    if (o.keepFaces && input.faceFinder) {
        QStringList cut;
        for (int i = firstCell; i < int(out.photos.size()); ++i)
            if (!out.photos[i].crop.isEmpty())
                cut.append(out.photos[i].file);
        CutAroundFaces(out, input.faceFinder->facesOf(cut), firstCell);
    }
    return plan;
}

void CutAroundFaces(CollagePlan &collage, const QHash<QString, PictureFaces> &faces, int first)
{
    for (int i = std::max(0, first); i < int(collage.photos.size()); ++i) {
        PlannedPhoto &p = collage.photos[i];
        const auto found = faces.constFind(p.file);
        if (!p.crop.isEmpty() && found != faces.constEnd() && !found->boxes.isEmpty() &&
            !found->picture.isEmpty())
            p.crop = WindowOnFaces(p.crop, QSizeF(found->picture), found->boxes);
    }
}

CollageResult CreateMosaicCollage(const ShapeCollageInput &input, LayerCompositor &layers,
                                  PhotoSource &photos, CollageControl &control, MosaicCollagePlan *planOut)
{
    MosaicCollagePlan plan = PlanMosaicCollage(input, photos, control.log);
    CollageResult result;
    if (!plan.ok) {
        result.outcome = CollageOutcome::NoPlacement;
    } else {
        result = RenderCollagePlan(plan.collage, layers, photos, control);
        result.positions = int(plan.collage.photos.size());
    }
    if (planOut)
        *planOut = std::move(plan);
    return result;
}

} // namespace mtv
