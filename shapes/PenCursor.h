#pragma once
// The pen cursor of the shape editor: a ring as wide as the pen.

#include <QImage>

namespace mtv {

struct PenCursorImages {
    QImage mask;   // white, ellipse outlined in black
    QImage colour; // black, ellipse outlined in silver
    int hotX = 0, hotY = 0;
};

// d: diameter in screen pixels (pen thickness x zoom / 100, rounded); at least 1.
PenCursorImages BuildPenCursorImages(int d);

// Combines the two images the way a mask/colour cursor shows on screen:
// transparent where the mask is white and the colour black, else the colour.
QImage PenCursorPixmapImage(const PenCursorImages &images);

} // namespace mtv
