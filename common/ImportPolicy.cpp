#include "common/ImportPolicy.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mtv {

namespace {

constexpr qint64 AllocationLimitBytes = qint64(PictureAllocationLimitMB) << 20;
// A damaged file can repeat its complaint for every block; a few say enough.
constexpr int MaxWarningsKept = 8;

// The warnings of the read running on this thread; null outside ReadPicture.
thread_local QStringList *t_warnings = nullptr;
std::atomic<QtMessageHandler> g_previousHandler{nullptr};

void CollectingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A colour profile that does not parse is dropped by the reader and the picture shown without
    // it: its pixels are whole, so that is no damage of the picture.
    if (t_warnings && context.category && qstrncmp(context.category, "qt.gui.icc", 10) == 0)
        return;
    if (t_warnings && (type == QtWarningMsg || type == QtCriticalMsg)) {
        if (t_warnings->size() < MaxWarningsKept)
            t_warnings->append(message);
        return;
    }
    // The PNG reader's notes about the file being read (ancillary chunks, zero sizes): the read's
    // own result says what matters.
    if (t_warnings && type == QtInfoMsg && context.category &&
        qstrncmp(context.category, "qt.gui.imageio", 14) == 0)
        return;
    if (QtMessageHandler previous = g_previousHandler.load())
        previous(type, context, message);
    else // a message from another thread in the instant the handler is being installed
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void SetUpOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(PictureAllocationLimitMB);
        g_previousHandler.store(qInstallMessageHandler(CollectingHandler));
    });
}

// Collects the warnings raised on this thread for as long as it lives.
class WarningCapture {
public:
    WarningCapture() : outer_(t_warnings) { t_warnings = &lines_; }
    ~WarningCapture() { t_warnings = outer_; }
    WarningCapture(const WarningCapture &) = delete;
    WarningCapture &operator=(const WarningCapture &) = delete;
    const QStringList &lines() const { return lines_; }

private:
    QStringList lines_;
    QStringList *outer_;
};

QByteArray QtFormatKey(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Jpeg:
        return "jpeg";
    case PictureFormat::Png:
        return "png";
    case PictureFormat::Bmp:
        return "bmp";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Tiff:
        return "tiff";
    case PictureFormat::Ico:
        return "ico";
    case PictureFormat::None:
        break;
    }
    return {};
}

qint64 DecodeBytes(QSize size)
{
    return qint64(size.width()) * size.height() * 4;
}

QString SizeText(QSize size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// libjpeg's notes about markers and colour information: the pixels are intact.
bool IsHarmlessJpegWarning(const QString &warning)
{
    for (const char *note :
         {"JFIF revision", "Adobe color transform", "ICC marker", "Invalid SOS parameters"}) {
        if (warning.contains(QLatin1String(note), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A BMP whose uncompressed rows, as the header counts them, run past the end of the file. The
// BMP reader fills the missing rows with nothing and says nothing.
bool BmpEndsEarly(const QByteArray &h, qint64 fileSize)
{
    if (h.size() < 34)
        return false;
    const auto u16 = [&h](int at) { return quint32(uchar(h[at])) | quint32(uchar(h[at + 1])) << 8; };
    const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    const qint64 offset = u32(10);
    const quint32 dib = u32(14);
    qint64 width, height;
    quint32 bits, compression = 0;
    if (dib == 12) {
        width = u16(18);
        height = u16(20);
        bits = u16(24);
    } else if (dib >= 40) {
        width = qint32(u32(18));
        height = qint32(u32(22));
        bits = u16(28);
        compression = u32(30);
    } else {
        return false;
    }
    // Run-length and embedded JPEG/PNG data have no fixed length.
    if (compression != 0 && compression != 3 && compression != 6)
        return false;
    if (width <= 0 || bits == 0)
        return false;
    const qint64 row = (width * bits + 31) / 32 * 4;
    return fileSize < offset + row * std::abs(height);
}

// A GIF's logical screen, from its header. The reader reports the size of the first picture in it,
// but decodes onto the whole screen, which the header may make far larger.
QSize GifScreenSize(const QByteArray &h)
{
    if (h.size() < 10)
        return {};
    return QSize(int(uchar(h[6])) | int(uchar(h[7])) << 8, int(uchar(h[8])) | int(uchar(h[9])) << 8);
}

// A GIF whose first picture's data runs past the end of the file. The GIF reader shows the rows it
// got and says nothing about the rest.
bool GifEndsEarly(QIODevice &device)
{
    const auto skip = [&device](qint64 n) {
        return device.pos() + n <= device.size() && device.seek(device.pos() + n);
    };
    const auto byte = [&device](uchar *b) { return device.getChar(reinterpret_cast<char *>(b)); };
    // Data sub-blocks up to the empty one; false when the file ends first.
    const auto blocks = [&]() {
        for (;;) {
            uchar n = 0;
            if (!byte(&n))
                return false;
            if (n == 0)
                return true;
            if (!skip(n))
                return false;
        }
    };
    uchar screen[7];
    if (!device.seek(6) || device.read(reinterpret_cast<char *>(screen), 7) != 7)
        return true;
    if ((screen[4] & 0x80) && !skip(3 << ((screen[4] & 7) + 1)))
        return true;
    for (uchar kind = 0;;) {
        if (!byte(&kind))
            return true;
        if (kind == 0x3B) // trailer before any picture
            return false;
        if (kind == 0x21) {
            uchar label;
            if (!byte(&label) || !blocks())
                return true;
        } else if (kind == 0x2C) {
            uchar descriptor[9];
            if (device.read(reinterpret_cast<char *>(descriptor), 9) != 9)
                return true;
            if ((descriptor[8] & 0x80) && !skip(3 << ((descriptor[8] & 7) + 1)))
                return true;
            uchar codeSize;
            return !byte(&codeSize) || !blocks();
        } else {
            return false; // not ours to judge: the reader has read it
        }
    }
}

// Why the reader failed, in words: Qt's reader often has only "Unknown error", the decoder's own
// complaint (collected on this thread) says more.
QString ReaderProblem(const QImageReader &reader)
{
    if (reader.error() != QImageReader::UnknownError)
        return reader.errorString();
    if (t_warnings && !t_warnings->isEmpty())
        return t_warnings->first();
    return QStringLiteral("damaged, cut short, or not what its first bytes say");
}

// The header of the picture on device; *reader is left ready to decode it.
PictureCheck CheckDevice(QIODevice &device, std::unique_ptr<QImageReader> *reader)
{
    PictureCheck c;
    if (device.size() == 0) {
        c.error = QStringLiteral("the file is empty");
        return c;
    }
    c.format = SniffPictureFormat(device.peek(32));
    if (c.format == PictureFormat::None) {
        c.error = QStringLiteral("not a picture in a format we read (JPEG, PNG, BMP, GIF, TIFF or ICO)");
        return c;
    }
    *reader = std::make_unique<QImageReader>();
    QImageReader &r = **reader;
    r.setAutoDetectImageFormat(false); // only the handler of the format the bytes show
    r.setFormat(QtFormatKey(c.format));
    r.setDevice(&device);
    r.setAutoTransform(true);
    c.storedSize = r.size();
    if (c.format == PictureFormat::Gif && c.storedSize.isValid())
        c.storedSize = c.storedSize.expandedTo(GifScreenSize(device.peek(10)));
    if (!c.storedSize.isValid()) {
        c.error = QStringLiteral("the %1 header cannot be read (%2)")
                      .arg(PictureFormatName(c.format), ReaderProblem(r));
        return c;
    }
    const QSize s = c.storedSize;
    if (s.isEmpty()) {
        c.error =
            QStringLiteral("the %1 header gives no size (%2)").arg(PictureFormatName(c.format), SizeText(s));
        return c;
    }
    if (s.width() > MaxPictureSide || s.height() > MaxPictureSide) {
        c.error = QStringLiteral("the picture is too large: %1 pixels (at most %2 a side)")
                      .arg(SizeText(s))
                      .arg(MaxPictureSide);
        return c;
    }
    if (qint64(s.width()) * s.height() > MaxPicturePixels) {
        c.error = QStringLiteral("the picture is too large: %1 pixels (at most %2 megapixels)")
                      .arg(SizeText(s))
                      .arg(MaxPicturePixels / 1'000'000);
        return c;
    }
    // The smallest decode there is: JPEG at 1/8, every other format whole.
    const QSize smallest = c.format == PictureFormat::Jpeg ? JpegReducedSize(s, QSize(1, 1)) : s;
    if (DecodeBytes(smallest) > AllocationLimitBytes) {
        c.error = QStringLiteral("the picture is too large to decode: %1 pixels need %2 MB (at most %3 MB)")
                      .arg(SizeText(s))
                      .arg((DecodeBytes(smallest) + (1 << 20) - 1) >> 20)
                      .arg(PictureAllocationLimitMB);
        return c;
    }
    c.transformation = r.transformation();
    c.size = (c.transformation & QImageIOHandler::TransformationRotate90) ? s.transposed() : s;
    return c;
}

LoadedPicture Decode(QIODevice &device, QSize neededSize, const PictureReadOptions &options)
{
    LoadedPicture out;
    WarningCapture capture;
    const QByteArray head = device.peek(64);
    std::unique_ptr<QImageReader> reader;
    const PictureCheck check = CheckDevice(device, &reader);
    out.format = check.format;
    if (!check.ok()) {
        out.error = check.error;
        return out;
    }
    out.fullSize = check.size;

    const QSize decode = PictureDecodeSize(check, neededSize, options);
    // What the decoder allocates on its way: JPEG decodes at a reduced scale and smooths down
    // from there, other formats decode whole and scale afterwards.
    const QSize working =
        check.format == PictureFormat::Jpeg ? JpegReducedSize(check.storedSize, decode) : check.storedSize;
    const qint64 bytes = std::max(DecodeBytes(working), DecodeBytes(decode));
    if (bytes > AllocationLimitBytes) {
        out.error = QStringLiteral("the picture is too large to decode: %1 pixels need %2 MB (at most %3 MB)")
                        .arg(SizeText(working))
                        .arg((bytes + (1 << 20) - 1) >> 20)
                        .arg(PictureAllocationLimitMB);
        return out;
    }
    if (decode != check.storedSize)
        reader->setScaledSize(decode);
    if (options.fast)
        reader->setQuality(49); // the JPEG reader's fast DCT and plain upsampling
    QImage image = reader->read();
    if (image.isNull()) {
        out.error = QStringLiteral("the %1 picture cannot be decoded (%2)")
                        .arg(PictureFormatName(check.format), ReaderProblem(*reader));
        if (reader->error() != QImageReader::UnknownError && !capture.lines().isEmpty())
            out.error += QStringLiteral(": ") + capture.lines().first();
        return out;
    }

    QStringList damage;
    for (const QString &w : capture.lines()) {
        if (check.format != PictureFormat::Jpeg || !IsHarmlessJpegWarning(w))
            damage.append(w);
    }
    if ((check.format == PictureFormat::Bmp && BmpEndsEarly(head, device.size())) ||
        (check.format == PictureFormat::Gif && GifEndsEarly(device)))
        damage.append(QStringLiteral("the file ends before the picture does"));
    if (!damage.isEmpty()) {
        damage.removeDuplicates();
        out.damaged = true;
        out.error = QStringLiteral("the %1 picture is damaged (%2)")
                        .arg(PictureFormatName(check.format), damage.join(QStringLiteral("; ")));
    }

    const QImage::Format wanted =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != wanted)
        image.convertTo(wanted);
    if (image.isNull()) {
        out.error = QStringLiteral("not enough memory for a picture of %1 pixels").arg(SizeText(decode));
        out.damaged = false;
        return out;
    }
    out.image = std::move(image);
    return out;
}

} // namespace

PictureFormat SniffPictureFormat(const QByteArray &head)
{
    const auto starts = [&head](const char *magic, int n) { return head.startsWith(QByteArray(magic, n)); };
    if (starts("\xFF\xD8\xFF", 3))
        return PictureFormat::Jpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return PictureFormat::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return PictureFormat::Gif;
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return PictureFormat::Tiff;
    if (starts("BM", 2) && head.size() >= 18)
        return PictureFormat::Bmp;
    // Reserved 0, type 1 (icon), at least one image.
    if (starts("\0\0\1\0", 4) && head.size() >= 6 && (head[4] != 0 || head[5] != 0))
        return PictureFormat::Ico;
    return PictureFormat::None;
}

QString PictureFormatName(PictureFormat format)
{
    return QString::fromLatin1(QtFormatKey(format)).toUpper();
}

bool OpenRegularFile(const QString &path, QFile &file, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    // Judged from the directory entry first: a FIFO or a device is never opened.
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("file not found"));
    if (info.isDir())
        return fail(QStringLiteral("a folder, not a file"));
    if (!info.isFile())
        return fail(QStringLiteral("not a regular file (a pipe, a device or a socket)"));
    // Non-blocking, so that a FIFO put in the file's place since cannot hold the thread.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(qt_error_string(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file (a pipe, a device or a socket)"));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

PictureCheck CheckPictureFile(const QString &path)
{
    SetUpOnce();
    PictureCheck c;
    QFile file;
    if (!OpenRegularFile(path, file, &c.error))
        return c;
    WarningCapture quiet; // header complaints are the decoder's business
    std::unique_ptr<QImageReader> reader;
    return CheckDevice(file, &reader);
}

QSize PictureDecodeSize(const PictureCheck &check, QSize neededSize, const PictureReadOptions &options)
{
    const QSize stored = check.storedSize;
    if (!stored.isValid() || stored.isEmpty() || neededSize.isEmpty())
        return stored;
    const QSize needed = (check.transformation & QImageIOHandler::TransformationRotate90)
                             ? neededSize.transposed()
                             : neededSize;
    if (options.scaling == PictureScaling::Fit) {
        if (stored.width() <= needed.width() && stored.height() <= needed.height())
            return stored;
        return stored.scaled(needed, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    return check.format == PictureFormat::Jpeg ? JpegReducedSize(stored, needed) : stored;
}

LoadedPicture ReadPicture(const QString &path, QSize neededSize, const PictureReadOptions &options)
{
    SetUpOnce();
    LoadedPicture out;
    QFile file;
    if (!OpenRegularFile(path, file, &out.error))
        return out;
    return Decode(file, neededSize, options);
}

LoadedPicture ReadPictureData(const QByteArray &bytes, QSize neededSize, const PictureReadOptions &options)
{
    SetUpOnce();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Decode(buffer, neededSize, options);
}

QSize JpegReducedSize(QSize full, QSize needed)
{
    for (int div : {8, 4, 2}) {
        const QSize reduced((full.width() + div - 1) / div, (full.height() + div - 1) / div);
        if (reduced.width() >= needed.width() && reduced.height() >= needed.height())
            return reduced;
    }
    return full;
}

} // namespace mtv
