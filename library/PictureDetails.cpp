#include "library/PictureDetails.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace mtv {

QString FileDateText(const QString &path, const QLocale &locale)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {};
    return locale.toString(fi.lastModified().date(), QStringLiteral("dd MMM yyyy"));
}

QSize PictureSizeFromHeader(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

bool IsDecodablePicture(const QString &path)
{
    return PictureSizeFromHeader(path).isValid();
}

} // namespace mtv
