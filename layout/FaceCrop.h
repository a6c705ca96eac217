#pragma once
// Crops centred on faces: the part of a picture that a box of other
// proportions shows, placed so that it holds the faces found in the picture
// (all of them when they fit, else the largest group that does), else the
// centre of the picture. Pure geometry on face boxes given as fractions of
// the picture; the page and the collage call the same functions, so the page
// shows the crop the print has.

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <functional>

namespace mtv {

class LayerStack;

// Where a crop window of size window (in the picture's own units) starts in
// a picture of size picture: it holds the largest group of faces that fits it
// together (the most faces; among as many, the larger ones), or the largest
// face when none fits, with a little room around them where it has room, and
// otherwise stays as near the middle of the picture as it can, so that people
// the search missed are cut no more than by a centred crop. Without faces it
// is centred. Always inside the picture as far as the window fits.
QPointF FaceCropPlace(QSizeF picture, QSizeF window, const QList<QRectF> &faces);

// The window, as fractions of the picture, that a box of proportions box
// shows of a picture of size picture: as large as the picture allows, placed
// by FaceCropPlace. The whole picture for an empty size.
QRectF FaceCropWindow(QSizeF picture, QSizeF box, const QList<QRectF> &faces);

// A window of a picture (fractions of it) of the same size, placed on the
// faces by FaceCropPlace.
QRectF WindowOnFaces(const QRectF &window, QSizeF picture, const QList<QRectF> &faces);

// The same in whole pixels of the picture.
QRect FaceCentredCrop(QSize picture, QSizeF box, const QList<QRectF> &faces);

// Where the page's W x H window starts in a picture scaled to cover (the Fill
// background): centred on the faces, else on the picture, kept inside it.
QPoint FillOrigin(QSize cover, int W, int H, const QList<QRectF> &faces);

// The same for a cut recorded as a window of the picture (fractions of it,
// FaceCropWindow of the picture for the page): where the window starts in
// the scaled picture, kept inside it.
QPoint FillCutOrigin(QSize cover, int W, int H, const QRectF &window);

// A window given as fractions of a picture in whole pixels of it, inside it.
QRect WindowPixels(const QRectF &window, QSize picture);

// Face boxes of a picture after it is mirrored left to right and/or top to bottom.
QList<QRectF> MirroredFaces(const QList<QRectF> &faces, bool horizontal, bool vertical);

// The crop that makes photo layer i of stack (record picture 1) fill its box:
// FaceCropWindow of its picture for the box, around faces (fractions of the
// photo as shown, before the layer's mirrors, which are applied here). Empty
// when the layer is no photo layer, is turned (by its record or by hand),
// or its box has its picture's proportions within 1 %: it shows all of its
// picture then, as it always has. picture: the size of a picture the layer has
// not loaded (a page built for the command line, which reads files as it draws).
QRectF PhotoLayerCrop(const LayerStack &stack, int i, const QList<QRectF> &faces, QSize picture = {});

// What SetFaceCrops changed.
struct FaceCropChange {
    bool layers = false;     // a photo layer's crop
    bool background = false; // the background's: its picture must be fitted to the page anew
};
// Sets the crops of a page's layers (page: its size) from the faces of their
// pictures, which faces(file) gives (fractions of the picture as shown; none
// known: the cut is centred): every photo layer gets PhotoLayerCrop; with
// fill, a background picture of size backgroundPicture with faces gets
// FaceCropWindow of it for the page (the file is looked up as the collage
// reads it, ShippedPictureFile). Without keepFaces every crop is cleared.
// pictureSize(file) gives the size of a photo layer's picture not loaded.
FaceCropChange SetFaceCrops(LayerStack &stack, QSize page, bool keepFaces, bool fill, QSize backgroundPicture,
                            const std::function<QList<QRectF>(const QString &)> &faces,
                            const std::function<QSize(const QString &)> &pictureSize = {});

} // namespace mtv
