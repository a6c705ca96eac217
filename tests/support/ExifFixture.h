#pragma once
// Writes EXIF fields into a picture file with Exiv2, for tests of what we read back.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <exiv2/exiv2.hpp>

namespace mtv::test {

// Sets DateTimeOriginal ("yyyy:MM:dd HH:mm:ss"; none when empty), OffsetTimeOriginal (none when
// empty) and the embedded JPEG thumbnail (none when empty). False when Exiv2 refuses the file.
inline bool WriteExif(const QString &path, const QString &taken, const QString &offset = QString(),
                      const QByteArray &thumbnailJpeg = QByteArray())
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData &data = image->exifData();
        if (!taken.isEmpty())
            data["Exif.Photo.DateTimeOriginal"] = taken.toStdString();
        if (!offset.isEmpty())
            data["Exif.Photo.OffsetTimeOriginal"] = offset.toStdString();
        if (!thumbnailJpeg.isEmpty()) {
            Exiv2::ExifThumb thumb(data);
            thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumbnailJpeg.constData()),
                                   long(thumbnailJpeg.size()));
        }
        image->writeMetadata();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace mtv::test
