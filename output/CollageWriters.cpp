/*
 * Writes a finished collage to a QIODevice as JPEG, PNG, TIFF or BMP; WriteCollageRows picks the
 * writer by format and passes on its message only on failure. The JPEG, TIFF and BMP writers read
 * the picture through OutputRows, which gives each row as 4-byte pixels, either straight from an
 * RGB32 or ARGB32 image or from a converted band of rows, so no full converted copy of the collage
 * is made. Each writer then turns a row into 3-byte pixels in its own byte order and streams it to
 * the device. A failure is reported as the device's error, a conversion that ran out of memory, or
 * the library's own message. The PNG writer takes the image itself together with a thread count.
 */
#include "output/CollageWriters.h"

#include "output/PngWriter.h"
#include "output/WriterSupport.h"

#include <QtEndian>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// The C libraries' headers expect FILE and size_t to be declared first.
extern "C" {
#include <jpeglib.h>
#include <tiffio.h>
}

namespace mtv {

namespace {

// The collage's rows as 32-bit pixels, bytes blue, green, red, unused in memory
// (QImage's RGB32 on a little-endian machine). RGB32 and ARGB32 collages are
// read in place (alpha dropped, as a 24-bit copy drops it); any other format
// is converted a band of rows at a time.
class OutputRows {
public:
    explicit OutputRows(const QImage &image)
        : image_(image),
          direct_(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
    {
    }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // Row y; the pointer stays valid until row() is asked for a row of another band.
    const uchar *row(int y)
    {
        if (direct_)
            return image_.constScanLine(y);
        // A new band is made when there is none yet or y lies outside the current one; for
        // example, y = 70 gives bandTop_ = 64, and with a height of 80 the band holds rows 64 to
        // 79, so min() keeps the last band short.
        if (band_.isNull() || y < bandTop_ || y >= bandTop_ + band_.height()) {
            bandTop_ = y - y % BandRows;
            const int rows = std::min(BandRows, height() - bandTop_);
            band_ = image_.copy(0, bandTop_, width(), rows).convertToFormat(QImage::Format_RGB32);
            // A failed conversion gives a null image; every caller turns nullptr into the
            // out-of-memory message.
            if (band_.isNull())
                return nullptr;
        }
        return band_.constScanLine(y - bandTop_);
    }

private:
    static constexpr int BandRows = 32;
    const QImage &image_;
    const bool direct_;
    QImage band_;
    int bandTop_ = 0;
};

using writers::Blue;
using writers::DeviceError;
using writers::Green;
using writers::Red;
using writers::WriteAll;

// Red, green, blue bytes of n pixels of a row.
void ToRgb(const uchar *row, uchar *out, int n)
{
    // Red, Green and Blue are the byte offsets within a 4-byte pixel, so any input order comes out
    // as R, G, B.
    for (int x = 0; x < n; ++x, row += 4, out += 3) {
        out[0] = row[Red];
        out[1] = row[Green];
        out[2] = row[Blue];
    }
}

QString OutOfMemory()
{
    return QStringLiteral("not enough memory to convert the collage's rows");
}

// ---- JPEG (libjpeg-turbo) ----

struct JpegTarget {
    jpeg_destination_mgr manager; // first, so the library's pointer is ours
    QIODevice *device = nullptr;
    std::vector<JOCTET> buffer;
    bool failed = false;
};

struct JpegErrors {
    jpeg_error_mgr manager; // first, as above
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

void JpegInit(j_compress_ptr cinfo)
{
    auto *t = reinterpret_cast<JpegTarget *>(cinfo->dest);
    // Hands libjpeg the whole buffer again; it runs at the start and after every flush.
    t->manager.next_output_byte = t->buffer.data();
    t->manager.free_in_buffer = t->buffer.size();
}

boolean JpegFlush(j_compress_ptr cinfo)
{
    auto *t = reinterpret_cast<JpegTarget *>(cinfo->dest);
    // libjpeg calls this only when the buffer is full, so the whole buffer is written. After a
    // failed write, later data is dropped, and the row loop in CompressJpeg stops at its next
    // check. Returning TRUE means the output never suspends.
    if (!t->failed && !WriteAll(t->device, t->buffer.data(), qint64(t->buffer.size())))
        t->failed = true;
    JpegInit(cinfo);
    return TRUE;
}

void JpegTerm(j_compress_ptr cinfo)
{
    auto *t = reinterpret_cast<JpegTarget *>(cinfo->dest);
    // Only the filled part is written: a 262144-byte buffer with 1000 bytes free leaves 261144
    // bytes.
    const qint64 used = qint64(t->buffer.size() - t->manager.free_in_buffer);
    if (!t->failed && used > 0 && !WriteAll(t->device, t->buffer.data(), used))
        t->failed = true;
}

[[noreturn]] void JpegFail(j_common_ptr cinfo)
{
    auto *e = reinterpret_cast<JpegErrors *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    // Jumps back to the setjmp in CompressJpeg with the formatted text kept in message; a libjpeg
    // error never returns here.
    std::longjmp(e->jump, 1);
}

// Warnings and trace messages are dropped; only fatal errors reach JpegFail.
void JpegQuiet(j_common_ptr, int) {}

// Everything between setjmp and a possible longjmp lives in the caller, so no
// object here needs a destructor skipped.
bool CompressJpeg(jpeg_compress_struct *cinfo, JpegErrors *errors, JpegTarget *target, OutputRows *rows,
                  uchar *rgb, int quality, int dpi)
{
    // setjmp returns nonzero only when JpegFail jumps back; the compressor is freed, and WriteJpeg
    // reports the library's message because target->failed is still false.
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    cinfo->dest = &target->manager;
    cinfo->image_width = JDIMENSION(rows->width());
    cinfo->image_height = JDIMENSION(rows->height());
#ifdef JCS_EXTENSIONS
    cinfo->input_components = 4;
    // With libjpeg-turbo's extensions, the 4-byte rows are read as they are, with the padding byte
    // skipped. The order follows where blue sits in the pixel.
    cinfo->in_color_space = Blue == 0 ? JCS_EXT_BGRX : JCS_EXT_XRGB;
#else
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
#endif
    jpeg_set_defaults(cinfo);
    cinfo->density_unit = 1; // dots per inch
    // The density fields are 16-bit, so dpi is clamped to 1..65535.
    cinfo->X_density = UINT16(qBound(1, dpi, 65535));
    cinfo->Y_density = cinfo->X_density;
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    for (int y = 0; y < rows->height() && !target->failed; ++y) {
        const uchar *line = rows->row(y);
        if (!line) {
            // The text goes into the same buffer as a library message, so WriteJpeg reports it as
            // well.
            std::snprintf(errors->message, sizeof errors->message, "%s", qPrintable(OutOfMemory()));
            jpeg_destroy_compress(cinfo);
            return false;
        }
#ifdef JCS_EXTENSIONS
        Q_UNUSED(rgb);
        JSAMPROW in = const_cast<JSAMPROW>(line);
#else
        ToRgb(line, rgb, rows->width());
        JSAMPROW in = rgb;
#endif
        jpeg_write_scanlines(cinfo, &in, 1);
    }
    // After a failed write the trailer is not written; the compressor is freed either way.
    if (!target->failed)
        jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return !target->failed;
}

bool WriteJpeg(OutputRows &rows, QIODevice *device, int quality, int dpi, QString *error)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.emit_message = JpegQuiet;
    JpegTarget target;
    target.device = device;
    target.buffer.resize(256 * 1024);
    target.manager.init_destination = JpegInit;
    target.manager.empty_output_buffer = JpegFlush;
    target.manager.term_destination = JpegTerm;
    // Only used when libjpeg lacks the extensions and rows must be repacked as RGB.
    std::vector<uchar> rgb(size_t(rows.width()) * 3);
    if (CompressJpeg(&cinfo, &errors, &target, &rows, rgb.data(), quality, dpi))
        return true;
    *error = target.failed ? DeviceError(device) : QString::fromLocal8Bit(errors.message);
    return false;
}

// ---- TIFF (libtiff) ----

tsize_t TiffRead(thandle_t, tdata_t, tsize_t)
{
    return 0; // written only
}

tsize_t TiffWrite(thandle_t handle, tdata_t data, tsize_t size)
{
    auto *device = static_cast<QIODevice *>(handle);
    // QIODevice::write returns -1 on failure, which libtiff takes as a write error.
    return tsize_t(device->write(static_cast<const char *>(data), qint64(size)));
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *device = static_cast<QIODevice *>(handle);
    // SEEK_SET leaves offset as an absolute position; the others add the current position or the
    // size.
    qint64 to = qint64(offset);
    if (whence == SEEK_CUR)
        to += device->pos();
    else if (whence == SEEK_END)
        to += device->size();
    if (!device->seek(to))
        return toff_t(-1);
    return toff_t(device->pos());
}

int TiffClose(thandle_t)
{
    return 0; // the caller owns the device
}

toff_t TiffSize(thandle_t handle)
{
    return toff_t(static_cast<QIODevice *>(handle)->size());
}

// Returning 0 tells libtiff the file cannot be mapped, so it keeps to the write and seek
// callbacks.
int TiffMap(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void TiffUnmap(thandle_t, tdata_t, toff_t) {}

bool WriteTiff(OutputRows &rows, QIODevice *device, int dpi, QString *error)
{
    // The library reports through process-wide handlers; our caller reports
    // the device's error instead.
    static const bool quiet = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    Q_UNUSED(quiet);
    TIFF *tif = TIFFClientOpen("collage", "w", device, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                               TiffMap, TiffUnmap);
    if (!tif) {
        *error = QStringLiteral("the TIFF writer could not be started");
        return false;
    }
    const int w = rows.width(), h = rows.height();
    const qint64 rowBytes = qint64(w) * 3;
    // Strips of about 256 KB: the only buffer the writer adds beyond one row.
    const uint32_t perStrip = uint32_t(std::max<qint64>(1, (256 * 1024) / rowBytes));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW); // lossless and far smaller than raw strips
    // The horizontal predictor stores each sample as its difference from the one to its left
    // before LZW, which helps smooth images.
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, perStrip);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
    std::vector<uchar> rgb(static_cast<size_t>(rowBytes));
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        const uchar *line = rows.row(y);
        if (!line) {
            *error = OutOfMemory();
            ok = false;
            break;
        }
        ToRgb(line, rgb.data(), w);
        // Sample 0 is the only one with contiguous planes; a negative result ends the loop with
        // the device's error.
        if (TIFFWriteScanline(tif, rgb.data(), uint32_t(y), 0) < 0) {
            *error = DeviceError(device);
            ok = false;
        }
    }
    // The directory with the tags is written only after every row has succeeded. TIFFClose runs on
    // every path after a successful open.
    if (ok && !TIFFWriteDirectory(tif)) {
        *error = DeviceError(device);
        ok = false;
    }
    TIFFClose(tif);
    return ok;
}

// ---- BMP ----

template <typename T> void Put(uchar *&at, T value)
{
    qToLittleEndian(value, at);
    at += sizeof(T);
}

bool WriteBmp(OutputRows &rows, QIODevice *device, int dpi, QString *error)
{
    const int w = rows.width(), h = rows.height();
    // For example, a width of 5 pixels gives 15 bytes, padded to 16.
    const qint64 stride = (qint64(w) * 3 + 3) & ~qint64(3); // rows padded to 4 bytes
    const qint64 headers = 14 + 40;
    const qint64 total = headers + stride * h;
    // The file size field in the header is 32-bit, so larger bitmaps are refused before anything
    // is written.
    if (total > 0xffffffffLL) {
        *error = QStringLiteral("a bitmap of %1 x %2 pixels is larger than the format allows").arg(w).arg(h);
        return false;
    }
    // A 14-byte file header followed by a 40-byte info header, little-endian; the pixels start
    // right after the headers.
    uchar header[headers] = {};
    uchar *at = header;
    *at++ = 'B';
    *at++ = 'M';
    Put<quint32>(at, quint32(total));
    // Reserved.
    Put<quint32>(at, 0);
    Put<quint32>(at, quint32(headers));
    Put<quint32>(at, 40);
    Put<qint32>(at, w);
    Put<qint32>(at, h); // positive: the bottom row comes first
    // One plane, 24 bits per pixel.
    Put<quint16>(at, 1);
    Put<quint16>(at, 24);
    Put<quint32>(at, 0); // no compression
    Put<quint32>(at, quint32(stride * h));
    // BMP gives resolution in pixels per metre.
    Put<qint32>(at, DotsPerMeterForDpi(dpi));
    Put<qint32>(at, DotsPerMeterForDpi(dpi));
    // No colour table, and no important colours.
    Put<quint32>(at, 0);
    Put<quint32>(at, 0);
    if (!WriteAll(device, header, headers)) {
        *error = DeviceError(device);
        return false;
    }
    std::vector<uchar> out(size_t(stride), 0);
    for (int y = h - 1; y >= 0; --y) {
        const uchar *line = rows.row(y);
        if (!line) {
            *error = OutOfMemory();
            return false;
        }
        uchar *o = out.data();
        for (int x = 0; x < w; ++x, line += 4, o += 3) {
            // The padding bytes at the end of out stay zero because only the first w * 3 bytes are
            // rewritten for each row.
            o[0] = line[Blue];
            o[1] = line[Green];
            o[2] = line[Red];
        }
        if (!WriteAll(device, out.data(), stride)) {
            *error = DeviceError(device);
            return false;
        }
    }
    return true;
}

} // namespace

bool WriteCollageRows(const QImage &image, QIODevice *device, CollageFormat format, int jpegQuality, int dpi,
                      QString *error, int threads)
{
    // A local message lets error be null, and leaves *error untouched on success.
    QString why;
    OutputRows rows(image);
    bool ok = false;
    switch (format) {
    case CollageFormat::Jpeg:
        ok = WriteJpeg(rows, device, qBound(0, jpegQuality, 100), dpi, &why);
        break;
    case CollageFormat::Png:
        // PNG reads the image itself rather than OutputRows and may use several threads.
        ok = WritePngRows(image, device, dpi, threads, &why);
        break;
    case CollageFormat::Tiff:
        ok = WriteTiff(rows, device, dpi, &why);
        break;
    case CollageFormat::Bmp:
        ok = WriteBmp(rows, device, dpi, &why);
        break;
    }
    if (!ok && error)
        *error = why;
    return ok;
}

} // namespace mtv
