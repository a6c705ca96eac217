#pragma once
// Shape collage placement: the shape mask at layout size, a square cell size
// that lets the shape hold the wanted number of photos, the jittered
// positions, the drawing order and the rotation of every photo.
// Positions are 0-based here: position p of the lists is position p + 1 of
// the one-based tables the placement is usually described with.

#include "common/Functions.h"
#include "effects/PhotoEffect.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

#include <optional>

namespace mtv {

// The shape mask (white page, shape drawn on it) and its edge image, both
// RGB32 at layout size. A mask pixel is a shape pixel when it is exactly black.
struct ShapeMaskImages {
    QImage mask;
    QImage edges; // edge pixels white on black
};

// Draws the shape layer's picture onto a white layoutSize page with its top
// left at position (layout pixels), brought to displaySize first when that is
// valid and differs from the picture's size; the layer's rotation is not
// applied. The edges come from the Shen-Castan detector (ratio 0.99, smooth
// 0.9, window 7, no thinning, hysteresis on).
ShapeMaskImages BuildShapeMask(const QImage &shapePicture, QPoint position, QSize displaySize, QSize layoutSize);

// Percentage of mask pixels whose blue component is 0, rounded.
int ShapeCoverage(const QImage &mask);

// True when the width x height rectangle at (x, y) of the edge image holds
// both edge and non-edge pixels (the part outside the image does not count).
bool CellOnEdge(const QImage &edges, int x, int y, int width, int height);

// +1 for Random(100) <= 50 (51 cases in 100), otherwise -1.
int RandomSign(RandomSource &rng);

// Sorts keys ascending and moves values along (Shell sort with Knuth's gaps
// 1, 4, 13, ...): the exact order it leaves equal keys in is part of the
// collage's reproducibility.
void ShellSortPairs(QList<int> &keys, QList<int> &values);

// A random drawing order of the positions 0..count-1: key Random(2 x count)
// per position, drawn in position order, then ShellSortPairs.
QList<int> ShuffleOrder(int count, RandomSource &rng);

// Random rotation of one photo: 0 when maxRotation < 1, otherwise 2a - 2b with
// a, b = Random((maxRotation + 2) div 2), drawn in that order (triangular,
// even, at most maxRotation - maxRotation mod 2).
int RandomRotation(int maxRotation, RandomSource &rng);

// w of a search pass: Round(sqrt(layoutWidth x layoutHeight x coverage / accuracy / amount)).
int PlacementCellSide(int layoutWidth, int layoutHeight, int coverage, int accuracy, int amount);

struct PlacementRequest {
    int layoutWidth = 0, layoutHeight = 0;   // layout pixels
    int collageWidth = 0, collageHeight = 0; // collage pixels (already swapped for portrait)
    int amount = 50;       // NumberBar: photos wanted
    int enlargement = 100; // SizeBar, percent
    int maxRotation = 15;  // RotBar, degrees
    bool followShape = true;
};

struct ShapePlacement {
    int cellSide = 0;                  // w of the last pass, layout pixels
    int accuracy = 0;                  // percent of the photos' cells lying on the shape, as logged
    int cellWidth = 0, cellHeight = 0; // w scaled to the collage (CellWidth, CellHeight)
    // Top left per position of the photo's square (the cell enlarged by SizeBar), centred on
    // its cell; the photo is centred on that square. Collage pixels, may be negative.
    QList<int> x, y;
    QList<int> order;                  // positions in drawing order
    QList<int> rotation;               // degrees per position, -180..180, positive counter-clockwise
    int count() const { return int(x.size()); }
};

// One grid pass with cell side w over the mask (layout pixels). The grid runs
// through the shape's centre of mass; every cell whose (s + 1)^2 window at its
// centre (s = Round(w / 6)) holds more than s shape pixels gives a jittered
// photo square (the cell enlarged by enlargement percent) centred on the cell,
// returned as its top left in collage pixels. Draws four random numbers per
// position found.
QList<QPoint> PlacementPass(const QImage &mask, int w, int enlargement, float gx, float gy, RandomSource &rng);

// The whole placement. The photos' centre of mass is moved onto the shape's.
// Logs the accuracy line (iact 131): the share of the photos' cells lying on
// the shape. With followShape, a photo whose cell holds part of the outline is
// turned along it, either way (-90 < angle <= 90). A shape with too few shape
// pixels for the amount (the cell size would reach 0) ends the search: iact
// 130 with the reason is logged and nullopt returned.
std::optional<ShapePlacement> ComputeShapePlacement(const ShapeMaskImages &shape, const PlacementRequest &request,
                                                    RandomSource &rng, const LogFn &log = {});

} // namespace mtv
