#include "common/ExifReader.h"

#include "common/ImportPolicy.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace mtv {

Q_LOGGING_CATEGORY(lcExif, "montavigo.exif", QtWarningMsg)

namespace {

void PrepareExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Exiv2 writes its complaints about odd files to stderr by default; a
        // picture with a broken maker note is no news to our users.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // The XMP toolkit must be set up before threads read XMP packets.
        Exiv2::XmpParser::initialize();
    });
}

QString Text(const Exiv2::ExifData &data, const char *key)
{
    const auto it = data.findKey(Exiv2::ExifKey(key));
    if (it == data.end())
        return QString();
    return QString::fromStdString(it->toString()).trimmed();
}

// "yyyy:MM:dd HH:mm:ss", the EXIF date form; offset "+02:00" when known.
QDateTime CaptureDate(const Exiv2::ExifData &data)
{
    const QString text = Text(data, "Exif.Photo.DateTimeOriginal");
    // Cameras without a clock write blanks or zeros; those are no date.
    QDateTime when = QDateTime::fromString(text.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!when.isValid())
        return QDateTime();
    const QString offset = Text(data, "Exif.Photo.OffsetTimeOriginal");
    if (offset.size() == 6 && (offset[0] == QLatin1Char('+') || offset[0] == QLatin1Char('-'))) {
        const QTime t = QTime::fromString(offset.mid(1), QStringLiteral("HH:mm"));
        if (t.isValid()) {
            const int seconds = (t.hour() * 60 + t.minute()) * 60;
            when.setOffsetFromUtc(offset[0] == QLatin1Char('-') ? -seconds : seconds);
        }
    }
    return when;
}

} // namespace

ExifSummary ReadExif(const QString &path, ExifPart parts)
{
    ExifSummary summary;
    if (!QFileInfo(path).isFile())
        return summary;
    // Exiv2 reads far more than pictures: a video (the library holds them too) goes to its video
    // parsers, one of which loops for ever on a cut AVI. Only the accepted formats that carry EXIF
    // are handed to it, judged by their first bytes.
    QFile file;
    QString notRegular;
    if (!OpenRegularFile(path, file, &notRegular))
        return summary;
    const PictureFormat format = SniffPictureFormat(file.read(32));
    file.close();
    if (format != PictureFormat::Jpeg && format != PictureFormat::Png && format != PictureFormat::Tiff)
        return summary;
    PrepareExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return summary;
        image->readMetadata();
        const Exiv2::ExifData &data = image->exifData();
        if (data.empty())
            return summary;
        if (int(parts) & int(ExifPart::CaptureDate))
            summary.taken = CaptureDate(data);
        if (int(parts) & int(ExifPart::Thumbnail)) {
            const Exiv2::ExifThumbC thumb(data);
            const Exiv2::DataBuf buf = thumb.copy();
            if (buf.pData_ && buf.size_ > 0)
                summary.thumbnail = QByteArray(reinterpret_cast<const char *>(buf.pData_), int(buf.size_));
        }
    } catch (const std::exception &e) {
        // Not a format Exiv2 knows, or a damaged block: simply no EXIF.
        qCDebug(lcExif) << path << e.what();
        return ExifSummary();
    }
    return summary;
}

QString IsoDateTime(const QDateTime &when)
{
    if (!when.isValid())
        return QString();
    return when.toString(Qt::ISODate);
}

} // namespace mtv
