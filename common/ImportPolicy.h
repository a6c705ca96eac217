#pragma once
// How a picture file from the user's disk gets into the program. Every load (library thumbnails
// and details, layout layers and galleries, shapes, projects' artwork, the collage engine, the
// command line) goes through CheckPictureFile or ReadPicture, so each file is judged the same way:
//
//  - Regular files only. A FIFO, a device, a socket or a folder named x.jpg is refused from its
//    directory entry; the open itself is non-blocking and checked again, so a file swapped for a
//    FIFO in between cannot block a thread either.
//  - The format is decided by the first bytes, among the formats we accept (JPEG, PNG, BMP, GIF,
//    TIFF, ICO). The name's extension plays no part, and no other image plugin sees the file.
//  - The header's size is checked before a pixel is decoded: more than MaxPictureSide a side or
//    MaxPicturePixels in all is refused, and so is a decode that needs more memory than Qt's
//    allocation limit (four bytes a pixel at the size we decode to).
//  - Pictures are decoded at the size the caller needs (JPEG reduces by 1/2, 1/4 or 1/8 while
//    decoding) with their EXIF orientation applied.
//  - A picture the decoder reads only with complaints (a JPEG cut short or with corrupt data, a
//    BMP that ends before its pixels do) comes back marked damaged, with the decoder's words.
//
// Damage is noticed through the decoder's warnings: Qt's JPEG reader passes libjpeg's warnings
// to qWarning and still returns a picture. A message handler, installed once by the first read
// and chained to the handler that was in place, collects the warnings raised on a thread while
// that thread is inside ReadPicture; other messages go on to the previous handler untouched. The
// collection is per thread, so reads on many threads at once each get their own warnings. A
// handler installed later that does not chain to ours stops the collection (damage then goes
// unnoticed, nothing else changes).
//
// Qt's image allocation limit is process-wide. It is set here, once, by the first call of any
// function of this file, to PictureAllocationLimitMB: as much as our largest output needs (an A1
// collage at the highest quality, 15874 x 11225 pixels of four bytes), so a finished collage can
// be read back as a background, and no more. Nothing else in the program sets it.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

namespace mtv {

inline constexpr int MaxPictureSide = 32768;
inline constexpr qint64 MaxPicturePixels = 250'000'000;
inline constexpr int PictureAllocationLimitMB = 680; // 15874 x 11225 x 4 bytes, rounded up

enum class PictureFormat { None, Jpeg, Png, Bmp, Gif, Tiff, Ico };

// The accepted format the bytes begin with; None for anything else.
PictureFormat SniffPictureFormat(const QByteArray &head);
// "JPEG", "PNG", ... ("" for None).
QString PictureFormatName(PictureFormat format);

// Opens path for reading when it is a regular file, without ever blocking on a FIFO or a device.
// False and the reason in *error otherwise.
bool OpenRegularFile(const QString &path, QFile &file, QString *error);

struct PictureCheck {
    QString error; // why the file is refused; empty when it may be decoded
    PictureFormat format = PictureFormat::None;
    QSize storedSize; // as the file stores it
    QSize size;       // as shown: EXIF orientation applied
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
    bool ok() const { return error.isEmpty(); }
};

// The file and its header, without decoding pixels.
PictureCheck CheckPictureFile(const QString &path);

enum class PictureScaling {
    Cover, // at least the needed size where the decoder reduces cheaply (JPEG), else whole
    Fit,   // within the needed size, proportions kept, never enlarged (any format)
};

struct PictureReadOptions {
    PictureScaling scaling = PictureScaling::Cover;
    bool fast = false; // the decoder's quicker, coarser path (thumbnails)
};

struct LoadedPicture {
    QImage image;   // RGB32, or ARGB32_Premultiplied when the picture has alpha; null when refused
    QSize fullSize; // the whole picture as shown; invalid when the header could not be read
    PictureFormat format = PictureFormat::None;
    bool damaged = false; // decoded, but parts of image may be grey or wrong; error says why
    QString error;        // why image is null, or what the decoder reported about the damage
    bool ok() const { return !image.isNull() && !damaged; }
};

// The stored-orientation size ReadPicture decodes a checked picture at for neededSize (shown
// orientation; an empty size means the whole picture).
QSize PictureDecodeSize(const PictureCheck &check, QSize neededSize, const PictureReadOptions &options = {});

// Checks and decodes path. neededSize is in shown orientation; an empty size reads the whole picture.
LoadedPicture ReadPicture(const QString &path, QSize neededSize = {}, const PictureReadOptions &options = {});
// The same for a picture held in memory (an embedded thumbnail).
LoadedPicture ReadPictureData(const QByteArray &bytes, QSize neededSize = {},
                              const PictureReadOptions &options = {});

// The size a JPEG of stored size full is decoded at so that it still covers needed (both in stored
// orientation): full divided by 8, 4, 2 or 1, rounded up, as libjpeg's reduced decoding gives it.
QSize JpegReducedSize(QSize full, QSize needed);

} // namespace mtv
