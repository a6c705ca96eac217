#pragma once
// Every option the collage engine reads, as a value taken when a creation starts.

#include <QColor>

namespace mtv {

enum class CollageType { Shape, Artwork, Mosaic };
enum class BackgroundFill { Tiles, Full, Stretch };

struct TCollageOptions {
    CollageType type = CollageType::Shape;
    bool landscape = true;
    int paperSize = 2;      // CBPaperSize item 0..8
    int amount = 50;        // NumberBar
    int enlargement = 100;  // SizeBar, percent 10..200
    int maxRotation = 15;   // RotBar, degrees 0..45
    bool followShape = true;
    bool keepFaces = true;  // CBKeepFaces: the shape collage and crops keep faces visible
    bool noBackground = false;
    QColor backColour = Qt::white;
    int frame = 0;          // FrameComboBox 0..3
    int rimThickness = 3;   // 1..10
    int shadeIntensity = 100; // 0..100
    int shadeDepth = 4;     // 0..10
    bool randomSelection = true;
    int resizeFilter = 4;   // 0..7
    BackgroundFill fill = BackgroundFill::Tiles;
    int effect = 0;         // ColorBox 0..9
    int hue = 0, saturation = 0, blur = 0, sharpness = 0, contrast = 0;
    bool varyHue = false;
    bool useVideo = false;
    int defaultZoom = 0;    // 0..10, 0: Fit
    // The mosaic: photos side by side, on the page or inside the shape.
    bool mosaicShape = false; // inside the shape layer's shape instead of the whole page
    int mosaicGap = 5;  // between photos and as margin: tenths of a percent of the page's shorter side, 0..50
    int cropLimit = 10; // percent of a photo's width or height a mosaic may crop, 0..25
};

// Creation state, owned by the main window.
struct CreationState {
    bool CreationBusy = false;
    bool CreationRunning = false;
    bool CollageCreated = false;
};

} // namespace mtv
