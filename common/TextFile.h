#pragma once
// Reading and writing the program's own small text files (settings, language
// files, library lists, the error log).

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace mtv {

// Largest text file we agree to read; our files are a few kilobytes.
constexpr qint64 MaxTextFileBytes = 4 * 1024 * 1024;

// Honours a UTF-8 or UTF-16 BOM; without one, UTF-8 when the bytes are valid
// UTF-8, else Windows-1252.
QString DecodeText(const QByteArray &bytes);

// Splits on CR LF, LF or a lone CR.
QStringList SplitLines(const QString &text);

// Reads a regular file of at most MaxTextFileBytes. A missing file is not an
// error: it reads as empty and *exists is false. Returns false with *error set
// for anything else that stops the read (a folder, a device, too large,
// permission denied).
bool ReadTextFile(const QString &path, QString *text, QString *error, bool *exists = nullptr);

// Writes lines ended by CR LF as UTF-8 without BOM through a save file, so a
// failed write leaves the previous file intact.
bool WriteTextLines(const QString &path, const QStringList &lines, QString *error = nullptr);
// Writes bytes through a save file: the old file is replaced only once the new
// one is complete; a failure leaves it byte for byte and *error holds the
// reason the system gave for the failing write (e.g. "No space left on device").
bool WriteTextBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Writes all of data to file, repeating after a short write, which is how a
// full disk or a file size limit shows first. False with *error set to the
// system's reason when a write fails. Open the file Unbuffered: a buffered
// flush that stops part-way leaves only "Unknown error" as its reason.
bool WriteAll(QFileDevice *file, const char *data, qint64 size, QString *error);

} // namespace mtv
