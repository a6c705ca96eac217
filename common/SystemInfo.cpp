/*
 * Reads memory and library figures from the Linux /proc text files. ProcKibibytes finds one "Key:
 * value kB" line, GetMemoryFigures turns those KiB values into MiB for display, and
 * MappedSharedLibraries lists the library paths found in this process's mappings.
 */
#include "common/SystemInfo.h"

#include "common/Functions.h"

#include <QFile>

namespace mtv {

qint64 ProcKibibytes(const QByteArray &procText, const QByteArray &key)
{
    for (const QByteArray &line : procText.split('\n')) {
        // Key plus colon must match, so a line whose key merely starts with key is not taken. e.g.
        // "VmRSS:   1234 kB" gives 1234; the first matching line decides, and an unparsable number
        // gives -1.
        if (!line.startsWith(key + ':'))
            continue;
        QByteArray rest = line.mid(key.size() + 1).trimmed();
        if (rest.endsWith("kB"))
            rest.chop(2);
        bool ok = false;
        const qint64 v = rest.trimmed().toLongLong(&ok);
        return ok ? v : -1;
    }
    return -1;
}

namespace {

QByteArray ReadProc(const char *path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024); // /proc files report size 0: read a bounded block
}

// KiB times 1024 over 1048576 is KiB / 1024: 2048 KiB gives 2, and a missing figure (-1) shows as
// 0.
int ToMiB(qint64 kib) { return kib < 0 ? 0 : int(Round64(double(kib) * 1024.0 / 1048576.0)); }

} // namespace

qint64 OwnStatusKibibytes(const QByteArray &key)
{
    return ProcKibibytes(ReadProc("/proc/self/status"), key);
}

MemoryFigures GetMemoryFigures()
{
    MemoryFigures m;
    m.workingSetMiB = ToMiB(OwnStatusKibibytes("VmRSS"));
    m.availableMiB = ToMiB(ProcKibibytes(ReadProc("/proc/meminfo"), "MemAvailable"));
    return m;
}

QStringList MappedSharedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList libraries;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // address perms offset device inode path
        const qsizetype slash = line.indexOf('/');
        // Anonymous mappings and entries such as "[heap]" hold no '/', so they are skipped; the
        // path runs from the first slash.
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        if (path.contains(QLatin1String(".so")))
            libraries << path;
    }
    // A library mapped in several segments appears on several lines; sorting and removing
    // duplicates keeps one of each.
    libraries.sort();
    libraries.removeDuplicates();
    return libraries;
}

} // namespace mtv
