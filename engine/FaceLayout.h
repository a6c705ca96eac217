#pragma once
// Keeping faces whole: where the faces of a planned photo lie on the page,
// which of them a photo drawn later covers or the page edge cuts, the
// adjustment of a shape collage's plan that keeps them visible. Pure geometry
// on given face boxes: no detector needed. The crops centred on faces, which
// the layout page uses too, are in layout/FaceCrop.h.

#include "engine/CollagePlan.h"
#include "layout/FaceCrop.h" // the crops centred on faces

#include <QHash>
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

// Adjusts plan (its faces already filled in) so that its faces stay visible:
// photos with faces turn by at most MaxFaceRotation; a photo whose face the
// page edge cuts moves inward by at most a quarter of its box's shorter side;
// the stacking order puts a photo above those that would cover its faces;
// where faces are still covered, a photo with faces trades places with one
// without. Pinned photos keep their place and picture. Returns the check of
// the adjusted plan.
FaceCheck KeepFacesVisible(CollagePlan &plan);

} // namespace mtv
