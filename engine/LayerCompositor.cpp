#include "engine/LayerCompositor.h"


namespace mtv {

QStringList WithPageLowDpiFiles(const QStringList &page, const QStringList &photos)
{
    QStringList all = page;
    for (const QString &file : photos)
        if (!all.contains(file))
            all.append(file);
    return all;
}

void PlainBackground::BuildCollageBackground(QImage &canvas, CollageControl &control)
{
    canvas.fill(colour_.isValid() ? colour_.rgb() : qRgb(255, 255, 255));
    DrawResampled(canvas, picture_, canvas.rect(), filter_, control.threads);
}

} // namespace mtv
