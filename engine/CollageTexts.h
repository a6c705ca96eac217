#pragma once
// The lines a creation writes about its photos, in the current language: the
// print check, the photos left out and a cancelled creation's share.

#include <QString>
#include <QStringList>

namespace mtv {

// "N photos print below 150 dpi: a.jpg, b.jpg" for a creation's lowDpiFiles (the
// first 20 named); "1 photo prints ..." for one.
QString LowDpiLine(const QStringList &files);
// "2 faces are hidden: a.jpg, b.jpg" (iact 187 / 189): faces a collage could not keep visible.
QString HiddenFacesLine(int faces, const QStringList &files);

// "N photos were left out: a.jpg, b.jpg (could not be read: 1, not found: 1; a.jpg: why)",
// naming the first 50 files; first is the first file's name and reason.
QString LeftOutLine(int unreadable, int gone, const QStringList &files, const QString &first);

// "N photos have changed since the collage was made and are drawn as they are
// now: a.jpg, b.jpg", naming the first 50 files.
QString ChangedFilesLine(const QStringList &files);

// The reason given for a library file that had gone when its turn came.
QString FileGoneReason();

// "Collage cancelled: a partial result with 5 of 40 photos drawn."
QString PartialCollageLine(int drawn, int wanted);

} // namespace mtv
