#pragma once
// The file writers of the collage. They read the collage row by row and hand
// each row to the format's library as it is: no 24-bit copy of a poster-sized
// collage is made (an A1 poster at 480 dpi is 178 million pixels, its copy
// over half a gigabyte). Beyond the collage itself each writer holds at most a
// few rows (a TIFF strip, a band of rows converted from an unusual format).

#include "output/OutputFormats.h"

#include <QIODevice>
#include <QImage>
#include <QString>

namespace mtv {

// Writes image to device as a 24-bit picture of format, with dpi in the
// file's header. jpegQuality 0..100 (JPEG only). False with the reason in
// *error when the encoder or the device failed; the device may then hold part
// of a file, which the caller discards. threads: how many cores the PNG
// writer may use (0: all); the file does not depend on it.
bool WriteCollageRows(const QImage &image, QIODevice *device, CollageFormat format, int jpegQuality, int dpi,
                      QString *error, int threads = 0);

} // namespace mtv
