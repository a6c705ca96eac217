#pragma once
// Keeping faces whole: where the faces of a planned photo lie on the page,
// which of them a photo drawn later covers or the page edge cuts, the
// adjustment of a shape collage's plan that keeps them visible, and crops
// centred on faces. Pure geometry on given face boxes: no detector needed.

#include "engine/CollagePlan.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QStringList>

namespace mtv {

// A face is fully visible when at least this share of its box is on the page
// and not under a photo drawn after it.
inline constexpr double FaceVisibleShare = 0.9;
// Photos with faces are turned by at most this many degrees, so people stay upright.
inline constexpr int MaxFaceRotation = 45;

// The share (0..1) of every face of the plan that is visible, in the order of
// the plan's photos and then of each picture's boxes. Pictures are looked up
// in plan.faces; photos of pictures without faces contribute nothing.
QList<double> FaceVisibility(const CollagePlan &plan);

struct FaceCheck {
    int faces = 0;           // faces on the collage (a picture drawn twice counts twice)
    int hidden = 0;          // of them, not fully visible
    QStringList hiddenFiles; // the pictures of the hidden faces, each once, in the plan's order
};
FaceCheck CheckFaces(const CollagePlan &plan);

// How far the adjustment may move photos.
struct FaceMoveLimits {
    // Pixels on each axis from the planned place; -1: a quarter of the photo's box's shorter side.
    int maxShift = -1;
    // The shape the photos lie on (black pixels), stretched over the whole page; when given, a
    // photo moves only where no less of its box lies on the shape than at its planned place.
    QImage shape;
};

// Adjusts plan (its faces already filled in) so that its faces stay visible:
// photos with faces turn by at most MaxFaceRotation; a photo whose face the
// page edge cuts moves inward; the stacking order puts a photo above those that
// would cover its faces; where faces are still covered, photos move aside
// (within limits), and a photo trades its picture with another (first with one
// without faces) where that hides fewer faces. Pinned photos keep their place
// and picture. Returns the check of the adjusted plan.
FaceCheck KeepFacesVisible(CollagePlan &plan, const FaceMoveLimits &limits = {});

// The part of a picture of size picture (pixels) with the proportions of box
// that a crop to the box keeps: as large as it can be, centred on the faces
// (all of them when they fit, else the largest face with the neighbours that
// fit beside it), else on the picture's centre. Faces are fractions of the picture.
QRect FaceCentredCrop(QSize picture, QSizeF box, const QList<QRectF> &faces);

// The same fitted to a whole page (W x H pixels): the picture scaled to cover
// it and cropped there, as the Fill background does.
QImage FillPictureAroundFaces(const QImage &picture, int W, int H, const QList<QRectF> &faces);

} // namespace mtv
