#pragma once
// Memory figures for the status line.

#include <QString>
#include <QStringList>

namespace mtv {

struct MemoryFigures {
    int workingSetMiB = 0; // resident size of this process
    int availableMiB = 0;  // memory the system can still give
};

// Reads VmRSS of /proc/self/status and MemAvailable of /proc/meminfo; each
// figure in bytes / 1048576, rounded half to even. Missing figures read 0.
MemoryFigures GetMemoryFigures();

// Parses one "Key:   1234 kB" line out of a /proc text; -1 when absent.
qint64 ProcKibibytes(const QByteArray &procText, const QByteArray &key);
// One figure of this process's /proc/self/status ("VmRSS", "VmHWM", "VmSize"), in KiB; -1 when absent.
qint64 OwnStatusKibibytes(const QByteArray &key);

// The shared libraries this process has mapped (from /proc/self/maps), each once, sorted.
QStringList MappedSharedLibraries();

} // namespace mtv
