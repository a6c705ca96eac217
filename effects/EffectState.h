#pragma once
// State of the Effects page shared with the library pages.

namespace mtv {

struct EffectState {
    int PreviewIndex = -1; // library or explorer position of the preview picture
};

// Number of entries of the effect list (ColorBox) and of the frame list.
constexpr int EffectCount = 10;
constexpr int FrameTypeCount = 4;

} // namespace mtv
