#pragma once
// The PNG writer of the collage. A poster holds a few hundred million bytes of
// pixels, and one deflate stream over them keeps one core busy for seconds, so
// the rows are cut into bands that are filtered and compressed on several
// threads at once, each band ending byte-aligned so that the bands join into
// the single stream the format asks for. The band height depends on the width
// only: the file is the same byte for byte whatever the number of threads.

#include <QIODevice>
#include <QImage>
#include <QString>

namespace mtv {

// Writes image as a 24-bit PNG (alpha dropped) with dpi in its pHYs chunk.
// RGB32 and ARGB32 images are read in place; any other format is converted a
// band at a time. threads 0 means one per core. At most a few bands are held
// beyond the image. False with the reason in *error when compression or the
// device failed; the device may then hold part of a file.
bool WritePngRows(const QImage &image, QIODevice *device, int dpi, int threads, QString *error);

} // namespace mtv
