#include "engine/LayerCompositor.h"


namespace mtv {

void PlainBackground::BuildCollageBackground(QImage &canvas, CollageControl &control)
{
    canvas.fill(colour_.isValid() ? colour_.rgb() : qRgb(255, 255, 255));
    DrawResampled(canvas, picture_, canvas.rect(), filter_, control.threads);
}

} // namespace mtv
