#pragma once
// The gallery content that comes with the program (backgrounds, frames,
// artwork, saved shapes) is read where it is installed (GalleryFiles).

#include <QString>

namespace mtv {

// The shipped stickers were once pictures (.png) and are drawings (.svg) now:
// a path naming a file that is gone, whose drawing of the same name lies
// beside it, gives that drawing; any other path is returned as it is. So
// projects and profiles that name the old files keep working.
QString ShippedPictureFile(const QString &path);

} // namespace mtv
