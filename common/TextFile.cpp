/*
 * Turns raw bytes into text and text into files for the program's small files. DecodeText picks an
 * encoding, SplitLines breaks text into lines, and ReadTextFile combines a size-checked read with
 * the decoding. Writing goes through WriteTextBytes, which feeds WriteAll into a QSaveFile so the
 * target is replaced only on commit.
 */
#include "common/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace mtv {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
const char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Each byte becomes exactly one character, so the string is sized once to the byte count; bytes
// outside 0x80..0x9F keep their own code point.
QString DecodeCp1252(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

} // namespace

QString DecodeText(const QByteArray &bytes)
{
    // The BOM is stripped before decoding so it does not appear as a leading character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                        : QStringConverter::Utf16BE);
        return dec.decode(bytes.mid(2));
    }
    // Stateless decoding reports any invalid sequence through hasError; a single one sends the
    // whole input to Windows-1252, which accepts every byte. Empty input decodes as empty UTF-8
    // text.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeCp1252(bytes);
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // CR followed by LF counts as one break. e.g. "a\r\nb\n" gives ["a", "b"] and "a\n\nb"
            // gives ["a", "", "b"]; a final break adds no empty line, and empty text gives an
            // empty list.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool ReadTextFile(const QString &path, QString *text, QString *error, bool *exists)
{
    text->clear();
    const QFileInfo fi(path);
    if (exists)
        *exists = fi.exists();
    // A missing path succeeds with empty text; callers tell it apart from an empty file through
    // exists.
    if (!fi.exists())
        return true;
    if (!fi.isFile()) {
        if (error)
            *error = QStringLiteral("%1 is not a regular file").arg(path);
        return false;
    }
    // The size is checked before opening, so a large file is refused without reading any of it.
    if (fi.size() > MaxTextFileBytes) {
        if (error)
            *error = QStringLiteral("%1 is too large (%2 bytes)").arg(path).arg(fi.size());
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.read(MaxTextFileBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *text = DecodeText(bytes);
    return true;
}

bool WriteAll(QFileDevice *file, const char *data, qint64 size, QString *error)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file->write(data + done, size - done);
        // A zero or negative count ends the loop, which would otherwise spin on a full disk. When
        // the device reports no error of its own, a generic message names the file.
        if (n <= 0) {
            if (error) {
                *error = file->error() != QFileDevice::NoError
                             ? file->errorString()
                             : QStringLiteral("%1: the data could not be written").arg(file->fileName());
            }
            return false;
        }
        done += n;
    }
    return true;
}

bool WriteTextBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (!WriteAll(&f, bytes.constData(), bytes.size(), error)) {
        // Cancelling makes the save file discard its temporary data, leaving the target untouched.
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool WriteTextLines(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        // Every line, the last included, ends with CR LF; an empty list writes an empty file.
        bytes += "\r\n";
    }
    return WriteTextBytes(path, bytes, error);
}

} // namespace mtv
