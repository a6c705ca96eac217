#pragma once
// Keeping faces whole: where the faces of a planned photo lie on the page,
// which of them a photo drawn later covers or the page edge cuts, the
// adjustment of a shape collage's plan that keeps them visible. Pure geometry
// on given face boxes: no detector needed. The crops centred on faces, which
// the layout page uses too, are in layout/FaceCrop.h.

#include "engine/CollagePlan.h"
#include "layout/FaceCrop.h" // the crops centred on faces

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

} // namespace mtv
