// Writes the bad-input corpus the import tests feed to every picture and video reader:
//
//   mtv_badinput <folder>        (the committed copy lives in tests/data/badinput)
//
// For JPEG, PNG, BMP, GIF and TIFF: a good picture, the same cut at 1 %, 50 % and 99 %, with bits
// flipped all through, with headers that lie (0 x 0, 65535 x 65535, a negative BMP height), under
// another format's extension, and empty; two PNG bombs (30000 x 30000, and 16000 x 15000: within
// the pixel count, beyond the memory a decode may take). For AVI, MP4 and MOV: a good clip, cut,
// bit-flipped and empty files, and a playlist named .avi. File names say what each file is:
// <format>-<case>.<ext>. Everything is drawn by formula, so a second run writes the same pictures.
// FIFOs, devices and folders named like pictures cannot be committed: the tests make them.

#include "tests/support/MakeVideo.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <functional>

namespace {

QString g_folder;
int g_failures = 0;

void Write(const QString &name, const QByteArray &bytes)
{
    QFile f(g_folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "mtv_badinput: cannot write %s: %s\n", qPrintable(f.fileName()),
                     qPrintable(f.errorString()));
        ++g_failures;
    }
}

// A small photo-like picture with enough detail that its compressed data is more than headers.
QImage Picture()
{
    QImage img(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 5 + y * 2) % 256, (x * y) % 256, (y * 9 + (x / 8) * 40) % 256));
    return img;
}

QByteArray Encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(img)) {
        std::fprintf(stderr, "mtv_badinput: cannot encode %s: %s\n", format,
                     qPrintable(writer.errorString()));
        ++g_failures;
    }
    return bytes;
}

void PutLe16(QByteArray &b, qsizetype at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

void PutLe32(QByteArray &b, qsizetype at, quint32 v)
{
    PutLe16(b, at, v & 0xffff);
    PutLe16(b, at + 2, v >> 16);
}

void PutBe16(QByteArray &b, qsizetype at, quint32 v)
{
    b[at] = char((v >> 8) & 0xff);
    b[at + 1] = char(v & 0xff);
}

void PutBe32(QByteArray &b, qsizetype at, quint32 v)
{
    PutBe16(b, at, v >> 16);
    PutBe16(b, at + 2, v & 0xffff);
}

quint32 Crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ uchar(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray PngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    PutBe32(chunk, 0, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    PutBe32(crc, 0, Crc32(body));
    return chunk + crc;
}

// A 1-bit grey PNG of width x height zeros: a few kilobytes that unpack to width x height pixels.
QByteArray PngBomb(quint32 width, quint32 height)
{
    QByteArray ihdr(13, '\0');
    PutBe32(ihdr, 0, width);
    PutBe32(ihdr, 4, height);
    ihdr[8] = 1;                                                         // bit depth
    ihdr[9] = 0;                                                         // grey
    const QByteArray raw(qsizetype((width + 7) / 8 + 1) * height, '\0'); // filter byte 0 and zeros
    const QByteArray zlib = qCompress(raw, 9).mid(4);                    // drop Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", zlib) +
           PngChunk("IEND", {});
}

// PNG with the header's size replaced, its checksum made right so only the size lies.
QByteArray PngWithSize(QByteArray png, quint32 w, quint32 h)
{
    PutBe32(png, 16, w);
    PutBe32(png, 20, h);
    PutBe32(png, 29, Crc32(png.mid(12, 17)));
    return png;
}

QByteArray JpegWithSize(QByteArray jpeg, quint32 w, quint32 h)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const uchar m = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
            PutBe16(jpeg, i + 5, h);
            PutBe16(jpeg, i + 7, w);
            break;
        }
    }
    return jpeg;
}

QByteArray BmpWithSize(QByteArray bmp, qint32 w, qint32 h)
{
    PutLe32(bmp, 18, quint32(w));
    PutLe32(bmp, 22, quint32(h));
    return bmp;
}

// Both the screen and the image descriptor of the GIFs written here (at 13 + 768).
QByteArray GifWithSize(QByteArray gif, quint32 w, quint32 h)
{
    PutLe16(gif, 6, w);
    PutLe16(gif, 8, h);
    PutLe16(gif, 13 + 768 + 5, w);
    PutLe16(gif, 13 + 768 + 7, h);
    return gif;
}

// Width and length tags of the first directory.
QByteArray TiffWithSize(QByteArray tiff, quint32 w, quint32 h)
{
    const bool le = tiff.startsWith("II");
    const auto u16 = [&](qsizetype at) {
        const quint32 a = uchar(tiff[at]), b = uchar(tiff[at + 1]);
        return le ? a | (b << 8) : (a << 8) | b;
    };
    const auto u32 = [&](qsizetype at) {
        return le ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
    };
    const qsizetype ifd = u32(4);
    const quint32 count = u16(ifd);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype e = ifd + 2 + 12 * qsizetype(i);
        const quint32 tag = u16(e);
        if (tag != 256 && tag != 257)
            continue;
        const quint32 v = tag == 256 ? w : h;
        if (u16(e + 2) == 3) {
            le ? PutLe16(tiff, e + 8, v) : PutBe16(tiff, e + 8, v);
        } else {
            le ? PutLe32(tiff, e + 8, v) : PutBe32(tiff, e + 8, v);
        }
    }
    return tiff;
}

// A GIF with a 6 x 6 x 6 colour cube, its LZW data written as 9-bit literal codes with a clear
// code often enough that the code width never grows (simple, valid, and no smaller than needed).
QByteArray Gif(const QImage &img)
{
    QByteArray out("GIF89a");
    QByteArray screen(7, '\0');
    PutLe16(screen, 0, quint32(img.width()));
    PutLe16(screen, 2, quint32(img.height()));
    screen[4] = char(0xF7); // global table of 256 entries
    out += screen;
    for (int i = 0; i < 256; ++i) {
        const int c = i < 216 ? i : 0;
        out.append(char((c / 36) * 51)).append(char(((c / 6) % 6) * 51)).append(char((c % 6) * 51));
    }
    QByteArray descriptor(10, '\0');
    descriptor[0] = 0x2C;
    PutLe16(descriptor, 5, quint32(img.width()));
    PutLe16(descriptor, 7, quint32(img.height()));
    out += descriptor;
    out.append(char(8)); // minimum code size

    QByteArray data;
    quint32 bits = 0;
    int used = 0;
    const auto code = [&](quint32 c) {
        bits |= c << used;
        used += 9;
        while (used >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            used -= 8;
        }
    };
    int sinceClear = 0;
    code(256);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (sinceClear == 250) {
                code(256);
                sinceClear = 0;
            }
            const QRgb p = img.pixel(x, y);
            code(quint32((qRed(p) + 25) / 51 * 36 + (qGreen(p) + 25) / 51 * 6 + (qBlue(p) + 25) / 51));
            ++sinceClear;
        }
    }
    code(257);
    if (used > 0)
        data.append(char(bits & 0xff));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size())).append(block);
    }
    out.append(char(0)).append(char(0x3B));
    return out;
}

QByteArray Cut(const QByteArray &bytes, int percent)
{
    return bytes.left(std::max<qsizetype>(1, bytes.size() * percent / 100));
}

// One bit in every 41st byte past the magic, a different bit each time.
QByteArray Flipped(QByteArray bytes)
{
    for (qsizetype i = 8, n = 0; i < bytes.size(); i += 41, ++n)
        bytes[i] = char(uchar(bytes[i]) ^ (1u << (n % 8)));
    return bytes;
}

struct Format {
    const char *name; // file name prefix
    const char *ext;
    QByteArray good;
    std::function<QByteArray(const QByteArray &, quint32, quint32)> withSize;
};

void WritePictures()
{
    const QImage img = Picture();
    const QList<Format> formats = {
        {"jpeg", "jpg", Encoded(img, "jpeg"), JpegWithSize},
        {"png", "png", Encoded(img, "png"), PngWithSize},
        {"bmp", "bmp", Encoded(img, "bmp"),
         [](const QByteArray &b, quint32 w, quint32 h) { return BmpWithSize(b, qint32(w), qint32(h)); }},
        {"gif", "gif", Gif(img), GifWithSize},
        {"tiff", "tif", Encoded(img, "tiff"), TiffWithSize},
    };
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const Format &f = formats[i];
        const QString base = QString::fromLatin1(f.name) + QLatin1Char('-');
        const QString ext = QLatin1Char('.') + QString::fromLatin1(f.ext);
        Write(base + QStringLiteral("good") + ext, f.good);
        for (int percent : {1, 50, 99})
            Write(base + QStringLiteral("cut%1").arg(percent, 2, 10, QLatin1Char('0')) + ext,
                  Cut(f.good, percent));
        Write(base + QStringLiteral("flipped") + ext, Flipped(f.good));
        Write(base + QStringLiteral("zero") + ext, f.withSize(f.good, 0, 0));
        Write(base + QStringLiteral("huge") + ext, f.withSize(f.good, 65535, 65535));
        // The next format's extension on this format's bytes.
        const Format &other = formats[(i + 1) % formats.size()];
        Write(base + QStringLiteral("wrongext.") + QString::fromLatin1(other.ext), f.good);
        Write(QStringLiteral("empty") + ext, {});
    }
    const QByteArray bmp = formats[2].good;
    Write(QStringLiteral("bmp-negative.bmp"), BmpWithSize(bmp, 96, -65535));
    Write(QStringLiteral("bmp-intmin.bmp"), BmpWithSize(bmp, 96, qint32(0x80000000u)));
    Write(QStringLiteral("bmp-negwidth.bmp"), BmpWithSize(bmp, -96, 64));
    Write(QStringLiteral("png-bomb.png"), PngBomb(30000, 30000));
    Write(QStringLiteral("png-bombmemory.png"), PngBomb(16000, 15000));
    Write(QStringLiteral("text-notapicture.jpg"), QByteArray("This is a letter, not a photo.\r\n"));
}

void WriteVideos()
{
    QTemporaryDir tmp;
    for (const char *ext : {"avi", "mp4", "mov"}) {
        const QString made = tmp.filePath(QStringLiteral("clip.") + QString::fromLatin1(ext));
        QFile f(made);
        if (!mtv::test::MakeVideo(made, 12, 10) || !f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "mtv_badinput: cannot make a %s clip\n", ext);
            ++g_failures;
            continue;
        }
        const QByteArray good = f.readAll();
        const QString base = QString::fromLatin1(ext) + QLatin1Char('-');
        const QString dotExt = QLatin1Char('.') + QString::fromLatin1(ext);
        Write(base + QStringLiteral("good") + dotExt, good);
        for (int percent : {1, 50, 99})
            Write(base + QStringLiteral("cut%1").arg(percent, 2, 10, QLatin1Char('0')) + dotExt,
                  Cut(good, percent));
        Write(base + QStringLiteral("flipped") + dotExt, Flipped(good));
        Write(QStringLiteral("empty") + dotExt, {});
    }
    // A playlist is text that points elsewhere: it must not make the reader fetch anything.
    Write(QStringLiteral("playlist-notavideo.avi"),
          QByteArray("#EXTM3U\r\n#EXTINF:10,clip\r\nhttp://127.0.0.1:9/clip.avi\r\n/etc/passwd\r\n"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: mtv_badinput <folder>\n", stderr);
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(g_folder)) {
        std::fprintf(stderr, "mtv_badinput: cannot make %s\n", argv[1]);
        return 1;
    }
    WritePictures();
    WriteVideos();
    return g_failures == 0 ? 0 : 1;
}
