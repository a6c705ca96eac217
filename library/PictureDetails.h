#pragma once
// What the details panel shows about a library entry, and the decodability test of dropped files.

#include <QLocale>
#include <QSize>
#include <QString>

namespace mtv {

// The file's last modification as "dd MMM yyyy" in locale ("" when the file is gone).
QString FileDateText(const QString &path, const QLocale &locale = QLocale());

// The picture's size as shown (orientation applied), read from its header only. Invalid for
// anything that is not a regular file with a readable picture header.
QSize PictureSizeFromHeader(const QString &path);

// True when path is a regular file whose content a picture reader takes (the format is decided
// by the content, not the name).
bool IsDecodablePicture(const QString &path);

} // namespace mtv
