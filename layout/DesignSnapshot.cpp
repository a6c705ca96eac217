/*
 * Turns a DesignState into one QDataStream byte array and back. The writer emits a fixed sequence:
 * magic and version, the page fields, the two background pictures, a flag and the optional project
 * options, the layers with their boxes and pictures, then the layer records. ReadDesignSnapshot
 * must consume exactly that sequence with the same types, so any change to one side needs the same
 * change on the other and a new kVersion. The reader bounds every size and count, builds a local
 * DesignState, and copies it to *state only when the whole stream read cleanly.
 */
#include "layout/DesignSnapshot.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace mtv {

namespace {

// Checked together with kVersion before anything else is read.
constexpr quint32 kMagic = 0x4D545644; // "MTVD"
constexpr quint32 kVersion = 1;
// Upper bound on either side of a stored picture, checked before the reader allocates one.
constexpr int kMaxSide = 32768;

// Pixels are stored raw (rows without padding, zlib-compressed) rather than
// as PNG: a PNG round trip of premultiplied pixels is not exact where a
// layer is partly transparent, and the restored page must be the same.
void WriteImage(QDataStream &out, const QImage &image)
{
    // A null image is written with width and height 0 and no pixel data after it; the reader takes
    // 0 x 0 as empty.
    out << qint32(image.width()) << qint32(image.height()) << qint32(image.format());
    if (image.isNull())
        return;
    // Bytes per row without QImage's scanline padding, e.g. 100 pixels at 32 bits give 400 bytes;
    // appending only this much of each scanline drops the padding.
    const qsizetype row = qsizetype(image.width()) * image.depth() / 8;
    QByteArray raw;
    raw.reserve(row * image.height());
    for (int y = 0; y < image.height(); ++y)
        raw.append(reinterpret_cast<const char *>(image.constScanLine(y)), row);
    // qCompress puts the uncompressed length first as four big-endian bytes, which ReadImage
    // compares before decompressing.
    out << qCompress(raw, 1);
}

// Reads one picture in WriteImage's order; on false *error says why and *image is left as it was.
bool ReadImage(QDataStream &in, QImage *image, QString *error)
{
    qint32 w = 0, h = 0, format = 0;
    in >> w >> h >> format;
    if (in.status() != QDataStream::Ok) {
        *error = QStringLiteral("the snapshot is cut short");
        return false;
    }
    // Only 0 x 0 means empty: e.g. 0 x 5 goes on to the bounds check and is refused.
    if (w == 0 && h == 0) {
        *image = QImage();
        return true;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats) {
        *error =
            QStringLiteral("a picture of %1 x %2 (format %3) is out of bounds").arg(w).arg(h).arg(format);
        return false;
    }
    QImage img(w, h, QImage::Format(format));
    // Allocation can fail even within bounds: 32768 x 32768 at 4 bytes per pixel is 4 GiB.
    if (img.isNull()) {
        *error = QStringLiteral("no memory for a picture of %1 x %2").arg(w).arg(h);
        return false;
    }
    const qsizetype row = qsizetype(w) * img.depth() / 8;
    // For 100 x 50 at 32 bits the length prefix must be exactly 20000, or the data is refused
    // before qUncompress allocates anything.
    QByteArray packed;
    in >> packed;
    // qUncompress allocates what the first four bytes announce: check them first.
    if (in.status() != QDataStream::Ok || packed.size() < 4 ||
        qFromBigEndian<quint32>(packed.constData()) != quint64(row) * quint64(h)) {
        *error = QStringLiteral("a picture's pixels are damaged");
        return false;
    }
    const QByteArray raw = qUncompress(packed);
    // Checked again because a damaged stream can decompress to fewer bytes or to nothing.
    if (raw.size() != row * h) {
        *error = QStringLiteral("a picture's pixels are damaged");
        return false;
    }
    // Each packed row goes into the image's own scanline, which may be padded wider than row.
    for (int y = 0; y < h; ++y)
        memcpy(img.scanLine(y), raw.constData() + y * row, size_t(row));
    *image = img;
    return true;
}

// ReadOptions must read these fields in the same order, with the integers as qint32.
void WriteOptions(QDataStream &out, const ProjectOptions &o)
{
    out << qint32(o.size) << qint32(o.frame) << qint32(o.intensity) << qint32(o.depth) << qint32(o.enlarge)
        << qint32(o.maxrot) << o.back << qint32(o.colour) << o.follow << qint32(o.resize)
        << qint32(o.rimthick) << o.orientation << o.type << o.tiles << o.fill << o.stretch << qint32(o.effect)
        << qint32(o.hue) << qint32(o.saturation) << qint32(o.blur) << qint32(o.sharpness)
        << qint32(o.contrast);
}

void ReadOptions(QDataStream &in, ProjectOptions *o)
{
    // The integer fields are read into qint32 slots and then assigned, so each takes exactly 32
    // bits of the stream whatever the member's own type.
    qint32 v[16] = {};
    in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> o->back >> v[6] >> o->follow >> v[7] >> v[8] >>
        o->orientation >> o->type >> o->tiles >> o->fill >> o->stretch >> v[9] >> v[10] >> v[11] >> v[12] >>
        v[13] >> v[14];
    o->size = v[0];
    o->frame = v[1];
    o->intensity = v[2];
    o->depth = v[3];
    o->enlarge = v[4];
    o->maxrot = v[5];
    o->colour = v[6];
    o->resize = v[7];
    o->rimthick = v[8];
    o->effect = v[9];
    o->hue = v[10];
    o->saturation = v[11];
    o->blur = v[12];
    o->sharpness = v[13];
    o->contrast = v[14];
}

} // namespace

QByteArray WriteDesignSnapshot(const DesignState &state)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the encoding of Qt types the same whichever Qt is running.
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion;
    out << qint32(state.currentLayer) << state.page << qint32(state.paperSize) << state.portrait
        << qint32(state.backgroundMode) << state.shapeCollage << state.noBackground << state.backColour;
    WriteImage(out, state.backgroundSource);
    WriteImage(out, state.backgroundCopy);
    // Tells the reader whether the options block follows.
    out << bool(state.options);
    if (state.options)
        WriteOptions(out, *state.options);

    const LayerStack &s = state.layers;
    out << qint32(s.count());
    for (int i = 0; i < s.count(); ++i) {
        const Layer &l = s.layer(i);
        out << qint32(l.PosX) << qint32(l.PosY) << qint32(l.Width) << qint32(l.Height) << l.Visible
            << l.Rotation << qint32(l.FoldedRotation);
        WriteImage(out, l.picture);
    }
    const LayerRecords &r = s.records;
    // Records are counted apart from layers; the reader allows up to LayerStack::MaxLayers + 1 of
    // them.
    out << qint32(r.size());
    for (int i = 0; i < r.size(); ++i) {
        const LayerRecord rec = r.record(i);
        out << rec.type << rec.file << rec.rotation << rec.picture << rec.hflip << rec.vflip;
    }
    return bytes;
}

bool ReadDesignSnapshot(const QByteArray &bytes, DesignState *state, QString *error)
{
    if (bytes.size() > MaxDesignSnapshotBytes) {
        *error = QStringLiteral("the snapshot is larger than any design");
        return false;
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion) {
        *error = QStringLiteral("not a design snapshot of this program");
        return false;
    }
    // Filled locally, so a refusal part-way leaves the caller's state untouched.
    DesignState d;
    qint32 currentLayer = 0, paper = 0, mode = 0;
    in >> currentLayer >> d.page >> paper >> d.portrait >> mode >> d.shapeCollage >> d.noBackground >>
        d.backColour;
    d.currentLayer = currentLayer;
    d.paperSize = paper;
    d.backgroundMode = mode;
    // error is passed through, so the message comes from ReadImage.
    if (!ReadImage(in, &d.backgroundSource, error) || !ReadImage(in, &d.backgroundCopy, error))
        return false;
    bool hasOptions = false;
    in >> hasOptions;
    if (hasOptions) {
        ProjectOptions o;
        ReadOptions(in, &o);
        d.options = o;
    }
    qint32 layers = 0;
    in >> layers;
    // Earlier fields are not checked one by one; a stream that ran short fails this status check.
    if (in.status() != QDataStream::Ok || layers < 0 || layers > LayerStack::MaxLayers) {
        *error = QStringLiteral("the snapshot's layer count is out of bounds");
        return false;
    }
    for (int i = 0; i < layers; ++i) {
        Layer l;
        qint32 x = 0, y = 0, w = 0, h = 0, folded = 0;
        in >> x >> y >> w >> h >> l.Visible >> l.Rotation >> folded;
        QImage picture;
        if (!ReadImage(in, &picture, error))
            return false;
        // addLayer places the picture; the stored box, visibility and rotations then overwrite the
        // placed layer's values.
        const int index = d.layers.addLayer(picture, QPoint(x, y));
        Layer &placed = d.layers.layer(index);
        placed.Width = w;
        placed.Height = h;
        placed.Visible = l.Visible;
        placed.Rotation = l.Rotation;
        placed.FoldedRotation = folded;
    }
    qint32 records = 0;
    in >> records;
    if (in.status() != QDataStream::Ok || records < 0 || records > LayerStack::MaxLayers + 1) {
        *error = QStringLiteral("the snapshot's record count is out of bounds");
        return false;
    }
    // Sized first so that setRecord has a slot for every index.
    d.layers.records.resize(records);
    for (int i = 0; i < records; ++i) {
        LayerRecord rec;
        in >> rec.type >> rec.file >> rec.rotation >> rec.picture >> rec.hflip >> rec.vflip;
        d.layers.records.setRecord(i, rec);
    }
    // Catches a stream that ran short inside the layer fields or the records.
    if (in.status() != QDataStream::Ok) {
        *error = QStringLiteral("the snapshot is cut short");
        return false;
    }
    *state = d;
    return true;
}

} // namespace mtv
