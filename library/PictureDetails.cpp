/*
 * Formats the details panel's dates and answers size and decodability through the import policy's
 * header check. PictureDateText uses the file's modification date when EXIF gives no valid capture
 * date. A missing file then still yields an empty string.
 */
#include "library/PictureDetails.h"

#include "common/ExifReader.h"
#include "common/ImportPolicy.h"

#include <QDateTime>
#include <QFileInfo>

namespace mtv {

QString FileDateText(const QString &path, const QLocale &locale)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {};
    return locale.toString(fi.lastModified().date(), QStringLiteral("dd MMM yyyy"));
}

QString PictureDateText(const QString &path, const QLocale &locale)
{
    const QDateTime taken = ReadExif(path, ExifPart::CaptureDate).taken;
    if (taken.isValid())
        return locale.toString(taken.date(), QStringLiteral("dd MMM yyyy"));
    return FileDateText(path, locale);
}

QSize PictureSizeFromHeader(const QString &path)
{
    const PictureCheck check = CheckPictureFile(path);
    return check.ok() ? check.size : QSize();
}

bool IsDecodablePicture(const QString &path)
{
    return CheckPictureFile(path).ok();
}

} // namespace mtv
