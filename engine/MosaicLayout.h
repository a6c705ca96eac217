#pragma once
// The mosaic: every photo whole (or cropped by at most a small share), upright
// and side by side, none overlapping. On the page the photos are packed in
// rows or columns that fill the page inside an even margin; inside a shape
// they fill bands of the shape, a cell being used only where (almost) all of
// it lies on the shape.
//
// Pure geometry: it knows the pictures by their proportions only, works in
// any unit (the page's) and draws nothing at random; the caller decides the
// order of the pictures, so the same input gives the same layout.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace mtv {

// One picture to place.
struct MosaicPicture {
    double aspect = 1.0; // width / height as shown
    // What a crop keeps in view, as fractions of the picture: the crop window is
    // centred on it as far as the picture allows (the centre, unless faces say otherwise).
    QPointF focus{0.5, 0.5};
    bool favourite = false; // given a taller row (more room) on the page
};

struct MosaicCell {
    int picture = -1;                // index into MosaicRequest::pictures; -1 for a kept cell
    QRectF box;                      // page units
    QRectF crop{0.0, 0.0, 1.0, 1.0}; // part of the picture shown, fractions of it
};

struct MosaicRequest {
    QSizeF page;                   // the page (the layout's unit is the page's)
    double gap = 0;                // between photos, and the page margin; page units
    double cropLimit = 0.10;       // largest share of a picture's width or height a crop may take, 0..0.5
    QList<MosaicPicture> pictures; // in the order they are laid
    QList<QRectF> kept;            // boxes that stay (pinned photos): nothing else is laid on them
};

struct MosaicLayout {
    QList<MosaicCell> cells;
    // False when the page could not be filled within the crop limit: the photos
    // then keep an even border around them instead.
    bool filled = true;
};

// The share of a picture of aspect pictureAspect a box of aspect boxAspect crops away.
double CropShare(double pictureAspect, double boxAspect);

// The crop window (fractions of the picture) showing a picture in a box of
// boxAspect, centred on the picture's focus as far as the picture allows.
QRectF MosaicCrop(const MosaicPicture &picture, double boxAspect);

// The page mosaic: every picture once, packed into rows or columns (whichever
// crops less) inside a margin of one gap. With kept boxes the other pictures
// fill the page around them, band by band, as inside a shape.
MosaicLayout LayoutPageMosaic(const MosaicRequest &request);

// Shape pixels of a mask: black (the shape collage's mask convention).
std::vector<unsigned char> BlackPixels(const QImage &mask);

// The shape mosaic: the pictures fill bands of the shape given by inside
// (maskSize.width() x maskSize.height() flags, stretched over the page); a cell
// is used only where at least 97 % of it lies on the shape. The band height is
// chosen so that the pictures asked are just enough to fill the shape.
MosaicLayout LayoutShapeMosaic(const std::vector<unsigned char> &inside, QSize maskSize,
                               const MosaicRequest &request);

} // namespace mtv
