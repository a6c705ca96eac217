/*
 * Rebuilds a LayerStack from a parsed project document, turns a stack back into a layered image,
 * and saves the XML and PSD pair with backups. RebuildProjectLayers creates one stack layer per
 * child of <layers> and fills each through RestoreProjectLayer, using pictures from the caller's
 * ProjectLayerSources callbacks. It then applies the stored rotation, box and mirroring, and
 * rescales everything when the current page differs from ProjectSavedPage. ProjectPageProblem and
 * LayeredImageProblem let a caller refuse a document before rebuilding. On the save path,
 * ProjectLayeredImage makes one PSD layer per stack layer, and SaveProjectPair writes it beside
 * the XML so that both files change together or the old pair is put back.
 */
#include "layout/ProjectLayers.h"

#include "common/Functions.h"
#include "common/TextFile.h"
#include "layout/Placement.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace mtv {

namespace {

// Converts to the premultiplied format that stack pictures are set in; a null image is passed back
// unchanged.
QImage Premultiplied(const QImage &image)
{
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Chooses how a background covers the page: mode 1 fills it, mode 2 resamples the picture to
// exactly the page size with bicubic filtering, and every other value, 0 included, tiles it at
// tileScale.
QImage FitBackground(const QImage &source, QSize page, int mode, double tileScale)
{
    switch (mode) {
    case 1:
        return FillPictureToPage(source, page.width(), page.height());
    case 2:
        return ResamplePicture(source, page, LayoutFilter::Bicubic);
    default:
        return TilePictureOnPage(source, page.width(), page.height(), tileScale);
    }
}

} // namespace

bool RestoreProjectLayer(LayerStack &stack, int i, const ProjectLayerSources &src, QString *error)
{
    // An index outside the stack is refused before any record is read.
    if (!stack.isValid(i)) {
        *error = QStringLiteral("layer %1 does not exist").arg(i);
        return false;
    }
    // A copy of the record: the kind, file and gallery item must already have been stored by the
    // caller.
    const LayerRecord r = stack.records.record(i);
    const int W = src.page.width(), H = src.page.height();
    QImage picture;
    switch (r.type) {
    case KindBackground:
    case KindFrame:
    case KindArtwork:
    case KindPhoto:
        // A background layer without a file is the plain page.
        if (!src.loadPicture || (r.type == KindBackground && r.file.isEmpty()))
            return true;
        picture = src.loadPicture(r.file, error);
        // A null picture falls through to the shared error after the switch, which keeps the
        // loader's own message when it gave one.
        if (picture.isNull())
            break;
        // Backgrounds are fitted by the source's mode and photos are scaled for the page; frames
        // and artwork keep the picture as loaded.
        if (r.type == KindBackground)
            picture = FitBackground(picture, src.page, src.backgroundMode, src.tileScale);
        else if (r.type == KindPhoto)
            picture = ScalePhotoForLayout(picture, W, H);
        stack.setPicture(i, Premultiplied(picture));
        return true;
    case KindShape:
        // A missing gallery callback counts the same as a gallery item that cannot be loaded.
        picture = src.galleryShape ? src.galleryShape(r.picture, error) : QImage();
        if (picture.isNull())
            break;
        stack.setPicture(i, Premultiplied(FitShapeToPage(picture, W, H)));
        // Visibility follows the collage type, and fixBorders runs only once the fitted picture is
        // in place.
        stack.layer(i).Visible = src.shapeVisible;
        stack.fixBorders(i);
        return true;
    case KindDrawnShape: {
        // The drawn shape is layer i of the layered image, one layer per layout layer.
        const PsdLayer kept = src.layeredImageLayer ? src.layeredImageLayer(i, error) : PsdLayer();
        picture = kept.image;
        if (picture.isNull())
            break;
        stack.setPicture(i, Premultiplied(picture));
        // The position comes from the layered image, not the document; RebuildLayersAsSaved later
        // decides whether the stored box replaces it.
        stack.layer(i).PosX = kept.position.x();
        stack.layer(i).PosY = kept.position.y();
        // Shown for a shape collage only, like a shape from the gallery.
        stack.layer(i).Visible = src.shapeVisible;
        return true;
    }
    default:
        *error = QStringLiteral("layer kind %1 is unknown").arg(r.type);
        return false;
    }
    // Reached only through a break, so a source that failed without a message still yields a
    // reason naming the layer.
    if (error->isEmpty())
        *error = QStringLiteral("layer %1 has no picture").arg(i);
    return false;
}

namespace {

// The layers with the positions and sizes of the page they were saved on.
bool RebuildLayersAsSaved(const ProjectDocument &doc, const ProjectLayerSources &src, LayerStack *stack,
                          QString *error)
{
    // The stack and its records are emptied, then the records are resized to one per child, so
    // setRecord(i) is valid for every i, including children not named "layer".
    stack->clear();
    const int n = int(doc.layers.size());
    stack->records.clear();
    stack->records.resize(n);
    // The base picture: the page, until the background layer gets its own.
    stack->addLayer(QImage(), QPoint(0, 0));
    // Layer 0 starts at the page's size, so a failure on layer 0 still leaves a page-sized base.
    stack->layer(0).Width = src.page.width();
    stack->layer(0).Height = src.page.height();
    // Layer i was appended for the layer that failed; what was done stays.
    auto stop = [stack](int i, const QString &why, QString *out) {
        // Layer 0 is never removed, so at least one layer remains; for i > 0 the empty layer
        // appended at step i-1 is dropped.
        if (i > 0 && stack->count() > i)
            stack->removeLayer(i);
        *out = why;
        return false;
    };
    for (int i = 0; i < n; ++i) {
        // Children past layersRead could not be parsed, so the document's own reason ends the
        // rebuild there.
        if (i >= doc.layersRead)
            return stop(i, doc.layerError, error);
        const ProjectLayer &pl = doc.layers[i];
        // Only kind, file and picture are stored before restoring, because RestoreProjectLayer
        // reads them; rotation and flips are stored later, so the picture is restored unturned.
        if (pl.isLayer) {
            LayerRecord r = stack->records.record(i);
            r.type = pl.record.type;
            r.file = pl.record.file;
            r.picture = pl.record.picture;
            stack->records.setRecord(i, r);
            QString why;
            if (!RestoreProjectLayer(*stack, i, src, &why))
                return stop(i, why, error);
        }
        // The next layer is appended before layer i's box is set, so a child that is not a layer
        // still gets a slot and stack indices keep matching child indices; the last child appends
        // nothing.
        if (i < n - 1 && stack->addLayer(QImage(), QPoint(0, 0)) < 0) {
            *error = QStringLiteral("more than %1 layers").arg(LayerStack::MaxLayers);
            return false;
        }
        if (!pl.isLayer)
            continue;
        LayerRecord r = stack->records.record(i);
        r.rotation = pl.record.rotation;
        r.vflip = pl.record.vflip;
        r.hflip = pl.record.hflip;
        stack->records.setRecord(i, r);
        Layer &l = stack->layer(i);
        // For example, a stored box of 300 x 200 with a picture of 120 x 200, because the picture
        // was cut at the page edge, keeps the position from the layered image and takes a box of
        // 120 x 200.
        if (r.type == KindDrawnShape) {
            // Kept as shown; a picture cut at the page keeps its own (smaller) box.
            if (l.picture.isNull() || l.picture.size() == QSize(pl.width, pl.height)) {
                l.PosX = pl.xpos;
                l.PosY = pl.ypos;
                l.Width = pl.width;
                l.Height = pl.height;
            } else {
                l.Width = l.picture.width();
                l.Height = l.picture.height();
            }
            continue;
        }
        if (r.rotation != 0) {
            // The record holds the angle already: only the picture turns.
            l.Rotation = r.rotation;
            l.FoldedRotation = r.rotation;
            stack->fixRotation(i);
        }
        // The stored position and size are set after the rotation is fixed, so they replace
        // whatever box the fixing left.
        l.PosX = pl.xpos;
        l.PosY = pl.ypos;
        l.Width = pl.width;
        l.Height = pl.height;
        // A frame shows on the page as it prints: drawn for its box's proportions, at its own scale.
        if (r.type == KindFrame && r.rotation == 0 && !l.picture.isNull() && l.Width > 0 && l.Height > 0 &&
            FrameSlices(l.picture.size(), QSize(l.Width, l.Height)).size() > 1) {
            // k is the larger of the two picture-to-box ratios: a 400 x 300 frame in a 200 x 100
            // box gives k = max(2, 3) = 3, so the frame is redrawn at 600 x 300, the box's
            // proportions at the picture's scale.
            const double k = std::max(double(l.picture.width()) / l.Width, double(l.picture.height()) / l.Height);
            l.picture = FitFrameToBox(l.picture, QSize(Round(l.Width * k), Round(l.Height * k)));
        }
        // Mirroring comes last, after rotation and frame fitting, with each flag applied on its
        // own; a null picture is left alone.
        if (r.hflip && !l.picture.isNull())
            l.picture = l.picture.mirrored(true, false);
        if (r.vflip && !l.picture.isNull())
            l.picture = l.picture.mirrored(false, true);
    }
    return true;
}

} // namespace

bool RebuildProjectLayers(const ProjectDocument &doc, const ProjectLayerSources &src, LayerStack *stack,
                          QString *error)
{
    // The layers are scaled even when the rebuild stopped early, so the partial stack also sits on
    // the current page.
    const bool done = RebuildLayersAsSaved(doc, src, stack, error);
    // Scaling needs a saved page that ProjectPageProblem accepts, which also keeps both divisors
    // at least 1; a page saved at 1000 x 700 and opened on 2000 x 1400 scales by 2.0 in each
    // direction.
    if (ProjectPageProblem(doc).isEmpty() && !src.page.isEmpty()) {
        const QSize saved = ProjectSavedPage(doc);
        if (saved != src.page)
            ScaleLayers(*stack, double(src.page.width()) / saved.width(),
                        double(src.page.height()) / saved.height());
    }
    return done;
}

bool ProjectHasDrawnShape(const ProjectDocument &doc)
{
    // Only children that were read are inspected, so an unparsed trailing child never counts as a
    // drawn shape.
    const int n = qMin(doc.layersRead, int(doc.layers.size()));
    for (int i = 0; i < n; ++i)
        if (doc.layers[i].isLayer && doc.layers[i].record.type == KindDrawnShape)
            return true;
    return false;
}

QSize ProjectSavedPage(const ProjectDocument &doc)
{
    // The page read from the layered image is preferred; layer 0's box is used only when that page
    // is invalid.
    if (doc.savedPage.isValid())
        return doc.savedPage;
    // Without a readable layer 0 the result is an invalid QSize, which ProjectPageProblem rejects
    // through its lower bound.
    if (doc.layersRead < 1 || doc.layers.isEmpty() || !doc.layers[0].isLayer)
        return QSize();
    return QSize(doc.layers[0].width, doc.layers[0].height);
}

QString ProjectPageProblem(const ProjectDocument &doc)
{
    if (doc.layersRead < 1 || doc.layers.isEmpty() || !doc.layers[0].isLayer)
        return QStringLiteral("the project has no background layer");
    const QSize page = ProjectSavedPage(doc);
    // The page must measure 1 to MaxProjectPageSide pixels on both sides.
    if (page.width() < 1 || page.height() < 1 || page.width() > MaxProjectPageSide ||
        page.height() > MaxProjectPageSide)
        return QStringLiteral("its page of %1 x %2 pixels is not usable")
            .arg(page.width())
            .arg(page.height());
    return QString();
}

QString LayeredImageProblem(const ProjectDocument &doc, const PsdDocument &image)
{
    // A document without drawn shapes accepts any layered image, even an empty one.
    if (!ProjectHasDrawnShape(doc))
        return QString();
    const int n = int(doc.layers.size());
    // The count is compared against every child, read or not, because drawn shape i is taken from
    // image layer i.
    if (image.layers.size() != n)
        return QStringLiteral("the layered image holds %1 layers, the project %2").arg(image.layers.size()).arg(n);
    for (int i = 0; i < n; ++i)
        if (doc.layers[i].isLayer && doc.layers[i].record.type == KindDrawnShape && image.layers[i].image.isNull())
            return QStringLiteral("the layered image holds no picture for the drawn shape (layer %1)").arg(i);
    return QString();
}

namespace {

QString KindName(quint32 kind)
{
    // Indexed by kind value, 0 to 5; any other kind is named "Layer".
    static const char *const names[] = {"Drawn shape", "Shape", "Background", "Frame", "Artwork", "Photo"};
    return kind < 6 ? QString::fromLatin1(names[kind]) : QStringLiteral("Layer");
}

// The layer as it shows in its box: stretched, and turned by a rotation not yet fixed.
QImage LayerInItsBox(const LayerStack &stack, int i)
{
    const Layer &l = stack.layer(i);
    // A layer without a picture or with an empty box yields a null image, which becomes a layer
    // without pixels.
    if (l.picture.isNull() || l.Width <= 0 || l.Height <= 0)
        return QImage();
    // The picture is used as it is when nothing turns or stretches it.
    if (l.Rotation == 0 && l.picture.size() == QSize(l.Width, l.Height))
        return l.picture;
    QImage out(l.Width, l.Height, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // The painter is shifted back by the layer's position, so what paintLayer draws at that
    // position lands at the image's origin.
    p.translate(-l.PosX, -l.PosY);
    stack.paintLayer(p, i);
    p.end();
    return out;
}

} // namespace

PsdDocument ProjectLayeredImage(const LayerStack &stack, QSize page, bool clipToPage)
{
    PsdDocument doc;
    doc.size = page;
    const QRect pageRect(QPoint(0, 0), page);
    for (int i = 0; i < stack.count(); ++i) {
        const Layer &l = stack.layer(i);
        PsdLayer out;
        // Names take the form of the kind followed by the index, such as "Photo 3".
        out.name = QStringLiteral("%1 %2").arg(KindName(stack.records.record(i).type)).arg(i);
        out.visible = l.Visible;
        out.position = l.box().topLeft();
        out.image = LayerInItsBox(stack, i);
        // A 200 x 100 box at (-50, 20) on an 800 x 600 page keeps (0, 20, 150, 100): the copy
        // starts at x = 50 in the picture and the layer moves to (0, 20). A box wholly outside the
        // page keeps its entry with a null image.
        if (clipToPage && !out.image.isNull()) {
            const QRect inside = l.box() & pageRect;
            if (inside.isEmpty()) {
                out.image = QImage();
            } else {
                out.image = out.image.copy(inside.translated(-l.box().topLeft()));
                out.position = inside.topLeft();
            }
        }
        doc.layers.append(out);
    }
    // The composite is the whole stack flattened at the page size, whether or not layers were
    // clipped.
    doc.composite = stack.flatten(page);
    return doc;
}

QString ProjectBaseName(const QString &chosen)
{
    // Only the exact lowercase suffix is cut, so "a.xml" gives "a".
    return chosen.endsWith(QLatin1String(".xml"), Qt::CaseSensitive) ? chosen.left(chosen.size() - 4)
                                                                     : chosen;
}

namespace {

QString Backup(const QString &path)
{
    return path + QLatin1Char('~');
}

// Copies an existing regular file to its backup; true when there was nothing to keep.
bool KeepBackup(const QString &path, bool *kept, QString *error)
{
    *kept = false;
    // When the path is not an existing regular file there is nothing to keep, and this counts as
    // success.
    if (!QFileInfo(path).isFile())
        return true;
    // The old backup is removed first, because QFile::copy does not overwrite an existing file.
    QFile::remove(Backup(path));
    QFile source(path);
    if (!source.copy(Backup(path))) {
        *error =
            QStringLiteral("%1 could not be kept as %2: %3").arg(path, Backup(path), source.errorString());
        return false;
    }
    *kept = true;
    return true;
}

} // namespace

ProjectSaveOutcome SaveProjectPair(const QString &base, const QByteArray &xml, const PsdDocument &image)
{
    ProjectSaveOutcome out;
    const QString xmlPath = base + QStringLiteral(".xml");
    const QString psdPath = base + QStringLiteral(".psd");
    bool xmlKept = false, psdKept = false;
    // The PSD backup is tried only after the XML one succeeded; if it fails, the fresh XML backup
    // is removed again and the originals have not been touched.
    if (!KeepBackup(xmlPath, &xmlKept, &out.backupError) ||
        !KeepBackup(psdPath, &psdKept, &out.backupError)) {
        if (xmlKept)
            QFile::remove(Backup(xmlPath));
        return out;
    }
    QString why;
    // An XML failure is recorded, but the layered image is still written.
    const bool xmlWritten = WriteTextBytes(xmlPath, xml, &why);
    if (!xmlWritten)
        out.xmlError = xmlPath + QStringLiteral(": ") + why;
    why.clear();
    if (!SavePsd(psdPath, image, &why)) {
        out.psdError = psdPath + QStringLiteral(": ") + why;
        // Back to the previous document, so the pair on disk belongs together.
        const bool restored =
            !(xmlWritten && xmlKept) || (QFile::remove(xmlPath) && QFile::rename(Backup(xmlPath), xmlPath));
        if (restored) {
            // Once restored, or when there was nothing to restore, both backups are removed.
            QFile::remove(Backup(xmlPath));
            QFile::remove(Backup(psdPath));
        } else {
            // If the removal or the rename failed, the backups stay, and the message tells the
            // user where the previous pair is.
            out.psdError += QStringLiteral("; the previous project is kept as %1 and %2")
                                .arg(Backup(xmlPath), Backup(psdPath));
        }
        return out;
    }
    // When the XML failed, the backups stay beside the new layered image, so the previous document
    // can still be recovered.
    if (xmlWritten) {
        QFile::remove(Backup(xmlPath));
        QFile::remove(Backup(psdPath));
    }
    return out;
}

} // namespace mtv
