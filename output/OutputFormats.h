#pragma once
// Output rules shared by saving and printing: the save dialog's file types, the
// file name the chosen type gives, and writing the collage with its resolution.

#include <QImage>
#include <QString>
#include <QStringList>

namespace mtv {

// The collage is built at quality x 96 dots per inch.
constexpr int DpiForQuality(int quality)
{
    return quality * 96;
}

// The four writers a collage can be saved with.
enum class CollageFormat { Jpeg, Png, Bmp, Tiff };

// The save dialog's entries in their fixed order, each "Text|*.a;*.b"; the
// dialog numbers them from 1.
const QStringList &SaveFilterEntries();
// All entries joined by '|', the form the file dialogs take.
QString SaveDialogFilter();

// The writer of dialog entry index (1-based); anything unknown falls back to JPEG.
CollageFormat FormatForFilterIndex(int index);
// The writer a file name asks for by its extension (none, .jpg, .jpeg, .png,
// .bmp, .tif, .tiff; letter case ignored); false for any other extension.
bool FormatForFileName(const QString &path, CollageFormat *format);
// The picture type a typed name asks for that no writer writes ("GIF" for
// "Party.gif"): an extension of a picture this program can read, in capitals.
// Empty for the types we write, for no extension and for extensions that are
// no picture type ("my.photo"), which simply take the chosen entry's type.
QString UnwrittenPictureType(const QString &path);
// ".jpg", ".png", ".bmp" or ".tiff".
QString ExtensionFor(CollageFormat format);

// The chosen name without its extension: the last dot of the file name and
// what follows it go; dots in folder names stay.
QString WithoutExtension(const QString &path);
// Where and how the save dialog's answer is written. A typed extension of a
// format we write decides the format and the name stays as typed
// ("collage1.png" with the JPEG entry is a PNG); any other name gets the
// chosen entry's format and extension in place of its own.
struct SaveTarget {
    QString path;
    CollageFormat format = CollageFormat::Jpeg;
};
SaveTarget SaveTargetFor(const QString &chosen, int filterIndex);

// Dots per inch <-> dots per metre as image files store them.
int DotsPerMeterForDpi(int dpi);
int DpiForDotsPerMeter(int dotsPerMeter);

// The 24-bit copy that is saved and printed, alpha dropped, carrying dpi.
QImage OutputCopy(const QImage &image, int dpi);

// Writes image to path as a 24-bit picture with dpi stored in the file's
// header (JFIF density, pHYs, pixels per metre, TIFF resolution); jpegQuality
// 0..100 is used by JPEG only. The file is replaced only once it is complete:
// on failure the old file is untouched, no partial file is left, and error
// receives the text of what failed.
bool SaveCollageImage(const QImage &image, const QString &path, CollageFormat format, int jpegQuality,
                      int dpi, QString *error);

} // namespace mtv
