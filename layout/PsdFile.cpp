/*
 * Writes and reads layered images in the PSD format: 8-bit RGB for writing, and 8-bit RGB or
 * Grayscale for reading. Writing builds the whole file in memory through ByteWriter: a header, a
 * layer section of records followed by their PackBits-compressed channels, then an RLE composite
 * flattened over white. SavePsd hands those bytes to a single file write. Reading goes through
 * ByteReader, whose failure flag sticks, so a chain of reads can be checked once; it runs
 * ReadHeader, skips the colour data and resources, optionally runs ReadLayers, then decodes the
 * composite. PsdThumbnail and InstallPsdThumbnails place the composite reader in the thumbnail
 * loader ahead of any decoder already installed.
 */
#include "layout/PsdFile.h"

#include "common/ThumbnailLoader.h"

#include "common/TextFile.h"

#include <QBuffer>

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>

namespace mtv {

namespace {

// ---------------------------------------------------------------- writing

class ByteWriter {
public:
    // The bytes written so far; every multi-byte value is appended big-endian, most significant
    // byte first.
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v)
    {
        u8(quint8(v >> 8));
        u8(quint8(v));
    }
    // Signed values are written as their two's-complement bit pattern.
    void i16(qint16 v) { u16(quint16(v)); }
    void u32(quint32 v)
    {
        u16(quint16(v >> 16));
        u16(quint16(v));
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void bytes(const char *s, qsizetype n) { data.append(s, n); }
    void tag(const char *four) { data.append(four, 4); }
    // Overwrites four bytes written earlier, so a length field can be reserved with u32(0) and
    // filled in once its contents are known.
    void patchU32(qsizetype at, quint32 v)
    {
        data[at] = char(v >> 24);
        data[at + 1] = char(v >> 16);
        data[at + 2] = char(v >> 8);
        data[at + 3] = char(v);
    }
    // Appends zeros until the byte count since from is a multiple of multiple; 13 bytes since from
    // with multiple 4 adds 3 zeros.
    void padTo(int multiple, qsizetype from)
    {
        while ((data.size() - from) % multiple)
            u8(0);
    }
};

// PackBits: runs of 2..128 equal bytes, literals of 1..128 bytes.
void PackBits(const uchar *src, int n, QByteArray *out)
{
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && src[i + run] == src[i])
            ++run;
        // A run of two or more bytes becomes the header 1 - run followed by the byte, so five 0xAA
        // bytes give 0xFC 0xAA.
        if (run >= 2) {
            out->append(char(1 - run));
            out->append(char(src[i]));
            i += run;
            continue;
        }
        // Otherwise a literal collects bytes until the next pair of equal bytes, which will be
        // coded as a run, or until 128 bytes; its header is len - 1. AA AA AA BB CC gives the run
        // FE AA, then the literal 01 BB CC.
        const int start = i;
        int len = 0;
        while (i < n && len < 128) {
            if (i + 1 < n && src[i] == src[i + 1])
                break;
            ++i;
            ++len;
        }
        out->append(char(len - 1));
        out->append(reinterpret_cast<const char *>(src + start), len);
    }
}

// One channel of an image as RLE rows: the row byte counts, then the data.
void EncodePlane(const QImage &img, int channel, QByteArray *counts, QByteArray *rows)
{
    const int w = img.width();
    // The buffer holds at least one byte, even for an image of width 0.
    std::vector<uchar> line(size_t(qMax(1, w)));
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *px = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Channel -1 is alpha, 0 red, 1 green, and any other value blue, matching the channel
            // ids that WritePsd stores.
            switch (channel) {
            case -1: line[size_t(x)] = uchar(qAlpha(px[x])); break;
            case 0: line[size_t(x)] = uchar(qRed(px[x])); break;
            case 1: line[size_t(x)] = uchar(qGreen(px[x])); break;
            default: line[size_t(x)] = uchar(qBlue(px[x])); break;
            }
        }
        const qsizetype before = rows->size();
        PackBits(line.data(), w, rows);
        const qsizetype n = rows->size() - before;
        // Each row's packed length is stored as a 16-bit big-endian count; counts and rows are
        // kept apart because all counts come before all row data.
        counts->append(char(n >> 8));
        counts->append(char(n));
    }
}

QByteArray LayerChannel(const QImage &img, int channel)
{
    QByteArray out;
    // An empty image gets compression 0 and no pixel data, two bytes in all.
    if (img.isNull() || img.width() == 0 || img.height() == 0) {
        out.append("\0\0", 2); // raw, no pixels
        return out;
    }
    QByteArray counts, rows;
    EncodePlane(img, channel, &counts, &rows);
    // Compression 1 (RLE) is followed by this channel's row counts, then its rows.
    out.append("\0\1", 2);
    out += counts;
    out += rows;
    return out;
}

void WriteLayerName(ByteWriter &w, const QString &name)
{
    // Pascal string in Latin-1, padded to four bytes with its length byte.
    QByteArray latin = name.toLatin1().left(255);
    const qsizetype start = w.data.size();
    w.u8(quint8(latin.size()));
    w.bytes(latin.constData(), latin.size());
    // The padding counts the length byte too: "Background 0" takes 1 + 12 = 13 bytes and gains 3
    // zeros.
    w.padTo(4, start);
    // The full name in UTF-16 for programs that read it.
    w.tag("8BIM");
    w.tag("luni");
    // The block length is reserved here and patched once the UTF-16 text and its padding are
    // written.
    const qsizetype lenAt = w.data.size();
    w.u32(0);
    const qsizetype dataStart = w.data.size();
    // The count is in UTF-16 code units, matching the units written below.
    w.u32(quint32(name.size()));
    for (QChar c : name)
        w.u16(c.unicode());
    w.padTo(4, dataStart);
    w.patchU32(lenAt, quint32(w.data.size() - dataStart));
}

} // namespace

QImage FlattenPsdLayers(const PsdDocument &doc)
{
    QImage out(doc.size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // Layers are drawn in list order onto a transparent canvas of the document size; hidden layers
    // and layers without pixels add nothing, and opacity 0 to 255 maps to 0.0 to 1.0.
    for (const PsdLayer &l : doc.layers) {
        if (!l.visible || l.image.isNull())
            continue;
        p.setOpacity(l.opacity / 255.0);
        p.drawImage(l.position, l.image);
    }
    return out;
}

bool WritePsd(QIODevice *device, const PsdDocument &doc, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The document must measure 1 to PsdMaxSide on each side.
    if (doc.size.width() < 1 || doc.size.height() < 1 || doc.size.width() > PsdMaxSide ||
        doc.size.height() > PsdMaxSide)
        return fail(QStringLiteral("document size %1 x %2 cannot be stored")
                        .arg(doc.size.width())
                        .arg(doc.size.height()));
    // The layer count is stored in a signed 16-bit field, hence the limit of 32767.
    if (doc.layers.size() > 32767)
        return fail(QStringLiteral("too many layers"));

    ByteWriter w;
    // The fixed header: signature, version 1, six reserved bytes, then channel count, height,
    // width and depth.
    w.tag("8BPS");
    w.u16(1);
    w.bytes("\0\0\0\0\0\0", 6);
    w.u16(3); // composite: RGB
    w.u32(quint32(doc.size.height()));
    w.u32(quint32(doc.size.width()));
    w.u16(8);
    w.u16(3); // RGB colour mode
    w.u32(0); // colour mode data
    w.u32(0); // image resources

    // Two lengths are reserved here, the whole layer and mask section and the layer info inside
    // it, and both are patched once all layers are written.
    const qsizetype layerMaskAt = w.data.size();
    w.u32(0);
    const qsizetype layerInfoAt = w.data.size();
    w.u32(0);
    const qsizetype layerInfoStart = w.data.size();
    w.i16(qint16(doc.layers.size()));

    constexpr std::array<int, 4> kChannels = {-1, 0, 1, 2};
    std::vector<std::array<QByteArray, 4>> channelData;
    channelData.reserve(size_t(doc.layers.size()));
    for (const PsdLayer &l : doc.layers) {
        // Each layer is converted to ARGB32, which is not premultiplied, so channel values are
        // stored unscaled by alpha.
        const QImage img = l.image.isNull() ? QImage() : l.image.convertToFormat(QImage::Format_ARGB32);
        if (img.width() > PsdMaxSide || img.height() > PsdMaxSide)
            return fail(QStringLiteral("layer \"%1\" is too large to store").arg(l.name));
        // The channels are encoded before the record is written because the record holds their
        // byte lengths; the data itself is appended only after every record.
        std::array<QByteArray, 4> data;
        for (size_t c = 0; c < kChannels.size(); ++c)
            data[c] = LayerChannel(img, kChannels[c]);
        // Bounds are top, left, bottom, right; a null image gives an empty rectangle at the
        // layer's position.
        w.i32(l.position.y());
        w.i32(l.position.x());
        w.i32(l.position.y() + img.height());
        w.i32(l.position.x() + img.width());
        // Four channels per layer, in the order alpha, red, green, blue, each with its id and
        // encoded length.
        w.u16(4);
        for (size_t c = 0; c < kChannels.size(); ++c) {
            w.i16(qint16(kChannels[c]));
            w.u32(quint32(data[c].size()));
        }
        // The blend signature and the normal blend mode key, then opacity, clipping, flags and one
        // zero filler byte.
        w.tag("8BIM");
        w.tag("norm");
        w.u8(l.opacity);
        w.u8(0);                           // clipping: base
        w.u8(quint8(l.visible ? 0x08 : 0x0A)); // bit 1: hidden; bit 3: bit 4 is meaningful
        w.u8(0);
        // The extra data length covers the empty mask and blending-range fields and the layer
        // name.
        const qsizetype extraAt = w.data.size();
        w.u32(0);
        const qsizetype extraStart = w.data.size();
        w.u32(0); // no layer mask
        w.u32(0); // no blending ranges
        WriteLayerName(w, l.name);
        w.patchU32(extraAt, quint32(w.data.size() - extraStart));
        channelData.push_back(std::move(data));
    }
    // Channel data follows all records, layer by layer in record order, and each layer's channels
    // come in the order listed in its record.
    for (const auto &data : channelData)
        for (const QByteArray &c : data)
            w.data += c;
    // The layer info is padded to a multiple of four bytes, counted from just after its length
    // field.
    w.padTo(4, layerInfoStart);
    w.patchU32(layerInfoAt, quint32(w.data.size() - layerInfoStart));
    w.u32(0); // global layer mask info
    // The section length does not include its own four-byte field.
    w.patchU32(layerMaskAt, quint32(w.data.size() - layerMaskAt - 4));

    // Composite, flattened over white so every reader shows the design.
    QImage composite = doc.composite.isNull() ? FlattenPsdLayers(doc) : doc.composite;
    // A composite of another size is stretched to the document size without keeping its
    // proportions.
    if (composite.size() != doc.size)
        composite = composite.scaled(doc.size);
    QImage flat(doc.size, QImage::Format_ARGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        // Drawing over white leaves no transparency, so three colour channels describe the
        // composite, as the header states.
        p.drawImage(0, 0, composite);
    }
    QByteArray counts, rows;
    // All three planes share one counts array and one rows array, so every row count comes before
    // all row data.
    for (int c = 0; c < 3; ++c)
        EncodePlane(flat, c, &counts, &rows);
    // Compression 1 (RLE) for the composite.
    w.u16(1);
    w.data += counts;
    w.data += rows;

    // The whole file goes out in one write; a short write fails with the device's message.
    if (device->write(w.data) != w.data.size())
        return fail(device->errorString());
    return true;
}

bool SavePsd(const QString &path, const PsdDocument &doc, QString *error)
{
    // The file is built in memory first, so a document that cannot be encoded leaves the path
    // untouched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return WritePsd(&buffer, doc, error) && WriteTextBytes(path, buffer.data(), error);
}

// ---------------------------------------------------------------- reading

namespace {

// Reads big-endian values from a byte range without copying it. Any read past the end clears ok
// for good and returns zero or null, so callers can chain reads and test ok once.
class ByteReader {
public:
    ByteReader(const uchar *data, qint64 size) : p_(data), size_(size) {}

    qint64 remaining() const { return size_ - pos_; }
    qint64 pos() const { return pos_; }
    bool ok() const { return ok_; }
    bool need(qint64 n)
    {
        // A negative length fails as well.
        if (n < 0 || n > remaining())
            ok_ = false;
        return ok_;
    }
    quint8 u8() { return need(1) ? p_[pos_++] : 0; }
    quint16 u16()
    {
        if (!need(2))
            return 0;
        const quint16 v = quint16(p_[pos_] << 8 | p_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    qint16 i16() { return qint16(u16()); }
    quint32 u32()
    {
        // Two 16-bit halves; after a failure both are zero.
        const quint32 hi = u16();
        return hi << 16 | u16();
    }
    qint32 i32() { return qint32(u32()); }
    bool skip(qint64 n)
    {
        if (!need(n))
            return false;
        pos_ += n;
        return true;
    }
    const uchar *take(qint64 n)
    {
        if (!need(n))
            return nullptr;
        const uchar *at = p_ + pos_;
        pos_ += n;
        return at;
    }
    bool tag(const char *four)
    {
        const uchar *t = take(4);
        return t && std::memcmp(t, four, 4) == 0;
    }
    // A reader over the next n bytes; this one moves past them.
    ByteReader sub(qint64 n)
    {
        const uchar *at = take(n);
        // When the bytes are not there, the caller gets an empty reader whose reads all fail, and
        // this reader's ok is already false.
        return at ? ByteReader(at, n) : ByteReader(nullptr, 0);
    }

private:
    const uchar *p_;
    qint64 size_;
    qint64 pos_ = 0;
    bool ok_ = true;
};

// Decodes PackBits into exactly dstLen bytes. A header from 0 to 127 copies n + 1 literal bytes,
// -1 to -127 repeats the next byte 1 - n times (FE AA gives AA AA AA), and -128 is skipped. It
// fails when the source ends early or a packet would write past dstLen; source bytes left once
// dstLen is reached are ignored.
bool UnpackBits(const uchar *src, qint64 srcLen, uchar *dst, int dstLen)
{
    qint64 i = 0;
    int o = 0;
    while (o < dstLen) {
        if (i >= srcLen)
            return false;
        const int n = qint8(src[i++]);
        if (n >= 0) {
            const int len = n + 1;
            if (i + len > srcLen || o + len > dstLen)
                return false;
            std::memcpy(dst + o, src + i, size_t(len));
            i += len;
            o += len;
        } else if (n != -128) {
            const int len = 1 - n;
            if (i >= srcLen || o + len > dstLen)
                return false;
            std::memset(dst + o, src[i++], size_t(len));
            o += len;
        }
    }
    return true;
}

// Decodes h rows of w bytes. Raw data is w*h bytes; RLE data starts with the
// row byte counts (rowCountsGiven), as laid out by the caller.
bool DecodeRows(ByteReader &r, int compression, int w, int h, const quint16 *rowCounts, uchar *plane)
{
    // Raw data is one block of w * h bytes, copied as it is.
    if (compression == 0) {
        const uchar *src = r.take(qint64(w) * h);
        if (!src)
            return false;
        std::memcpy(plane, src, size_t(qint64(w) * h));
        return true;
    }
    if (compression != 1)
        return false;
    // Each RLE row takes exactly its stated byte count from the reader, so the next row starts
    // where the count says, even when a row decodes with bytes to spare.
    for (int y = 0; y < h; ++y) {
        const uchar *src = r.take(rowCounts[y]);
        if (!src || !UnpackBits(src, rowCounts[y], plane + qint64(y) * w, w))
            return false;
    }
    return true;
}

// Reads the byte counts of rows rows. The first decodedRows of them must fit
// the bytes that follow, so a short file is refused before its planes are
// allocated.
bool ReadRowCounts(ByteReader &r, int rows, int decodedRows, std::vector<quint16> *counts)
{
    // The counts' own bytes are checked before resizing, so a huge row count from a short file
    // allocates nothing.
    if (!r.need(qint64(rows) * 2))
        return false;
    counts->resize(size_t(rows));
    for (int i = 0; i < rows; ++i)
        (*counts)[size_t(i)] = r.u16();
    // For example, a Grayscale composite stored with 3 channels of 100 rows reads 300 counts but
    // checks only the first 100 against the bytes left.
    qint64 total = 0;
    for (int i = 0; i < decodedRows && i < rows; ++i)
        total += (*counts)[size_t(i)];
    return total <= r.remaining();
}

// One layer record as read, before its pixels: bounds, the (channel id, data length) pairs in file
// order, opacity, visibility and name.
struct PsdRecord {
    QRect rect;
    std::vector<std::pair<int, quint32>> channels;
    quint8 opacity = 255;
    bool visible = true;
    QString name;
};

bool ReadLayers(ByteReader &section, const QSize &docSize, QList<PsdLayer> *out, QString *why)
{
    Q_UNUSED(docSize);
    // The layer info length; zero means the section holds no layers.
    const quint32 infoLen = section.u32();
    if (!section.ok())
        return false;
    if (infoLen == 0)
        return true;
    ByteReader info = section.sub(infoLen);
    if (!section.ok()) {
        *why = QStringLiteral("layer information runs past the end of the file");
        return false;
    }
    // The sign of the count is dropped, so a negative count reads as that many layers.
    const int count = qAbs(int(info.i16()));
    // A layer record takes at least 38 bytes: refuse counts the bytes cannot hold.
    if (!info.ok() || qint64(count) * 38 > info.remaining()) {
        *why = QStringLiteral("layer count %1 does not fit the file").arg(count);
        return false;
    }
    std::vector<PsdRecord> records(static_cast<size_t>(count));
    for (PsdRecord &rec : records) {
        const qint32 top = info.i32(), left = info.i32(), bottom = info.i32(), right = info.i32();
        // Width and height are computed in 64 bits so that extreme coordinates cannot overflow;
        // each must be 0 to PsdMaxSide.
        const qint64 w = qint64(right) - left, h = qint64(bottom) - top;
        if (w < 0 || h < 0 || w > PsdMaxSide || h > PsdMaxSide) {
            *why = QStringLiteral("layer bounds out of range");
            return false;
        }
        rec.rect = QRect(left, top, int(w), int(h));
        const int nch = info.u16();
        // At most 56 channels, and all of their six-byte entries (id and length) must be present
        // before any is read.
        if (nch > 56 || !info.need(qint64(nch) * 6)) {
            *why = QStringLiteral("layer channel count out of range");
            return false;
        }
        for (int c = 0; c < nch; ++c) {
            const int id = info.i16();
            rec.channels.emplace_back(id, info.u32());
        }
        if (!info.tag("8BIM")) {
            *why = QStringLiteral("layer blend signature missing");
            return false;
        }
        // The blend mode is skipped, so every layer is read without it.
        info.skip(4); // blend mode
        rec.opacity = info.u8();
        info.u8(); // clipping
        const quint8 flags = info.u8();
        // Bit 0x02 set means hidden.
        rec.visible = !(flags & 0x02);
        info.u8();
        const quint32 extraLen = info.u32();
        // The extra data gets its own reader, so damage inside it cannot move the record reader;
        // its failures only stop the name from being read.
        ByteReader extra = info.sub(extraLen);
        if (!info.ok()) {
            *why = QStringLiteral("layer record runs past its section");
            return false;
        }
        extra.skip(extra.u32()); // mask data
        extra.skip(extra.u32()); // blending ranges
        const int nameLen = extra.u8();
        if (const uchar *n = extra.take(nameLen))
            rec.name = QString::fromLatin1(reinterpret_cast<const char *>(n), nameLen);
        // The name is padded so that the length byte plus the name fill a multiple of four: a
        // 5-byte name skips (4 - 6 % 4) % 4 = 2 bytes.
        extra.skip((4 - (1 + nameLen) % 4) % 4);
        // Additional layer information: pick up the Unicode name.
        while (extra.ok() && extra.remaining() >= 12) {
            const uchar *sig = extra.take(4);
            const uchar *key = extra.take(4);
            const quint32 len = extra.u32();
            ByteReader item = extra.sub(len);
            if (!extra.ok() || !sig || (std::memcmp(sig, "8BIM", 4) != 0 && std::memcmp(sig, "8B64", 4) != 0))
                break;
            if (std::memcmp(key, "luni", 4) == 0) {
                const quint32 chars = item.u32();
                // The UTF-16 name replaces the Latin-1 one only when all its characters are
                // present.
                if (item.need(qint64(chars) * 2)) {
                    QString name;
                    name.reserve(int(chars));
                    for (quint32 i = 0; i < chars; ++i)
                        name.append(QChar(item.u16()));
                    rec.name = name;
                }
            }
        }
    }
    // One budget of PsdMaxPixels covers all layers together, and each layer's box is charged
    // before its channels are decoded.
    qint64 pixelBudget = PsdMaxPixels;
    for (const PsdRecord &rec : records) {
        const int w = rec.rect.width(), h = rec.rect.height();
        const qint64 pixels = qint64(w) * h;
        PsdLayer layer;
        layer.name = rec.name;
        layer.position = rec.rect.topLeft();
        layer.visible = rec.visible;
        layer.opacity = rec.opacity;
        if (pixels > pixelBudget) {
            *why = QStringLiteral("layers hold more pixels than we accept");
            return false;
        }
        pixelBudget -= pixels;
        std::vector<uchar> planes[4]; // alpha, red, green, blue
        // Channel data follows all records in the same order; every channel's bytes are taken even
        // when unused, so the next channel starts at the right place.
        for (const auto &[id, len] : rec.channels) {
            ByteReader ch = info.sub(len);
            if (!info.ok()) {
                *why = QStringLiteral("layer channel data runs past the end of the file");
                return false;
            }
            // Id -1 (alpha) goes to slot 0 and ids 0 to 2 go to slots 1 to 3; other ids, and any
            // channel of an empty layer, are skipped.
            const int slot = id == -1 ? 0 : (id >= 0 && id <= 2 ? id + 1 : -1);
            if (slot < 0 || pixels == 0)
                continue; // masks and extra channels are not used
            // Each channel names its own compression; only raw (0) and RLE (1) decode.
            const int compression = ch.u16();
            std::vector<quint16> counts;
            // h counts are read, and all of them must fit within the channel.
            if (compression == 1 && !ReadRowCounts(ch, h, h, &counts)) {
                *why = QStringLiteral("layer row counts run past their channel");
                return false;
            }
            if (compression == 0 && !ch.need(pixels)) {
                *why = QStringLiteral("layer channel is shorter than its pixels");
                return false;
            }
            std::vector<uchar> &plane = planes[slot];
            plane.assign(size_t(pixels), 0);
            if (!DecodeRows(ch, compression, w, h, counts.data(), plane.data())) {
                *why = QStringLiteral("layer channel cannot be decoded");
                return false;
            }
        }
        // A layer without colour or alpha data has no picture: its box alone must not make us
        // build one (a few bytes could otherwise claim hundreds of megapixels).
        const bool hasData = std::any_of(std::begin(planes), std::end(planes), [](const auto &p) { return !p.empty(); });
        if (pixels > 0 && hasData) {
            layer.image = QImage(w, h, QImage::Format_ARGB32);
            if (layer.image.isNull()) {
                *why = QStringLiteral("out of memory for a layer");
                return false;
            }
            for (int y = 0; y < h; ++y) {
                QRgb *row = reinterpret_cast<QRgb *>(layer.image.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    const size_t i = size_t(qint64(y) * w + x);
                    // A missing colour plane reads as 0 and a missing alpha plane as 255, so an
                    // RGB layer without alpha is opaque.
                    auto at = [&](int s, int def) { return planes[s].empty() ? def : planes[s][i]; };
                    row[x] = qRgba(at(1, 0), at(2, 0), at(3, 0), at(0, 255));
                }
            }
        }
        // A layer without data is still appended, so indices match the records in the file.
        out->append(layer);
    }
    return true;
}

// The 26-byte file header: signature, version, channels, size, depth, mode.
bool ReadHeader(ByteReader &r, PsdHeader *header, QString *why)
{
    if (!r.tag("8BPS")) {
        *why = QStringLiteral("not a layered image (PSD) file");
        return false;
    }
    if (r.u16() != 1) {
        *why = QStringLiteral("unsupported PSD version");
        return false;
    }
    // Six reserved bytes.
    r.skip(6);
    const int channels = r.u16();
    const quint32 height = r.u32(), width = r.u32();
    header->depth = r.u16();
    header->colourMode = r.u16();
    // One ok check covers every read above, because the reader's failure is sticky.
    if (!r.ok()) {
        *why = QStringLiteral("the PSD header is cut short");
        return false;
    }
    // Only the channel count is checked here; depth and colour mode are judged by
    // PsdFormatProblem.
    if (channels < 1 || channels > 56) {
        *why = QStringLiteral("PSD channel count %1 out of range").arg(channels);
        return false;
    }
    // Each side must be 1 to PsdMaxSide, and width times height at most PsdMaxPixels, computed in
    // 64 bits.
    if (width < 1 || height < 1 || width > quint32(PsdMaxSide) || height > quint32(PsdMaxSide) ||
        qint64(width) * height > PsdMaxPixels) {
        *why = QStringLiteral("PSD size %1 x %2 out of range").arg(width).arg(height);
        return false;
    }
    header->channels = channels;
    header->size = QSize(int(width), int(height));
    return true;
}

} // namespace

bool ReadPsd(const QByteArray &bytes, PsdDocument *doc, QString *error, PsdRead mode)
{
    *doc = PsdDocument();
    QString why;
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    ByteReader r(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
    PsdHeader header;
    if (!ReadHeader(r, &header, &why))
        return fail(why);
    // The header is read first, then the format check, so only 8-bit RGB or Grayscale files get
    // further.
    if (const QString problem = PsdFormatProblem(header); !problem.isEmpty())
        return fail(problem);
    const int channels = header.channels, colourMode = header.colourMode;
    const quint32 width = quint32(header.size.width()), height = quint32(header.size.height());
    doc->size = header.size;

    // The colour mode data and the image resources are skipped by their lengths, in that order.
    if (!r.skip(r.u32()) || !r.skip(r.u32()))
        return fail(QStringLiteral("the PSD file is cut short"));
    const quint32 layerMaskLen = r.u32();
    // The layer section becomes its own reader, so the composite is found after it whether or not
    // the layers are parsed.
    ByteReader layerSection = r.sub(layerMaskLen);
    if (!r.ok())
        return fail(QStringLiteral("the PSD layer section runs past the end of the file"));
    // Layers are parsed only in Full mode, for RGB, and when the section is not empty; otherwise
    // doc->layers stays empty.
    if (mode == PsdRead::Full && layerMaskLen > 0 && colourMode == 3) {
        if (!ReadLayers(layerSection, doc->size, &doc->layers, &why))
            return fail(why.isEmpty() ? QStringLiteral("the PSD layers are damaged") : why);
    }

    const int compression = r.u16();
    // An RGB composite uses at most four channels and Grayscale only the first; RGB with 5
    // channels decodes 4.
    const int used = colourMode == 3 ? qMin(channels, 4) : 1;
    const int w = int(width), h = int(height);
    std::vector<quint16> counts;
    // For RLE, the counts of all channels are stored, but only those of the used channels are
    // checked against the remaining bytes.
    if (compression == 1 && !ReadRowCounts(r, channels * h, used * h, &counts))
        return fail(QStringLiteral("the PSD image data is cut short"));
    if (compression != 0 && compression != 1)
        return fail(QStringLiteral("PSD compression %1 is not supported").arg(compression));
    if (compression == 0 && !r.need(qint64(w) * h * used))
        return fail(QStringLiteral("the PSD image data is cut short"));
    std::vector<uchar> planes[4];
    for (int c = 0; c < used; ++c) {
        planes[c].assign(size_t(qint64(w) * h), 0);
        // Channel c's counts start at c * h in the shared table.
        if (!DecodeRows(r, compression, w, h, compression == 1 ? counts.data() + size_t(c) * size_t(h) : nullptr,
                        planes[c].data()))
            return fail(QStringLiteral("the PSD image data is damaged"));
    }
    // A fourth channel is taken as alpha; otherwise the image is opaque RGB32.
    const bool alpha = used == 4;
    QImage composite(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (composite.isNull())
        return fail(QStringLiteral("out of memory for the PSD image"));
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(composite.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(qint64(y) * w + x);
            const int red = planes[0][i];
            // With one channel, the gray value is copied into red, green and blue.
            const int green = used >= 3 ? planes[1][i] : red;
            const int blue = used >= 3 ? planes[2][i] : red;
            row[x] = qRgba(red, green, blue, alpha ? planes[3][i] : 255);
        }
    }
    doc->composite = composite;
    return true;
}

bool LoadPsd(const QString &path, PsdDocument *doc, QString *error, PsdRead mode)
{
    // Only regular files: opening a FIFO would block.
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("%1 is not a regular file").arg(path);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Our files are small; refuse anything that could not be a layout.
    if (f.size() > qint64(2) * 1024 * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("%1 is too large").arg(path);
        return false;
    }
    return ReadPsd(f.readAll(), doc, error, mode);
}

QString PsdColourModeName(int colourMode)
{
    static const char *const names[] = {"Bitmap", "Grayscale", "Indexed",      "RGB",     "CMYK",
                                        "",       "",          "Multichannel", "Duotone", "Lab"};
    // 4 gives "CMYK"; 5, 6 and values outside the table give their number.
    if (colourMode >= 0 && colourMode < int(std::size(names)) && names[colourMode][0] != '\0')
        return QString::fromLatin1(names[colourMode]);
    return QString::number(colourMode);
}

QString PsdFormatProblem(const PsdHeader &header)
{
    // Only 8-bit depth, and only mode 3 (RGB) or 1 (Grayscale).
    if (header.depth != 8)
        return QStringLiteral("it has %1 bits per channel; only 8 bits per channel can be read")
            .arg(header.depth);
    if (header.colourMode != 3 && header.colourMode != 1)
        return QStringLiteral("its colour mode is %1; only RGB and Grayscale can be read")
            .arg(PsdColourModeName(header.colourMode));
    return QString();
}

bool ReadPsdHeader(const QString &path, PsdHeader *header, QString *error)
{
    QString why;
    if (!QFileInfo(path).isFile()) {
        why = QStringLiteral("%1 is not a regular file").arg(path);
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            why = f.errorString();
        } else {
            // Only the first 26 bytes are read; a shorter file fails in ReadHeader as cut short.
            const QByteArray bytes = f.read(26);
            ByteReader r(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
            if (ReadHeader(r, header, &why))
                return true;
        }
    }
    if (error)
        *error = why;
    return false;
}

bool PsdThumbnail(const QString &path, int side, QImage *thumb, QSize *original)
{
    // Only names ending in ".psd", in any letter case; returning false lets another decoder try.
    if (!path.endsWith(QLatin1String(".psd"), Qt::CaseInsensitive))
        return false;
    PsdDocument doc;
    // CompositeOnly skips the layer section, so only the merged image is decoded.
    if (!LoadPsd(path, &doc, nullptr, PsdRead::CompositeOnly))
        return false;
    const QImage composite = doc.composite.isNull() ? FlattenPsdLayers(doc) : doc.composite;
    if (composite.isNull())
        return false;
    // side is at least 1; the composite is scaled down, keeping its proportions, only when one of
    // its sides exceeds side, and never scaled up.
    side = qMax(1, side);
    *thumb = composite.width() > side || composite.height() > side
                 ? composite.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                 : composite;
    *original = doc.size.isValid() ? doc.size : composite.size();
    return true;
}

void InstallPsdThumbnails()
{
    // A function-local static runs its initializer once, so repeated calls do not wrap the decoder
    // twice.
    static const bool installed = [] {
        ThumbnailLoader::ExternalDecoder before = ThumbnailLoader::externalDecoder();
        ThumbnailLoader::setExternalDecoder(
            [before](const QString &path, int side, QImage *thumb, QSize *original) {
                // The PSD reader is tried first; the previously installed decoder, if any, handles
                // everything else.
                return PsdThumbnail(path, side, thumb, original) ||
                       (before && before(path, side, thumb, original));
            });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace mtv
