#pragma once
// Frames around collage photos: a band of the frame width, plain (simple),
// with rounded outer corners (round) or with a wavy outer edge (retro).

#include "effects/PhotoEffect.h"

#include <QImage>

namespace mtv {

// Colour of the band a frame starts from (the light grey of an empty view).
constexpr int FrameBandGrey = 240;
// Colour of the round and retro frame outlines.
constexpr int FrameGrey = 250;

// Enlarges the photo by a band of width on every side and draws the frame of
// frameType (1 simple, 2 round, 3 retro) in it; near-white pixels of the outer
// half of the band become transparent (alpha 255 - red). The result is
// ARGB32_Premultiplied. Does nothing for frameType 0 or width <= 0. An error is
// reported through log as iact 132; the photo stays as far as it was drawn.
void DrawPhotoFrame(QImage &photo, int frameType, int width, const LogFn &log = {});

} // namespace mtv
