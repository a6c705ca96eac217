#pragma once
// What the details panel shows about a library entry, and the decodability test of dropped files.

#include <QLocale>
#include <QSize>
#include <QString>

namespace mtv {

// The file's last modification as "dd MMM yyyy" in locale ("" when the file is gone).
QString FileDateText(const QString &path, const QLocale &locale = QLocale());

// The date the details panel shows: when the picture was taken (its EXIF DateTimeOriginal), else
// the file's last modification; "dd MMM yyyy" in locale ("" when the file is gone).
QString PictureDateText(const QString &path, const QLocale &locale = QLocale());

// The picture's size as shown (orientation applied), read from its header only. Invalid for
// anything the import policy refuses (see common/ImportPolicy.h).
QSize PictureSizeFromHeader(const QString &path);

// True when the import policy accepts path's header: a regular file in an accepted format (decided
// by the content, not the name) of a size we decode.
bool IsDecodablePicture(const QString &path);

} // namespace mtv
