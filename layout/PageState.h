#pragma once
// Page and collage sizes shared by the layout and the engine.

namespace mtv {

struct PageState {
    int CollageWidth = 0;  // collage pixels, paper long side
    int CollageHeight = 0; // collage pixels, paper short side
    int LayoutWidth = 0;   // layout (screen) pixels
    int LayoutHeight = 0;
    float PixelsPerMm = 0; // print quality x 96 dpi, in pixels per millimetre
};

// Quality x 96 / 25.4, computed in single precision as stored files expect.
float PixelsPerMmForQuality(int quality);

} // namespace mtv
