#pragma once
// The two things we take from a picture's EXIF block: when it was taken and
// the small preview a camera stores beside the picture. Orientation is left to
// Qt's readers, which apply it themselves.
//
//   const ExifSummary exif = ReadExif(path, ExifPart::CaptureDate);
//   if (exif.taken.isValid()) ...
//
// Reads only regular files (never a FIFO or a device); any file Exiv2 cannot
// parse gives an empty summary, never an exception. Thread-safe.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace mtv {

enum class ExifPart { CaptureDate = 1, Thumbnail = 2, Both = 3 };

struct ExifSummary {
    // DateTimeOriginal; with its zone when OffsetTimeOriginal gives one, else a
    // local time without zone as the camera wrote it. Invalid when absent.
    QDateTime taken;
    QByteArray thumbnail; // the embedded preview as stored (usually JPEG); empty when none
};

ExifSummary ReadExif(const QString &path, ExifPart parts);

// ISO 8601: "2024-05-01T12:34:56" for a local time without zone, with
// "+02:00" or "Z" when the time carries its offset. "" when invalid.
QString IsoDateTime(const QDateTime &when);

} // namespace mtv
