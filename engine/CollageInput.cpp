/*
 * Copies a layout snapshot's options, sizes and dpi into a shape collage input. It adds the shape
 * layer's picture, position and display size when the stack holds one, along with the given
 * library files and seed.
 */
#include "engine/CollageInput.h"

namespace mtv {

ShapeCollageInput MakeShapeCollageInput(const LayoutSnapshot &page, const QStringList &libraryFiles,
                                        quint64 seed)
{
    ShapeCollageInput input;
    input.options = page.options;
    input.collageWidth = page.collageWidth;
    input.collageHeight = page.collageHeight;
    input.layoutWidth = page.layoutWidth;
    input.layoutHeight = page.layoutHeight;
    // With no valid shape layer index, the three shape fields keep their default values.
    const int k = ShapeLayerIndex(page.stack);
    if (page.stack.isValid(k)) {
        const Layer &shape = page.stack.layer(k);
        input.shapePicture = shape.picture;
        input.shapePosition = QPoint(shape.PosX, shape.PosY);
        input.shapeDisplaySize = QSize(shape.Width, shape.Height);
    }
    input.libraryFiles = libraryFiles;
    input.seed = seed;
    input.dpi = page.dpi;
    return input;
}

} // namespace mtv
