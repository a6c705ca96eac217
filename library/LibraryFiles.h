#pragma once
// Saved libraries on disk: one ".lst" file per library in the libraries folder, one full path per
// line, each line ended by CR LF, UTF-8 without byte-order mark (a mark found on reading is
// honoured; without one, invalid UTF-8 reads as Windows-1252).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mtv {

// A library of a few hundred thousand long paths still fits; anything larger is not a library.
constexpr qint64 MaxLibraryListBytes = 64LL * 1024 * 1024;

// librariesFolder (ending with a separator) + name + ".lst".
QString LibraryListPath(const QString &librariesFolder, const QString &name);

// The saved libraries: the regular "*.lst" files of the folder in the order the file system lists
// them (no sorting), each name without its last four characters.
QStringList ListLibraryNames(const QString &librariesFolder);

// False with *error when the name cannot be a file name here: empty, "." or "..", or holding "/"
// or NUL (which would also let the name reach outside the libraries folder).
bool IsValidLibraryName(const QString &name, QString *error = nullptr);

// The lines of a .lst file, lines of missing files included; the terminator of the last line
// adds no empty line. Fails with *error for a missing file, a folder or device, or a file above
// MaxLibraryListBytes; *lines is then empty.
bool ReadLibraryList(const QString &path, QStringList *lines, QString *error);
// The lines of a .lst file's bytes, as ReadLibraryList gives them.
QStringList ParseLibraryList(const QByteArray &bytes);

// Writes librariesFolder + name + ".lst" through a save file, replacing one of that name; an
// invalid name or a failed write leaves the folder as it was.
bool WriteLibraryList(const QString &librariesFolder, const QString &name, const QStringList &lines,
                      QString *error);

// Deletes the library's file. A file that is already gone is no error.
bool DeleteLibraryList(const QString &librariesFolder, const QString &name, QString *error);

} // namespace mtv
