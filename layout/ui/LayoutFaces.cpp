// Crops of the layout page centred on faces: photo layers cut to their boxes and the Fill background.

#include "layout/ui/LayoutController.h"

#include "layout/FaceCrop.h"
#include "layout/ShippedData.h"
#include "layout/ui/LayerCanvas.h"

#include <QMetaMethod>

namespace mtv {

bool LayoutController::keepFaces() const
{
    return checked("CBKeepFaces");
}

QList<QRectF> LayoutController::backgroundFaces() const
{
    const LayerStack &s = state_.Layers;
    if (s.isEmpty() || !keepFaces() || backgroundMode() != 1)
        return {};
    return faces_.value(ShippedPictureFile(s.records.record(0).file));
}

QStringList LayoutController::faceFiles() const
{
    QStringList files;
    const LayerStack &s = state_.Layers;
    if (s.isEmpty() || !keepFaces())
        return files;
    if (backgroundMode() == 1 && !s.records.record(0).file.isEmpty())
        files.append(ShippedPictureFile(s.records.record(0).file));
    for (int i = 2; i < s.count(); ++i) {
        const LayerRecord r = s.records.record(i);
        if (r.picture == 1 && !r.file.isEmpty())
            files.append(r.file);
    }
    files.removeDuplicates();
    return files;
}

QStringList LayoutController::filesWantingFaces() const
{
    QStringList wanting;
    for (const QString &file : faceFiles())
        if (!faces_.contains(file))
            wanting.append(file);
    return wanting;
}

void LayoutController::setFaces(const QHash<QString, QList<QRectF>> &faces)
{
    for (auto it = faces.constBegin(); it != faces.constEnd(); ++it)
        faces_.insert(it.key(), it.value());
    if (updateFaceCrops())
        SyncLayoutMirrors();
}

bool LayoutController::updateFaceCrops()
{
    LayerStack &s = state_.Layers;
    if (s.isEmpty())
        return false;
    const FaceCropChange change =
        SetFaceCrops(s, QSize(page_.LayoutWidth, page_.LayoutHeight), keepFaces(), backgroundMode() == 1,
                     backgroundSource_.size(), [this](const QString &file) { return faces_.value(file); });
    // The page's background picture is cut where the crop now says.
    if (change.background)
        refitBackground();
    const bool changed = change.layers || change.background;
    // Asked only of a finder that listens: files are asked once, and one told to nobody would wait
    // until a creation settles them.
    QStringList ask;
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&LayoutController::facesWanted));
    for (const QString &file : heard ? filesWantingFaces() : QStringList())
        if (!facesAsked_.contains(file)) {
            facesAsked_.insert(file);
            ask.append(file);
        }
    if (!ask.isEmpty())
        emit facesWanted(ask);
    if (changed && view_)
        view_->update();
    return changed;
}

} // namespace mtv
