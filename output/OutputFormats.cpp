#include "output/OutputFormats.h"

#include "common/Functions.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace mtv {

const QStringList &SaveFilterEntries()
{
    static const QStringList entries = {
        QStringLiteral("JPEG Image (*.jpg;*.jpeg)|*.jpg;*.jpeg"),
        QStringLiteral("Portable Network Graphics (*.png)|*.png"),
        QStringLiteral("Windows Bitmap (*.bmp)|*.bmp"),
        QStringLiteral("TIFF Image (*.tiff;*.tif)|*.tiff;*.tif"),
    };
    return entries;
}

QString SaveDialogFilter()
{
    return SaveFilterEntries().join(QLatin1Char('|'));
}

CollageFormat FormatForFilterIndex(int index)
{
    switch (index) {
    case 2:
        return CollageFormat::Png;
    case 3:
        return CollageFormat::Bmp;
    case 4:
        return CollageFormat::Tiff;
    default:
        return CollageFormat::Jpeg;
    }
}

QString ExtensionFor(CollageFormat format)
{
    switch (format) {
    case CollageFormat::Png:
        return QStringLiteral(".png");
    case CollageFormat::Bmp:
        return QStringLiteral(".bmp");
    case CollageFormat::Tiff:
        return QStringLiteral(".tiff");
    case CollageFormat::Jpeg:
        break;
    }
    return QStringLiteral(".jpg");
}

QString WithoutExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return dot > separator ? path.left(dot) : path;
}

QString OutputFileName(const QString &chosen, int filterIndex)
{
    return WithoutExtension(chosen) + ExtensionFor(FormatForFilterIndex(filterIndex));
}

int DotsPerMeterForDpi(int dpi)
{
    return Round(dpi / 0.0254);
}

int DpiForDotsPerMeter(int dotsPerMeter)
{
    return Round(dotsPerMeter * 0.0254);
}

SaveTarget SaveTargetFor(const QString &chosen, int filterIndex)
{
    SaveTarget target;
    if (!QFileInfo(chosen).suffix().isEmpty() && FormatForFileName(chosen, &target.format)) {
        target.path = chosen;
        return target;
    }
    target.format = FormatForFilterIndex(filterIndex);
    target.path = WithoutExtension(chosen) + ExtensionFor(target.format);
    return target;
}

bool FormatForFileName(const QString &path, CollageFormat *format)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty() || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        *format = CollageFormat::Jpeg;
    else if (suffix == QLatin1String("png"))
        *format = CollageFormat::Png;
    else if (suffix == QLatin1String("bmp"))
        *format = CollageFormat::Bmp;
    else if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        *format = CollageFormat::Tiff;
    else
        return false;
    return true;
}

QImage OutputCopy(const QImage &image, int dpi)
{
    QImage copy = image.convertToFormat(QImage::Format_RGB888);
    copy.setDotsPerMeterX(DotsPerMeterForDpi(dpi));
    copy.setDotsPerMeterY(DotsPerMeterForDpi(dpi));
    return copy;
}

namespace {

QByteArray WriterFormat(CollageFormat format)
{
    switch (format) {
    case CollageFormat::Png:
        return "png";
    case CollageFormat::Bmp:
        return "bmp";
    case CollageFormat::Tiff:
        return "tiff";
    case CollageFormat::Jpeg:
        break;
    }
    return "jpeg";
}

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool SaveCollageImage(const QImage &image, const QString &path, CollageFormat format, int jpegQuality,
                      int dpi, QString *error)
{
    if (image.isNull())
        return Fail(error, QStringLiteral("%1: no picture to write").arg(path));
    const QImage copy = OutputCopy(image, dpi);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));

    QImageWriter writer(&file, WriterFormat(format));
    if (format == CollageFormat::Jpeg)
        writer.setQuality(qBound(0, jpegQuality, 100));
    if (format == CollageFormat::Tiff)
        writer.setCompression(1); // LZW: lossless and far smaller than raw strips
    const bool written = writer.write(copy);
    if (file.error() != QFileDevice::NoError) {
        // The writer only knows that a write failed. The reason (disk full,
        // file too large) often shows only when the rest is flushed, which
        // commit does; a save file that saw a write error discards itself there.
        QString text = file.errorString();
        if (!file.commit() && file.error() != QFileDevice::NoError && !file.errorString().isEmpty())
            text = file.errorString();
        return Fail(error, QStringLiteral("%1: %2").arg(path, text));
    }
    if (!written) {
        const QString text = writer.errorString();
        file.cancelWriting();
        return Fail(error, QStringLiteral("%1: %2").arg(path, text));
    }
    if (!file.commit())
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace mtv
