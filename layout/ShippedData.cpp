/*
 * Maps a missing .png path to the same-named .svg beside it when that drawing exists; any other
 * path comes back unchanged.
 */
#include "layout/ShippedData.h"

#include <QFileInfo>

namespace mtv {

QString ShippedPictureFile(const QString &path)
{
    if (path.isEmpty() || !path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
        QFileInfo::exists(path))
        return path;
    const QString drawing = path.left(path.size() - 4) + QStringLiteral(".svg");
    return QFileInfo(drawing).isFile() ? drawing : path;
}

} // namespace mtv
