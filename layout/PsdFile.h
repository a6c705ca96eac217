#pragma once
// Layered image files in the Photoshop document format: 8-bit RGB with
// transparency, one layer per layout layer, and the flattened composite that
// galleries and other programs show.
//
// Layers are stored bottom-most first; positions are in document pixels and may
// be negative or reach beyond the document. Every length and count read from a
// file is checked against the bytes that remain before anything is allocated.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

class QIODevice;

namespace mtv {

struct PsdLayer {
    QString name;
    QPoint position;       // top-left corner in document pixels
    QImage image;          // ARGB32 (premultiplied or not; written unpremultiplied)
    bool visible = true;
    quint8 opacity = 255;
};

struct PsdDocument {
    QSize size;            // document (canvas) size
    QList<PsdLayer> layers; // bottom-most first
    QImage composite;      // the flattened document; made from the layers when null on write
};

// Largest side and pixel count we write or accept when reading.
constexpr int PsdMaxSide = 30000;
constexpr qint64 PsdMaxPixels = 250'000'000;

// Flattens visible layers over a transparent canvas of doc.size.
QImage FlattenPsdLayers(const PsdDocument &doc);

bool WritePsd(QIODevice *device, const PsdDocument &doc, QString *error = nullptr);
// Writes through a save file: a failure leaves an existing file untouched.
bool SavePsd(const QString &path, const PsdDocument &doc, QString *error = nullptr);

enum class PsdRead { Full, CompositeOnly };

// The fixed header at the start of a layered image file.
struct PsdHeader {
    QSize size; // document (canvas) size
    int channels = 0;
    int depth = 0;      // bits per channel
    int colourMode = 0; // 1 greyscale, 3 RGB, 4 CMYK, ...
};

// Reads only the header of path (a few bytes, however large the file): false
// with *error when it is not a layered image or its size is out of range. Its
// depth and colour mode are not checked here; PsdFormatProblem tells.
bool ReadPsdHeader(const QString &path, PsdHeader *header, QString *error = nullptr);
// Why a layered image with header cannot be read (its depth or colour mode),
// in words; empty when it can.
QString PsdFormatProblem(const PsdHeader &header);
// The name of a colour mode of the header ("CMYK", "Lab", ...).
QString PsdColourModeName(int colourMode);

// Reads our own files fully; for other programs' files at least the composite.
bool ReadPsd(const QByteArray &bytes, PsdDocument *doc, QString *error = nullptr, PsdRead mode = PsdRead::Full);
bool LoadPsd(const QString &path, PsdDocument *doc, QString *error = nullptr, PsdRead mode = PsdRead::Full);

// A gallery thumbnail of a layered image: its composite fitted into side x
// side, and the document's size. False for a file that is not one (its
// name does not end in ".psd") or cannot be read.
bool PsdThumbnail(const QString &path, int side, QImage *thumb, QSize *original);
// Installs PsdThumbnail into the thumbnail loader once, in front of whatever
// decoder it had, so project galleries show their designs.
void InstallPsdThumbnails();

} // namespace mtv
