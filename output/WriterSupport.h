#pragma once
// What the collage's file writers share: where the colours sit in a 32-bit
// pixel, and writing to the device with the device's own reason on failure.

#include <QIODevice>
#include <QString>

namespace mtv::writers {

// Bytes of QImage's RGB32/ARGB32 pixels in memory.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr int Blue = 0, Green = 1, Red = 2;
#else
constexpr int Blue = 3, Green = 2, Red = 1;
#endif

inline bool WriteAll(QIODevice *device, const void *data, qint64 size)
{
    return device->write(static_cast<const char *>(data), size) == size;
}

inline QString DeviceError(QIODevice *device)
{
    const QString text = device->errorString();
    return text.isEmpty() ? QStringLiteral("the file could not be written") : text;
}

} // namespace mtv::writers
