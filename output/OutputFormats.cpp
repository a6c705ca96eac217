#include "output/OutputFormats.h"

#include "common/Functions.h"
#include "output/CollageWriters.h"

#include <QFileInfo>
#include <QImageReader>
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

QString UnwrittenPictureType(const QString &path)
{
    CollageFormat written;
    if (FormatForFileName(path, &written))
        return {};
    const QString suffix = QFileInfo(path).suffix().toLower();
    // GIF and icons are what users most often type; the readers add the rest.
    const bool picture = suffix == QLatin1String("gif") || suffix == QLatin1String("ico") ||
                         QImageReader::supportedImageFormats().contains(suffix.toLatin1());
    return picture ? suffix.toUpper() : QString();
}

QImage OutputCopy(const QImage &image, int dpi)
{
    QImage copy = image.convertToFormat(QImage::Format_RGB888);
    copy.setDotsPerMeterX(DotsPerMeterForDpi(dpi));
    copy.setDotsPerMeterY(DotsPerMeterForDpi(dpi));
    return copy;
}

namespace {

// The device the writers write a collage file through. It hands every write
// and seek to the file at once and remembers the first that failed, with the
// file system's reason: a writer, or the library behind it, may go on after a
// failed write, and a later write or seek that works would otherwise hide it.
// A short write is retried for the rest, so a full disk ends in the system's
// own message rather than in a count that came up short.
class CheckedWrites final : public QIODevice {
public:
    explicit CheckedWrites(QFileDevice *file) : file_(file)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool failed() const { return !failure_.isEmpty(); }
    QString failure() const { return failure_; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return file_->size(); }
    bool seek(qint64 pos) override
    {
        if (!file_->seek(pos)) {
            fail();
            return false;
        }
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const qint64 n = file_->write(data + done, size - done);
            if (n <= 0) {
                fail();
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    void fail()
    {
        QString text = file_->error() != QFileDevice::NoError ? file_->errorString() : QString();
        if (text.isEmpty())
            text = QStringLiteral("the file could not be written");
        if (failure_.isEmpty())
            failure_ = text;
        setErrorString(text);
    }

    QFileDevice *file_;
    QString failure_;
};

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

    // Unbuffered: each write meets the disk when the writer makes it, so a full
    // disk never shows first in a flush hidden in a seek or in the commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));

    QString why;
    CheckedWrites device(&file);
    const bool written = WriteCollageRows(image, &device, format, jpegQuality, dpi, &why);
    if (!written || device.failed()) {
        // Any failed write or seek, even one the writer went past, loses the
        // new file and keeps the old one.
        file.cancelWriting();
        return Fail(error, QStringLiteral("%1: %2").arg(path, device.failed() ? device.failure() : why));
    }
    if (!file.commit())
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace mtv
