#pragma once
// Whole-file byte access for tests that write their own fixtures and check
// what the code under test wrote.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace mtv::test {

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace mtv::test
