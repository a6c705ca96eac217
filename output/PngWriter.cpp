#include "output/PngWriter.h"

#include "output/OutputFormats.h"
#include "output/WriterSupport.h"

#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include <zlib.h>

extern "C" {
#include <isa-l/igzip_lib.h>
}

namespace mtv {

namespace {

using writers::Blue;
using writers::DeviceError;
using writers::Green;
using writers::Red;
using writers::WriteAll;

// The "Up" filter: photos and soft gradients change little from one row to
// the next, and it costs one subtraction per byte. Any row may use it (the
// first row's "row above" is zeros), so each band is filtered on its own.
constexpr uchar UpFilter = 2;

// About 4 MB of filtered rows a band: large enough that the compressor's
// restart at each band costs nothing measurable, small enough that a few bands
// in flight are nothing beside the collage.
int RowsPerBand(int width)
{
    const qint64 rowBytes = qint64(width) * 3 + 1;
    return int(std::clamp<qint64>((qint64(4) << 20) / rowBytes, 1, 1024));
}

// A buffer that keeps its memory between bands and is never cleared: fresh
// pages for every band cost more in page faults than the compression itself.
struct Buffer {
    std::unique_ptr<uchar[]> bytes;
    size_t capacity = 0;
    size_t size = 0;
    uchar *data() { return bytes.get(); }
    void resize(size_t n)
    {
        if (n > capacity) {
            bytes.reset(new uchar[n]);
            capacity = n;
        }
        size = n;
    }
};

// What one band's work needs besides the rows: filtered rows and the
// compressor's state.
struct Scratch {
    Buffer raw;
    std::vector<uchar> levelBuffer = std::vector<uchar>(ISAL_DEF_LVL1_DEFAULT);
    isal_zstream stream;
};

// Scratch space and finished chunks handed from band to band.
class Pool {
public:
    template <typename T> std::unique_ptr<T> take(std::vector<std::unique_ptr<T>> &from)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (from.empty())
            return std::make_unique<T>();
        std::unique_ptr<T> item = std::move(from.back());
        from.pop_back();
        return item;
    }
    template <typename T> void give(std::vector<std::unique_ptr<T>> &to, std::unique_ptr<T> item)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        to.push_back(std::move(item));
    }
    std::vector<std::unique_ptr<Scratch>> scratch;
    std::vector<std::unique_ptr<Buffer>> chunks;

private:
    std::mutex mutex_;
};

QString OutOfMemory() { return QStringLiteral("not enough memory to compress the collage's rows"); }

struct Band {
    std::unique_ptr<Buffer> chunk; // a whole IDAT chunk: length, type, data, CRC
    quint32 adler = 1;             // of the band's filtered rows
    qint64 rawBytes = 0;
};

void PutChunkHeader(uchar *at, quint32 length, const char *type)
{
    qToBigEndian(length, at);
    std::copy(type, type + 4, at + 4);
}

// The CRC of a chunk whose length and type fill the first 8 of size bytes,
// stored in the 4 bytes that follow them.
void PutChunkCrc(uchar *chunk, size_t size)
{
    const uLong crc = crc32(0L, chunk + 4, uInt(size - 4));
    qToBigEndian(quint32(crc), chunk + size);
}

std::vector<uchar> Chunk(const char *type, const uchar *data, quint32 length)
{
    std::vector<uchar> chunk(12 + size_t(length));
    PutChunkHeader(chunk.data(), length, type);
    std::copy(data, data + length, chunk.data() + 8);
    PutChunkCrc(chunk.data(), 8 + size_t(length));
    return chunk;
}

// Filters and compresses rows top .. top + rows - 1 into one IDAT chunk. The
// deflate data ends on a byte boundary and, except in the last band, without
// the final-block mark, so the next band's data continues the same stream.
Band CompressBand(const QImage &image, bool direct, int top, int rows, bool last, Pool *pool)
{
    const int width = image.width();
    const size_t rowBytes = size_t(width) * 3 + 1;
    const int from = std::max(0, top - 1); // the row above the band, for the filter
    QImage converted;
    if (!direct) {
        converted = image.copy(0, from, width, top + rows - from).convertToFormat(QImage::Format_RGB32);
        if (converted.isNull())
            throw std::bad_alloc();
    }
    const auto line = [&](int y) {
        return direct ? image.constScanLine(y) : converted.constScanLine(y - from);
    };

    std::unique_ptr<Scratch> scratch = pool->take(pool->scratch);
    Buffer &raw = scratch->raw;
    raw.resize(rowBytes * size_t(rows));
    for (int r = 0; r < rows; ++r) {
        const int y = top + r;
        const uchar *cur = line(y);
        uchar *out = raw.data() + rowBytes * size_t(r);
        *out++ = UpFilter;
        if (y == 0) {
            for (int x = 0; x < width; ++x, cur += 4, out += 3) {
                out[0] = cur[Red];
                out[1] = cur[Green];
                out[2] = cur[Blue];
            }
            continue;
        }
        const uchar *above = line(y - 1);
        for (int x = 0; x < width; ++x, cur += 4, above += 4, out += 3) {
            out[0] = uchar(cur[Red] - above[Red]);
            out[1] = uchar(cur[Green] - above[Green]);
            out[2] = uchar(cur[Blue] - above[Blue]);
        }
    }
    converted = QImage();

    Band band;
    band.rawBytes = qint64(raw.size);
    band.adler = isal_adler32(1, raw.data(), raw.size);
    // Stored blocks are the worst case: 5 bytes of header per 65535 of data.
    const size_t room = raw.size + raw.size / 8192 + 1024;
    band.chunk = pool->take(pool->chunks);
    band.chunk->resize(12 + room);
    isal_zstream &stream = scratch->stream;
    isal_deflate_stateless_init(&stream);
    stream.level = 1;
    stream.level_buf = scratch->levelBuffer.data();
    stream.level_buf_size = quint32(scratch->levelBuffer.size());
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.flush = FULL_FLUSH;
    stream.end_of_stream = last ? 1 : 0;
    stream.next_in = raw.data();
    stream.avail_in = quint32(raw.size);
    stream.next_out = band.chunk->data() + 8;
    stream.avail_out = quint32(room);
    const bool compressed = isal_deflate_stateless(&stream) == COMP_OK && stream.avail_in == 0;
    const quint32 length = quint32(room - stream.avail_out);
    pool->give(pool->scratch, std::move(scratch));
    if (!compressed)
        throw std::runtime_error("the PNG compressor failed");
    PutChunkHeader(band.chunk->data(), length, "IDAT");
    PutChunkCrc(band.chunk->data(), 8 + size_t(length));
    band.chunk->size = 12 + size_t(length);
    return band;
}

bool Put(QIODevice *device, const std::vector<uchar> &bytes)
{
    return WriteAll(device, bytes.data(), qint64(bytes.size()));
}

} // namespace

bool WritePngRows(const QImage &image, QIODevice *device, int dpi, int threads, QString *error)
{
    const int width = image.width(), height = image.height();
    if (width <= 0 || height <= 0) {
        *error = QStringLiteral("no picture to write");
        return false;
    }
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    if (threads <= 0)
        threads = std::max(1, QThread::idealThreadCount());

    static const uchar signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uchar header[13];
    qToBigEndian(quint32(width), header);
    qToBigEndian(quint32(height), header + 4);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // red, green, blue
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering, one filter byte a row
    header[12] = 0; // not interlaced
    uchar density[9];
    const quint32 dpm = quint32(DotsPerMeterForDpi(dpi));
    qToBigEndian(dpm, density);
    qToBigEndian(dpm, density + 4);
    density[8] = 1; // per metre
    const uchar zlibHeader[2] = {0x78, 0x01}; // deflate, 32 KB window, no dictionary
    if (!WriteAll(device, signature, sizeof signature) ||
        !Put(device, Chunk("IHDR", header, sizeof header)) || !Put(device, Chunk("pHYs", density, sizeof density)) ||
        !Put(device, Chunk("IDAT", zlibHeader, sizeof zlibHeader))) {
        *error = DeviceError(device);
        return false;
    }

    // Bands are compressed ahead on the worker threads and written in order;
    // a bounded queue keeps the memory to a few bands.
    const int bandRows = RowsPerBand(width);
    const int bands = (height + bandRows - 1) / bandRows;
    const size_t ahead = size_t(threads) + 1;
    Pool pool; // before the queue: bands still running at an early return use it
    std::deque<std::future<Band>> queue;
    int next = 0;
    uLong adler = 1;
    try {
        while (next < bands || !queue.empty()) {
            while (next < bands && queue.size() < ahead) {
                const int top = next * bandRows;
                const int rows = std::min(bandRows, height - top);
                const bool last = next == bands - 1;
                queue.push_back(std::async(threads == 1 ? std::launch::deferred : std::launch::async,
                                           CompressBand, std::cref(image), direct, top, rows, last, &pool));
                ++next;
            }
            Band band = queue.front().get();
            queue.pop_front();
            adler = adler32_combine(adler, band.adler, z_off_t(band.rawBytes));
            const bool written = WriteAll(device, band.chunk->data(), qint64(band.chunk->size));
            pool.give(pool.chunks, std::move(band.chunk));
            if (!written) {
                *error = DeviceError(device);
                return false; // the futures still queued finish in their destructors
            }
        }
    } catch (const std::bad_alloc &) {
        *error = OutOfMemory();
        return false;
    } catch (const std::system_error &) { // no thread could be started
        *error = OutOfMemory();
        return false;
    } catch (const std::exception &e) {
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }

    uchar trailer[4];
    qToBigEndian(quint32(adler), trailer);
    if (!Put(device, Chunk("IDAT", trailer, sizeof trailer)) || !Put(device, Chunk("IEND", nullptr, 0))) {
        *error = DeviceError(device);
        return false;
    }
    return true;
}

} // namespace mtv
