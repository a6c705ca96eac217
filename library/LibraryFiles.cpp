/*
 * Names, lists, checks, reads, writes and deletes the libraries' .lst files. Reading tests
 * existence, type and size before opening, then caps the read itself; decoding and line splitting
 * are left to the text helpers, and writing or deleting first refuses names that
 * IsValidLibraryName rejects.
 */
#include "library/LibraryFiles.h"

#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mtv {

QString LibraryListPath(const QString &librariesFolder, const QString &name)
{
    return librariesFolder + name + QStringLiteral(".lst");
}

QStringList ListLibraryNames(const QString &librariesFolder)
{
    QStringList names;
    const QDir dir(librariesFolder);
    // QDir::Hidden lets hidden .lst files be listed too, and the isFile test below keeps only
    // entries that are files.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.lst")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &fi : files) {
        if (!fi.isFile())
            continue;
        // The pattern matches regardless of case; the name loses its last four characters all the same.
        names << fi.fileName().chopped(4);
    }
    return names;
}

bool IsValidLibraryName(const QString &name, QString *error)
{
    QString why;
    // The rules are tried in order, so *error names the first one broken; a valid name leaves why
    // empty, which also clears *error.
    if (name.isEmpty())
        why = QStringLiteral("empty file name");
    else if (name == QLatin1String(".") || name == QLatin1String(".."))
        why = QStringLiteral("invalid file name");
    else if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        why = QStringLiteral("invalid character in file name");
    if (error)
        *error = why;
    return why.isEmpty();
}

bool ReadLibraryList(const QString &path, QStringList *lines, QString *error)
{
    // Cleared first, so each failing return below leaves *lines empty.
    lines->clear();
    const QFileInfo fi(path);
    if (!fi.exists()) {
        *error = QStringLiteral("file not found");
        return false;
    }
    if (!fi.isFile()) {
        *error = QStringLiteral("not a regular file");
        return false;
    }
    if (fi.size() > MaxLibraryListBytes) {
        *error = QStringLiteral("file too large");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    // Reading one byte past the limit catches a file that grew after the size check, so it is
    // refused instead of parsed cut short.
    const QByteArray bytes = f.read(MaxLibraryListBytes + 1);
    if (bytes.size() > MaxLibraryListBytes) {
        *error = QStringLiteral("file too large");
        return false;
    }
    *lines = ParseLibraryList(bytes);
    return true;
}

QStringList ParseLibraryList(const QByteArray &bytes)
{
    return SplitLines(DecodeText(bytes));
}

bool WriteLibraryList(const QString &librariesFolder, const QString &name, const QStringList &lines,
                      QString *error)
{
    if (!IsValidLibraryName(name, error))
        return false;
    return WriteTextLines(LibraryListPath(librariesFolder, name), lines, error);
}

bool DeleteLibraryList(const QString &librariesFolder, const QString &name, QString *error)
{
    if (!IsValidLibraryName(name, error))
        return false;
    QFile f(LibraryListPath(librariesFolder, name));
    // A file that is not there counts as deleted, so deleting twice succeeds.
    if (!f.exists())
        return true;
    if (!f.remove()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace mtv
