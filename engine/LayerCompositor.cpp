#include "engine/LayerCompositor.h"

#include <QPainter>

namespace mtv {

void PlainBackground::BuildCollageBackground(QImage &canvas, CollageControl &)
{
    canvas.fill(colour_.isValid() ? colour_.rgb() : qRgb(255, 255, 255));
    if (picture_.isNull())
        return;
    const QImage scaled = Resample(picture_, canvas.width(), canvas.height(), filter_);
    QPainter p(&canvas);
    p.drawImage(0, 0, scaled);
}

} // namespace mtv
