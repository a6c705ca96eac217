#pragma once
// Whole-file byte access for tests that write their own fixtures and check
// what the code under test wrote.

#include <QByteArray>
#include <QDir>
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

// Points the user's folders (data, config, cache, temp, home) into root, so a
// test never reads or writes the real ones; the folders are created.
inline void IsolateUserFolders(const QString &root)
{
    const QDir dir(root);
    for (const char *sub : {"data", "config", "cache", "tmp", "home"})
        dir.mkpath(QString::fromLatin1(sub));
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("TMPDIR", dir.filePath(QStringLiteral("tmp")).toUtf8());
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toUtf8());
}

} // namespace mtv::test
